#include "desktop/widgets/letters_home/growth_ring_card.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonObject>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

#include "core/network/api.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/motion.h"
#include "design/paper_text.h"
#include "desktop/widgets/letters_home/home_views.h"
#include "widgets/common_views.h"
#include "widgets/tipcase_views.h"

namespace halvo::desktop {

namespace {


std::optional<bool> animationsOffOverride;

class Disc : public QWidget {
public:
  Disc(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) { setFixedSize(7, 7); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour_);
    p.drawEllipse(QRectF(0, 0, 7, 7));
  }

private:
  QColor colour_;
};

QWidget* legendRow(const RingSlice& slice, QWidget* parent) {
  const design::DPalette pal = design::DQ::read(parent);
  auto* row = new QWidget(parent);
  row->setFixedHeight(19);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  h->setSpacing(0);
  h->addWidget(new Disc(slice.color, row), 0, Qt::AlignVCenter);
  h->addSpacing(6);
  auto* label = new design::PaperText(slice.label, design::ts(pal.inkSoft, 12));
  label->setRole(design::PaletteRole::InkSoft);
  label->setMaxLines(1);
  label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  h->addWidget(label, 1);
  const QString percent = legendPercentText(slice.value);
  const bool none = percent == u("—");
  auto* value =
      new design::PaperText(percent, design::ts(none ? pal.inkSoft : pal.ink, 12, none ? 400 : 700));
  value->setRole(none ? design::PaletteRole::InkSoft : design::PaletteRole::Ink);
  value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  value->setFixedWidth(32);
  value->setObjectName(QStringLiteral("legendValue"));
  h->addWidget(value);
  row->setObjectName(QStringLiteral("legendRow"));
  return row;
}

// The rings, the summary and the legend, side by side from 420 pixels, else stacked.
class RingsBody : public QWidget {
public:
  RingsBody(const GrowthRingCard& card, const QColor& accent, QWidget* parent) : QWidget(parent) {
    const design::DPalette pal = design::DQ::read(parent);
    QColor core = accent;
    core.setAlphaF(0.16f);
    rings_ = new ConcentricRingProgress(card.slices, GrowthRingCard::kRingSize, 6, 4, core, this);

    summary_ = new QWidget(this);
    auto* s = new QVBoxLayout(summary_);
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(4);
    auto* line = new QHBoxLayout;
    line->setSpacing(7);
    auto* percent = new design::PaperText(QString::number(roundPercent(card.overall)) + QLatin1Char('%'),
                                          design::ts(accent, 25, 800, false, 0, 1));
    percent->setRole(design::PaletteRole::Accent);  // the accent as text: readable in every theme
    percent->setObjectName(QStringLiteral("overall"));
    line->addWidget(percent, 0, Qt::AlignBottom);
    auto* round = new design::PaperText(card.roundLabel, design::ts(pal.inkSoft, 12));
    round->setRole(design::PaletteRole::InkSoft);
    round->setObjectName(QStringLiteral("round"));
    line->addWidget(round, 0, Qt::AlignBottom);
    line->addStretch(1);
    s->addLayout(line);
    auto* caption = new design::PaperText(u("总进度 · 七个维度"), design::ts(pal.inkSoft, 12));
    caption->setRole(design::PaletteRole::InkSoft);
    s->addWidget(caption);

    legend_ = new QWidget(this);
    auto* columns = new QHBoxLayout(legend_);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(14);
    const int left = legendLeftCount(int(card.slices.size()));
    for (int c = 0; c < 2; ++c) {
      auto* column = new QVBoxLayout;
      column->setSpacing(0);
      const int from = c == 0 ? 0 : left;
      const int to = c == 0 ? left : int(card.slices.size());
      for (int i = from; i < to; ++i) column->addWidget(legendRow(card.slices[i], legend_));
      column->addStretch(1);
      columns->addLayout(column, 1);
    }
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int w) const override { return place(w, false); }
  QSize sizeHint() const override { return QSize(420, heightForWidth(420)); }

protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
  int place(int w, bool apply) const {
    const int ring = int(GrowthRingCard::kRingSize);
    const int summaryH = summary_->sizeHint().height();
    const int legendH = legend_->sizeHint().height();
    if (w >= GrowthRingCard::kSideBySideFrom) {
      const int x = ring + 16;
      if (apply) {
        rings_->setGeometry(0, 0, ring, ring);
        const int column = summaryH + 12 + legendH;
        const int top = std::max(0, (ring - column) / 2);
        summary_->setGeometry(x, top, w - x, summaryH);
        legend_->setGeometry(x, top + summaryH + 12, w - x, legendH);
      }
      return std::max(ring, summaryH + 12 + legendH);
    }
    if (apply) {
      rings_->setGeometry((w - ring) / 2, 0, ring, ring);
      summary_->setGeometry(0, ring + 12, w, summaryH);
      legend_->setGeometry(0, ring + 12 + summaryH + 12, w, legendH);
    }
    return ring + 12 + summaryH + 12 + legendH;
  }

