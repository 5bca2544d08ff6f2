#include "design/appearance_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/page_title.h"
#include "design/palette.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "design/wax.h"
#include "design/wax_seals.h"

namespace halvo::design {

// ---- small parts ----

Tappable::Tappable(std::function<void(QPainter&, Tappable*)> paint, std::function<void()> onTap, QSize size,
                   QWidget* parent)
    : QWidget(parent), paint_(std::move(paint)), onTap_(std::move(onTap)), size_(size) {
  setMinimumSize(size);
  setCursor(Qt::PointingHandCursor);
}

void Tappable::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paint_(p, this);
}

void Tappable::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void Tappable::mouseReleaseEvent(QMouseEvent* event) {
  const bool tap =
      pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed_ = false;
  if (tap && onTap_) {
    // The handler may rebuild the page and delete this view.
    auto handler = onTap_;
    handler();
  }
}

FlowBox::FlowBox(double spacing, double runSpacing, QWidget* parent)
    : QWidget(parent), spacing_(spacing), runSpacing_(runSpacing) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void FlowBox::add(QWidget* w, QSizeF box, double overflow) {
  w->setParent(this);
  items_ << Item{w, box, overflow};
  updateGeometry();
}

QList<QRectF> FlowBox::place(double width) const {
  QList<QRectF> out;
  double x = 0, y = 0, rowH = 0;
  for (const Item& it : items_) {
    if (x > 0 && x + it.box.width() > width) {
      x = 0;
      y += rowH + runSpacing_;
      rowH = 0;
    }
    out << QRectF(QPointF(x, y), it.box);
    x += it.box.width() + spacing_;
    rowH = std::max(rowH, it.box.height());
  }
  return out;
}

int FlowBox::heightForWidth(int width) const {
  double bottom = 0;
  for (const QRectF& r : place(width)) bottom = std::max(bottom, r.bottom());
  return static_cast<int>(std::ceil(bottom));
}

QSize FlowBox::sizeHint() const { return QSize(300, heightForWidth(300)); }

void FlowBox::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QList<QRectF> boxes = place(width());
  for (int i = 0; i < items_.size(); ++i) {
    const double o = items_[i].overflow;
    items_[i].w->setGeometry(boxes[i].adjusted(-o, -o, o, o).toAlignedRect());
  }
}

namespace {

PaperText* text(const QString& t, PaletteRole role, double size, int weight = 400, double height = 0,
                double spacing = 0) {
  auto* v = new PaperText(t, ts(QColor(), size, weight, false, spacing, height));
  v->setRole(role).setWrap(true);
  return v;
}

QWidget* groupHeader(const QString& t) {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(2, 22, 0, 8);
  l->addWidget(text(t, PaletteRole::InkSoft, 12, 600, 0, 1.2));
  return host;
}

QWidget* column(std::initializer_list<std::pair<QWidget*, int>> items) {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  for (const auto& [w, above] : items) {
    l->addSpacing(above);
    l->addWidget(w);
  }
  return host;
}

// A fully rounded pill: padding 12 across and 7 down, 10 px text.
Tappable* pill(const QString& label, std::function<QColor(const DPalette&)> fill,
               std::function<QColor(const DPalette&)> ink, std::function<void()> onTap) {
  const QFontMetricsF fm(ts(Qt::black, 10).font());
  const QSize size(static_cast<int>(std::ceil(fm.horizontalAdvance(label) + 24)),
                   static_cast<int>(std::ceil(fm.height() + 14)));
  auto* t = new Tappable(
      [label, fill, ink](QPainter& p, Tappable* self) {
        const DPalette pal = DQ::of(self);
        const QRectF r = self->rect();
        p.setPen(Qt::NoPen);
        p.setBrush(fill(pal));
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        p.setFont(ts(ink(pal), 10).font());
        p.setPen(ink(pal));
        p.drawText(r, Qt::AlignCenter, label);
      },
      std::move(onTap), size);
  t->setFixedSize(size);
  return t;
}

// A white check mark of `size` px centred in `box`.
void checkMark(QPainter& p, const QRectF& box, double size) {
  const QPointF c = box.center();
  const double s = size / 24.0;
  QPainterPath path;
  path.moveTo(c + QPointF(-7 * s, 0.5 * s));
  path.lineTo(c + QPointF(-2 * s, 5.5 * s));
  path.lineTo(c + QPointF(7.5 * s, -5 * s));
  p.strokePath(path, QPen(Qt::white, 2.4 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// A filled circle with its ring and, when selected, a check mark.
void swatchFace(QPainter& p, const QRectF& circle, const QColor& fill, bool selected, const QColor& inkStrong,
                const QString& idleAlpha, double checkSize) {
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);
  const double bw = selected ? 2 : 1;
  p.setPen(QPen(selected ? inkStrong : withAlpha(inkStrong, idleAlpha), bw));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(circle.adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2));
  if (selected) checkMark(p, circle, checkSize);
}

QString letterOf(int i) { return QString(QChar(u'A' + i)); }

}  // namespace

// ---- the wax sheet ----

namespace {

// The modal bottom sheet of one letter: a scrim over the window and the sheet at the bottom.
class WaxSheet : public QWidget {
public:
  WaxSheet(AppearancePage* page, const QString& letter, const DPalette& palette, QWidget* window)
      : QWidget(window), page_(page), letter_(letter) {
    new DQ(palette, this);
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // It dims the page beneath on purpose, as a modal barrier (the gallery's contrast measure
    // holds what it covers to no bound).
    setProperty("modalLayer", true);
    setGeometry(window->rect());
    window->installEventFilter(this);
    build();
    show();
    raise();
    setFocus();
  }

