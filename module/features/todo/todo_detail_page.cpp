#include "features/todo/todo_detail_page.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimeEdit>

#include <cmath>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "design/boss_tube_bar.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/field_drafts.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/box_shadow.h"
#include "design/route_host.h"
#include "design/surface.h"
#include "features/todo/deadline_calendar.h"
#include "features/todo/todo_records.h"
#include "features/todo/todo_views.h"
#include "widgets/common_views.h"
#include "widgets/flow_layout.h"
#include "widgets/record_views.h"

namespace halvo::todo {

using design::ts;
using tipcase::plainText;

namespace {

QWidget* card(QWidget* child) { return new AppCard(child, QMargins(16, 16, 16, 16)); }

QWidget* column(int spacing = 8) {
  auto* w = new QWidget;
  auto* l = new QVBoxLayout(w);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(spacing);
  return w;
}

}  // namespace

TodoDetailPage::TodoDetailPage(TodoItem todo, QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("TodoDetailPage"));
  // What is typed here and not saved comes back when this to-do's page opens again (a full
  // window's pages are built anew after a trip to the ball).
  design::FieldDrafts::setPlace(this, QStringLiteral("todo-detail?") +
                                          (todo.hasOwnId ? todo.todoId : QStringLiteral("#") + todo.title));
  TodoDetailPageState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.storage = [this] { return Provider::of<StorageService>(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.confirm = [this](QString title, QString content, QString ok) {
    return AppUi::confirm(this, std::move(title), std::move(content), std::move(ok));
  };
  hooks.pickDateTime = [this](QDateTime initial, QDateTime first, QDateTime last) {
    return pickDateTime(initial, first, last);
  };
  hooks.openTimer = [this](QJsonObject args) -> Task<> {
    Navigator* nav = Navigator::of(this);
    if (!nav) co_return;
    co_await nav->pushNamed(QStringLiteral("/pkgFeature/pages/timer/timer"), args);
  };
  hooks.close = [this](std::optional<bool> result) {
    // This page's own route, and only while it is one: a page already on its way out ends
    // nothing else.
    Navigator* nav = Navigator::of(this);
    if (!nav) return;
    nav->removeRoute(this, result ? QVariant(*result) : QVariant());
  };
  state_ = new TodoDetailPageState(std::move(todo), hooks, this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 10, 0, 0);
  root->setSpacing(6);
  // Top bar: back (which saves first when something is unsaved), title, save and delete.
  auto* back = new design::BackButton;
  connect(back, &design::HeaderTapTarget::tapped, this, [this] { backStep(); });
  title_ = plainText(state_->pageTitle(), ts(QColor(), 17, 700), design::PaletteRole::InkStrong, false);
  saveAction_ = new tipcase::Pill(
      u("保存"), QColor(Qt::transparent), kTodoTone,
      [this] {
        if (!state_->saving) state_->saveToServer();
      },
      30);
  saveAction_->setToolTip(u("保存"));
  saveAction_->setObjectName(QStringLiteral("saveAction"));
  auto* del = new tipcase::Pill(
      u("删除"), QColor(Qt::transparent), kRedAccent, [this] { state_->deleteTodo(); }, 30);
  del->setToolTip(u("删除"));
  del->setObjectName(QStringLiteral("deleteAction"));
  // While a save runs, turning dots take the save action's place (and its taps).
  saveSpinner_ = new design::LoadingDots(kTodoTone, 4);
  saveSpinner_->setObjectName(QStringLiteral("saveSpinner"));
  saveSpinner_->setFixedHeight(18);
  saveSpinner_->hide();
  auto* bar = tipcase::hRow({back, title_, nullptr, saveAction_, saveSpinner_, del}, 8);
  bar->layout()->setContentsMargins(16, 0, 16, 0);
  root->addWidget(bar);

  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(16, 12, 16, 100);
  col->setSpacing(14);

  // Title card: done box, title and detail.
  auto* tc = column(6);
  checkHost_ = new QWidget;
  auto* chl = new QHBoxLayout(checkHost_);
  chl->setContentsMargins(0, 0, 0, 0);
  design::PaperFieldOptions to;
  to.hint = u("待办标题");
  to.textSize = 16;
  to.weight = 700;
  titleField_ = new design::PaperField(state_->titleCtrl, to);
  titleField_->setObjectName(QStringLiteral("titleField"));
  tc->layout()->addWidget(tipcase::hRow({checkHost_, titleField_}, 10));
  design::PaperFieldOptions dopt;
  dopt.hint = u("补充说明（备注、地点、注意事项…）");
  dopt.maxLines = 3;
  dopt.height = 44;
  detailField_ = new design::PaperField(state_->detailCtrl, dopt);
  detailField_->setObjectName(QStringLiteral("detailField"));
  tc->layout()->addWidget(detailField_);
  col->addWidget(card(tc));
  titleField_->editor()->installEventFilter(this);
  detailField_->editor()->installEventFilter(this);
  connect(state_->titleCtrl, &design::TextController::textChanged, state_, &TodoDetailPageState::markDirty);
  connect(state_->detailCtrl, &design::TextController::textChanged, state_, &TodoDetailPageState::markDirty);

  // The sections below are drawn again on every change, around the steps card, whose field is
  // made once so that a step being typed keeps its cursor and focus through saves and reloads.
  const auto section = [col] {
    auto* host = new QWidget;
    auto* l = new QVBoxLayout(host);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    col->addWidget(host);
    return l;
  };
  dynamic_ = section();
  auto* steps = column(0);
  auto* stepsLayout = static_cast<QVBoxLayout*>(steps->layout());
  auto* rows = new QWidget;
  stepRows_ = new QVBoxLayout(rows);
  stepRows_->setContentsMargins(0, 0, 0, 0);
  stepRows_->setSpacing(0);
  stepsLayout->addWidget(rows);
  design::PaperFieldOptions so;
  so.hint = u("加一步（回车确认）");
  so.textInputAction = design::InputAction::Done;
  so.onSubmitted = [this](const QString&) { state_->addStep(); };
  auto* field = new design::PaperField(state_->stepCtrl, so);
  field->setObjectName(QStringLiteral("stepField"));
  auto* add = new tipcase::Pill(
      u("＋"), QColor(Qt::transparent), kTodoTone, [this] { state_->addStep(); }, 32);
  add->setObjectName(QStringLiteral("addStep"));
  stepsLayout->addSpacing(4);
  stepsLayout->addWidget(tipcase::hRow({field, add}, 8));
  col->addWidget(card(steps));
  focusSection_ = section();
  auto* note = plainText(
      u("说明：标题 / 说明 / 分组保存在服务端；截止时间、步骤清单、专注时长保存在本机（后端暂无对应字段）。"),
      ts(QColor(), 11, 400, false, 0, 1.6), design::PaletteRole::InkFaint);
  col->addWidget(note);
  col->addStretch(1);
  scroll_ = tipcase::clearScrollArea(content);
  root->addWidget(scroll_, 1);

  floating_ = new design::GlowButton(
      u("✓ 保存修改"), kTodoTone, 44,
      [this] {
        if (!state_->saving) state_->saveToServer();
      },
      true, false, 132);
  floating_->setParent(this);
  floating_->setObjectName(QStringLiteral("floatingSave"));
  floating_->hide();
  connect(state_, &TodoDetailPageState::changed, this, &TodoDetailPage::refresh);
}

void TodoDetailPage::firstShown() { state_->start(); }

void TodoDetailPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void TodoDetailPage::resizeEvent(QResizeEvent* event) {
  LetterPage::resizeEvent(event);
  placeFloating();
}

void TodoDetailPage::placeFloating() {
  const QSize hint = floating_->sizeHint();
  floating_->setGeometry(width() - hint.width() - 20, height() - hint.height() - 20, hint.width(),
                         hint.height());
  floating_->raise();
  // While the button shows, the column ends above it and its glow: at no scroll position and no
  // window size does it hide a row or a field of the column, take their clicks or shade their text.
  const int glow = int(std::ceil(design::shadowExtent(design::surfaceOf(floating_)->shadows()))) + 1;
  const int band = floating_->isVisibleTo(this) ? hint.height() + 20 + glow : 0;
  QLayout* root = layout();
  const QMargins m = root->contentsMargins();
  if (m.bottom() != band) root->setContentsMargins(m.left(), m.top(), m.right(), band);
}

bool TodoDetailPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut &&
      (watched == titleField_->editor() || watched == detailField_->editor()))
    state_->autoSave();
  return LetterPage::eventFilter(watched, event);
}

