// The paper kit's text input (PaperField: a rounded, sunken box whose border takes the
// accent while it has focus) and the red helper line under forms (PaperHint). Text is
// always plain; the text itself lives in the caller's TextController.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace halvo::design {

class PaperText;

// The caller-owned text of a field; outlives the field.
class TextController : public QObject {
  Q_OBJECT
public:
  explicit TextController(const QString& text = QString(), QObject* parent = nullptr);
  QString text() const { return text_; }
  void setText(const QString& text);
  // The text without what sends on their way took from it (SentText): what the user has typed
  // and not sent, the field's draft.
  QString unsentText() const;

  // `text` with `sent` taken out once, with the white space that joined it to what is left;
  // `text` as it is when it no longer holds `sent` (the user changed what was sent: their edit
  // stays).
  static QString withoutSent(const QString& text, const QString& sent);

signals:
  void textChanged(const QString& text);

private:
  friend class SentText;
  QString text_;
  QStringList sending_;  // taken by sends still on their way
};

// What a send took from a field: its text when the send started. The user may type on while
// the send is on its way, so a send that went through takes out of the field only what it sent
// (`removeFromField`), never the whole field; one that failed leaves the field alone. While it
// lives, what it sent is not part of the field's draft.
//
//   design::SentText sent(input);
//   const QString title = sent.trimmed();
//   co_await api->addTodo(id, title, group, QString());
//   if (!self) co_return;
//   sent.removeFromField();
class SentText {
public:
  explicit SentText(TextController* field);
  ~SentText();
  SentText(const SentText&) = delete;
  SentText& operator=(const SentText&) = delete;

  const QString& text() const { return text_; }
  QString trimmed() const { return text_.trimmed(); }
  void removeFromField();

private:
  void release();

  QPointer<TextController> field_;
  QString text_;
  bool held_ = false;
};

enum class InputType { Text, Multiline, Number, Phone, Email, Url, Password };
enum class InputAction { Default, Next, Done };

// Turns an edit into the text that is kept (old text, proposed text) -> kept text.
using InputFormatter = std::function<QString(const QString& oldText, const QString& newText)>;

struct PaperFieldOptions {
  QString hint;
  bool obscure = false;
  std::optional<InputType> keyboardType;  // none: Text for one line, Multiline otherwise
  int maxLines = 1;
  double height = 48;
  // A multi-line field that takes all the height its layout gives it (at least `height`) and
  // scrolls inside, instead of growing with its lines.
  bool expands = false;
  std::function<void(const QString&)> onChanged;
  std::function<void(const QString&)> onSubmitted;
  InputAction textInputAction = InputAction::Default;
  QList<InputFormatter> inputFormatters;
  double textSize = 14;
  int weight = 400;
};

class PaperField : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRadius = 10;
  static constexpr int kFocusMs = 160;
  static constexpr double kTextSize = 14;

  PaperField(TextController* controller, PaperFieldOptions options = {}, QWidget* parent = nullptr);

  bool multiLine() const { return o_.maxLines != 1; }
  // The text in the faint ink with a line through it (a finished to-do's title).
  void setStruck(bool struck);
  bool struck() const { return struck_; }
  bool focused() const { return focused_; }
  InputType resolvedKeyboardType() const;
  QColor borderColour() const { return border_; }
  QWidget* editor() const;
  QLineEdit* lineEdit() const { return line_; }
  QPlainTextEdit* textEdit() const { return multi_; }
  QVariantAnimation* focusAnimation() { return &anim_; }
  QString hint() const { return o_.hint; }
  bool obscured() const { return o_.obscure; }
  QString text() const;
  TextController* controller() const { return controller_; }
  // What is typed and not sent (TextController::unsentText).
  QString draftText() const;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  bool event(QEvent* event) override;

private:
  void setFocused(bool focused);
  void applyEdit(const QString& proposed);
  void updateHeight();
  void restyle();
  // On the first show: the draft kept for this field's hint, when it is still empty.
  void takeDraft();
  // Shows the controller's `text` in the editor, the cursor kept on the same character.
  void showControllerText(const QString& text);

  QPointer<TextController> controller_;
  PaperFieldOptions o_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  bool focused_ = false;
  bool applying_ = false;
  bool struck_ = false;
  bool draftAsked_ = false;
  QColor border_;
  QVariantAnimation anim_;
};

class PaperHint : public QWidget {
  Q_OBJECT
public:
  explicit PaperHint(const QString& text, QWidget* parent = nullptr);
  void setText(const QString& text);
  QString text() const { return text_; }
  QSize sizeHint() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
};

}  // namespace halvo::design
