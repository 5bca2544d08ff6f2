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

  emailField_ = addField(form, state_->email(), QStringLiteral("邮箱"), "emailField",
                         inputOptions(design::InputType::Email));

  auto* codeRow = new QWidget(form);
  auto* row = new QHBoxLayout(codeRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  design::PaperFieldOptions codeOptions = inputOptions(design::InputType::Number);
  codeOptions.inputFormatters = {codeInputFilter};
  codeOptions.hint = QStringLiteral("6 位验证码");
  codeField_ = new design::PaperField(state_->code(), codeOptions, codeRow);
  codeField_->setObjectName(QStringLiteral("codeField"));
  row->addWidget(codeField_, 1);
  pill_ = new SunkenButton(
      QStringLiteral("获取验证码"), 48, -1, PaletteRole::Accent, [this] { state_->sendCode(); }, codeRow);
  pill_->setObjectName(QStringLiteral("codePill"));
  pill_->setMinimumWidth(112);
  row->addWidget(pill_);
  col->addWidget(codeRow);

  nicknameField_ = addField(form, state_->nickname(), QStringLiteral("昵称（可选）"), "nicknameField",
                            inputOptions(std::nullopt));
  passwordField_ = addField(form, state_->password(), QStringLiteral("密码（至少 6 位）"), "passwordField",
                            passwordOptions([this] { state_->registerAccount(); }));
  const FormAction action = addFormAction(
      form, QStringLiteral("注册"), accent, [this] { state_->registerAccount(); }, "registerButton");
  error_ = action.error;
  button_ = action.button;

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
  showForm(error_, button_, state_->error(), state_->busy());
}

}  // namespace halvo::account
