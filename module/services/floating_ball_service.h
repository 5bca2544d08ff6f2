// The bridge to a native floating-ball service that exists only on mobile platforms. Here every
// operation is inert and gives a fixed answer, so its callers run unchanged.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

#include "core/async/task.h"

namespace halvo {

class FloatingBallService : public QObject {
  Q_OBJECT

public:
  static Task<std::optional<QString>> consumePending() { co_return std::nullopt; }
  static Task<> show() { co_return; }
  static Task<> syncStyle(QString /*themeColor*/, bool /*dark*/) { co_return; }
  static Task<bool> isServiceEnabled() { co_return false; }
  // The event stream (its `ballEvent` signal); nothing is ever emitted on it in this build.
  static FloatingBallService* events();

signals:
  void ballEvent(const QVariantMap& event);

private:
  using QObject::QObject;
};

}  // namespace halvo
