// What the reflection pages (review, growth, context, story, tag guide) share: reading loosely
// typed replies, the hooks a page state talks to the world through, and the page frame that
// rebuilds its paper scaffold from the state.
#pragma once

#include <QColor>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>

#include "core/async/task.h"
#include "design/paper_scaffold.h"
#include "widgets/keyed_slot.h"
#include "widgets/tipcase_views.h"

namespace halvo {
class Api;
}

namespace halvo::reflection {

// ---- Reading replies

// The reply's "data" when it is a map, else an empty map.
QJsonObject dataOf(const QJsonObject& reply);
// The value's text form (numbers as written, booleans as "true"/"false"); `fallback` for an
// absent or null value.
QString textForm(const QJsonValue& value, const QString& fallback = QString());
// The first of `keys` that is present and not null, in text form; `fallback` when none is.
QString firstText(const QJsonObject& map, const QStringList& keys, const QString& fallback = QString());
// What a failure shows: the service's message, else the error's text without a leading
// "Exception: ".
QString errorText(const std::exception& e);

// A reply whose value has the wrong JSON kind where a number is required.
class WrongKind : public std::runtime_error {
public:
  explicit WrongKind(const QString& key);
};
// The number under `key`: none when absent or null; WrongKind when it is present but not a
// number (a text "12" is not silently a number).
std::optional<double> numberAt(const QJsonObject& map, const QString& key);

// ---- Hooks

// What a page state asks of the world: the service, the user number read at each use, the
// messages and opening a page by route name (completing with its result when it closes).
struct PageHooks {
  std::function<Api*()> api;
  std::function<QString()> moruId;
  std::function<void(const QString&)> toast;
  std::function<void(const QString&)> success;
  std::function<Task<QVariant>(QString route, QJsonObject args)> open;

  void say(const QString& text) const {
    if (toast) toast(text);
  }
  void cheer(const QString& text) const {
    if (success) success(text);
  }
  Task<QVariant> openRoute(QString route, QJsonObject args = {}) const;
};

// The hooks of a page in the app: the session found above `page`, AppUi's messages and the
// navigator that holds the page.
PageHooks hooksOf(QWidget* page);

// ---- Page frame

// A page drawn as one PaperScaffold that is built anew from the state on every change; the
// scroll position survives the rebuild. The old scaffold goes later, since the tap that changed
// the state may still be running inside it.
class ScaffoldPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  using tipcase::LetterPage::LetterPage;
  design::PaperScaffold* scaffold() const { return scaffold_; }

protected:
  void setScaffold(QWidget* body, design::PaperScaffoldOptions options);
  void firstShown() override {}
  void paintEvent(QPaintEvent* event) override;

private:
  QPointer<design::PaperScaffold> scaffold_;
};

using halvo::KeyedSlot;

// A column of views without margins (null entries are skipped) and a hairline rule.
QWidget* column(const QList<QWidget*>& items, int spacing = 10);
QWidget* hairline();
// An envelope card in `tone` without seal.
QWidget* toneCard(QWidget* child, const QColor& tone, const QString& title = QString(),
                  const QString& summary = QString(), bool holes = false);

}  // namespace halvo::reflection
