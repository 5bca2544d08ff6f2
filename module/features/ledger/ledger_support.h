// What the ledger pages' states share: the hooks through which they reach the service, the
// session and the user (so tests drive them against a loopback server without drawing
// anything), and the reading of a reply's "data" map.
#pragma once

#include <QJsonObject>
#include <QString>

#include <functional>

#include "core/async/task.h"

namespace halvo {
class Api;
}

namespace halvo::ledger {

struct LedgerHooks {
  std::function<Api*()> api;
  std::function<QString()> moruId;
  std::function<void(const QString&)> toast;
  std::function<void(const QString&)> success;
  std::function<Task<bool>(QString title, QString content, QString okText)> confirm;
  // Closes the page with a result.
  std::function<void(bool result)> close;

  QString user() const { return moruId ? moruId() : QString(); }
  Api* service() const { return api ? api() : nullptr; }
  void say(const QString& text) const {
    if (toast) toast(text);
  }
};

// The reply's "data" when it is a map, else an empty map.
QJsonObject dataOf(const QJsonObject& reply);

}  // namespace halvo::ledger
