// A stack of pages: the app's root navigator, and one nested navigator per module of the full
// window. Pages are QWidgets that fill the navigator; the top page is on screen, the pages below
// stay alive (hidden) with their state. An overlay route is transparent: the pages below it stay
// visible under it, and it takes the input.
//
// Every push gives a Task that completes with the page's result once its route ends: the value
// given to pop()/removeRoute(), or an empty QVariant when the route ended any other way (replaced
// without a value, cleared away, the page deleted, the navigator destroyed). So an awaiting
// caller always resumes, and it resumes from the event loop, never inside the pop that ended the
// route; like after any await, it checks that its own page is still there before touching it.
//
//   QVariant saved = co_await Navigator::of(this)->pushNamed(
//       "/pkgFeature/pages/ledger/ledger-add", QJsonObject{{"record_id", id}});
//   if (!self) co_return;
//   if (saved.toBool()) reload();
//
// A page pushed on a shown navigator enters with the glass page transition (it fades in and rises
// into place over the page below) and a popped top page leaves with it; its route has ended
// already, so the caller does not wait for the animation. Overlays, replacements and
// clear-and-push switch at once.
//
// Pages opened by name go through the navigator's route generator, the app's route table unless
// one was set (the full window's module navigators set one that also knows their root page).
#pragma once

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/async/task.h"
#include "design/route_host.h"

namespace halvo {

enum class RouteStyle {
  Page,     // covers the pages below
  Overlay,  // transparent: the pages below stay visible under it
};

// What the route generator is asked for: a route name and its arguments (absent = empty).
struct RouteSettings {
  QString name;
  QJsonObject arguments;
};

// A generated route: the page (unparented until pushed) and how it is shown. A route without a
// page opens nothing.
struct Route {
  std::unique_ptr<QWidget> page;
  RouteStyle style = RouteStyle::Page;
  explicit operator bool() const { return page != nullptr; }
};

using RouteGenerator = std::function<Route(const RouteSettings&)>;

namespace detail {
struct RouteCompletion;
}

class Navigator : public QWidget, public design::RouteHost {
  Q_OBJECT

public:
  explicit Navigator(QWidget* parent = nullptr);
  ~Navigator() override;

  // Replaces the app's route table as the generator of this navigator's named routes.
  void setRouteGenerator(RouteGenerator generator);
  Route generate(const RouteSettings& settings) const;

  // Pushes `page` (the navigator takes it over). A null page completes at once with no value.
  Task<QVariant> push(QWidget* page, RouteStyle style = RouteStyle::Page);
  // Pushes the named route. A name that opens nothing changes nothing and completes at once with
  // no value.
  Task<QVariant> pushNamed(const QString& name, const QJsonObject& arguments = {});
  // Pushes the named route in place of the top one, which ends with `resultOfReplaced`.
  Task<QVariant> pushReplacementNamed(const QString& name, const QJsonObject& arguments = {},
                                      const QVariant& resultOfReplaced = {});
  // Pushes the named route and ends every route below it, so it is the only page.
  Task<QVariant> pushNamedAndRemoveAll(const QString& name, const QJsonObject& arguments = {});

  // Ends the top route with `result`. Does nothing (false) on the first route of the navigator.
  bool pop(const QVariant& result);
  // Ends the route of `page` wherever it is in the stack, the first route included; false when
  // `page` is not one of this navigator's pages.
  bool removeRoute(QWidget* page, const QVariant& result = {});

  // RouteHost: what a page header's back button uses. The route ends with the page's back
  // result (none unless the page set one); a page with a back step of its own
  // (design::PageBackStep) is asked to leave instead, and ends its route itself.
  bool canPop() const override { return depth() > 1; }
  void pop() override;
  // What `page` answers its caller when the user leaves it by its back control: a page that
  // changed a record sets true, so the page under it reloads however the user leaves.
  static void setBackResult(QWidget* page, const QVariant& result);
  static QVariant backResultOf(const QWidget* page);

  // Esc and Alt+Left leave the top page, as its back control does (through its back step when it
  // has one); false when the key is not one of them or the first page is on top (the key then
  // goes on to the widgets around).
  bool backKey(QKeyEvent* event);

  int depth() const { return static_cast<int>(stack_.size()); }
  QWidget* currentPage() const;
  QWidget* pageAt(int index) const;
  RouteStyle styleAt(int index) const;

  QSize sizeHint() const override;

  // Page transitions (on by default); tests of the stack itself turn them off.
  void setAnimated(bool animated) { animated_ = animated; }
  // Pages entering or leaving right now.
  int transitionsRunning() const;

  // The navigator at or above `widget` (the nearest one: a page inside a module finds the
  // module's navigator); nullptr when there is none.
  static Navigator* of(const QWidget* widget);
  // The outermost navigator at or above `widget`.
  static Navigator* rootOf(const QWidget* widget);
  // The app-wide navigator that the entry registers (dialogs, pages that cover the whole
  // window, flows that go on after their page has closed); nullptr before and after.
  static Navigator* app();
  static void setApp(Navigator* navigator);

signals:
  // After every push and every ended route.
  void stackChanged();
  // The last running page transition has ended.
  void transitionsSettled();

protected:
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

private:
  struct Entry {
    QWidget* raw;  // identifies the page also while it is being destroyed
    QPointer<QWidget> page;
    RouteStyle style;
    std::shared_ptr<detail::RouteCompletion> completion;
    QPointer<QWidget> focusInside;  // where the focus was when a route covered this one
    bool entering = false;          // still in its entrance: the page below stays on screen
  };

  // The generated page, at the place of its route and arguments, where the drafts of its fields
  // are kept (design/field_drafts.h), unless it named its own.
  static QWidget* placed(Route& route, const RouteSettings& settings);
  std::shared_ptr<detail::RouteCompletion> insert(QWidget* page, RouteStyle style, bool animate);
  void entered(QWidget* page);
  void left();
  void endAt(int index, const QVariant& result);
  void onPageDestroyed(QObject* page);
  void restack();
  int indexOf(const QObject* page) const;

  RouteGenerator generator_;
  std::vector<Entry> stack_;
  // Popped pages still playing their exit, above the stack and taking no input.
  std::vector<QPointer<QWidget>> leaving_;
  bool animated_ = true;
};

}  // namespace halvo
