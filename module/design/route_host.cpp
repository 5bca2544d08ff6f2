#include "design/route_host.h"

#include <QWidget>

namespace halvo::design {

RouteHost* routeHostOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget()) {
    if (auto* host = dynamic_cast<RouteHost*>(p)) return host;
  }
  return nullptr;
}

bool popNearestRoute(QWidget* w) {
  RouteHost* host = routeHostOf(w);
  if (!host || !host->canPop()) return false;
  host->pop();
  return true;
}

void showBackWhenPoppable(QWidget* back) {
  if (!back) return;
  RouteHost* host = routeHostOf(back->parentWidget());
  back->setVisible(!host || host->canPop());
}

void lightHaptic() {}

}  // namespace halvo::design
