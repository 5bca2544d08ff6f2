#include "features/account/privacy_consent_page.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "design/app_theme.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "features/account/privacy_consent_page_state.h"

namespace halvo::account {

using design::PaletteRole;
using design::PaperText;
using design::ts;

namespace {

class Hairline : public QWidget {
public:
  explicit Hairline(QWidget* parent = nullptr) : QWidget(parent) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::DQ::of(this).hairline);
  }
};

// A document row: the underlined label at the left, "›" at the right; a tap anywhere opens it.
class DocLink : public QWidget {
public:
  DocLink(const QString& label, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), label_(label), onTap_(std::move(onTap)) {
    setFixedHeight(46);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    QFont f = ts(pal.accentText, 14, 600).font();
    f.setUnderline(true);
    p.setFont(f);
    p.setPen(pal.accentText);
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, label_);
    const QColor faint = pal.textRole(design::PaletteRole::InkFaint);
    p.setFont(ts(faint, 18).font());
    p.setPen(faint);
    p.drawText(rect().adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("›"));
  }
  void mousePressEvent(QMouseEvent* e) override { pressed_ = e->button() == Qt::LeftButton; }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const bool tap = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (tap && onTap_) onTap_();
  }

private:
  QString label_;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

QWidget* section(const QString& title, const QString& body, QWidget* parent) {
  auto* w = new QWidget(parent);
  auto* col = new QVBoxLayout(w);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(8);
  auto* t = new PaperText(title, ts(QColor(), 15, 700), w);
  t->setRole(PaletteRole::InkStrong);
  col->addWidget(t);
  auto* b = new PaperText(body, ts(QColor(), 14, 400, false, 0, 1.66), w);
  b->setRole(PaletteRole::Ink).setWrap(true);
  col->addWidget(b);
  return w;
}

}  // namespace

const QList<PrivacyConsentPage::Section>& PrivacyConsentPage::sections() {
  static const QList<Section> list{
      {QStringLiteral("我们收什么"),
       QStringLiteral(
           "账号信息（邮箱、昵称、头像）；你主动写下的手记、待办、记账；以及为保障运行的基础设备与日志信息。"
           "我们不收集通讯录、位置、短信和通话记录。")},
      {QStringLiteral("用来做什么"), QStringLiteral("登录与找回账号；把你的记录整理成笺匣和提醒；在你主动截图"
                                                    "时识别图片内容（图片仅用于识别，不长期保存）；"
                                                    "排查故障、保障服务稳定。你的记录只用于上面这些事。")},
      {QStringLiteral("你可以随时删除"),
       QStringLiteral(
           "你可以随时删除自己的记录；也可以按隐私政策里的方式申请注销账号，注销后账号与记录会被删除。")},
  };
  return list;
}

PrivacyConsentPage::PrivacyConsentPage(QWidget* parent)
    : AccountPage(parent), state_(new PrivacyConsentPageState(this)) {
  setObjectName(QStringLiteral("PrivacyConsentPage"));
  connect(state_, &PrivacyConsentPageState::changed, this, [this] { sync(); });
}

