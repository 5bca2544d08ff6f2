#include "features/tipcase/tipcase_detail_page.h"

#include <QHBoxLayout>
#include <QJsonDocument>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/field_drafts.h"
#include "design/glass_dialog.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "design/seg_switch.h"
#include "design/ui_scale.h"
#include "features/tipcase/tipcase_backdrop.h"
#include "services/auth_service.h"
#include "services/records_written.h"
#include "widgets/flow_layout.h"
#include "widgets/record_views.h"
#include "widgets/safe_markdown_view.h"
#include "widgets/tipcase_views.h"

namespace halvo::tipcase {

using design::PaperText;
using design::ts;
using design::withAlpha;

TipcaseDetailPage::TipcaseDetailPage(QString requestId, QString recordId, QString title, QWidget* parent)
    : LetterPage(parent) {
  setObjectName(QStringLiteral("TipcaseDetailPage"));
  // What is typed into this letter's answers comes back only on this letter's page.
  design::FieldDrafts::setPlace(this, QStringLiteral("tipcase-detail?") +
                                          (requestId.isEmpty() ? QStringLiteral("#") + recordId : requestId));
  TipcaseDetailPageState::Hooks hooks;
  hooks.api = [this] { return apiOf(this); };
  hooks.moruId = [this] { return moruIdOf(this); };
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.success = [](const QString& t) { AppUi::success(t); };
  hooks.askFeedback = [this] { return askFeedback(); };
  hooks.pickSteps = [this](QList<SolveStep> steps) { return pickSteps(std::move(steps)); };
  hooks.askFollowup = [this](QString prompt, QStringList options) {
    return askFollowup(std::move(prompt), std::move(options));
  };
  hooks.openDiary = [this](QString diaryId) -> Task<> {
    Navigator* nav = Navigator::of(this);
    if (!nav) co_return;
    QJsonObject args;
    args.insert(QStringLiteral("diary_id"), diaryId);
    co_await nav->pushNamed(QStringLiteral("/pages/diary-detail/diary-detail"), args);
  };
  hooks.wrote = [this](RecordKind kind) { tellRecordsWritten(this, kind); };
  state_ = new TipcaseDetailPageState(std::move(requestId), std::move(recordId), std::move(title), hooks,
                                      nullptr, this);

  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(16, 12, 16, 12);
  root->setSpacing(10);
  // Top bar: title line, the fixed line, and the three actions.
  titleText_ = plainText(state_->titleLine(), ts(QColor(), 17, 700), design::PaletteRole::InkStrong, false);
  titleText_->setMaxLines(1);
  auto* sub = plainText(u("不问，也有答案。"), ts(QColor(), 11), design::PaletteRole::InkSoft, false);
  auto* titles = new QWidget;
  auto* tl = new QVBoxLayout(titles);
  tl->setContentsMargins(0, 0, 0, 0);
  tl->setSpacing(2);
  tl->addWidget(titleText_);
  tl->addWidget(sub);
  auto* back = new design::BackButton;
  connect(back, &design::HeaderTapTarget::tapped, this, [this] { design::popNearestRoute(this); });
  like_ = new IconButton(IconKind::HeartOutline, [this] { state_->toggleLike(); });
  feedback_ = new IconButton(IconKind::Bubble, [this] { state_->feedback(); });
  todo_ = new IconButton(IconKind::ListPlus, [this] { state_->addToTodo(); });
  auto* bar = new QHBoxLayout;
  bar->setSpacing(6);
  bar->addWidget(back);
  bar->addWidget(titles, 1);
  bar->addWidget(like_);
  bar->addWidget(feedback_);
  bar->addWidget(todo_);
  root->addLayout(bar);

  auto* bodyHost = new QWidget;
  stack_ = new QStackedLayout(bodyHost);
  waiting_ = new GeneratingView;
  stack_->addWidget(waiting_);
  errorBody_ = new QWidget;
  auto* el = new QVBoxLayout(errorBody_);
  el->addStretch(1);
  auto* mark = plainText(u("🎴"), ts(QColor(), 40), design::PaletteRole::Ink, false);
  mark->setAlignment(Qt::AlignCenter);
  el->addWidget(mark);
  errorText_ = plainText(QString(), ts(QColor(), 13), design::PaletteRole::InkSoft);
  errorText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  el->addWidget(errorText_);
  retry_ = new design::GlowButton(
      u("再来一次"), design::kit::gold, 40, [this] { state_->load(); }, true, false, 160);
  el->addWidget(retry_, 0, Qt::AlignHCenter);
  el->addStretch(2);
  stack_->addWidget(errorBody_);
  letterHost_ = new QWidget;
  backdrop_ = new TipcaseBackdrop(QColor(), letterHost_);
  letterLayout_ = new QVBoxLayout(letterHost_);
  letterLayout_->setContentsMargins(0, 0, 0, 0);
  stack_->addWidget(letterHost_);
  root->addWidget(bodyHost, 1);
  letterHost_->installEventFilter(this);

  connect(state_, &TipcaseDetailPageState::changed, this, &TipcaseDetailPage::refresh);
  refresh();
}

void TipcaseDetailPage::firstShown() { state_->load(); }

void TipcaseDetailPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
  backdrop_->setGeometry(letterHost_->rect());
  backdrop_->lower();
}

