#include "desktop/services/context_trace.h"

#include <gtest/gtest.h>

#include <ctime>

using halvo::ContextBucket;
using halvo::ContextTrace;

namespace {

const QDate kDay(2026, 3, 9);

QDateTime at(int h, int m, int s = 0, int ms = 0, QDate day = kDay) {
  return QDateTime(day, QTime(h, m, s, ms));
}

QStringList apps(const QList<ContextBucket>& buckets) {
  QStringList list;
  for (const ContextBucket& b : buckets) list << QStringLiteral("%1=%2").arg(b.app).arg(b.minutes);
  return list;
}

TEST(ContextTraceTest, MaskKeepsOnlyWhatTheSettingsAllow) {
  const QStringList allow{"code.exe"};
  const QStringList block = {"wechat.exe", "1password.exe"};
  const QString t161 = QString(161, QChar(u'标'));
  const QString t241 = QString(241, QChar(u'a'));
  struct Case {
    const char* what;
    QString title;
    QString app;
    bool allTitles;
    QString expected;
  } cases[] = {
      {"empty title", "   ", "code.exe", true, ""},
      {"trimmed", "  main.cpp  ", "Code.exe", false, "main.cpp"},
      {"all titles cut at 160", t161, "notepad.exe", true, t161.left(160) + QChar(0x2026)},
      {"exactly 160 kept", t161.left(160), "notepad.exe", true, t161.left(160)},
      {"allow-listed cut at 240", t241, "code.exe", false, t241.left(240) + QChar(0x2026)},
      {"outside the allow list without all titles", "Inbox", "notepad.exe", false, ""},
      {"block-listed with all titles", "Chat with A", "WeChat.exe", true, ""},
      {"block-listed although allowed", "Vault", "1password.exe", false, ""},
      {"allow entry is a fragment of the name", "x.cpp", "vscode.exe - code.exe", false, "x.cpp"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ContextTrace::maskTitle(c.title, c.app, c.allTitles, allow, block), c.expected) << c.what;
  }
}

TEST(ContextTraceTest, HumanMinutes) {
  const std::pair<int, const char*> cases[] = {{-3, "0 分钟"},  {0, "0 分钟"},        {45, "45 分钟"},
                                               {59, "59 分钟"}, {60, "1 小时"},       {61, "1 小时 1 分"},
                                               {120, "2 小时"}, {135, "2 小时 15 分"}};
  for (const auto& [minutes, text] : cases)
    EXPECT_EQ(ContextTrace::humanMinutes(minutes), QString::fromUtf8(text));
}

TEST(ContextTraceTest, BucketsCapSpansRoundHalvesUpAndSortStably) {
  struct Case {
    const char* what;
    QList<std::pair<QString, QDateTime>> samples;
    QDateTime now;
    QStringList expected;
  } cases[] = {
      {"first span capped at 600 s",
       {{"a.exe", at(9, 0)}, {"a.exe", at(9, 30)}, {"b.exe", at(9, 31)}},
       at(9, 31),
       {"a.exe=11"}},
      {"29 s is no minute, 30 s is one",
       {{"a.exe", at(9, 0)}, {"b.exe", at(9, 0, 29)}, {"c.exe", at(9, 0, 59)}},
       at(9, 1, 29),
       {"b.exe=1", "c.exe=1"}},
      {"newest span runs to now", {{"a.exe", at(9, 0)}}, at(9, 5), {"a.exe=5"}},
      {"equal minutes keep first appearance",
       {{"b.exe", at(9, 0)}, {"a.exe", at(9, 2)}, {"c.exe", at(9, 4)}, {"b.exe", at(9, 5)}},
       at(9, 6),
       {"b.exe=3", "a.exe=2", "c.exe=1"}},
  };
  for (const Case& c : cases) {
    ContextTrace trace;
    for (const auto& [app, time] : c.samples) trace.addSample(app, {}, time);
    EXPECT_EQ(apps(trace.buckets(c.now, 8)), c.expected) << c.what;
  }
}

TEST(ContextTraceTest, BucketsAreCachedUntilTheNextSampleAndCutToTop) {
  ContextTrace trace;
  for (int i = 0; i < 10; ++i) trace.addSample(QStringLiteral("app%1.exe").arg(i), {}, at(9, i * 2));
  EXPECT_EQ(trace.buckets(at(9, 20), 3).size(), 3);
  EXPECT_EQ(trace.buckets(at(9, 20), 1000).size(), 10);
  // The open span of the newest sample does not grow until a new sample arrives.
  EXPECT_EQ(trace.buckets(at(9, 40), 1000), trace.buckets(at(9, 20), 1000));
  trace.addSample(QStringLiteral("app9.exe"), {}, at(9, 40));
  EXPECT_EQ(trace.buckets(at(9, 40), 1).first().minutes, 10);
  EXPECT_EQ(trace.buckets(at(9, 40), 1).first().category, QStringLiteral("其他"));
}

TEST(ContextTraceTest, ListsAreCappedOldestFirst) {
  ContextTrace trace;
  for (int i = 0; i < ContextTrace::kMaxSamples + 1; ++i) {
    trace.addSample(QStringLiteral("a%1.exe").arg(i), {}, at(9, 0).addSecs(i));
  }
  ASSERT_EQ(trace.samples().size(), ContextTrace::kMaxSamples);
  EXPECT_EQ(trace.samples().first().app, QStringLiteral("a1.exe"));
  for (int i = 0; i < ContextTrace::kMaxTicks + 1; ++i) trace.addTick(at(0, 0).addSecs(i * 50), i);
  ASSERT_EQ(trace.paceTicks().size(), ContextTrace::kMaxTicks);
  EXPECT_EQ(trace.paceTicks().first().idleSeconds, 1);
}

TEST(ContextTraceTest, TheFirstEntryAfterMidnightEmptiesYesterday) {
  ContextTrace trace;
  trace.addSample("a.exe", "x", at(23, 50));
  trace.addSample("b.exe", "y", at(23, 55));
  trace.addTick(at(23, 56), 10);
  const QDate next = kDay.addDays(1);
  trace.addSample("c.exe", {}, at(0, 1, 0, 0, next));
  EXPECT_EQ(apps(trace.buckets(at(0, 3, 0, 0, next), 8)), QStringList{"c.exe=2"});
  EXPECT_TRUE(trace.paceTicks().isEmpty());
  EXPECT_EQ(trace.appChanges(at(0, 3, 0, 0, next)), 0);

  // A read after midnight empties too, without any new entry.
  ContextTrace idle;
  idle.addTick(at(22, 0), 5);
  EXPECT_EQ(idle.pace(at(0, 0, 1, 0, next)).activeTicks, 0);
  EXPECT_TRUE(idle.paceTicks().isEmpty());
}

TEST(ContextTraceTest, PaceCountsActiveRestsAndLateTicks) {
  struct Case {
    const char* what;
    QList<std::pair<QDateTime, int>> ticks;
    int active, rests, late;
  } cases[] = {
      {"rests follow an active tick",
       {{at(9, 0), 10}, {at(9, 1), 400}, {at(9, 2), 20}, {at(9, 3), 20}, {at(9, 4), 350}},
       3,
       2,
       0},
      {"a second long idle is no new rest", {{at(9, 0), 10}, {at(9, 1), 400}, {at(9, 2), 900}}, 1, 1, 0},
      {"59 s still active, 60 s not", {{at(9, 0), 59}, {at(9, 1), 60}, {at(9, 2), 299}}, 1, 0, 0},
      {"late is 23:00 to 04:59", {{at(23, 10), 0}, {at(4, 59), 1}, {at(5, 0), 2}, {at(0, 0), 400}}, 3, 1, 2},
  };
  for (const Case& c : cases) {
    ContextTrace trace;
    for (const auto& [time, idle] : c.ticks) trace.addTick(time, idle);
    const halvo::PaceSummary pace = trace.pace(at(23, 59));
    EXPECT_EQ(pace.activeTicks, c.active) << c.what;
    EXPECT_EQ(pace.rests, c.rests) << c.what;
    EXPECT_EQ(pace.lateTicks, c.late) << c.what;
    EXPECT_EQ(pace.firstAt, c.ticks.first().first) << c.what;
    EXPECT_EQ(pace.lastAt, c.ticks.last().first) << c.what;
  }
  ContextTrace empty;
  EXPECT_FALSE(empty.pace(at(9, 0)).firstAt.has_value());
}

// A reading's local hour comes from the local day already looked up; on a day a clock change
// made 23 or 25 hours long the hours are no longer whole hours from midnight.
TEST(ContextTraceTest, ReadingsTakeTheLocalHourAlsoOnTheDaysTheClockChanges) {
  const QByteArray zone = qgetenv("TZ");
  qputenv("TZ", "Europe/Berlin");
  tzset();
  struct Case {
    const char* what;
    QDate day;
    int late;  // readings at 23:00-23:59 and 00:00-04:59 local, three an hour
  } cases[] = {
      {"an ordinary day", QDate(2026, 3, 9), 18},
      {"the spring change (23 hours: no 2 o'clock)", QDate(2026, 3, 29), 15},
      {"the autumn change (25 hours: 2 o'clock twice)", QDate(2026, 10, 25), 21},
  };
  for (const Case& c : cases) {
    ContextTrace trace;
    const qint64 start = c.day.startOfDay().toMSecsSinceEpoch();
    const qint64 end = c.day.addDays(1).startOfDay().toMSecsSinceEpoch();
    for (qint64 ms = start; ms < end; ms += 20 * 60 * 1000) trace.addTick(ms, 0);
    for (const halvo::PaceTick& tick : trace.paceTicks())
      EXPECT_EQ(tick.hour, QDateTime::fromMSecsSinceEpoch(tick.atMs).time().hour())
          << c.what << " at " << QDateTime::fromMSecsSinceEpoch(tick.atMs).toString().toStdString();
    const halvo::PaceSummary pace = trace.pace(end - 1);
    EXPECT_EQ(pace.firstHour, 0) << c.what;
    EXPECT_EQ(pace.lastHour, 23) << c.what;
    EXPECT_EQ(pace.lateTicks, c.late) << c.what;
  }
  if (zone.isNull()) {
    qunsetenv("TZ");
  } else {
    qputenv("TZ", zone);
  }
  tzset();
}

TEST(ContextTraceTest, AppChangesIgnoreTitleChangesAndTheSampleCap) {
  ContextTrace trace;
  trace.addSample("a.exe", "1", at(9, 0));
  trace.addSample("a.exe", "2", at(9, 1));
  trace.addSample("b.exe", "1", at(9, 2));
  trace.addSample("a.exe", "1", at(9, 3));
  EXPECT_EQ(trace.appChanges(at(9, 4)), 2);
  for (int i = 0; i < 2 * ContextTrace::kMaxSamples; ++i) {
    trace.addSample(i % 2 ? "a.exe" : "b.exe", {}, at(10, 0).addSecs(i));
  }
  EXPECT_EQ(trace.appChanges(at(12, 0)), 2 + 2 * ContextTrace::kMaxSamples);
  trace.clear();
  EXPECT_EQ(trace.appChanges(at(12, 0)), 0);
}

TEST(ContextTraceTest, DraftTextListsBucketsAndAllowedTitlesFirst) {
  ContextTrace empty;
  EXPECT_EQ(empty.draftText(at(9, 0), true, {}, {}), QString());

  ContextTrace trace;
  trace.addSample("winword.exe", "memo", at(9, 0));
  for (int i = 0; i < 6; ++i) trace.addSample("Code.exe", QStringLiteral("file%1.cpp").arg(i), at(9, 10 + i));
  trace.addSample("Code.exe", "file0.cpp", at(9, 16));
  trace.addSample("Code.exe", "", at(9, 20));
  const QString text = trace.draftText(at(9, 45), true, {"code.exe"}, {});
  const QString expected = QStringLiteral(
      "今天在电脑前大约 30 分钟，主要在：\n"
      "· 写代码（Code）20 分钟\n"
      "· 写文档（winword）10 分钟\n"
      "\n"
      "当时开的窗口：\n"
      "· file0.cpp（Code）\n"
      "· file1.cpp（Code）\n"
      "· file2.cpp（Code）\n"
      "· file3.cpp（Code）\n"
      "· file4.cpp（Code）\n"
      "\n"
      "（由禾沃笺匣在电脑端自动记录）");
  EXPECT_EQ(text, expected);
}

// Titles are masked when recorded, and again when the draft is written: a program blocked (or
// titles turned off) after its windows were seen keeps them out of the day's draft.
TEST(ContextTraceTest, TheDraftShowsOnlyTitlesTheMaskAllowsNow) {
  ContextTrace trace;
  trace.addSample("notepad.exe", "shopping list", at(9, 0));
  trace.addSample("WeChat.exe", "chat with Ann", at(9, 10));
  trace.addSample("Code.exe", "main.cpp", at(9, 20));
  const QStringList all{"shopping list", "chat with Ann", "main.cpp"};
  struct Case {
    const char* what;
    bool allTitles;
    QStringList allow;
    QStringList block;
    QStringList shown;
  } cases[] = {
      {"the lists as when recorded", true, {}, {}, all},
      {"a program blocked since", true, {}, {"wechat.exe"}, {"shopping list", "main.cpp"}},
      {"blocked by a part of its name", true, {}, {"notepad"}, {"chat with Ann", "main.cpp"}},
      {"titles turned off since: the allow-listed only", false, {"Code.exe"}, {}, {"main.cpp"}},
      {"allow-listed and blocked", false, {"code.exe"}, {"code.exe"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString text = trace.draftText(at(9, 45), c.allTitles, c.allow, c.block);
    // The time per application stays: only the titles follow the mask.
    EXPECT_TRUE(text.startsWith(QStringLiteral("今天在电脑前大约 "))) << text.toStdString();
    for (const QString& title : all)
      EXPECT_EQ(text.contains(title), c.shown.contains(title)) << title.toStdString() << "\n"
                                                               << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("当时开的窗口")), !c.shown.isEmpty());
  }
}

}  // namespace
