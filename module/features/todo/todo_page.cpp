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
#include "widgets/keyed_slot.h"
#include "widgets/lazy_column.h"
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
  percentText_ = tipcase::tonedText(u("0%"), ts(kTodoTone, 11, 600), false);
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
  auto* list = new QVBoxLayout(listHost);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  listState_ = new KeyedSlot;
  list->addWidget(listState_);
  rows_ = new LazyColumn(0);
  rows_->setObjectName(QStringLiteral("todoRows"));
  rows_->setEstimate(QStringLiteral("todo"), 56);
  rows_->setEstimate(QStringLiteral("line"), 1);
  list->addWidget(rows_);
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
  addButton_->setLabel(state_->adding ? u("添加中") : u("记下"));
  addButton_->setBusy(state_->adding);
  addButton_->setButtonEnabled(!state_->adding);
  fillList(palette);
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

const TodoItem* TodoPage::current(const QString& todoId) const {
  for (const TodoItem& t : state_->todos) {
    if (t.todoId == todoId) return &t;
  }
  return nullptr;
}

void TodoPage::fillList(const QString& palette) {
  // The state views take the list's place; the rows go with them and come back built anew.
  QString stateKey;
  if (state_->loading)
    stateKey = QStringLiteral("loading");
  else if (state_->loadFailed)
    stateKey = QStringLiteral("failed");
  else if (state_->visible.isEmpty())
    stateKey = QStringLiteral("empty") + state_->emptyHint();
  listState_->show(palette + stateKey, [this]() -> QWidget* {
    if (state_->loading) return new design::LoadingView(u("整理待办…"), kTodoTone);
    if (state_->loadFailed) {
      auto* failed = new QWidget;
      auto* l = new QVBoxLayout(failed);
      l->setContentsMargins(0, 0, 0, 0);
      l->setSpacing(0);
      l->addWidget(new design::EmptyView(u("待办没加载出来"), u("检查一下网络，再试一次"),
                                         QStringLiteral("default"), kTodoTone));
      l->addWidget(new design::GlowButton(u("重新加载"), kTodoTone, 44, [this] { state_->retry(); }));
      return failed;
    }
    if (state_->visible.isEmpty())
      return new design::EmptyView(u("今天没有待办，去做自己"), state_->emptyHint(), QStringLiteral("todo"),
                                   kTodoTone);
    return nullptr;
  });
  std::vector<LazyColumn::Row> rows;
  if (!stateKey.isEmpty()) {
    bodyName_ = stateKey.startsWith(QLatin1String("empty")) ? QStringLiteral("empty") : stateKey;
    rows_->setRows({}, palette);
    rows_->hide();
    return;
  }
  bodyName_ = QStringLiteral("list");
  rows.reserve(size_t(state_->visible.size()) * 2 + 2);
  // The hairlines between rows are all alike: one per place.
  auto line = [&rows] {
    rows.push_back({QStringLiteral("line") + QString::number(rows.size()), QString(), QStringLiteral("line"),
                    [] { return diary::hairline(); }});
  };
  bool first = true;
  auto addRow = [this, &rows, &first, &line](const TodoItem& t) {
    if (!first) line();
    first = false;
    const TodoExt ext = state_->extOf(t.todoId);
    QString key = t.title + QChar(0x1F) + t.group + QChar(0x1F) + t.detail + QChar(0x1F) +
                  QString::number(int(t.done)) + QChar(0x1F) + ext.ddl + QChar(0x1F) + ext.priority + QChar(0x1F) +
                  QString::number(ext.focusMinutes) + QChar(0x1F) + QString::number(ext.focusTarget);
    for (const TodoStep& step : ext.steps) key += QChar(0x1E) + step.text + QString::number(int(step.done));
    const QString id = t.todoId;
    rows.push_back({QStringLiteral("todo:") + id, key, QStringLiteral("todo"), [this, t, ext, id] {
                      // The taps act on the to-do as it is when they come.
                      return todoRow(
                          t, ext,
                          [this, id] {
                            if (const TodoItem* now = current(id)) state_->toggle(*now);
                          },
                          [this, id] {
                            design::lightHaptic();
                            if (const TodoItem* now = current(id)) state_->openDetail(*now);
                          },
                          [this, id] {
                            if (const TodoItem* now = current(id)) state_->remove(*now);
                          });
                    }});
  };
  int doneRows = 0;
  for (const TodoItem& t : state_->visible) {
    if (t.done)
      ++doneRows;
    else
      addRow(t);
  }
  if (doneRows > 0) {
    bool listDone = true;
    if (state_->statusKey != QLatin1String("done")) {
      if (!first) line();
      first = true;
      const bool collapsed = state_->doneCollapsed;
      rows.push_back({QStringLiteral("doneHeader"), QString::number(doneRows) + QString::number(int(collapsed)),
                      QStringLiteral("doneHeader"), [this, doneRows, collapsed] {
                        auto* header = new tipcase::Tappable([this] {
                          design::lightHaptic();
                          state_->toggleDoneSection();
                        });
                        header->setObjectName(QStringLiteral("doneHeader"));
                        auto* hl = new QHBoxLayout(header);
                        hl->setContentsMargins(0, 10, 0, 10);
                        hl->addWidget(plainText(u("已完成 ") + QString::number(doneRows), ts(QColor(), 12, 500),
                                                design::PaletteRole::InkSoft, false));
                        hl->addStretch(1);
                        // Made as it stood when last built, then turned to where it stands now.
                        auto* mark = new design::DisclosureMark(doneMarkOpen_.value_or(!collapsed), 16);
                        mark->setObjectName(QStringLiteral("doneMark"));
                        mark->setOpen(!collapsed);
                        doneMarkOpen_ = !collapsed;
                        hl->addWidget(mark, 0, Qt::AlignVCenter);
                        return header;
                      }});
      listDone = !collapsed;
      if (listDone) line();
    }
    if (listDone) {
      for (const TodoItem& t : state_->visible) {
        if (t.done) addRow(t);
      }
    }
  }
  rows_->setRows(std::move(rows), palette);
  rows_->show();
}

}  // namespace halvo::todo
