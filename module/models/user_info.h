// The user's profile as cached by the session, with its JSON keys.
#pragma once

#include <QJsonObject>
#include <QString>

namespace halvo {

struct UserInfo {
  QString moruId;
  QString nickname;
  QString flowerName;
  QString avatarEmoji;
  QString avatarUrl;
  int avatarId = 1;
  QString animal;
  QString email;
  QString phone;
  QString city;
  QString status;
  QString createTime;
  QString knowLike;
  QString knowSkill;

  static UserInfo fromJson(const QJsonObject& map, int fallbackAvatarId = 0);
  QJsonObject toJson() const;

  static bool looksLikeImage(const QString& value);
  static QString normaliseImage(const QString& value);
};

}  // namespace halvo