QString TipcaseDetailPage::bodyName() const {
  if (stack_->currentWidget() == waiting_) return QStringLiteral("waiting");
  if (stack_->currentWidget() == errorBody_) return QStringLiteral("error");
  return QStringLiteral("letter");
}

void TipcaseDetailPage::refresh() {
  titleText_->setText(state_->titleLine());
  like_->setKind(state_->isLiked() ? IconKind::HeartFilled : IconKind::HeartOutline);
  todo_->setButtonEnabled(!state_->todoRunning);
  if (state_->loading || state_->generating) {
    stack_->setCurrentWidget(waiting_);
    return;
  }
  if (!state_->error.isEmpty()) {
    errorText_->setText(state_->error);
    retry_->setVisible(state_->canRetry);
    stack_->setCurrentWidget(errorBody_);
    return;
  }
  const design::DPalette pal = design::DQ::of(this);
  backdrop_->setTint(design::mixColor(pal.accent, pal.page, 0.84));
  // The body is drawn again only when what it shows changed (the view, the layer, the letter's
  // text, the follow-ups, the palette): a like or an add to the to-dos changes the top bar's
  // buttons alone, and the reader keeps the scroll position and the selection in the letter.
  const QString key = letterKey();
  if (letterBody_ && key == letterKey_) {
    stack_->setCurrentWidget(letterHost_);
    return;
  }
  letterKey_ = key;
  if (letterBody_) {
    // Deleted later: the tap that changed the state may still be running inside the old body.
    letterBody_->hide();
    letterLayout_->removeWidget(letterBody_);
    letterBody_->deleteLater();
  }
  letterBody_ = buildLetter();
  letterLayout_->addWidget(letterBody_);
  stack_->setCurrentWidget(letterHost_);
  backdrop_->setGeometry(letterHost_->rect());
  backdrop_->lower();
}

QString TipcaseDetailPage::letterKey() {
  const design::DPalette pal = design::DQ::of(this);
  QString key = QString::number(int(pal.dark)) + pal.accent.name() + pal.ink.name() + QChar(0x1D) +
                QString::number(int(state_->brief)) + QChar(0x1D) + state_->shownTab() + QChar(0x1D) +
                state_->tabList().join(QChar(0x1E)) + QChar(0x1D) +
                QString::number(int(state_->hasFollowup()));
  if (state_->brief) {
    for (const BriefCard& c : state_->briefCards())
      key += QChar(0x1D) + c.tab + QChar(0x1E) + c.number + QChar(0x1E) + c.heading + QChar(0x1E) +
             c.shortText + QChar(0x1E) + QString::number(c.count);
    key += QChar(0x1D) + state_->quote() + QChar(0x1D) + state_->caseText();
  } else {
    key += QChar(0x1D) + state_->currentContent();
  }
  for (const QJsonObject& item : state_->fuDone())
    key += QChar(0x1D) + QString::fromUtf8(QJsonDocument(item).toJson(QJsonDocument::Compact));
  return key;
}

