#include "features/member/member_pages.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/constants/service_addresses.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/seg_switch.h"
#include "widgets/account_views.h"
#include "widgets/common_views.h"
#include "widgets/reflection_views.h"

namespace halvo::member {

using design::PaletteRole;
using design::ts;
using me::ChoiceChip;
using tipcase::hRow;
using tipcase::plainText;
using tipcase::Tappable;
using tipcase::vColumn;

namespace {

QString mailbox() { return QString::fromLatin1(site::supportMailbox); }
const QColor kRose(0xC4, 0x6B, 0x84);
const QColor kRed(0xE0, 0x5D, 0x4A);
const QColor kSlate(0x7C, 0x93, 0xA8);

// A sunken input box: multi-line and filling the box from the top at 100 px or more, else one
// centred line.
QWidget* box(design::TextController* input, const QString& hint, double height, const QString& name) {
  design::PaperFieldOptions o;
  o.hint = hint;
  o.height = height;
  o.maxLines = height >= 100 ? 0 : 1;
  auto* f = new design::PaperField(input, o);
  f->setObjectName(name);
  if (height >= 100) f->setFixedHeight(int(height));
  return f;
}

QWidget* note(const QString& text, double size, double lineHeight = 0) {
  auto* t = plainText(text, ts(QColor(), size, 400, false, 0, lineHeight), PaletteRole::InkFaint);
  t->setAlignment(Qt::AlignHCenter);
  return t;
}

// A card whose fill and border show whether it is chosen.
class ChannelCard : public Tappable {
public:
  ChannelCard(bool chosen, std::function<void()> onTap) : Tappable(std::move(onTap)), chosen_(chosen) {
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::read(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = pal.accent;
    fill.setAlphaF(0.12f);
    p.setBrush(chosen_ ? fill : pal.sunken);
    p.setPen(chosen_ ? QPen(pal.accent, 1.5) : QPen(pal.hairline, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 18, 18);
  }

private:
  bool chosen_;
};

// The membership header: the theme gradient behind the title and the status line.
class GradientPanel : public QWidget {
public:
  using QWidget::QWidget;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeGradient(this, QRectF(rect())));
    p.drawRoundedRect(QRectF(rect()), 20, 20);
  }
};

}  // namespace

// ---- Feedback

FeedbackPage::FeedbackPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("FeedbackPage"));
  state_ = new FeedbackState(me::accountHooksOf(this), this);
  connect(state_, &FeedbackState::changed, this, &FeedbackPage::refresh);
}

FeedbackPage::FeedbackPage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("FeedbackPage"));
  state_ = new FeedbackState(std::move(hooks), this);
  connect(state_, &FeedbackState::changed, this, &FeedbackPage::refresh);
}

void FeedbackPage::firstShown() { state_->loadHistory(); }

QWidget* FeedbackPage::channelCard(const Channel& channel) {
  const bool chosen = state_->channel == channel.key;
  const QString key = channel.key;
  auto* card = new ChannelCard(chosen, [this, key] { state_->choose(key); });
  card->setObjectName(QStringLiteral("channel_") + key);
  auto* l = new QVBoxLayout(card);
  l->setContentsMargins(12, 12, 12, 12);
  l->setSpacing(4);
  auto* title = plainText(channel.title, ts(QColor(), 13, 500), chosen ? PaletteRole::Accent : PaletteRole::Ink, false);
  auto* sub = plainText(channel.subtitle, ts(QColor(), 10, 400, false, 0, 1.55),
                        chosen ? PaletteRole::InkSoft : PaletteRole::InkFaint);
  sub->setMaxLines(2);
  title->setAttribute(Qt::WA_TransparentForMouseEvents);
  sub->setAttribute(Qt::WA_TransparentForMouseEvents);
  l->addWidget(title);
  l->addWidget(sub);
  l->addStretch(1);
  return card;
}

