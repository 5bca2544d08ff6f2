// The desktop companion views: every glaze glyph on its plate and alone (active and not), the
// floating ball in each style and state, the coach marks, the introduction, the dock, the more
// and all-features pages and the first-run colour picker.
#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

#include "core/platform/clock.h"
#include "core/storage/storage_service.h"
#include "desktop/desktop_settings.h"
#include "desktop/widgets/ball/floating_ball.h"
#include "desktop/widgets/ball/reduced_motion.h"
#include "desktop/widgets/coach/ball_coach_overlay.h"
#include "desktop/widgets/desktop_guide.h"

#include "core/provider.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "desktop/shell/desktop_full_shell_state.h"
#include "desktop/widgets/coach/coach_overlay.h"
#include "desktop/widgets/coach/guide_keys.h"
#include "desktop/widgets/dock/desktop_dock.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/onboarding/jianxia_onboarding.h"
#include "desktop/widgets/pages/all_features_page.h"
#include "desktop/widgets/pages/appearance_picker.h"
#include "desktop/widgets/pages/desktop_more_page.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::desktop;

namespace {

// All 39 glyphs: plate active, plate inactive, mark active, mark inactive, with their names.
QWidget* glyphSheet() {
  auto* sheet = new QWidget;
  auto* grid = new QGridLayout(sheet);
  grid->setSpacing(6);
  const bool dark = false;  // set from the window once shown
  const QColor colours[] = {QColor(0xC9, 0xA0, 0x63), QColor(0x5B, 0x9B, 0xD5), QColor(0x5F, 0xA9, 0x6B),
                            QColor(0xC4, 0x6B, 0x84), QColor(0x8B, 0x7B, 0xC4), QColor(0x45, 0xB5, 0xA3)};
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto g = static_cast<GlyphId>(i);
    const QColor c = colours[i % 6];
    auto* cell = new QWidget;
    auto* row = new QHBoxLayout(cell);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    row->addWidget(new GlazeGlyph(g, c, 36, true, dark));
    row->addWidget(new GlazeGlyph(g, c, 36, false, dark));
    row->addWidget(new GlazeMark(g, c, 28, true, dark));
    row->addWidget(new GlazeMark(g, c, 28, false, dark));
    auto* name = new QLabel(QString::fromLatin1(glyphName(g)));
    name->setFixedWidth(70);
    row->addWidget(name);
    grid->addWidget(cell, i / 4, i % 4);
  }
  return sheet;
}

// The glyphs large, to check the outlines and the gloss.
QWidget* glyphLarge() {
  auto* sheet = new QWidget;
  auto* grid = new QGridLayout(sheet);
  const bool dark = false;  // set from the window once shown
  for (int i = 0; i < kGlyphCount; ++i) {
    const auto g = static_cast<GlyphId>(i);
    grid->addWidget(new GlazeGlyph(g, glyphOfModule(QString::number(i)).color, 72, true, dark), i / 8, i % 8);
  }
  return sheet;
}

