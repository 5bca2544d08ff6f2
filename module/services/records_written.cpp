#include "services/records_written.h"

#include "core/provider.h"

namespace halvo {

void tellRecordsWritten(const QWidget* from, RecordKind kind) {
  if (auto* listener = Provider::of<RecordsWritten>(from)) listener->recordsWritten(kind, from);
}

}  // namespace halvo
