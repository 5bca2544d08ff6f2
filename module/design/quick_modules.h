// The one catalogue of the feature shortcuts: what the home page offers as quick entries and
// the all-features page lists by group.
#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace halvo::design {

struct QuickModule {
  QString id;
  QString title;
  QString route;
  QColor colour;
  QString group;
  bool enabled = true;
};

class QuickModules {
public:
  // The home page's chosen shortcuts, by module id.
  static constexpr const char* kStoreKey = "home_quick_v1";

  // The 20 entries in display order, built once.
  static const QList<QuickModule>& all();
  static QList<QuickModule> enabledList();
  // Enabled entries whose group equals `group` exactly.
  static QList<QuickModule> byGroup(const QString& group);
  // The enabled entry of `id`; null when the id names none or a disabled one.
  static const QuickModule* enabledById(const QString& id);
};

}  // namespace halvo::design
