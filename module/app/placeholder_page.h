// The page a route opens while its real page is not built yet: a plain page that says so,
// names the page and shows the arguments the route read (as plain text), with a back button.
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

private:
  QString pageName_;
  QString routeName_;
  QJsonObject readArguments_;
};

}  // namespace halvo
