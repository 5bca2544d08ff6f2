#include "app/app_ui.h"
#include "design/app_theme.h"
#include "design/dq.h"

#include "support/app_ui_support.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/task.h"

#include <gtest/gtest.h>

#include <memory>

using halvo::AppUi;
using halvo::test::settleWidgets;
using halvo::test::shownToastText;

namespace {

class AppUiTest : public ::testing::Test {
protected:
  void SetUp() override {
    root = std::make_unique<QWidget>();
    root->resize(640, 420);
    root->setStyleSheet(QStringLiteral("background:#F6F1E7;"));
    auto* layout = new QVBoxLayout(root.get());
    auto* label = new QLabel(QStringLiteral("禾沃笺匣 · 今天也要好好记录"), root.get());
    label->setStyleSheet(QStringLiteral("font-size:20px;color:#5A4A3A;"));
    layout->addWidget(label, 0, Qt::AlignCenter);
    root->show();
    AppUi::attach(root.get());
    AppUi::setTransientSuppressed(false);
  }
  void TearDown() override {
    AppUi::dismissTransient();
    root.reset();
    settleWidgets();
  }
  // Runs `act` once the dialog is up, then returns what confirm() answered.
  static bool answer(std::function<void(QWidget*)> act) {
    QTimer::singleShot(0, [act] { act(AppUi::confirmDialog()); });
    return halvo::waitFor(AppUi::confirm(AppUi::navigatorKey(), QStringLiteral("删除这条日记？"),
                                         QStringLiteral("删除后无法恢复。")));
  }
  std::unique_ptr<QWidget> root;
};

TEST(AppUiDetached, DoesNothingWithoutARoot) {
  AppUi::attach(nullptr);
  AppUi::toast(QStringLiteral("x"));
  AppUi::showLoading();
  EXPECT_EQ(AppUi::currentToast(), nullptr);
  EXPECT_FALSE(AppUi::loadingShown());
  EXPECT_FALSE(halvo::waitFor(AppUi::confirm(nullptr, QStringLiteral("t"), QStringLiteral("c"))));
}

TEST_F(AppUiTest, ASecondToastReplacesTheFirst) {
  AppUi::toast(QStringLiteral("a"));
  QWidget* first = AppUi::currentToast();
  AppUi::toast(QStringLiteral("已保存到日记"));
  settleWidgets();
  EXPECT_NE(AppUi::currentToast(), first);
  EXPECT_EQ(root->findChildren<QWidget*>(QStringLiteral("appUiToast")).size(), 1);
  EXPECT_EQ(shownToastText(), QStringLiteral("已保存到日记"));
  EXPECT_TRUE(AppUi::currentToast()->isVisible());
  EXPECT_GT(AppUi::currentToast()->y(), root->height() / 2) << "floats near the bottom";
  halvo::test::saveScreenshot(root.get(), QStringLiteral("app_ui_toast"));

  AppUi::success(QStringLiteral("登录成功"));
  settleWidgets();
  EXPECT_EQ(shownToastText(), QStringLiteral("登录成功"));
  halvo::test::saveScreenshot(root.get(), QStringLiteral("app_ui_success"));
}

// Toasts take the theme's snack-bar look in each appearance: a near-white (or near-black) bar of
// radius 10 with an outline and 13 px text in the theme's snack-bar text colour, not a fixed
// dark grey bar with white text.
TEST_F(AppUiTest, ToastsTakeTheThemesSnackBarLook) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    halvo::AppearanceSettings settings;
    settings.darkMode = dark;
    const halvo::AppTheme theme = halvo::AppTheme::build(settings);
    auto* scope = new halvo::ThemeScope(theme, root.get());
    AppUi::toast(QStringLiteral("已保存"));
    QWidget* bar = AppUi::currentToast();
    ASSERT_TRUE(bar);
    settleWidgets();
    auto* label = bar->findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->font().pixelSize(), 13);
    EXPECT_TRUE(label->styleSheet().contains(theme.snackText.name(QColor::HexArgb)))
        << label->styleSheet().toStdString();
    // Inside the bar, clear of the text and the rounded corners: the snack bar's colour.
    const QImage shot = bar->grab().toImage();
    const QColor inside = shot.pixelColor(6, shot.height() / 2);
    EXPECT_LE(std::abs(inside.lightness() - theme.snackBackground.lightness()), 12)
        << inside.name().toStdString() << " for "
        << halvo::design::colorToArgbHex(theme.snackBackground).toStdString();
    AppUi::dismissTransient();
    delete scope;
    settleWidgets();
  }
}

