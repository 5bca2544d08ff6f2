#include "features/feature/activity/system_activity_page.h"

#include <QVBoxLayout>

#include "core/utf8.h"
#include "design/dq.h"
#include "design/glow_button.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/route_host.h"
#include "features/feature/points/tone_views.h"

namespace halvo::feature {

using design::PaletteRole;
using design::ts;
using reflection::column;
using reflection::toneCard;
using tipcase::hRow;
using tipcase::plainText;

SystemActivityPage::SystemActivityPage(QWidget* parent) : ScaffoldPage(parent) {
  setObjectName(QStringLiteral("SystemActivityPage"));
  state_ = new SystemActivityPageState(reflection::hooksOf(this), this);
  connect(state_, &SystemActivityPageState::changed, this, &SystemActivityPage::refresh);
}

void SystemActivityPage::firstShown() { state_->load(); }

design::GlowButton* SystemActivityPage::applyButton() const { return button_.data(); }

QWidget* SystemActivityPage::inputRow(const QString& label, const QString& hint,
                                      design::TextController* input) {
  design::PaperFieldOptions o;
  o.hint = hint;
  o.height = 46;
  auto* field = new design::PaperField(input, o);
  return spaced(column({plainText(label, ts(QColor(), 13, 500), PaletteRole::InkSoft, false), field}, 4), 12);
}

QWidget* SystemActivityPage::activityCard() {
  const QString kicker = state_->status.isEmpty() ? u("进行中") : state_->status;
  QList<QWidget*> head{new design::Kicker(kicker, kActivitySlate), nullptr};
  if (state_->applied) {
    // The slate as text, moved just far enough to read (2.9:1 on the light card as it is).
    auto* applied = plainText(u("已报名"), ts(kActivitySlate, 12, 500), std::nullopt, false);
    applied->setTone(kActivitySlate);
    applied->setObjectName(QStringLiteral("appliedMark"));
    head << applied;
  }
  auto* title = plainText(state_->title, ts(QColor(), 18, 700), PaletteRole::InkStrong);
  title->setObjectName(QStringLiteral("activityTitle"));
  auto* desc = plainText(state_->description, ts(QColor(), 14, 400, false, 0, 1.6), PaletteRole::InkSoft);
  desc->setObjectName(QStringLiteral("activityDescription"));
  auto* card = toneCard(column({hRow(head), title, desc}, 8), kActivitySlate);
  card->setObjectName(QStringLiteral("activityCard"));
  return card;
}

QWidget* SystemActivityPage::activityBody() {
  card_ = new KeyedSlot;
  QWidget* second = nullptr;
  button_ = nullptr;
  if (state_->applied) {
    const QColor accent = design::DQ::read(this).accent;
    auto* line =
        hRow({new ToneDot(accent, 5, 1.5),
              plainText(u("请留意消息中心的通知"), ts(QColor(), 13), PaletteRole::InkSoft), nullptr});
    second = toneCard(column({new design::Kicker(u("已报名"), kActivitySlate), line}, 10), kActivitySlate);
    second->setObjectName(QStringLiteral("appliedCard"));
  } else {
    QPointer<SystemActivityPageState> state(state_);
    button_ = new design::GlowButton(
        u("立即报名"), kActivitySlate, 46,
        [state] {
          if (!state) return;
          design::lightHaptic();
          state->apply();
        },
        true, false);
    button_->setObjectName(QStringLiteral("applyButton"));
    second = toneCard(column({new design::Kicker(u("报名"), kActivitySlate),
                              inputRow(u("称呼"), u("怎么称呼你"), state_->nameInput),
                              inputRow(u("联系方式"), u("选填，方便活动前联系"), state_->contactInput),
                              spaced(button_, 16, 12)},  // room for the glow
                             0),
                      kActivitySlate);
    second->setObjectName(QStringLiteral("signUpCard"));
  }
  return column({card_, second, spaced(footerLine(u("活动最终解释权归禾沃空间所有")), 2)}, 14);
}

void SystemActivityPage::refresh() {
  // The frame is built once. Its body is built again only when it turns from loading or empty
  // to an activity, or when the sign-up form gives way to the signed-up card; the activity's
  // card has a slot of its own and the button changes in place, so the fields keep their text.
  if (!body_) {
    body_ = new KeyedSlot;
    design::PaperScaffoldOptions o;
    o.title = u("系统活动");
    o.subtitle = u("平台在办的事，都会写在这里");
    o.auraColour = kActivitySlate;
    setScaffold(column({body_}, 0), o);
  }
  // An activity already shown stays while it is read again.
  const QString bodyKey = state_->description.isEmpty()
                              ? (state_->loading ? QStringLiteral("loading") : QStringLiteral("empty"))
                              : (state_->applied ? QStringLiteral("applied") : QStringLiteral("open"));
  body_->show(bodyKey, [this]() -> QWidget* {
    card_ = nullptr;
    button_ = nullptr;
    if (state_->description.isEmpty() && state_->loading)
      return spaced(new design::LoadingView(u("加载中…"), design::DQ::read(this).accent), 80);
    if (state_->description.isEmpty()) {
      auto* empty = new design::EmptyView(u("当前没有进行中的活动"), u("有新活动会在这里展示"),
                                          QStringLiteral("default"), kActivitySlate);
      empty->setObjectName(QStringLiteral("emptyActivity"));
      return spaced(empty, 60);
    }
    return activityBody();
  });
  if (card_) {
    const QString cardKey = state_->status + QChar(0x1F) + state_->title + QChar(0x1F) + state_->description +
                            QChar(0x1F) + QString::number(int(state_->applied));
    card_->show(cardKey, [this] { return activityCard(); });
  }
  if (button_) {
    button_->setLabel(state_->busy ? u("提交中…") : u("立即报名"));
    button_->setBusy(state_->busy);
    button_->setButtonEnabled(!state_->busy);
  }
}

}  // namespace halvo::feature
