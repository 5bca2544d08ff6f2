#include "design/field_drafts.h"

#include <QEvent>
#include <QJsonDocument>
#include <QPointer>
#include <QWidget>

#include "core/provider.h"
#include "design/paper_field.h"

namespace halvo::design {

namespace {

constexpr const char* kPlaceProperty = "halvoDraftPlace";
const QString kHookName = QStringLiteral("halvoFieldDraft");

// Sits on an attached field: asks for the field's draft from its first show on, each time the
// page sets the field's text, until the user types or the draft is back.
class DraftHook : public QObject {
public:
  DraftHook(QWidget* field, TextController* controller, QString hint)
      : QObject(field), field_(field), controller_(controller), hint_(std::move(hint)) {
    setObjectName(kHookName);
    field->installEventFilter(this);
    QObject::connect(controller, &TextController::textChanged, this, [this] {
      if (shown_) take();
    });
  }

  QWidget* field() const { return field_; }
  TextController* controller() const { return controller_; }
  const QString& hint() const { return hint_; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == field_ && event->type() == QEvent::Show && !shown_) {
      shown_ = true;
      take();
    }
    return false;
  }

private:
  void take() {
    if (taken_ || !controller_ || controller_->edited()) return;
    auto* drafts = Provider::of<FieldDrafts>(field_);
    if (!drafts) return;
    const QString place = FieldDrafts::placeOf(field_);
    const std::optional<FieldDraft> draft = drafts->find(place, hint_);
    if (!draft || controller_->text() != draft->base) return;
    taken_ = true;
    drafts->forget(place, hint_);
    controller_->restore(*draft);
  }

  QWidget* field_;
  QPointer<TextController> controller_;
  QString hint_;
  bool shown_ = false;
  bool taken_ = false;
};

}  // namespace

void FieldDrafts::keep(const QString& place, const QString& hint, const FieldDraft& draft) {
  if (draft.text == draft.base)
    forget(place, hint);
  else
    drafts_.insert(key(place, hint), draft);
}

std::optional<FieldDraft> FieldDrafts::find(const QString& place, const QString& hint) const {
  const auto it = drafts_.constFind(key(place, hint));
  if (it == drafts_.cend()) return std::nullopt;
  return *it;
}

void FieldDrafts::keepFrom(const QWidget* root) {
  if (!root) return;
  QList<const DraftHook*> hooks;
  QHash<QString, int> perKey;
  QHash<const DraftHook*, QString> places;
  for (const QObject* object : root->findChildren<QObject*>(kHookName)) {
    const auto* hook = static_cast<const DraftHook*>(object);
    if (!hook->controller()) continue;
    const QString place = placeOf(hook->field());
    hooks << hook;
    places.insert(hook, place);
    ++perKey[key(place, hook->hint())];
  }
  for (const DraftHook* hook : std::as_const(hooks)) {
    const QString& place = places.value(hook);
    if (perKey.value(key(place, hook->hint())) != 1) continue;
    // Without what a send on its way took from it (a sent text is not a draft).
    if (const std::optional<FieldDraft> draft = hook->controller()->draft()) keep(place, hook->hint(), *draft);
  }
}

QString FieldDrafts::routePlace(const QString& route, const QJsonObject& arguments) {
  if (arguments.isEmpty()) return route;
  return route + QLatin1Char('?') + QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact));
}

void FieldDrafts::setPlace(QWidget* page, const QString& place) {
  if (page) page->setProperty(kPlaceProperty, place);
}

bool FieldDrafts::hasPlace(const QWidget* page) { return page && page->property(kPlaceProperty).isValid(); }

QString FieldDrafts::placeOf(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget()) {
    const QVariant place = w->property(kPlaceProperty);
    if (place.isValid()) return place.toString();
  }
  return QString();
}

void FieldDrafts::attach(QWidget* field, TextController* controller, const QString& hint) {
  if (!field || !controller || hint.isEmpty()) return;
  new DraftHook(field, controller, hint);
}

}  // namespace halvo::design
