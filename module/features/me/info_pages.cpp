#include "features/me/info_pages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants/app_version.h"
#include "core/constants/service_addresses.h"
#include "core/utf8.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "widgets/account_views.h"
#include "widgets/reflection_views.h"

namespace halvo::me {

using design::PaletteRole;
using design::ts;
using tipcase::hRow;
using tipcase::plainText;
using tipcase::vColumn;

namespace {

QString l1(const char* t) { return QString::fromLatin1(t); }
const QColor kRose(0xC4, 0x6B, 0x84);
const QColor kRed(0xE0, 0x5D, 0x4A);
const QColor kSlate(0x7C, 0x93, 0xA8);

// A row of text made transparent to the mouse, so that the row around it takes the tap.
QWidget* inert(QWidget* w) {
  w->setAttribute(Qt::WA_TransparentForMouseEvents);
  for (QWidget* c : w->findChildren<QWidget*>()) c->setAttribute(Qt::WA_TransparentForMouseEvents);
  return w;
}

// A pill of accent text on the accent at 12 %.
class SmallPill : public QWidget {
public:
  explicit SmallPill(const QString& text) : text_(text) {
    const QFontMetricsF fm(ts(QColor(), 12, 500).font());
    setFixedSize(int(fm.horizontalAdvance(text) + 24), 26);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor accent = design::DQ::read(this).accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor fill = accent;
    fill.setAlphaF(0.12f);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()), 13, 13);
    p.setFont(ts(QColor(), 12, 500).font());
    // The accent as text: readable on its own tints (raw, 靛蓝 read at 2.1:1 on the dark card).
    p.setPen(design::DQ::read(this).accentText);
    p.drawText(QRectF(rect()), Qt::AlignCenter, text_);
  }

private:
  QString text_;
};

// The filing card: accent at 8 % with a 1 px accent edge at 20 %.
class FilingCard : public Tappable {
public:
  explicit FilingCard(std::function<void()> onTap) : Tappable(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor accent = design::DQ::read(this).accent;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(design::withAlpha(accent, QStringLiteral("14")));
    p.setPen(QPen(design::withAlpha(accent, QStringLiteral("33")), 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 18, 18);
  }
};

QWidget* footerLine(const QString& text) {
  auto* t = plainText(text, ts(QColor(), 10), PaletteRole::InkFaint, false);
  t->setAlignment(Qt::AlignHCenter);
  auto* box = new QWidget;
  auto* l = new QVBoxLayout(box);
  l->setContentsMargins(0, 16, 0, 0);
  l->addWidget(t);
  return box;
}

design::PaperScaffoldOptions frame(const QString& title, const QString& subtitle, const QColor& aura) {
  design::PaperScaffoldOptions o;
  o.title = title;
  o.subtitle = subtitle;
  o.auraColour = aura;
  o.padding = QMargins(20, 8, 20, 30);
  return o;
}

}  // namespace

// ---- About

AboutPage::AboutPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("AboutPage"));
  hooks_ = accountHooksOf(this);
}

AboutPage::AboutPage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("AboutPage"));
}

