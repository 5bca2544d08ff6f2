// Sign-in by QR code. The real flow needs a phone and the mini program; here a session waits
// until someone advances it (POST /_standin/wx_login/advance), which stands for scanning and
// confirming on the phone. Sessions live in memory only: they last a few minutes.
#include "endpoints.h"
#include "passwords.h"

#include <QCryptographicHash>

#include <map>
#include <memory>

namespace halvo::standin {

namespace {

constexpr qint64 kSessionLifetimeSeconds = 5 * 60;
constexpr qint64 kRedeemSeconds = 2 * kSessionLifetimeSeconds;
constexpr int kQrModules = 29;
constexpr int kQrModulePixels = 6;

struct QrSession {
  QString status = QStringLiteral("waiting");  // waiting, scanned, confirmed, expired
  qint64 createdAt = 0;
  qint64 moruId = 0;  // once confirmed
  QString token;      // the one-time sign-in code handed out once confirmed
  bool redeemed = false;
  qint64 order = 0;
};

struct QrSessions {
  std::map<QString, QrSession> byId;
  qint64 counter = 0;

  // Expires an unconfirmed session past its lifetime.
  QrSession* find(const QString& id, qint64 now) {
    const auto it = byId.find(id);
    if (it == byId.end()) return nullptr;
    QrSession& s = it->second;
    if ((s.status == QLatin1String("waiting") || s.status == QLatin1String("scanned")) &&
        now - s.createdAt > kSessionLifetimeSeconds) {
      s.status = QStringLiteral("expired");
    }
    return &s;
  }

  // Sessions past any use (a confirmed token is honoured for twice the lifetime).
  void forgetOld(qint64 now) {
    std::erase_if(byId, [now](const auto& entry) { return now - entry.second.createdAt > kRedeemSeconds; });
  }

  // The newest session still waiting or scanned.
  QString newestOpen(qint64 now) {
    QString best;
    qint64 bestOrder = -1;
    for (auto& [id, s] : byId) {
      find(id, now);
      if ((s.status == QLatin1String("waiting") || s.status == QLatin1String("scanned")) &&
          s.order > bestOrder) {
        best = id;
        bestOrder = s.order;
      }
    }
    return best;
  }
};

// A QR-like picture for the session (finder squares and a pattern from the id), as a 24-bit
// BMP that every image reader opens. Nobody scans it: the stand-in is advanced by hand.
std::string qrPicture(const QString& sessionId) {
  const QByteArray seed = QCryptographicHash::hash(sessionId.toUtf8(), QCryptographicHash::Sha256);
  auto dark = [&](int x, int y) {
    auto inFinder = [](int fx, int fy, int x, int y) {
      const int dx = x - fx, dy = y - fy;
      if (dx < 0 || dy < 0 || dx > 6 || dy > 6) return -1;
      const int ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
      return ring == 1 ? 0 : 1;
    };
    for (const auto& [fx, fy] :
         {std::pair{0, 0}, std::pair{kQrModules - 7, 0}, std::pair{0, kQrModules - 7}}) {
      const int f = inFinder(fx, fy, x, y);
      if (f >= 0) return f == 1;
    }
    const int bit = (y * kQrModules + x) % (seed.size() * 8);
    return ((static_cast<unsigned char>(seed[bit / 8]) >> (bit % 8)) & 1) != 0;
  };
  const int quiet = 2;
  const int side = (kQrModules + 2 * quiet) * kQrModulePixels;
  const int rowBytes = (side * 3 + 3) & ~3;
  const uint32_t pixelBytes = static_cast<uint32_t>(rowBytes * side);
  std::string out(54 + pixelBytes, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, 54 + pixelBytes);
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(side));
  put32(22, static_cast<uint32_t>(side));
  out[26] = 1;   // planes
  out[28] = 24;  // bits per pixel
  put32(34, pixelBytes);
  for (int row = 0; row < side; ++row) {
    const int y = side - 1 - row;  // rows are stored bottom-up
    for (int x = 0; x < side; ++x) {
      const int mx = x / kQrModulePixels - quiet, my = y / kQrModulePixels - quiet;
      const bool on = mx >= 0 && my >= 0 && mx < kQrModules && my < kQrModules && dark(mx, my);
      const char v = on ? 0 : static_cast<char>(0xFF);
      const size_t at = 54 + static_cast<size_t>(row * rowBytes + x * 3);
      out[at] = out[at + 1] = out[at + 2] = v;
    }
  }
  return out;
}

const QString kPicturePrefix = QStringLiteral("/_standin/qr/");

}  // namespace

