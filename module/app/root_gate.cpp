#include "app/root_gate.h"

#include <QVBoxLayout>

#include "app/app_routes.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/loaders.h"
#include "services/auth_service.h"

namespace halvo {

namespace {

QWidget* spinnerPage() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->addStretch(1);
  column->addWidget(new design::LoadingView(QString(), std::nullopt, page));
  column->addStretch(1);
  return page;
}

QWidget* pageOf(const char* routeName) {
  return onGenerateRoute(RouteSettings{QString::fromLatin1(routeName), {}}).page.release();
}

}  // namespace

RootGate::RootGate(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
}

void RootGate::showEvent(QShowEvent* event) {
  if (!attached_) {
    attached_ = true;
    storage_ = Provider::of<StorageService>(this);
    auth_ = Provider::of<AuthService>(this);
    if (auth_) connect(auth_, &AuthService::changed, this, &RootGate::refresh);
  }
  refresh();
  QWidget::showEvent(event);
}

void RootGate::refresh() {
  // The store is read directly: the user number is there before the session has started.
  Shows next = Shows::Spinner;
  if (storage_ && !storage_->getString(QStringLiteral("moru_id")).isEmpty()) {
    next = Shows::MainShell;
  } else if (auth_ && auth_->ready()) {
    next = Shows::Welcome;
  }
  if (next == shows_ && page_) return;
  shows_ = next;
  if (QWidget* old = page_.data()) {
    // Later: the change may come from a slot of the page that is going.
    old->hide();
    old->deleteLater();
  }
  switch (next) {
    case Shows::MainShell:
      page_ = pageOf("/pages/home/home");
      break;
    case Shows::Welcome:
      page_ = pageOf("/pkgAccount/pages/halvoverse/halvoverse");
      break;
    default:
      page_ = spinnerPage();
      break;
  }
  layout()->addWidget(page_);
}

}  // namespace halvo
