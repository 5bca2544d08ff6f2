// The community and activity pages of the first family: the capture sheet in its states.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include "core/provider.h"
#include "core/storage/storage_service.h"
#include "design/paper_field.h"
#include "features/feature/community/community_pages.h"
#include "features/feature/index/all_modules_page.h"
#include "features/feature/letters/messages_page.h"
#include "features/feature/timer/timer_page.h"
#include "gallery_views.h"
#include "widgets/capture_sheet.h"

namespace halvo::gallery {

using namespace halvo::feature;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

const QSize kWindow(760, 640);
const QSize kPage(460, 860);

QList<Post> samplePosts() {
  QList<Post> posts;
  const struct {
    const char* id;
    const char* title;
    const char* summary;
    const char* content;
    bool pinned;
  } rows[] = {
      {"1", "1.2.2 版本更新说明", "截屏记日记更稳了，笺匣生成更快。",
       "这一版主要修了截屏记日记偶尔认不出字的问题，笺匣的生成时间也缩短了一半。另外，设置页新增了「截图自动"
       "识别」开关，关掉之后截图只留在本机。",
       true},
      {"2", "五月共建活动开始报名", "",
       "每周三晚上八点，和运营团队一起聊聊你最想要的功能。报名后会收到站内信提醒。", false},
      {"3", "", "", "", false},
  };
  for (const auto& r : rows) {
    Post p;
    p.id = QString::fromUtf8(r.id);
    p.title = QString::fromUtf8(r.title);
    p.summary = QString::fromUtf8(r.summary);
    p.content = QString::fromUtf8(r.content);
    p.createdAt = QStringLiteral("2025-06-10 08:20:00");
    p.pinned = r.pinned;
    posts << p;
  }
  return posts;
}

QList<Msg> sampleLetters() {
  QList<Msg> list;
  const struct {
    const char* title;
    const char* content;
    bool read;
  } rows[] = {
      {"欢迎来到禾沃空间", "这里会收到版本更新和活动通知。", false},
      {"1.2.2 版本已发布", "截屏记日记更稳了，去「关于」看看更新了什么。", false},
      {"站内信", "", true},
  };
  int id = 1;
  for (const auto& r : rows) {
    Msg m;
    m.id = QString::number(id++);
    m.title = QString::fromUtf8(r.title);
    m.content = QString::fromUtf8(r.content);
    m.createdAt = QStringLiteral("2025-06-10 08:20:00");
    m.isRead = r.read;
    list << m;
  }
  return list;
}

// A small made-up screenshot for the sheet's thumbnail.
QString samplePicture() {
  static QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath(QStringLiteral("cap_sample.png"));
  if (!QFile::exists(path)) {
    QImage img(320, 200, QImage::Format_RGB32);
    img.fill(QColor(0xF4, 0xF1, 0xEA));
    QPainter p(&img);
    p.fillRect(0, 0, 320, 28, QColor(0x45, 0xB5, 0xA3));
    p.fillRect(20, 50, 200, 12, QColor(0xC9, 0xA0, 0x63));
    p.fillRect(20, 76, 260, 10, QColor(0xBB, 0xBB, 0xBB));
    p.fillRect(20, 96, 240, 10, QColor(0xBB, 0xBB, 0xBB));
    p.end();
    img.save(path, "PNG");
  }
  return path;
}

Entry sheetEntry(const char* name, std::function<void(ScreenCaptureSheetState*)> setUp) {
  return Entry{QString::fromUtf8(name), kWindow,
               [] { return new ScreenCaptureSheet(samplePicture(), [] {}); },
               [setUp](QWidget* view) {
                 auto* sheet = static_cast<ScreenCaptureSheet*>(view);
                 ScreenCaptureSheetState* s = sheet->state();
                 s->recognizing = false;
                 s->failMsg.clear();
                 setUp(s);
                 sheet->refresh();
               }};
}

}  // namespace

