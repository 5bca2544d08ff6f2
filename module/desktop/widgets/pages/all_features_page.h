// The "全部功能" module of the full window: every module as a tile, grouped and searchable; a tap
// opens the module, and a star (on every module but "me") pins it to the home shortcuts.
#pragma once

#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QString>

#include <functional>

#include "desktop/shell/desktop_full_shell_state.h"

class QLineEdit;
class QLabel;

namespace halvo {
class DesktopSettings;
}

namespace halvo::desktop {

struct FeatureSection {
  QString group;
  QList<FeatureEntry> entries;
};

class AllFeaturesPage : public QScrollArea {
  Q_OBJECT
public:
  static const QStringList& groups();  // display order
  // Entries whose "title group subtitle id" contains the trimmed, lower-cased query; all of them
  // for an empty query; in the order given.
  static QList<FeatureEntry> hits(const QList<FeatureEntry>& entries, const QString& query);
  // The hits by group, in display order; empty groups and unknown groups are left out.
  static QList<FeatureSection> sectionsOf(const QList<FeatureEntry>& hits);
  static int columnsFor(double width);
  static double aspectFor(int columns) { return columns == 1 ? 4.4 : 2.35; }
  static constexpr int kGap = 10;

  AllFeaturesPage(QList<FeatureEntry> entries, std::function<void(const QString&)> onOpen,
                  QWidget* parent = nullptr);

  QString query() const { return query_; }
  void setQuery(const QString& text);
  QLineEdit* searchField() const { return search_; }
  // The tiles on screen, in order, and their star buttons (none for entries without a star).
  QList<QWidget*> tiles() const { return tiles_; }
  QWidget* starOf(const QString& id) const;
  QStringList headings() const;
  bool showsNoHits() const;
  void toggleStar(const QString& id);

protected:
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

private:
  void rebuild();
  void relayout();
  void attachSettings();

  QList<FeatureEntry> entries_;
  std::function<void(const QString&)> onOpen_;
  QPointer<DesktopSettings> settings_;
  QString query_;
  bool dark_ = false;
  QWidget* content_;
  QWidget* titleBar_;
  QLineEdit* search_;
  QWidget* clear_;
  QLabel* empty_;
  QList<QWidget*> headingViews_;
  QList<QList<QWidget*>> sectionTiles_;
  QList<QWidget*> tiles_;
};

}  // namespace halvo::desktop
