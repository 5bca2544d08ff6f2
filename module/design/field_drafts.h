// Text typed into the fields of views that are built anew while the user may come back to them
// (the full window's module pages are, on every entry into the full window): what was typed and
// not sent is kept here by each field's hint, and a field shown below a view that provides this
// takes its text back once, when it is still empty. In memory only.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace halvo::design {

class FieldDrafts : public QObject {
public:
  using QObject::QObject;

  // An empty text forgets the hint's draft.
  void keep(const QString& hint, const QString& text) {
    if (text.isEmpty())
      texts_.remove(hint);
    else
      texts_.insert(hint, text);
  }
  // The draft for the hint, handed over once ("" when there is none).
  QString take(const QString& hint) { return texts_.take(hint); }
  void clear() { texts_.clear(); }

private:
  QHash<QString, QString> texts_;
};

}  // namespace halvo::design
