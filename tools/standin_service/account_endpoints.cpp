// Sign-in by account and password, registration with an e-mail code, and the password flows.
#include "endpoints.h"
#include "passwords.h"

namespace halvo::standin {

namespace {

constexpr qint64 kCodeLifetimeSeconds = 10 * 60;
const char* const kRegisterPurpose = "register";
const char* const kResetPurpose = "reset";

QString emailOf(const Request& r) { return r.text("email").trimmed(); }

bool looksLikeEmail(const QString& email) { return email.contains(QLatin1Char('@')); }

void issueCode(ServiceContext& ctx, const QString& email, const char* purpose) {
  const QString code = randomDigits(6);
  ctx.db.exec("INSERT INTO email_codes (email, purpose, code, created_at) VALUES (?, ?, ?, ?)",
              {email, QString::fromLatin1(purpose), code, ctx.now()});
  ctx.sendMail(email, QString::fromLatin1(purpose), code);
}

// Only the newest code sent for the address and purpose counts, once, within its lifetime.
bool takeCode(ServiceContext& ctx, const QString& email, const char* purpose, const QString& code) {
  const auto row = ctx.db.one(
      "SELECT id, code, created_at, used FROM email_codes WHERE email = ? AND purpose = ? "
      "ORDER BY id DESC LIMIT 1",
      {email, QString::fromLatin1(purpose)});
  if (!row || row->integer(3) != 0 || ctx.now() - row->integer(2) > kCodeLifetimeSeconds) return false;
  if (row->text(1) != code.trimmed()) return false;
  ctx.db.exec("UPDATE email_codes SET used = 1 WHERE id = ?", {row->integer(0)});
  return true;
}

}  // namespace

void addAccountEndpoints(Router& router, ServiceContext& ctx) {
  router.post("/login", [&ctx](const Request& r) {
    const auto id = users::byAccount(ctx.db, r.text("account"));
    const auto row = id ? ctx.db.one("SELECT password FROM users WHERE moru_id = ?", {*id}) : std::nullopt;
    // The same answer for an unknown account and a wrong password.
    if (!row || !passwordMatches(r.text("password"), row->text(0)))
      return refuse(QStringLiteral("账号或密码错误"));
    return users::signedIn(ctx.db, *id);
  });

  router.post("/send_register_code", [&ctx](const Request& r) {
    const QString email = emailOf(r);
    if (!looksLikeEmail(email)) return refuse(QStringLiteral("请先填写正确的邮箱"));
    if (users::byAccount(ctx.db, email)) return refuse(QStringLiteral("这个邮箱已经注册过了，请直接登录"));
    issueCode(ctx, email, kRegisterPurpose);
    return ok(QJsonObject(), QStringLiteral("验证码已发送"));
  });

  router.post("/register", [&ctx](const Request& r) {
    const QString email = emailOf(r);
    const QString password = r.text("password");
    const QString nickname = r.text("nickname").trimmed();
    const QString code = r.text("code").trimmed();
    // The nickname is optional: the app's registration page sends an empty one when none was typed.
    if (email.isEmpty() || password.isEmpty() || code.isEmpty())
      return refuse(QStringLiteral("请把信息填完整"));
    if (!looksLikeEmail(email)) return refuse(QStringLiteral("请先填写正确的邮箱"));
    if (users::byAccount(ctx.db, email)) return refuse(QStringLiteral("这个邮箱已经注册过了，请直接登录"));
    if (!takeCode(ctx, email, kRegisterPurpose, code))
      return refuse(QStringLiteral("验证码不对或已过期，请重新获取"));
    const qint64 id =
        users::create(ctx.db, email, password, nickname, QStringLiteral("沃青春"), ctx.nowText());
    addWelcomeNotifications(ctx, id);
    return ok(QJsonObject{{QStringLiteral("moru_id"), QString::number(id)},
                          {QStringLiteral("status"), QStringLiteral("approved")}},
              QStringLiteral("注册成功"));
  });

  router.post("/send_reset_code", [&ctx](const Request& r) {
    const QString email = emailOf(r);
    if (!looksLikeEmail(email)) return refuse(QStringLiteral("请先填写正确的邮箱"));
    // The same answer whether or not the address has an account; only an account gets mail.
    if (users::byAccount(ctx.db, email)) issueCode(ctx, email, kResetPurpose);
    return ok(QJsonObject(), QStringLiteral("如果这个邮箱注册过，验证码已发送"));
  });

  router.post("/reset_password", [&ctx](const Request& r) {
    const QString email = emailOf(r);
    const QString password = r.text("new_password");
    if (email.isEmpty() || password.isEmpty() || r.text("code").trimmed().isEmpty()) {
      return refuse(QStringLiteral("请把信息填完整"));
    }
    const auto id = users::byAccount(ctx.db, email);
    if (!id || !takeCode(ctx, email, kResetPurpose, r.text("code"))) {
      return refuse(QStringLiteral("验证码不对或已过期，请重新获取"));
    }
    ctx.db.exec("UPDATE users SET password = ? WHERE moru_id = ?", {hashPassword(password), *id});
    return ok(QJsonObject(), QStringLiteral("密码已重置"));
  });

  router.post("/change_password", [&ctx](const Request& r) {
    const auto id = users::ofRequest(ctx.db, r);
    if (!id) return unknownUser();
    const QString password = r.text("new_password");
    if (password.isEmpty()) return refuse(QStringLiteral("请填写新密码"));
    const auto row = ctx.db.one("SELECT password FROM users WHERE moru_id = ?", {*id});
    if (!passwordMatches(r.text("old_password"), row->text(0))) return refuse(QStringLiteral("原密码不对"));
    ctx.db.exec("UPDATE users SET password = ? WHERE moru_id = ?", {hashPassword(password), *id});
    return ok(QJsonObject(), QStringLiteral("密码已修改"));
  });

  router.post("/refresh_login", [&ctx](const Request& r) {
    // An account that is gone is told with an accepted reply of another code, which ends the
    // session on the app's side.
    if (!users::ofRequest(ctx.db, r)) {
      return okTop(QJsonObject{{QStringLiteral("code"), 200}, {QStringLiteral("data"), QJsonObject()}},
                   QStringLiteral("登录已失效，请重新登录"));
    }
    return ok(QJsonObject{{QStringLiteral("moru_id"), r.text("moru_id").trimmed()}});
  });
}

}  // namespace halvo::standin
