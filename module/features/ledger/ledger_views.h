// Small views of the ledger pages: a tinted tile with one character, the income/expense split
// bar, a pill chip, the entry page's category tile, a statistics bar row, and the rows that
// show one record on the home page and on the list page.
#pragma once

#include <QColor>
#include <QLineEdit>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "features/ledger/ledger_record.h"
#include "features/ledger/ledger_support.h"
#include "widgets/tipcase_views.h"

class QPainter;

class QVBoxLayout;

namespace halvo::design {
class PaperScaffold;
class TextController;
}  // namespace halvo::design

namespace halvo::ledger {

// Puts `next` in the place of `current` in the page's layout (the old one goes once its events
// are done) and returns it: the paper pages build their whole scaffold again on a change.
design::PaperScaffold* swapScaffold(QVBoxLayout* root, design::PaperScaffold* current,
                                    design::PaperScaffold* next);

// The hooks of a page's state: the session found above the page, the app-wide messages, and
// closing the page on its navigator.
LedgerHooks hooksFor(QWidget* page);

// The entry page's amount: large bold digits without a frame, kept in a text controller. Only
// the digits 0 to 9 and "." get through, typed or pasted.
class AmountEdit : public QLineEdit {
  Q_OBJECT
public:
  AmountEdit(design::TextController* controller, const QColor& ink, const QColor& hint,
             QWidget* parent = nullptr);
  static QString filtered(const QString& text);
};

// A rounded square filled with the colour at a low opacity, showing one character in it.
class TintTile : public QWidget {
  Q_OBJECT
public:
  TintTile(const QString& text, const QColor& colour, double size, double radius, int fillAlpha,
           QWidget* parent = nullptr);
  QString text() const { return text_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString text_;
  QColor colour_;
  double size_, radius_;
  int fillAlpha_;
};

// A 4 px bar with rounded ends: the income part, then the expense part, in their weights; a
// month with nothing in or out (`empty`) draws the bar in the palette's neutral sunken tone, as
// neither income nor expense.
class SplitBar : public QWidget {
  Q_OBJECT
public:
  SplitBar(int incomeWeight, int expenseWeight, QWidget* parent = nullptr);
  void setWeights(int incomeWeight, int expenseWeight, bool empty = false);
  std::pair<int, int> weights() const { return {income_, expense_}; }
  bool empty() const { return empty_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  int income_, expense_;
  bool empty_ = false;
};

// A pill chip: selected, the colour's 14 % fill with a border and label in the colour; else a
// divider-coloured border and a grey label. Used for the list's filters and the month chips.
class LedgerFilterChip : public tipcase::Tappable {
  Q_OBJECT
public:
  struct Look {
    double radius = 16;
    int padX = 14, padY = 6;
    double textSize = 12;
    int weight = 600;
    bool filled = false;  // selected: filled with the colour and a white label
  };
  LedgerFilterChip(const QString& label, bool selected, const QColor& colour, std::function<void()> onTap,
                   Look look, QWidget* parent = nullptr);
  LedgerFilterChip(const QString& label, bool selected, const QColor& colour, std::function<void()> onTap,
                   QWidget* parent = nullptr);
  bool selected() const { return selected_; }
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  bool selected_;
  QColor colour_;
  Look look_;
};

// The entry page's category tile: 64 px wide, filled with the ledger tone when chosen, a small
// square with the name's first character over the name; the chosen tile grows to 1.04.
class CategoryTile : public tipcase::Tappable {
  Q_OBJECT
public:
  static constexpr int kWidth = 64;
  static constexpr int kHeight = 70;
  static constexpr int kScaleMs = 180;
  CategoryTile(const QString& name, bool chosen, std::function<void()> onTap, QWidget* parent = nullptr);
  QString name() const { return name_; }
  bool chosen() const { return chosen_; }
  void setChosen(bool chosen);
  double scale() const { return scale_; }
  QSize sizeHint() const override { return QSize(kWidth + 4, kHeight + 4); }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString name_;
  bool chosen_;
  double scale_;
  QVariantAnimation anim_;
};

// One expense category of the statistics: the name and its money over a track whose fill grows
// after the row's stagger.
class StatBarRow : public QWidget {
  Q_OBJECT
public:
  static constexpr int kGrowMs = 520;
  StatBarRow(const QString& name, qint64 amount, double ratio, int index, QWidget* parent = nullptr);
  // The fill's share of the track as drawn now (0..1).
  double fillShare() const;
  QVariantAnimation* controller() { return &c_; }
  // Jumps to the end of the growth (the gallery shows finished bars).
  void finish();

protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  QString name_;
  qint64 amount_;
  double ratio_;
  int index_;
  double v_ = 0;
  bool started_ = false;
  QVariantAnimation c_;
};

// The home page's record row: the category tile, category, note and time, and the amount; a
// tap opens the record, a long press (or the context menu) asks to delete it.
class HomeRecordRow : public QWidget {
  Q_OBJECT
public:
  static constexpr int kLongPressMs = 550;
  HomeRecordRow(const LedgerRecord& record, std::function<void()> onTap, std::function<void()> onLongPress,
                QWidget* parent = nullptr);
  const LedgerRecord& record() const { return record_; }
  // The tile's character: "收" for income, else the category's first character or "支".
  static QString tileText(const LedgerRecord& record);

protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

private:
  LedgerRecord record_;
  std::function<void()> onTap_, onLongPress_;
  QTimer press_;
  bool pressed_ = false;
  bool longFired_ = false;
  bool hover_ = false;
};

// The list page's small icons, drawn with lines in the given colour.
enum class BarIconKind { Delete, Checklist, Share, Search, Clear, Calendar };
class BarIcon : public tipcase::Tappable {
  Q_OBJECT
public:
  BarIcon(BarIconKind kind, const QColor& colour, std::function<void()> onTap, int size = 36,
          QWidget* parent = nullptr);
  BarIconKind kind() const { return kind_; }
  static void draw(QPainter& p, BarIconKind kind, const QRectF& box, const QColor& colour);

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  BarIconKind kind_;
  QColor colour_;
};

// A text button: the label (with an optional leading icon) in a colour, no frame.
class LinkButton : public tipcase::Tappable {
  Q_OBJECT
public:
  LinkButton(const QString& label, const QColor& colour, std::function<void()> onTap,
             std::optional<BarIconKind> icon = std::nullopt, QWidget* parent = nullptr);
  QString label() const { return label_; }
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QString label_;
  QColor colour_;
  std::optional<BarIconKind> icon_;
};

// The list page's record card content: the selection mark, the emoji, category over
// merchant · time, and the amount in the list's pairing.
QWidget* listRecordContent(const LedgerRecord& record, bool selecting, bool selected, const QColor& theme);
// "无备注 · 2026-03-05 12:30:45" when the merchant is empty.
QString merchantLine(const LedgerRecord& record);

}  // namespace halvo::ledger
