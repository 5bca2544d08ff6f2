#include "desktop/widgets/letters_home/trace_awareness_card.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/provider.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/paper_text.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/context_sampling_service.h"
#include "desktop/services/desktop_context_digest.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/letters_home/home_views.h"
#include "desktop/widgets/letters_home/jianxia_home_records.h"
#include "widgets/common_views.h"

namespace halvo::desktop {

namespace {


const QColor kSaveGreen(0x5F, 0xA9, 0x6B);
const QColor kOffGrey(0x9C, 0x9C, 0x9C);

design::PaperText* hint(const QString& text, double size = 12.5) {
  auto* t = new design::PaperText(text, design::ts(QColor(), size));
  t->setRole(design::PaletteRole::InkSoft);
  t->setWrap(true);
  return t;
}

// A rounded pill, tinted with a colour.
class PillFrame : public QWidget {
public:
  PillFrame(const QColor& tint, QWidget* parent) : QWidget(parent), tint_(tint) {}

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = tint_;
    fill.setAlphaF(0.09f);
    QColor border = tint_;
    border.setAlphaF(0.22f);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
  }

private:
  QColor tint_;
};

class Divider : public QWidget {
public:
  explicit Divider(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::DQ::of(this).hairline);
  }
};

// The rising-chart icon of the metric line.
class ChartIcon : public QWidget {
public:
  ChartIcon(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
    setFixedSize(14, 14);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour_, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(1.5, 11), QPointF(5, 7.5), QPointF(8, 9.5), QPointF(12.5, 4)});
    p.drawPolyline(QPolygonF{QPointF(9.5, 4), QPointF(12.5, 4), QPointF(12.5, 7)});
  }

private:
  QColor colour_;
};

}  // namespace

// ---- Sources and rebuilding

TraceSources TraceSources::of(const QWidget* widget) {
  TraceSources s;
  s.settings = Provider::of<DesktopSettings>(widget);
  s.context = qobject_cast<ContextSamplingService*>(Provider::of<DesktopContextService>(widget));
  s.digest = Provider::of<DesktopContextDigest>(widget);
  s.controller = Provider::of<DesktopController>(widget);
  return s;
}

TraceView::TraceView(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
}

bool TraceView::event(QEvent* event) {
  // The sources are found once the view is in its tree; it is drawn at its first polish either way.
  if (event->type() == QEvent::ParentChange && !attached_) attach();
  if (event->type() == QEvent::Polish && !built_) {
    attach();
    rebuild();
  }
  return QWidget::event(event);
}

void TraceView::attach() {
  if (attached_) return;
  const TraceSources found = TraceSources::of(this);
  if (!found.settings && !found.context) return;
  attached_ = true;
  sources_ = found;
  if (sources_.settings) connect(sources_.settings, &DesktopSettings::changed, this, &TraceView::rebuild);
  if (sources_.context) connect(sources_.context, &DesktopContextService::changed, this, &TraceView::rebuild);
  if (built_) rebuild();
}

namespace {
// Takes every item out of `layout`, those of the layouts in it too. Their views go later: the click
// that changed the state may still be running in one of them.
void dropContent(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    } else if (QLayout* inner = item->layout()) {
      dropContent(inner);
    }
    delete item;
  }
}
}  // namespace

void TraceView::rebuild() {
  built_ = true;
  // The content goes straight into the view's own column: a holder of its own was one widget
  // more (made, styled, polished and laid out) for each of the four trace views of the home's
  // first frame.
  dropContent(layout());
  build(this, sources_);
}

// ---- Bars

