// A window for a module's pages in widget tests: the palette, the services the test provides on
// it, the app-wide overlays (toasts, confirms) attached to it, and a navigator without transitions
// filling it; shown. Closed, it takes its pages with it and lets what their going started run, so
// a fixture closes it before the clocks and services the pages read go.
#pragma once

#include <QApplication>
#include <QColor>
#include <QCoreApplication>
#include <QSize>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>

#include "app/app_ui.h"
#include "app/navigator.h"
#include "core/provider.h"
#include "design/dq.h"
#include "support/app_ui_support.h"

namespace halvo::test {

class PageWorld {
public:
  struct Look {
    QSize size{900, 860};
    QColor theme{0xD9, 0xA4, 0x41};
    // Made the active window once shown (pages that take the keyboard focus need it).
    bool active = false;
  };

  PageWorld() = default;
  PageWorld(const PageWorld&) = delete;
  PageWorld& operator=(const PageWorld&) = delete;
  ~PageWorld() { close(); }

  // `provide` puts the test's services on the root (PageWorld::provide) before the overlays and
  // the navigator are made.
  void open(const Look& look, const std::function<void(QWidget* root)>& provide) {
    root = std::make_unique<QWidget>();
    root->resize(look.size);
    new design::DQ(design::DPalette(false, look.theme), root.get());
    if (provide) provide(root.get());
    AppUi::attach(root.get());
    nav = new Navigator(root.get());
    nav->setAnimated(false);
    auto* l = new QVBoxLayout(root.get());
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(nav);
    root->show();
    if (look.active) QApplication::setActiveWindow(root.get());
  }

  // Each service under its own type (a base type named by a cast: static_cast<RecordsWritten*>).
  template <class... Services>
  static void provide(QWidget* root, Services*... services) {
    (Provider::on(root)->provide<Services>(services), ...);
  }

  void close() {
    if (!root) return;
    AppUi::attach(nullptr);
    nav = nullptr;
    root.reset();
    settleWidgets();
  }

  std::unique_ptr<QWidget> root;
  Navigator* nav = nullptr;
};

}  // namespace halvo::test
