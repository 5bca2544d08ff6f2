// The sign-in side of the account pages: the welcome page, sign-in (empty, with its error line),
// registration (counting down after a mailed code), the three password pages and the privacy
// consent (in a tall and a short window).
#include "core/platform/clock.h"
#include "design/paper_field.h"
#include "features/account/account_rules.h"
#include "features/account/login_page.h"
#include "features/account/login_page_state.h"
#include "features/account/password_page_states.h"
#include "features/account/password_pages.h"
#include "features/account/privacy_consent_page.h"
#include "features/account/register_page.h"
#include "features/account/register_page_state.h"
#include "features/account/welcome_page.h"
#include "gallery_views.h"

namespace halvo::gallery {

using namespace halvo::account;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

const QSize kPage(460, 900);

// The countdowns stand still in the pictures.
ManualClock* stillClock() {
  static ManualClock clock;
  return &clock;
}

template <class Page>
Entry entry(const QString& name, std::function<Page*()> make, std::function<void(Page*)> setUp = {},
            QSize size = kPage) {
  return Entry{name, size, [make] { return make(); },
               [setUp](QWidget* view) {
                 auto* page = static_cast<Page*>(view);
                 page->ensureBuilt();
                 if (setUp) setUp(page);
               }};
}

}  // namespace

QList<Entry> entriesAccount() {
  QList<Entry> list;
  list << entry<WelcomePage>(QStringLiteral("account_welcome-page"), [] { return new WelcomePage; });
  list << entry<WelcomePage>(
      QStringLiteral("account_welcome-short"), [] { return new WelcomePage; }, {}, QSize(460, 560));
  list << entry<LoginPage>(QStringLiteral("account_login-empty"), [] { return new LoginPage; });
  list << entry<LoginPage>(
      QStringLiteral("account_login-error"), [] { return new LoginPage; },
      [](LoginPage* p) {
        p->state()->account()->setText(u("me@halvo.space"));
        p->state()->login();
      });
  list << entry<RegisterPage>(
      QStringLiteral("account_register-countdown"), [] { return new RegisterPage(stillClock()); },
      [](RegisterPage* p) {
        p->state()->email()->setText(u("new@halvo.space"));
        p->state()->code()->setText(u("1234"));
        p->state()->password()->setText(u("12345"));
        p->state()->cooldown()->start(42);
        p->state()->registerAccount();
      });
  list << entry<ForgotPasswordPage>(
      QStringLiteral("account_forgot-countdown"), [] { return new ForgotPasswordPage(stillClock()); },
      [](ForgotPasswordPage* p) {
        p->state()->email()->setText(u("me@halvo.space"));
        p->state()->cooldown()->start(57);
      });
  list << entry<ResetPasswordPage>(
      QStringLiteral("account_reset-error"), [] { return new ResetPasswordPage(u("me@halvo.space")); },
      [](ResetPasswordPage* p) {
        p->state()->code()->setText(u("12345"));
        p->state()->submit();
      });
  list << entry<ChangePasswordPage>(
      QStringLiteral("account_change-error"), [] { return new ChangePasswordPage; },
      [](ChangePasswordPage* p) {
        p->state()->current()->setText(u("old-pass"));
        p->state()->password()->setText(u("new-pass"));
        p->state()->repeat()->setText(u("new-pasz"));
        p->state()->submit();
      });
  list << entry<PrivacyConsentPage>(QStringLiteral("account_consent-page"),
                                    [] { return new PrivacyConsentPage; });
  list << entry<PrivacyConsentPage>(
      QStringLiteral("account_consent-short"), [] { return new PrivacyConsentPage; }, {}, QSize(460, 700));
  return list;
}

}  // namespace halvo::gallery
