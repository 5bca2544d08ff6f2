#include "desktop/gates/desktop_auth_gate.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/network/api.h"
#include "core/network/api_exception.h"
#include "core/platform/clock.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/paper_field.h"
#include "design/paper_text.h"
#include "desktop/gates/gate_icon.h"
#include "desktop/gates/gate_kit.h"
#include "desktop/gates/wechat_login_dialog.h"
#include "services/auth_service.h"

namespace halvo::desktop {

using design::PaletteRole;
using design::PaperField;
using design::PaperFieldOptions;
using design::PaperText;
using design::TextController;
using design::ts;

// One of the two tabs: bold with a 2-pixel accent underline while active.
class GateTab : public QAbstractButton {
public:
  GateTab(const QString& text, QWidget* parent) : QAbstractButton(parent) {
    setText(text);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(40);
    // Reached with Tab, not taken by a click (a click chooses the tab and leaves the keyboard
    // where it was).
    setFocusPolicy(Qt::TabFocus);
  }

protected:
  // Enter chooses the tab as Space does.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      if (!event->isAutoRepeat()) click();
      event->accept();
      return;
    }
    QAbstractButton::keyPressEvent(event);
  }
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (hasFocus()) {
      // The keyboard's place: a soft wash with a ring in the accent.
      p.setPen(QPen(pal.accentText, 1.5));
      QColor wash = pal.accent;
      wash.setAlphaF(0.08f);
      p.setBrush(wash);
      p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -6), 8, 8);
    }
    QFont f = font();
    f.setPixelSize(15);
    f.setBold(isChecked());
    p.setFont(f);
    p.setPen(isChecked() ? pal.inkStrong : pal.textRole(design::PaletteRole::InkFaint));
    p.drawText(rect().adjusted(0, 0, 0, -4), Qt::AlignCenter, text());
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? pal.accent : pal.hairline);
    const double h = isChecked() ? 2 : 1;
    p.drawRect(QRectF(0, height() - h, width(), h));
  }
};

namespace {

// The card the form sits on.
class GateCard : public QWidget {
public:
  explicit GateCard(QWidget* parent) : QWidget(parent) {}

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(pal.border, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
  }
};

QHBoxLayout* rowOf(PaperField* field) { return qobject_cast<QHBoxLayout*>(field->layout()); }

PaperField* fieldWithIcon(TextController* text, PaperFieldOptions options, GateIcon::Kind icon,
                          QWidget* parent, const char* name) {
  auto* field = new PaperField(text, std::move(options), parent);
  field->setObjectName(QLatin1String(name));
  if (QHBoxLayout* row = rowOf(field)) {
    row->insertWidget(0, new GateIcon(icon, 18, std::nullopt, field));
    row->insertSpacing(1, 8);
  }
  return field;
}

QString messageOf(std::exception_ptr error, const char* fallback) {
  try {
    std::rethrow_exception(error);
  } catch (const ApiException& e) {
    return e.message();
  } catch (...) {
    return QString::fromUtf8(fallback);
  }
}

}  // namespace