QList<Entry> entriesFeatureA() {
  QList<Entry> list;
  list << sheetEntry("capture_sheet-recognizing", [](ScreenCaptureSheetState* s) {
    s->recognizing = true;
    s->progress = 71;
  });
  list << sheetEntry("capture_sheet-ready", [](ScreenCaptureSheetState* s) {
    s->titleCtrl->setText(u("下午的周会"));
    s->textCtrl->setText(u("下午和团队对齐了下季度的计划，把最难的一步拆成了三小步，心里踏实多了。"));
    s->tags = u("工作,会议,计划");
  });
  list << sheetEntry("capture_sheet-failed", [](ScreenCaptureSheetState* s) {
    s->failMsg = u("服务器这会儿有点忙（503），改两句自己写吧");
  });
  list << sheetEntry("capture_sheet-saving", [](ScreenCaptureSheetState* s) {
    s->textCtrl->setText(u("今天读完了那本书的最后一章。"));
    s->saving = true;
  });
  list << Entry{QStringLiteral("community_page-posts"),
                kPage,
                [] {
                  auto* page = new CommunityPage;
                  page->state()->posts = samplePosts();
                  page->state()->expandedId = QStringLiteral("1");
                  page->state()->loading = false;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("community_page-empty"), kPage, [] { return new CommunityPage; }, {}};
  list << Entry{
      QStringLiteral("community_detail_page-post"),
      kPage,
      [] {
        auto* page = new CommunityDetailPage(QString());
        CommunityDetailPageState* s = page->state();
        s->title = u("1.2.2 版本更新说明");
        s->content =
            u("<h3>这一版改了什么</h3><p>截屏记日记更稳了，笺匣生成更快。</p><ul><li>截图自动识别开关</li>"
              "<li>更清楚的失败提示</li></ul><p>详见 <a href=\"https://halvo.space\">官网</a>。</p>");
        s->createdAt = QStringLiteral("2025-06-10 08:20:00");
        s->postType = u("版本公告");
        return page;
      },
      {}};
  list << Entry{QStringLiteral("community_detail_page-missing"),
                kPage,
                [] { return new CommunityDetailPage(QString()); },
                {}};
  list << Entry{QStringLiteral("messages_page-letters"),
                kPage,
                [] {
                  auto* page = new MessagesPage;
                  page->state()->items = sampleLetters();
                  page->state()->unread = 2;
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("messages_page-empty"), kPage, [] { return new MessagesPage; }, {}};
  list << Entry{
      QStringLiteral("timer_page-ready"), kPage, [] { return new TimerPage(QString(), QString(), 25); }, {}};
  list << Entry{QStringLiteral("timer_page-running"),
                kPage,
                [] {
                  auto* page = new TimerPage(QStringLiteral("1"), u("写完周报"), 45);
                  TimerPageState* s = page->state();
                  s->running = true;
                  s->remaining = 1754;
                  s->roundsToday = 2;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("timer_page-finished"),
                kPage,
                [] {
                  auto* page = new TimerPage(QString(), QString(), 30);
                  TimerPageState* s = page->state();
                  s->finished = true;
                  s->remaining = 0;
                  s->roundsToday = 3;
                  page->refresh();
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("all_modules_page-groups"),
                kPage,
                [] {
                  static QTemporaryDir dir;
                  static StorageService store(QDir(dir.path()).filePath(QStringLiteral("p.json")));
                  store.initSync();
                  (void)store.setString(QStringLiteral("home_quick_v1"),
                                        QStringLiteral(R"(["timer","diary"])"));
                  auto* page = new AllModulesPage;
                  Provider::on(page)->provide(&store);
                  return page;
                },
                {}};
  list << Entry{QStringLiteral("all_modules_page-search"), kPage, [] { return new AllModulesPage; },
                [](QWidget* view) {
                  auto* page = static_cast<AllModulesPage*>(view);
                  page->state()->search->setText(u("记"));
                  page->state()->toggleStar(*design::QuickModules::enabledById(QStringLiteral("ledger")));
                }};
  list << Entry{QStringLiteral("widgets_page"), kPage, [] { return new WidgetsPage; }, {}};
  return list;
}

}  // namespace halvo::gallery
