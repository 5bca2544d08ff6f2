// The desktop's first screens in their states: the consent page, the sign-in gate on both
// tabs, the QR dialog from loading to expired, and the avatar picker.
#include <QAbstractButton>
#include <QBuffer>
#include <QImage>
#include <QJsonObject>
#include <QLineEdit>
#include <QPainter>

#include "core/async/signal.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "design/paper_field.h"
#include "desktop/gates/desktop_auth_gate.h"
#include "desktop/gates/desktop_consent_page.h"
#include "desktop/gates/gate_kit.h"
#include "desktop/gates/wechat_login_dialog.h"
#include "desktop/shell/desktop_avatar_picker.h"
#include "gallery_views.h"

namespace halvo::gallery {

using desktop::DesktopAuthGate;
using desktop::DesktopConsentPage;
using desktop::WechatLoginDialog;

namespace {

ManualClock& galleryClock() {
  static ManualClock clock;
  return clock;
}

// A QR-like picture for the dialog's code box.
QString sampleCode() {
  QImage img(29, 29, QImage::Format_RGB32);
  img.fill(Qt::white);
  for (int y = 0; y < 29; ++y)
    for (int x = 0; x < 29; ++x)
      if (((x * 7 + y * 13) ^ (x * y)) % 3 == 0) img.setPixel(x, y, qRgb(0, 0, 0));
  QPainter p(&img);
  for (QPoint c : {QPoint(0, 0), QPoint(22, 0), QPoint(0, 22)}) {
    p.fillRect(QRect(c, QSize(7, 7)), Qt::black);
    p.fillRect(QRect(c + QPoint(1, 1), QSize(5, 5)), Qt::white);
    p.fillRect(QRect(c + QPoint(2, 2), QSize(3, 3)), Qt::black);
  }
  p.end();
  img = img.scaled(174, 174);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// A dialog whose code request and polls answer at once with the given texts.
QWidget* wechatDialog(bool failCode, QString pollStatus) {
  auto* dialog = new WechatLoginDialog(
      [failCode]() -> Task<QJsonObject> {
        if (failCode) throw ApiException(QStringLiteral("网络不太好，稍后再试"));
        co_return QJsonObject{{QStringLiteral("session_id"), QStringLiteral("s")},
                              {QStringLiteral("qrcode_url"), sampleCode()}};
      },
      [pollStatus](QString) -> Task<QJsonObject> {
        co_return QJsonObject{{QStringLiteral("status"), pollStatus}};
      },
      [](QString) -> Task<> { co_return; }, &galleryClock());
  dialog->setFixedWidth(380);
  return dialog;
}

}  // namespace

QList<Entry> entriesDesktop() {
  QList<Entry> list;
  auto e = [](const QString& name, QSize size, std::function<QWidget*()> build,
              std::function<void(QWidget*)> prepare = {}) {
    return Entry{name, size, std::move(build), std::move(prepare)};
  };
  list << e("desktop-consent", QSize(900, 860),
            [] { return new DesktopConsentPage([]() -> Task<> { co_return; }); });
  list << e(
      "desktop-consent-busy", QSize(900, 860),
      [] {
        // The agree action waits for a change that never comes, so the page stays busy.
        auto* latch = new design::TextController;
        auto* page = new DesktopConsentPage(
            [latch]() -> Task<> { co_await awaitSignal(latch, &design::TextController::textChanged); });
        latch->setParent(page);
        return page;
      },
      [](QWidget* view) { static_cast<DesktopConsentPage*>(view)->agreeButton()->click(); });
  list << e("desktop-gate-signin", QSize(900, 760),
            [] { return new DesktopAuthGate(nullptr, &galleryClock()); });
  list << e(
      "desktop-gate-register", QSize(900, 760), [] { return new DesktopAuthGate(nullptr, &galleryClock()); },
      [](QWidget* view) {
        auto* gate = static_cast<DesktopAuthGate*>(view);
        gate->registerTab()->click();
        gate->accountField()->lineEdit()->setText(QStringLiteral("me@halvo.cn"));
        gate->passwordField()->lineEdit()->setText(QStringLiteral("secret"));
      });
  struct QrState {
    const char* name;
    bool failCode;
    const char* status;
    int ticks;
  };
  for (const QrState s : {QrState{"waiting", false, "waiting", 0}, QrState{"scanned", false, "scanned", 1},
                          QrState{"expired", false, "expired", 1}, QrState{"error", true, "waiting", 0}}) {
    list << e(
        QStringLiteral("desktop-wechat-") + QLatin1String(s.name), QSize(460, 520),
        [s] { return wechatDialog(s.failCode, QString::fromLatin1(s.status)); },
        [s](QWidget* view) {
          static_cast<WechatLoginDialog*>(view)->requestCode();
          for (int i = 0; i < s.ticks; ++i)
            galleryClock().advance(std::chrono::milliseconds(WechatLoginDialog::kPollMs));
        });
  }
  list << e(
      "desktop-avatar-picker", QSize(620, 460), [] { return new QWidget; },
      [](QWidget* view) { desktop::showDesktopAvatarPicker(view); });
  return list;
}

}  // namespace halvo::gallery