DesktopAuthGate::DesktopAuthGate(QWidget* parent, Clock* clock)
    : QWidget(parent), clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("desktopAuthGate"));
  account_ = new TextController(QString(), this);
  password_ = new TextController(QString(), this);
  nickname_ = new TextController(QString(), this);
  code_ = new TextController(QString(), this);

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* page = new GatePage(kCardWidth, this);
  outer->addWidget(page);
  auto* card = new GateCard(page->columnHost());
  card->setFixedWidth(kCardWidth);
  page->column()->addWidget(card, 0, Qt::AlignHCenter);
  auto* col = new QVBoxLayout(card);
  col->setContentsMargins(28, 26, 28, 22);
  col->setSpacing(0);

  auto* header = new QHBoxLayout();
  header->setSpacing(10);
  header->addStretch();
  header->addWidget(new design::BrandMark(40, 12, card));
  auto* name = new PaperText(QStringLiteral("禾沃笺匣"), ts(QColor(), 20, 800), card);
  name->setRole(PaletteRole::InkStrong);
  header->addWidget(name);
  header->addStretch();
  col->addLayout(header);
  col->addSpacing(20);

  auto* tabs = new QHBoxLayout();
  tabs->setSpacing(0);
  tabs_[0] = new GateTab(QStringLiteral("登录"), card);
  tabs_[1] = new GateTab(QStringLiteral("注册"), card);
  for (int i = 0; i < 2; ++i) {
    tabs->addWidget(tabs_[i], 1);
    connect(tabs_[i], &QAbstractButton::clicked, this, [this, i] { selectTab(i); });
  }
  col->addLayout(tabs);
  col->addSpacing(18);

  auto submitOnSignInTab = [this](const QString&) {
    if (tab_ == 0) signIn();
  };
  PaperFieldOptions accountOptions;
  accountOptions.keyboardType = design::InputType::Email;
  accountOptions.onSubmitted = submitOnSignInTab;
  accountField_ = fieldWithIcon(account_, accountOptions, GateIcon::Kind::Mail, card, "accountField");
  col->addWidget(accountField_);
  col->addSpacing(12);

  // Registration only: the e-mail code and the nickname, hidden with their gaps on sign-in.
  registerBox_ = new QWidget(card);
  auto* reg = new QVBoxLayout(registerBox_);
  reg->setContentsMargins(0, 0, 0, 0);
  reg->setSpacing(0);
  PaperFieldOptions codeOptions;
  codeOptions.hint = QStringLiteral("邮箱验证码");
  codeField_ = fieldWithIcon(code_, codeOptions, GateIcon::Kind::Key, registerBox_, "codeField");
  codeButton_ = new GateButton(QStringLiteral("获取验证码"), GateButton::Look::Text, {}, codeField_);
  codeButton_->setObjectName(QStringLiteral("codeButton"));
  codeButton_->setFontSize(13);
  rowOf(codeField_)->addWidget(codeButton_);
  connect(codeButton_, &QPushButton::clicked, this, [this] { requestCode(); });
  reg->addWidget(codeField_);
  reg->addSpacing(12);

  PaperFieldOptions nicknameOptions;
  nicknameOptions.hint = QStringLiteral("昵称");
  nicknameField_ =
      fieldWithIcon(nickname_, nicknameOptions, GateIcon::Kind::Person, registerBox_, "nicknameField");
  reg->addWidget(nicknameField_);
  reg->addSpacing(12);
  col->addWidget(registerBox_);

  PaperFieldOptions passwordOptions;
  passwordOptions.hint = QStringLiteral("密码");
  passwordOptions.obscure = true;
  passwordOptions.onSubmitted = submitOnSignInTab;
  passwordField_ = fieldWithIcon(password_, passwordOptions, GateIcon::Kind::Lock, card, "passwordField");
  eye_ = new GateButton(QString(), GateButton::Look::Text, {}, passwordField_);
  eye_->setObjectName(QStringLiteral("eyeButton"));
  eye_->setFixedSize(30, 30);
  eyeIcon_ = new GateIcon(GateIcon::Kind::EyeOff, 18, std::nullopt, eye_);
  eyeIcon_->move(6, 6);
  rowOf(passwordField_)->addWidget(eye_);
  connect(eye_, &QPushButton::clicked, this, [this] { setObscure(!obscure_); });
  col->addWidget(passwordField_);
  col->addSpacing(20);

  main_ = new GateButton(QStringLiteral("登录"), GateButton::Look::Filled, {}, card);
  main_->setObjectName(QStringLiteral("mainButton"));
  main_->setFixedHeight(46);
  connect(main_, &QPushButton::clicked, this, [this] {
    if (tab_ == 0) {
      signIn();
    } else {
      registerAccount();
    }
  });
  col->addWidget(main_);
  col->addSpacing(12);

  const QColor wechatGreen(0x07, 0xC1, 0x60);
  wechat_ = new GateButton(
      QStringLiteral("微信登录"), GateButton::Look::Outlined,
      [wechatGreen](const QWidget*) { return wechatGreen; }, card);
  wechat_->setObjectName(QStringLiteral("wechatButton"));
  wechat_->setFixedHeight(44);
  wechat_->setIcon(GateIcon::icon(GateIcon::Kind::WeChat, wechatGreen, 18));
  wechat_->setIconSize(QSize(18, 18));
  connect(wechat_, &QPushButton::clicked, this, [this] { openWechat(); });
  col->addWidget(wechat_);
  col->addSpacing(18);

  footer_ = new QWidget(card);
  auto* foot = new QHBoxLayout(footer_);
  foot->setContentsMargins(0, 0, 0, 0);
  foot->setSpacing(0);
  foot->addStretch();
  auto plain = [this](const QString& t) {
    auto* label = new PaperText(t, ts(QColor(), 12), footer_);
    label->setRole(PaletteRole::InkFaint);
    return label;
  };
  auto link = [this](const QString& t, const QString& path) {
    auto* b = new GateButton(t, GateButton::Look::Link, {}, footer_);
    b->setFontSize(12);
    connect(b, &QPushButton::clicked, this, [path] { openSiteLink(path, false); });
    return b;
  };
  foot->addWidget(plain(QStringLiteral("登录即表示同意")));
  foot->addWidget(link(QStringLiteral("《隐私政策》"), QStringLiteral("/privacy")));
  foot->addWidget(plain(QStringLiteral("与")));
  foot->addWidget(link(QStringLiteral("《用户协议》"), QStringLiteral("/terms")));
  foot->addStretch();
  col->addWidget(footer_);

  refresh();
}

