#include "features/drift/drift_views.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/route_host.h"

namespace halvo::drift {

using design::ts;
using tipcase::plainText;

design::PaperText* grey(const QString& text, double size, bool wrap) {
  return tipcase::tonedText(text, ts(kGrey, size), wrap);
}

namespace {


QColor alphaOf(QColor c, double a) {
  c.setAlphaF(float(a));
  return c;
}

QWidget* noMargins(QLayout* l) {
  l->setContentsMargins(0, 0, 0, 0);
  return l->parentWidget();
}

}  // namespace

// ---- Pills

PillTab::PillTab(const QString& label, bool selected, std::function<void()> onTap, QWidget* parent)
    : Tappable(
          [onTap = std::move(onTap)] {
            design::lightHaptic();
            if (onTap) onTap();
          },
          parent),
      label_(label),
      selected_(selected) {
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillTab::sizeHint() const {
  const Look l = look();
  const QFontMetricsF fm(ts(Qt::black, l.textSize, 600).font());
  return QSize(int(std::ceil(fm.horizontalAdvance(label_))) + l.padding.left() + l.padding.right(),
               int(std::ceil(fm.height())) + l.padding.top() + l.padding.bottom());
}

void PillTab::paintEvent(QPaintEvent*) {
  QColor fill, border, text;
  colours(fill, border, text);
  const Look l = look();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double r = std::min(l.radius, box.height() / 2);
  p.setPen(QPen(border, 1));
  p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
  p.drawRoundedRect(box, r, r);
  p.setFont(ts(text, l.textSize, 600).font());
  p.setPen(text);
  p.drawText(rect(), Qt::AlignCenter, label_);
}

void MainTab::colours(QColor& fill, QColor& border, QColor& text) const {
  const AppTheme& theme = ThemeScope::of(this);
  if (selected_) {
    fill = theme.primary;
    border = theme.primary;
    text = design::readableOn(Qt::white, theme.primary);
  } else {
    fill = QColor();
    border = theme.divider;
    text = design::toneText(design::DQ::read(this), kGrey);
  }
}

void DriftFilterChip::colours(QColor& fill, QColor& border, QColor& text) const {
  const AppTheme& theme = ThemeScope::of(this);
  if (selected_) {
    fill = alphaOf(theme.primary, 0.14);
    border = theme.primary;
    text = design::toneText(design::DQ::read(this), theme.primary, 0.14);
  } else {
    fill = QColor();
    border = theme.divider;
    text = design::toneText(design::DQ::read(this), kGrey);
  }
}

SmallTag::SmallTag(const QString& text, std::optional<QColor> colour, double textSize, bool neutral,
                   QWidget* parent)
    : QWidget(parent), text_(text), colour_(colour), size_(textSize), neutral_(neutral) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SmallTag::sizeHint() const {
  const QFontMetricsF fm(ts(Qt::black, size_, 500).font());
  return QSize(int(std::ceil(fm.horizontalAdvance(text_))) + 14, int(std::ceil(fm.height())) + 4);
}

void SmallTag::paintEvent(QPaintEvent*) {
  const AppTheme& theme = ThemeScope::of(this);
  const QColor c = colour_.value_or(theme.primary);
  const design::DPalette pal = design::DQ::of(this);
  const QColor fill = neutral_ ? theme.divider : alphaOf(c, 0.12);
  QColor ink = design::toneText(pal, c, 0.12);
  if (neutral_) {
    ink = pal.textRole(design::PaletteRole::InkSoft);
    for (const QColor& ground : {pal.page, pal.card}) ink = design::readableOn(ink, design::over(fill, ground));
  }
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawRoundedRect(QRectF(rect()), 6, 6);
  p.setFont(ts(ink, size_, 500).font());
  p.setPen(ink);
  p.drawText(rect(), Qt::AlignCenter, text_);
}

// ---- The card of a bottle

namespace {

QWidget* bottleCardBody(const DriftBottle& bottle, const QDateTime& now) {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  noMargins(col);
  col->setSpacing(8);
  QList<QWidget*> head{new SmallTag(bottle.categoryName, std::nullopt)};
  if (bottle.isAi()) head.append(new SmallTag(QStringLiteral("AI"), kAiPurple, 10));
  head.append(nullptr);
  head.append(grey(statusLabel(bottle.status), 11));
  col->addWidget(tipcase::hRow(head, 6));
  col->addWidget(plainText(bottle.title, ts(QColor(), 15, 700)));
  if (!bottle.description.isEmpty()) {
    auto* d = grey(bottle.description, 12, true);
    d->setMaxLines(2);
    col->addWidget(d);
  }
  const QList<DriftOption> options = bottle.options();
  for (qsizetype i = 0; i < options.size() && i < BottleCard::kShownOptions; ++i) {
    auto* t = plainText(options[i].text, ts(QColor(), 13), design::PaletteRole::InkSoft, false);
    t->setMaxLines(1);
    t->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* row = tipcase::hRow({t, grey(QString::number(options[i].voteCount) + u("票"), 11)}, 8);
    static_cast<QHBoxLayout*>(row->layout())->setStretch(0, 1);
    col->addWidget(row);
  }
  QList<QWidget*> foot{grey(bottle.authorText(), 11), nullptr,
                       grey(QString::number(bottle.totalVotes) + u("人投票"), 11),
                       grey(QString::number(bottle.opinionCount) + u("看法"), 11)};
  const QString time = bottle.timeText(now);
  if (!time.isEmpty()) foot.append(grey(time, 11));
  col->addWidget(tipcase::hRow(foot, 10));
  return body;
}

}  // namespace

BottleCard::BottleCard(const DriftBottle& bottle, const QDateTime& now, std::function<void()> onTap,
                       QWidget* parent)
    : AppCard(
          bottleCardBody(bottle, now), QMargins(16, 16, 16, 16), QMargins(0, 0, 0, 12),
          [onTap = std::move(onTap)] {
            design::lightHaptic();
            if (onTap) onTap();
          },
          parent),
      bottleId_(bottle.bottleId) {
  setObjectName(QStringLiteral("bottleCard"));
}

// ---- The bottle page's pieces

ResultBar::ResultBar(double fraction, QWidget* parent) : QWidget(parent), fraction_(fraction) {
  setFixedHeight(int(kHeight));
}

void ResultBar::paintEvent(QPaintEvent*) {
  const AppTheme& theme = ThemeScope::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(theme.divider);
  p.drawRoundedRect(QRectF(rect()), 4, 4);
  if (fraction_ <= 0) return;
  QRectF filled(rect());
  filled.setWidth(filled.width() * std::min(fraction_, 1.0));
  p.setBrush(theme.primary);
  p.drawRoundedRect(filled, 4, 4);
}

namespace {

QWidget* optionBody(const DriftOption& option) {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  noMargins(col);
  col->setSpacing(8);
  auto* text = plainText(option.text, ts(QColor(), 14));
  auto* row = tipcase::hRow({text, grey(QString::number(option.voteCount) + u("票"), 12)}, 10);
  static_cast<QHBoxLayout*>(row->layout())->setStretch(0, 1);
  col->addWidget(row);
  col->addWidget(new ResultBar(option.barFraction()));
  col->addWidget(grey(option.percentText(), 11));
  return body;
}

}  // namespace

OptionResultCard::OptionResultCard(const DriftOption& option, std::function<void()> onTap, QWidget* parent)
    : AppCard(optionBody(option), QMargins(16, 14, 16, 12), QMargins(0, 0, 0, 10),
              onTap ? std::function<void()>([onTap] {
                design::lightHaptic();
                onTap();
              })
                    : std::function<void()>(),
              parent),
      tappable_(static_cast<bool>(onTap)) {
  setObjectName(QStringLiteral("optionCard"));
  if (tappable_) setCursor(Qt::PointingHandCursor);
}

LikeControl::LikeControl(bool liked, int count, std::function<void()> onTap, QWidget* parent)
    : Tappable(std::move(onTap), parent), liked_(liked), count_(count) {
  setObjectName(QStringLiteral("likeControl"));
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize LikeControl::sizeHint() const {
  const QFontMetricsF fm(ts(kGrey, 12).font());
  return QSize(16 + 4 + int(std::ceil(fm.horizontalAdvance(QString::number(count_)))) + 4, 22);
}

void LikeControl::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // A heart of 16: two lobes and a point, drawn in a 16 x 16 box at the left.
  const QRectF b(0, (height() - 16) / 2.0, 16, 16);
  QPainterPath heart;
  heart.moveTo(b.center().x(), b.bottom() - 1.5);
  heart.cubicTo(b.left() - 1, b.top() + 8, b.left() + 2, b.top() + 0.5, b.center().x(), b.top() + 4);
  heart.cubicTo(b.right() - 2, b.top() + 0.5, b.right() + 1, b.top() + 8, b.center().x(), b.bottom() - 1.5);
  if (liked_) {
    p.setPen(Qt::NoPen);
    p.setBrush(kRed);
  } else {
    p.setPen(QPen(kGrey, 1.4));
    p.setBrush(Qt::NoBrush);
  }
  p.drawPath(heart);
  p.setFont(ts(kGrey, 12).font());
  p.setPen(design::toneText(design::DQ::of(this), kGrey));
  p.drawText(QRectF(20, 0, width() - 20, height()), Qt::AlignLeft | Qt::AlignVCenter,
             QString::number(count_));
}

namespace {

QWidget* opinionBody(const DriftOpinion& opinion, std::function<void()> onLike) {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  noMargins(col);
  col->setSpacing(8);
  if (!opinion.optionText.isEmpty())
    col->addWidget(tipcase::hRow({new SmallTag(opinion.optionText, std::nullopt, 10, true), nullptr}));
  col->addWidget(plainText(opinion.opinion, ts(QColor(), 13, 400, false, 0, 1.6)));
  auto* like = new LikeControl(opinion.isLiked, opinion.likeCount, [onLike = std::move(onLike)] {
    design::lightHaptic();
    if (onLike) onLike();
  });
  col->addWidget(tipcase::hRow({grey(opinion.authorText(), 11), nullptr, like}));
  return body;
}

}  // namespace

OpinionCard::OpinionCard(const DriftOpinion& opinion, std::function<void()> onLike, QWidget* parent)
    : AppCard(opinionBody(opinion, std::move(onLike)), QMargins(16, 14, 16, 12), QMargins(0, 0, 0, 10), {},
              parent) {
  setObjectName(QStringLiteral("opinionCard"));
  like_ = findChild<LikeControl*>();
}

TextButton::TextButton(const QString& label, std::function<void()> onTap, const QString& mark,
                       QWidget* parent)
    : Tappable({}, parent), label_(label), mark_(mark) {
  setOnTap([this, onTap = std::move(onTap)] {
    if (!enabled_) return;
    design::lightHaptic();
    if (onTap) onTap();
  });
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TextButton::setButtonEnabled(bool enabled) {
  enabled_ = enabled;
  // A disabled widget too, as the window system and assistive tools should see it.
  setEnabled(enabled);
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  update();
}

QSize TextButton::sizeHint() const {
  const QFontMetricsF fm(ts(Qt::black, 14, 500).font());
  const double markWidth = mark_.isEmpty() ? 0 : fm.horizontalAdvance(mark_) + 6;
  return QSize(int(std::ceil(markWidth + fm.horizontalAdvance(label_))) + 16, 36);
}

void TextButton::paintEvent(QPaintEvent*) {
  // The theme colour as text (the palette's accentText); faded while the button is disabled.
  QColor c = design::DQ::of(this).accentText;
  if (!enabled_) c = alphaOf(c, 0.45);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont f = ts(c, 14, 500).font();
  p.setFont(f);
  p.setPen(c);
  const QFontMetricsF fm(f);
  double x = 8;
  if (!mark_.isEmpty()) {
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, mark_);
    x += fm.horizontalAdvance(mark_) + 6;
  }
  p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, label_);
}

SideScrollRow::SideScrollRow(QWidget* content, int height, QWidget* parent) : QWidget(parent) {
  area_ = tipcase::clearScrollArea(content);
  area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area_->setWidgetResizable(true);
  area_->viewport()->installEventFilter(this);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(area_);
  setFixedHeight(height);
}

bool SideScrollRow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == area_->viewport() && event->type() == QEvent::Wheel) {
    const auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint d = wheel->angleDelta();
    QScrollBar* bar = area_->horizontalScrollBar();
    bar->setValue(bar->value() - (std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y()) / 2);
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

FloatingAddButton::FloatingAddButton(std::function<void()> onTap, QWidget* parent)
    : Tappable(
          [onTap = std::move(onTap)] {
            design::lightHaptic();
            if (onTap) onTap();
          },
          parent) {
  setObjectName(QStringLiteral("addBottle"));
  setFixedSize(kSize + 16, kSize + 16);  // room for the glow
  setCursor(Qt::PointingHandCursor);
}

void FloatingAddButton::paintEvent(QPaintEvent*) {
  const QColor theme = ThemeScope::of(this).primary;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF disc(8, 6, kSize, kSize);
  for (int i = 4; i >= 1; --i) {
    p.setPen(Qt::NoPen);
    p.setBrush(alphaOf(theme, 0.05));
    p.drawEllipse(disc.adjusted(-i * 1.5, -i * 1.5 + 2, i * 1.5, i * 1.5 + 2));
  }
  p.setBrush(theme);
  p.drawEllipse(disc);
  p.setPen(QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap));
  const QPointF c = disc.center();
  p.drawLine(QPointF(c.x() - 9, c.y()), QPointF(c.x() + 9, c.y()));
  p.drawLine(QPointF(c.x(), c.y() - 9), QPointF(c.x(), c.y() + 9));
}

}  // namespace halvo::drift