// One ball as the desktop shows it: rendered at `zoom`, with the host's colour key made
// see-through, and a caption under it.
class BallShot : public QWidget {
public:
  // `setUp` puts the ball into its state on the shot's own clock.
  BallShot(const QString& caption, FloatingBallConfig config,
           std::function<void(FloatingBall*, ManualClock&)> setUp, double zoom, DesktopGuide* guide = nullptr)
      : caption_(caption), zoom_(zoom) {
    ball_ = new FloatingBall(std::move(config), &clock_, this);
    ball_->hide();  // painted through render() below, never on screen itself
    if (setUp) setUp(ball_, clock_);
    if (guide) {
      coach_ = new BallCoachOverlay(guide, ball_);
      coach_->setGeometry(ball_->rect());
    }
    setFixedSize(static_cast<int>(FloatingBall::kBox * zoom) + 16,
                 static_cast<int>(FloatingBall::kBox * zoom) + 34);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QImage img(FloatingBall::kBox * 2, FloatingBall::kBox * 2, QImage::Format_ARGB32);
    img.setDevicePixelRatio(2);
    {
      QPainter bp(&img);
      ball_->render(bp);
      if (coach_) coach_->render(&bp, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // The host's colour key: every pixel of RGB 1, 2, 3 is see-through.
    for (int y = 0; y < img.height(); ++y) {
      auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
      for (int x = 0; x < img.width(); ++x)
        if ((line[x] & 0xFFFFFF) == 0x010203) line[x] = 0;
    }
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double side = FloatingBall::kBox * zoom_;
    p.drawImage(QRectF(8, 4, side, side), img);
    p.setPen(design::DQ::of(this).dark ? QColor(0xE8, 0xE6, 0xE0) : QColor(0x2A, 0x2A, 0x28));
    QFont f = font();
    f.setPixelSize(11);
    p.setFont(f);
    p.drawText(QRectF(0, side + 8, width(), 20), Qt::AlignHCenter | Qt::AlignTop, caption_);
  }

private:
  ManualClock clock_;
  QString caption_;
  double zoom_;
  FloatingBall* ball_;
  BallCoachOverlay* coach_ = nullptr;
};

FloatingBallConfig ballConfig(int style) {
  FloatingBallConfig c;
  c.style = style;
  c.themeColor = QColor(0xD9, 0xA4, 0x41);
  c.secondaryColor = QColor(0xE8, 0xC4, 0x6B);
  return c;
}

QWidget* ballStyles() {
  overrideReducedMotion(false);
  auto* board = new QWidget;
  auto* row = new QHBoxLayout(board);
  const char* names[] = {"0 福袋", "1 圆环", "2 萌宠", "3 卷轴", "4 小木·坐", "5 小木·站"};
  for (int style = 0; style < 6; ++style)
    row->addWidget(new BallShot(QString::fromUtf8(names[style]), ballConfig(style), {}, 2.0));
  return board;
}

// A running guide in `phase`, on settings in a store of its own (never written to disk).
DesktopGuide* galleryGuide(GuidePhase phase) {
  static StorageService storage;
  static DesktopSettings* settings = [] {
    storage.initSync();
    auto* s = new DesktopSettings(&storage);
    s->load();
    return s;
  }();
  static DesktopGuide full(settings), ball(settings);
  DesktopGuide& guide = phase == GuidePhase::Full ? full : ball;
  if (!guide.active()) {
    guide.start();
    if (phase == GuidePhase::Ball) guide.toBallPhase();
  }
  return &guide;
}

QWidget* ballStates() {
  overrideReducedMotion(false);
  auto* board = new QWidget;
  auto* grid = new QGridLayout(board);
  using namespace std::chrono_literals;
  struct State {
    const char* caption;
    int style;
    std::function<void(FloatingBallConfig&)> config;
    std::function<void(FloatingBall*, ManualClock&)> setUp;
  };
  auto advance = [](std::chrono::milliseconds by) {
    return [by](FloatingBall*, ManualClock& clock) { clock.advance(by); };
  };
  const State states[] = {
      {"静止", 0, {}, {}},
      {"光环 · 呼吸", 0, [](FloatingBallConfig& c) { c.auraOn = true; }, advance(850ms)},
      {"光环 · 环形", 1, [](FloatingBallConfig& c) { c.auraOn = true; }, advance(1900ms)},
      {"脉冲 300ms",
       0,
       {},
       [](FloatingBall* b, ManualClock& clock) {
         FloatingBallConfig c = b->config();
         c.pulseCounter = 1;
         c.categoryIcon = ContextIcon::Code;
         b->setConfig(c);
         clock.advance(300ms);
       }},
      {"脉冲 1000ms",
       2,
       {},
       [](FloatingBall* b, ManualClock& clock) {
         FloatingBallConfig c = b->config();
         c.pulseCounter = 1;
         b->setConfig(c);
         clock.advance(1000ms);
       }},
      {"图标 · 小木",
       4,
       {},
       [](FloatingBall* b, ManualClock& clock) {
         FloatingBallConfig c = b->config();
         c.pulseCounter = 1;
         c.categoryIcon = ContextIcon::ChatBubble;
         b->setConfig(c);
         clock.advance(620ms);
       }},
      {"待记录", 3, [](FloatingBallConfig& c) { c.pending = true; }, advance(300ms)},
      {"长按 · 变形中",
       0,
       {},
       [](FloatingBall* b, ManualClock& clock) {
         b->handleLongPress();
         clock.advance(170ms);
       }},
      {"长按 · 变形完", 5, [](FloatingBallConfig& c) { c.pending = true; },
       [](FloatingBall* b, ManualClock& clock) {
         b->handleLongPress();
         clock.advance(260ms);
       }},
      {"引导 · 缩小",
       0,
       {},
       [](FloatingBall* b, ManualClock& clock) {
         b->setGuideScale(0.66);
         clock.advance(200ms);
       }},
  };
  int i = 0;
  for (const State& s : states) {
    FloatingBallConfig c = ballConfig(s.style);
    if (s.config) s.config(c);
    DesktopGuide* guide = nullptr;
    if (QString::fromUtf8(s.caption).startsWith(QStringLiteral("引导")))
      guide = galleryGuide(GuidePhase::Ball);
    grid->addWidget(new BallShot(QString::fromUtf8(s.caption), c, s.setUp, 1.6, guide), i / 5, i % 5);
    ++i;
  }
  return board;
}

// ---- The full window's companion views and the first-run dialogs ----

QList<FeatureEntry> galleryFeatureEntries() {
  return DesktopFullShellState::featureEntries(DesktopFullShellState::moduleSpecs());
}

QWidget* morePage() { return new DesktopMorePage; }

QWidget* allFeatures() {
  return new AllFeaturesPage(galleryFeatureEntries(), [](const QString&) {});
}

QWidget* allFeaturesSearch() {
  auto* page = new AllFeaturesPage(galleryFeatureEntries(), [](const QString&) {});
  page->setQuery(QStringLiteral("记"));
  return page;
}

QWidget* allFeaturesNone() {
  auto* page = new AllFeaturesPage(galleryFeatureEntries(), [](const QString&) {});
  page->setQuery(QStringLiteral("没有这个"));
  return page;
}

// The dock on a strip, sunk (pointer away) or up with a button hovered.
QWidget* dockStrip() {
  auto* strip = new QWidget;
  strip->setMinimumHeight(90);
  auto* dock = new DesktopDock({}, {}, {}, nullptr, strip);
  dock->setObjectName(QStringLiteral("galleryDock"));
  dock->move(20, 20);
  return strip;
}

void dockServices(QWidget* view) {
  auto* dock = view->findChild<DesktopDock*>(QStringLiteral("galleryDock"));
  if (dock) dock->setServices(Provider::of<AppearanceService>(view), nullptr);
}

void dockHovered(QWidget* view) {
  dockServices(view);
  auto* dock = view->findChild<DesktopDock*>(QStringLiteral("galleryDock"));
  if (!dock) return;
  const QPoint at = dock->itemRect(DesktopDock::Capture).center().toPoint();
  QEnterEvent enter(at, at, dock->mapToGlobal(at));
  QApplication::sendEvent(dock, &enter);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), dock->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(dock, &move);
}

// A dialog's content on its own, centred on the stage at its preferred size.
QWidget* centred(QWidget* content) {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->addStretch();
  auto* row = new QHBoxLayout;
  row->addStretch();
  content->setFixedSize(content->sizeHint());
  row->addWidget(content);
  row->addStretch();
  layout->addLayout(row);
  layout->addStretch();
  return box;
}

void mountPicker(QWidget* view) {
  auto* layout = static_cast<QVBoxLayout*>(view->layout());
  layout->addWidget(centred(new AppearancePickerView(Provider::of<AppearanceService>(view), nullptr, {})));
}

void mountIntro(QWidget* view, int step) {
  auto* intro = new JianxiaOnboarding(Provider::of<AppearanceService>(view), {});
  for (int i = 0; i < step; ++i) intro->next();
  static_cast<QVBoxLayout*>(view->layout())->addWidget(centred(intro));
}

void mountMiniapp(QWidget* view) {
  auto* appearance = Provider::of<AppearanceService>(view);
  // Light or dark as the window it opens over, as showMiniappBindDialog makes it (the appearance
  // service's own mode left it light in the dark pass: a light card on the dark stage).
  static_cast<QVBoxLayout*>(view->layout())
      ->addWidget(centred(
          new MiniappBindView(appearance ? appearance->settings().primary() : QColor(0xD9, 0xA4, 0x41),
                              design::DQ::read(view).dark, nullptr, {})));
}

QWidget* emptyBox() {
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  return box;
}

// A mock window with the coach marks on a target, and with no target at all.
QWidget* coachOn(bool withTarget) {
  auto* window = new QWidget;
  window->setMinimumSize(840, 520);
  auto* input = new QLabel(QStringLiteral("  写一件事…"), window);
  input->setGeometry(120, 260, 420, 56);
  // The field's hint grey, moved just far enough to read on the field's fill.
  const QColor fill(0xFF, 0xFD, 0xF6);
  input->setStyleSheet(QStringLiteral("background:%1;border-radius:12px;color:%2;font-size:14px;")
                           .arg(fill.name(), design::readableOn(QColor(0x8A, 0x85, 0x7C), fill).name()));
  if (withTarget)
    setGuideTarget(guideHomeInputKey, input);
  else
    setGuideTarget(guideHomeInputKey, nullptr);
  auto* coach = new CoachOverlay(galleryGuide(GuidePhase::Full), {}, nullptr, window);
  coach->setObjectName(QStringLiteral("galleryCoach"));
  return window;
}

void coachLayout(QWidget* view) {
  if (auto* coach = view->findChild<CoachOverlay*>(QStringLiteral("galleryCoach"))) {
    coach->setGeometry(view->rect());
    coach->raise();
    coach->remeasureIfNeeded();
  }
}

// The views are built before they join the themed window: take its brightness once shown.
void followBrightness(QWidget* view) {
  const bool dark = design::DQ::read(view).dark;
  for (auto* glaze : view->findChildren<GlazeView*>()) glaze->setDark(dark);
  for (auto* label : view->findChildren<QLabel*>()) {
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, dark ? QColor(0xE8, 0xE6, 0xE0) : QColor(0x2A, 0x2A, 0x28));
    label->setPalette(pal);
  }
}

}  // namespace