void TraceBars::build(QWidget* into, const TraceSources& s) {
  auto* col = static_cast<QVBoxLayout*>(into->layout());
  const design::DPalette pal = design::DQ::read(this);
  if (!s.settings || !s.settings->contextWatch()) {
    col->addWidget(hint(u("「感知软件」已关，这里没有数据。")));
    return;
  }
  const QList<ContextBucket> buckets = s.context ? s.context->todayBuckets(kTop) : QList<ContextBucket>();
  if (buckets.isEmpty()) {
    col->addWidget(hint(u("还没有记录。切到别的软件，这里会长出今天的轨迹。")));
    return;
  }
  auto* total = new QHBoxLayout;
  total->setSpacing(0);
  auto* lead = new design::PaperText(u("今天在电脑前 "), design::ts(QColor(), 13));
  lead->setRole(design::PaletteRole::Ink);
  total->addWidget(lead);
  auto* minutes = new design::PaperText(ContextSamplingService::humanMinutes(s.context->activeMinutes()),
                                        design::ts(pal.accent, 13, 700));
  minutes->setRole(design::PaletteRole::Accent);
  minutes->setObjectName(QStringLiteral("activeMinutes"));
  total->addWidget(minutes);
  total->addStretch(1);
  col->addLayout(total);
  const QString detail = s.digest ? s.digest->detailLine() : QString();
  if (!detail.isEmpty()) {
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(new ChartIcon(pal.inkSoft, into));
    auto* text = new design::PaperText(detail, design::ts(QColor(), 12));
    text->setRole(design::PaletteRole::InkSoft);
    text->setMaxLines(1);
    text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    text->setObjectName(QStringLiteral("detailLine"));
    row->addWidget(text, 1);
    col->addLayout(row);
  }
  const int largest = buckets.first().minutes;
  for (const ContextBucket& b : buckets) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    auto* category = new design::PaperText(b.category, design::ts(QColor(), 12.5));
    category->setRole(design::PaletteRole::Ink);
    category->setMaxLines(1);
    category->setFixedWidth(64);
    category->setObjectName(QStringLiteral("bucketCategory"));
    row->addWidget(category);
    auto* bar = new ValueBar(traceBarValue(b.minutes, largest), pal.accent, into);
    bar->setObjectName(QStringLiteral("bucketBar"));
    row->addWidget(bar, 1, Qt::AlignVCenter);
    auto* time =
        new design::PaperText(ContextSamplingService::humanMinutes(b.minutes), design::ts(QColor(), 12));
    time->setRole(design::PaletteRole::InkSoft);
    time->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    time->setFixedWidth(76);
    row->addWidget(time);
    col->addLayout(row);
  }
}

// ---- Pill

void SenseLine::build(QWidget* into, const TraceSources& s) {
  const design::DPalette pal = design::DQ::read(this);
  const bool watch = s.settings && s.settings->contextWatch();
  auto* pill = new PillFrame(pal.accent, into);
  pill->setObjectName(QStringLiteral("sensePill"));
  auto* row = new QHBoxLayout(pill);
  row->setContentsMargins(12, 7, 14, 7);
  row->setSpacing(8);
  row->addWidget(new GlazeMark(watch ? GlyphId::sensor : GlyphId::eyeOff, watch ? pal.accent : kOffGrey, 16,
                               true, pal.dark, pill));
  QString main;
  QString trailing;
  if (watch) {
    const QString app = s.context ? s.context->currentApp() : QString();
    main = app.isEmpty() ? u("还没捕捉到 —— 切个窗口试试") : u("正在用 ") + s.context->currentLine();
    trailing = u("今天 ") + ContextSamplingService::humanMinutes(s.context ? s.context->activeMinutes() : 0);
  } else {
    main = u("感知关着，它看不到你在忙什么");
    trailing = u("去打开");
  }
  auto* text = new design::PaperText(main, design::ts(QColor(), 12.5));
  text->setRole(design::PaletteRole::Ink);
  text->setMaxLines(1);
  text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  text->setObjectName(QStringLiteral("senseMain"));
  row->addWidget(text, 1);
  // The invitation in the accent's text colour, which reads on the card in every theme.
  auto* tail = new design::PaperText(trailing, design::ts(QColor(), 12, watch ? 400 : 600));
  tail->setRole(watch ? design::PaletteRole::InkSoft : design::PaletteRole::Accent);
  tail->setObjectName(QStringLiteral("senseTrailing"));
  row->addWidget(tail);
  into->layout()->addWidget(pill);
  setCursor(watch ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void SenseLine::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint())) return;
  if (sources_.settings && !sources_.settings->contextWatch() && sources_.controller)
    sources_.controller->setContextWatch(true);
}

