// The floating ball: the desktop program's resting form. It shows the face of its style,
// breathes and wears rotating aura arcs while awareness is on, pulses (and briefly shows the
// current application category's icon) when the user switches applications, carries a badge
// while captures wait, and turns mouse gestures into six callbacks. It knows nothing of the
// controller: every input arrives in its configuration, every action leaves through a callback.
//
// Animations run on the module's clock, only while something visible moves and the ball is
// seen: while its window is covered by other windows or not exposed, a check every two
// seconds is all that wakes the process, and frames resume once it is seen again.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "desktop/desktop_constants.h"
#include "desktop/widgets/ball/ball_art.h"
#include "desktop/widgets/ball/kept_pictures.h"

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::desktop {

struct FloatingBallConfig {
  int style = 0;
  QColor themeColor;
  QColor secondaryColor;
  bool pending = false;
  bool auraOn = false;
  std::function<void()> onTap;
  std::function<void()> onMiddleClick;
  std::function<void()> onRightClick;
  std::function<void()> onLongPress;
  std::function<void()> onDragStart;
  std::function<void()> onDoubleTap;
  int pulseCounter = 0;
  std::optional<ContextIcon> categoryIcon;
};

// A 0..1 animation that advances linearly with the clock's time (milliseconds since the epoch:
// converting local date-times costs a time-zone lookup each, too much for every frame).
class ClockAnimation {
public:
  ClockAnimation(std::chrono::milliseconds duration, bool repeat) : duration_(duration), repeat_(repeat) {}
  void start(qint64 now);
  // Stops; the value becomes `value` (0 unless told).
  void stop(double value = 0);
  void set(double value) { stop(value); }
  double value(qint64 now) const;
  bool running(qint64 now) const;

private:
  std::chrono::milliseconds duration_;
  bool repeat_;
  std::optional<qint64> started_;
  double held_ = 0;
};

class FloatingBall : public QWidget {
  Q_OBJECT
public:
  static constexpr int kBox = 72;
  static constexpr std::chrono::milliseconds kPulse{1500};
  static constexpr std::chrono::milliseconds kAura{3400};
  static constexpr std::chrono::milliseconds kMorph{260};
  static constexpr std::chrono::milliseconds kDots{1200};
  static constexpr std::chrono::milliseconds kScale{120};
  static constexpr std::chrono::milliseconds kMorphHold{520};
  static constexpr std::chrono::milliseconds kFrame{16};
  // While the aura turns alone: its arcs go round once in kAura, a slow turn of thin soft
  // strokes drawn eight times a second (the outer arc steps about 12 px a frame, the inner
  // ones 5 to 7). Awareness keeps the aura on all day, and on X11 each frame costs about a
  // millisecond, most of it the event loop, the X server's round trip and flush and the window's
  // shape rather than the drawing: the frame rate is what the ball costs.
  static constexpr std::chrono::milliseconds kAuraFrame{125};
  // The aura's turn drawn as this many frames, each kept with its drawn region once drawn: the
  // turn repeats, so from its second turn on a tick lays a kept frame (a tick's time is taken to
  // the nearest step: about kAuraFrame apart, one held for a tick every 17 s).
  static constexpr int kAuraSteps = 27;
  // While unseen (covered or not exposed): one look every two seconds, no frames.
  static constexpr std::chrono::milliseconds kUnseenCheck{2000};
  // While frames run: whether other windows cover the window, asked at most once a second.
  static constexpr std::chrono::milliseconds kCoverCheck{1000};

  FloatingBall(FloatingBallConfig config, Clock* clock, QWidget* parent = nullptr);
  ~FloatingBall() override;

  // A new configuration: compared with the last one to start or stop the pulse, aura and badge.
  void setConfig(FloatingBallConfig config);
  const FloatingBallConfig& config() const { return config_; }

  // The gesture timings: the platform's (Qt's style hints) unless set.
  std::chrono::milliseconds longPressDelay() const { return longPressDelay_; }
  std::chrono::milliseconds doubleTapWindow() const { return doubleTapWindow_; }
  int dragDistance() const { return dragDistance_; }

  // ---- Derived values, for painting and tests ----
  bool hovered() const { return hovered_; }
  bool pressed() const { return pressed_; }
  double pulseValue() const;
  double auraValue() const;  // 0 unless the aura is shown
  double morphValue() const;
  double dotValue() const;
  bool pulsing() const;
  bool auraShown() const;
  double morphEase() const;       // e
  double squareProgress() const;  // m
  double beat() const;
  double breath() const;
  std::optional<ContextIcon> faceIcon() const;
  double targetScale() const;
  double currentScale() const;  // the target scale as animated
  bool morphRunning() const;
  bool ticking() const { return static_cast<bool>(ticker_); }
  std::chrono::milliseconds tickInterval() const { return tickerInterval_; }
  // Whether other windows hide the whole window: the window system's answer
  // (`coveredByOtherWindows`) unless set.
  void setCoverProbe(std::function<bool()> probe);
  bool covered() const { return covered_; }
  int paints() const { return paints_; }
  // Frames drawn: on each frame tick, and by a paint after a change of state or size.
  int frameDraws() const { return frameDraws_; }
  // Ticks of the aura alone that laid a kept frame instead of drawing one.
  int framesReplayed() const { return framesReplayed_; }
  // Aura frames the window showed itself, without a paint (halvoFrame).
  int framesHandedOver() const { return framesHandedOver_; }
  // Whether the cover is asked again only when other windows change (X11), not on a timer.
  bool coverWatched() const { return coverWatched_; }
  int coverChecks() const { return coverChecks_; }
  // The pixels of a frame that are not the see-through key colour (logical pixels).
  static QRegion drawnRegion(const QImage& frame);
  const QRegion& drawn() const { return drawn_; }
  BallAvatar& avatar() { return *avatar_; }

  static double beatOf(double pulse) {
    const double x = std::clamp(pulse / 0.4, 0.0, 1.0);
    return 1 + 0.12 * std::sin(3.14159265358979323846 * x);
  }
  static double squareOf(double e) { return std::clamp((e - 0.28) / 0.72, 0.0, 1.0); }

  // The box's scale in the widget: its smaller side over kBox (the ball fills the window the
  // host sized for the screen, 72 px or a little more or less).
  double fitScale() const;

  // The whole ball's scale (0.66 while the coach marks explain the ball), moved there over
  // 180 ms with the ease-out curve.
  void setGuideScale(double scale);
  double guideScale() const;
  static constexpr std::chrono::milliseconds kGuideScale{180};

  // The long-press sequence (also run by the gesture): morph, callback, hold, reset.
  void handleLongPress();
  // Draws the whole box, as shown, into `p` (the widget's own paint and the gallery).
  void render(QPainter& p);

  // The face while nothing scales it (a pulse's beat, the morph, a hover or guide move) is
  // drawn once into a picture of the window's size and kept, and so is the badge for each step
  // of its dots; a frame then lays the pictures over the turning aura. The breath is drawn in
  // steps of 1/kBreathSteps (under 0.11 px of art size a step) and the badge's dots in
  // kDotSteps steps a cycle (under 0.06 px of radius), which bounds the pictures a cycle needs.
  static constexpr int kBreathSteps = 32;
  static constexpr int kDotSteps = 48;
  // Off: every frame draws every layer (for comparing the two).
  void setPicturesKept(bool kept);
  // Pictures drawn so far: faces and badges.
  int faceRenders() const { return faces_.drawn(); }
  int badgeRenders() const { return badges_.drawn(); }
  // The bytes of every picture the ball holds: its frame, the aura's frames, faces and badges.
  qsizetype pictureBytes() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

private:
  // The clock's time; while a frame is drawn, the frame's one time.
  qint64 now() const;
  void setHovered(bool hovered);
  void setPressed(bool pressed);
  void retarget();
  // Starts, slows or stops the frame timer for what moves now; repaints when the picture changed.
  void schedule();
  void frame();
  // Draws the frame into frame_ and keeps its drawn region (drawn_ and the property).
  void drawFrame();
  // Something shown changed: the next paint draws the frame anew.
  void invalidate();
  bool needsFrames() const;
  bool exposed() const;
  bool seen() const { return exposed() && !covered_; }
  // The frame interval the running animations need.
  std::chrono::milliseconds frameInterval() const;
  void checkCover();
  // Other windows were mapped, moved or restacked: the cover is asked again.
  void stackingChanged();
  // Whether only the aura moves, the case whose frames are kept and replayed.
  bool auraAlone() const;
  // The aura's step nearest to the frame's time.
  int auraStep() const;
  // Lays the kept frame of `step`, or draws and keeps it.
  void auraFrame(int step);
  // Hands frame_ to the window; true when the window showed it (no paint needed).
  bool handedOver();
  struct FaceKey {
    int style = 0;
    quint64 theme = 0, secondary = 0;
    bool hovered = false;
    int icon = -1;
    int breathStep = 0;
    double scale = 1, guide = 1;
    QSize size;
    qint64 avatar = 0;
    friend bool operator==(const FaceKey&, const FaceKey&) = default;
  };
  int breathStep() const;
  // The face with its three scales, on the box's coordinates.
  void paintFace(QPainter& p, double scale) const;
  void renderFrame(QPainter& p);
  static void call(const std::function<void()>& f) {
    if (f) f();
  }

  Clock* clock_;
  FloatingBallConfig config_;
  bool reducedMotion_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  ClockAnimation pulse_{kPulse, false};
  ClockAnimation aura_{kAura, true};
  ClockAnimation morph_{kMorph, false};
  ClockAnimation dots_{kDots, true};
  // The target scale's 120 ms move.
  double scaleFrom_ = 1, scaleTo_ = 1;
  ClockAnimation scaleAnim_{kScale, false};
  double guideFrom_ = 1, guideTo_ = 1;
  ClockAnimation guideAnim_{kGuideScale, false};
  std::unique_ptr<BallAvatar> avatar_;
  std::unique_ptr<PeriodicTimer> ticker_;
  std::function<bool()> coverProbe_;
  bool covered_ = false;
  std::optional<qint64> coverCheckedAt_;
  std::chrono::milliseconds tickerInterval_{0};
  std::unique_ptr<PeriodicTimer> morphDone_;
  std::unique_ptr<PeriodicTimer> morphReset_;
  // Gestures.
  std::chrono::milliseconds longPressDelay_;
  std::chrono::milliseconds doubleTapWindow_;
  int dragDistance_;
  QPoint pressAt_;
  bool dragging_ = false;
  bool longPressed_ = false;
  bool secondTap_ = false;
  std::unique_ptr<PeriodicTimer> tapTimer_;
  std::unique_ptr<PeriodicTimer> longPressTimer_;
  int paints_ = 0;
  int frameDraws_ = 0;
  QImage frame_;
  // frame_ shows the ball as it was at frameAt_ (nothing changed since it was drawn).
  bool frameCurrent_ = false;
  qint64 frameAt_ = 0;
  // A frame tick drew frame_ and asked for the paint that lays it.
  bool tickDrew_ = false;
  QRegion drawn_;
  std::optional<qint64> frameTime_;
  // While a kept aura frame is drawn: the aura's value of its step.
  std::optional<double> auraHeld_;
  struct KeptFrame {
    QImage image;
    QRegion drawn;
  };
  // The aura's frames by step, for the state and size they were drawn in (emptied on a change).
  std::vector<KeptFrame> auraFrames_;
  int lastAuraStep_ = -1;
  int framesReplayed_ = 0;
  int framesHandedOver_ = 0;
  bool coverWatched_ = false;
  bool coverStale_ = true;
  int coverChecks_ = 0;
  bool picturesKept_ = true;
  // Keyed also by the device pixel ratio: the same ball may be drawn on screens of two.
  KeptPictures<std::pair<FaceKey, qreal>> faces_{40};
  KeptPictures<std::pair<int, qreal>> badges_{kDotSteps + 2};
};

}  // namespace halvo::desktop
