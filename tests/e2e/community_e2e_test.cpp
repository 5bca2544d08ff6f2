// The community pages on the real program against the stand-in: the points mall, where a double
// click on an item's "兑换" and on the confirmation's "兑换" spends the points once and the page
// shows the new balance; a post of 24 large photos unfolded in the list, which fetches and holds
// the pictures near the screen only (the program's memory counted); a post of 99,000 short lines
// unfolded and scrolled to its end at the cost of what shows (the window thread's clock); and a region capture filed into the diary
// through the capture sheet of the screen diary page, after which the capture file is gone from the captures
// folder. What happened is read from the stand-in's request log, its data and the private home's files.
#include <cstdio>

#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "e2e/e2e_support.h"
#include "support/loopback_http_server.h"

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
  QJsonArray diaries() {
    return standinPost(QStringLiteral("/diary_v2/list"),
                       signedIn({{QStringLiteral("page"), 1}, {QStringLiteral("page_size"), 20}}))
        .value(QStringLiteral("data"))
        .toObject()
        .value(QStringLiteral("diaries"))
        .toArray();
  }
  // The host's captures folder in the private home, and the pictures in it.
  QString captures() const { return home.filePath(QStringLiteral(".local/share/HalvoSpace/captures")); }
  QStringList captureFiles() const {
    return QDir(captures()).entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files);
  }
  // The program's top-level window of `size`, when it shows one.
  std::optional<Shown> windowSized(QSize size) const {
    for (const Shown& s : windowsOf(desk->processId()))
      if (s.rect.size() == size) return s;
    return std::nullopt;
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
  static inline const QPoint kScreenDiaryCard{736, 595};
  // The title of the newest post, under the pinned one the stand-in starts with.
  static inline const QPoint kNewPostTitle{400, 313};
  static inline const QPoint kPickButton{744, 180};
  static inline const QPoint kSheetSave{640, 553};
  static inline const QSize kCapturePanel{520, 680};
  static inline const QSize kScreen{1920, 1080};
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

TEST_F(CommunityEndToEnd, ARegionCaptureIsFiledThroughTheCaptureSheetAndLeavesNoFile) {
  // The capture hotkey takes a dragged region; something on the screen to take it from.
  std::optional<Shown> w =
      startSignedIn({{QStringLiteral("desktop_capture_scope"), QStringLiteral("region")}});
  ASSERT_TRUE(w);
  QLabel page(
      QStringLiteral("<h1>Harbour walk</h1><p style='color:#2a6f97'>Boats at the pier, evening.</p>"));
  page.setStyleSheet(QStringLiteral("background:#fdf6e3; padding:40px; font-size:22px"));
  page.setGeometry(80, 80, 700, 420);
  page.show();
  pause(600);

  // Ctrl+Alt+S: the picker covers the screen; a region is dragged over the test's window.
  keyWith(XK_s, {XK_Control_L, XK_Alt_L});
  ASSERT_TRUE(waitUntil([&] { return windowSized(kScreen).has_value(); }, 10000)) << "no picker\n"
                                                                                  << programLogs();
  pause(300);
  keep(shot(QRect(QPoint(0, 0), kScreen)), "e2e_capture_1_picker");
  press(QPoint(100, 100));
  for (int i = 1; i <= 10; ++i) {
    move(QPoint(100 + i * 50, 100 + i * 30));
    pause(30);
  }
  release(QPoint(600, 400));
  ASSERT_TRUE(waitUntil([&] { return captureFiles().size() == 1; }, 15000)) << "no capture file\n"
                                                                            << programLogs();
  const QString capture = QDir(captures()).filePath(captureFiles().first());
  // The capture panel opens on it and has it recognised; Esc puts it aside for later.
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/draft")) == 1; }, 15000));
  page.hide();
  ASSERT_TRUE(waitUntil([&] { return windowSized(kCapturePanel).has_value(); }, 10000));
  pause(600);
  keep(shot(QRect(QPoint(0, 0), kScreen)), "e2e_capture_2_panel");
  keyWith(XK_Escape, {});
  ASSERT_TRUE(waitUntil([&] { return windowSized(kFull).has_value(); }, 10000)) << "the panel did not close";
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/screenshot/confirm")), 0);
  EXPECT_TRUE(QFile::exists(capture));

  // Later: the next start of the program. (On this display a window that took a capture keeps
  // showing stale frames for pages pushed afterwards, see docs/end-to-end.md.)
  keyWith(XK_q, {XK_Control_L, XK_Alt_L});
  w = waitShown(desk.get(), kNote, 10000);
  ASSERT_TRUE(w && w->rect.size() == kNote);
  requestClose(w->window);
  ASSERT_TRUE(desk->waitForFinished(15000)) << "the program did not quit";
  desk = launch();
  w = waitShown(desk.get(), kFull);
  ASSERT_TRUE(w);
  second = launch();
  ASSERT_TRUE(second->waitForFinished(15000));
  pause(600);

  // "手记" → "截屏记手记" → "从相册选一张记": the capture picked from the captures folder.
  const QPoint at = w->rect.topLeft();
  const int listed = requestsTo(QStringLiteral("/diary_v2/list"));
  openModule(QStringLiteral("diary"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/list")) > listed; }, 10000));
  pause(800);
  click(at + kScreenDiaryCard);
  pause(1200);
  keep(shot(w->rect), "e2e_capture_3_screen_diary");
  click(at + kPickButton);
  std::optional<Shown> chooser;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const Shown& s : windowsOf(desk->processId()))
          if (s.window != w->window) chooser = s;
        return chooser.has_value();
      },
      10000))
      << "no file chooser";
  pause(800);
  keep(shot(chooser->rect), "e2e_capture_4_chooser");
  focusWindow(chooser->window);
  typeAscii(capture);
  pause(300);
  keep(shot(chooser->rect), "e2e_capture_5_chosen");
  keyWith(XK_Return, {});

  // The capture sheet has the picture recognised.
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/draft")) == 2; }, 15000))
      << "the sheet did not send the picture\n"
      << programLogs();
  pause(1500);
  keep(shot(w->rect), "e2e_capture_6_sheet");

  // "存进手记": the recognised text goes into the diary and the capture leaves the folder.
  click(at + kSheetSave);
  ASSERT_TRUE(
      waitUntil([&] { return requestsTo(QStringLiteral("/diary_v2/screenshot/confirm")) == 1; }, 10000))
      << "the entry was not saved";
  const QJsonObject confirmed = fieldsSentTo(QStringLiteral("/diary_v2/screenshot/confirm"))[0];
  const QString text = confirmed.value(QStringLiteral("content")).toString();
  EXPECT_EQ(text, QString::fromUtf8("在禾沃空间停下来看了一会儿，把这一刻记下来。"));
  EXPECT_FALSE(confirmed.value(QStringLiteral("draft_id")).toString().isEmpty());
  EXPECT_EQ(requestsTo(QStringLiteral("/upload_avatar")), 0);
  ASSERT_TRUE(waitUntil([&] { return !QFile::exists(capture); }, 10000)) << "the capture file is still there";
  EXPECT_TRUE(captureFiles().isEmpty());
  const QJsonArray list = diaries();
  ASSERT_EQ(list.size(), 1);
  EXPECT_EQ(list[0].toObject().value(QStringLiteral("content")).toString(), text);
  EXPECT_EQ(requestsTo(QStringLiteral("/diary_v2/submit")), 0);
  pause(800);
  keep(shot(w->rect), "e2e_capture_7_saved");
}

