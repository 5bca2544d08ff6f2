// The full window's quick switcher (Ctrl+K): a searchable list of every module in a glass
// dialog. Typing filters by title, group, id and subtitle; Up and Down move the highlight (and
// wrap), Enter opens the highlighted module, Escape closes; the pointer highlights and a click
// opens. The dialog closes with the chosen catalogue index, or with nothing.
#pragma once

#include <QList>
#include <QWidget>

#include <functional>

#include "desktop/shell/desktop_full_shell_state.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace halvo::desktop {

class QuickSwitcher : public QWidget {
  Q_OBJECT

public:
  static constexpr int kMaxHeight = 460;
  static constexpr const char* kHint = "跳转到…（输入模块名过滤）";
  static constexpr const char* kNoMatch = "没有匹配的模块";
  static constexpr const char* kFooter = "↑↓ 选择　Enter 打开　Esc 关闭";

  // `close` ends the dialog: with a catalogue index, or with -1 for nothing.
  QuickSwitcher(QList<PageSpec> specs, int current, bool dark, const QColor& theme,
                std::function<void(int)> close, QWidget* parent = nullptr);

  // The catalogue indices whose title, group, id and subtitle contain the trimmed, lower-cased
  // query: those whose id or title is the query first, then those whose id or title starts with
  // it, then the rest, each in catalogue order; every index for an empty query.
  static QList<int> compute(const QList<PageSpec>& specs, const QString& query);

  void onQueryChanged(const QString& text);
  // Up, Down, Enter and Escape act on the list; true when handled.
  bool onKey(QKeyEvent* event);

  int highlight() const { return highlight_; }
  const QList<int>& results() const { return results_; }
  int current() const { return current_; }
  QLineEdit* queryField() const { return field_; }
  // The row widget of a result position; nullptr when out of range.
  QWidget* rowAt(int position) const;
  // The row of a result carries a tick when it is the module that was on screen.
  bool rowHasTick(int position) const;
  bool showsNoMatch() const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  void setHighlight(int position);
  void rebuildRows();
  void refreshRows();

  QList<PageSpec> specs_;
  int current_;
  bool dark_;
  QColor theme_;
  std::function<void(int)> close_;
  QList<int> results_;
  int highlight_ = 0;
  QLineEdit* field_;
  QWidget* list_;
  QVBoxLayout* listLayout_;
  QLabel* noMatch_;
  QList<QWidget*> rows_;
};

}  // namespace halvo::desktop