  ConcentricRingProgress* rings_;
  QWidget* summary_;
  QWidget* legend_;
};

}  // namespace

// ---- Rings

void RingsPainter::paint(QPainter& p, const QSizeF& size) const {
  if (slices.isEmpty()) return;
  const RingGeometry g = ringGeometry(size, strokeWidth, gap, int(slices.size()));
  const QPointF c(size.width() / 2, size.height() / 2);
  p.save();
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < g.radii.size(); ++i) {
    const double r = g.radii[i];
    const RingSlice& s = slices[i];
    QColor track = s.color;
    track.setAlphaF(0.18f);
    p.setPen(QPen(track, strokeWidth));
    p.drawEllipse(c, r, r);
    const double v = std::isfinite(s.value) ? std::clamp(s.value, 0.0, 1.0) : 0.0;
    if (v > 0) {
      p.setPen(QPen(s.color, strokeWidth, Qt::SolidLine, Qt::RoundCap));
      // From the top, clockwise on screen (Qt's angles run counter-clockwise).
      p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90 * 16, -int(std::round(v * 360 * 16)));
    }
  }
  if (g.core > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(coreColor);
    p.drawEllipse(c, g.core, g.core);
  }
  p.restore();
}

bool RingsPainter::shouldRepaint(const RingsPainter& old) const {
  if (coreColor != old.coreColor || slices.size() != old.slices.size()) return true;
  for (int i = 0; i < slices.size(); ++i)
    if (slices[i].value != old.slices[i].value) return true;
  return false;
}

ConcentricRingProgress::ConcentricRingProgress(QList<RingSlice> slices, double size, double strokeWidth,
                                               double gap, const QColor& coreColor, QWidget* parent)
    : QWidget(parent), size_(size), animate_(!animationsOff()) {
  painter_ = RingsPainter{std::move(slices), strokeWidth, gap, coreColor};
  setFixedSize(int(size), int(size));
  entrance_.setDuration(kEntranceMs);
  entrance_.setStartValue(0.0);
  entrance_.setEndValue(1.0);
  connect(&entrance_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  if (animate_) entrance_.start();
}

void ConcentricRingProgress::setSlices(QList<RingSlice> slices) {
  RingsPainter next = painter_;
  next.slices = std::move(slices);
  const bool repaint = next.shouldRepaint(painter_);
  painter_ = std::move(next);
  if (repaint) update();
}

double ConcentricRingProgress::t() const {
  if (!animate_ || entrance_.state() != QAbstractAnimation::Running) return 1;
  static const QEasingCurve curve = design::motion::cubic(0.215, 0.61, 0.355, 1);
  return curve.valueForProgress(entrance_.currentValue().toDouble());
}

bool ConcentricRingProgress::animationsOff() {
  if (animationsOffOverride) return *animationsOffOverride;
  return !QApplication::isEffectEnabled(Qt::UI_General);
}

void ConcentricRingProgress::setAnimationsOffForTesting(std::optional<bool> off) {
  animationsOffOverride = off;
}

void ConcentricRingProgress::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double t = this->t();
  p.setOpacity(kStartOpacity + (1 - kStartOpacity) * t);
  const QPointF c(width() / 2.0, height() / 2.0);
  p.translate(c);
  p.rotate((1 - t) * kStartTurn * 180 / M_PI);
  p.translate(-c);
  painter_.paint(p, QSizeF(size()));
}

// ---- Card

GrowthRingCard::GrowthRingCard(const QColor& accent, QWidget* parent) : QWidget(parent), accent_(accent) {
  setObjectName(QStringLiteral("GrowthRingCard"));
  api_ = [this] { return tipcase::apiOf(this); };
  moruId_ = [this] { return tipcase::moruIdOf(this); };
  store_ = [this] { return Provider::of<StorageService>(this); };
}

namespace {

// What is kept of the rings shown: the drawn values, nothing of the reply besides.
QJsonObject lastShownJson(const GrowthRingCard& card) {
  QJsonArray rings;
  for (const RingSlice& s : card.slices) {
    rings.append(QJsonObject{{QStringLiteral("color"), s.color.name(QColor::HexArgb)},
                             {QStringLiteral("value"), s.value},
                             {QStringLiteral("label"), s.label}});
  }
  return QJsonObject{{QStringLiteral("slices"), rings},
                     {QStringLiteral("overall"), card.overall},
                     {QStringLiteral("round"), card.roundLabel}};
}

}  // namespace

