// The desktop program's quit action, as pages below the root reach it: the desktop layer
// provides one on the root (Provider), a page without one above it has no quit.
#pragma once

#include <QObject>

#include <functional>

#include "core/async/task.h"

namespace halvo::desktop {

// How pages below the root reach the program's quit action; provided on the root.
class DesktopQuitHandle : public QObject {
  Q_OBJECT
public:
  explicit DesktopQuitHandle(std::function<Task<>()> quit, QObject* parent = nullptr)
      : QObject(parent), quit_(std::move(quit)) {}
  Task<> quit();

private:
  std::function<Task<>()> quit_;
};

}  // namespace halvo::desktop
