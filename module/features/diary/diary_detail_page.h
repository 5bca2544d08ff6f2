// The diary detail page: one entry read as Markdown with its mood, picture, tags and the
// service's reading of it; the editor for its body; and its deletion.
#pragma once

#include <QImage>
#include <QPointer>

#include <memory>

#include "design/route_host.h"
#include "features/diary/diary_detail_state.h"
#include "widgets/network_image.h"
#include "widgets/safe_markdown_view.h"
#include "widgets/tipcase_views.h"

class QVBoxLayout;

namespace halvo::design {
class PaperScaffold;
}

namespace halvo::diary {

// Where a diary picture may come from: https addresses and our own resources only.
enum class PictureSource { None, Network, Resource };
PictureSource pictureSourceOf(const QString& address);

// The entry's picture: full width, 180 px high, cropped to fill, corners of 10; nothing (no
// height) until it has loaded, and nothing when it is not there; a picture that came but cannot
// be shown (too large to decode within the bound, or broken) leaves a low mark in its place.
class DiaryPicture : public QWidget {
  Q_OBJECT
public:
  static constexpr int kHeight = 180;
  static constexpr int kMarkHeight = 56;
  explicit DiaryPicture(const QString& address, QWidget* parent = nullptr);
  bool loaded() const { return !image_.isNull(); }
  bool marked() const { return marked_; }
  void setImage(const QImage& image);

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage image_;
  bool marked_ = false;
  // A network picture, fetched once the page gives it its width and decoded at its shown size.
  std::unique_ptr<ShownPicture> picture_;
};

class DiaryDetailPage : public tipcase::LetterPage, public design::PageBackStep {
  Q_OBJECT
public:
  explicit DiaryDetailPage(QString diaryId, QWidget* parent = nullptr);

  // Every way back: an edit is saved (or, emptied, given up after asking) before the page leaves.
  void backStep() override { state_->requestBack(); }

  DiaryDetailPageState* state() const { return state_; }
  design::PaperScaffold* scaffold() const { return scaffold_; }
  SafeMarkdownView* markdown() const { return markdown_; }
  // "loading", "missing", "reading" or "editing".
  QString bodyName() const { return bodyName_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* reader();
  QWidget* editor();

  DiaryDetailPageState* state_;
  QVBoxLayout* root_;
  design::PaperScaffold* scaffold_ = nullptr;
  QPointer<SafeMarkdownView> markdown_;
  QString shownKey_;
  QString paletteKey_;
  QString bodyName_;
};

}  // namespace halvo::diary
