// The publish form ("投放漂流瓶"): title (at most 40 characters, with its count), description,
// category chips, the option fields with "AI 生成", "添加选项" and remove buttons, the switch
// that lets the service add options, and "投放".
#pragma once

#include "features/drift/drift_publish_state.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class PrimaryButton;
namespace desktop {
class PanelSwitch;
}
namespace design {
class PaperField;
class PaperText;
class TextController;
}  // namespace design
}  // namespace halvo

namespace halvo::drift {

class TextButton;

class DriftPublishPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit DriftPublishPage(QWidget* parent = nullptr);

  DriftPublishPageState* state() const { return state_; }
  design::PaperField* titleField() const { return titleField_; }
  TextButton* generateButton() const { return generate_; }
  desktop::PanelSwitch* aiSwitch() const { return aiSwitch_; }
  QList<design::PaperField*> optionFields() const { return optionFields_; }
  QList<QWidget*> removeButtons() const { return removeButtons_; }
  TextButton* addOptionButton() const { return addOption_; }
  PrimaryButton* publishButton() const { return publish_; }
  QString counterText() const;
  void refresh() override;

  // Keeps at most 40 UTF-16 units of an edit to the title.
  static QString limitTitle(const QString& oldText, const QString& newText);

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;

private:
  QWidget* label(const QString& text) const;
  void fillCategories();
  void fillOptions();
  void fillFooter();

  DriftPublishPageState* state_;
  design::PaperField* titleField_ = nullptr;
  design::PaperText* counter_ = nullptr;
  QVBoxLayout* categories_ = nullptr;
  QVBoxLayout* optionsHead_ = nullptr;
  QVBoxLayout* options_ = nullptr;
  QVBoxLayout* footer_ = nullptr;
  TextButton* generate_ = nullptr;
  TextButton* addOption_ = nullptr;
  desktop::PanelSwitch* aiSwitch_ = nullptr;
  PrimaryButton* publish_ = nullptr;
  QList<design::PaperField*> optionFields_;
  QList<QWidget*> removeButtons_;
  QList<design::TextController*> shownControllers_;
};

}  // namespace halvo::drift