  QWidget* swatch(int i) const { return swatches_.value(i); }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == parentWidget() && e->type() == QEvent::Resize) {
      setGeometry(parentWidget()->rect());
      placeBox();
    }
    return false;
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 138));  // the toolkit's modal barrier
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!box_->geometry().contains(e->position().toPoint())) close();
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) close();
  }
  void resizeEvent(QResizeEvent*) override { placeBox(); }

private:
  void build() {
    delete box_;
    swatches_.clear();
    box_ = new SheetBox(this);
    auto* l = new QVBoxLayout(box_);
    l->setContentsMargins(20, 16, 20, 22);
    l->setSpacing(0);
    const QColor current = waxColorOf(letter_);
    l->addWidget(new Kicker(QStringLiteral("蜡封 · ") + letterLabelOf(letter_), current), 0, Qt::AlignLeft);
    l->addSpacing(8);
    auto* head = new QWidget;
    auto* hl = new QHBoxLayout(head);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(16);
    auto* seal = new LetterSeal(letter_, 54, LetterSeal::kPageRotation);
    auto* sealBox = new QWidget;
    sealBox->setFixedSize(54, 54);
    seal->setParent(sealBox);
    seal->move(-(seal->width() - 54) / 2, -(seal->height() - 54) / 2);
    hl->addWidget(sealBox);
    hl->addWidget(column({{text(QStringLiteral("挑一个颜色"), PaletteRole::InkStrong, 15.5, 600), 0},
                          {text(QStringLiteral("改完所有页面同步"), PaletteRole::InkFaint, 10), 3}}),
                  1, Qt::AlignVCenter);
    l->addWidget(head);
    l->addSpacing(16);
    auto* run = new FlowBox(8, 8);
    const QList<QColor>& colours = AppearancePage::waxSwatches();
    for (int i = 0; i < colours.size(); ++i) {
      const QColor c = colours[i];
      auto* s = new Tappable(
          [c, this](QPainter& p, Tappable* self) {
            swatchFace(p, QRectF(self->rect()), c, c.rgb() == waxColorOf(letter_).rgb(),
                       DQ::of(self).inkStrong, QStringLiteral("1A"), 18);
          },
          [this, c] { choose(c); }, QSize(40, 40));
      swatches_ << s;
      run->add(s, QSizeF(40, 40));
    }
    l->addWidget(run);
    l->addSpacing(16);
    auto* actions = new QWidget;
    auto* al = new QHBoxLayout(actions);
    al->setContentsMargins(0, 0, 0, 0);
    al->addWidget(pill(
        QStringLiteral("恢复默认"), [](const DPalette& p) { return p.sunken; },
        [](const DPalette& p) { return p.inkSoft; }, [this] { choose(std::nullopt); }));
    al->addStretch(1);
    al->addWidget(pill(
        QStringLiteral("收起"), [](const DPalette& p) { return withAlpha(p.accent, QStringLiteral("1A")); },
        [](const DPalette& p) { return p.accentText; }, [this] { close(); }));
    l->addWidget(actions);
    box_->show();
    placeBox();
  }

  void choose(std::optional<QColor> colour) {
    setWaxColor(letter_, colour);
    if (page_) {
      page_->persistWax();
    }
    // Rebuild after the click that asked for it has finished with its view.
    QMetaObject::invokeMethod(
        this,
        [this] {
          build();
          if (page_) page_->raiseWaxEpoch();
        },
        Qt::QueuedConnection);
  }

  void placeBox() {
    if (!box_) return;
    const int w = std::min(width(), 640);
    const int h =
        box_->layout()->heightForWidth(w) > 0 ? box_->layout()->heightForWidth(w) : box_->sizeHint().height();
    box_->setGeometry((width() - w) / 2, height() - h, w, h);
  }

  class SheetBox : public QWidget {
  public:
    explicit SheetBox(QWidget* parent) : QWidget(parent) {}

  protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void paintEvent(QPaintEvent*) override {
      const DPalette pal = DQ::of(this);
      QPainter p(this);
      p.setRenderHint(QPainter::Antialiasing);
      const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
      const double rad = 30;
      QPainterPath path;
      path.moveTo(r.left(), r.bottom());
      path.lineTo(r.left(), r.top() + rad);
      path.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 180, -90);
      path.lineTo(r.right() - rad, r.top());
      path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
      path.lineTo(r.right(), r.bottom());
      p.fillPath(path, pal.card);
      p.strokePath(path, QPen(pal.border, 1));
    }
  };

  QPointer<AppearancePage> page_;
  QString letter_;
  QWidget* box_ = nullptr;
  QList<QWidget*> swatches_;
};

}  // namespace