void TodoDetailPage::refresh() {
  title_->setText(state_->pageTitle());
  saveAction_->setColours(QColor(Qt::transparent),
                          state_->dirty ? kTodoTone : design::DQ::read(this).inkFaint);
  saveAction_->setEnabled(!state_->saving);
  saveAction_->setVisible(!state_->saving);
  saveSpinner_->setVisible(state_->saving);
  titleField_->setStruck(state_->done);
  floating_->setVisible(state_->dirty);
  floating_->setBusy(state_->saving);
  placeFloating();

  diary::clearLayout(checkHost_->layout());
  checkHost_->layout()->addWidget(
      new CheckMark(state_->done, true, kTodoTone, [this] { state_->toggleDone(!state_->done); }));

  const int scrollValue = scroll_->verticalScrollBar()->value();
  diary::clearLayout(dynamic_);
  dynamic_->addWidget(new AppSectionTitle(u("分组")));
  dynamic_->addWidget(groupCard());
  dynamic_->addWidget(new AppSectionTitle(u("截止时间")));
  dynamic_->addWidget(ddlCard());
  QWidget* stepsCount = nullptr;
  if (!state_->ext.steps.isEmpty())
    stepsCount = tipcase::tonedText(
        QString::number(state_->ext.doneSteps()) + u("/") + QString::number(state_->ext.steps.size()),
        ts(kTodoTone, 12), false);
  dynamic_->addWidget(new AppSectionTitle(u("步骤"), stepsCount));
  diary::clearLayout(stepRows_);
  fillSteps();
  diary::clearLayout(focusSection_);
  focusSection_->addWidget(new AppSectionTitle(
      u("专注"), tipcase::tonedText(u("已累计 ") + QString::number(state_->ext.focusMinutes) + u(" 分钟"),
                           ts(kTodoTone, 12), false)));
  focusSection_->addWidget(focusCard());
  scroll_->verticalScrollBar()->setValue(scrollValue);
}

