// Signals between parts of the desktop program that do not hold each other.
//
// DesktopBus carries four revision counters: whoever saves a diary, to-do or ledger record
// outside the full window, or asks for, triggers or answers a letter on the letters home, bumps
// one, and the full shell, which listens, refreshes the modules that show those records. The
// pages of the full window tell it their writes as `RecordsWritten` (services/records_written.h):
// the bump names the page that wrote, so the shell leaves that page's own module as it is.
//
// The three request notifiers let the controller ask the full shell to select a module, open the
// awareness settings or play the ball-to-window morph even before the shell exists: a request
// waits in its notifier until the shell takes it. They are process-wide, made on first use.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>
#include <utility>

#include "services/records_written.h"

namespace halvo {

namespace design {
class FieldDrafts;
}

class DesktopBus : public RecordsWritten {
  Q_OBJECT

public:
  explicit DesktopBus(QObject* parent = nullptr);

  int diaryRevision() const { return diaryRevision_; }
  int todoRevision() const { return todoRevision_; }
  int ledgerRevision() const { return ledgerRevision_; }
  int lettersRevision() const { return lettersRevision_; }

  void bumpDiary();
  void bumpTodo();
  void bumpLedger();
  void bumpLetters();
  // A page's write: the matching bump, with `writer` naming the page while the listeners hear it.
  void recordsWritten(RecordKind kind, const QObject* by) override;
  const QObject* writer() const { return writer_; }

  // The mode the letters home was left in (ask or trigger), whose it is: a question typed in the
  // ask mode is kept with the home's other fields (fieldDrafts) and needs its mode to be shown
  // again. The full window is built anew on every entry (from the ball, the note, ...); the next
  // one's home starts from this. In memory only, and setting it tells no one (it is no record
  // saved).
  struct HomeDraft {
    QString user;
    int mode = 1;
  };
  const HomeDraft& homeDraft() const { return homeDraft_; }
  void keepHomeDraft(HomeDraft draft) { homeDraft_ = std::move(draft); }
  // What was typed into the fields of one module's page in the full window and not sent, for
  // the next full window (design/field_drafts.h); one user's at a time: asking for another
  // user's forgets all the drafts kept.
  design::FieldDrafts* fieldDrafts(const QString& user, const QString& module);
  void forgetFieldDrafts();
  // The module the last full window showed, whose it was: the next full window (after a trip to
  // the capture panel, the note or the ball) opens on it again. Another user's is never given.
  void keepShownModule(const QString& user, const QString& module) { shownModule_ = {user, module}; }
  QString shownModule(const QString& user) const {
    return !user.isEmpty() && shownModule_.first == user ? shownModule_.second : QString();
  }

signals:
  void changed();

private:
  int diaryRevision_ = 0;
  int todoRevision_ = 0;
  int ledgerRevision_ = 0;
  int lettersRevision_ = 0;
  const QObject* writer_ = nullptr;
  HomeDraft homeDraft_;
  QString draftsUser_;
  std::pair<QString, QString> shownModule_;
  QHash<QString, design::FieldDrafts*> fieldDrafts_;
};

// One waiting request: a value or none. Listeners hear `changed` on every change of the value,
// setting it back to none included, and never for a set that changes nothing.
template <typename T>
class DesktopRequest;

class DesktopRequestSignals : public QObject {
  Q_OBJECT
signals:
  void changed();
};

template <typename T>
class DesktopRequest : public DesktopRequestSignals {
public:
  const std::optional<T>& value() const { return value_; }
  void set(std::optional<T> value) {
    if (value == value_) return;
    value_ = std::move(value);
    emit changed();
  }

private:
  std::optional<T> value_;
};

// The process-wide notifiers.
DesktopRequest<QString>& desktopModuleRequest();
DesktopRequest<int>& desktopAwarenessRequest();
DesktopRequest<int>& desktopMorphRequest();

// Puts a module id in the module request; its consumer reads the id and sets the notifier back
// to none itself.
void requestDesktopModule(const QString& id);
// The next request number into the awareness / morph request, so every request tells the
// listeners, also while an earlier one still waits.
void requestDesktopAwareness();
void requestDesktopMorph();
// False when no request waits; else sets the notifier back to none and answers true.
bool takeDesktopAwareness();
bool takeDesktopMorph();

// Back to none for all three (and the counters to 0); for tests, which share one process.
void resetDesktopRequests();

}  // namespace halvo