TEST_F(AppUiTest, MessageTextIsPlainText) {
  AppUi::toast(QStringLiteral("<b>不是粗体</b>"));
  auto* label = AppUi::currentToast()->findChild<QLabel*>(QStringLiteral("text"));
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(AppUiTest, LoadingShownTwiceIsOneOverlayClosedByOneHide) {
  AppUi::showLoading();
  QWidget* overlay = AppUi::loadingOverlay();
  AppUi::showLoading();
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(AppUi::loadingOverlay(), overlay);
  EXPECT_EQ(root->findChildren<QWidget*>(QStringLiteral("appUiLoading")).size(), 1);
  EXPECT_TRUE(AppUi::loadingShown());
  EXPECT_EQ(overlay->geometry(), root->rect()) << "covers the whole window";
  halvo::test::saveScreenshot(root.get(), QStringLiteral("app_ui_loading"));
  AppUi::hideLoading();
  settleWidgets();
  EXPECT_FALSE(AppUi::loadingShown());
  EXPECT_TRUE(root->findChildren<QWidget*>(QStringLiteral("appUiLoading")).isEmpty());
}

TEST_F(AppUiTest, SuppressedWindowGetsNoOverlay) {
  AppUi::setTransientSuppressed(true);
  AppUi::showLoading();
  EXPECT_FALSE(AppUi::loadingShown());
  EXPECT_EQ(AppUi::loadingOverlay(), nullptr);
  AppUi::hideLoading();  // nothing to close
  AppUi::setTransientSuppressed(false);
}

TEST_F(AppUiTest, DismissTransientRemovesOverlayAndMessages) {
  AppUi::showLoading();
  AppUi::toast(QStringLiteral("x"));
  AppUi::dismissTransient();
  settleWidgets();
  EXPECT_FALSE(AppUi::loadingShown());
  EXPECT_EQ(AppUi::currentToast(), nullptr);
  EXPECT_EQ(AppUi::loadingOverlay(), nullptr);
}

TEST_F(AppUiTest, HidingTheOverlayLeavesADialogAboveItAlone) {
  AppUi::showLoading();
  bool dialogStillUp = false;
  const bool result = answer([&](QWidget* dialog) {
    AppUi::hideLoading();
    settleWidgets();
    dialogStillUp = dialog && AppUi::confirmDialog() == dialog && dialog->isVisible();
    if (dialog) dialog->findChild<QPushButton*>(QStringLiteral("ok"))->click();
  });
  EXPECT_TRUE(dialogStillUp);
  EXPECT_TRUE(result);
  EXPECT_FALSE(AppUi::loadingShown());
}

TEST_F(AppUiTest, ConfirmAnswers) {
  struct Case {
    const char* name;
    std::function<void(QWidget*)> act;
    bool expected;
  } cases[] = {
      {"ok", [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("ok"))->click(); }, true},
      {"cancel", [](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("cancel"))->click(); }, false},
      {"tap outside",
       [](QWidget* d) {
         QMouseEvent press(QEvent::MouseButtonPress, QPointF(4, 4), d->mapToGlobal(QPointF(4, 4)),
                           Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
         QApplication::sendEvent(d, &press);
       },
       false},
      {"escape",
       [](QWidget* d) {
         QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(d, &esc);
       },
       false},
      {"window closed", [this](QWidget*) { root.reset(); }, false},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!root) SetUp();
    EXPECT_EQ(answer(c.act), c.expected);
    settleWidgets();
  }
}

