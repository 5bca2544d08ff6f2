// One message-centre notification.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace halvo {

struct AppNotification {
  qint64 id = 0;
  QString notifyId;
  QString type;
  QString title;
  QString content;
  bool isRead = false;
  QString createdAt;
  QString relatedId;

  // `id` is a number, or numeric text read as that number; anything else gives 0, so one odd
  // record never makes the whole message centre fail to load.
  static AppNotification fromJson(const QJsonObject& map);
  // Every map element of the list; elements that are not maps are skipped.
  static QList<AppNotification> listFromJson(const QJsonArray& list);
  AppNotification copyWith(bool read) const {
    AppNotification copy = *this;
    copy.isRead = read;
    return copy;
  }
};

}  // namespace halvo