QWidget* TipcaseDetailPage::buildLetter() {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* seg = new design::SegSwitch({u("精简"), u("完整")}, state_->brief ? 0 : 1, [this](int i) {
    state_->brief = i == 0;
    refresh();
  });
  seg->setObjectName(QStringLiteral("viewSwitch"));
  QWidget* hint = nullptr;
  if (state_->brief)
    hint = plainText(u("点任意一层展开全文"), ts(QColor(), 11), design::PaletteRole::InkFaint, false);
  col->addWidget(hRow({seg, nullptr, hint}));
  col->addWidget(state_->brief ? buildBrief() : buildFull(), 1);
  if (!state_->fuDone().isEmpty()) col->addWidget(buildFollowRecords());
  if (state_->hasFollowup()) col->addWidget(buildBanner());
  return body;
}

QWidget* TipcaseDetailPage::buildBrief() {
  auto* scroll = clearScrollArea();
  scroll->setObjectName(QStringLiteral("briefList"));
  auto* list = new QWidget;
  auto* l = new QVBoxLayout(list);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  const QList<BriefCard> cards = state_->briefCards();
  if (cards.isEmpty()) {
    auto* none = plainText(u("这封信还没写出来"), ts(QColor(), 13), design::PaletteRole::InkSoft);
    none->setAlignment(Qt::AlignCenter);
    l->addStretch(1);
    l->addWidget(none);
    l->addStretch(1);
  }
  for (const BriefCard& c : cards) {
    const QString tab = c.tab;
    auto* card = new Panel(14);
    card->setObjectName(QStringLiteral("briefCard"));
    card->setOnTap([this, tab] {
      state_->tab = tab;
      state_->brief = false;
      refresh();
    });
    card->setCursor(Qt::PointingHandCursor);
    auto* cl = new QVBoxLayout(card);
    cl->setContentsMargins(14, 12, 14, 12);
    cl->setSpacing(6);
    const QColor fill = design::DQ::read(this).accent;
    auto* badge = new Pill(c.number, fill, TabChip::selectedLabel(fill), {}, 20);
    badge->setFixedWidth(20);
    auto* head = plainText(c.heading, ts(QColor(), 14, 600), design::PaletteRole::InkStrong, false);
    auto* count = plainText(QString::number(c.count) + u(" 字"), ts(QColor(), 10),
                            design::PaletteRole::InkFaint, false);
    cl->addWidget(hRow({badge, head, nullptr, count}));
    cl->addWidget(plainText(c.shortText, ts(QColor(), 13, 400, false, 0, 1.6), design::PaletteRole::Ink));
    l->addWidget(card);
  }
  if (!cards.isEmpty() && !state_->quote().isEmpty()) {
    auto* q = new Panel(10, withAlpha(design::kit::gold, QStringLiteral("1F")));
    auto* ql = new QHBoxLayout(q);
    ql->setContentsMargins(0, 10, 12, 10);
    auto* barW = new Panel(2, design::kit::gold);
    barW->setFixedWidth(3);
    ql->addWidget(barW);
    ql->addWidget(plainText(state_->quote(), ts(QColor(), 13, 400, true), design::PaletteRole::Ink), 1);
    l->addWidget(q);
  }
  if (!cards.isEmpty() && !state_->caseText().isEmpty()) {
    auto* cs = new Panel(14);
    auto* csl = new QVBoxLayout(cs);
    csl->setContentsMargins(14, 12, 14, 12);
    csl->addWidget(new design::Kicker(u("有人这样走过"), design::kit::gold));
    csl->addWidget(
        plainText(state_->caseText(), ts(QColor(), 13, 400, false, 0, 1.6), design::PaletteRole::Ink));
    l->addWidget(cs);
  }
  l->addStretch(1);
  scroll->setWidget(list);
  return scroll;
}

