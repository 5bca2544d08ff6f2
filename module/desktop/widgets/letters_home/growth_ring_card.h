// The growth ring card of the letters home: one progress ring per life dimension, one inside the
// other, with the overall percentage, the round's name and a legend. It loads the progress on its
// own after its first frame (showing the rings last shown to the user until then, when the page
// asks it to). ConcentricRingProgress (with RingsPainter) is the reusable ring view.
#pragma once

#include <QColor>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "desktop/widgets/letters_home/jianxia_home_records.h"

namespace halvo {
class Api;
class StorageService;
}

namespace halvo::desktop {

struct RingsPainter {
  QList<RingSlice> slices;
  double strokeWidth = 6;
  double gap = 4;
  QColor coreColor;

  void paint(QPainter& p, const QSizeF& size) const;
  bool shouldRepaint(const RingsPainter& old) const;
};

class ConcentricRingProgress : public QWidget {
  Q_OBJECT
public:
  static constexpr int kEntranceMs = 900;
  static constexpr double kStartTurn = -0.35;  // radians
  static constexpr double kStartOpacity = 0.35;

  ConcentricRingProgress(QList<RingSlice> slices, double size, double strokeWidth, double gap,
                         const QColor& coreColor, QWidget* parent = nullptr);

  // Later slices repaint without replaying the entrance.
  void setSlices(QList<RingSlice> slices);
  const RingsPainter& painter() const { return painter_; }
  QVariantAnimation* entrance() { return &entrance_; }
  // The entrance's eased value (1 when animations are off or it ended).
  double t() const;

  // Whether the platform asks for animations to be turned off; tests may decide it.
  static bool animationsOff();
  static void setAnimationsOffForTesting(std::optional<bool> off);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  RingsPainter painter_;
  double size_;
  QVariantAnimation entrance_;
  bool animate_;
};

class GrowthRingCard : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRingSize = 158;
  static constexpr double kSideBySideFrom = 420;

  explicit GrowthRingCard(const QColor& accent, QWidget* parent = nullptr);

  // Where the card asks (by default the session's service and user number above it).
  void setSource(std::function<Api*()> api, std::function<QString()> moruId);
  // The store's key of the last rings shown, followed by "@" and the user's number.
  static constexpr const char* kLastShownKey = "desktop_growth_last";
  // Where the last rings shown are kept per user (by default the preferences store above it;
  // none: nothing is kept).
  void setStore(std::function<StorageService*()> store) { store_ = std::move(store); }
  // The rings the signed-in user was last shown, at once and without a request, until the next
  // load answers; false (and nothing changed) when none are kept for this user.
  bool restoreLastShown();

  // ---- State
  QList<RingSlice> slices;
  double overall = 0;
  QString roundLabel;
  bool loading = true;

  // Reads the progress; by itself after the card's first frame unless told otherwise.
  Task<> load();
  // Off: the card waits for load() (the letters home loads it once each time it comes back,
  // and a card built again in place of another does not ask a second time).
  void setLoadsItself(bool on) { loadsItself_ = on; }
  // Shows what `other` holds (its progress, or its loading state) without asking again.
  void takeProgressFrom(const GrowthRingCard& other);
  bool sideBySide() const;
  QWidget* body() const { return body_; }
  // How many times what the card shows was built: first when it is polished, then on each change
  // (for tests).
  int builds() const { return builds_; }

protected:
  bool event(QEvent* event) override;

private:
  // Builds what the card shows again, once it has been built.
  void rebuild();
  void build();

  int builds_ = 0;
  QColor accent_;
  std::function<Api*()> api_;
  std::function<QString()> moruId_;
  std::function<StorageService*()> store_;
  QWidget* body_ = nullptr;
  bool scheduled_ = false;
  bool loadsItself_ = true;
};

}  // namespace halvo::desktop
