// Sign-in by QR code: the service hands out a code and a session id, the user scans it with
// WeChat and confirms in the mini program, and the dialog polls the session every 3 seconds
// until it is confirmed (then signs in with the token), expires, or the dialog closes.
#pragma once

#include <QImage>
#include <QJsonObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

#include "core/async/task.h"

class QLabel;
class QStackedWidget;

namespace halvo {
class Clock;
class PeriodicTimer;
}  // namespace halvo

namespace halvo::design {
class GlassDialog;
class PaperText;
}  // namespace halvo::design

namespace halvo::desktop {

class GateButton;

class WechatLoginDialog : public QWidget {
  Q_OBJECT
public:
  using QrcodeAction = std::function<Task<QJsonObject>()>;
  using PollAction = std::function<Task<QJsonObject>(QString sessionId)>;
  using TokenAction = std::function<Task<>(QString token)>;

  static constexpr int kPollMs = 3000;
  // An unconfirmed code is given up after the answer to this many polls plus one.
  static constexpr int kMaxPolls = 30;
  // Polls that fail this many times in a row end the polling as well: the code is then shown
  // as expired and can be made anew.
  static constexpr int kMaxFailedPolls = 5;
  static constexpr double kMaxWidth = 380;
  static constexpr const char* kNoEndpointMessage = "后端还没上线扫码接口，请稍后再试";

  WechatLoginDialog(QrcodeAction qrcode, PollAction poll, TokenAction onToken, Clock* clock,
                    QWidget* parent = nullptr);
  ~WechatLoginDialog() override;

  // Opens the dialog over the window of `context` and asks for a code.
  static WechatLoginDialog* open(QWidget* context, QrcodeAction qrcode, PollAction poll, TokenAction onToken,
                                 Clock* clock);

  bool loading() const { return loading_; }
  QString error() const { return error_; }
  QString sessionId() const { return sessionId_; }
  QString qrUrl() const { return qrUrl_; }
  QString status() const { return status_; }
  bool polling() const { return timer_ != nullptr; }
  bool finishing() const { return finishing_; }
  int pollCount() const { return pollCount_; }
  int answeredPolls() const { return answeredPolls_; }  // answers and failures handled
  bool closed() const { return closed_; }
  QString statusText() const;

  GateButton* retryButton() const { return retry_; }
  GateButton* renewButton() const { return renew_; }
  GateButton* cancelButton() const { return cancel_; }

  void requestCode();
  // Closes the dialog (and its glass layer when it has one); polling stops.
  void closeDialog();

private:
  void attach(design::GlassDialog* host);
  void startPolling();
  void refresh();
  void showPicture(const QImage& image);
  static Task<> fetchCode(QPointer<WechatLoginDialog> self);
  static Task<> pollOnce(QPointer<WechatLoginDialog> self);
  static Task<> finish(QPointer<WechatLoginDialog> self, QString token);
  static bool gone(const QPointer<WechatLoginDialog>& self) { return !self || self->closed_; }

  QrcodeAction qrcode_;
  PollAction poll_;
  TokenAction onToken_;
  Clock* clock_;
  QPointer<design::GlassDialog> host_;

  bool loading_ = true;
  QString error_;
  QString sessionId_;
  QString qrUrl_;
  QString status_ = QStringLiteral("waiting");
  std::unique_ptr<PeriodicTimer> timer_;
  bool finishing_ = false;
  int pollCount_ = 0;
  int failedPolls_ = 0;
  int answeredPolls_ = 0;
  int generation_ = 0;  // bumped by every new code, so answers about an old one are dropped
  bool closed_ = false;

  QStackedWidget* box_;
  QWidget* spinnerPage_;
  QWidget* errorPage_;
  design::PaperText* errorText_;
  GateButton* retry_;
  QWidget* picturePage_;
  QLabel* picture_;
  QWidget* statusRow_;
  QWidget* statusSpinner_;
  design::PaperText* statusLabel_;
  GateButton* renew_;
  GateButton* cancel_;
};

}  // namespace halvo::desktop
