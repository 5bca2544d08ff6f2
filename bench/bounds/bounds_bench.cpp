// Work on the UI thread against what is on screen, not against the input:
// - a long wrapped text in a scroll area: one repaint of the page at 5,000, 20,000 and 80,000
//   lines (flat), and its first showing (one layout, linear in the text);
// - the letters page switching its view with 200, 800 and 3,200 letters (flat);
// - the letters page paged down a screen at a time with 200 and 3,200 letters (flat), and the
//   memory it holds after the reader paged through 200 and 2,000 letters;
// - the letters page reloaded where the reader is, its lists served from 127.0.0.1, with 200,
//   800 and 3,200 letters: the window's thread (flat), and apart the work left to a worker
//   thread (the replies decoded, read into letters and grouped: linear);
// - the to-do page ticking one to-do in a list of 100 and of 1,000 (flat);
// - decoding a picture whose header claims 6,000 x 6,000 against decoding a 256 x 256 one;
// - the pictures a post holds once shown in a column 640 wide and 480 high: 24 and 6 of
//   4096 x 4096 against one (memory, the decoded bytes held; served from 127.0.0.1);
// - a post body of one paragraph of 100,000 short lines against 25,000 (built, shown and scrolled
//   a screen down: flat).
#include <benchmark/benchmark.h>

#include "bench/qt_bench_main.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <malloc.h>

#include "core/network/api.h"
#include "core/network/api_client.h"
#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "features/tipcase/tipcase_page.h"
#include "features/todo/todo_page.h"
#include "services/auth_service.h"
#include "support/loopback_http_server.h"
#include "widgets/network_image.h"
#include "widgets/rich_html.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>

using namespace halvo;

namespace {

QString lines(int n) {
  QString text;
  for (int i = 0; i < n; ++i) text += QStringLiteral("第%1行，一句不长的话\n").arg(i);
  return text;
}

// A text of `n` lines in a scroll area of a page's size, shown in the middle.
struct TextPage {
  explicit TextPage(int n) {
    area.resize(640, 480);
    area.setWidgetResizable(true);
    text = new design::PaperText(lines(n), design::ts(Qt::black, 15, 400, false, 0, 1.85));
    text->setWrap(true);
    area.setWidget(text);
    area.show();
    QApplication::processEvents();
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
  }
  QScrollArea area;
  design::PaperText* text;
};

void BM_LongTextRepaint(benchmark::State& state) {
  TextPage page(int(state.range(0)));
  // The whole text asks to be painted again (as a new colour makes it); what is on screen is.
  for (auto _ : state) page.text->repaint();
}
BENCHMARK(BM_LongTextRepaint)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMicrosecond);

void BM_LongTextFirstShow(benchmark::State& state) {
  const QString text = lines(int(state.range(0)));
  for (auto _ : state) {
    design::PaperText t(text, design::ts(Qt::black, 15, 400, false, 0, 1.85));
    t.setWrap(true);
    t.resize(620, t.heightForWidth(620));
    benchmark::DoNotOptimize(t.sizeHint());
    QImage shot(620, 480, QImage::Format_ARGB32_Premultiplied);
    t.render(&shot, QPoint(), QRegion(0, 0, 620, 480));
  }
}
BENCHMARK(BM_LongTextFirstShow)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond);

QList<tipcase::TipcasePageBag> letters(int n, bool completed) {
  static const char* groups[] = {"工作", "成长", "自我", "关系"};
  static const char* seals[] = {"W", "G", "S", "R"};
  QList<tipcase::TipcasePageBag> out;
  for (int i = 0; i < n; ++i) {
    tipcase::TipcasePageBag b;
    b.recordId = QString::number(i);
    b.requestId = QStringLiteral("r%1").arg(i);
    b.title = QStringLiteral("第%1封").arg(i);
    b.message = QStringLiteral("一封不长的信的开头");
    b.createdAt = QStringLiteral("2026-03-14T10:00:00");
    b.groupLabel = QString::fromUtf8(groups[i % 4]);
    b.sealLetter = QString::fromLatin1(seals[i % 4]);
    b.completed = completed;
    out << b;
  }
  return out;
}

