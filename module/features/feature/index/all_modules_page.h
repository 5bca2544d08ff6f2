// The feature index ("全部功能"): every enabled module by group, a search over their titles, a
// tap to open one and a star to pin it to the home page's quick bar. And the small shortcut
// cards page ("桌面小组件").
#pragma once

#include <QPointer>
#include <QWidget>

#include "design/quick_modules.h"
#include "features/feature/index/all_modules_state.h"
#include "widgets/tipcase_views.h"

class QScrollArea;

namespace halvo {
class Clock;
}

namespace halvo::feature {

class AllModulesPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit AllModulesPage(Clock* clock = nullptr, QWidget* parent = nullptr);
  AllModulesPageState* state() const { return state_; }
  void refresh() override;
  // The colour of a starred module's ★.
  static QColor starInk(const design::DPalette& palette);
  QWidget* banner() const { return banner_; }

protected:
  void firstShown() override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QWidget* grid(const QList<design::QuickModule>& modules);
  QWidget* cell(const design::QuickModule& module);
  void open(const design::QuickModule& module);
  void placeBanner();
  void refreshGrid();

  Clock* clock_;
  AllModulesPageState* state_ = nullptr;
  QScrollArea* scroll_ = nullptr;
  QPointer<QWidget> content_;
  QWidget* banner_ = nullptr;
  bool built_ = false;
  QString gridKey_;
};

class WidgetsPage : public tipcase::LetterPage {
  Q_OBJECT
public:
  explicit WidgetsPage(QWidget* parent = nullptr);
  void refresh() override;

protected:
  void firstShown() override {}
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace halvo::feature