// ---- Clear

void ClearTraceButton::build(QWidget* into, const TraceSources& s) {
  // Without samples the action takes no space at all.
  if (!s.context || s.context->samples().isEmpty()) return;
  auto* button =
      new HomeButton(HomeButton::Kind::Text, u("清空"), design::DQ::read(this).inkSoft, [this] { clear(); });
  button->setObjectName(QStringLiteral("clearTrace"));
  into->layout()->addWidget(button);
}

Task<> ClearTraceButton::clear() {
  QPointer<ClearTraceButton> self(this);
  const bool yes =
      co_await AppUi::confirm(this, u("清空今天的轨迹？"), u("只清本机记录，不影响已存的手记。"), u("清空"));
  if (!yes || !self || !self->sources_.context) co_return;
  self->sources_.context->clearToday();
  AppUi::toast(u("已清空"));
}

// ---- Card

TraceAwarenessCard::TraceAwarenessCard(const QColor& accent, std::function<void()> onDigest, bool digesting,
                                       QWidget* parent)
    : TraceView(parent), accent_(accent), onDigest_(std::move(onDigest)), digesting_(digesting) {
  setObjectName(QStringLiteral("TraceAwarenessCard"));
}

void TraceAwarenessCard::build(QWidget* into, const TraceSources& s) {
  const design::DPalette pal = design::DQ::read(this);
  const bool watch = s.settings && s.settings->contextWatch();
  const bool titles = s.settings && s.settings->contextTitle();
  const bool pace = s.settings && s.settings->contextPace();
  const int held = s.context ? int(s.context->samples().size() + s.context->paceTicks().size()) : 0;

  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new AppSectionTitle(u("今天的轨迹"), new ClearTraceButton, watch ? QString() : u("已关闭")));
  col->addWidget(new TraceBars);
  col->addWidget(new Divider);

  auto* summaryRow = new QHBoxLayout;
  summaryRow->setSpacing(10);
  const bool on = watch || pace;
  auto* summary = new design::PaperText(awareSummary(watch, titles, pace, held),
                                        design::ts(QColor(), 12.5, on ? 600 : 400));
  summary->setRole(on ? design::PaletteRole::Ink : design::PaletteRole::InkSoft);
  summary->setWrap(true);
  summary->setObjectName(QStringLiteral("awareSummary"));
  summaryRow->addWidget(summary, 1);
  QPointer<DesktopController> controller = s.controller;
  auto* settingsButton = new HomeButton(
      HomeButton::Kind::Outlined, u("感知设置"), pal.ink,
      [controller] {
        if (controller) controller->toFullWithAwareness();
      },
      glazeButtonMark(GlyphId::knob, accent_, 16, false, pal.dark));
  settingsButton->setObjectName(QStringLiteral("guideAwarenessKey"));
  setGuideTarget(guideAwarenessKey, settingsButton);
  summaryRow->addWidget(settingsButton, 0, Qt::AlignVCenter);
  col->addLayout(summaryRow);

  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  auto* save = digesting_ ? new HomeButton(HomeButton::Kind::Outlined, u("保存中…"), pal.ink, onDigest_,
                                           new SpinRing(pal.inkSoft, 14, 1.8))
                          : new HomeButton(HomeButton::Kind::Outlined, u("沉淀成手记"), pal.ink, onDigest_,
                                           glazeButtonMark(GlyphId::quill, kSaveGreen, 16, false, pal.dark));
  save->setObjectName(QStringLiteral("digestButton"));
  save->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  save->setButtonEnabled(bool(onDigest_));
  actions->addWidget(save, 1);
  auto* note = new HomeButton(
      HomeButton::Kind::Outlined, u("随手记一句"), pal.ink,
      [controller] {
        if (controller) controller->toNote();
      },
      glazeButtonMark(GlyphId::bolt, pal.inkSoft, 15, false, pal.dark));
  note->setObjectName(QStringLiteral("noteButton"));
  note->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  actions->addWidget(note, 1);
  col->addLayout(actions);

  into->layout()->addWidget(new AppCard(content, QMargins(16, 16, 16, 16)));
}

