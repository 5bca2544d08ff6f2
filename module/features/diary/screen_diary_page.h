// The screen diary page ("截屏记日记"): the screenshots waiting in the inbox, each with its
// drop and confirm buttons, and the button that picks one picture to write from. A picture is
// confirmed in the capture sheet laid over the whole window.
#pragma once

#include <QImage>
#include <QPointer>

#include <functional>

#include "core/async/task.h"
#include "widgets/tipcase_views.h"

namespace halvo::feature {
class ScreenCaptureSheet;
}

class QVBoxLayout;

namespace halvo {
class ScreenDiaryInbox;
namespace design {
class PaperScaffold;
class TextController;
}  // namespace design
}  // namespace halvo

namespace halvo::diary {

class ScreenDiaryPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit ScreenDiaryPage(QString imagePath = QString(), QWidget* parent = nullptr);

  // Opens the sheet for a picture.
  void openConfirm(const QString& path);
  void dropOne(const QString& path);
  Task<> clearAll();
  // Asks for one picture (the hook, when set, stands in for the open-file dialog).
  Task<> pickFromGallery();
  std::function<QString()> pickHook;
  feature::ScreenCaptureSheet* openSheet() const;
  design::PaperScaffold* scaffold() const { return scaffold_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  ScreenDiaryInbox* inbox() const;
  QWidget* entryCard(const QString& path);

  QString imagePath_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  QPointer<feature::ScreenCaptureSheet> sheet_;
  QPointer<ScreenDiaryInbox> watched_;
};

}  // namespace halvo::diary