void addQrLoginEndpoints(Router& router, ServiceContext& ctx) {
  auto sessions = std::make_shared<QrSessions>();

  router.post("/wx_login/qrcode", [&ctx, sessions](const Request&) {
    sessions->forgetOld(ctx.now());
    const QString id = randomHex(16);
    QrSession s;
    s.createdAt = ctx.now();
    s.order = ++sessions->counter;
    sessions->byId.emplace(id, s);
    ctx.log.event(QStringLiteral("qr_session"),
                  QJsonObject{{QStringLiteral("session_id"), id}, {QStringLiteral("status"), s.status}});
    if (ctx.say) {
      ctx.say(QStringLiteral("QR sign-in waiting: POST %1%2/wx_login/advance {\"status\":\"confirmed\"}")
                  .arg(ctx.baseUrl, QString::fromLatin1(kAdminPrefix)));
    }
    return ok(QJsonObject{
        {QStringLiteral("session_id"), id},
        {QStringLiteral("qrcode_url"), ctx.baseUrl + kPicturePrefix + id + QStringLiteral(".bmp")},
        {QStringLiteral("expires_in"), kSessionLifetimeSeconds}});
  });

  router.post("/wx_login/poll", [&ctx, sessions](const Request& r) {
    const QrSession* s = sessions->find(r.text("session_id").trimmed(), ctx.now());
    // A session the stand-in does not know (or no longer knows, after a restart) can never be
    // confirmed: tell the app it expired so it offers a new code.
    if (!s) return ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}});
    QJsonObject data{{QStringLiteral("status"), s->status}};
    if (s->status == QLatin1String("confirmed")) data.insert(QStringLiteral("token"), s->token);
    return ok(data);
  });

  router.post("/wx_login", [&ctx, sessions](const Request& r) {
    const QString code = r.text("code").trimmed();
    if (!code.isEmpty()) {
      for (auto& [id, s] : sessions->byId) {
        if (s.status == QLatin1String("confirmed") && !s.redeemed && s.token == code &&
            ctx.now() - s.createdAt <= kRedeemSeconds && users::exists(ctx.db, s.moruId)) {
          s.redeemed = true;
          return users::signedIn(ctx.db, s.moruId);
        }
      }
    }
    return refuse(QStringLiteral("登录码无效或已过期，请回小程序重新生成"));
  });

  router.getUnder(kPicturePrefix.toStdString(), [sessions](const Request& r) {
    QString id = QString::fromStdString(r.path).mid(kPicturePrefix.size());
    if (id.endsWith(QLatin1String(".bmp"))) id.chop(4);
    if (!sessions->byId.count(id)) {
      Reply missing = refuse(QStringLiteral("二维码不存在"), 404);
      missing.status = 404;
      return missing;
    }
    return fileReply("image/bmp", qrPicture(id));
  });

  // Stands for the phone: {"status": "scanned" | "confirmed" | "expired", "session_id"?,
  // "account"?}. Without a session id the newest open session moves; a confirmation signs in
  // the given account (e-mail or user number), else the demo account.
  router.post(std::string(kAdminPrefix) + "/wx_login/advance", [&ctx, sessions](const Request& r) {
    const QString status = r.text("status").trimmed();
    if (status != QLatin1String("scanned") && status != QLatin1String("confirmed") &&
        status != QLatin1String("expired")) {
      return refuse(QStringLiteral("status must be scanned, confirmed or expired"), 400);
    }
    QString id = r.text("session_id").trimmed();
    if (id.isEmpty()) id = sessions->newestOpen(ctx.now());
    QrSession* s = sessions->find(id, ctx.now());
    if (!s) return refuse(QStringLiteral("no such QR session"), 404);
    if (s->status == QLatin1String("confirmed") || s->status == QLatin1String("expired")) {
      return refuse(QStringLiteral("the QR session is already %1").arg(s->status), 409);
    }
    if (status == QLatin1String("confirmed")) {
      const QString account = r.text("account").trimmed();
      const std::optional<qint64> user =
          account.isEmpty() ? std::optional<qint64>(ctx.demoMoruId) : users::byAccount(ctx.db, account);
      if (!user) return refuse(QStringLiteral("no such account"), 404);
      s->moruId = *user;
      s->token = randomHex(24);
    }
    s->status = status;
    ctx.log.event(QStringLiteral("qr_session"),
                  QJsonObject{{QStringLiteral("session_id"), id}, {QStringLiteral("status"), status}});
    return ok(QJsonObject{{QStringLiteral("session_id"), id}, {QStringLiteral("status"), status}});
  });
}

}  // namespace halvo::standin
