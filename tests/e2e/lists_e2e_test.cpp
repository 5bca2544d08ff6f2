// Memory on the real program against the stand-in, as a user goes on. The letters page ("全部笺匣")
// holding 1,200 letters, paged down with the keyboard as a reader does. Every card scrolled past
// used to stay built (about 110 KB each: +85 MB after 800 letters); the page now lets go of the
// cards far from the screen, so what the program holds does not grow with how far the reader went.
// A walk through every module holds little more than the fresh window.
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include "e2e/e2e_support.h"

#include <X11/keysym.h>

namespace {

using namespace halvo::e2e;

// The resident memory of a process, in KiB (0 when it cannot be read).
qint64 residentKiB(qint64 pid) {
  QFile status(QStringLiteral("/proc/%1/status").arg(pid));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
  }
  return 0;
}

class ListsEndToEnd : public DeskEndToEnd {};

TEST_F(ListsEndToEnd, PagingThroughALongLetterListHoldsNoMoreMemoryThanItsFirstScreens) {
  constexpr int kLetters = 1200;
  const QJsonObject seeded = standinPost(
      QStringLiteral("/_standin/tipcase/seed"),
      QJsonObject{{QStringLiteral("moru_id"), moruId.toLongLong()}, {QStringLiteral("count"), kLetters}});
  ASSERT_EQ(seeded.value(QStringLiteral("data")).toObject().value(QStringLiteral("seeded")).toInt(), kLetters)
      << QJsonDocument(seeded).toJson().toStdString();
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  openModule(QStringLiteral("tipcase"));
  ASSERT_TRUE(waitUntil([&] { return requestsTo(QStringLiteral("/life_system/tipcase/list")) >= 2; }, 15000));
  pause(2000);
  keep(shot(w->rect), "letters_long_list_top");
  // A click on the page's body beside the cards gives it the keyboard; Page Down then goes
  // down the list a screen at a time, as a reader does.
  click(w->rect.topLeft() + QPoint(1220, 600));
  const auto pageDown = [&](int times) {
    for (int i = 0; i < times; ++i) {
      keyWith(XK_Page_Down, {});
      pause(40);
    }
    pause(1500);
  };
  // The first screens (a hundred letters or so), then on through about a thousand more.
  pageDown(20);
  const qint64 early = residentKiB(desk->processId());
  keep(shot(w->rect), "letters_long_list_first_screens");
  pageDown(200);
  const qint64 late = residentKiB(desk->processId());
  keep(shot(w->rect), "letters_long_list_paged_down");
  ASSERT_GT(early, 0);
  EXPECT_LT(late - early, 30 * 1024) << "resident memory after the first screens " << early / 1024
                                     << " MiB, a thousand letters on " << late / 1024 << " MiB\n"
                                     << programLogs();
}

// A walk through every module, one opened after another with the quick jump as a user does, holds
// little more than the fresh window: the modules left long ago are let go of, and the heap their
// pages freed goes back to the system a moment after the switch (it stayed until a minute's rest:
// 1.38x the fresh window after this walk, against 1.24x).
TEST_F(ListsEndToEnd, AWalkThroughEveryModuleHoldsLittleMoreThanTheFreshWindow) {
  standinPost(QStringLiteral("/_standin/tipcase/seed"),
              QJsonObject{{QStringLiteral("moru_id"), moruId.toLongLong()}, {QStringLiteral("count"), 60}});
  std::optional<Shown> w = startFocused();
  ASSERT_TRUE(w);
  pause(3000);
  const qint64 fresh = residentKiB(desk->processId());
  for (const char* id : {"tipcase", "diary", "todo", "ledger", "growth", "folders", "answer", "timer", "context",
                         "story", "community", "knowledge", "harbor", "drift", "me", "more", "feedback", "all"})
    openModule(QString::fromLatin1(id));
  pause(2000);
  const qint64 after = residentKiB(desk->processId());
  keep(shot(w->rect), "every_module_walked");
  ASSERT_GT(fresh, 0);
  EXPECT_LT(after * 100, fresh * 135) << "resident memory fresh " << fresh / 1024 << " MiB, after every module "
                                      << after / 1024 << " MiB\n"
                                      << programLogs();
}

}  // namespace
