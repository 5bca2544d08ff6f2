// An overlay (a dialog, a sheet, a picker, a panel laid over the window) lies in the view that
// holds the theme, above every page, so it can cover the whole window; but it belongs to the
// page that opened it and to the session it was opened under. OverlayOwner ties it to both:
//  - when the page (or any widget it was opened from) is deleted - a mode switch deletes the
//    full window's shell with its pages, a session's end replaces the shell - the overlay is
//    hidden at once and deleted without a result, so nothing that awaited it resumes into a page
//    that is gone (an await on an object that goes away never resumes);
//  - when the session it was opened under ends or another begins (sign-out, a refused token,
//    another account), it is closed as dismissed: its awaiter resumes with nothing chosen, and
//    no save it holds can reach the next session.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace halvo {
class SessionScope;
}

namespace halvo::design {

class OverlayOwner : public QObject {
  Q_OBJECT
public:
  // Becomes a child of `overlay`. `dismiss` closes the overlay as dismissed when the session
  // ends; the session is the one found above `context` (none: bound to the page only).
  OverlayOwner(QWidget* overlay, QWidget* context, std::function<void()> dismiss);

  // Whether the session the overlay was opened under is still the one signed in. A save from
  // the overlay for another session is refused: the caller closes the overlay instead.
  bool sameSession() const;
  QWidget* context() const { return context_; }

  // The owner of the overlay that holds `w` (w itself or an ancestor), if any.
  static OverlayOwner* of(const QWidget* w);
  // Whether what `w` would save still speaks for the session its overlay was opened under
  // (true outside any overlay). When it does not, the overlay is closed as dismissed.
  static bool mayWrite(const QWidget* w);

private:
  QWidget* overlay_;
  QPointer<QWidget> context_;
  QPointer<SessionScope> scope_;
  quint64 session_ = 0;
  std::function<void()> dismiss_;
  bool dismissed_ = false;
};

}  // namespace halvo::design
