#include "app/navigator.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QVariantAnimation>

#include <coroutine>
#include <utility>

#include "app/app_routes.h"
#include "design/field_drafts.h"
#include "design/glass_dialog.h"

namespace halvo {

namespace detail {

// The end of one route, shared by the navigator's entry and the coroutine awaiting it, so it
// outlives whichever goes first.
struct RouteCompletion {
  bool done = false;
  QVariant value;
  std::coroutine_handle<> waiter;

  void complete(const QVariant& result) {
    if (done) return;
    done = true;
    value = result;
    if (!waiter) return;
    // Resumed from the event loop: the awaiting code may push or pop again, which it must not
    // do in the middle of the navigator call that ended this route.
    const std::coroutine_handle<> resume = std::exchange(waiter, {});
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [resume] { resume.resume(); }, Qt::QueuedConnection);
  }
};

struct CompletionAwaiter {
  explicit CompletionAwaiter(std::shared_ptr<RouteCompletion> c) : completion(std::move(c)) {}
  bool await_ready() const noexcept { return completion->done; }
  void await_suspend(std::coroutine_handle<> awaiting) noexcept { completion->waiter = awaiting; }
  QVariant await_resume() const { return completion->value; }
  std::shared_ptr<RouteCompletion> completion;
};

}  // namespace detail

namespace {

QPointer<Navigator> g_app;

Task<QVariant> resultOf(std::shared_ptr<detail::RouteCompletion> completion) {
  co_return co_await detail::CompletionAwaiter(std::move(completion));
}

Task<QVariant> nothingOpened() { co_return QVariant(); }

bool isAltLeft(const QKeyEvent* event) {
  return event->key() == Qt::Key_Left && (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier;
}

// A scroll area takes the arrow keys whatever the modifiers are, so Alt+Left pressed in a page's
// scrolled body never reached the navigator around it. The key goes past every scroll area, on
// to the widgets around it, as one the area left alone (one filter for the application, which
// looks at key presses only).
class AltLeftPastScrollAreas : public QObject {
public:
  using QObject::QObject;
  static void install() {
    static QPointer<AltLeftPastScrollAreas> installed;
    if (installed || !qApp) return;
    installed = new AltLeftPastScrollAreas(qApp);
    qApp->installEventFilter(installed);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::KeyPress || !isAltLeft(static_cast<QKeyEvent*>(event)) ||
        !qobject_cast<QAbstractScrollArea*>(watched))
      return false;
    // Text editors keep their own say over the key.
    if (qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QTextEdit*>(watched)) return false;
    event->ignore();
    return true;
  }
};

}  // namespace

Navigator::Navigator(QWidget* parent) : QWidget(parent) { AltLeftPastScrollAreas::install(); }

Navigator::~Navigator() {
  // Every awaiting caller still gets its (empty) result; the pages go with the child widgets.
  std::vector<Entry> entries = std::exchange(stack_, {});
  for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
    if (it->page) disconnect(it->page, nullptr, this, nullptr);
    it->completion->complete(QVariant());
  }
}

void Navigator::setRouteGenerator(RouteGenerator generator) { generator_ = std::move(generator); }

Route Navigator::generate(const RouteSettings& settings) const {
  return generator_ ? generator_(settings) : onGenerateRoute(settings);
}

Task<QVariant> Navigator::push(QWidget* page, RouteStyle style) {
  if (!page) return nothingOpened();
  if (indexOf(page) >= 0) {
    qWarning("Navigator: a page that is already on the stack cannot be pushed again");
    return nothingOpened();
  }
  // A page pushed as it is: at the place of its kind, unless it named its own (a record's page
  // names the record).
  if (!design::FieldDrafts::hasPlace(page))
    design::FieldDrafts::setPlace(page, QString::fromLatin1(page->metaObject()->className()));
  return resultOf(insert(page, style, true));
}

QWidget* Navigator::placed(Route& route, const RouteSettings& settings) {
  QWidget* page = route.page.release();
  if (!design::FieldDrafts::hasPlace(page))
    design::FieldDrafts::setPlace(page, design::FieldDrafts::routePlace(settings.name, settings.arguments));
  return page;
}