void AboutPage::refresh() {
  const QColor accent = design::DQ::read(this).accent;
  auto* header =
      hRow({new design::BrandMark(64, 20),
            vColumn({plainText(u("禾沃空间"), ts(QColor(), 20, 700), PaletteRole::Ink, false),
                     plainText(u("不问，也有答案。"), ts(QColor(), 13), PaletteRole::InkSoft, false),
                     plainText(u("v") + appVersionNumber() + u(" · 正式版"), ts(QColor(), 11),
                               PaletteRole::InkFaint, false)},
                    4),
            nullptr},
           16);
  struct RowSpec {
    const char* title;
    QString value;
    const char* action;
  };
  const RowSpec rows[] = {{"隐私政策", {}, "privacy"},
                          {"用户协议", {}, "terms"},
                          {"账号注销", {}, "delete"},
                          {"官网", l1(site::siteHost), "official"},
                          {"客服邮箱", l1(site::supportMailbox), nullptr}};
  QList<QWidget*> list{new design::Kicker(u("协议与账号"), accent)};
  for (const RowSpec& r : rows) {
    const QString action = r.action ? l1(r.action) : QString();
    auto* row = new Tappable(action.isEmpty() ? std::function<void()>()
                                              : [this, action] { AboutActions::onRowTap(hooks_, action); });
    row->setObjectName(action.isEmpty() ? QStringLiteral("aboutRow") : QStringLiteral("aboutRow_") + action);
    row->setFixedHeight(52);
    if (!action.isEmpty()) row->setCursor(Qt::PointingHandCursor);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    l->addWidget(plainText(u(r.title), ts(QColor(), 14), PaletteRole::Ink, false));
    l->addStretch(1);
    if (!r.value.isEmpty()) l->addWidget(plainText(r.value, ts(QColor(), 13), PaletteRole::InkSoft, false));
    if (!action.isEmpty())
      l->addWidget(plainText(QStringLiteral("›"), ts(QColor(), 18), PaletteRole::InkFaint, false));
    inert(row);
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    list << vColumn({row, reflection::hairline()}, 0);
  }
  auto* filing = new FilingCard([this] { AboutActions::openLink(hooks_, l1(site::filingLookupAddress)); });
  filing->setObjectName(QStringLiteral("filingCard"));
  auto* fl = new QVBoxLayout(filing);
  fl->setContentsMargins(16, 16, 16, 16);
  fl->setSpacing(6);
  fl->addWidget(inert(new design::Kicker(u("备案信息"), accent)));
  fl->addWidget(inert(plainText(u(site::filingNumber), ts(QColor(), 14, 600), PaletteRole::Ink, false)));
  fl->addWidget(inert(plainText(u(site::filingHolder), ts(QColor(), 12), PaletteRole::InkSoft, false)));
  fl->addWidget(inert(plainText(u("查看工信部备案系统 ›"), ts(QColor(), 12), PaletteRole::Accent, false)));
  auto* body = vColumn({header, reflection::toneCard(vColumn(list, 0), accent), filing,
                        footerLine(u("禾沃空间 · 把日子写下来，答案会慢慢出现"))},
                       16);
  setScaffold(body, frame(u("关于"), u("一封信的背后，是谁在写"), accent));
}

// ---- Contact

ContactPage::ContactPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ContactPage"));
  hooks_ = accountHooksOf(this);
}

ContactPage::ContactPage(AccountHooks hooks, QWidget* parent)
    : ScaffoldPage(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("ContactPage"));
}

void ContactPage::refresh() {
  const QColor accent = design::DQ::read(this).accent;
  auto* letter =
      vColumn({new design::Kicker(u("禾沃空间"), accent),
               plainText(u("写封信给我们"), ts(QColor(), 18, 700), PaletteRole::Ink, false),
               plainText(u("一个人在做的小工具，邮件都会看到。我们会在 15 个工作日内答复。"),
                         ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::InkSoft),
               plainText(u("运营者：") + u(site::operatorName), ts(QColor(), 12), PaletteRole::InkFaint)},
              8);
  auto tapRow = [](const QString& name, std::function<void()> onTap, QWidget* texts, const QString& pill) {
    auto* row = new Tappable(std::move(onTap));
    row->setObjectName(name);
    row->setCursor(Qt::PointingHandCursor);
    row->setMinimumHeight(52);
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 8, 0, 8);
    l->addWidget(texts, 1);
    l->addWidget(new SmallPill(pill));
    inert(row);
    row->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    return row;
  };
  auto mailRow = [&](const char* label, const char* address, const char* name) {
    const QString a = l1(address);
    const QString lab = u(label);
    return tapRow(
        l1(name), [this, a, lab] { ContactActions::copy(hooks_, a, lab); },
        vColumn({plainText(lab, ts(QColor(), 12), PaletteRole::InkSoft, false),
                 plainText(a, ts(QColor(), 14, 500), PaletteRole::Ink, false)},
                3),
        u("复制"));
  };
  auto linkRow = [&](const char* title, const char* second, const QString& address, const char* pill,
                     const char* name) {
    QList<QWidget*> texts{plainText(u(title), ts(QColor(), 14, 500), PaletteRole::Ink, false)};
    if (second) texts << plainText(u(second), ts(QColor(), 12), PaletteRole::InkFaint, false);
    return tapRow(
        l1(name), [this, address] { ContactActions::open(hooks_, address); }, vColumn(texts, 3), u(pill));
  };
  auto* mails = vColumn({mailRow("客服邮箱", site::supportMailbox, "mail_support"), reflection::hairline(),
                         mailRow("港湾邮箱", site::harborMailbox, "mail_harbor")},
                        0);
  const QString siteRoot = l1(site::siteAddress);
  auto* links = vColumn({linkRow("官方网站", nullptr, siteRoot, "打开", "link_site"), reflection::hairline(),
                         linkRow("隐私政策 / 用户协议", "三份网页均可免登录查看", siteRoot + u("/privacy"),
                                 "查看", "link_privacy")},
                        0);
  auto group = [](const char* label, const QColor& c) {
    auto* k = new design::Kicker(u(label), c);
    auto* box = new QWidget;
    auto* l = new QHBoxLayout(box);
    l->setContentsMargins(4, 0, 0, 0);
    l->addWidget(k);
    l->addStretch(1);
    return box;
  };
  auto* body = vColumn(
      {reflection::toneCard(letter, accent), group("邮箱", kRose),
       reflection::toneCard(
           vColumn({mails, plainText(u("点一下整行即可复制地址。"), ts(QColor(), 11), PaletteRole::InkFaint)},
                   6),
           kRose),
       group("网页", kSlate), reflection::toneCard(links, kSlate),
       footerLine(u("禾沃空间 · 由 ") + u(site::operatorName) + u(" 运营"))},
      14);
  setScaffold(body, frame(u("联系我们"), u("有事写信，我们会回。"), accent));
}

