#include "desktop/gates/wechat_login_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/loaders.h"
#include "design/paper_text.h"
#include "desktop/gates/gate_icon.h"
#include "desktop/gates/gate_kit.h"
#include "widgets/network_image.h"

namespace halvo::desktop {

using design::PaletteRole;
using design::PaperText;
using design::ts;

namespace {

const QColor kWechatGreen(0x07, 0xC1, 0x60);

QJsonObject dataOrSelf(const QJsonObject& reply) {
  const QJsonValue data = reply.value(QStringLiteral("data"));
  return data.isObject() ? data.toObject() : reply;
}

QString textOf(const QJsonObject& o, const QString& key) {
  const QJsonValue v = o.value(key);
  if (v.isString()) return v.toString();
  if (v.isDouble()) return QString::number(v.toDouble(), 'g', 17);
  return QString();
}

// The white box that holds the code: rounded, with a thin border.
class CodeBox : public QWidget {
public:
  explicit CodeBox(QWidget* parent) : QWidget(parent) { setFixedSize(172, 172); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 0, 0, 30), 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
};

// The small green rounded square with the WeChat mark.
class WechatBadge : public QWidget {
public:
  explicit WechatBadge(QWidget* parent) : QWidget(parent) { setFixedSize(28, 28); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kWechatGreen);
    p.drawRoundedRect(rect(), 8, 8);
    GateIcon::paint(p, GateIcon::Kind::WeChat, QRectF(rect()).adjusted(5, 5, -5, -5), Qt::white);
  }
};

QImage decodeDataUrl(const QString& url) {
  // Only an inline picture ("data:image/...;base64,...") is read here; nothing is fetched.
  const int comma = url.indexOf(QLatin1Char(','));
  if (!url.startsWith(QLatin1String("data:image/")) || comma < 0) return {};
  if (!url.left(comma).endsWith(QLatin1String(";base64"))) return {};
  return QImage::fromData(QByteArray::fromBase64(url.mid(comma + 1).toLatin1()));
}

}  // namespace

