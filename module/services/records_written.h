// What a page says after it changed records that other views of the program show: a diary saved
// in the diary module is listed in the vault and counted on the letters home; to-dos added from a
// letter belong to the to-do module. The desktop program provides a listener above its pages (its
// bus, which reloads the modules that show those records); the mobile pages have none, and
// telling nobody does nothing.
#pragma once

#include <QObject>

namespace halvo {

enum class RecordKind { Diary, Todo, Ledger, Letters };

class RecordsWritten : public QObject {
  Q_OBJECT

public:
  using QObject::QObject;
  // `by` (the page that wrote) shows its own write already: the listener need not reload it.
  virtual void recordsWritten(RecordKind kind, const QObject* by) = 0;
};

// Tells the listener provided above `from`, when there is one.
void tellRecordsWritten(const QWidget* from, RecordKind kind);

}  // namespace halvo
