// The bottle page's modal pieces: the vote sheet (the option, an optional opinion, "确认投票"),
// the sheet of the top bar's menu, and the dialog that shows the AI summary.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

#include "core/async/task.h"
#include "features/drift/drift_records.h"

class QWidget;

namespace halvo::drift {

// Completes with the opinion typed (maybe empty) when "确认投票" is pressed, none when the sheet
// was dismissed.
Task<std::optional<QString>> showVoteSheet(QWidget* context, DriftOption option);

struct MenuEntry {
  QString value;
  QString label;
  bool danger = false;
};
// Completes with the value of the entry chosen, none when dismissed.
Task<std::optional<QString>> showMenuSheet(QWidget* context, QList<MenuEntry> entries);

// A dialog with a title, a scrolling plain-text body and one "知道了" button.
Task<> showTextDialog(QWidget* context, QString title, QString body);

}  // namespace halvo::drift
