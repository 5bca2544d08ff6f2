// The note window's whole content: one short text saved as a diary note, a to-do or a ledger
// line through the quick capture service, then the window folds back into the ball (or stays
// for the next note). The knob button turns the card into the settings pane.
#pragma once

#include <QPointer>
#include <QString>

#include "core/async/task.h"
#include "desktop/desktop_enums.h"
#include "desktop/panels/panel_kit.h"

class QLineEdit;
class QPlainTextEdit;
class QStackedLayout;

namespace halvo::desktop {

class SettingsPane;

class QuickCapturePanel : public PanelCard {
  Q_OBJECT
public:
  static constexpr int kCloseDelayMs = 420;
  static const QStringList& moods();
  // "📝 手记", "✅ 待办", "🧾 记账".
  static QString kindLabel(CaptureKind kind);
  // The amount field's text with everything but digits and "." dropped.
  static QString amountChars(const QString& text);
  // The amount a text reads as; 0 when it is not a number.
  static double amountOf(const QString& text);

  explicit QuickCapturePanel(PanelServices services, QWidget* parent = nullptr);

  CaptureKind kind() const { return kind_; }
  QString mood() const { return mood_; }
  QString direction() const { return direction_; }
  bool saving() const { return saving_; }
  bool settingsOpen() const { return settingsOpen_; }
  QString message() const { return message_; }
  bool isError() const { return isError_; }
  QPlainTextEdit* noteField() const { return note_; }
  QLineEdit* amountField() const { return amount_; }
  SettingsPane* settingsPane() const { return pane_; }

  void setKind(CaptureKind kind);
  void setMood(const QString& mood);  // the current mood again clears it
  void setDirection(const QString& direction);
  void openSettings();
  void onEscape();
  Task<> submit(bool keepOpen);

protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  static Task<> run(QPointer<QuickCapturePanel> self, bool keepOpen);
  void build();
  void restyle();
  void refresh();
  bool handleKey(QKeyEvent* event, bool inNote);
  bool hasUnsentText() const;  // the note holds text that no save took

  PanelServices s_;
  PanelLook look_;
  CaptureKind kind_ = CaptureKind::Diary;
  QString mood_;
  QString direction_ = QStringLiteral("expense");
  bool saving_ = false;
  bool settingsOpen_ = false;
  bool firstShown_ = false;
  QString message_;
  bool isError_ = false;

  QStackedLayout* stack_ = nullptr;
  QWidget* captureView_ = nullptr;
  SettingsPane* pane_ = nullptr;
  QPlainTextEdit* note_ = nullptr;
  QLineEdit* amount_ = nullptr;
  QWidget* ledgerRow_ = nullptr;
  QWidget* moodRow_ = nullptr;
  QWidget* statusRow_ = nullptr;
  GlyphMark* statusGlyph_ = nullptr;
  QLabel* statusText_ = nullptr;
  QLabel* title_ = nullptr;
  QLabel* moodLabel_ = nullptr;
  QLabel* yuan_ = nullptr;
  GlyphMark* drag_ = nullptr;
  GlyphMark* pen_ = nullptr;
  GlyphButton* closeBtn_ = nullptr;
  QList<PanelChip*> kindChips_;
  QList<PanelChip*> directionChips_;
  QList<PanelChip*> moodChips_;
  PanelButton* again_ = nullptr;
  QWidget* againSpace_ = nullptr;
  PanelButton* save_ = nullptr;
};

}  // namespace halvo::desktop