// A confirmation or the loading veil takes the keyboard while it is up; when it goes, the field
// that had it has it again (the window's keys go on working without a click).
TEST_F(AppUiTest, TheKeyboardComesBackWhenAnOverlayGoes) {
  auto* field = new QLineEdit(root.get());
  root->layout()->addWidget(field);
  QApplication::setActiveWindow(root.get());
  ASSERT_TRUE(QTest::qWaitForWindowActive(root.get()));
  struct Case {
    const char* name;
    std::function<void()> run;
  } cases[] = {
      {"confirm ok",
       [] { answer([](QWidget* d) { d->findChild<QPushButton*>(QStringLiteral("ok"))->click(); }); }},
      // The main answer has the keyboard as the question opens: Enter gives it at once.
      {"confirm return",
       [] {
         EXPECT_TRUE(answer([](QWidget* d) {
           QWidget* focus = QApplication::focusWidget();
           auto* ok = d->findChild<QPushButton*>(QStringLiteral("ok"));
           EXPECT_EQ(focus, ok);
           if (focus == ok) {
             QTest::keyClick(focus, Qt::Key_Return);
           } else {
             ok->click();  // the answer all the same, so the question ends
           }
         }));
       }},
      {"confirm escape",
       [] {
         answer([](QWidget* d) {
           QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
           QApplication::sendEvent(d, &esc);
         });
       }},
      {"loading",
       [] {
         AppUi::showLoading();
         EXPECT_NE(QApplication::focusWidget(), nullptr);
         AppUi::hideLoading();
       }},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), field);
    c.run();
    settleWidgets();
    EXPECT_EQ(QApplication::focusWidget(), field);
  }
}

TEST_F(AppUiTest, ConfirmLooksRight) {
  const bool result = answer([this](QWidget* d) {
    EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("title"))->text(), QStringLiteral("删除这条日记？"));
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("ok"))->text(), QStringLiteral("确定"));
    EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("cancel"))->text(), QStringLiteral("取消"));
    halvo::test::saveScreenshot(root.get(), QStringLiteral("app_ui_confirm"));
    d->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  });
  EXPECT_FALSE(result);
}

// The confirmation takes its colours from the design palette over the window, light or dark:
// the answer in the accent as text (not the toolkit's highlight blue), a deletion's answer in the
// kit's red, "取消" in the soft ink unlike either; its card in the card colour.
TEST_F(AppUiTest, ConfirmTakesTheDesignPalette) {
  for (const bool dark : {false, true}) {
    SCOPED_TRACE(dark ? "dark" : "light");
    const halvo::design::DPalette pal(dark, QColor(0xB0, 0x39, 0x2E));
    new halvo::design::DQ(pal, root.get());
    // A deletion's answer in the kit's red as text, any other in the accent's text.
    const QColor red = AppUi::answerColour(pal, true), accent = AppUi::answerColour(pal, false);
    EXPECT_EQ(red.hue() / 10, halvo::design::kit::red.hue() / 10);
    struct Case {
      const char* title;
      const char* okText;
      QColor answer;
    } cases[] = {{"删除记录", "删除", red},
                 {"删除漂流瓶", "确定", red},
                 {"清空今天的记录？", "清空", red},
                 {"结束投票", "确定", accent},
                 {"退出登录", "退出", accent}};
    for (const Case& c : cases) {
      SCOPED_TRACE(c.title);
      QTimer::singleShot(0, [&] {
        QWidget* d = AppUi::confirmDialog();
        auto* ok = d->findChild<QPushButton*>(QStringLiteral("ok"));
        auto* cancel = d->findChild<QPushButton*>(QStringLiteral("cancel"));
        EXPECT_TRUE(ok->styleSheet().contains(c.answer.name(), Qt::CaseInsensitive))
            << ok->styleSheet().toStdString();
        EXPECT_TRUE(cancel->styleSheet().contains(pal.inkSoft.name(), Qt::CaseInsensitive))
            << cancel->styleSheet().toStdString();
        EXPECT_FALSE(cancel->styleSheet().contains(c.answer.name(), Qt::CaseInsensitive));
        cancel->click();
      });
      halvo::waitFor(AppUi::confirm(root.get(), QString::fromUtf8(c.title), QStringLiteral("x"),
                                    QString::fromUtf8(c.okText)));
      settleWidgets();
    }
    answer([&](QWidget* d) {
      settleWidgets();
      auto* ok = d->findChild<QPushButton*>(QStringLiteral("ok"));
      EXPECT_FALSE(ok->styleSheet().contains(QStringLiteral("#308cc6"), Qt::CaseInsensitive));
      auto* card = d->findChild<QWidget*>(QStringLiteral("card"));
      const QImage shot = card->grab().toImage();
      const QColor middle = shot.pixelColor(shot.width() / 2, 6);
      EXPECT_LE(std::abs(middle.lightness() - pal.card.lightness()), 3);
      d->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
    });
    settleWidgets();
  }
}