DesktopAuthGate::~DesktopAuthGate() {
  countdownTimer_.reset();
  if (dialog_) dialog_->closeDialog();
}

QAbstractButton* DesktopAuthGate::signInTab() const { return tabs_[0]; }
QAbstractButton* DesktopAuthGate::registerTab() const { return tabs_[1]; }

AuthService* DesktopAuthGate::auth() const { return Provider::of<AuthService>(this); }

void DesktopAuthGate::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (prefilled_) return;
  prefilled_ = true;
  AuthService* service = auth();
  if (service && service->storage()) {
    const QString last = service->storage()->getString(QString::fromLatin1(kLastAccountKey));
    if (!last.isEmpty() && account_->text().isEmpty()) account_->setText(last);
  }
  // The keyboard starts in the form, where typing goes: the account field, or the password when
  // the last account is filled in already. Nothing had it after a sign-out (the page that held
  // it is gone), and typing went nowhere.
  QWidget* first = account_->text().isEmpty() ? accountField_->lineEdit() : passwordField_->lineEdit();
  first->setFocus(Qt::OtherFocusReason);
}

void DesktopAuthGate::selectTab(int tab) {
  tab_ = tab == 1 ? 1 : 0;
  obscure_ = true;
  refresh();
}

void DesktopAuthGate::setBusy(bool busy) {
  busy_ = busy;
  refresh();
}

void DesktopAuthGate::setObscure(bool obscure) {
  obscure_ = obscure;
  refresh();
}

void DesktopAuthGate::refresh() {
  const bool signInTab = tab_ == 0;
  for (int i = 0; i < 2; ++i) tabs_[i]->setChecked(i == tab_);
  accountField_->lineEdit()->setPlaceholderText(signInTab ? QStringLiteral("邮箱 / 账号")
                                                          : QStringLiteral("邮箱"));
  registerBox_->setVisible(!signInTab);
  wechat_->setVisible(signInTab);
  passwordField_->lineEdit()->setEchoMode(obscure_ ? QLineEdit::Password : QLineEdit::Normal);
  eyeIcon_->setKind(obscure_ ? GateIcon::Kind::EyeOff : GateIcon::Kind::Eye);
  main_->setLabel(signInTab ? QStringLiteral("登录") : QStringLiteral("注册并登录"));
  main_->setEnabled(!busy_);
  main_->setBusy(busy_);
  wechat_->setEnabled(!busy_);
  codeButton_->setText(countdown_ > 0 ? QStringLiteral("%1s").arg(countdown_) : QStringLiteral("获取验证码"));
  codeButton_->setEnabled(countdown_ == 0 && !busy_);
}

