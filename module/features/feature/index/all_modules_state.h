// The feature index's state ("全部功能"): the pinned module ids kept under the home page's
// quick-module store key, the star that pins or unpins a module, the short banner after a star
// tap, and the search over module titles.
#pragma once

#include <QObject>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

#include "design/quick_modules.h"

namespace halvo {
class Clock;
class PeriodicTimer;
class StorageService;
namespace design {
class TextController;
}
}  // namespace halvo

namespace halvo::feature {

class AllModulesPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kBannerMs = 1400;

  // Group names in display order.
  static const QStringList& groups();
  // The glyph drawn for a module id ("feature" for ids without one of their own).
  static QString glyphKind(const QString& id);
  // The ids of a stored value: every element's text form of a JSON list, empty ones left out;
  // anything else gives none.
  static QStringList decodeIds(const QString& stored);

  AllModulesPageState(StorageService* storage, Clock* clock, QObject* parent = nullptr);
  ~AllModulesPageState() override;

  design::TextController* search;
  QStringList starred;
  QString bannerText;
  bool bannerShown = false;

  void loadStarred();
  void toggleStar(const design::QuickModule& module);
  bool isStarred(const QString& id) const { return starred.contains(id); }
  // The trimmed, lower-cased search text.
  QString query() const;
  // A group's enabled modules, filtered by the search text when there is one.
  QList<design::QuickModule> groupVisible(const QString& group) const;
  // Every enabled module whose title holds the search text, in table order.
  QList<design::QuickModule> searchResults() const;
  std::function<void()> haptic;
  int pendingHides() const { return int(hides_.size()); }

signals:
  void changed();

private:
  bool matches(const design::QuickModule& m, const QString& q) const;
  StorageService* storage_;
  Clock* clock_;
  std::map<int, std::unique_ptr<PeriodicTimer>> hides_;
  int nextHide_ = 0;
};

}  // namespace halvo::feature
