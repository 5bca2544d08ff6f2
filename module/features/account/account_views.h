// The view pieces the account pages share: the page frame that is built once it is shown (and
// again when the palette changes, keeping the typed text), the centred brand header, the accent
// envelope card of the forms, the sunken pill and bar buttons, and tappable text links.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

#include "design/palette.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"

namespace halvo::design {
class GlowButton;
}

namespace halvo::account {

// A page drawn as one PaperScaffold: build() makes it when the page is first shown (then the
// palette is that of its window) and again after a palette change; sync() puts the state into
// the views after every change of the state. Text lives in TextControllers the page owns, so a
// rebuild keeps what was typed.
class AccountPage : public QWidget {
  Q_OBJECT
public:
  using QWidget::QWidget;
  design::PaperScaffold* scaffold() const { return scaffold_; }
  // Builds now when it has not been built yet (tests and the gallery look before showing).
  void ensureBuilt();

protected:
  virtual design::PaperScaffold* build() = 0;
  virtual void sync() {}
  // Runs once, after the first frame.
  virtual void firstShown() {}
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

private:
  void rebuild();
  QPointer<design::PaperScaffold> scaffold_;
  bool shown_ = false;
};

// "禾沃空间" under the app icon, with a small line under it, centred.
QWidget* brandHeader(const QString& tagline);

// The forms' card: an envelope in the accent tone without title, stamp or seal, holding a
// kicker, a short explanation and then `content`.
QWidget* formCard(const QString& kicker, const QString& explanation, QWidget* content, const QColor& accent);

// A one-line field, 48 pixels high and named for tests, added to `column` (a widget with a
// vertical layout).
design::PaperField* addField(QWidget* column, design::TextController* text, const QString& hint,
                             const char* name, design::PaperFieldOptions options = {});
// An input with its keyboard and action key; with `onDone` the action key "done" runs it.
design::PaperFieldOptions inputOptions(std::optional<design::InputType> keyboard,
                                       std::function<void()> onDone = {});
// An obscured password input; with `onDone` the action key "done" runs it.
design::PaperFieldOptions passwordOptions(std::function<void()> onDone = {});

// The error line and the action button under a form's inputs, added to `column`.
struct FormAction {
  design::PaperHint* error;
  design::GlowButton* button;
};
FormAction addFormAction(QWidget* column, const QString& label, const QColor& accent,
                         std::function<void()> onTap, const char* name);
// Shows the form's error line and its request: the button is disabled, with its dots, while busy.
void showForm(design::PaperHint* error, design::GlowButton* button, const QString& errorText, bool busy);

// A sunken control with a hairline border and a centred label: fully rounded when `radius` is
// negative. The label's colour is a palette role, changeable (accent while ready, faint while
// counting down).
class SunkenButton : public QWidget {
  Q_OBJECT
public:
  SunkenButton(const QString& label, double height, double radius, design::PaletteRole role,
               std::function<void()> onTap, QWidget* parent = nullptr);
  QString label() const { return label_; }
  void setLabel(const QString& label);
  design::PaletteRole role() const { return role_; }
  void setRole(design::PaletteRole role);
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QString label_;
  double radius_;
  design::PaletteRole role_;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

// A tappable text: in the accent colour, optionally underlined, or plain in a palette role.
class TextLink : public QWidget {
  Q_OBJECT
public:
  TextLink(const QString& text, double size, design::PaletteRole role, bool underline,
           std::function<void()> onTap, QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QFont font() const;
  QString text_;
  double size_;
  design::PaletteRole role_;
  bool underline_;
  std::function<void()> onTap_;
  bool pressed_ = false;
};

// A centred row of widgets (plain texts and links).
QWidget* centredRow(const QList<QWidget*>& items, int spacing = 4);

}  // namespace halvo::account
