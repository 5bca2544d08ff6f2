#include "features/feature/harbour/letter_form_pages.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "features/feature/info/feature_links.h"
#include "features/feature/points/tone_views.h"
#include "widgets/reflection_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using reflection::toneCard;
using tipcase::hRow;
using tipcase::plainText;

LetterFormPage::LetterFormPage(const LetterFormKind& kind, Look look, QWidget* parent)
    : ScaffoldPage(parent), look_(std::move(look)) {
  state_ = new LetterFormState(kind, reflection::hooksOf(this), this);
  connect(state_, &LetterFormState::changed, this, &LetterFormPage::follow);
}

QWidget* LetterFormPage::makeButton() {
  QPointer<LetterFormState> state(state_);
  auto* b = new design::GlowButton(
      state_->busy ? u("提交中…") : look_.idleLabel, look_.tone, 46,
      [state] {
        if (!state) return;
        design::lightHaptic();
        state->submit();
      },
      !state_->busy, state_->busy);
  b->setObjectName(QStringLiteral("submitButton"));
  return b;
}

void LetterFormPage::follow() {
  for (ChoiceChip* chip : chips_) chip->setSelected(chip->label() == state_->choice);
  if (!buttonHost_) return;
  // The label changes with the state, so the button is made again in its place.
  if (button_) {
    button_->hide();
    button_->deleteLater();
  }
  button_ = static_cast<design::GlowButton*>(makeButton());
  buttonHost_->layout()->addWidget(button_);
}

QWidget* LetterFormPage::formCard() {
  chips_.clear();
  QList<QWidget*> chipViews;
  QPointer<LetterFormState> state(state_);
  for (const QString& c : state_->kind().chips) {
    auto* chip = new ChoiceChip(c, look_.tone, c == state_->choice, [state, c] {
      if (!state) return;
      design::lightHaptic();
      state->select(c);
    });
    chip->setObjectName(QStringLiteral("choiceChip"));
    chips_ << chip;
    chipViews << chip;
  }
  auto* chipFlow = new reflection::ChipFlow(chipViews, 8);

  design::PaperFieldOptions to;
  to.hint = look_.textHint;
  to.maxLines = 5;
  to.height = look_.textHeight;
  auto* text = new design::PaperField(state_->textInput, to);
  text->setObjectName(QStringLiteral("textField"));

  QList<QWidget*> parts{kickerRow(look_.kicker, look_.tone, look_.note),
                        spaced(plainText(look_.prompt, ts(QColor(), 13), PaletteRole::InkSoft), 12, 8),
                        chipFlow, spaced(text, 8, 0)};
  if (state_->kind().harbour) {
    design::PaperFieldOptions co;
    co.hint = u("联系方式（选填）");
    co.height = 44;
    auto* contact = new design::PaperField(state_->contactInput, co);
    contact->setObjectName(QStringLiteral("contactField"));
    parts << spaced(contact, 8, 0);
  }
  buttonHost_ = new QWidget;
  auto* bl = new QVBoxLayout(buttonHost_);
  bl->setContentsMargins(0, 16, 0, 12);  // room for the button's glow
  button_ = static_cast<design::GlowButton*>(makeButton());
  bl->addWidget(button_);
  parts << buttonHost_;
  auto* card = toneCard(column(parts, 0), look_.tone);
  card->setObjectName(QStringLiteral("formCard"));
  return card;
}

void LetterFormPage::refresh() {
  QList<QWidget*> blocks{formCard()};
  blocks << extraBlocks();
  design::PaperScaffoldOptions o;
  o.title = look_.title;
  o.subtitle = look_.subtitle;
  o.auraColour = look_.tone;
  setScaffold(column(blocks, 14), o);
}

HarborPage::HarborPage(QWidget* parent)
    : LetterFormPage(harbourForm(),
                     Look{u("港湾"), u("有事说一声，我们在听。港湾是你与平台之间的单向通道。"), kHarbourTone,
                          u("写给平台"), u("单向通道"), u("选一个话题"), 130, u("想说什么都可以写在这里…"),
                          u("应用内提交")},
                     parent) {
  setObjectName(QStringLiteral("HarborPage"));
}

void HarborPage::copyEmail() {
  design::lightHaptic();
  if (QClipboard* clipboard = QGuiApplication::clipboard())
    clipboard->setText(QString::fromLatin1(kHarborMailbox));
  reflection::hooksOf(this).say(u("港湾邮箱已复制"));
}

QList<QWidget*> HarborPage::extraBlocks() {
  const design::DPalette pal = design::DQ::read(this);
  auto* copy = new tipcase::Pill(
      u("复制"), design::withAlpha(pal.accent, QStringLiteral("1F")), pal.accentText, [this] { copyEmail(); }, 30);
  copy->setObjectName(QStringLiteral("copyPill"));
  auto* mailbox = plainText(QString::fromLatin1(kHarborMailbox), ts(QColor(), 14, 500), PaletteRole::Ink);
  mailbox->setObjectName(QStringLiteral("mailbox"));
  auto* mailCard = toneCard(
      hRow({column({plainText(u("或复制邮箱自行发信"), ts(QColor(), 12), PaletteRole::InkSoft), mailbox}, 4),
            nullptr, copy},
           12),
      look().tone);
  mailCard->setObjectName(QStringLiteral("mailboxCard"));
  auto* link = new tipcase::Tappable([this] { openNamed(this, QString::fromLatin1(kFeedbackRoute)); });
  link->setObjectName(QStringLiteral("feedbackLink"));
  link->setCursor(Qt::PointingHandCursor);
  auto* ll = new QVBoxLayout(link);
  ll->setContentsMargins(0, 8, 0, 30);
  ll->addWidget(footerLine(u("也可以在「意见反馈」里留建议，两处我们都会看。")));
  return {mailCard, link};
}

VolunteerPage::VolunteerPage(QWidget* parent)
    : LetterFormPage(volunteerForm(),
                     Look{u("志愿者"), u("填写申请，我们会在收到后联系你。"), kVolunteerTone, u("申请加入"),
                          u("如实填写"), u("想做哪一类"), 150, u("介绍一下你的经历，以及想做哪类志愿工作…"),
                          u("提交申请")},
                     parent) {
  setObjectName(QStringLiteral("VolunteerPage"));
}

}  // namespace halvo::feature
