#include "features/member/profile_edit_page.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_text.h"
#include "widgets/account_views.h"

namespace halvo::member {

using design::PaletteRole;
using design::ts;
using me::ChoiceChip;
using tipcase::hRow;
using tipcase::plainText;
using tipcase::Tappable;
using tipcase::vColumn;

namespace {

// A preset choice: the chosen one at full opacity with an accent ring, the others faded.
class AvatarChoice : public Tappable {
public:
  AvatarChoice(int id, bool chosen, const QString& name, std::function<void()> onTap)
      : Tappable(std::move(onTap)), chosen_(chosen) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(52, 52);
    auto* view = new design::AvatarView(id, name, chosen ? 48.8 : 46, this);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->move((52 - view->width()) / 2, (52 - view->height()) / 2);
    if (!chosen) {
      auto* fade = new QGraphicsOpacityEffect(view);
      fade->setOpacity(0.72);
      view->setGraphicsEffect(fade);
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!chosen_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(design::DQ::read(this).accent, 2));
    p.setBrush(Qt::NoBrush);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.drawRoundedRect(r, r.width() * 0.28, r.width() * 0.28);
  }

private:
  bool chosen_;
};

}  // namespace

// The code control: a pill whose text follows the countdown without the page being rebuilt, so
// typing the code is never interrupted by the ticks.
class CodePill : public Tappable {
public:
  explicit CodePill(std::function<void()> onTap) : Tappable(std::move(onTap)) {
    setCursor(Qt::PointingHandCursor);
    setFixedSize(96, 46);
  }
  void show(const QString& label, bool faint) {
    label_ = label;
    faint_ = faint;
    update();
  }
  QString label() const { return label_; }

protected:
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::read(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::withAlpha(pal.accent, QStringLiteral("1F")));
    const QRectF r(rect());
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setFont(ts(QColor(), 13, 600).font());
    p.setPen(pal.textRole(faint_ ? PaletteRole::InkFaint : PaletteRole::Accent));
    p.drawText(r, Qt::AlignCenter, label_);
  }

private:
  QString label_;
  bool faint_ = false;
};

namespace {

design::PaperFieldOptions fieldOptions(const QString& hint, design::InputType type, int limit = 0) {
  design::PaperFieldOptions o;
  o.hint = hint;
  o.keyboardType = type;
  if (limit > 0)
    o.inputFormatters << [limit](const QString& old, const QString& proposed) {
      return proposed.size() > limit ? old : proposed;
    };
  return o;
}

}  // namespace

ProfileEditPage::ProfileEditPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ProfileEditPage"));
  state_ = new ProfileEditState(me::accountHooksOf(this), nullptr, this);
  connect(state_, &ProfileEditState::changed, this, &ProfileEditPage::refresh);
  connect(state_, &ProfileEditState::ticked, this, &ProfileEditPage::showCountdown);
}

ProfileEditPage::ProfileEditPage(AccountHooks hooks, Clock* clock, QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("ProfileEditPage"));
  state_ = new ProfileEditState(std::move(hooks), clock, this);
  connect(state_, &ProfileEditState::changed, this, &ProfileEditPage::refresh);
  connect(state_, &ProfileEditState::ticked, this, &ProfileEditPage::showCountdown);
}

void ProfileEditPage::firstShown() { state_->load(); }

void ProfileEditPage::showCountdown() {
  if (codeButton_) codeButton_->show(state_->codeLabel(), state_->countdown > 0);
}

QString ProfileEditPage::codeLabelShown() const { return codeButton_ ? codeButton_->label() : QString(); }

QWidget* ProfileEditPage::avatarSection() {
  const QColor accent = design::DQ::read(this).accent;
  auto* preview = new design::AvatarView(state_->avatarId, state_->nicknameInput.text(), 64);
  preview->setObjectName(QStringLiteral("avatarPreview"));
  auto* texts =
      vColumn({plainText(u("挑一个你的样子"), ts(QColor(), 15, 600), PaletteRole::Ink, false),
               plainText(u("四款手绘头像，点一下就换"), ts(QColor(), 12), PaletteRole::InkSoft, false)},
              4);
  QList<QWidget*> choices;
  for (int id = 1; id <= 4; ++id) {
    auto* c = new AvatarChoice(id, id == state_->avatarId, state_->nicknameInput.text(),
                               [this, id] { state_->chooseAvatar(id); });
    c->setObjectName(QStringLiteral("avatar_%1").arg(id));
    choices << c;
  }
  choices << nullptr;
  return vColumn(
      {new design::Kicker(u("头像"), accent), hRow({preview, texts, nullptr}, 14), hRow(choices, 8)}, 14);
}

