// What the drift pages' states ask of the world: the service, the user number read at each use,
// the messages, the confirmation dialog, opening a page by route name (completing with its
// result), closing their own page, and the bottle page's vote sheet and summary dialog. The
// pages fill them from the app (driftHooksOf); tests fill them with recorders.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "features/drift/drift_records.h"

class QWidget;

namespace halvo {
class Api;
class Clock;
}  // namespace halvo

namespace halvo::drift {

struct DriftHooks {
  std::function<Api*()> api;
  std::function<QString()> moruId;
  std::function<void(const QString&)> toast;
  std::function<void(const QString&)> success;
  std::function<Task<bool>(QString title, QString content)> confirm;
  std::function<Task<QVariant>(QString route, QJsonObject args)> open;
  std::function<void(const QVariant& result)> close;
  // The vote sheet for one option: the opinion typed (maybe empty) when the vote is confirmed,
  // none when the sheet was dismissed.
  std::function<Task<std::optional<QString>>(DriftOption option)> voteSheet;
  std::function<Task<>(QString title, QString body)> showText;

  Api* service() const { return api ? api() : nullptr; }
  QString user() const { return moruId ? moruId() : QString(); }
  void say(const QString& text) const {
    if (toast) toast(text);
  }
  void cheer(const QString& text) const {
    if (success) success(text);
  }
};

// The hooks of a page in the app: the session above `page`, AppUi's messages and dialogs, the
// navigator that holds the page.
DriftHooks driftHooksOf(QWidget* page);

// The words of a failure: the service's message for an ApiException, else `otherwise`.
QString failureOr(const std::exception& e, const QString& otherwise);

}  // namespace halvo::drift