// The program's resident memory, in MB.
double residentMb(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
  return -1;
}

// A post of 24 photos of 4096 x 4096 (a colour JPEG each) unfolded in the community list: the
// pictures near the screen are fetched and decoded at the column's width, the others wait, so the
// program's memory grows by a few pictures' worth, not 24 (each decoded at the column's width is
// about 3.5 MB; 24 of them over 80 MB).
TEST_F(CommunityEndToEnd, APostOfLargePicturesHoldsThoseNearTheScreen) {
  halvo::test::LoopbackHttpServer pictures;
  {
    QImage photo(4096, 4096, QImage::Format_RGB32);
    QPainter p(&photo);
    QLinearGradient g(0, 0, 4096, 4096);
    g.setColorAt(0, QColor(0xD9, 0xA4, 0x41));
    g.setColorAt(1, QColor(0x2A, 0x6F, 0x97));
    p.fillRect(photo.rect(), g);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    photo.save(&buffer, "JPEG", 80);
    pictures.setResponse({200, bytes.toStdString(), "image/jpeg"});
  }
  constexpr int kPictures = 24;
  QString content;
  for (int i = 0; i < kPictures; ++i)
    content += QStringLiteral("<p>第%1张</p><img src=\"%2/photo-%1.jpg\">")
                   .arg(i + 1)
                   .arg(QString::fromStdString(pictures.baseUrl()));
  standinPost(QStringLiteral("/_standin/community/post"),
              {{QStringLiteral("title"), QStringLiteral("一组大图")},
               {QStringLiteral("summary"), QStringLiteral("二十四张")},
               {QStringLiteral("content"), content}});

  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const int listed = requestsTo(QStringLiteral("/community/posts"));
  openModule(QStringLiteral("community"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/community/posts")) > listed; }, 10000))
      << "the community page did not open\n"
      << programLogs();
  pause(1500);
  keep(shot(w->rect), "e2e_post_pictures_1_list");
  const double before = residentMb(desk->processId());
  ASSERT_GT(before, 0);

  // The post's row unfolds with a click on its title.
  click(w->rect.topLeft() + kNewPostTitle);
  ASSERT_TRUE(waitUntil([&] { return pictures.requestCount() > 0; }, 10000)) << "no picture was asked for";
  // Until no picture has been asked for in two seconds.
  size_t asked = 0;
  for (int quiet = 0; quiet < 4;) {
    pause(500);
    quiet = pictures.requestCount() == asked ? quiet + 1 : 0;
    asked = pictures.requestCount();
  }
  pause(500);
  keep(shot(w->rect), "e2e_post_pictures_2_unfolded");
  const double after = residentMb(desk->processId());
  std::printf(
      "program memory %.1f MB before the post unfolded, %.1f MB after; %zu of %d pictures asked for\n",
      before, after, asked, kPictures);
  EXPECT_LE(asked, 6u) << "pictures far from the screen were fetched";
  EXPECT_LT(after - before, 40) << "the program grew from " << before << " to " << after << " MB";
}

// Until the window's picture has stayed the same for a while (a page built and drawn).
QImage settled(const QRect& window) {
  QImage last = shot(window);
  for (int same = 0, turns = 0; same < 3 && turns < 60; ++turns) {
    pause(300);
    const QImage now = shot(window);
    same = now == last ? same + 1 : 0;
    last = now;
  }
  return last;
}

// A post whose body is one paragraph of 99,000 short lines (about as long as a body may be),
// unfolded in the list: the body is read on a worker and the window's thread lays out and draws
// what is near the screen, not the body, so unfolding it costs a few clock ticks of that thread's
// own time; scrolled a few steps and dragged to the end by the scroll bar, the body is drawn
// there, its last line and the post's date included, each step a frame or two.
TEST_F(CommunityEndToEnd, APostOfManyShortLinesUnfoldsAtTheCostOfWhatShows) {
  QString content = QStringLiteral("<p>第一行\n");
  for (int i = 0; i < 99000; ++i) content += QStringLiteral("x\n");
  content += QStringLiteral("最后一行</p>");
  standinPost(QStringLiteral("/_standin/community/post"),
              {{QStringLiteral("title"), QStringLiteral("很多短行")},
               {QStringLiteral("summary"), QStringLiteral("九万九千行")},
               {QStringLiteral("content"), content}});

  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  const QPoint page = w->rect.topLeft();
  const int listed = requestsTo(QStringLiteral("/community/posts"));
  openModule(QStringLiteral("community"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/community/posts")) > listed; }, 10000))
      << "the community page did not open\n"
      << programLogs();
  const QImage list = keep(settled(w->rect), "e2e_post_lines_1_list");

  const qint64 before = windowThreadTicks(desk->processId());
  ASSERT_GE(before, 0);
  click(page + kNewPostTitle);
  ASSERT_TRUE(waitUntil([&] { return changedShare(list, shot(w->rect)) > 0.02; }, 20000)) << "no body";
  const QImage unfolded = keep(settled(w->rect), "e2e_post_lines_2_unfolded");
  const qint64 unfolding = windowThreadTicks(desk->processId()) - before;

  // A few steps of the wheel down, then to the page's end.
  move(page + kNewPostTitle + QPoint(0, 200));
  for (int i = 0; i < 6; ++i) {
    click(page + kNewPostTitle + QPoint(0, 200), 5);
    pause(100);
  }
  const QImage scrolled = keep(settled(w->rect), "e2e_post_lines_3_scrolled");
  EXPECT_GT(changedShare(unfolded, scrolled), 0.01) << "the page did not scroll";
  // The page's scroll bar's handle, a grey run at the window's right edge, dragged to the bottom.
  const auto handle = [&](const QImage& image) -> std::optional<QPoint> {
    const int x = image.width() - 16;
    for (int y = 100; y < image.height() - 80; ++y)
      if (qGray(image.pixel(x, y)) < 220 && qGray(image.pixel(x, y + 4)) < 220) return QPoint(x, y + 4);
    return std::nullopt;
  };
  const std::optional<QPoint> grip = handle(scrolled);
  ASSERT_TRUE(grip) << "no scroll bar";
  const qint64 toEnd = windowThreadTicks(desk->processId());
  press(page + *grip);
  int steps = 0;
  for (int y = grip->y(); y < w->rect.height(); y += 60, ++steps) {
    move(page + QPoint(grip->x(), y));
    pause(30);
  }
  release(page + QPoint(grip->x(), w->rect.height() - 1));
  const QImage end = keep(settled(w->rect), "e2e_post_lines_4_end");
  EXPECT_GT(changedShare(scrolled, end), 0.01) << "the page did not go to its end";
  // At the end: the body's last line, the post's date under it and the next post's row, so the
  // page's end is on the screen (dark ink in the lowest part of the card, which ends above the
  // bottom bar).
  int inked = 0;
  for (int y = w->rect.height() - 200; y < w->rect.height() - 100; ++y)
    for (int x = 250; x < 700; ++x) inked += qGray(end.pixel(x, y)) < 120;
  EXPECT_GT(inked, 50) << "no text at the page's end";
  const qint64 ending = windowThreadTicks(desk->processId()) - toEnd;

  std::printf("the window's thread used %lld clock ticks (of %ld a second) to unfold the post, %lld to go "
              "to its end in %d steps\n",
              static_cast<long long>(unfolding), sysconf(_SC_CLK_TCK), static_cast<long long>(ending), steps);
  // A tenth of a second: the page built again with the body's first screens.
  EXPECT_LT(unfolding, sysconf(_SC_CLK_TCK) / 10) << "the window's thread was busy unfolding the post";
  // A frame or two a step: the chunks of the body where the step lands.
  EXPECT_LT(ending, steps * sysconf(_SC_CLK_TCK) / 50) << "the window's thread was busy going to the end";
}

}  // namespace