// ---- Account deletion

AccountDeletePage::AccountDeletePage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("AccountDeletePage"));
  state_ = new AccountDeleteState(accountHooksOf(this), this);
  connect(state_, &AccountDeleteState::changed, this, &AccountDeletePage::refresh);
}

AccountDeletePage::AccountDeletePage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("AccountDeletePage"));
  state_ = new AccountDeleteState(std::move(hooks), this);
  connect(state_, &AccountDeleteState::changed, this, &AccountDeletePage::refresh);
}

void AccountDeletePage::refresh() {
  const QString mailbox = l1(site::supportMailbox);
  auto* before = vColumn({new design::Kicker(u("注销前请了解"), kRed),
                          plainText(u("注销账号后，你的日记、待办、记账等全部数据将被删除且无法恢复；请确认不"
                                      "再需要这些数据后再申请注销。"),
                                    ts(QColor(), 13, 400, false, 0, 1.6), PaletteRole::Ink)},
                         10);
  const QString steps[] = {
      u("向 ") + mailbox + u(" 发送注销申请邮件"), u("邮件标题写「账号注销」，正文注明你的沐如 ID"),
      u("我们将在 15 个工作日内处理并通过邮件确认"), u("处理期间如需帮助，可随时回复邮件联系")};
  QList<QWidget*> stepRows;
  for (int i = 0; i < 4; ++i) {
    auto* number = new reflection::Badge(QString::number(i + 1), kRed, 20);
    auto* step =
        hRow({number, plainText(steps[i], ts(QColor(), 12, 400, false, 0, 1.55), PaletteRole::Ink)}, 12);
    step->setMinimumHeight(52);
    if (i > 0) stepRows << reflection::hairline();
    stepRows << step;
  }
  auto* copy = new design::GlowButton(state_->buttonLabel(), kRed, 46, [this] { state_->copyEmail(); });
  copy->setObjectName(QStringLiteral("copyEmail"));
  const QList<QWidget*> list{
      new design::Kicker(u("申请方式"), kRed), vColumn(stepRows, 0), copy,
      plainText(u("收件邮箱 ") + mailbox, ts(QColor(), 11), PaletteRole::InkFaint, false)};
  auto* closing = plainText(u("注销完成后，如需再次使用，可以用同一邮箱重新注册"),
                            ts(QColor(), 12, 400, false, 0, 1.55), PaletteRole::InkSoft);
  auto* body = vColumn(
      {reflection::toneCard(before, kRed), reflection::toneCard(vColumn(list, 10), kRed), closing}, 22);
  setScaffold(body, frame(u("账号注销"), u("这一步不可回退，请先看完"), kRed));
}

}  // namespace halvo::me
