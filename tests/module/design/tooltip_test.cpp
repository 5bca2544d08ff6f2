// The theme's tooltip: the toolkit waits the theme's 420 ms before asking for a tooltip (700 ms
// is its own default), unless a widget sets its own wait; the tip is drawn inside the window in
// the theme's colours with the glass shadow around it, and goes with a press or the pointer.
#include <QHelpEvent>
#include <QPointer>
#include <QPushButton>
#include <QStyle>

#include "design/glass_tip.h"
#include "view_fixture.h"
#include "widgets/plain_tooltip.h"

using namespace halvo;

namespace {

class TooltipTest : public test::ViewTest {};

TEST_F(TooltipTest, TheToolkitWaitsTheThemesTimeOrTheWidgetsOwn) {
  auto* plain = show(new QPushButton(QStringLiteral("a")));
  auto* own = new QPushButton(QStringLiteral("b"));
  own->setProperty("tooltipWaitMs", 300);
  show(own);
  AppTheme::build(AppearanceSettings{}).applyTo(window_.get());
  struct Case {
    QWidget* widget;
    int ms;
  } cases[] = {{plain, AppTheme::kTooltipWaitMs}, {own, 300}};
  for (const Case& c : cases)
    EXPECT_EQ(c.widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, c.widget), c.ms);
  EXPECT_EQ(AppTheme::kTooltipWaitMs, 420);
}

TEST_F(TooltipTest, TheTipIsDrawnInItsWindowWithTheGlassShadowAndGoesOnAPress) {
  window_->resize(480, 360);
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    setDark(dark);
    auto* button = show(new QPushButton(QStringLiteral("刷新")));
    // Text from outside comes escaped; the tip shows its characters.
    button->setToolTip(plainToolTip(QStringLiteral("<b>刷新</b> & 重来")));
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), button->mapToGlobal(QPoint(10, 5)));
    AppTheme::build(AppearanceSettings{}).applyTo(window_.get());  // installs the tips
    QApplication::sendEvent(button, &help);
    QWidget* tip = design::shownTip();
    ASSERT_TRUE(tip);
    EXPECT_EQ(tip->parentWidget(), window_.get());
    const AppTheme& theme = ThemeScope::of(button);
    // The tip's own painting: the box in the theme's tooltip colour, and under the box, inside the
    // margin around it, the glass shadow.
    QImage own(tip->size(), QImage::Format_ARGB32_Premultiplied);
    own.fill(Qt::transparent);
    tip->render(&own, QPoint(), QRegion(), QWidget::DrawChildren);
    const int margin = static_cast<int>(design::shadowExtent(theme.tooltipShadow));
    ASSERT_GT(margin, 8);
    const QColor box = own.pixelColor(margin + 3, own.height() / 2);
    EXPECT_LE(std::abs(box.lightness() - theme.tooltipBackground.lightness()), 14)
        << box.name().toStdString();
    EXPECT_GT(own.pixelColor(own.width() / 2, own.height() - margin + 6).alpha(), 0)
        << "no shadow under the tip";
    EXPECT_EQ(design::tipText(button->toolTip()), QStringLiteral("<b>刷新</b> & 重来"));
    // A press takes it away.
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(design::shownTip(), nullptr);
    layout_->removeWidget(button);
    delete button;
  }
}

// The tip shows while its widget goes (a page replaced, the shell deleted by a mode switch), is
// hidden, or its window changes size (another mode): it goes at once, not ten seconds later.
TEST_F(TooltipTest, TheTipGoesWhenItsWidgetGoesHidesOrItsWindowChangesMode) {
  window_->resize(480, 360);
  AppTheme::build(AppearanceSettings{}).applyTo(window_.get());  // installs the tips
  enum class Then { WidgetDeleted, WidgetHidden, WindowResized };
  for (const Then then : {Then::WidgetDeleted, Then::WidgetHidden, Then::WindowResized}) {
    SCOPED_TRACE(static_cast<int>(then));
    auto* button = show(new QPushButton(QStringLiteral("刷新")));
    button->setToolTip(QStringLiteral("再读一遍"));
    QHelpEvent help(QEvent::ToolTip, QPoint(10, 5), button->mapToGlobal(QPoint(10, 5)));
    QApplication::sendEvent(button, &help);
    QPointer<QWidget> tip = design::shownTip();
    ASSERT_TRUE(tip && tip->isVisible());
    switch (then) {
      case Then::WidgetDeleted:
        delete button;
        button = nullptr;
        break;
      case Then::WidgetHidden:
        button->hide();
        break;
      case Then::WindowResized:
        window_->resize(360, 480);
        break;
    }
    QApplication::processEvents();
    EXPECT_EQ(design::shownTip(), nullptr);
    EXPECT_FALSE(tip && tip->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(tip) << "still there, waiting out its time";
    window_->resize(480, 360);
    if (button) {
      layout_->removeWidget(button);
      delete button;
    }
  }
}

}  // namespace
