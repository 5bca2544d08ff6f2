#include "models/user_info.h"

#include "models/json_read.h"

#include <QRegularExpression>

namespace halvo {

namespace {

QString textAt(const QJsonObject& map, const char* a, const char* b = nullptr) {
  QStringList keys{QLatin1String(a)};
  if (b) keys << QLatin1String(b);
  return json::firstText(map, keys);
}

}  // namespace

bool UserInfo::looksLikeImage(const QString& value) {
  if (value.isEmpty()) return false;
  if (value.startsWith(QLatin1String("http://")) || value.startsWith(QLatin1String("https://")) ||
      value.startsWith(QLatin1String("//")) || value.startsWith(QLatin1String("assets/")) ||
      value.contains(QLatin1Char('/')))
    return true;
  static const QRegularExpression ext(QStringLiteral("\\.(jpg|jpeg|png|gif|webp|bmp|svg)$"),
                                      QRegularExpression::CaseInsensitiveOption);
  return ext.match(value).hasMatch();
}

QString UserInfo::normaliseImage(const QString& value) {
  if (value.startsWith(QLatin1String("http"))) return value;
  static const QRegularExpression preset(QStringLiteral("p([1-4])\\.(jpg|jpeg|png)$"),
                                         QRegularExpression::CaseInsensitiveOption);
  const auto match = preset.match(value);
  if (match.hasMatch()) return QStringLiteral("/images/p%1.jpg").arg(match.captured(1));
  if (value.startsWith(QLatin1Char('/'))) return value;
  return QLatin1Char('/') + value;
}

UserInfo UserInfo::fromJson(const QJsonObject& map, int fallbackAvatarId) {
  UserInfo u;
  u.moruId = textAt(map, "moru_id", "moruId");
  u.nickname = textAt(map, "nickname", "name").trimmed();
  u.flowerName = textAt(map, "flower_name", "flowerName").trimmed();
  if (u.flowerName.isEmpty()) u.flowerName = u.nickname.isEmpty() ? QStringLiteral("沃青春") : u.nickname;

  const QString avatar = textAt(map, "avatar").trimmed();
  u.avatarUrl = textAt(map, "avatar_url", "avatarUrl").trimmed();
  u.avatarEmoji = textAt(map, "avatar_emoji", "avatarEmoji").trimmed();
  if (u.avatarUrl.isEmpty() && !avatar.isEmpty()) {
    if (looksLikeImage(avatar)) {
      u.avatarUrl = normaliseImage(avatar);
    } else if (u.avatarEmoji.isEmpty()) {
      u.avatarEmoji = avatar;
    }
  }

  const int fallback = fallbackAvatarId < 1 ? 1 : fallbackAvatarId;
  const auto id = json::first(map, {QStringLiteral("avatar_id"), QStringLiteral("avatarId")});
  const auto number = id ? json::integer(*id) : std::nullopt;
  u.avatarId = number ? static_cast<int>(*number) : fallback;

  u.animal = textAt(map, "animal");
  u.email = textAt(map, "email");
  u.phone = textAt(map, "phone");
  u.city = textAt(map, "city");
  u.status = textAt(map, "status");
  u.createTime = textAt(map, "create_time", "created_at");
  u.knowLike = textAt(map, "know_like");
  u.knowSkill = textAt(map, "know_skill");
  return u;
}

QJsonObject UserInfo::toJson() const {
  return QJsonObject{{QStringLiteral("moru_id"), moruId},
                     {QStringLiteral("nickname"), nickname},
                     {QStringLiteral("flower_name"), flowerName},
                     {QStringLiteral("avatar_emoji"), avatarEmoji},
                     {QStringLiteral("avatar_url"), avatarUrl},
                     {QStringLiteral("avatar_id"), avatarId},
                     {QStringLiteral("animal"), animal},
                     {QStringLiteral("email"), email},
                     {QStringLiteral("phone"), phone},
                     {QStringLiteral("city"), city},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("create_time"), createTime},
                     {QStringLiteral("know_like"), knowLike},
                     {QStringLiteral("know_skill"), knowSkill}};
}

}  // namespace halvo
