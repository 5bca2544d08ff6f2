#include "features/todo/todo_page.h"

#include <QHBoxLayout>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/utf8.h"
#include "design/disclosure_mark.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "design/seg_switch.h"
#include "features/todo/todo_detail_page.h"
#include "features/todo/todo_views.h"
#include "widgets/flow_layout.h"
#include "widgets/record_views.h"

namespace halvo::todo {

using design::ts;
using tipcase::plainText;

TodoPage::TodoPage(QWidget* parent) : LetterPage(parent) {
  setObjectName(QStringLiteral("TodoPage"));
  TodoPageState::Hooks hooks;
  hooks.api = [this] { return tipcase::apiOf(this); };
  hooks.moruId = [this] { return tipcase::moruIdOf(this); };
  hooks.storage = [this] { return Provider::of<StorageService>(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.confirm = [this](QString title, QString content) {
    return AppUi::confirm(this, std::move(title), std::move(content));
  };
  hooks.openDetail = [this](TodoItem item) -> Task<> {
    Navigator* nav = Navigator::of(this);
    if (!nav) co_return;
    co_await nav->push(new TodoDetailPage(std::move(item)));
  };
  state_ = new TodoPageState(hooks, this);

  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  // The header ends flush with its subtitle; the segmented control keeps a line's room below it.
  col->setContentsMargins(0, kBodyTop, 0, 0);
  col->setSpacing(12);
  seg_ = new design::SegSwitch(
      {u("全部"), u("进行中"), u("已完成")}, 0, [this](int i) { state_->onSeg(i); }, 32);
  col->addWidget(seg_, 0, Qt::AlignLeft);
  chips_ = new QWidget;
  new FlowLayout(chips_, 8, 8);
  col->addWidget(chips_);

  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  il->setSpacing(10);
  cardHeader_ = new QVBoxLayout;
  il->addLayout(cardHeader_);
  progress_ = new ThinProgress(0, kTodoTone, QColor());
  percentText_ = plainText(u("0%"), ts(kTodoTone, 11, 600), std::nullopt, false);
  il->addWidget(tipcase::hRow({progress_, percentText_}, 10));
  design::PaperFieldOptions fo;
  fo.hint = u("想做点什么？");
  fo.height = 46;
  fo.textInputAction = design::InputAction::Done;
  fo.onSubmitted = [this](const QString&) { state_->add(); };
  field_ = new design::PaperField(state_->input, fo);
  addButton_ = new design::GlowButton(
      u("记下"), kTodoTone, 46, [this] { state_->add(); }, true, false, 88);
  il->addWidget(tipcase::hRow({field_, addButton_}, 10));
  il->addWidget(diary::hairline());
  auto* listHost = new QWidget;
  list_ = new QVBoxLayout(listHost);
  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(0);
  il->addWidget(listHost);
  design::EnvelopeCardOptions eo;
  eo.tone = kTodoTone;
  eo.holes = true;
  col->addWidget(new design::EnvelopeCard(inner, eo));
  col->addSpacing(96);
  col->addStretch(1);

  design::PaperScaffoldOptions so;
  so.title = u("待办");
  so.subtitle = u("笺匣里的小步，落在这儿");
  so.showBack = false;
  so.auraColour = kTodoTone;
  so.auraAnimated = true;
  auto* scaffold = new design::PaperScaffold(body, so);
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  root->addWidget(scaffold);
  connect(state_, &TodoPageState::changed, this, &TodoPage::refresh);
}

void TodoPage::firstShown() { state_->start(); }

void TodoPage::reloadModule() { state_->loadAll(); }

namespace {
// What a palette change draws anew.
QString paletteKey(QWidget* page) {
  const design::DPalette pal = design::DQ::of(page);
  return QString::number(int(pal.dark)) + pal.accent.name();
}
}  // namespace

void TodoPage::refresh() {
  seg_->setIndex(state_->segIndex);
  // Each part is drawn again only when what it shows changed: a reload that brings the same
  // to-dos keeps every row (and the reader's place); one that brings others replaces the rows
  // inside the list, which stays.
  const QString palette = paletteKey(this);
  QString chipsKey = palette + state_->groupKey;
  for (const GroupChipData& g : state_->groups)
    chipsKey += QChar(0x1F) + g.name + QChar(0x1E) + QString::number(g.total);
  if (chipsKey != keys_.chips) {
    keys_.chips = chipsKey;
    refreshChips();
  }
  const QString headerKey = palette + state_->statusLabel() + QChar(0x1F) + state_->countLine();
  if (headerKey != keys_.header) {
    keys_.header = headerKey;
    diary::clearLayout(cardHeader_);
    cardHeader_->addWidget(tipcase::hRow(
        {new design::Kicker(state_->statusLabel(), kTodoTone), nullptr,
         plainText(state_->countLine(), ts(QColor(), 10), design::PaletteRole::InkFaint, false)}));
  }
  progress_->setRatio(state_->percent() / 100.0);
  percentText_->setText(QString::number(state_->percent()) + u("%"));
  addButton_->setBusy(state_->adding);
  addButton_->setButtonEnabled(!state_->adding);
  QString listKey = palette + QString::number(int(state_->loading)) +
                    QString::number(int(state_->loadFailed)) + state_->statusKey +
                    QString::number(int(state_->doneCollapsed)) + state_->emptyHint();
  for (const TodoItem& t : state_->visible) {
    const TodoExt ext = state_->extOf(t.todoId);
    listKey += QChar(0x1D) + t.todoId + QChar(0x1F) + t.title + QChar(0x1F) + t.group + QChar(0x1F) +
               t.detail + QChar(0x1F) + QString::number(int(t.done)) + QChar(0x1F) + ext.ddl + QChar(0x1F) +
               ext.priority + QChar(0x1F) + QString::number(ext.focusMinutes) + QChar(0x1F) +
               QString::number(ext.focusTarget);
    for (const TodoStep& step : ext.steps)
      listKey += QChar(0x1E) + step.text + QString::number(int(step.done));
  }
  if (listKey != keys_.list) {
    keys_.list = listKey;
    fillList();
  }
}

void TodoPage::refreshChips() {
  diary::clearLayout(chips_->layout());
  auto chip = [this](const QString& label, const QString& key) {
    chips_->layout()->addWidget(new ChoiceChip(label, state_->groupKey == key, kTodoTone, [this, key] {
      design::lightHaptic();
      state_->tapGroup(key);
    }));
  };
  chip(u("所有空间"), QString::fromLatin1(kAllGroups));
  chip(u("未分组"), QString::fromLatin1(kUngrouped));
  for (const GroupChipData& g : state_->groups)
    chip(g.name + QLatin1Char(' ') + QString::number(g.total), g.name);
  chips_->updateGeometry();
}

void TodoPage::fillList() {
  diary::clearLayout(list_);
  if (state_->loading) {
    bodyName_ = QStringLiteral("loading");
    list_->addWidget(new design::LoadingView(u("整理待办…"), kTodoTone));
    return;
  }
  if (state_->loadFailed) {
    bodyName_ = QStringLiteral("failed");
    list_->addWidget(new design::EmptyView(u("待办没加载出来"), u("检查一下网络，再试一次"),
                                           QStringLiteral("default"), kTodoTone));
    list_->addWidget(new design::GlowButton(u("重新加载"), kTodoTone, 44, [this] { state_->retry(); }));
    return;
  }
  if (state_->visible.isEmpty()) {
    bodyName_ = QStringLiteral("empty");
    list_->addWidget(new design::EmptyView(u("今天没有待办，去做自己"), state_->emptyHint(),
                                           QStringLiteral("todo"), kTodoTone));
    return;
  }
  bodyName_ = QStringLiteral("list");
  bool first = true;
  auto addRow = [this, &first](const TodoItem& t) {
    if (!first) list_->addWidget(diary::hairline());
    first = false;
    list_->addWidget(todoRow(
        t, state_->extOf(t.todoId), [this, t] { state_->toggle(t); },
        [this, t] {
          design::lightHaptic();
          state_->openDetail(t);
        },
        [this, t] { state_->remove(t); }));
  };
  QList<TodoItem> doneRows;
  for (const TodoItem& t : state_->visible) {
    if (t.done)
      doneRows.append(t);
    else
      addRow(t);
  }
  if (doneRows.isEmpty()) return;
  if (state_->statusKey != QLatin1String("done")) {
    if (!first) list_->addWidget(diary::hairline());
    first = true;
    auto* header = new tipcase::Tappable([this] {
      design::lightHaptic();
      state_->toggleDoneSection();
    });
    header->setObjectName(QStringLiteral("doneHeader"));
    auto* hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 10, 0, 10);
    hl->addWidget(plainText(u("已完成 ") + QString::number(doneRows.size()), ts(QColor(), 12, 500),
                            design::PaletteRole::InkSoft, false));
    hl->addStretch(1);
    auto* mark = new design::DisclosureMark(!state_->doneCollapsed, 16);
    mark->setObjectName(QStringLiteral("doneMark"));
    hl->addWidget(mark, 0, Qt::AlignVCenter);
    list_->addWidget(header);
    if (state_->doneCollapsed) return;
    list_->addWidget(diary::hairline());
  }
  for (const TodoItem& t : doneRows) addRow(t);
}

}  // namespace halvo::todo
