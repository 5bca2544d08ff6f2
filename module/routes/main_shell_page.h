// The signed-in home of the mobile-style entry: the home, diary, to-do and "我的" pages side by
// side behind the floating bottom tab bar. All four are built with the shell and live as long as
// it, so switching tabs keeps each page's state and reloads nothing. A back request on the first
// three tabs shows "我的" instead; only from "我的" does it leave the shell.
#pragma once

#include <QWidget>

namespace halvo {

namespace design {
class AppTabBar;
}

class MainShellPage : public QWidget {
  Q_OBJECT
public:
  static constexpr int kTabs = 4;
  static constexpr int kMeTab = 3;

  explicit MainShellPage(int initialTab = 0, QWidget* parent = nullptr);

  int index() const { return index_; }
  QWidget* page(int i) const { return pages_[i]; }
  design::AppTabBar* tabBar() const { return bar_; }
  // A tap on the tab bar: shows the tab unless it is already shown.
  void tapTab(int i);
  // The system's back (Escape, the back key or mouse button): true when the shell's route was
  // popped, false when it showed "我的" instead.
  bool requestBack();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void show(int i);
  int index_;
  QWidget* pages_[kTabs];
  design::AppTabBar* bar_;
};

}  // namespace halvo