void DesktopAuthGate::signIn() {
  const QString account = account_->text().trimmed();
  const QString password = password_->text();
  if (account.isEmpty() || password.isEmpty()) {
    AppUi::toast(QStringLiteral("请填写账号和密码"));
    return;
  }
  if (busy_) return;
  runSignIn(this, account, password);
}

void DesktopAuthGate::registerAccount() {
  const QString email = account_->text().trimmed();
  const QString password = password_->text();
  const QString nickname = nickname_->text().trimmed();
  const QString code = code_->text().trimmed();
  if (email.isEmpty() || password.isEmpty() || nickname.isEmpty() || code.isEmpty()) {
    AppUi::toast(QStringLiteral("请把信息填完整"));
    return;
  }
  if (busy_) return;
  runRegister(this, email, password, nickname, code);
}

void DesktopAuthGate::requestCode() {
  const QString email = account_->text().trimmed();
  if (!email.contains(QLatin1Char('@'))) {
    AppUi::toast(QStringLiteral("请先填写正确的邮箱"));
    return;
  }
  if (busy_ || countdown_ > 0) return;
  runRequestCode(this, email);
}

void DesktopAuthGate::openWechat() {
  AuthService* service = auth();
  if (busy_ || !service || !service->api()) return;
  if (dialog_ && !dialog_->closed()) return;
  Api* api = service->api();
  QPointer<AuthService> session = service;
  dialog_ = WechatLoginDialog::open(
      this, [api]() { return api->wxLoginQrcode(); },
      [api](QString sessionId) { return api->wxLoginPoll(sessionId); },
      [session](QString token) -> Task<> {
        if (!session) throw ApiException(QStringLiteral("登录失败，请重试"));
        co_await session->loginWithWxCode(token);
      },
      clock_);
}

Task<> DesktopAuthGate::runSignIn(QPointer<DesktopAuthGate> self, QString account, QString password) {
  AuthService* service = self->auth();
  if (!service) co_return;
  self->setBusy(true);
  std::exception_ptr error;
  try {
    co_await service->login(account, password);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  if (!error) {
    AppUi::success(QStringLiteral("登录成功"));
    if (StorageService* storage = service->storage()) {
      try {
        storage->setString(QString::fromLatin1(kLastAccountKey), account);
      } catch (...) {
      }
    }
  } else {
    AppUi::toast(messageOf(error, AuthService::kLoginFailedMessage));
  }
  self->setBusy(false);
}

Task<> DesktopAuthGate::runRegister(QPointer<DesktopAuthGate> self, QString email, QString password,
                                    QString nickname, QString code) {
  AuthService* service = self->auth();
  if (!service) co_return;
  self->setBusy(true);
  std::exception_ptr error;
  try {
    co_await service->registerSimple(email, password, nickname, code);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  if (!error) {
    AppUi::success(QStringLiteral("注册成功，已自动登录"));
  } else {
    AppUi::toast(messageOf(error, AuthService::kRegisterFailedMessage));
  }
  self->setBusy(false);
}

Task<> DesktopAuthGate::runRequestCode(QPointer<DesktopAuthGate> self, QString email) {
  AuthService* service = self->auth();
  if (!service || !service->api()) co_return;
  self->setBusy(true);
  std::exception_ptr error;
  try {
    co_await service->api()->sendRegisterCode(email);
  } catch (...) {
    error = std::current_exception();
  }
  if (!self) co_return;
  if (!error) {
    AppUi::success(QStringLiteral("验证码已发送到邮箱"));
    self->countdown_ = kCodeCooldownSeconds;
    self->startCountdown();
  } else {
    AppUi::toast(messageOf(error, "发送失败，请重试"));
  }
  self->setBusy(false);
}

void DesktopAuthGate::startCountdown() {
  QPointer<DesktopAuthGate> self = this;
  countdownTimer_ = clock_->startPeriodic(std::chrono::seconds(1), [self] {
    if (!self) return;
    if (self->countdown_ > 0) --self->countdown_;
    if (self->countdown_ == 0) self->countdownTimer_.reset();
    self->refresh();
  });
  refresh();
}

}  // namespace halvo::desktop
