#include "routes/main_shell_page.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "app/app_routes.h"
#include "app/navigator.h"
#include "design/app_tab_bar.h"
#include "design/dq.h"
#include "features/home/home_page.h"
#include "features/me/me_page.h"

namespace halvo {

namespace {

QWidget* routePage(const char* name) {
  Route r = onGenerateRoute(RouteSettings{QString::fromLatin1(name), {}});
  return r ? r.page.release() : nullptr;
}

}  // namespace

MainShellPage::MainShellPage(int initialTab, QWidget* parent)
    : QWidget(parent), index_(std::clamp(initialTab, 0, kTabs - 1)) {
  setObjectName(QStringLiteral("MainShellPage"));
  setFocusPolicy(Qt::StrongFocus);
  pages_[0] = new home::HomePage;
  pages_[1] = routePage("/pages/diary/diary");
  pages_[2] = routePage("/pages/todo/todo");
  // The "我的" page has no route of its own.
  pages_[3] = new me::MePage;
  for (QWidget*& p : pages_) {
    if (!p) p = new QWidget;
    p->setParent(this);
  }
  bar_ = new design::AppTabBar(
      index_, [this](int i) { tapTab(i); }, this);
  show(index_);
}

void MainShellPage::tapTab(int i) {
  if (i == index_ || i < 0 || i >= kTabs) return;
  show(i);
}

void MainShellPage::show(int i) {
  index_ = i;
  for (int k = 0; k < kTabs; ++k) pages_[k]->setVisible(k == i);
  bar_->setIndex(i);
  bar_->raise();
}

bool MainShellPage::requestBack() {
  if (index_ != kMeTab) {
    show(kMeTab);
    return false;
  }
  if (Navigator* nav = Navigator::of(this)) return nav->pop(QVariant());
  return false;
}

void MainShellPage::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
    requestBack();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void MainShellPage::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::BackButton) {
    requestBack();
    event->accept();
    return;
  }
  QWidget::mouseReleaseEvent(event);
}

void MainShellPage::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), design::DQ::of(this).page);
}

void MainShellPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The pages run on under the bar, which floats over their ends.
  for (QWidget* p : pages_) p->setGeometry(rect());
  const int h = design::AppTabBar::kHeight + design::AppTabBar::kBottomMargin;
  bar_->setGeometry(0, height() - h, width(), h);
  bar_->raise();
}

}  // namespace halvo
