// The letters home's view of the day at the computer: the card "今天的轨迹" with today's
// application bars (TraceBars), the line of what is being observed, the awareness settings, saving
// the day's trace as a diary entry and the note window; the one-line pill of the application in
// use (SenseLine, placed in the trigger panel); the "清空" action (ClearTraceButton); and the
// editor in which the day's draft is reviewed before it is saved (DigestDialog).
//
// They read the sampling service, the metric digest, the desktop settings and the controller
// from the view tree and rebuild when the settings or the sampling service change.
#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "core/async/task.h"

class QPlainTextEdit;

namespace halvo {
class ContextSamplingService;
class DesktopContextDigest;
class DesktopController;
class DesktopSettings;
namespace design {
class GlassDialog;
class PaperText;
}  // namespace design
}  // namespace halvo

namespace halvo::desktop {

class HomeButton;

// What the trace views read, each from the Provider above `widget` (none where nothing is given).
struct TraceSources {
  DesktopSettings* settings = nullptr;
  ContextSamplingService* context = nullptr;
  DesktopContextDigest* digest = nullptr;
  DesktopController* controller = nullptr;
  static TraceSources of(const QWidget* widget);
};

// A view rebuilt from the settings and the sampling service whenever either changes.
class TraceView : public QWidget {
  Q_OBJECT
public:
  explicit TraceView(QWidget* parent = nullptr);
  void rebuild();

protected:
  bool event(QEvent* event) override;
  // Puts the view's content into `into`'s column (the view itself: a vertical box, 8 apart).
  virtual void build(QWidget* into, const TraceSources& sources) = 0;
  TraceSources sources_;

private:
  void attach();
  bool attached_ = false;
  bool built_ = false;
};

class TraceBars : public TraceView {
  Q_OBJECT
public:
  static constexpr int kTop = 5;
  explicit TraceBars(QWidget* parent = nullptr) : TraceView(parent) {}

protected:
  void build(QWidget* into, const TraceSources& sources) override;
};

class SenseLine : public TraceView {
  Q_OBJECT
public:
  explicit SenseLine(QWidget* parent = nullptr) : TraceView(parent) {}

protected:
  void build(QWidget* into, const TraceSources& sources) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

class ClearTraceButton : public TraceView {
  Q_OBJECT
public:
  explicit ClearTraceButton(QWidget* parent = nullptr) : TraceView(parent) {}
  Task<> clear();

protected:
  void build(QWidget* into, const TraceSources& sources) override;
};

class TraceAwarenessCard : public TraceView {
  Q_OBJECT
public:
  // `onDigest` none: the save button is disabled (a save is running).
  TraceAwarenessCard(const QColor& accent, std::function<void()> onDigest, bool digesting,
                     QWidget* parent = nullptr);

protected:
  void build(QWidget* into, const TraceSources& sources) override;

private:
  QColor accent_;
  std::function<void()> onDigest_;
  bool digesting_;
};

// The editor of the day's draft, as the content of a glass dialog: closes with the field's text
// on "保存成手记", with nothing on "取消".
class DigestDialog : public QWidget {
  Q_OBJECT
public:
  static constexpr double kMaxWidth = 560;
  DigestDialog(const QString& draft, design::GlassDialog* dialog, QWidget* parent = nullptr);
  QString text() const;
  design::PaperText* disclosure() const { return disclosure_; }

private:
  QPlainTextEdit* field_;
  design::PaperText* disclosure_;
};

// The disclosure under the editor's hint: what syncs by itself and what saving uploads.
QString digestDisclosureText();

// Opens the editor over `context` (not closed by a tap outside); the edited text, or none.
Task<std::optional<QString>> showDigestDialog(QWidget* context, QString draft);

}  // namespace halvo::desktop
