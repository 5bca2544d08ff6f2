// The community pages on the real program against the stand-in: the points mall, where a double
// click on an item's "兑换" and on the confirmation's "兑换" spends the points once and the page
// shows the new balance. What happened is read from the stand-in's request log and its data.
#include <QJsonArray>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

class CommunityEndToEnd : public DeskEndToEnd {
protected:
  QJsonObject signedIn(QJsonObject body) const {
    body.insert(QStringLiteral("moru_id"), moruId);
    return body;
  }
  qint64 balance() {
    return standinPost(QStringLiteral("/get_points"), signedIn({}))
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("points"))
        .toInteger(-1);
  }
  QJsonArray pointRecords() {
    return standinPost(QStringLiteral("/get_point_records"), signedIn({}))
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("records"))
        .toArray();
  }
  // The confirmation's card: the one pure white area while the page under it is dimmed.
  static std::optional<QRect> confirmation(const QImage& image) {
    if (image.pixel(kInsideFirstCard) == qRgb(255, 255, 255)) return std::nullopt;
    QRect box;
    int count = 0;
    for (int y = 0; y < image.height(); y += 2)
      for (int x = 0; x < image.width(); x += 2)
        if (image.pixel(x, y) == qRgb(255, 255, 255)) {
          box |= QRect(x, y, 1, 1);
          ++count;
        }
    if (count < 2000) return std::nullopt;
    return box;
  }

  // Where the pages put their controls in the full window (1280 × 840).
  static inline const QPoint kMallTile{450, 384};
  static inline const QPoint kFirstExchange{697, 568};
  static inline const QPoint kInsideFirstCard{400, 200};
  static inline const QRect kBalance{1040, 20, 160, 34};
};

TEST_F(CommunityEndToEnd, ADoubleClickedExchangeSpendsThePointsOnce) {
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QPoint page = w->rect.topLeft();
  // The day's sign-in reward lands first; then the points for the mall.
  waitUntil([&] { return requestsTo(QStringLiteral("/change_points")) > 0; }, 10000);
  standinPost(QStringLiteral("/_standin/points/grant"), signedIn({{QStringLiteral("points"), 60}}));
  const qint64 granted = balance();
  ASSERT_GE(granted, 60);

  // "更多" → "积分商城".
  openModule(QStringLiteral("more"));
  pause(800);
  keep(shot(w->rect), "e2e_mall_1_more");
  click(page + kMallTile);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/get_exchange_products")) > 0; }, 10000))
      << "the mall did not open";
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/get_points")) > 0; }, 10000));
  pause(1000);
  const QImage before = keep(shot(w->rect), "e2e_mall_2_page");

  // A double click on the first item's "兑换" (20 points): one confirmation, which stays up.
  click(page + kFirstExchange);
  click(page + kFirstExchange);
  std::optional<QRect> dialog;
  ASSERT_TRUE(waitUntil([&] { return (dialog = confirmation(shot(w->rect))).has_value(); }, 5000))
      << "no confirmation stayed up after the double click";
  pause(300);
  keep(shot(w->rect), "e2e_mall_3_confirm");
  EXPECT_EQ(requestsTo(QStringLiteral("/exchange_product")), 0);

  // A double click on the confirmation's "兑换" at its lower right.
  const int pointsLoads = requestsTo(QStringLiteral("/get_points"));
  const QPoint ok = page + dialog->bottomRight() - QPoint(52, 28);
  click(ok);
  click(ok);
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/exchange_product")) >= 1; }, 10000))
      << "the exchange was not sent";
  // The page reloads its balance after the exchange.
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/get_points")) > pointsLoads; }, 10000));
  pause(1200);
  const QImage after = keep(shot(w->rect), "e2e_mall_4_exchanged");

  // Spent once: one exchange request, one exchange in the history, the balance down by one price.
  EXPECT_EQ(requestsTo(QStringLiteral("/exchange_product")), 1);
  EXPECT_EQ(
      fieldsSentTo(QStringLiteral("/exchange_product"))[0].value(QStringLiteral("product_id")).toString(),
      QStringLiteral("1"));
  EXPECT_EQ(balance(), granted - 20);
  int exchanges = 0;
  for (const QJsonValue& r : pointRecords())
    if (r.toObject().value(QStringLiteral("change_type")).toString() == QLatin1String("exchange")) {
      ++exchanges;
      EXPECT_EQ(r.toObject().value(QStringLiteral("change")).toInteger(), -20);
    }
  EXPECT_EQ(exchanges, 1);
  // No second confirmation was opened by the second click (the page is not dimmed), and the
  // balance in the title bar was drawn again with the new number.
  EXPECT_FALSE(confirmation(after).has_value());
  EXPECT_NE(before.copy(kBalance), after.copy(kBalance));
}

}  // namespace