QWidget* TodoDetailPage::groupCard() {
  auto* chips = new QWidget;
  chips->setObjectName(QStringLiteral("groupChips"));
  auto* fl = new FlowLayout(chips, 8, 8);
  auto chip = [this, fl](const QString& label, const QString& value) {
    fl->addWidget(new ChoiceChip(label, state_->groupName == value, kTodoTone, [this, value] {
      design::lightHaptic();
      state_->chooseGroup(value);
    }));
  };
  chip(u("未分组"), QString());
  for (const QString& g : state_->groups) chip(g, g);
  return card(chips);
}

QWidget* TodoDetailPage::ddlCard() {
  const TodoExt& ext = state_->ext;
  const bool overdue = ext.overdue();
  const QColor tone = overdue ? kRedAccent : kTodoTone;
  auto* texts = column(2);
  texts->layout()->addWidget(plainText(ext.ddl.trimmed().isEmpty() ? u("未设截止") : ext.ddl,
                                       ts(QColor(), 14, 500), design::PaletteRole::Ink, false));
  if (!ext.ddl.trimmed().isEmpty())
    texts->layout()->addWidget(
        overdue ? tipcase::tonedText(ext.ddlText(), ts(kRedAccent, 11.5), false)
                : plainText(ext.ddlText(), ts(QColor(), 11.5), design::PaletteRole::InkFaint, false));
  QWidget* trailing = nullptr;
  if (ext.hasDdl()) {
    auto* clear = new tipcase::Pill(
        u("清除"), QColor(Qt::transparent), design::DQ::read(this).inkSoft, [this] { state_->clearDdl(); },
        26);
    clear->setToolTip(u("清除"));
    clear->setObjectName(QStringLiteral("clearDdl"));
    trailing = clear;
  } else {
    trailing = plainText(u("›"), ts(QColor(), 18), design::PaletteRole::InkFaint, false);
  }
  auto* row = new tipcase::Tappable([this] { state_->pickDdl(); });
  row->setObjectName(QStringLiteral("ddlCard"));
  auto* l = new QHBoxLayout(row);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  l->addWidget(plainText(u("📅"), ts(tone, 16), std::nullopt, false));
  l->addWidget(texts, 1);
  l->addWidget(trailing);
  return card(row);
}

void TodoDetailPage::fillSteps() {
  const TodoExt& ext = state_->ext;
  QVBoxLayout* cl = stepRows_;
  if (const auto ratio = ext.stepRatio()) {
    auto* bar = new ThinProgress(*ratio, kTodoTone, QColor());
    cl->addWidget(tipcase::hRow({bar, tipcase::tonedText(QString::number(std::lround(*ratio * 100)) + u("%"),
                                                ts(kTodoTone, 12, 700), false)},
                                10));
    cl->addSpacing(10);
  }
  for (int i = 0; i < ext.steps.size(); ++i) {
    const TodoStep& step = ext.steps[i];
    auto* text = new StruckText(step.text, ts(QColor(), 14), step.done);
    text->setRole(step.done ? design::PaletteRole::InkFaint : design::PaletteRole::Ink);
    auto* remove = new tipcase::Pill(
        u("✕"), QColor(Qt::transparent), design::DQ::read(this).inkFaint,
        [this, i] { state_->removeStep(i); }, 24);
    remove->setObjectName(QStringLiteral("removeStep"));
    const bool done = step.done;
    auto* row = tipcase::hRow(
        {new CheckMark(done, true, kTodoTone, [this, i, done] { state_->toggleStep(i, !done); }), text,
         remove},
        10);
    row->setObjectName(QStringLiteral("stepRow"));
    row->layout()->setContentsMargins(0, 6, 0, 6);
    static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 1);
    cl->addWidget(row);
  }
}