WechatLoginDialog::WechatLoginDialog(QrcodeAction qrcode, PollAction poll, TokenAction onToken, Clock* clock,
                                     QWidget* parent)
    : QWidget(parent),
      qrcode_(std::move(qrcode)),
      poll_(std::move(poll)),
      onToken_(std::move(onToken)),
      clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("wechatLoginDialog"));
  setMaximumWidth(static_cast<int>(kMaxWidth));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(22, 20, 22, 12);
  col->setSpacing(0);

  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(10);
  titleRow->addWidget(new WechatBadge(this));
  auto* title = new PaperText(QStringLiteral("微信登录"), ts(QColor(), 17, 700), this);
  title->setRole(PaletteRole::InkStrong);
  titleRow->addWidget(title, 1);
  col->addLayout(titleRow);
  col->addSpacing(14);

  auto* lead = new PaperText(QStringLiteral("用微信扫一扫，在小程序里确认登录"), ts(QColor(), 13.5), this);
  lead->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignCenter).setWrap(true);
  col->addWidget(lead);
  col->addSpacing(14);

  auto* box = new CodeBox(this);
  box_ = new QStackedWidget(box);
  box_->setGeometry(6, 6, 160, 160);
  spinnerPage_ = new QWidget;
  auto* sp = new QVBoxLayout(spinnerPage_);
  sp->addWidget(new design::LoadingDots(kWechatGreen, 8, spinnerPage_), 0, Qt::AlignCenter);
  errorPage_ = new QWidget;
  auto* ep = new QVBoxLayout(errorPage_);
  ep->setSpacing(10);
  ep->addStretch();
  errorText_ = new PaperText(QString(), ts(QColor(0x55, 0x55, 0x55), 12.5), errorPage_);
  errorText_->setObjectName(QStringLiteral("qrError"));
  errorText_->setAlignment(Qt::AlignCenter).setWrap(true);
  ep->addWidget(errorText_);
  retry_ = new GateButton(
      QStringLiteral("重新获取"), GateButton::Look::Outlined, [](const QWidget*) { return kWechatGreen; },
      errorPage_);
  retry_->setFontSize(12.5);
  retry_->setFixedHeight(32);
  retry_->setIcon(QIcon());
  ep->addWidget(retry_, 0, Qt::AlignHCenter);
  ep->addStretch();
  picturePage_ = new QWidget;
  auto* pp = new QVBoxLayout(picturePage_);
  pp->setContentsMargins(0, 0, 0, 0);
  picture_ = new QLabel(picturePage_);
  picture_->setObjectName(QStringLiteral("qrPicture"));
  picture_->setTextFormat(Qt::PlainText);
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setWordWrap(true);
  picture_->setStyleSheet(QStringLiteral("color:#555555;font-size:12.5px;background:transparent;"));
  pp->addWidget(picture_);
  box_->addWidget(spinnerPage_);
  box_->addWidget(errorPage_);
  box_->addWidget(picturePage_);
  col->addWidget(box, 0, Qt::AlignHCenter);
  col->addSpacing(14);

  statusRow_ = new QWidget(this);
  auto* sr = new QHBoxLayout(statusRow_);
  sr->setContentsMargins(0, 0, 0, 0);
  sr->setSpacing(6);
  sr->addStretch();
  statusSpinner_ = new design::LoadingDots(kWechatGreen, 5, statusRow_);
  sr->addWidget(statusSpinner_);
  statusLabel_ = new PaperText(QString(), ts(QColor(), 13), statusRow_);
  statusLabel_->setObjectName(QStringLiteral("qrStatus"));
  statusLabel_->setRole(PaletteRole::Ink);
  sr->addWidget(statusLabel_);
  renew_ = new GateButton(
      QStringLiteral("点这里重新生成"), GateButton::Look::Link, [](const QWidget*) { return kWechatGreen; },
      statusRow_);
  renew_->setFontSize(13);
  sr->addWidget(renew_);
  sr->addStretch();
  statusRow_->setFixedHeight(24);
  col->addWidget(statusRow_);
  col->addSpacing(10);

  auto* note =
      new PaperText(QStringLiteral("二维码几分钟内有效；确认后这台电脑会记住你。"), ts(QColor(), 12), this);
  note->setRole(PaletteRole::InkFaint).setAlignment(Qt::AlignCenter).setWrap(true);
  col->addWidget(note);
  col->addSpacing(8);

  auto* actions = new QHBoxLayout();
  actions->addStretch();
  cancel_ = new GateButton(QStringLiteral("取消"), GateButton::Look::Text, {}, this);
  cancel_->setFixedHeight(34);
  actions->addWidget(cancel_);
  col->addLayout(actions);

  connect(retry_, &QPushButton::clicked, this, [this] { requestCode(); });
  connect(renew_, &QPushButton::clicked, this, [this] { requestCode(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { closeDialog(); });
  refresh();
}

WechatLoginDialog::~WechatLoginDialog() {
  closed_ = true;
  timer_.reset();
}

WechatLoginDialog* WechatLoginDialog::open(QWidget* context, QrcodeAction qrcode, PollAction poll,
                                           TokenAction onToken, Clock* clock) {
  WechatLoginDialog* made = nullptr;
  design::GlassDialog* host = design::openGlassDialog(
      context,
      [&](design::GlassDialog*) {
        made = new WechatLoginDialog(std::move(qrcode), std::move(poll), std::move(onToken), clock);
        return made;
      },
      kMaxWidth, true);
  if (!made) return nullptr;
  made->attach(host);
  made->requestCode();
  return made;
}

void WechatLoginDialog::attach(design::GlassDialog* host) {
  host_ = host;
  if (host) {
    // However the layer closes (cancel, a tap outside, Escape), polling ends with it.
    connect(host, &design::GlassDialog::finished, this, [this] {
      closed_ = true;
      timer_.reset();
    });
  }
}

void WechatLoginDialog::closeDialog() {
  closed_ = true;
  timer_.reset();
  if (host_) host_->close();
}

QString WechatLoginDialog::statusText() const {
  if (status_ == QLatin1String("waiting")) return QStringLiteral("等待扫码…");
  if (status_ == QLatin1String("scanned")) return QStringLiteral("手机已确认，正在登录…");
  if (status_ == QLatin1String("confirmed")) return QStringLiteral("登录成功，正在进入…");
  if (status_ == QLatin1String("expired")) return QStringLiteral("二维码已过期，");
  return QString();
}

void WechatLoginDialog::refresh() {
  if (loading_) {
    box_->setCurrentWidget(spinnerPage_);
  } else if (!error_.isEmpty()) {
    errorText_->setText(error_);
    box_->setCurrentWidget(errorPage_);
  } else {
    box_->setCurrentWidget(picturePage_);
  }
  const QString text = statusText();
  statusLabel_->setText(text);
  statusSpinner_->setVisible(status_ == QLatin1String("scanned"));
  renew_->setVisible(status_ == QLatin1String("expired"));
  statusLabel_->setVisible(!text.isEmpty());
}

void WechatLoginDialog::showPicture(const QImage& image) {
  if (image.isNull()) {
    picture_->setPixmap(QPixmap());
    picture_->setText(QStringLiteral("二维码加载失败，请重新获取"));
    return;
  }
  picture_->setText(QString());
  picture_->setPixmap(
      QPixmap::fromImage(image.scaled(156, 156, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void WechatLoginDialog::requestCode() {
  if (closed_) return;
  fetchCode(this);
}

Task<> WechatLoginDialog::fetchCode(QPointer<WechatLoginDialog> self) {
  self->timer_.reset();
  const int generation = ++self->generation_;
  self->loading_ = true;
  self->error_.clear();
  self->status_ = QStringLiteral("waiting");
  self->refresh();
  QString failure;
  try {
    QrcodeAction action = self->qrcode_;
    const QJsonObject reply = dataOrSelf(co_await action());
    if (gone(self) || generation != self->generation_) co_return;
    QString sessionId = textOf(reply, QStringLiteral("session_id"));
    if (sessionId.isEmpty()) sessionId = textOf(reply, QStringLiteral("sessionId"));
    const QString qrUrl = textOf(reply, QStringLiteral("qrcode_url"));
    if (sessionId.isEmpty() || qrUrl.isEmpty()) throw ApiException(QString::fromUtf8(kNoEndpointMessage));
    self->sessionId_ = sessionId;
    self->qrUrl_ = qrUrl;
    self->loading_ = false;
    self->picture_->setPixmap(QPixmap());
    self->picture_->setText(QString());
    self->refresh();
    const QUrl url(qrUrl);
    if (qrUrl.startsWith(QLatin1String("data:"))) {
      self->showPicture(decodeDataUrl(qrUrl));
    } else {
      QPointer<WechatLoginDialog> target = self;
      NetworkImageLoader::instance().load(url, self.data(), [target, generation](const QImage& image) {
        if (target && target->generation_ == generation) target->showPicture(image);
      });
    }
    self->startPolling();
    co_return;
  } catch (const ApiException& e) {
    failure = e.message();
  } catch (...) {
    failure = QStringLiteral("二维码生成失败");
  }
  if (gone(self) || generation != self->generation_) co_return;
  self->loading_ = false;
  self->error_ = failure;
  self->refresh();
}

void WechatLoginDialog::startPolling() {
  timer_.reset();
  pollCount_ = 0;
  failedPolls_ = 0;
  QPointer<WechatLoginDialog> self = this;
  timer_ = clock_->startPeriodic(std::chrono::milliseconds(kPollMs), [self] {
    if (!gone(self)) pollOnce(self);
  });
}

Task<> WechatLoginDialog::pollOnce(QPointer<WechatLoginDialog> self) {
  if (gone(self) || self->sessionId_.isEmpty()) co_return;
  ++self->pollCount_;
  const int generation = self->generation_;
  try {
    PollAction action = self->poll_;
    const QJsonObject reply = dataOrSelf(co_await action(self->sessionId_));
    if (gone(self) || generation != self->generation_ || !self->timer_) co_return;
    ++self->answeredPolls_;
    self->failedPolls_ = 0;
    QString status = textOf(reply, QStringLiteral("status"));
    if (status.isEmpty()) status = QStringLiteral("waiting");
    self->status_ = status;
    self->refresh();
    if (status == QLatin1String("confirmed")) {
      self->timer_.reset();
      finish(self, textOf(reply, QStringLiteral("token")));
    } else if (status == QLatin1String("expired") || self->pollCount_ > kMaxPolls) {
      self->timer_.reset();
      self->status_ = QStringLiteral("expired");
      self->refresh();
    }
  } catch (...) {
    // A failed poll is tried again at the next tick; a run of them gives the code up, since
    // the session cannot be reached and polling on would only repeat the failure.
    if (gone(self) || generation != self->generation_ || !self->timer_) co_return;
    ++self->answeredPolls_;
    if (++self->failedPolls_ >= kMaxFailedPolls) {
      self->timer_.reset();
      self->status_ = QStringLiteral("expired");
      self->refresh();
    }
  }
}

Task<> WechatLoginDialog::finish(QPointer<WechatLoginDialog> self, QString token) {
  if (self->finishing_) co_return;
  self->finishing_ = true;
  QString failure;
  try {
    if (token.isEmpty()) throw ApiException(QStringLiteral("登录凭证无效，请重新扫码"));
    TokenAction action = self->onToken_;
    co_await action(token);
    if (gone(self)) co_return;
    self->closeDialog();
    AppUi::success(QStringLiteral("登录成功"));
    co_return;
  } catch (const ApiException& e) {
    failure = e.message();
  } catch (...) {
    failure = QStringLiteral("登录失败，请重试");
  }
  if (gone(self)) co_return;
  self->finishing_ = false;
  self->status_ = QStringLiteral("expired");
  self->refresh();
  AppUi::toast(failure);
}

}  // namespace halvo::desktop