// ---- the page ----

const QList<ThemePreset>& AppearancePage::presets() {
  static const QList<ThemePreset> list{
      {"cinnabar", QStringLiteral("朱砂"), "#B0392E"}, {"ink", QStringLiteral("墨灰"), "#4A4A48"},
      {"celadon", QStringLiteral("青瓷"), "#5F8272"},  {"indigo", QStringLiteral("靛蓝"), "#3E5C86"},
      {"ochre", QStringLiteral("赭石"), "#A8763F"},    {"sage", QStringLiteral("苍绿"), "#7A9988"},
  };
  return list;
}

const QList<QColor>& AppearancePage::waxSwatches() {
  static const QList<QColor> list = [] {
    QList<QColor> out;
    for (const char* h : {"#B0624B", "#C2705F", "#C9924B", "#CBA263", "#9F9460", "#7C8A66", "#5E8F6E",
                          "#5C8F8A", "#4F7C87", "#6E85A8", "#8A6E97", "#A5657E"})
      out << QColor(QString::fromLatin1(h));
    return out;
  }();
  return list;
}

AppearancePage::AppearancePage(QWidget* parent) : QWidget(parent) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  column_ = new QWidget;
  auto* cl = new QVBoxLayout(column_);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(0);
  PaperScaffoldOptions o;
  o.title = QStringLiteral("外观");
  o.subtitle = QStringLiteral("主题色与深色模式选中即生效；字号跟随系统。");
  o.showBack = true;
  o.auraColour = std::nullopt;  // the palette's accent, which is the theme colour
  o.auraAnimated = false;
  o.padding = QMargins(20, 0, 20, 30);
  scaffold_ = new PaperScaffold(column_, o, this);
  l->addWidget(scaffold_);
  rebuild();
}

AppearanceService* AppearancePage::service() const { return appearanceServiceOf(this); }

void AppearancePage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (AppearanceService* s = service(); s != connected_) {
    if (connected_) disconnect(connected_, nullptr, this, nullptr);
    connected_ = s;
    if (s) connect(s, &AppearanceService::changed, this, &AppearancePage::rebuild);
    rebuild();
  }
}

void AppearancePage::raiseWaxEpoch() {
  ++waxEpoch_;
  rebuild();
}

