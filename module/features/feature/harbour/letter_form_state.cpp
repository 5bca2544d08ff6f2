#include "features/feature/harbour/letter_form_state.h"

#include <QPointer>

#include <stdexcept>

#include "core/network/api.h"
#include "core/utf8.h"
#include "design/paper_field.h"

namespace halvo::feature {

const LetterFormKind& harbourForm() {
  static const LetterFormKind kind{{u("问题反馈"), u("功能建议"), u("数据与隐私"), u("合作沟通"), u("其他")},
                                   5,
                                   u("请至少写 5 个字"),
                                   u("已送达平台，我们会尽快看"),
                                   true};
  return kind;
}

const LetterFormKind& volunteerForm() {
  static const LetterFormKind kind{{u("陪伴倾听"), u("经验分享"), u("内容共建"), u("其他")},
                                   10,
                                   u("请至少写 10 个字介绍自己"),
                                   u("申请已提交，我们会联系你"),
                                   false};
  return kind;
}

QString harbourContent(const QString& topic, const QString& text, const QString& contact) {
  QString content = u("【") + topic + u("】\n") + text;
  const QString c = contact.trimmed();
  if (!c.isEmpty()) content += u("\n联系方式：") + c;
  return content;
}

LetterFormState::LetterFormState(const LetterFormKind& kind, reflection::PageHooks hooks, QObject* parent)
    : QObject(parent),
      choice(kind.chips.value(0)),
      textInput(new design::TextController(QString(), this)),
      contactInput(new design::TextController(QString(), this)),
      kind_(kind),
      hooks_(std::move(hooks)) {}

void LetterFormState::select(const QString& chip) {
  if (!kind_.chips.contains(chip) || chip == choice) return;
  choice = chip;
  emit changed();
}

Task<> LetterFormState::submit() {
  QPointer<LetterFormState> self(this);
  if (busy) co_return;
  design::SentText sent(textInput);
  const QString text = sent.trimmed();
  if (text.size() < kind_.minLength) {
    hooks_.say(kind_.tooShort);
    co_return;
  }
  busy = true;
  emit changed();
  const QString id = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  try {
    if (!api) throw std::runtime_error("no service");
    if (kind_.harbour) {
      const QString content = harbourContent(choice, text, contactInput->text());
      co_await api->sendHarborMessage(id, content);
    } else {
      co_await api->submitVolunteerApplication(id, choice, text);
    }
    if (self) {
      sent.removeFromField();
      hooks_.say(kind_.sent);
    }
  } catch (const std::exception& e) {
    if (self) hooks_.say(reflection::errorText(e));
  }
  if (!self) co_return;
  busy = false;
  emit changed();
}

}  // namespace halvo::feature