// The view switch of the letters page ("全部" → "进行中" → "全部") with n letters in each list.
void BM_LetterListViewSwitch(benchmark::State& state) {
  QWidget root;
  root.resize(720, 900);
  new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), &root);
  auto* page = new tipcase::TipcasePage(QString(), QString(), &root);
  page->resize(720, 900);
  auto* s = page->state();
  s->active = letters(int(state.range(0)), false);
  s->completed = letters(int(state.range(0)), true);
  s->loading = false;
  s->rebuildGroups();
  page->refresh();
  // The replaced list goes as it does in the program, on the loop's deferred deletes.
  const auto settle = [] {
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  for (auto _ : state) {
    s->setView(1);
    settle();
    s->setView(0);
    settle();
  }
}
BENCHMARK(BM_LetterListViewSwitch)->Arg(200)->Arg(800)->Arg(3200)->Unit(benchmark::kMillisecond);

// The loop's turn after a change: layouts, posted events, and the deferred deletes of what was
// replaced, as the program runs them before its next frame.
void settle() {
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The letters page in a window of the full shell's content size, n letters in each list.
struct LetterPage {
  explicit LetterPage(int n) {
    root.resize(720, 900);
    new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), &root);
    page = new tipcase::TipcasePage(QString(), QString(), &root);
    page->resize(720, 900);
    auto* s = page->state();
    s->active = letters(n, false);
    s->completed = letters(n, true);
    s->loading = false;
    s->rebuildGroups();
    page->refresh();
    root.show();
    settle();
    area = page->findChild<QScrollArea*>(QStringLiteral("body"));
  }
  QScrollBar* bar() const { return area->verticalScrollBar(); }
  // A screen further down (back to the top from the end).
  void pageDown() {
    QScrollBar* b = bar();
    b->setValue(b->value() >= b->maximum() ? 0 : b->value() + b->pageStep());
    settle();
  }
  QWidget root;
  tipcase::TipcasePage* page;
  QScrollArea* area = nullptr;
};

// One screen down the letters list at a time, as a reader pages through it.
void BM_LetterListStep(benchmark::State& state) {
  LetterPage p(int(state.range(0)));
  for (auto _ : state) p.pageDown();
}
BENCHMARK(BM_LetterListStep)->Arg(200)->Arg(3200)->Unit(benchmark::kMillisecond);

// The two list replies of n letters each, as the service sends them; `changed`: the letter whose
// title reads as written meanwhile (-1: none).
std::string listReply(int n, bool completed, int changed) {
  static const char* categories[] = {"work", "growth", "self", "relationship"};
  QJsonArray records;
  for (int i = 0; i < n; ++i)
    records.append(QJsonObject{
        {"id", QString::number(i)},
        {"request_id", QStringLiteral("r%1").arg(i)},
        {"title", QStringLiteral("第%1封").arg(i) + (i == changed ? QStringLiteral("（已写完）") : QString())},
        {"message", QStringLiteral("一封不长的信的开头")},
        {"created_at", QStringLiteral("2026-03-14T10:00:00")},
        {"status", completed ? QStringLiteral("completed") : QStringLiteral("generated")},
        {"topic_category", QString::fromLatin1(categories[i % 4])}});
  return QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"records", records}}}})
      .toJson(QJsonDocument::Compact)
      .toStdString();
}

// The letters page as the program shows it: signed in, its lists read from a service on
// 127.0.0.1 (n letters in each), in a window of the full shell's content size.
struct ServedLetterPage {
  explicit ServedLetterPage(int n)
      : storage(dir.filePath(QStringLiteral("prefs.json"))),
        client(&storage),
        api(&client),
        auth(&storage, &api) {
    for (const bool done : {false, true})
      for (const int changed : {-1, n / 2}) replies[done][changed >= 0] = listReply(n, done, changed);
    server.setHandler([this](const test::RecordedRequest& r) {
      if (r.path != "/life_system/tipcase/list") return test::CannedResponse{200, R"({"code":0,"data":{}})"};
      const bool done = r.body.find("completed") != std::string::npos;
      return test::CannedResponse{200, replies[done][flip.load()]};
    });
    storage.initSync();
    storage.setString(QStringLiteral("moru_id"), QStringLiteral("10001"));
    client.setBaseUrl(QUrl(QString::fromStdString(server.baseUrl())));
    root.resize(720, 900);
    new design::DQ(design::DPalette(false, QColor(0xD9, 0xA4, 0x41)), &root);
    Provider::on(&root)->provide<AuthService>(&auth);
    page = new tipcase::TipcasePage(QString(), QString(), &root);
    page->resize(720, 900);
    root.show();
    while (page->state()->loading || page->state()->active.size() != n)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    settle();
    area = page->findChild<QScrollArea*>(QStringLiteral("body"));
  }
  ~ServedLetterPage() {
    delete page;
    settle();
  }
  // The lists read again: a reload as the program makes it, until the page shows what came.
  void reload() {
    flip = !flip;
    // Not held here: the groups shown go when the page lets go of them, as in the program.
    const std::weak_ptr<const tipcase::LetterGroups> shown = page->state()->allGroups;
    const auto stillShown = [&] {
      const auto& now = page->state()->allGroups;
      return !shown.owner_before(now) && !now.owner_before(shown);
    };
    page->reloadModule();
    // Until the page shows the new lists and the check of a letter in writing that follows
    // them is answered too.
    while (stillShown() || client.requestsInFlight() > 0)
      QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    settle();
  }
  QTemporaryDir dir;
  test::LoopbackHttpServer server;
  std::string replies[2][2];
  std::atomic<bool> flip{false};
  StorageService storage;
  ApiClient client;
  Api api;
  AuthService auth;
  QWidget root;
  tipcase::TipcasePage* page;
  QScrollArea* area = nullptr;
};

