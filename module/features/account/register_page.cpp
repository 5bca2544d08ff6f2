#include "features/account/register_page.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "app/navigator.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/paper_scaffold.h"
#include "features/account/account_rules.h"
#include "features/account/register_page_state.h"

namespace halvo::account {

using design::PaletteRole;

RegisterPage::RegisterPage(Clock* clock, QWidget* parent)
    : AccountPage(parent), state_(new RegisterPageState(this, clock)) {
  setObjectName(QStringLiteral("RegisterPage"));
  connect(state_, &RegisterPageState::changed, this, [this] { sync(); });
}

design::PaperScaffold* RegisterPage::build() {
  const QColor accent = design::DQ::of(this).accent;
  auto* form = new QWidget;
  auto* col = new QVBoxLayout(form);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);

  design::PaperFieldOptions emailOptions;
  emailOptions.keyboardType = design::InputType::Email;
  emailOptions.textInputAction = design::InputAction::Next;
  emailField_ = formField(state_->email(), QStringLiteral("邮箱"), form, emailOptions);
  emailField_->setObjectName(QStringLiteral("emailField"));
  col->addWidget(emailField_);

  auto* codeRow = new QWidget(form);
  auto* row = new QHBoxLayout(codeRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  design::PaperFieldOptions codeOptions;
  codeOptions.keyboardType = design::InputType::Number;
  codeOptions.textInputAction = design::InputAction::Next;
  codeOptions.inputFormatters = {codeInputFilter};
  codeField_ = formField(state_->code(), QStringLiteral("6 位验证码"), codeRow, codeOptions);
  codeField_->setObjectName(QStringLiteral("codeField"));
  row->addWidget(codeField_, 1);
  pill_ = new SunkenButton(
      QStringLiteral("获取验证码"), 48, -1, PaletteRole::Accent, [this] { state_->sendCode(); }, codeRow);
  pill_->setObjectName(QStringLiteral("codePill"));
  pill_->setMinimumWidth(112);
  row->addWidget(pill_);
  col->addWidget(codeRow);

  design::PaperFieldOptions nicknameOptions;
  nicknameOptions.textInputAction = design::InputAction::Next;
  nicknameField_ = formField(state_->nickname(), QStringLiteral("昵称（可选）"), form, nicknameOptions);
  nicknameField_->setObjectName(QStringLiteral("nicknameField"));
  col->addWidget(nicknameField_);

  design::PaperFieldOptions passwordOptions;
  passwordOptions.obscure = true;
  passwordOptions.textInputAction = design::InputAction::Done;
  passwordOptions.onSubmitted = [this](const QString&) { state_->registerAccount(); };
  passwordField_ = formField(state_->password(), QStringLiteral("密码（至少 6 位）"), form, passwordOptions);
  passwordField_->setObjectName(QStringLiteral("passwordField"));
  col->addWidget(passwordField_);

  error_ = new design::PaperHint(QString(), form);
  col->addWidget(error_);
  col->addSpacing(4);
  button_ = new design::GlowButton(
      QStringLiteral("注册"), accent, 48, [this] { state_->registerAccount(); }, true, false, std::nullopt,
      form);
  button_->setObjectName(QStringLiteral("registerButton"));
  col->addWidget(button_);

  auto* prompt = new TextLink(QStringLiteral("已有账号？"), 13, PaletteRole::InkSoft, false, {});
  login_ = new TextLink(QStringLiteral("去登录"), 13, PaletteRole::Accent, false, [this] {
    if (Navigator* n = Navigator::of(this)) n->pushReplacementNamed(QString::fromLatin1(kSignInRoute));
  });
  col->addWidget(centredRow({prompt, login_}, 6));

  auto* body = new QWidget;
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(18);
  page->addWidget(brandHeader(QStringLiteral("记录即成长")));
  page->addWidget(formCard(QStringLiteral("禾沃空间 · 注册"),
                           QStringLiteral("先留个邮箱，我们寄一封验证码过去。"), form, accent));
  page->addStretch(1);

  design::PaperScaffoldOptions o;
  o.title = QStringLiteral("注册");
  o.subtitle = QStringLiteral("先落下第一笔，往后再慢慢写。");
  return new design::PaperScaffold(body, o);
}

void RegisterPage::sync() {
  if (!button_) return;
  pill_->setLabel(state_->pillLabel());
  pill_->setRole(state_->countdown() == 0 ? PaletteRole::Accent : PaletteRole::InkFaint);
  error_->setText(state_->error());
  button_->setButtonEnabled(!state_->busy());
  button_->setBusy(state_->busy());
}

}  // namespace halvo::account
