#include "design/overlay_owner.h"

#include "core/provider.h"
#include "core/session_scope.h"

namespace halvo::design {

OverlayOwner::OverlayOwner(QWidget* overlay, QWidget* context, std::function<void()> dismiss)
    : QObject(overlay), overlay_(overlay), context_(context), dismiss_(std::move(dismiss)) {
  setObjectName(QStringLiteral("overlayOwner"));
  if (!context) return;
  // Hidden at once: what it shows may read objects of the page that are being deleted with it.
  // Deleted later: the deletion may come from inside one of the overlay's own handlers.
  connect(context, &QObject::destroyed, overlay, [overlay] {
    overlay->hide();
    overlay->deleteLater();
  });
  scope_ = Provider::of<SessionScope>(context);
  if (!scope_) return;
  session_ = scope_->session();
  connect(scope_, &SessionScope::sessionSwitched, this, [this] {
    if (dismissed_ || sameSession()) return;
    dismissed_ = true;
    if (dismiss_) dismiss_();
  });
}

bool OverlayOwner::sameSession() const { return !scope_ || scope_->session() == session_; }

OverlayOwner* OverlayOwner::of(const QWidget* w) {
  for (const QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* owner = p->findChild<OverlayOwner*>(QString(), Qt::FindDirectChildrenOnly)) return owner;
  }
  return nullptr;
}

bool OverlayOwner::mayWrite(const QWidget* w) {
  OverlayOwner* owner = of(w);
  if (!owner || owner->sameSession()) return true;
  if (!owner->dismissed_) {
    owner->dismissed_ = true;
    if (owner->dismiss_) owner->dismiss_();
  }
  return false;
}

}  // namespace halvo::design
