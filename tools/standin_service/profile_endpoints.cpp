// The user's profile, avatar uploads and changing the bound e-mail address with a mailed code.
#include "endpoints.h"
#include "passwords.h"

#include <QJsonValue>

namespace halvo::standin {

namespace {

// The largest picture the app uploads (it refuses larger ones before sending).
constexpr qsizetype kMaxAvatarBytes = 2 * 1024 * 1024;
const QString kAvatarPrefix = QStringLiteral("/files/avatars/");

// The profile fields /update_user_info may change, each with its own fixed statement. The
// e-mail address (it signs in) and the status are not among them.
struct EditableField {
  const char* key;
  const char* sql;
  bool integer;
};
const EditableField kEditable[] = {
    {"nickname", "UPDATE users SET nickname = ? WHERE moru_id = ?", false},
    {"flower_name", "UPDATE users SET flower_name = ? WHERE moru_id = ?", false},
    {"avatar", "UPDATE users SET avatar = ? WHERE moru_id = ?", false},
    {"avatar_emoji", "UPDATE users SET avatar_emoji = ? WHERE moru_id = ?", false},
    {"avatar_url", "UPDATE users SET avatar_url = ? WHERE moru_id = ?", false},
    {"avatar_id", "UPDATE users SET avatar_id = ? WHERE moru_id = ?", true},
    {"animal", "UPDATE users SET animal = ? WHERE moru_id = ?", false},
    {"phone", "UPDATE users SET phone = ? WHERE moru_id = ?", false},
    {"city", "UPDATE users SET city = ? WHERE moru_id = ?", false},
    {"know_like", "UPDATE users SET know_like = ? WHERE moru_id = ?", false},
    {"know_skill", "UPDATE users SET know_skill = ? WHERE moru_id = ?", false},
};

QString mimeOf(const QByteArray& bytes) {
  if (bytes.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("image/png");
  if (bytes.startsWith("\xFF\xD8\xFF")) return QStringLiteral("image/jpeg");
  if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a")) return QStringLiteral("image/gif");
  if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") return QStringLiteral("image/webp");
  if (bytes.startsWith("BM")) return QStringLiteral("image/bmp");
  return QStringLiteral("application/octet-stream");
}

// A code for a new address lives ten minutes and counts once.
constexpr qint64 kEmailCodeLifetimeSeconds = 600;
const QString kChangeEmailPurpose = QStringLiteral("change_email");

bool plausibleEmail(const QString& email) {
  const qsizetype at = email.indexOf(QLatin1Char('@'));
  return at > 0 && at < email.size() - 1 && !email.contains(QLatin1Char(' '));
}

}  // namespace

void addProfileEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/get_user_info", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    return ok(users::profile(ctx.db, *id));
  });

  router.post("/update_user_info", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    // Check every value first, so a bad one changes nothing.
    for (const EditableField& f : kEditable) {
      if (f.integer && r.fields.contains(QLatin1String(f.key)) && !r.integer(f.key)) {
        return refuse(QStringLiteral("%1 应为整数").arg(QLatin1String(f.key)));
      }
    }
    for (const EditableField& f : kEditable) {
      if (!r.fields.contains(QLatin1String(f.key))) continue;
      const QVariant value = f.integer ? QVariant(*r.integer(f.key)) : QVariant(r.text(f.key).trimmed());
      ctx.db.exec(f.sql, {value, *id});
    }
    return ok(users::profile(ctx.db, *id), QStringLiteral("保存成功"));
  });

  router.post("/upload_avatar", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const auto decoded =
        QByteArray::fromBase64Encoding(r.text("image").toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty()) return refuse(QStringLiteral("图片没有读出来，请换一张"));
    if (decoded.decoded.size() > kMaxAvatarBytes)
      return refuse(QStringLiteral("图片太大了，换一张 2MB 以内的"));
    const QString name = randomHex(12);
    ctx.db.exec("INSERT INTO avatars (id, moru_id, mime, bytes, created_at) VALUES (?, ?, ?, ?, ?)",
                {name, *id, mimeOf(decoded.decoded), decoded.decoded, ctx.nowText()});
    const QString url = ctx.baseUrl + kAvatarPrefix + name;
    return okTop(QJsonObject{{QStringLiteral("url"), url},
                             {QStringLiteral("data"), QJsonObject{{QStringLiteral("url"), url}}}},
                 QStringLiteral("上传成功"));
  });

  router.post("/send_email_verify_code", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString email = r.text("email").trimmed();
    if (!plausibleEmail(email)) return refuse(QStringLiteral("请先填写正确的邮箱"));
    const auto owner = users::byAccount(ctx.db, email);
    if (owner && *owner != *id) return refuse(QStringLiteral("这个邮箱已经被其他账号绑定"));
    const QString code = randomDigits(6);
    ctx.db.exec("INSERT INTO email_codes (email, purpose, code, created_at) VALUES (?, ?, ?, ?)",
                {email, kChangeEmailPurpose, code, ctx.now()});
    ctx.sendMail(email, kChangeEmailPurpose, code);
    return ok(QJsonObject(), QStringLiteral("验证码已发送"));
  });

  router.post("/update_email", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString email = r.text("email").trimmed();
    const QString code = r.text("verify_code").trimmed();
    if (!plausibleEmail(email) || code.isEmpty()) return refuse(QStringLiteral("邮箱和验证码都要填"));
    // Only the newest code sent to the address counts, once, within its lifetime.
    const auto row = ctx.db.one(
        "SELECT id, code, created_at, used FROM email_codes WHERE email = ? AND purpose = ? ORDER BY id DESC "
        "LIMIT 1",
        {email, kChangeEmailPurpose});
    if (!row || row->integer(3) != 0 || ctx.now() - row->integer(2) > kEmailCodeLifetimeSeconds ||
        row->text(1) != code)
      return refuse(QStringLiteral("验证码不对或已过期，请重新获取"));
    const auto owner = users::byAccount(ctx.db, email);
    if (owner && *owner != *id) return refuse(QStringLiteral("这个邮箱已经被其他账号绑定"));
    ctx.db.exec("UPDATE email_codes SET used = 1 WHERE id = ?", {row->integer(0)});
    ctx.db.exec("UPDATE users SET email = ? WHERE moru_id = ?", {email, *id});
    return ok(users::profile(ctx.db, *id), QStringLiteral("邮箱已更新"));
  });

  router.getUnder(kAvatarPrefix.toStdString(), [&ctx](const Request& r) {
    const QString name = QString::fromStdString(r.path).mid(kAvatarPrefix.size());
    const auto row = ctx.db.one("SELECT mime, bytes FROM avatars WHERE id = ?", {name});
    if (!row) {
      Reply missing = refuse(QStringLiteral("图片不存在"), 404);
      missing.status = 404;
      return missing;
    }
    return fileReply(row->text(0).toStdString(), row->blob(1).toStdString());
  });
}

}  // namespace halvo::standin
