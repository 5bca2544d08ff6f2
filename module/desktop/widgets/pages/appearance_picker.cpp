#include "desktop/widgets/pages/appearance_picker.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>

#include <cmath>

#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "desktop/desktop_settings.h"

namespace halvo::desktop {

namespace {

QFont pixelFont(const QFont& base, int px, QFont::Weight weight) {
  QFont f = base;
  f.setPixelSize(px);
  f.setWeight(weight);
  return f;
}

}  // namespace

QColor pickerHex(const QString& text) {
  static const QRegularExpression six(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
  if (!six.match(text).hasMatch()) return QColor(0xD9, 0xA4, 0x41);
  return QColor::fromRgb(0xFF000000u | text.mid(1).toUInt(nullptr, 16));
}

const QStringList& AppearancePickerView::swatches() {
  static const QStringList list{
      QStringLiteral("#D9A441"), QStringLiteral("#E8820C"), QStringLiteral("#C94C3B"),
      QStringLiteral("#E05D4A"), QStringLiteral("#E8C46B"), QStringLiteral("#D4386F"),
      QStringLiteral("#45B5A3"), QStringLiteral("#3D6FA8"), QStringLiteral("#8E7CC3"),
      QStringLiteral("#6B9A6B"), QStringLiteral("#8B6F52"), QStringLiteral("#3B4048")};
  return list;
}

AppearancePickerView::AppearancePickerView(AppearanceService* appearance, DesktopSettings* settings,
                                           std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), appearance_(appearance), settings_(settings), onFinish_(std::move(onFinish)) {
  setObjectName(QStringLiteral("AppearancePickerDialog"));
  setCursor(Qt::PointingHandCursor);
  if (appearance_) connect(appearance_, &AppearanceService::changed, this, [this] { update(); });
}

QSize AppearancePickerView::sizeHint() const { return {440, 250}; }

int AppearancePickerView::selectedIndex() const {
  if (!appearance_) return -1;
  const QString stored = appearance_->settings().themeColor.toLower();
  const QStringList& list = swatches();
  for (int i = 0; i < list.size(); ++i)
    if (list[i].toLower() == stored) return i;
  return -1;
}

int AppearancePickerView::perRow() const {
  return std::max(1, static_cast<int>((width() + kGap) / (kSwatch + kGap)));
}

QRectF AppearancePickerView::swatchRect(int index) const {
  const int n = static_cast<int>(swatches().size());
  const int per = std::min(perRow(), n);
  const int row = index / per, col = index % per;
  const int inRow = std::min(per, n - row * per);
  const double rowWidth = inRow * kSwatch + (inRow - 1) * kGap;
  const double left = (width() - rowWidth) / 2;
  return {left + col * (kSwatch + kGap), swatchesTop() + row * (kSwatch + kGap), kSwatch, kSwatch};
}

double AppearancePickerView::buttonsTop() const {
  return swatchRect(static_cast<int>(swatches().size()) - 1).bottom() + 22;
}

QRectF AppearancePickerView::defaultButtonRect() const {
  return {width() / 2.0 - 6 - 104, buttonsTop(), 104, 38};
}

QRectF AppearancePickerView::confirmButtonRect() const { return {width() / 2.0 + 6, buttonsTop(), 104, 38}; }

void AppearancePickerView::pick(int index) {
  if (!appearance_ || index < 0 || index >= swatches().size()) return;
  appearance_->update(appearance_->settings().copyWith({swatches()[index], {}, {}, {}}));
}

Task<> AppearancePickerView::finish() {
  if (finishing_) co_return;
  finishing_ = true;
  QPointer<AppearancePickerView> self(this);
  if (settings_) co_await settings_->setAppearanceChosen();
  if (self && self->onFinish_) self->onFinish_();
}

void AppearancePickerView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  const QPointF at = event->position();
  for (int i = 0; i < swatches().size(); ++i) {
    QPainterPath disc;
    disc.addEllipse(swatchRect(i));
    if (disc.contains(at)) {
      pick(i);
      return;
    }
  }
  if (defaultButtonRect().contains(at) || confirmButtonRect().contains(at)) finish();
}

void AppearancePickerView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool dark = design::DQ::of(this).dark;  // the brightness of the window it is on
  const QColor ink = dark ? QColor(0xF2, 0xF0, 0xEA) : QColor(0x22, 0x22, 0x20);
  const QColor faint = dark ? QColor(0xB8, 0xB3, 0xA8) : QColor(0x6E, 0x69, 0x60);
  p.setPen(Qt::NoPen);
  p.setBrush(dark ? QColor(0x24, 0x22, 0x20) : QColor(0xFC, 0xFB, 0xF8));
  p.drawRoundedRect(QRectF(rect()), 18, 18);

  p.setFont(pixelFont(font(), 17, QFont::ExtraBold));
  p.setPen(ink);
  p.drawText(QRectF(0, 22, width(), 26), Qt::AlignHCenter | Qt::AlignVCenter,
             QStringLiteral("选一个你喜欢的颜色"));
  p.setFont(pixelFont(font(), 12, QFont::Normal));
  p.setPen(faint);
  p.drawText(QRectF(16, 52, width() - 32, 22), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap,
             QStringLiteral("主题色会用在悬浮球、按钮和标记上，随时能在设置里换。"));

  const int selected = selectedIndex();
  for (int i = 0; i < swatches().size(); ++i) {
    const QRectF r = swatchRect(i);
    p.setPen(Qt::NoPen);
    p.setBrush(pickerHex(swatches()[i]));
    p.drawEllipse(r);
    if (i == selected) {
      p.setBrush(Qt::NoBrush);
      p.setPen(QPen(QColor(0x2A, 0x2A, 0x2A), 2.5));
      p.drawEllipse(r.adjusted(1.25, 1.25, -1.25, -1.25));
      QPainterPath tick;
      const QPointF c = r.center();
      tick.moveTo(c + QPointF(-7, 0.5));
      tick.lineTo(c + QPointF(-2, 5.5));
      tick.lineTo(c + QPointF(7.5, -5));
      p.strokePath(tick, QPen(Qt::white, 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    }
  }

  const QColor theme = pickerHex(appearance_ ? appearance_->settings().themeColor : QString());
  p.setFont(pixelFont(font(), 14, QFont::DemiBold));
  p.setPen(faint);
  p.drawText(defaultButtonRect(), Qt::AlignCenter, QStringLiteral("先用默认"));
  p.setPen(Qt::NoPen);
  p.setBrush(theme);
  p.drawRoundedRect(confirmButtonRect(), 19, 19);
  p.setPen(confirmLabel(theme));
  p.drawText(confirmButtonRect(), Qt::AlignCenter, QStringLiteral("就它了"));
}

QColor AppearancePickerView::confirmLabel(const QColor& chosen) { return design::readableOn(Qt::white, chosen); }

Task<> runAppearancePicker(QWidget* context) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  auto* appearance = Provider::of<AppearanceService>(view);
  auto* settings = Provider::of<DesktopSettings>(view);
  const QWidget* window = view->window();
  const double maxWidth = std::max(280, std::min(480, window->width() - 80));
  auto builder = [appearance, settings](design::GlassDialog* dialog) -> QWidget* {
    QPointer<design::GlassDialog> d(dialog);
    return new AppearancePickerView(appearance, settings, [d] {
      if (d) d->close(QVariant(true));
    });
  };
  co_await design::showGlassDialog(view, builder, maxWidth, false);
}

}  // namespace halvo::desktop