QWidget* FeedbackPage::historyRow(const FeedbackItem& item) {
  auto* title = plainText(item.title, ts(QColor(), 14, 500), PaletteRole::Ink, false);
  title->setMaxLines(1);
  auto* status = plainText(item.status, ts(QColor(), 12), PaletteRole::InkSoft, false);
  status->setObjectName(QStringLiteral("feedbackStatus"));
  QList<QWidget*> lines{hRow({title, nullptr, status}, 10)};
  if (!item.content.isEmpty()) {
    auto* content = plainText(item.content, ts(QColor(), 12, 400, false, 0, 1.55), PaletteRole::InkSoft);
    content->setMaxLines(2);
    lines << content;
  }
  lines << plainText(item.createdAt.left(16), ts(QColor(), 10), PaletteRole::InkFaint, false);
  auto* row = vColumn(lines, 4);
  row->setObjectName(QStringLiteral("feedbackRow"));
  row->setContentsMargins(0, 12, 0, 12);
  return row;
}

void FeedbackPage::refresh() {
  // The form is built once (again only for a new palette); a change of the state updates the
  // channel cards, the button and the history in place, so what is typed stays.
  const QColor accent = design::DQ::read(this).accent;
  if (!send_ || accent != builtAccent_) {
    builtAccent_ = accent;
    channels_ = new reflection::KeyedSlot;
    history_ = new reflection::KeyedSlot;
    send_ = new design::GlowButton(
        u("寄出这封"), accent, 48, [this] { state_->submit(); }, true, false);
    send_->setObjectName(QStringLiteral("send"));
    auto* form =
        vColumn({channels_, new design::Kicker(u("想说的"), design::DQ::read(this).inkSoft),
                 box(&state_->contentInput, u("遇到了什么？想要什么功能？写清楚一点，我们能更快处理。"), 140,
                     QStringLiteral("content")),
                 box(&state_->contactInput, u("联系方式（选填，默认用 ") + mailbox() + u("）"), 44,
                     QStringLiteral("contact")),
                 send_, me::room(6)},
                12);
    QList<QWidget*> items{
        reflection::toneCard(form, kRose), history_,
        note(u("也可以直接发邮件到 ") + mailbox() + u("，我们会在 15 个工作日内答复。"), 10, 1.55)};
    design::PaperScaffoldOptions o;
    o.title = u("意见反馈");
    o.subtitle = u("写清楚一点，我们能更快处理。");
    o.auraColour = kRose;
    o.padding = QMargins(20, 8, 20, 30);
    setScaffold(vColumn(items, 14), o);
  }
  channels_->show(state_->channel, [this] {
    auto* channels = new QWidget;
    auto* cl = new QHBoxLayout(channels);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(8);
    for (const Channel& c : FeedbackState::channels()) cl->addWidget(channelCard(c), 1);
    return channels;
  });
  send_->setLabel(state_->busy ? u("正在寄出…") : u("寄出这封"));
  send_->setBusy(state_->busy);
  send_->setButtonEnabled(!state_->busy);
  QString historyKey = QString::number(int(state_->historyFailed));
  for (const FeedbackItem& item : state_->history)
    historyKey += item.title + QChar(0x1E) + item.status + QChar(0x1E) + item.content + QChar(0x1E) +
                  item.createdAt + QChar(0x1F);
  history_->show(historyKey, [this]() -> QWidget* {
    if (state_->historyFailed) {
      auto* retry = new design::GlowButton(u("重新加载"), kSlate, 44, [this] { state_->retryHistory(); });
      retry->setObjectName(QStringLiteral("retryButton"));
      auto* failed = vColumn(
          {new design::EmptyView(u("反馈记录没加载出来"), u("检查一下网络，再试一次"), QStringLiteral("default"), kSlate),
           retry},
          12);
      failed->setObjectName(QStringLiteral("failedView"));
      return vColumn({new design::Kicker(u("我的反馈记录"), kSlate), failed}, 14);
    }
    if (state_->history.isEmpty()) return nullptr;
    QList<QWidget*> rows;
    for (const FeedbackItem& item : state_->history)
      rows << (rows.isEmpty() ? historyRow(item) : me::ruled(historyRow(item)));
    auto* card = reflection::toneCard(vColumn(rows, 0), kSlate);
    card->setObjectName(QStringLiteral("history"));
    return vColumn({new design::Kicker(u("我的反馈记录"), kSlate), card}, 14);
  });
}

// ---- Report