Task<QVariant> Navigator::pushNamed(const QString& name, const QJsonObject& arguments) {
  const RouteSettings settings{name, arguments};
  Route route = generate(settings);
  if (!route) return nothingOpened();
  return push(placed(route, settings), route.style);
}

Task<QVariant> Navigator::pushReplacementNamed(const QString& name, const QJsonObject& arguments,
                                               const QVariant& resultOfReplaced) {
  const RouteSettings settings{name, arguments};
  Route route = generate(settings);
  if (!route) return nothingOpened();
  const int replaced = depth() - 1;
  auto completion = insert(placed(route, settings), route.style, false);
  // The new page is on screen before the old one goes, so nothing flashes in between.
  if (replaced >= 0) endAt(replaced, resultOfReplaced);
  return resultOf(std::move(completion));
}

Task<QVariant> Navigator::pushNamedAndRemoveAll(const QString& name, const QJsonObject& arguments) {
  const RouteSettings settings{name, arguments};
  Route route = generate(settings);
  if (!route) return nothingOpened();
  auto completion = insert(placed(route, settings), route.style, false);
  while (depth() > 1) endAt(depth() - 2, QVariant());
  return resultOf(std::move(completion));
}

namespace {
constexpr const char* kBackResult = "halvoBackResult";
}

void Navigator::setBackResult(QWidget* page, const QVariant& result) {
  if (page) page->setProperty(kBackResult, result);
}

QVariant Navigator::backResultOf(const QWidget* page) {
  return page ? page->property(kBackResult) : QVariant();
}

void Navigator::pop() {
  QWidget* top = currentPage();
  if (auto* step = dynamic_cast<design::PageBackStep*>(top); step && canPop()) {
    step->backStep();
    return;
  }
  pop(backResultOf(top));
}

bool Navigator::pop(const QVariant& result) {
  if (!canPop()) return false;
  endAt(depth() - 1, result);
  return true;
}

bool Navigator::removeRoute(QWidget* page, const QVariant& result) {
  const int index = page ? indexOf(page) : -1;
  if (index < 0) return false;
  endAt(index, result);
  return true;
}

QWidget* Navigator::currentPage() const { return stack_.empty() ? nullptr : stack_.back().page.data(); }

QWidget* Navigator::pageAt(int index) const {
  return index >= 0 && index < depth() ? stack_[index].page.data() : nullptr;
}

RouteStyle Navigator::styleAt(int index) const {
  return index >= 0 && index < depth() ? stack_[index].style : RouteStyle::Page;
}

QSize Navigator::sizeHint() const {
  const QWidget* top = currentPage();
  return top ? top->sizeHint() : QWidget::sizeHint();
}

Navigator* Navigator::of(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    if (auto* navigator = qobject_cast<Navigator*>(const_cast<QWidget*>(w))) return navigator;
  }
  return nullptr;
}

Navigator* Navigator::rootOf(const QWidget* widget) {
  Navigator* outermost = nullptr;
  for (Navigator* n = of(widget); n; n = of(n->parentWidget())) outermost = n;
  return outermost;
}

Navigator* Navigator::app() { return g_app.data(); }

void Navigator::setApp(Navigator* navigator) { g_app = navigator; }

int Navigator::transitionsRunning() const {
  int running = 0;
  for (const Entry& e : stack_) running += e.entering;
  for (const QPointer<QWidget>& page : leaving_) running += !page.isNull();
  return running;
}

bool Navigator::backKey(QKeyEvent* event) {
  const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
  const bool back = (event->key() == Qt::Key_Escape && mods == Qt::NoModifier) || isAltLeft(event) ||
                    event->key() == Qt::Key_Back;
  if (!back || !canPop()) return false;
  pop();  // as the back control leaves it
  return true;
}

