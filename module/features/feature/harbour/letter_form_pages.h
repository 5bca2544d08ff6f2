// The harbour ("港湾", a one-way channel to the platform, with the harbour mailbox and a link
// to the feedback page) and the volunteer application ("志愿者"): one form page, two kinds.
#pragma once

#include "features/feature/harbour/letter_form_state.h"

namespace halvo::design {
class GlowButton;
}

namespace halvo::feature {

class ChoiceChip;

inline const QColor kHarbourTone{0xB8, 0x9A, 0x7C};
inline const QColor kVolunteerTone{0x45, 0xB5, 0xA3};

class LetterFormPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  LetterFormState* state() const { return state_; }
  design::GlowButton* submitButton() const { return button_; }
  QList<ChoiceChip*> chips() const { return chips_; }
  void refresh() override;

protected:
  struct Look {
    QString title;
    QString subtitle;
    QColor tone;
    QString kicker;
    QString note;
    QString prompt;
    int textHeight;
    QString textHint;
    QString idleLabel;
  };
  LetterFormPage(const LetterFormKind& kind, Look look, QWidget* parent);
  // Blocks under the form card (harbour: the mailbox card and the feedback link).
  virtual QList<QWidget*> extraBlocks() { return {}; }
  const Look& look() const { return look_; }

private:
  QWidget* formCard();
  QWidget* makeButton();
  // Chips and button follow the state without rebuilding the inputs, so typing keeps its focus.
  void follow();

  LetterFormState* state_;
  Look look_;
  QList<ChoiceChip*> chips_;
  design::GlowButton* button_ = nullptr;
  QWidget* buttonHost_ = nullptr;
};

class HarborPage : public LetterFormPage {
  Q_OBJECT
public:
  static constexpr const char* kFeedbackRoute = "/pkgMember/pages/m2/m2";
  explicit HarborPage(QWidget* parent = nullptr);
  // Puts the harbour mailbox on the clipboard.
  void copyEmail();

protected:
  QList<QWidget*> extraBlocks() override;
};

class VolunteerPage : public LetterFormPage {
  Q_OBJECT
public:
  explicit VolunteerPage(QWidget* parent = nullptr);
};

}  // namespace halvo::feature