ReportPage::ReportPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ReportPage"));
  hooks_ = me::accountHooksOf(this);
  state_ = new ReportState(hooks_, this);
  connect(state_, &ReportState::changed, this, &ReportPage::refresh);
}

ReportPage::ReportPage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent), hooks_(std::move(hooks)) {
  setObjectName(QStringLiteral("ReportPage"));
  state_ = new ReportState(hooks_, this);
  connect(state_, &ReportState::changed, this, &ReportPage::refresh);
}

void ReportPage::refresh() {
  // Built once (again only for a new palette); the kind chips and the button change in place.
  const QColor accent = design::DQ::read(this).accent;
  if (!submit_ || accent != builtAccent_) {
    builtAccent_ = accent;
    types_ = new reflection::KeyedSlot;
    submit_ = new design::GlowButton(
        u("提交举报"), kRed, 46, [this] { state_->submit(); }, true, false);
    submit_->setObjectName(QStringLiteral("submit"));
    auto* form =
        vColumn({new design::Kicker(u("举报类型"), kRed), types_,
                 box(&state_->descriptionInput, u("请描述具体情况（时间、内容、涉及账号等，至少 10 个字）"),
                     130, QStringLiteral("description")),
                 box(&state_->evidenceInput, u("相关材料链接或说明（选填）"), 46, QStringLiteral("evidence")),
                 box(&state_->contactInput, u("你的联系方式（选填）"), 46, QStringLiteral("contact")),
                 submit_, me::room(6)},
                12);
    auto* terms = new Tappable([this] { hooks_.openRoute(QStringLiteral("/pages/about/about")); });
    terms->setObjectName(QStringLiteral("terms"));
    terms->setCursor(Qt::PointingHandCursor);
    auto* tl = new QHBoxLayout(terms);
    tl->setContentsMargins(0, 8, 0, 8);
    auto* termsText = plainText(u("查看用户协议与社区规范"), ts(QColor(), 12), PaletteRole::Accent, false);
    termsText->setAttribute(Qt::WA_TransparentForMouseEvents);
    tl->addWidget(termsText, 0, Qt::AlignHCenter);
    design::PaperScaffoldOptions o;
    o.title = u("举报与投诉");
    o.subtitle = u("账号异常、内容侵权、违法违规信息，都从这里提交");
    o.auraColour = kRed;
    o.padding = QMargins(20, 8, 20, 30);
    setScaffold(vColumn({reflection::toneCard(form, kRed),
                         note(u("紧急情况请直接发邮件到 ") + mailbox(), 10.5), terms},
                        16),
                o);
  }
  types_->show(state_->reportType, [this] {
    QList<QWidget*> chips;
    for (const QString& type : ReportState::types()) {
      auto* chip = new ChoiceChip(
          type, state_->reportType == type, [this, type] { state_->choose(type); }, kRed);
      chip->setObjectName(QStringLiteral("reportType"));
      chips << chip;
    }
    return new reflection::ChipFlow(chips, 8);
  });
  submit_->setBusy(state_->busy);
  submit_->setButtonEnabled(!state_->busy);
}

// ---- Membership

MembershipPage::MembershipPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MembershipPage"));
  state_ = new MembershipState(me::accountHooksOf(this), this);
  connect(state_, &MembershipState::changed, this, &MembershipPage::refresh);
}

MembershipPage::MembershipPage(AccountHooks hooks, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("MembershipPage"));
  state_ = new MembershipState(std::move(hooks), this);
  connect(state_, &MembershipState::changed, this, &MembershipPage::refresh);
}

void MembershipPage::firstShown() { state_->load(); }

