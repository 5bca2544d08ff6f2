// Text typed into the fields of pages that are built anew while the user may come back to them
// (the full window's module pages are, on every entry into the full window): what was typed and
// not sent is kept here by the place of the field's page and the field's hint, and a field shown
// below a view that provides this takes its draft back, once.
//
// A page's place is its route and arguments when it was opened by name (the navigator names it),
// the place the page gave itself otherwise (a record's page: its kind and the record's id), and
// "" for a module's root page. A draft also holds the text the user typed over (the record's own
// text on an edit page): a field takes it back only while it holds that text, so a draft never
// replaces newer text of the record, and a page that fills its fields after a load still gets it.
// In memory only.
#pragma once

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

class QWidget;

namespace halvo::design {

class TextController;

struct FieldDraft {
  QString text;  // what the user typed and did not send
  QString base;  // the text the field held before the user typed
};

class FieldDrafts : public QObject {
public:
  using QObject::QObject;

  // A draft that equals the text it was typed over is no draft: it forgets the place's.
  void keep(const QString& place, const QString& hint, const FieldDraft& draft);
  void forget(const QString& place, const QString& hint) { drafts_.remove(key(place, hint)); }
  std::optional<FieldDraft> find(const QString& place, const QString& hint) const;
  void clear() { drafts_.clear(); }
  bool isEmpty() const { return drafts_.isEmpty(); }

  // Keeps what the user typed into every field attached inside `root` (pages pushed above a
  // module's root included). A field the user has not typed in leaves the draft kept for it as
  // it is (a page that was built and never shown has not taken it back yet); a hint two fields
  // of one place share would not say which one a draft is for, and is left alone.
  void keepFrom(const QWidget* root);

  // The place of a page opened by name.
  static QString routePlace(const QString& route, const QJsonObject& arguments);
  static void setPlace(QWidget* page, const QString& place);
  static bool hasPlace(const QWidget* page);
  // The place of the page `widget` is on ("" when no page above it has one).
  static QString placeOf(const QWidget* widget);

  // `field` shows `controller` under `hint`: from its first show on it takes back the draft kept
  // for it (when the controller holds the text the draft was typed over, also when the page
  // fills the controller later), and keepFrom finds it. Nothing for an empty hint.
  static void attach(QWidget* field, TextController* controller, const QString& hint);

private:
  static QString key(const QString& place, const QString& hint) { return place + QChar(0x1f) + hint; }

  QHash<QString, FieldDraft> drafts_;
};

}  // namespace halvo::design
