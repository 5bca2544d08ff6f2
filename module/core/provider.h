// The dependency container of the view tree: long-lived services are registered on a host
// widget (the root view) and found from any widget below it by their type, walking up the
// parents - no globals. An inner Provider may register a different instance of a type for its
// own subtree; the nearest one wins.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <typeindex>
#include <unordered_map>

namespace halvo {

class Provider : public QObject {
  Q_OBJECT

public:
  // Becomes a child object of `host`; registrations live as long as the host.
  explicit Provider(QWidget* host);

  // The Provider attached directly to `host`, made on first use.
  static Provider* on(QWidget* host);

  template <class T>
  void provide(T* service) {
    services_[std::type_index(typeid(T))] = service;
  }

  // The nearest registered T above (or at) `widget`; nullptr when none is registered.
  template <class T>
  static T* of(const QWidget* widget) {
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
      if (auto* p = w->findChild<Provider*>(QString(), Qt::FindDirectChildrenOnly)) {
        const auto it = p->services_.find(std::type_index(typeid(T)));
        if (it != p->services_.end() && it->second) return static_cast<T*>(it->second.data());
      }
    }
    return nullptr;
  }

private:
  std::unordered_map<std::type_index, QPointer<QObject>> services_;
};

}  // namespace halvo