void AppearancePage::rebuild() {
  auto* cl = static_cast<QVBoxLayout*>(column_->layout());
  while (QLayoutItem* item = cl->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  const AppearanceSettings settings = service() ? service()->settings() : AppearanceSettings();

  cl->addWidget(groupHeader(QStringLiteral("主题色")));
  {
    auto* row = new QWidget;
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(0);
    for (const ThemePreset& preset : presets()) {
      const bool selected = settings.themeColor.toUpper() == preset.hex.toUpper();
      auto* t = new Tappable(
          [preset, selected](QPainter& p, Tappable* self) {
            const DPalette pal = DQ::of(self);
            const QRectF circle(self->width() / 2.0 - 17, 0, 34, 34);
            swatchFace(p, circle, hexColor(preset.hex), selected, pal.inkStrong, QStringLiteral("14"), 16);
            p.setFont(ts(pal.inkSoft, 10).font());
            p.setPen(pal.inkSoft);
            p.drawText(QRectF(0, 39, self->width(), self->height() - 39), Qt::AlignHCenter | Qt::AlignTop,
                       preset.name);
          },
          [this, preset] {
            if (AppearanceService* s = service()) {
              AppearanceSettings next = s->settings();
              next.themeColor = preset.hex;
              s->update(next);
            }
          },
          QSize(34, 39 + 14));
      t->setObjectName(QStringLiteral("preset_") + preset.id);
      rl->addWidget(t, 1);
    }
    EnvelopeCardOptions o;
    o.tone = DQ::read(this).accent;
    o.topMargin = 0;
    o.padding = 12;
    cl->addWidget(new EnvelopeCard(row, o));
  }

  cl->addWidget(groupHeader(QStringLiteral("蜡封配色")));
  {
    auto* seals = new FlowBox(6, 6);
    for (int i = 0; i < 26; ++i) {
      const QString letter = letterOf(i);
      auto* host = new QWidget;
      host->setObjectName(QStringLiteral("wax_%1_%2").arg(letter).arg(waxEpoch_));
      auto* seal = new LetterSeal(letter, 30, -6, host);
      host->setFixedSize(seal->size());
      auto* tap =
          new Tappable([](QPainter&, Tappable*) {}, [this, letter] { pickWax(letter); }, QSize(30, 30), host);
      const int o = (seal->width() - 30) / 2;
      tap->setGeometry(o, o, 30, 30);
      seals->add(host, QSizeF(30, 30), o);
    }
    resetAll_ = pill(
        QStringLiteral("恢复全部默认"), [](const DPalette& p) { return p.sunken; },
        [](const DPalette& p) { return p.inkSoft; },
        [this] {
          for (int i = 0; i < 26; ++i) setWaxColor(letterOf(i), std::nullopt);
          persistWax();
          QMetaObject::invokeMethod(this, &AppearancePage::raiseWaxEpoch, Qt::QueuedConnection);
          lightHaptic();
        });
    auto* body = column({{text(QStringLiteral("每个字母一枚蜡。点一枚改颜色，改完全应用同步。"),
                               PaletteRole::InkFaint, 12, 400, 1.55),
                          0},
                         {seals, 12}});
    static_cast<QVBoxLayout*>(body->layout())->addSpacing(12);
    static_cast<QVBoxLayout*>(body->layout())->addWidget(resetAll_, 0, Qt::AlignLeft);
    EnvelopeCardOptions o;
    o.tone = kit::gold;
    o.topMargin = 0;
    o.padding = 16;
    cl->addWidget(new EnvelopeCard(body, o));
  }

  cl->addWidget(groupHeader(QStringLiteral("字号")));
  {
    EnvelopeCardOptions o;
    o.tone = QColor(0x7C, 0x93, 0xA8);
    o.topMargin = 0;
    o.padding = 16;
    cl->addWidget(
        new EnvelopeCard(column({{text(QStringLiteral("字号跟随系统"), PaletteRole::Ink, 14), 0},
                                 {text(QStringLiteral("在「设置 → 显示和亮度 → 字体大小」里调，全应用一致"),
                                       PaletteRole::InkFaint, 12),
                                  4}}),
                         o));
  }

  cl->addWidget(groupHeader(QStringLiteral("显示")));
  {
    auto* chips = new QWidget;
    auto* chl = new QHBoxLayout(chips);
    chl->setContentsMargins(0, 0, 0, 0);
    chl->setSpacing(8);
    chl->addWidget(modeChip(QStringLiteral("auto"), QStringLiteral("跟随系统")));
    chl->addWidget(modeChip(QStringLiteral("light"), QStringLiteral("浅色")));
    chl->addWidget(modeChip(QStringLiteral("dark"), QStringLiteral("深色")));
    chl->addStretch(1);
    auto* hairline =
        new Tappable([](QPainter& p, Tappable* self) { p.fillRect(self->rect(), DQ::of(self).hairline); },
                     nullptr, QSize(1, 1));
    hairline->setFixedHeight(1);
    hairline->unsetCursor();
    EnvelopeCardOptions o;
    o.tone = kit::violet;
    o.topMargin = 0;
    o.padding = 16;
    cl->addWidget(new EnvelopeCard(
        column({{text(QStringLiteral("深浅色"), PaletteRole::Ink, 14), 0},
                {text(QStringLiteral("「跟随系统」会随控制中心的深色开关一起切换，也会跟着日落自动变。"),
                      PaletteRole::InkFaint, 12, 400, 1.55),
                 4},
                {chips, 12},
                {hairline, 12},
                {text(QStringLiteral(
                          "深色模式会同时改写纸面与墨色：夜里读得清，白天不刺眼。闪控球也会跟着换底。"),
                      PaletteRole::InkSoft, 12, 400, 1.55),
                 12}}),
        o));
  }

  auto* footer = text(QStringLiteral("外观设置保存在本机，不会上传。"), PaletteRole::InkFaint, 10);
  footer->setContentsMargins(4, 0, 0, 0);
  cl->addSpacing(16);
  cl->addWidget(footer);
  cl->addStretch(1);
}

QWidget* AppearancePage::modeChip(const QString& mode, const QString& label) {
  const AppearanceSettings settings = service() ? service()->settings() : AppearanceSettings();
  const bool selected = settings.mode == mode;
  const QFontMetricsF fm(ts(Qt::black, 12, selected ? 500 : 400).font());
  const QSize size(static_cast<int>(std::ceil(fm.horizontalAdvance(label) + 24)),
                   static_cast<int>(std::ceil(fm.height() + 14)));
  auto* chip = new Tappable(
      [label, selected](QPainter& p, Tappable* self) {
        const DPalette pal = DQ::of(self);
        const QRectF r = QRectF(self->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(selected ? pal.accent : pal.hairline, 1));
        p.setBrush(selected ? pal.accent : pal.sunken);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
        const QColor ink = modeChipInk(pal, selected);
        p.setFont(ts(ink, 12, selected ? 500 : 400).font());
        p.setPen(ink);
        p.drawText(self->rect(), Qt::AlignCenter, label);
      },
      [this, mode, selected] {
        if (selected) return;  // the current mode again changes nothing
        if (AppearanceService* s = service()) s->setMode(mode);
      },
      size);
  chip->setFixedSize(size);
  chip->setObjectName(QStringLiteral("mode_") + mode);
  return chip;
}

// The chosen mode's label on the theme colour: white where it reads there, else the nearest ink
// that does (white on the default gold was 2.25:1); the others in the soft ink as text on their
// sunken fill (the raw soft ink was 4.4:1 there).
QColor AppearancePage::modeChipInk(const DPalette& palette, bool selected) {
  return selected ? readableOn(Qt::white, palette.accent) : palette.textRole(PaletteRole::InkSoft);
}

QWidget* AppearancePage::pickWax(const QString& letter) {
  const DPalette palette = DQ::of(this);
  if (sheet_) sheet_->close();
  auto* sheet = new WaxSheet(this, letter, palette, window());
  sheet_ = sheet;
  return sheet;
}

void AppearancePage::persistWax() {
  StorageService* storage = Provider::of<StorageService>(this);
  if (!storage) return;
  // Not awaited: a failed write leaves the colours in effect for this run.
  (void)storage->setJson(QString::fromLatin1(kWaxStoreKey), exportWaxColorsJson());
}

QWidget* AppearancePage::presetView(const QString& id) const {
  return column_->findChild<QWidget*>(QStringLiteral("preset_") + id);
}

QWidget* AppearancePage::modeChipView(const QString& mode) const {
  return column_->findChild<QWidget*>(QStringLiteral("mode_") + mode);
}

QWidget* AppearancePage::sealView(const QString& letter) const {
  auto* host = column_->findChild<QWidget*>(QStringLiteral("wax_%1_%2").arg(letter).arg(waxEpoch_));
  return host ? host->findChild<Tappable*>() : nullptr;
}

void loadStoredWaxColors(const StorageService* storage) {
  if (!storage) return;
  loadWaxColors(storage->getJson(QString::fromLatin1(AppearancePage::kWaxStoreKey)).value_or(QJsonObject()));
}

}  // namespace halvo::design