QWidget* ProfileEditPage::emailSection() {
  const design::DPalette pal = design::DQ::read(this);
  const QString bound = state_->boundEmail.isEmpty() ? u("未绑定") : state_->boundEmail;
  auto* head = new Tappable([this] { state_->toggleEmail(); });
  head->setObjectName(QStringLiteral("emailRow"));
  head->setCursor(Qt::PointingHandCursor);
  head->setMinimumHeight(52);
  auto* hl = new QHBoxLayout(head);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(10);
  hl->addWidget(plainText(u("绑定邮箱"), ts(QColor(), 14, 500), PaletteRole::Ink, false));
  hl->addStretch(1);
  auto* boundText = plainText(bound, ts(QColor(), 13), PaletteRole::InkSoft, false);
  boundText->setObjectName(QStringLiteral("boundEmail"));
  hl->addWidget(boundText);
  hl->addWidget(
      plainText(state_->emailOpen ? u("收起") : u("换绑"), ts(QColor(), 13, 600), PaletteRole::Accent, false));
  for (QObject* o : head->children())
    if (auto* w = qobject_cast<QWidget*>(o)) w->setAttribute(Qt::WA_TransparentForMouseEvents);
  if (!state_->emailOpen) return head;

  auto* address = me::labelledField(u("新邮箱"), &state_->newEmailInput,
                                    fieldOptions(u("name@example.com"), design::InputType::Email));
  auto codeOptions = fieldOptions(u("邮箱验证码"), design::InputType::Number);
  codeOptions.height = 46;
  auto* code = new design::PaperField(&state_->emailCodeInput, codeOptions);
  code->setObjectName(QStringLiteral("emailCode"));
  auto* codeButton = new CodePill([this] { state_->sendEmailCode(); });
  codeButton->setObjectName(QStringLiteral("codeButton"));
  codeButton->show(state_->codeLabel(), state_->countdown > 0);
  codeButton_ = codeButton;
  auto* codeRow = new QWidget;
  auto* cl = new QHBoxLayout(codeRow);
  cl->setContentsMargins(0, 0, 0, 0);
  cl->setSpacing(8);
  cl->addWidget(code, 1);
  cl->addWidget(codeButton);
  auto* submit = new design::GlowButton(
      u("确认换绑"), pal.accent, 44, [this] { state_->submitEmail(); }, !state_->submittingEmail,
      state_->submittingEmail);
  submit->setObjectName(QStringLiteral("submitEmail"));
  submitEmail_ = submit;
  return vColumn({head, address, codeRow, submit, me::room(6)}, 10);
}

QWidget* ProfileEditPage::loadFailure() {
  const QColor accent = design::DQ::read(this).accent;
  auto* retry = new tipcase::Pill(
      u("重新读取"), accent, tipcase::TabChip::selectedLabel(accent), [this] { state_->load(); }, 34);
  retry->setObjectName(QStringLiteral("retryLoad"));
  auto* note = plainText(u("资料没有读出来。为免覆盖你的资料，读出来之前不能保存。"),
                         ts(QColor(), 13, 400, false, 0, 1.5), PaletteRole::InkSoft);
  note->setObjectName(QStringLiteral("loadFailed"));
  return vColumn({note, hRow({retry, nullptr})}, 10);
}

void ProfileEditPage::refresh() {
  // The form is built once the profile is read (again only for a new palette); the avatar, the
  // failure note and the e-mail part change in their own places, the buttons in place, so the
  // fields keep their text, cursor and focus.
  const design::DPalette pal = design::DQ::read(this);
  const QString key = QString::number(int(state_->loading)) + pal.accent.name();
  if (key != builtKey_ || !save_) {
    builtKey_ = key;
    failureSlot_ = nullptr;
    avatarSlot_ = nullptr;
    emailSlot_ = nullptr;
    QWidget* content = nullptr;
    if (state_->loading) {
      content = new design::LoadingView(u("读你的资料…"));
    } else {
      failureSlot_ = new reflection::KeyedSlot;
      avatarSlot_ = new reflection::KeyedSlot;
      emailSlot_ = new reflection::KeyedSlot;
      QList<QWidget*> items{failureSlot_, avatarSlot_, reflection::hairline()};
      struct Row {
        const char* label;
        design::TextController* input;
        const char* hint;
        design::InputType type;
        int limit;
      };
      const Row rows[] = {
          {"昵称", &state_->nicknameInput, "给自己起个名字", design::InputType::Text,
           ProfileEditState::kNicknameLimit},
          {"手机号", &state_->phoneInput, "选填", design::InputType::Phone, 0},
          {"所在城市", &state_->cityInput, "选填", design::InputType::Text, 0},
          {"花名", &state_->flowerNameInput, "选填", design::InputType::Text, 0},
          {"动物意象", &state_->animalInput, "选填", design::InputType::Text, 0},
          {"你喜欢什么", &state_->knowLikeInput, "选填", design::InputType::Text, 0},
          {"你擅长什么", &state_->knowSkillInput, "选填", design::InputType::Text, 0},
      };
      for (const Row& r : rows)
        items << me::labelledField(u(r.label), r.input, fieldOptions(u(r.hint), r.type, r.limit));
      items << reflection::hairline() << emailSlot_;
      content = vColumn(items, 14);
    }
    auto* card = reflection::toneCard(content, pal.accent);
    save_ = new design::GlowButton(
        u("保存"), pal.accent, 48, [this] { state_->save(); }, state_->canSave(), state_->saving);
    save_->setObjectName(QStringLiteral("save"));
    auto* glowRoom = new QWidget;
    glowRoom->setFixedHeight(12);
    design::PaperScaffoldOptions o;
    o.title = u("个人资料");
    o.subtitle = u("写清楚你是谁，笺匣才知道怎么给你");
    o.auraColour = pal.accent;
    o.padding = QMargins(20, 8, 20, 30);
    setScaffold(vColumn({card, save_, glowRoom}, 22), o);
  }
  save_->setBusy(state_->saving);
  save_->setButtonEnabled(state_->canSave());
  if (failureSlot_) {
    failureSlot_->show(QString::number(int(state_->loadFailed)), [this]() -> QWidget* {
      return state_->loadFailed ? vColumn({loadFailure(), reflection::hairline()}, 14) : nullptr;
    });
  }
  if (avatarSlot_) {
    avatarSlot_->show(QString::number(state_->avatarId) + QChar(0x1F) + state_->nicknameInput.text(),
                      [this] { return avatarSection(); });
  }
  if (emailSlot_) {
    emailSlot_->show(QString::number(int(state_->emailOpen)) + QChar(0x1F) + state_->boundEmail,
                     [this] { return emailSection(); });
  }
  if (submitEmail_) {
    submitEmail_->setBusy(state_->submittingEmail);
    submitEmail_->setButtonEnabled(!state_->submittingEmail);
  }
}

}  // namespace halvo::member
