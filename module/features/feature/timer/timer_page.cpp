#include "features/feature/timer/timer_page.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/readable_ink.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/route_host.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using tipcase::plainText;

namespace {


// The thin bar of the round's elapsed share, filled from the left with a teal gradient.
class ElapsedBar : public QWidget {
public:
  explicit ElapsedBar(double fraction) : fraction_(fraction) {
    setObjectName(QStringLiteral("elapsedBar"));
    setFixedHeight(6);
  }
  void setFraction(double fraction) {
    if (fraction == fraction_) return;
    fraction_ = fraction;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::DQ::of(this).sunken);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    if (fraction_ <= 0) return;
    const QRectF filled(0, 0, width() * fraction_, height());
    QLinearGradient g(filled.topLeft(), filled.topRight());
    g.setColorAt(0, design::kit::teal.lighter(130));
    g.setColorAt(1, design::kit::teal);
    p.setBrush(g);
    p.drawRoundedRect(filled, 3, 3);
  }

private:
  double fraction_;
};

// A preset chip: teal bold text on a light teal fill when lit, plain otherwise.
class PresetChip : public tipcase::Tappable {
public:
  PresetChip(const QString& label, bool lit, std::function<void()> onTap)
      : Tappable(std::move(onTap)), label_(label), lit_(lit) {
    setObjectName(QStringLiteral("presetChip"));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(38);
    setMinimumWidth(80);
  }
  bool lit() const { return lit_; }
  void setLit(bool lit) {
    if (lit == lit_) return;
    lit_ = lit;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = lit_ ? design::kit::teal : pal.sunken;
    if (lit_) fill.setAlphaF(pal.dark ? 0.22f : 0.14f);
    p.setPen(lit_ ? Qt::NoPen : QPen(pal.hairline, 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 19, 19);
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(lit_ ? QFont::Bold : QFont::Normal);
    p.setFont(f);
    // The teal as text on its own tint over the card and the page, brought toward the ink as far
    // as it must to read there (the raw teal read at 2.2:1 on the light tint).
    p.setPen(lit_ ? design::readableOnAll(design::kit::teal, {design::over(fill, pal.card), design::over(fill, pal.page)})
                  : pal.textRole(design::PaletteRole::InkSoft));
    p.drawText(rect(), Qt::AlignCenter, label_);
  }

private:
  QString label_;
  bool lit_;
};

}  // namespace

TimerPage::TimerPage(QString todoId, QString todoTitle, int preset, Clock* clock, QWidget* parent)
    : ScaffoldPage(parent), todoId_(std::move(todoId)), todoTitle_(std::move(todoTitle)) {
  setObjectName(QStringLiteral("TimerPage"));
  TimerPageState::Hooks hooks;
  hooks.toast = [](const QString& t) { AppUi::toast(t); };
  hooks.tapHaptic = [] { design::lightHaptic(); };
  state_ = new TimerPageState(preset, hooks, clock, this);
  connect(state_, &TimerPageState::changed, this, &TimerPage::refresh);
}

// Leaving the page stops the round.
TimerPage::~TimerPage() { state_->stop(); }

QString TimerPage::subtitle() const {
  return todoTitle_.isEmpty() ? u("一次只做一件事，做完就起身走走")
                              : u("正在为「") + todoTitle_ + u("」计时");
}

void TimerPage::refresh() {
  // Built once; each second sets the time, the bar and the words in place.
  const TimerPageState* s = state_;
  if (!button_) {
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(14);
    word_ = new design::Kicker(s->stateWord(), design::kit::teal);
    word_->setObjectName(QStringLiteral("stateWord"));
    rounds_ = plainText(QString(), ts(QColor(), 11), PaletteRole::InkFaint, false);
    l->addWidget(tipcase::hRow({word_, nullptr, rounds_}));
    time_ = plainText(s->timeText(), ts(QColor(), 56, 700, false, 1), PaletteRole::InkStrong, false);
    time_->setObjectName(QStringLiteral("timeText"));
    l->addWidget(time_, 0, Qt::AlignHCenter);
    auto* bar = new ElapsedBar(s->elapsedPercent() / 100.0);
    bar_ = bar;
    l->addWidget(bar);
    line_ = plainText(s->stateLine(), ts(QColor(), 13), PaletteRole::InkSoft, false);
    l->addWidget(line_);
    design::EnvelopeCardOptions o;
    o.tone = design::kit::teal;
    o.holes = true;
    o.sealPosition = QStringLiteral("none");
    auto* card = new design::EnvelopeCard(inner, o);

    QList<QWidget*> chips;
    for (int minutes : kPresets)
      chips << new PresetChip(QString::number(minutes) + u(" 分钟"), s->presetLit(minutes),
                              [this, minutes] { state_->reset(minutes); });
    auto* chipRow = tipcase::hRow(chips, 10);
    for (int i = 0; i < chips.size(); ++i) static_cast<QHBoxLayout*>(chipRow->layout())->setStretch(i, 1);
    chips_ = chipRow;

    button_ = new design::GlowButton(s->buttonLabel(), design::kit::teal, 50, [this] { state_->toggle(); });
    button_->setObjectName(QStringLiteral("timerButton"));
    auto* note =
        plainText(u("计时仅在本机进行，退出页面会停止计时"), ts(QColor(), 11), PaletteRole::InkFaint, false);
    auto* body = reflection::column({card, chipRow, button_, note}, 18);
    static_cast<QVBoxLayout*>(body->layout())->setAlignment(note, Qt::AlignHCenter);

    design::PaperScaffoldOptions so;
    so.title = u("专注");
    so.subtitle = subtitle();
    so.auraColour = design::kit::teal;
    setScaffold(body, so);
  }
  word_->setText(s->stateWord());
  rounds_->setText(u("今天 ") + QString::number(s->roundsToday) + u(" 轮"));
  time_->setText(s->timeText());
  time_->setStyle(ts(s->running ? design::kit::teal : QColor(), 56, 700, false, 1));
  if (s->running)
    time_->setTone(design::kit::teal);
  else
    time_->setRole(PaletteRole::InkStrong);
  static_cast<ElapsedBar*>(bar_.data())->setFraction(s->elapsedPercent() / 100.0);
  line_->setText(s->stateLine());
  int i = 0;
  for (PresetChip* chip : chips_->findChildren<PresetChip*>(Qt::FindDirectChildrenOnly))
    chip->setLit(s->presetLit(kPresets[i++]));
  button_->setLabel(s->buttonLabel());
}

}  // namespace halvo::feature