void Navigator::keyPressEvent(QKeyEvent* event) {
  // Keys the focused page left alone come here.
  if (backKey(event)) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void Navigator::resizeEvent(QResizeEvent* event) {
  for (const Entry& e : stack_) {
    if (e.page) e.page->setGeometry(rect());
  }
  for (const QPointer<QWidget>& page : leaving_) {
    if (page) page->setGeometry(rect());
  }
  QWidget::resizeEvent(event);
}

std::shared_ptr<detail::RouteCompletion> Navigator::insert(QWidget* page, RouteStyle style, bool animate) {
  if (!stack_.empty()) {
    Entry& below = stack_.back();
    QWidget* focus = QApplication::focusWidget();
    if (below.page && focus && below.page->isAncestorOf(focus)) below.focusInside = focus;
  }
  auto completion = std::make_shared<detail::RouteCompletion>();
  const bool entering = animate && animated_ && style == RouteStyle::Page && !stack_.empty() && isVisible();
  stack_.push_back(Entry{page, page, style, completion, nullptr, entering});
  page->setParent(this);
  page->setGeometry(rect());
  connect(page, &QObject::destroyed, this, &Navigator::onPageDestroyed);
  restack();
  if (entering) {
    QPointer<Navigator> self(this);
    design::GlassPageTransitionsBuilder::buildTransitions(page, false, [self, page] {
      if (self) self->entered(page);
    });
  }
  page->setFocus(Qt::OtherFocusReason);
  emit stackChanged();
  return completion;
}

void Navigator::endAt(int index, const QVariant& result) {
  const bool wasTop = index == depth() - 1;
  Entry entry = std::move(stack_[index]);
  stack_.erase(stack_.begin() + index);
  if (QWidget* page = entry.page.data()) {
    disconnect(page, nullptr, this, nullptr);
    // An entrance still running stops where it is; the exit starts from there.
    for (auto* a : page->findChildren<QVariantAnimation*>(QString(), Qt::FindDirectChildrenOnly)) a->stop();
    if (wasTop && animated_ && entry.style == RouteStyle::Page && isVisible() && page->isVisible()) {
      page->setAttribute(Qt::WA_TransparentForMouseEvents);
      leaving_.emplace_back(page);
      QPointer<Navigator> self(this);
      design::GlassPageTransitionsBuilder::buildTransitions(page, true, [self, page] {
        page->hide();
        page->deleteLater();
        if (self) self->left();
      });
    } else {
      page->hide();
      // Later: the page may be ending its own route from one of its slots.
      page->deleteLater();
    }
  }
  restack();
  if (wasTop && !stack_.empty()) {
    const Entry& top = stack_.back();
    if (top.focusInside) {
      top.focusInside->setFocus(Qt::OtherFocusReason);
    } else if (top.page) {
      top.page->setFocus(Qt::OtherFocusReason);
    }
  }
  entry.completion->complete(result);
  emit stackChanged();
}

void Navigator::entered(QWidget* page) {
  const int index = indexOf(page);
  if (index < 0) return;
  stack_[index].entering = false;
  restack();
  if (transitionsRunning() == 0) emit transitionsSettled();
}

void Navigator::left() {
  std::erase_if(leaving_, [](const QPointer<QWidget>& p) { return p.isNull() || p->isHidden(); });
  if (transitionsRunning() == 0) emit transitionsSettled();
}

void Navigator::onPageDestroyed(QObject* page) {
  const int index = indexOf(page);
  if (index >= 0) endAt(index, QVariant());
}

void Navigator::restack() {
  // Everything from the topmost covering page upwards is on screen, in stack order.
  // A page still entering lets the one below show through until it is in place.
  int firstShown = 0;
  for (int i = depth() - 1; i >= 0; --i) {
    if (stack_[i].style == RouteStyle::Page && !stack_[i].entering) {
      firstShown = i;
      break;
    }
  }
  for (int i = 0; i < depth(); ++i) {
    QWidget* page = stack_[i].page.data();
    if (!page) continue;
    if (i < firstShown) {
      page->hide();
    } else {
      page->show();
      page->raise();
    }
  }
  for (const QPointer<QWidget>& page : leaving_) {
    if (page) page->raise();
  }
}

int Navigator::indexOf(const QObject* page) const {
  for (int i = 0; i < depth(); ++i) {
    if (stack_[i].raw == page) return i;
  }
  return -1;
}

}  // namespace halvo
