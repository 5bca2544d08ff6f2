// The two forms with which the user writes to the platform: the harbour (a topic, what is on the
// user's mind and an optional contact) and the volunteer application (a kind of work and an
// introduction). One shape: pick a chip, write at least a minimum length, send, confirm.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "core/async/task.h"
#include "widgets/reflection_common.h"

namespace halvo::design {
class TextController;
}

namespace halvo::feature {

struct LetterFormKind {
  QStringList chips;  // the first is selected at start
  int minLength;      // of the trimmed text, in UTF-16 code units
  QString tooShort;   // the toast when it is shorter
  QString sent;       // the toast after a success
  bool harbour;       // harbour: a contact input and the composed content
};

const LetterFormKind& harbourForm();
const LetterFormKind& volunteerForm();

// The harbour's content: "【topic】", a line break and the text; then, when the trimmed contact
// is not empty, a line break, "联系方式：" and the contact.
QString harbourContent(const QString& topic, const QString& text, const QString& contact);

class LetterFormState : public QObject {
  Q_OBJECT
public:
  LetterFormState(const LetterFormKind& kind, reflection::PageHooks hooks, QObject* parent = nullptr);

  const LetterFormKind& kind() const { return kind_; }
  QString choice;  // the selected chip
  design::TextController* textInput;
  design::TextController* contactInput;  // harbour only (unused otherwise)
  bool busy = false;

  void select(const QString& chip);
  // Never raises; ignored while a request runs.
  Task<> submit();

signals:
  void changed();

private:
  const LetterFormKind& kind_;
  reflection::PageHooks hooks_;
};

}  // namespace halvo::feature