// A reload where the reader is (half way down), as the program makes it: the two lists asked
// for, their replies of n letters each come from the service with one title changed (a letter
// written meanwhile changes one card), read into letters, grouped and shown in place. Measured
// is the window's thread (its CPU time); reading the replies into letters and grouping them run
// on a worker thread, measured on their own in BM_LetterListReading.
void BM_LetterListReload(benchmark::State& state) {
  const int n = int(state.range(0));
  ServedLetterPage p(n);
  QScrollBar* bar = p.area->verticalScrollBar();
  for (int i = 0; i < 3; ++i) {
    bar->setValue(bar->value() + bar->pageStep());
    settle();
  }
  bar->setValue(bar->maximum() / 2);
  settle();
  for (auto _ : state) p.reload();
}
// Five repetitions, taken at their median: the service on the same machine answers at its own pace.
BENCHMARK(BM_LetterListReload)
    ->Arg(200)
    ->Arg(800)
    ->Arg(3200)
    ->Iterations(40)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);

// What a reload of n letters in each list leaves to the worker thread: the two replies decoded,
// read into letters and grouped (from the groups shown before).
void BM_LetterListReading(benchmark::State& state) {
  const int n = int(state.range(0));
  const QByteArray active = QByteArray::fromStdString(listReply(n, false, n / 2));
  const QByteArray completed = QByteArray::fromStdString(listReply(n, true, n / 2));
  // As the service client decodes a reply.
  const auto decoded = [](const QByteArray& body) {
    return ApiClient::withGroupsOrder(ApiClient::withListAliases(ApiClient::asMap(body)), body);
  };
  const auto before = tipcase::listingOf(decoded(active), decoded(completed), nullptr).all;
  for (auto _ : state)
    benchmark::DoNotOptimize(tipcase::listingOf(decoded(active), decoded(completed), before.get()).all);
}
BENCHMARK(BM_LetterListReading)->Arg(200)->Arg(3200)->Unit(benchmark::kMillisecond);

// The memory the page holds after the reader paged through the first n letters (the heap in
// use, against the page just shown); "cards" counts the letter cards alive at the end.
void BM_LetterListMemory(benchmark::State& state) {
  const int n = int(state.range(0));
  for (auto _ : state) {
    LetterPage p(2000);
    malloc_trim(0);
    const size_t before = mallinfo2().uordblks;
    // The first n letters: about n cards and their groups' headers.
    const int cardStep = 150;
    while (p.bar()->value() < std::min(p.bar()->maximum(), n * cardStep)) p.pageDown();
    const size_t after = mallinfo2().uordblks;
    state.counters["held_MB"] = (double(after) - double(before)) / (1024.0 * 1024.0);
    state.counters["cards"] = double(p.page->findChildren<QWidget*>(QStringLiteral("bagCard")).size());
  }
}
BENCHMARK(BM_LetterListMemory)->Arg(200)->Arg(2000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The to-do page with n to-dos; a tick flips one and the page draws the change.
void BM_TodoTick(benchmark::State& state) {
  const int n = int(state.range(0));
  QWidget root;
  root.resize(720, 900);
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &root);
  auto* page = new todo::TodoPage(&root);
  page->resize(720, 900);
  root.show();
  settle();
  auto* s = page->state();
  QList<TodoItem> todos;
  for (int i = 0; i < n; ++i) {
    TodoItem t;
    t.todoId = QString::number(i + 1);
    t.title = QStringLiteral("第%1件事").arg(i);
    t.group = i % 3 ? QString() : QStringLiteral("工作");
    todos << t;
  }
  s->loading = false;
  s->recompute(todos);
  settle();
  QList<TodoItem> ticked = todos;
  ticked[1].done = true;
  bool flip = false;
  for (auto _ : state) {
    s->recompute((flip = !flip) ? ticked : todos);
    settle();
  }
}
BENCHMARK(BM_TodoTick)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