design::PaperScaffold* PrivacyConsentPage::build() {
  const design::DPalette pal = design::DQ::of(this);
  auto* body = new QWidget;
  auto* outer = new QVBoxLayout(body);
  outer->setContentsMargins(20, 24, 20, 18);
  outer->setSpacing(0);

  outer->addWidget(new design::Kicker(QStringLiteral("禾沃空间 · 开始之前"), pal.accent, body));
  outer->addSpacing(10);
  auto* title = new PaperText(QStringLiteral("在你开始之前"), ts(QColor(), 26, 700), body);
  title->setRole(PaletteRole::InkStrong);
  outer->addWidget(title);
  outer->addSpacing(6);
  auto* lead =
      new PaperText(QStringLiteral("先花一分钟，看看我们怎么对待你的记录。"), ts(QColor(), 14), body);
  lead->setRole(PaletteRole::InkSoft).setWrap(true);
  outer->addWidget(lead);
  outer->addSpacing(14);

  auto* middle = new QWidget;
  auto* mid = new QVBoxLayout(middle);
  mid->setContentsMargins(0, 0, 0, 8);
  mid->setSpacing(0);
  auto* sectionsBox = new QWidget(middle);
  auto* sc = new QVBoxLayout(sectionsBox);
  sc->setContentsMargins(0, 0, 0, 0);
  sc->setSpacing(0);
  const auto& list = sections();
  for (int i = 0; i < list.size(); ++i) {
    if (i > 0) {
      sc->addSpacing(16);
      sc->addWidget(new Hairline(sectionsBox));
      sc->addSpacing(16);
    }
    sc->addWidget(section(list[i].title, list[i].body, sectionsBox));
  }
  design::EnvelopeCardOptions o;
  o.tone = pal.accent;
  o.sealPosition = QStringLiteral("none");
  o.padding = 18;
  mid->addWidget(new design::EnvelopeCard(sectionsBox, o));
  mid->addSpacing(12);
  auto* note = new PaperText(QStringLiteral("点击「同意并继续」，即表示你已阅读并同意上述内容。"),
                             ts(QColor(), 12), middle);
  note->setRole(PaletteRole::InkSoft).setWrap(true).setAlignment(Qt::AlignCenter);
  mid->addWidget(note);
  mid->addStretch(1);
  auto* area = new QScrollArea(body);
  area->setFrameShape(QFrame::NoFrame);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area->setWidget(middle);
  clearScrollBackground(area);
  outer->addWidget(area, 1);

  outer->addWidget(new Hairline(body));
  privacy_ = new DocLink(
      QStringLiteral("《隐私政策》"), [this] { state_->openLink(QStringLiteral("/privacy")); }, body);
  privacy_->setObjectName(QStringLiteral("privacyLink"));
  outer->addWidget(privacy_);
  outer->addWidget(new Hairline(body));
  terms_ = new DocLink(
      QStringLiteral("《用户协议》"), [this] { state_->openLink(QStringLiteral("/terms")); }, body);
  terms_->setObjectName(QStringLiteral("termsLink"));
  outer->addWidget(terms_);
  outer->addSpacing(14);
  agree_ = new design::GlowButton(
      QStringLiteral("同意并继续"), pal.accent, 48, [this] { state_->agree(); }, true, false, std::nullopt,
      body);
  agree_->setObjectName(QStringLiteral("agreeButton"));
  outer->addWidget(agree_);
  outer->addSpacing(12);
  reject_ = new SunkenButton(
      QStringLiteral("不同意"), 46, -1, PaletteRole::Ink, [this] { state_->reject(); }, body);
  reject_->setObjectName(QStringLiteral("rejectButton"));
  outer->addWidget(reject_);

  design::PaperScaffoldOptions so;
  so.showBack = false;
  so.auraColour = pal.accent;
  so.auraAnimated = true;
  so.scroll = false;
  auto* scaffold = new design::PaperScaffold(body, so);
  scaffold->header()->hide();
  return scaffold;
}

void PrivacyConsentPage::sync() {
  if (!agree_) return;
  // The label has no setter: the busy button is made anew with the busy text.
  const bool busy = state_->busy();
  if (agree_->label() != (busy ? QStringLiteral("正在进入…") : QStringLiteral("同意并继续"))) {
    auto* old = agree_;
    agree_ = new design::GlowButton(
        busy ? QStringLiteral("正在进入…") : QStringLiteral("同意并继续"), design::DQ::of(this).accent, 48,
        [this] { state_->agree(); }, !busy, busy, std::nullopt, old->parentWidget());
    agree_->setObjectName(QStringLiteral("agreeButton"));
    old->parentWidget()->layout()->replaceWidget(old, agree_);
    old->hide();
    old->deleteLater();
  }
  agree_->setButtonEnabled(!busy);
  agree_->setBusy(busy);
}

}  // namespace halvo::account