QWidget* TodoDetailPage::focusCard() {
  const TodoExt& ext = state_->ext;
  const double percent = state_->focusPercent();
  const long rounded = std::lround(percent);
  auto* c = column(0);
  auto* cl = static_cast<QVBoxLayout*>(c->layout());
  QList<QWidget*> top;
  if (rounded > 100) top << new design::OverflowMark(percent);
  top << plainText(
      QString::number(ext.focusMinutes) + u(" / ") + QString::number(ext.focusTarget) + u(" 分钟"),
      ts(QColor(), 13, 600), design::PaletteRole::Ink, false);
  top << nullptr;
  top << tipcase::tonedText(QString::number(rounded) + u("%"), ts(kTodoTone, 13, 800), false);
  cl->addWidget(tipcase::hRow(top, 4));
  cl->addSpacing(8);
  cl->addWidget(new design::BossTubeBar(percent, kTodoTone));
  cl->addSpacing(12);
  auto* targets = new QWidget;
  auto* fl = new FlowLayout(targets, 8, 8);
  for (const int minutes : TodoDetailPageState::kFocusTargets)
    fl->addWidget(new ChoiceChip(QString::number(minutes) + u(" 分"), ext.focusTarget == minutes, kTodoTone,
                                 [this, minutes] { state_->setFocusTarget(minutes); }));
  cl->addWidget(targets);
  cl->addSpacing(12);
  auto* plus = new tipcase::Pill(
      u("＋5 分钟"), QColor(Qt::transparent), kTodoTone, [this] { state_->addFocus(); }, 40);
  plus->setObjectName(QStringLiteral("addFocus"));
  auto* go = new PrimaryButton(
      u("开始专注"), [this] { state_->startFocus(); }, QIcon(), true, 40);
  auto* row = tipcase::hRow({plus, go}, 10);
  static_cast<QHBoxLayout*>(row->layout())->setStretch(0, 1);
  static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 2);
  cl->addWidget(row);
  return card(c);
}

Task<std::optional<QDateTime>> TodoDetailPage::pickDateTime(QDateTime initial, QDateTime first,
                                                            QDateTime last) {
  const QDateTime start = std::clamp(initial, first, last);
  const auto result = co_await design::showGlassDialog(
      this,
      [start, first, last](design::GlassDialog* dialog) {
        dialog->showCard();
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setSpacing(12);
        auto* head = new design::PaperText(u("截止时间"), ts(QColor(), 16, 700));
        head->setRole(design::PaletteRole::InkStrong);
        l->addWidget(head);
        auto* calendar = new DeadlineCalendar(start.date(), first.date(), last.date(), kTodoTone);
        l->addWidget(calendar);
        // The time in the paper kit's sunken box: typed or turned with the wheel and the arrow
        // keys, one section at a time.
        auto* time = new QTimeEdit(start.time());
        time->setDisplayFormat(QStringLiteral("HH:mm"));
        time->setButtonSymbols(QAbstractSpinBox::NoButtons);
        time->setAlignment(Qt::AlignCenter);
        time->setFixedSize(120, 40);
        const design::DPalette pal = design::DQ::read(dialog);
        time->setStyleSheet(QStringLiteral("QTimeEdit{background:%1;border:1px solid %2;border-radius:12px;"
                                           "color:%3;font-size:16px;font-weight:600;padding:0 8px;"
                                           "selection-background-color:%4;selection-color:%3;}"
                                           "QTimeEdit:focus{border-color:%5;}")
                                .arg(pal.sunken.name(QColor::HexArgb), pal.hairline.name(QColor::HexArgb), pal.ink.name(QColor::HexArgb),
                                     design::withAlpha(kTodoTone, QStringLiteral("44")).name(QColor::HexArgb),
                                     kTodoTone.name()));
        auto* label = new design::PaperText(u("时间"), ts(QColor(), 14, 500));
        label->setRole(design::PaletteRole::InkSoft);
        auto* timeRow = tipcase::hRow({label, time}, 10);
        static_cast<QHBoxLayout*>(timeRow->layout())->insertStretch(1, 1);
        l->addWidget(timeRow);
        l->addWidget(new design::GlowButton(u("确定"), kTodoTone, 44, [dialog, calendar, time] {
          dialog->close(QVariant(
              QDateTime(calendar->selectedDate(), QTime(time->time().hour(), time->time().minute()))));
        }));
        return w;
      },
      380);
  if (!result) co_return std::nullopt;
  co_return result->toDateTime();
}

}  // namespace halvo::todo