QList<Entry> entriesBall() {
  QList<Entry> list;
  list.append({QStringLiteral("glaze-glyphs-all"), QSize(1060, 560), glyphSheet, followBrightness});
  list.append({QStringLiteral("glaze-glyphs-large"), QSize(760, 520), glyphLarge, followBrightness});
  list.append({QStringLiteral("floating-ball-styles"), QSize(1060, 260), ballStyles, {}});
  list.append({QStringLiteral("floating-ball-states"), QSize(900, 460), ballStates, {}});
  list.append({QStringLiteral("desktop-more-page-wide"), QSize(1180, 720), morePage, {}});
  list.append({QStringLiteral("desktop-more-page-narrow"), QSize(560, 720), morePage, {}});
  list.append({QStringLiteral("desktop-all-features-wide"), QSize(1000, 760), allFeatures, {}});
  list.append({QStringLiteral("desktop-all-features-narrow"), QSize(520, 760), allFeatures, {}});
  list.append({QStringLiteral("desktop-all-features-search"), QSize(760, 460), allFeaturesSearch, {}});
  list.append({QStringLiteral("desktop-all-features-nothing"), QSize(760, 300), allFeaturesNone, {}});
  list.append({QStringLiteral("desktop-dock-away"), QSize(520, 140), dockStrip, dockServices});
  list.append({QStringLiteral("desktop-dock-hovered"), QSize(520, 140), dockStrip, dockHovered});
  list.append({QStringLiteral("appearance-picker"), QSize(560, 360), emptyBox, mountPicker});
  list.append({QStringLiteral("jianxia-onboarding-1"), QSize(560, 380), emptyBox,
               [](QWidget* v) { mountIntro(v, 0); }});
  list.append({QStringLiteral("jianxia-onboarding-3"), QSize(560, 380), emptyBox,
               [](QWidget* v) { mountIntro(v, 2); }});
  list.append({QStringLiteral("miniapp-bind-dialog"), QSize(560, 420), emptyBox, mountMiniapp});
  list.append(
      {QStringLiteral("coach-marks-target"), QSize(900, 600), [] { return coachOn(true); }, coachLayout});
  list.append(
      {QStringLiteral("coach-marks-no-target"), QSize(900, 600), [] { return coachOn(false); }, coachLayout});
  return list;
}

}  // namespace halvo::gallery
