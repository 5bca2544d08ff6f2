#include "features/account/login_page.h"

#include <QVBoxLayout>

#include "app/navigator.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/account/account_rules.h"
#include "features/account/login_page_state.h"

namespace halvo::account {

using design::PaletteRole;

LoginPage::LoginPage(QWidget* parent) : AccountPage(parent), state_(new LoginPageState(this)) {
  setObjectName(QStringLiteral("LoginPage"));
  connect(state_, &LoginPageState::changed, this, [this] { sync(); });
}

void LoginPage::showEvent(QShowEvent* event) {
  // Before the first build, so the fields come up with the remembered account.
  if (!prefilled_) {
    prefilled_ = true;
    state_->prefill();
  }
  AccountPage::showEvent(event);
}

design::PaperScaffold* LoginPage::build() {
  const QColor accent = design::DQ::of(this).accent;
  auto* form = new QWidget;
  auto* col = new QVBoxLayout(form);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);

  accountField_ = addField(form, state_->account(), QStringLiteral("邮箱 / 沐如 ID"), "accountField",
                           inputOptions(design::InputType::Email));
  passwordField_ = addField(form, state_->password(), QStringLiteral("密码"), "passwordField",
                            passwordOptions([this] { state_->login(); }));
  const FormAction action = addFormAction(
      form, QStringLiteral("登录"), accent, [this] { state_->login(); }, "loginButton");
  error_ = action.error;
  button_ = action.button;

  auto* prompt = new TextLink(QStringLiteral("还没有账号？"), 13, PaletteRole::InkSoft, false, {});
  register_ = new TextLink(QStringLiteral("去注册"), 13, PaletteRole::Accent, false, [this] {
    if (Navigator* n = Navigator::of(this)) n->pushNamed(QString::fromLatin1(kRegisterRoute));
  });
  forgot_ = new TextLink(QStringLiteral("忘记密码？"), 13, PaletteRole::Accent, false, [this] {
    if (Navigator* n = Navigator::of(this)) n->pushNamed(QString::fromLatin1(kForgotRoute));
  });
  col->addWidget(centredRow({prompt, register_, forgot_}, 6));

  auto* body = new QWidget;
  auto* page = new QVBoxLayout(body);
  page->setContentsMargins(0, 0, 0, 0);
  page->setSpacing(18);
  page->addWidget(brandHeader(QStringLiteral("不问，也有答案。")));
  page->addWidget(formCard(QStringLiteral("禾沃空间 · 登录"), QStringLiteral("用注册邮箱或沐如 ID 进门。"),
                           form, accent));
  page->addStretch(1);

  design::PaperScaffoldOptions o;
  o.title = QStringLiteral("登录");
  o.subtitle = QStringLiteral("不问，也有答案。");
  return new design::PaperScaffold(body, o);
}

void LoginPage::sync() { showForm(error_, button_, state_->error(), state_->busy()); }

}  // namespace halvo::account