QWidget* TipcaseDetailPage::buildFull() {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(10);
  const QStringList tabs = state_->tabList();
  const QString current = state_->shownTab();
  if (tabs.size() >= 2) {
    QList<QWidget*> chips;
    for (const Layer& layer : layers()) {
      const QString key = QLatin1String(layer.tab);
      if (!tabs.contains(key)) continue;
      chips << new TabChip(u(layer.tabLabel), key == current, [this, key] {
        state_->tab = key;
        refresh();
      });
    }
    l->addWidget(hRow(chips));
  }
  auto* md = new SafeMarkdownView;
  md->setObjectName(QStringLiteral("layerText"));
  const design::DPalette pal = design::DQ::of(this);
  SafeMarkdownStyle style;
  style.ink = pal.ink;
  style.link = design::kit::gold;
  md->setStyle(style);
  md->setMarkdownText(state_->currentContent());
  l->addWidget(md, 1);
  return host;
}

QWidget* TipcaseDetailPage::buildFollowRecords() {
  auto* card = new Panel(14);
  card->setObjectName(QStringLiteral("followRecords"));
  card->setMaximumHeight(140);
  auto* outer = new QVBoxLayout(card);
  outer->setContentsMargins(14, 10, 14, 10);
  outer->addWidget(plainText(u("回填记录"), ts(QColor(), 12, 600), design::PaletteRole::InkStrong, false));
  auto* scroll = clearScrollArea();
  auto* inner = new QWidget;
  auto* il = new QVBoxLayout(inner);
  il->setContentsMargins(0, 0, 0, 0);
  for (const QJsonObject& item : state_->fuDone()) {
    auto* dot = new Panel(3, design::kit::gold);
    dot->setFixedSize(6, 6);
    auto* stage = plainText(TipcaseDetailPageState::fuStageLabel(item), ts(QColor(), 11),
                            design::PaletteRole::InkSoft, false);
    auto* ans =
        plainText(TipcaseDetailPageState::fuAnswer(item), ts(QColor(), 12), design::PaletteRole::Ink, false);
    ans->setMaxLines(1);
    QWidget* link = nullptr;
    const QString diary = item.value(QStringLiteral("diary_id")).toVariant().toString().trimmed();
    if (!diary.isEmpty()) {
      link = new Pill(
          u("看手记 ›"), Qt::transparent, design::toneText(design::DQ::read(this), design::kit::gold),
          [this, diary] { state_->openFollowDiary(diary); }, 24);
    }
    il->addWidget(hRow({dot, stage, ans, nullptr, link}));
  }
  scroll->setWidget(inner);
  outer->addWidget(scroll);
  return card;
}

QWidget* TipcaseDetailPage::buildBanner() {
  auto* bar = new Panel(14, withAlpha(design::kit::gold, QStringLiteral("24")));
  bar->setObjectName(QStringLiteral("followBanner"));
  bar->setOnTap([this] { state_->openFollow(); });
  bar->setCursor(Qt::PointingHandCursor);
  bar->setFixedHeight(46);
  auto* l = new QHBoxLayout(bar);
  l->setContentsMargins(14, 0, 14, 0);
  auto* dot = new Panel(3, design::DQ::read(this).accent);
  dot->setFixedSize(6, 6);
  dot->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* words = plainText(u("它想问你一句"), ts(QColor(), 13, 500), design::PaletteRole::InkStrong, false);
  auto* go = plainText(u("答一句 ›"), ts(design::kit::gold, 12, 500), design::PaletteRole::Ink, false);
  go->setRole(design::PaletteRole::Accent);
  for (QWidget* w : {static_cast<QWidget*>(words), static_cast<QWidget*>(go)})
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->addWidget(dot);
  l->addWidget(words);
  l->addStretch(1);
  l->addWidget(go);
  return bar;
}

