// The page a route opens while its real page is not built yet: a plain page that says so in our
// own words, titled with the module's name as the window's catalogue shows it (or the product's
// name for a page outside the catalogue), with the arguments the route read (as plain text) and
// a back button.
#pragma once

#include <QJsonObject>
#include <QString>
#include <QWidget>

namespace halvo {

class PlaceholderPage : public QWidget {
  Q_OBJECT

public:
  static constexpr const char* kNotBuiltText = "这个页面还在制作中";

  PlaceholderPage(const QString& pageName, const QString& routeName, const QJsonObject& readArguments,
                  QWidget* parent = nullptr);

  QString pageName() const { return pageName_; }
  QString routeName() const { return routeName_; }
  // What the route read from its argument map, under the reader's field names.
  QJsonObject readArguments() const { return readArguments_; }
  // The title the page shows: the catalogue's name of the module whose page `pageName` stands
  // in for, or "禾沃笺匣" for a page no module opens as its own.
  static QString titleFor(const QString& pageName);
  // The line under the "not built yet" words, naming the module when there is one.
  static QString hintFor(const QString& pageName);

private:
  QString pageName_;
  QString routeName_;
  QJsonObject readArguments_;
};

}  // namespace halvo