TEST_F(AppUiTest, ConfirmShowsItsWholeWrappedTextAndButtons) {
  const QString content =
      QStringLiteral("将消耗 20 积分兑换「禾沃贴纸一套」，兑换后工作人员会尽快与你联系，请留意站内信。");
  QTimer::singleShot(0, [this, content] {
    QWidget* d = AppUi::confirmDialog();
    ASSERT_TRUE(d);
    settleWidgets();
    auto* body = d->findChild<QLabel*>(QStringLiteral("content"));
    auto* card = d->findChild<QWidget*>(QStringLiteral("card"));
    ASSERT_TRUE(body && card);
    EXPECT_EQ(body->text(), content);
    // The label is as tall as its text needs at the width it really has.
    EXPECT_GE(body->height(), body->heightForWidth(body->width()));
    EXPECT_GT(body->heightForWidth(body->width()), body->fontMetrics().height() * 2 - 1);
    for (const char* name : {"ok", "cancel"}) {
      auto* b = d->findChild<QPushButton*>(QLatin1String(name));
      EXPECT_GE(b->height(), b->sizeHint().height()) << name;
      EXPECT_TRUE(card->rect().contains(QRect(b->mapTo(card, QPoint(0, 0)), b->size()))) << name;
    }
    halvo::test::saveScreenshot(root.get(), QStringLiteral("app_ui_confirm_wrapped"));
    d->findChild<QPushButton*>(QStringLiteral("cancel"))->click();
  });
  EXPECT_FALSE(halvo::waitFor(
      AppUi::confirm(root.get(), QStringLiteral("确认兑换"), content, QStringLiteral("兑换"))));
}

TEST_F(AppUiTest, TheDoubleClickThatOpensAConfirmationLeavesItUp) {
  // A button that asks, double-clicked: the first click opens the dialog, the second press of the
  // same double click lands on the dialog's barrier and must not count as a tap outside it.
  auto* button = new QPushButton(QStringLiteral("兑换"), root.get());
  button->setGeometry(20, 20, 120, 40);
  button->show();
  std::optional<halvo::Task<bool>> asked;
  QObject::connect(button, &QPushButton::clicked, [&asked, button] {
    if (!asked)
      asked.emplace(AppUi::confirm(button, QStringLiteral("确认兑换"), QStringLiteral("将消耗 20 积分")));
  });
  settleWidgets();
  QTest::mouseDClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(80, 40));
  settleWidgets();
  ASSERT_TRUE(asked);
  QWidget* d = AppUi::confirmDialog();
  ASSERT_TRUE(d) << "the double click dismissed the dialog it opened";
  EXPECT_TRUE(d->isVisible());
  // A tap on the barrier still dismisses it.
  QTest::mouseClick(root->windowHandle(), Qt::LeftButton, {}, QPoint(4, 4));
  EXPECT_FALSE(halvo::waitFor(std::move(*asked)));
}

}  // namespace