Task<std::optional<QString>> TipcaseDetailPage::askFeedback() {
  // What is typed belongs to the dialog: the page may go while the dialog is open (the dialog
  // then goes with it), and nothing here touches the page after the await.
  const auto result = co_await design::showGlassDialog(
      this,
      [](design::GlassDialog* dialog) {
        auto* field = new design::TextController(QString(), dialog);
        dialog->showCard();
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setSpacing(12);
        auto* head = new PaperText(u("这个笺匣有用吗？"), ts(QColor(), 16, 700));
        head->setRole(design::PaletteRole::InkStrong);
        l->addWidget(head);
        design::PaperFieldOptions o;
        o.hint = u("说说你的感受（可选）");
        o.maxLines = 4;
        o.height = 96;
        l->addWidget(new design::PaperField(field, o));
        l->addWidget(new design::GlowButton(u("提交反馈"), design::kit::gold, 44, [dialog, field] {
          dialog->close(QVariant(field->text().trimmed()));
        }));
        return w;
      },
      420);
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

Task<std::optional<QList<int>>> TipcaseDetailPage::pickSteps(QList<SolveStep> steps) {
  auto chosen = std::make_shared<QList<int>>();
  for (int i = 0; i < steps.size(); ++i) chosen->append(i);
  const auto result = co_await design::showGlassDialog(
      this,
      [steps, chosen](design::GlassDialog* dialog) {
        dialog->showCard();
        auto* w = new QWidget;
        w->setMaximumSize(420, 420);
        auto* l = new QVBoxLayout(w);
        auto* head = new PaperText(u("同步到待办"), ts(QColor(), 16, 700));
        head->setRole(design::PaletteRole::InkStrong);
        l->addWidget(head);
        auto* line = new PaperText(u("选择要加入待办的步骤（可多选）："), ts(QColor(), 12));
        line->setRole(design::PaletteRole::InkSoft);
        l->addWidget(line);
        auto* scroll = clearScrollArea();
        auto* list = new QWidget;
        auto* ll = new QVBoxLayout(list);
        ll->setContentsMargins(0, 0, 0, 0);
        auto* add = new design::GlowButton(QString(), design::kit::gold, 42, [dialog, chosen] {
          QVariantList out;
          for (int i : *chosen) out << i;
          dialog->close(QVariant(out));
        });
        QList<Panel*> rows;
        QList<todo::CheckMark*> ticks;
        for (int i = 0; i < steps.size(); ++i) {
          auto* row = new Panel(10);
          row->setObjectName(QStringLiteral("stepRow"));
          auto* rl = new QHBoxLayout(row);
          rl->setContentsMargins(10, 8, 10, 8);
          rl->setSpacing(10);
          // The tick only shows the choice; the row takes the tap.
          auto* tick = new todo::CheckMark(true, true, design::DQ::read(w).accent, {});
          tick->setObjectName(QStringLiteral("stepTick"));
          tick->setAttribute(Qt::WA_TransparentForMouseEvents);
          ticks << tick;
          rl->addWidget(tick, 0, Qt::AlignTop);
          auto* texts = new QVBoxLayout;
          texts->setContentsMargins(0, 0, 0, 0);
          auto* t = new PaperText(QString::number(i + 1) + u(". ") + steps[i].title, ts(QColor(), 13, 600));
          t->setRole(design::PaletteRole::InkStrong);
          t->setWrap(true);
          texts->addWidget(t);
          if (!steps[i].detail.isEmpty()) {
            auto* d = new PaperText(steps[i].detail, ts(QColor(), 11));
            d->setRole(design::PaletteRole::InkSoft);
            d->setWrap(true);
            d->setMaxLines(2);
            texts->addWidget(d);
          }
          rl->addLayout(texts, 1);
          rows << row;
          ll->addWidget(row);
        }
        auto restyle = [rows, ticks, chosen, w] {
          const QColor theme = design::DQ::read(w).accent;
          for (int i = 0; i < rows.size(); ++i) {
            ticks[i]->setColour(theme);
            ticks[i]->setChecked(chosen->contains(i));
            if (chosen->contains(i))
              rows[i]->setFill(withAlpha(theme, QStringLiteral("29")));
            else
              rows[i]->setFill(std::nullopt);
          }
        };
        restyle();
        ll->addStretch(1);
        scroll->setWidget(list);
        l->addWidget(scroll, 1);
        auto* cancel = new Pill(
            u("取消"), Qt::transparent, design::DQ::read(w).inkSoft, [dialog] { dialog->close(); }, 42);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(cancel, 1);
        buttons->addWidget(add, 2);
        l->addLayout(buttons);
        // The add button names how many steps are chosen.
        auto* label = new PaperText(QString(), ts(QColor(Qt::white), 13, 600));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* al = new QHBoxLayout(add);
        al->addWidget(label, 0, Qt::AlignCenter);
        auto update = [label, chosen] {
          label->setText(u("加入待办（") + QString::number(chosen->size()) + u("）"));
        };
        update();
        // Recount on every tap.
        for (int i = 0; i < rows.size(); ++i) {
          rows[i]->setOnTap([i, chosen, restyle, update] {
            if (chosen->contains(i))
              chosen->removeAll(i);
            else
              chosen->append(i);
            restyle();
            update();
          });
        }
        return w;
      },
      440);
  if (!result) co_return std::nullopt;
  QList<int> out;
  for (const QVariant& v : result->toList()) out << v.toInt();
  co_return out;
}

Task<std::optional<FollowupAnswer>> TipcaseDetailPage::askFollowup(QString prompt, QStringList options) {
  auto chosen = std::make_shared<QString>();
  const auto result = co_await design::showGlassDialog(
      this,
      [prompt, options, chosen](design::GlassDialog* dialog) {
        auto* note = new design::TextController(QString(), dialog);
        dialog->showCard();
        auto* w = new QWidget;
        auto* l = new QVBoxLayout(w);
        l->setSpacing(12);
        auto* close = new IconButton(IconKind::Close, [dialog] { dialog->close(); });
        auto* head = new PaperText(u("它想问你一句"), ts(QColor(), 16, 700));
        head->setRole(design::PaletteRole::InkStrong);
        l->addWidget(hRow({head, nullptr, close}));
        auto* q = new PaperText(prompt, ts(QColor(), 14));
        q->setRole(design::PaletteRole::Ink);
        q->setWrap(true);
        l->addWidget(q);
        const design::DPalette pal = design::DQ::read(w);
        const QColor accent = pal.accent;
        QList<Pill*> pills;
        auto* waiting = new design::GlowButton(u("先选一句最贴的"), design::kit::gold, 44, {}, false);
        auto* send = new design::GlowButton(u("记下来"), design::kit::gold, 44, [dialog, chosen, note] {
          if (chosen->isEmpty()) return;
          dialog->close(QVariant(QStringList{*chosen, note->text().trimmed()}));
        });
        send->setObjectName(QStringLiteral("sendAnswer"));
        send->hide();
        // The options wrap onto as many lines as they need inside the sheet's width.
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("options"));
        auto* rl = new FlowLayout(row, 8, 8);
        rl->setContentsMargins(0, 0, 0, 0);
        for (const QString& o : options) {
          auto* pill = new Pill(o, Qt::transparent, pal.inkSoft, {}, 32);
          pill->setObjectName(QStringLiteral("option"));
          pills << pill;
          rl->addWidget(pill);
        }
        for (Pill* pill : pills) {
          pill->setOnTap([pill, pills, chosen, send, waiting, accent, pal] {
            *chosen = pill->label();
            for (Pill* other : pills) {
              if (other == pill)
                other->setColours(accent, Qt::white);
              else
                other->setColours(Qt::transparent, pal.inkSoft);
            }
            waiting->hide();
            send->show();
          });
        }
        l->addWidget(row);
        design::PaperFieldOptions fo;
        fo.hint = u("想补一句就说（可不写）");
        fo.maxLines = 2;
        fo.height = 64;
        l->addWidget(new design::PaperField(note, fo));
        l->addWidget(waiting);
        l->addWidget(send);
        return w;
      },
      460);
  if (!result) co_return std::nullopt;
  const QStringList parts = result->toStringList();
  if (parts.size() != 2) co_return std::nullopt;
  co_return FollowupAnswer{parts[0], parts[1]};
}

}  // namespace halvo::tipcase
