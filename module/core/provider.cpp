#include "core/provider.h"

namespace halvo {

Provider::Provider(QWidget* host) : QObject(host) { setObjectName(QStringLiteral("halvoProvider")); }

Provider* Provider::on(QWidget* host) {
  if (auto* p = host->findChild<Provider*>(QString(), Qt::FindDirectChildrenOnly)) return p;
  return new Provider(host);
}

}  // namespace halvo
