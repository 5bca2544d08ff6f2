#include "features/account/password_pages.h"

#include <QVBoxLayout>

#include "design/dq.h"
#include "design/glow_button.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/account/account_rules.h"
#include "features/account/password_page_states.h"

namespace halvo::account {

using design::PaletteRole;
using design::PaperText;
using design::ts;

namespace {

struct FormShape {
  QString title;
  QString subtitle;
  QString kicker;
  QString explanation;
  QString footnote;
};

// The one shape of the password pages: the card with the inputs, then the error line, the
// button and the footnote.
design::PaperScaffold* passwordScaffold(const FormShape& shape, QWidget* inputs, const QString& label,
                                        const QColor& accent, std::function<void()> onTap, const char* name,
                                        FormAction* action) {
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  inputs->setParent(content);
  col->addWidget(inputs);
  *action = addFormAction(content, label, accent, std::move(onTap), name);
  auto* foot = new PaperText(shape.footnote, ts(QColor(), 12, 400, false, 0, 1.5), content);
  foot->setRole(PaletteRole::InkFaint).setWrap(true).setAlignment(Qt::AlignCenter);
  col->addWidget(foot);

  auto* body = new QWidget;
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(0, 8, 0, 0);
  page->addWidget(formCard(shape.kicker, shape.explanation, content, accent));
  page->addStretch(1);
  design::PaperScaffoldOptions o;
  o.title = shape.title;
  o.subtitle = shape.subtitle;
  return new design::PaperScaffold(body, o);
}

QWidget* inputColumn() {
  auto* w = new QWidget;
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  return w;
}

}  // namespace

// ---- ForgotPasswordPage

ForgotPasswordPage::ForgotPasswordPage(Clock* clock, QWidget* parent)
    : AccountPage(parent), state_(new ForgotPasswordPageState(this, clock)) {
  setObjectName(QStringLiteral("ForgotPasswordPage"));
  connect(state_, &ForgotPasswordPageState::changed, this, [this] { sync(); });
}

design::PaperScaffold* ForgotPasswordPage::build() {
  const QColor accent = design::DQ::of(this).accent;
  QWidget* inputs = inputColumn();
  design::PaperFieldOptions emailOptions = inputOptions(design::InputType::Email);
  emailOptions.textInputAction = design::InputAction::Done;
  emailField_ = addField(inputs, state_->email(), QStringLiteral("注册邮箱"), "emailField", emailOptions);
  bar_ = new SunkenButton(
      QStringLiteral("获取验证码"), 48, 10, PaletteRole::Accent, [this] { state_->sendCode(); }, inputs);
  bar_->setObjectName(QStringLiteral("sendBar"));
  inputs->layout()->addWidget(bar_);
  FormAction action{};
  design::PaperScaffold* scaffold = passwordScaffold(
      {QStringLiteral("找回密码"), QStringLiteral("用注册邮箱，拿回进门的那把钥匙。"),
       QStringLiteral("第一步 · 验证邮箱"), QStringLiteral("我们会往这个邮箱发一封验证码邮件。"),
       QStringLiteral("收不到邮件？请检查垃圾邮件箱，或联系客服邮箱")},
      inputs, QStringLiteral("下一步：填写验证码"), accent, [this] { state_->next(); }, "nextButton",
      &action);
  error_ = action.error;
  button_ = action.button;
  return scaffold;
}

void ForgotPasswordPage::sync() {
  if (!bar_) return;
  bar_->setLabel(state_->barLabel());
  bar_->setRole(state_->countdown() == 0 ? PaletteRole::Accent : PaletteRole::InkFaint);
  error_->setText(state_->error());
}

// ---- ResetPasswordPage

ResetPasswordPage::ResetPasswordPage(QString email, QWidget* parent)
    : AccountPage(parent), email_(email), state_(new ResetPasswordPageState(this, std::move(email))) {
  setObjectName(QStringLiteral("ResetPasswordPage"));
  connect(state_, &ResetPasswordPageState::changed, this, [this] { sync(); });
}

design::PaperScaffold* ResetPasswordPage::build() {
  const QColor accent = design::DQ::of(this).accent;
  QWidget* inputs = inputColumn();
  addressLine_ = nullptr;
  if (!email_.isEmpty()) {
    auto* line = new PaperText(QStringLiteral("正在为 ") + email_ + QStringLiteral(" 重置密码"),
                               ts(QColor(), 13, 600, false, 0, 1.5), inputs);
    line->setRole(PaletteRole::Ink).setWrap(true);
    line->setObjectName(QStringLiteral("addressLine"));
    inputs->layout()->addWidget(line);
    addressLine_ = line;
  }
  design::PaperFieldOptions codeOptions = inputOptions(design::InputType::Number);
  codeOptions.inputFormatters = {codeInputFilter};
  codeField_ = addField(inputs, state_->code(), QStringLiteral("邮箱验证码"), "codeField", codeOptions);
  passwordField_ = addField(inputs, state_->password(), QStringLiteral("新密码（至少 6 位）"),
                            "passwordField", passwordOptions());
  repeatField_ = addField(inputs, state_->repeat(), QStringLiteral("再输一次新密码"), "repeatField",
                          passwordOptions([this] { state_->submit(); }));
  FormAction action{};
  design::PaperScaffold* scaffold = passwordScaffold(
      {QStringLiteral("设置新密码"), QStringLiteral("验证码在你邮箱里，抄过来就行。"),
       QStringLiteral("第二步 · 设置新密码"), QString(), QStringLiteral("重置成功后，请用新密码登录。")},
      inputs, QStringLiteral("重置密码"), accent, [this] { state_->submit(); }, "resetButton", &action);
  error_ = action.error;
  button_ = action.button;
  return scaffold;
}

void ResetPasswordPage::sync() { showForm(error_, button_, state_->error(), state_->busy()); }

// ---- ChangePasswordPage

ChangePasswordPage::ChangePasswordPage(QWidget* parent)
    : AccountPage(parent), state_(new ChangePasswordPageState(this)) {
  setObjectName(QStringLiteral("ChangePasswordPage"));
  connect(state_, &ChangePasswordPageState::changed, this, [this] { sync(); });
}

design::PaperScaffold* ChangePasswordPage::build() {
  const QColor accent = design::DQ::of(this).accent;
  QWidget* inputs = inputColumn();
  currentField_ =
      addField(inputs, state_->current(), QStringLiteral("当前密码"), "currentField", passwordOptions());
  passwordField_ = addField(inputs, state_->password(), QStringLiteral("新密码（至少 6 位）"),
                            "passwordField", passwordOptions());
  repeatField_ = addField(inputs, state_->repeat(), QStringLiteral("再输一次新密码"), "repeatField",
                          passwordOptions([this] { state_->submit(); }));
  FormAction action{};
  design::PaperScaffold* scaffold = passwordScaffold(
      {QStringLiteral("修改密码"), QStringLiteral("换一把只有你知道的钥匙。"), QStringLiteral("账号安全"),
       QStringLiteral("改完会退出登录，用新密码再进一次。"), QStringLiteral("修改成功后需要重新登录")},
      inputs, QStringLiteral("保存新密码"), accent, [this] { state_->submit(); }, "saveButton", &action);
  error_ = action.error;
  button_ = action.button;
  return scaffold;
}

void ChangePasswordPage::sync() { showForm(error_, button_, state_->error(), state_->busy()); }

}  // namespace halvo::account
