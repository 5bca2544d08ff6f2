// The two small glass dialogs that introduce the advice letters: the three-step introduction
// (first run, and the letters home's "怎么用"), and the phone reminder that explains how letter
// replies reach the phone. Both take their colours from the appearance.
#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

#include "core/async/task.h"

namespace halvo {
class AppearanceService;
class DesktopSettings;
}  // namespace halvo

namespace halvo::desktop {

struct OnboardingStep {
  QString emoji;
  QString title;
  QString subtitle;
  QStringList lines;
};

class JianxiaOnboarding : public QWidget {
  Q_OBJECT
public:
  static const QList<OnboardingStep>& steps();

  // `onClose` closes the dialog (both "跳过" and the last "开始使用").
  JianxiaOnboarding(AppearanceService* appearance, std::function<void()> onClose, QWidget* parent = nullptr);

  int step() const { return step_; }
  void next();
  QString counterText() const;
  QString primaryLabel() const;
  QRectF skipRect() const;
  // The tinted box of the current step's lines; the footer follows it after a short gap.
  QRectF linesRect() const;
  QRectF primaryRect() const;
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QPointer<AppearanceService> appearance_;
  std::function<void()> onClose_;
  int step_ = 0;
  double marks_ = 0;  // the step marks' animated position
  QVariantAnimation markAnim_;
};

class MiniappBindView : public QWidget {
  Q_OBJECT
public:
  static const QStringList& lines();
  // Colours are taken once, when the dialog opens.
  MiniappBindView(QColor theme, bool dark, DesktopSettings* settings, std::function<void()> onClose,
                  QWidget* parent = nullptr);
  QRectF laterRect() const;
  QRectF boundRect() const;
  Task<> confirm();
  QSize sizeHint() const override;

protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QColor theme_;
  bool dark_;
  QPointer<DesktopSettings> settings_;
  std::function<void()> onClose_;
};

// The introduction over the window of `context`; a click outside closes it only when
// `onboarding` is false. After it closes, stores the onboarding as done when it was not yet.
Task<> runJianxiaOnboarding(QWidget* context, bool onboarding = true);
Task<> showMiniappBindDialog(QWidget* context);

}  // namespace halvo::desktop
