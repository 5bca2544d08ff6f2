// The screen diary page ("截屏记日记"): the screenshots waiting in the inbox, each with its
// drop and confirm buttons, and the button that picks one picture to write from. A picture is
// confirmed in the shot sheet laid over the whole window.
#pragma once

#include <QImage>
#include <QPointer>

#include <functional>

#include "core/async/task.h"
#include "features/tipcase/tipcase_views.h"

class QVBoxLayout;

namespace halvo {
class ScreenDiaryInbox;
namespace design {
class PaperScaffold;
class TextController;
}  // namespace design
}  // namespace halvo

namespace halvo::diary {

// The sheet over the window for one picture: the picture, a few words and the save. Calls
// `onDone` after a save and when put aside. After a save the picture file is removed only when
// it was captured by the host (never a picture the user picked).
class ShotSheet : public QWidget {
  Q_OBJECT
public:
  ShotSheet(QString path, bool picked, std::function<void()> onDone, QWidget* parent = nullptr);
  design::TextController* body() const { return body_; }
  Task<> save();
  void putAside();

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString path_;
  bool picked_;
  std::function<void()> onDone_;
  design::TextController* body_;
  bool saving_ = false;
};

class ScreenDiaryPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit ScreenDiaryPage(QString imagePath = QString(), QWidget* parent = nullptr);

  // Opens the sheet for a picture; `picked` marks a file the user chose.
  void openConfirm(const QString& path, bool picked = false);
  void dropOne(const QString& path);
  Task<> clearAll();
  // Asks for one picture (the hook, when set, stands in for the open-file dialog).
  Task<> pickFromGallery();
  std::function<QString()> pickHook;
  ShotSheet* openSheet() const { return sheet_; }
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
  QPointer<ShotSheet> sheet_;
  QPointer<ScreenDiaryInbox> watched_;
};

}  // namespace halvo::diary