void MembershipPage::refresh() {
  // Built again only when the page's form changes (loading, paid, a new palette); the payment
  // type and the button change in place, so the amount being typed stays.
  const QString key = QString::number(int(state_->loading)) + QString::number(int(state_->paid)) +
                      design::DQ::read(this).accent.name();
  if (key == builtKey_ && payment_) {
    payment_->setIndex(paymentIndex());
    paySlot_->show(QString::number(int(state_->busy)), [this] { return payButton(); });
    return;
  }
  builtKey_ = key;
  payment_ = nullptr;
  paySlot_ = nullptr;
  design::PaperScaffoldOptions o;
  o.title = u("会员中心");
  o.auraColour = design::DQ::read(this).accent;
  o.padding = QMargins(16, 8, 16, 30);
  if (state_->loading) {
    auto* loading = new design::LoadingView(u("加载中..."));
    loading->setObjectName(QStringLiteral("loading"));
    setScaffold(loading, o);
    return;
  }
  auto* header = new GradientPanel;
  header->setObjectName(QStringLiteral("membershipHeader"));
  auto* hl = new QVBoxLayout(header);
  hl->setContentsMargins(24, 24, 24, 24);
  hl->setSpacing(10);
  // White where it reads on both ends of the theme's gradient, else the readable colour nearest it.
  const QList<QColor> ends = appearanceOf(this).themeGradient();
  const QColor onTheme = design::readableOnAll(Qt::white, {ends.value(0), ends.value(1, ends.value(0))});
  hl->addWidget(plainText(u("禾沃空间会员"), ts(onTheme, 20, 800), std::nullopt, false));
  auto* status = plainText(state_->paid ? u("当前状态：已开通 ✅") : u("当前状态：未开通"), ts(onTheme, 14),
                           std::nullopt, false);
  status->setObjectName(QStringLiteral("status"));
  hl->addWidget(status);
  QList<QWidget*> items{header};
  if (state_->paid) {
    auto* mark = tipcase::tonedText(u("✔"), ts(QColor(0x4C, 0xAF, 0x50), 22, 700), false);
    auto* thanks = plainText(u("会员已开通，感谢你对禾沃空间的支持！"), ts(QColor(), 14), PaletteRole::Ink);
    auto* card = new AppCard(hRow({mark, thanks}, 10), QMargins(16, 16, 16, 16));
    card->setObjectName(QStringLiteral("paidCard"));
    items << card;
  } else {
    QStringList labels;
    for (const PaymentType& type : MembershipState::paymentTypes()) labels << type.label;
    auto* seg = new design::SegSwitch(labels, paymentIndex(), [this](int i) {
      state_->choose(MembershipState::paymentTypes().value(i).value);
    });
    seg->setObjectName(QStringLiteral("paymentType"));
    payment_ = seg;
    design::PaperFieldOptions fo;
    fo.hint = u("金额");
    fo.keyboardType = design::InputType::Number;
    fo.height = 40;
    auto* amount = new design::PaperField(&state_->amountInput, fo);
    amount->setObjectName(QStringLiteral("amount"));
    auto* divider = new QWidget;
    divider->setFixedHeight(24);
    auto* formCard = new AppCard(
        vColumn({hRow({plainText(u("缴费类型"), ts(QColor(), 14), PaletteRole::Ink, false), nullptr, seg}),
                 divider,
                 hRow({plainText(u("金额（元）"), ts(QColor(), 14), PaletteRole::Ink, false), amount}, 16)},
                0),
        QMargins(16, 16, 16, 16));
    formCard->setObjectName(QStringLiteral("orderCard"));
    paySlot_ = new reflection::KeyedSlot;
    paySlot_->show(QString::number(int(state_->busy)), [this] { return payButton(); });
    auto* explain = tipcase::tonedText(
        u("说明：App "
          "端暂不支持微信支付，提交订单后请通过支付宝/微信转账后等待人工核验，或联系客服协助处理。"),
        ts(QColor(0x9E, 0x9E, 0x9E), 12, 400, false, 0, 1.6));
    items << new AppSectionTitle(u("缴费信息")) << formCard << paySlot_ << explain;
  }
  setScaffold(vColumn(items, 16), o);
}

int MembershipPage::paymentIndex() const {
  const QList<PaymentType>& types = MembershipState::paymentTypes();
  for (int i = 0; i < types.size(); ++i)
    if (types[i].value == state_->paymentType) return i;
  return 0;
}

QWidget* MembershipPage::payButton() {
  auto* pay = new PrimaryButton(
      state_->busy ? u("提交中...") : u("去缴费"),
      state_->busy ? std::function<void()>() : [this] { state_->pay(); }, QIcon(), true, 46);
  pay->setObjectName(QStringLiteral("pay"));
  return pay;
}

}  // namespace halvo::member
