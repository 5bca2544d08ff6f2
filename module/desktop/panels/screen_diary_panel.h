// The capture window's whole content: screenshots and copied texts become diary entries. Two
// views: the queue of pending captures the controller holds (confirm, open or drop each), and
// the editor of one fresh screenshot (recognised here) or one queued item, with title, content,
// mood and tags. The panel follows the controller: a new screenshot always replaces the editor,
// a queue change shows the queue again while the controller is in review mode.
#pragma once

#include <QDateTime>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

#include "core/async/task.h"
#include "desktop/desktop_enums.h"
#include "desktop/panels/panel_kit.h"
#include "desktop/pending_capture.h"

class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;
class QHBoxLayout;

namespace halvo::desktop {

class ShotView;

class ScreenDiaryPanel : public QWidget {
  Q_OBJECT
public:
  static constexpr int kMinContent = 10;
  static constexpr int kFreshCloseDelayMs = 420;
  static constexpr int kItemReturnDelayMs = 380;

  // Pieces between runs of ",", "，", "、" and white space, trimmed, empty ones dropped.
  static QStringList splitTags(const QString& text);
  // Queue pictures decoded so far in this process (each file once; for tests).
  static int thumbnailDecodes();
  // "刚刚", "N 分钟前", "N 小时前" or "N 天前" for the whole seconds from `created` to `now`.
  static QString ago(const QDateTime& created, const QDateTime& now);
  // The shade under the white 看大图 / 收起 on the screenshot: dark enough that white reads on it
  // at 4.5:1 over any picture, a white one included.
  static QColor pictureChipFill();
  // The report dialog; completes with the reason given (trimmed), none when cancelled.
  static Task<std::optional<QString>> askBadParseReason(QWidget* over);

  explicit ScreenDiaryPanel(PanelServices services, QWidget* parent = nullptr);

  // State, for the views and tests.
  bool listMode() const { return listMode_; }
  const std::optional<PendingCapture>& openItem() const { return openItem_; }
  QString notice() const { return notice_; }
  bool noticeIsError() const { return noticeIsError_; }
  bool recognizing() const { return recognizing_; }
  bool saving() const { return saving_; }
  bool edited() const { return edited_; }
  bool recapturing() const { return recapturing_; }
  bool shotExpanded() const { return shotExpanded_; }
  bool showOcr() const { return showOcr_; }
  QString shotPath() const { return shotPath_; }
  QString mood() const { return mood_; }
  QStringList tags() const { return tags_; }
  QString draftId() const { return draftId_; }
  QString imageUrl() const { return imageUrl_; }
  QString ocrText() const { return ocrText_; }
  int busyId() const { return busyId_; }
  QLineEdit* titleField() const { return title_; }
  QPlainTextEdit* contentField() const { return content_; }
  QLineEdit* tagField() const { return tagInput_; }

  // The flow.
  void syncShot();
  void beginShot();
  Task<> draft(bool manual = false);
  void open(const PendingCapture& item);
  void backToList();
  void afterItem();
  Task<> discard();
  Task<> recapture(CaptureScope scope);
  Task<> confirmOne(PendingCapture item);
  Task<> confirmAll();
  Task<> save();
  void addTag();
  void removeTag(const QString& tag);
  void setMood(const QString& mood);  // the current mood again clears it
  Task<> reportBadParse();
  void toggleShot();
  void toggleOcr();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  static Task<> runDraft(QPointer<ScreenDiaryPanel> self, bool manual);
  static Task<> runSave(QPointer<ScreenDiaryPanel> self);
  void buildList();
  void buildEditor();
  QWidget* row(const PendingCapture& item);
  void render();
  void renderList();
  void renderEditor();
  void restyle();
  // Puts text into the title and the content (those given), as the program's, not the user's.
  void fill(const std::optional<QString>& title, const std::optional<QString>& content);
  // `now` holds text the user typed: not blank and not what the last fill put there.
  static bool typedOver(const QString& now, const QString& filled);
  void setNotice(const QString& text, bool error);
  void closeAfterFrame();
  void afterFrame(std::function<void(ScreenDiaryPanel*)> step);
  bool handleKey(QKeyEvent* event);
  bool stillShown() const;

  PanelServices s_;
  PanelLook look_;

  // State.
  QString shotPath_;
  int seenCaptureSeq_ = -1;
  bool recognizing_ = false;
  bool saving_ = false;
  bool shotExpanded_ = false;
  QString mood_;
  QStringList tags_;
  QString notice_;
  bool noticeIsError_ = false;
  QString ocrText_;
  bool showOcr_ = false;
  QString draftId_;
  QString imageUrl_;
  bool edited_ = false;
  bool recapturing_ = false;
  bool listMode_ = false;
  std::optional<PendingCapture> openItem_;
  int seenRevision_ = -1;
  bool synced_ = false;
  int busyId_ = 0;
  // Which shot or item the editor shows; a recognition result for an earlier one is dropped.
  int shotToken_ = 0;
  bool filling_ = false;
  QString filledTitle_;    // what the last fill put into the title
  QString filledContent_;  // and into the content
  bool closeScheduled_ = false;

  // Views.
  QStackedLayout* stack_ = nullptr;
  QWidget* listView_ = nullptr;
  QWidget* editorView_ = nullptr;
  // Queue view.
  QLabel* listTitle_ = nullptr;
  QLabel* countBadge_ = nullptr;
  PanelButton* confirmAll_ = nullptr;
  GlyphMark* hintGlyph_ = nullptr;
  QLabel* hint_ = nullptr;
  QScrollArea* rowsScroll_ = nullptr;
  QWidget* rowsHost_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QWidget* emptyView_ = nullptr;
  QLabel* emptyHint_ = nullptr;
  QLabel* listFooter_ = nullptr;
  PanelButton* dropAll_ = nullptr;
  // Editor.
  GlyphButton* back_ = nullptr;
  QLabel* camera_ = nullptr;
  QLabel* editorTitle_ = nullptr;
  PanelButton* scope_ = nullptr;
  QWidget* banner_ = nullptr;
  ShotView* shot_ = nullptr;
  QWidget* statusBusy_ = nullptr;
  QWidget* statusRow_ = nullptr;
  GlyphMark* noticeGlyph_ = nullptr;
  QLabel* noticeText_ = nullptr;
  PanelButton* ocrButton_ = nullptr;
  PanelButton* redo_ = nullptr;
  PanelButton* report_ = nullptr;
  PanelButton* retake_ = nullptr;
  QPlainTextEdit* ocrBox_ = nullptr;
  QLineEdit* title_ = nullptr;
  QPlainTextEdit* content_ = nullptr;
  QList<PanelChip*> moodChips_;
  QHBoxLayout* tagChips_ = nullptr;
  QLineEdit* tagInput_ = nullptr;
  QLabel* editorFooter_ = nullptr;
  PanelButton* giveUp_ = nullptr;
  PanelButton* saveButton_ = nullptr;
  QList<QLabel*> inkLabels_;
};

}  // namespace halvo::desktop