// ---- The editor

QString digestDisclosureText() {
  return u(
      "今天这组数字平时已经悄悄同步到你的数据中台了：在座时长 · 专注时长 · 切换次数 · 休息次数 · 深夜时长 · "
      "主力事务 · 活跃占比 · 起止时段。平时同步的全是数字，窗口标题、进程名、你打过的字都不会上去。"
      "点「保存成手记」时，下面框里的文字会作为一篇手记存进你的账号，里面的软件名和窗口标题也会一起上去，存之"
      "前可以删改。");
}

DigestDialog::DigestDialog(const QString& draft, design::GlassDialog* dialog, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("DigestDialog"));
  const design::DPalette pal = design::DQ::read(dialog ? static_cast<QWidget*>(dialog) : this);
  auto* inner = new QWidget;
  auto* col = new QVBoxLayout(inner);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(10);
  auto* title = new design::PaperText(u("沉淀成手记"), design::ts(QColor(), 17, 700));
  title->setRole(design::PaletteRole::Ink);
  col->addWidget(title);
  col->addWidget(hint(u("下面是今天自动攒下来的素材 —— 你可以随手补两句再存。"), 13));
  disclosure_ = hint(digestDisclosureText(), 12);
  disclosure_->setObjectName(QStringLiteral("disclosure"));
  col->addWidget(disclosure_);
  field_ = new QPlainTextEdit;
  field_->setObjectName(QStringLiteral("digestField"));
  field_->setPlainText(digestEditorText(draft));
  const QFontMetrics fm(field_->font());
  const int line = fm.lineSpacing();
  field_->setMinimumHeight(std::min(300, line * 6 + 16));
  field_->setMaximumHeight(std::min(300, line * 14 + 16));
  field_->setStyleSheet(
      QStringLiteral(
          "QPlainTextEdit{background:%1;color:%2;border:1px solid %3;border-radius:12px;padding:6px;}")
          .arg(design::colorToArgbHex(design::withAlpha(pal.card, QStringLiteral("CC"))),
               design::colorToHex(pal.ink), design::colorToHex(pal.hairline)));
  col->addWidget(field_);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addStretch(1);
  QPointer<design::GlassDialog> owner = dialog;
  auto* cancel = new HomeButton(HomeButton::Kind::Text, u("取消"), pal.inkSoft, [owner] {
    if (owner) owner->close();
  });
  cancel->setObjectName(QStringLiteral("cancel"));
  row->addWidget(cancel);
  QPointer<QPlainTextEdit> field = field_;
  auto* save = new HomeButton(HomeButton::Kind::Filled, u("保存成手记"), pal.accent, [owner, field] {
    if (owner && field) owner->close(QVariant(field->toPlainText()));
  });
  save->setObjectName(QStringLiteral("save"));
  save->setMinimum(QSize(112, 38), 12);
  row->addWidget(save);
  col->addLayout(row);

  design::GlassPanelOptions o;
  o.radius = 24;
  o.blur = 32;
  o.strong = true;
  o.padding = QMargins(22, 20, 22, 18);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new design::GlassPanel(inner, o));
}

QString DigestDialog::text() const { return field_->toPlainText(); }

Task<std::optional<QString>> showDigestDialog(QWidget* context, QString draft) {
  auto builder = [draft](design::GlassDialog* dialog) -> QWidget* { return new DigestDialog(draft, dialog); };
  const std::optional<QVariant> result =
      co_await design::showGlassDialog(context, builder, DigestDialog::kMaxWidth, false);
  if (!result || !result->canConvert<QString>()) co_return std::nullopt;
  co_return result->toString();
}

}  // namespace halvo::desktop
