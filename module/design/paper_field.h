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
#include <utility>

class QLineEdit;
class QPlainTextEdit;

#include "design/field_drafts.h"

namespace halvo::design {

class PaperText;

// The caller-owned text of a field; outlives the field.
class TextController : public QObject {
  Q_OBJECT
public:
  explicit TextController(const QString& text = QString(), QObject* parent = nullptr);
  QString text() const { return text_; }
  // The page's own change of the text (a load, a reset after a save).
  void setText(const QString& text);
  // The user's edit (a field's typing): from now on the text is a draft over the text the
  // controller held before (`base`).
  void edit(const QString& text);
  bool edited() const { return edited_; }
  QString base() const { return base_; }
  // What the user typed and did not send, over what they typed over; none before they typed.
  std::optional<FieldDraft> draft() const;
  // Takes back a kept draft, as the user's own text.
  void restore(const FieldDraft& draft);
  // `saved` reached the service: what the field holds beyond it is the draft from now on.
  void settle(const QString& saved);
  // The text without what sends on their way took from it (SentText): what the user has typed
  // and not sent, the field's draft.
  QString unsentText() const;

  // `text` without the `length` characters at `at` (what was sent, where it stands now), with
  // the white space that joined them to what is left.
  static QString withoutSent(const QString& text, qsizetype at, qsizetype length);
  // The span [first, second) that withoutSent takes out of `text`.
  static std::pair<qsizetype, qsizetype> sentSpan(const QString& text, qsizetype at, qsizetype length);

signals:
  void textChanged(const QString& text);

private:
  friend class SentText;
  // Where a send's text stands in the field now: edits before it move it, edits after it leave
  // it, and an edit inside it (the user changed what was sent) leaves it to the user.
  struct Sending {
    quint64 id;
    qsizetype at;
    qsizetype length;
    bool intact;
  };
  // The span [from, from + removed) became `inserted` characters.
  void moveSending(qsizetype from, qsizetype removed, qsizetype inserted);
  void replaceText(const QString& text, qsizetype from, qsizetype removed, qsizetype inserted);
  void change(const QString& text, bool byUser);
  const Sending* sendingOf(quint64 id) const;

  QString text_;
  QString base_;         // the text before the user's first edit
  bool edited_ = false;  // the user has typed since the page last set the text
  QList<Sending> sending_;  // taken by sends still on their way
  quint64 nextSending_ = 1;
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
  quint64 id_ = 0;  // its place among the field's sends; 0 when it holds none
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
  // Shows the controller's `text` in the editor, the cursor kept on the same character.
  void showControllerText(const QString& text);

  QPointer<TextController> controller_;
  PaperFieldOptions o_;
  QLineEdit* line_ = nullptr;
  QPlainTextEdit* multi_ = nullptr;
  bool focused_ = false;
  bool applying_ = false;
  bool struck_ = false;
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