QByteArray png(QSize size, QImage::Format format) {
  QImage img(size, format);
  img.fill(0);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  img.save(&buffer, "PNG");
  return bytes;
}

// 0: a 256 x 256 picture; 1: a few kilobytes that claim 6,000 x 6,000.
void BM_PictureDecode(benchmark::State& state) {
  const QByteArray bytes = state.range(0) == 0 ? png(QSize(256, 256), QImage::Format_RGB32)
                                               : png(QSize(6000, 6000), QImage::Format_Mono);
  for (auto _ : state) benchmark::DoNotOptimize(NetworkImageLoader::decode(bytes, QSize()));
}
BENCHMARK(BM_PictureDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A post of `n` pictures of 4096 x 4096 (JPEG, as photos come) in a column 640 wide and 480 high,
// shown until no picture is on its way any more: the decoded bytes the post then holds.
void BM_PostPictures(benchmark::State& state) {
  static test::LoopbackHttpServer* server = [] {
    auto* s = new test::LoopbackHttpServer;
    QImage img(4096, 4096, QImage::Format_Grayscale8);
    img.fill(120);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "JPEG");
    s->setResponse({200, bytes.toStdString(), "image/jpeg"});
    return s;
  }();
  const int n = int(state.range(0));
  static int round = 0;
  double held = 0;
  for (auto _ : state) {
    QString body;
    ++round;
    for (int i = 0; i < n; ++i)
      body += QStringLiteral("<p>%1</p><img src=\"%2/p-%3-%1.jpg\">")
                  .arg(i)
                  .arg(QString::fromStdString(server->baseUrl()))
                  .arg(round);
    QScrollArea area;
    area.resize(640, 480);
    area.setWidgetResizable(true);
    auto* view = new design::RichHtmlView(body);
    area.setWidget(view);
    area.show();
    const auto images = view->findChildren<design::RichImage*>();
    const auto anyIn = [&] {
      return std::any_of(images.begin(), images.end(),
                         [](design::RichImage* i) { return !i->image().isNull(); });
    };
    QElapsedTimer waited;
    waited.start();
    // Until a picture is in, then until none has been on its way for a while.
    while (waited.elapsed() < 30000 && !anyIn()) QApplication::processEvents(QEventLoop::AllEvents, 10);
    for (QElapsedTimer quiet; waited.elapsed() < 30000;) {
      if (std::any_of(images.begin(), images.end(),
                      [](design::RichImage* i) { return i->state() == design::RichImage::State::loading; }))
        quiet.invalidate();
      else if (!quiet.isValid())
        quiet.start();
      else if (quiet.elapsed() > 100)
        break;
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    held = 0;
    for (design::RichImage* image : images) held += double(image->image().sizeInBytes());
  }
  state.counters["bytes"] = held;
  state.counters["MB"] = held / (1024 * 1024);
}
BENCHMARK(BM_PostPictures)->Arg(1)->Arg(6)->Arg(24)->Iterations(2)->Unit(benchmark::kMillisecond);

// A post body of one paragraph of `n` short lines, as a post page shows it: built in a scroll area
// of a page's size, shown, painted, then scrolled a screen down and painted again. Measured is
// the window's thread (its CPU time): the body is read on a worker.
void BM_ShortLinesBody(benchmark::State& state) {
  QString html = QStringLiteral("<p>");
  for (int i = 0; i < state.range(0); ++i) html += QStringLiteral("x\n");
  html += QStringLiteral("</p>");
  QScrollArea area;
  area.resize(440, 600);
  area.setWidgetResizable(true);
  area.show();
  QApplication::processEvents();
  for (auto _ : state) {
    auto* view = new design::RichHtmlView(html);
    area.setWidget(view);  // the last one goes with it
    // Read on a worker (not measured: the window's thread's time is): waited for without a spin.
    while (view->reading()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
    area.viewport()->repaint();
    QScrollBar* bar = area.verticalScrollBar();
    bar->setValue(bar->value() + bar->pageStep());
    QApplication::processEvents();
    area.viewport()->repaint();
  }
}
BENCHMARK(BM_ShortLinesBody)->Arg(25000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return halvo::bench::runQtWithRatios(
      argc, argv,
      {{"long text repaint, 20,000 / 5,000 lines", "BM_LongTextRepaint/20000", "BM_LongTextRepaint/5000",
        "aim: under 1.5"},
       {"long text repaint, 80,000 / 5,000 lines", "BM_LongTextRepaint/80000", "BM_LongTextRepaint/5000",
        "aim: under 1.5"},
       {"long text first showing, 20,000 / 5,000 lines", "BM_LongTextFirstShow/20000",
        "BM_LongTextFirstShow/5000", "one layout: about 4"},
       {"letters view switch, 800 / 200 letters", "BM_LetterListViewSwitch/800",
        "BM_LetterListViewSwitch/200", "aim: under 1.5"},
       {"letters view switch, 3,200 / 200 letters", "BM_LetterListViewSwitch/3200",
        "BM_LetterListViewSwitch/200", "aim: under 1.5"},
       {"letters step (a screen down), 3,200 / 200 letters", "BM_LetterListStep/3200",
        "BM_LetterListStep/200", "aim: under 1.5"},
       {"letters reload where the reader is, 800 / 200 letters",
        "BM_LetterListReload/800/iterations:40/repeats:5", "BM_LetterListReload/200/iterations:40/repeats:5",
        "aim: under 1.5; CPU of the window's thread from the request to the page redrawn, the "
        "replies decoded, read into letters and grouped on a worker: the worker line below"},
       {"letters reload where the reader is, 3,200 / 200 letters",
        "BM_LetterListReload/3200/iterations:40/repeats:5", "BM_LetterListReload/200/iterations:40/repeats:5",
        "aim: under 1.5; as above; what grows there is the replies' bytes copied out of Qt's network "
        "buffer as they arrive"},
       {"letters reload's worker part (decode, letters, groups), 3,200 / 200 letters",
        "BM_LetterListReading/3200", "BM_LetterListReading/200", "off the window's thread; linear: about 16"},
       {"letters memory after paging through 2,000 / 200 letters", "BM_LetterListMemory/2000/iterations:1",
        "BM_LetterListMemory/200/iterations:1", "aim: under 1.5", "held_MB"},
       {"to-do tick, 1,000 / 100 to-dos", "BM_TodoTick/1000", "BM_TodoTick/100", "aim: under 1.5"},
       {"picture claiming 6,000 x 6,000 / a 256 x 256 one", "BM_PictureDecode/1", "BM_PictureDecode/0",
        "aim: under 1; refused from its header"},
       {"post body of 100,000 / 25,000 short lines", "BM_ShortLinesBody/100000", "BM_ShortLinesBody/25000",
        "aim: under 1.5; the screen shows the same: only the chunks near it are laid out"},
       {"memory of a post with 24 / 6 pictures of 4096 x 4096 (the screen shows the same)",
        "BM_PostPictures/24/iterations:2", "BM_PostPictures/6/iterations:2",
        "aim: under 1.5; the n to 4n step where the screen shows the same", "bytes"},
       {"memory of a post with 24 pictures of 4096 x 4096 / one (one fits the screen, 24 overflow it)",
        "BM_PostPictures/24/iterations:2", "BM_PostPictures/1/iterations:2",
        "aim: about 2, not a same-screen step: the one shown, and the next a screen ahead", "bytes"}},
      {{"memory of a post with 24 pictures of 4096 x 4096, MB", "BM_PostPictures/24/iterations:2", "MB",
        "aim: under 2 (8.9 when all were decoded, 384 at the 2,048 default)"},
       {"letters memory held after paging through 2,000 letters, MB", "BM_LetterListMemory/2000/iterations:1",
        "held_MB", "before: +217 MB"},
       {"letter cards alive after paging through 2,000 letters", "BM_LetterListMemory/2000/iterations:1",
        "cards", ""}});
}
