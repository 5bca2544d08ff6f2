// The app-wide messages as the theme draws them (a toast, a success message, a deletion's
// confirmation with its answer in red), and the theme's tooltip with its glass shadow.
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "design/dq.h"
#include "design/glass_tip.h"
#include "design/paper_text.h"
#include "gallery_views.h"

namespace halvo::gallery {

namespace {

// A page-coloured stage that the messages are laid over, like the app's root view.
class MessageStage : public QWidget {
public:
  MessageStage() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    // In the page's ink, as the root view's texts are drawn (a plain label stayed black on the dark
    // page).
    auto* text = new design::PaperText(QString::fromUtf8("今天也认真记了一笔，成长看得见。"),
                                       design::ts(QColor(), 14), this);
    text->setRole(design::PaletteRole::Ink);
    text->setObjectName(QStringLiteral("stageText"));
    column->addWidget(text);
    column->addStretch(1);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), design::DQ::of(this).page);
  }
};

Entry message(const QString& name, QSize size, std::function<void()> show) {
  return Entry{name, size, [] { return new MessageStage; },
               [show](QWidget* view) {
                 AppUi::attach(view);
                 show();
               }};
}

}  // namespace

QList<Entry> entriesLooks() {
  QList<Entry> list;
  list << message(QStringLiteral("app_ui-toast"), QSize(520, 220),
                  [] { AppUi::toast(QString::fromUtf8("已保存到笺匣")); });
  list << message(QStringLiteral("app_ui-success"), QSize(520, 220),
                  [] { AppUi::success(QString::fromUtf8("已删除 3 条")); });
  list << message(QStringLiteral("app_ui-confirm-delete"), QSize(520, 300), [] {
    AppUi::confirm(AppUi::navigatorKey(), QString::fromUtf8("删除记录"),
                   QString::fromUtf8("删除后不可恢复，确定继续吗？"), QString::fromUtf8("删除"));
  });
  list << message(QStringLiteral("app_ui-confirm"), QSize(520, 300), [] {
    AppUi::confirm(AppUi::navigatorKey(), QString::fromUtf8("结束投票"),
                   QString::fromUtf8("结束后其他人将无法继续投票，确定吗？"));
  });
  list << Entry{QStringLiteral("glass_tip-shown"), QSize(420, 200),
                [] {
                  auto* stage = new MessageStage;
                  auto* button = new QPushButton(QString::fromUtf8("刷新"), stage);
                  button->setObjectName(QStringLiteral("tipOwner"));
                  button->setToolTip(QString::fromUtf8("刷新笺匣"));
                  stage->layout()->addWidget(button);
                  return stage;
                },
                [](QWidget* view) {
                  auto* button = view->findChild<QPushButton*>(QStringLiteral("tipOwner"));
                  design::showTip(button->mapToGlobal(QPoint(20, 10)), button->toolTip(), button);
                }};
  return list;
}

}  // namespace halvo::gallery