bool GrowthRingCard::restoreLastShown() {
  StorageService* store = store_ ? store_() : nullptr;
  const QString moru = moruId_ ? moruId_() : QString();
  if (!store) return false;
  const std::optional<QJsonObject> kept = readShownTo(*store, QString::fromLatin1(kLastShownKey), moru);
  if (!kept) return false;
  QList<RingSlice> shown;
  for (const QJsonValue& v : kept->value(QStringLiteral("slices")).toArray()) {
    const QJsonObject o = v.toObject();
    shown.append(RingSlice{QColor(o.value(QStringLiteral("color")).toString()),
                           o.value(QStringLiteral("value")).toDouble(),
                           o.value(QStringLiteral("label")).toString()});
  }
  slices = shown;
  overall = kept->value(QStringLiteral("overall")).toDouble();
  roundLabel = kept->value(QStringLiteral("round")).toString();
  loading = false;
  rebuild();
  return true;
}

void GrowthRingCard::setSource(std::function<Api*()> api, std::function<QString()> moruId) {
  api_ = std::move(api);
  moruId_ = std::move(moruId);
}

bool GrowthRingCard::sideBySide() const { return body_ && body_->width() >= kSideBySideFrom; }

bool GrowthRingCard::event(QEvent* event) {
  // What the card shows is built with its first polish, from what it holds by then (the rings
  // restored or taken over meanwhile): built in the constructor, it was built again at once by
  // a page that shows the rings last shown, each widget of the first made and polished for
  // nothing.
  if (event->type() == QEvent::Polish && builds_ == 0) build();
  if (event->type() == QEvent::Show && loadsItself_ && !scheduled_) {
    scheduled_ = true;
    // After the first frame.
    QPointer<GrowthRingCard> self(this);
    QTimer::singleShot(0, this, [self] {
      if (self) self->load();
    });
  }
  return QWidget::event(event);
}

void GrowthRingCard::takeProgressFrom(const GrowthRingCard& other) {
  slices = other.slices;
  overall = other.overall;
  roundLabel = other.roundLabel;
  loading = other.loading;
  rebuild();
}

Task<> GrowthRingCard::load() {
  QPointer<GrowthRingCard> self(this);
  const QString moru = moruId_ ? moruId_() : QString();
  Api* api = api_ ? api_() : nullptr;
  if (moru.isEmpty() || !api) {
    loading = false;
    rebuild();
    co_return;
  }
  try {
    const QJsonObject reply = co_await api->getDimensionsProgress(moru);
    if (!self) co_return;
    const GrowthProgress g = growthProgressOf(reply);
    slices = g.slices;
    overall = g.overall;
    roundLabel = g.roundLabel;
    // What the next start shows at once, written only when it changed.
    if (StorageService* store = store_ ? store_() : nullptr)
      keepShownTo(*store, QString::fromLatin1(kLastShownKey), moru, lastShownJson(*this));
  } catch (const std::exception&) {
    // The client has shown why; the card keeps what it had.
    if (!self) co_return;
  }
  loading = false;
  rebuild();
}

void GrowthRingCard::rebuild() {
  if (builds_ > 0) build();
}

void GrowthRingCard::build() {
  ++builds_;
  const design::DPalette pal = design::DQ::read(this);
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  auto* trailing = new design::PaperText(u("一圈又一圈"), design::ts(pal.inkSoft, 12));
  trailing->setRole(design::PaletteRole::InkSoft);
  col->addWidget(new AppSectionTitle(u("成长圈"), trailing));
  body_ = nullptr;
  if (loading) {
    col->addSpacing(24 - 12);
    col->addWidget(new ProgressLine(accent_));
    col->addSpacing(24 - 12);
  } else if (slices.isEmpty()) {
    auto* empty = new design::PaperText(u("写几篇手记，这里就会长出你的圈"), design::ts(pal.inkSoft, 13));
    empty->setRole(design::PaletteRole::InkSoft);
    empty->setObjectName(QStringLiteral("empty"));
    col->addWidget(empty);
  } else {
    body_ = new RingsBody(*this, accent_, content);
    col->addWidget(body_);
  }
  // The old card goes later: a rebuild may run inside an event of one of its children.
  if (QLayout* old = layout()) {
    while (QLayoutItem* item = old->takeAt(0)) {
      if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
      }
      delete item;
    }
    delete old;
  }
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new AppCard(content, QMargins(16, 16, 16, 16)));
}

}  // namespace halvo::desktop
