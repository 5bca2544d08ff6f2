// The named-route table: every page that is opened by name, and the one function that turns a
// route name with its arguments into a page. Names are compared exactly (no prefixes, patterns or
// queries); the arguments each page reads are in route_args.h.
//
// The table is the index of the app's pages: each row names its page class, and the page the
// table builds carries that class name as its objectName. Pages that are not built yet open a
// placeholder page (placeholder_page.h) showing what the route read; a page's own issue replaces
// its row's builder.
//
// The table is defined in routes/app_routes.cpp, on the module's top floor beside desktop/: the
// one file that names every page. The navigator and the pages below it call these functions
// without including any page.
//
// A name that is not in the table opens nothing in the desktop program (with a log line naming
// it), never a mobile page inside the desktop window; the mobile branch turns that on at start
// and then opens RootGate for such a name.
#pragma once

#include <QStringList>

#include <functional>

#include "app/navigator.h"

namespace halvo {

// The app's route generator: the page for `settings`, or an empty route for a name that opens
// nothing.
Route onGenerateRoute(const RouteSettings& settings);

// The generator of a navigator with a root page of its own (a module of the full window): "/"
// and the empty name build `rootPage`, every other name goes to the route table.
RouteGenerator routesWithRootPage(std::function<QWidget*()> rootPage);

class AppRoutes {
public:
  // Every route name of the table, in table order.
  static QStringList names();
  // The class name of the page a route name opens; "" for a name that is not in the table.
  static QString pageOf(const QString& name);

  // The mobile branch's rule for names that are not in the table: open RootGate.
  static void setUnknownOpensRootGate(bool enabled);
  static bool unknownOpensRootGate();
};

}  // namespace halvo
