// The community posts and the in-app letters against a loopback server: reply shapes, pinned
// posts first in a stable order, previews and dates, unfolding with its read marks, the detail's
// defaults; the letters' lists, unread counts (from the service and recounted) and read marks.
#include "features/feature/community/community_state.h"
#include "features/feature/letters/messages_state.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "core/provider.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "feature_fixture.h"
#include "features/feature/community/community_pages.h"
#include "design/paper_scaffold.h"
#include "services/auth_service.h"
#include "support/screenshot.h"
#include "widgets/rich_html.h"

using namespace halvo;
using namespace halvo::feature;
using namespace halvo::test;

namespace {

QString u(const char* t) { return QString::fromUtf8(t); }

constexpr const char* kPosts = "/community/posts";
constexpr const char* kDetail = "/community/post_detail";
constexpr const char* kMark = "/community/mark_read";
constexpr const char* kMessages = "/get_messages";
constexpr const char* kUnread = "/get_unread_count";
constexpr const char* kMarkRead = "/mark_read";

QJsonObject obj(const char* json) { return QJsonDocument::fromJson(QByteArray(json)).object(); }

class CommunityStateTest : public FeatureFixture {
protected:
  reflection::PageHooks hooks() {
    reflection::PageHooks h;
    h.api = [this] { return &api; };
    h.moruId = [this] { return moruId(); };
    h.toast = [this](const QString& t) { pageToasts << t; };
    return h;
  }
  QStringList pageToasts;
};

QStringList idsOf(const QList<Post>& posts) {
  QStringList out;
  for (const Post& p : posts) out << p.id;
  return out;
}

TEST(CommunityRecords, ReplyShapesAndPinnedPostsFirstInReplyOrder) {
  const struct {
    const char* reply;
    QStringList ids;
  } cases[] = {
      {R"({"posts":[{"post_id":"A"},{"post_id":"B","is_pinned":1},{"id":"C"},{"id":"D","is_pinned":true}]})",
       {"B", "D", "A", "C"}},
      {R"({"data":{"posts":[{"id":"1"}],"list":[{"id":"2"}]}})", {"1"}},
      {R"({"data":{"list":[{"id":"2"},"x",3]}})", {"2"}},
      {R"({"data":[{"id":"7"},{"id":"8","is_pinned":"1"}]})", {"7", "8"}},
      {R"({"data":{"posts":"none"}})", {}},
      {R"({"code":0})", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(idsOf(postsOf(obj(c.reply))), c.ids) << c.reply;
  const Post p =
      Post::fromJson(obj(R"({"id":5,"title":12.5,"excerpt":"摘","body":"正","publish_time":"2025"})"));
  EXPECT_EQ(p.id, u("5"));
  EXPECT_EQ(p.title, u("12.5"));
  EXPECT_EQ(p.summary, u("摘"));
  EXPECT_EQ(p.content, u("正"));
  EXPECT_EQ(p.createdAt, u("2025"));
}

TEST_F(CommunityStateTest, PreviewsAndDateLines) {
  CommunityPageState s(hooks());
  Post plain;
  plain.id = u("p");
  plain.content = QString(200, QChar(u'字'));
  Post summarised;
  summarised.id = u("s");
  summarised.summary = u("摘要");
  summarised.content = u("全文");
  Post summaryOnly;
  summaryOnly.id = u("e");
  summaryOnly.summary = u("只有摘要");
  EXPECT_EQ(s.preview(plain), QString(120, QChar(u'字')));
  EXPECT_EQ(s.preview(summarised), u("摘要"));
  s.expandedId = u("p");
  EXPECT_EQ(s.preview(plain).size(), 200);
  s.expandedId = u("s");
  EXPECT_EQ(s.preview(summarised), u("全文"));
  s.expandedId = u("e");
  EXPECT_EQ(s.preview(summaryOnly), u("只有摘要"));
  EXPECT_EQ(CommunityPageState::dateLine(u("2025-06-10 08:00:00")), u("2025-06-10"));
  EXPECT_EQ(CommunityPageState::dateLine(u("2025-6")), u("2025-6"));
}

// Post bodies are editor HTML: folded, the row shows their words; unfolded, the rich view draws
// them; no tag shows as text either way.
TEST_F(CommunityStateTest, HtmlBodiesShowTheirWordsNotTheirTags) {
  const QString html = u("<h3>本周更新</h3><ul><li>新增&nbsp;日记</li><li>修好了球</li></ul>");
  Post post;
  post.id = u("1");
  post.content = html;
  CommunityPageState s(hooks());
  EXPECT_EQ(s.preview(post), u("本周更新 新增 日记 修好了球"));

  answer(kPosts, R"({"code":0,"data":{"posts":[{"post_id":"1","title":"公告","content":")" +
                     html.toStdString() + R"("}]}})");
  AuthService auth(&storage, &api, &credentials, &clock);
  QWidget root;
  root.resize(520, 900);
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &root);
  Provider::on(&root)->provide<AuthService>(&auth);
  auto* page = new CommunityPage;
  auto* l = new QVBoxLayout(&root);
  l->addWidget(page);
  root.show();
  auto texts = [&] {
    QStringList out;
    for (auto* t : page->findChildren<design::PaperText*>())
      if (t->isVisibleTo(page)) out << t->text();
    return out.join(u("|"));
  };
  QWidget* row = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (row = page->findChild<QWidget*>(QStringLiteral("postRow"))) != nullptr; }));
  // Widgets added to a page on screen show themselves a turn of the event loop later: the row
  // can be found before its texts count as shown (seen under the sanitizers' load).
  EXPECT_TRUE(spinUntil([&] { return texts().contains(u("本周更新 新增 日记")); })) << texts().toStdString();
  EXPECT_FALSE(texts().contains(u("<"))) << texts().toStdString();
  QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
  design::RichHtmlView* body = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    body = page->findChild<design::RichHtmlView*>(QStringLiteral("postBody"));
    return body && body->isVisibleTo(page);
  }));
  ASSERT_EQ(body->blocks().size(), 3);
  EXPECT_EQ(body->blocks()[0].text, u("本周更新"));
  EXPECT_EQ(body->blocks()[1].kind, design::RichBlockKind::bullet);
  EXPECT_FALSE(texts().contains(u("<"))) << texts().toStdString();
  saveScreenshot(&root, "community_post_unfolded");
}

// A post of 99,000 short lines unfolded in the list, the page taken to its end (its scroll bar
// dragged to the bottom): once the page settles the body's last line is on the screen, though
// the body's chunks near the end were counted before they were laid out.
TEST_F(CommunityStateTest, ALongPostUnfoldedAndTakenToTheEndShowsItsLastLine) {
  QString html = u("<p>第一行\\n");
  for (int i = 0; i < 99000; ++i) html += u("x\\n");
  html += u("最后一行</p>");
  answer(kPosts, R"({"code":0,"data":{"posts":[{"post_id":"1","title":"很多短行","content":")" +
                     html.toStdString() + R"("}]}})");
  AuthService auth(&storage, &api, &credentials, &clock);
  QWidget root;
  root.resize(720, 700);
  new design::DQ(design::DPalette(false, QColor(0x7A, 0x99, 0x88)), &root);
  Provider::on(&root)->provide<AuthService>(&auth);
  auto* page = new CommunityPage;
  auto* l = new QVBoxLayout(&root);
  l->addWidget(page);
  root.show();
  QWidget* row = nullptr;
  ASSERT_TRUE(spinUntil([&] { return (row = page->findChild<QWidget*>(QStringLiteral("postRow"))) != nullptr; }));
  ASSERT_TRUE(spinUntil([&] { return row->isVisible(); }));
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, 20));
  design::RichLongText* text = nullptr;
  ASSERT_TRUE(spinUntil([&] {
    text = page->findChild<design::RichLongText*>();
    return text && text->isVisibleTo(page) && text->height() > 99000 * 15;
  }));
  auto* scaffold = page->findChild<design::PaperScaffold*>();
  ASSERT_TRUE(scaffold && scaffold->scrollArea());
  QScrollBar* bar = scaffold->scrollArea()->verticalScrollBar();
  QWidget* viewport = scaffold->scrollArea()->viewport();
  // The last chunk's text, where it is drawn.
  const auto lastLine = [&]() -> design::PaperText* {
    for (auto* t : text->findChildren<design::PaperText*>())
      if (t->text().endsWith(u("最后一行")) && t->isVisibleTo(text)) return t;
    return nullptr;
  };
  for (int step = 0; step <= 10; ++step) {
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->minimum() + (bar->maximum() - bar->minimum()) * step / 10);
    QApplication::processEvents();
  }
  bar->setSliderDown(false);

  EXPECT_TRUE(spinUntil([&] {
    design::PaperText* t = lastLine();
    if (!t) return false;
    const int bottom = t->mapTo(viewport, QPoint(0, t->height())).y();
    return bottom > 0 && bottom <= viewport->height();
  })) << bar->value() << " of " << bar->maximum();
  saveScreenshot(&root, "community_long_post_end");
}

TEST_F(CommunityStateTest, LoadKeepsOldPostsOnFailureAndUnfoldingMarksRead) {
  answer(kPosts, R"({"code":0,"data":[{"id":"A"},{"id":"B","is_pinned":1}]})");
  CommunityPageState s(hooks());
  halvo::waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(idsOf(s.posts), (QStringList{"B", "A"}));
  const QJsonObject sent = bodiesTo(kPosts).at(0);
  EXPECT_EQ(sent.value("page").toInt(), 1);
  EXPECT_EQ(sent.value("page_size").toInt(), 20);
  EXPECT_EQ(sent.value("moru_id").toString(), u("10001"));

  answer(kPosts, R"({"code":500,"message":"坏了"})", 200);
  halvo::waitFor(s.load());
  EXPECT_EQ(s.posts.size(), 2);

  int ticks = 0;
  s.haptic = [&] { ++ticks; };
  s.toggle(s.posts[0]);
  EXPECT_EQ(s.expandedId, u("B"));
  s.toggle(s.posts[1]);
  EXPECT_EQ(s.expandedId, u("A"));
  s.toggle(s.posts[1]);
  EXPECT_TRUE(s.expandedId.isEmpty());
  EXPECT_EQ(ticks, 3);
  ASSERT_TRUE(spinUntil([&] { return bodiesTo(kMark).size() >= 2; }));
  spinFor(30);
  const auto marks = bodiesTo(kMark);
  ASSERT_EQ(marks.size(), 2u);  // folding sends nothing
  // Sent without waiting, so they may arrive in either order.
  QStringList marked{marks[0].value("post_id").toString(), marks[1].value("post_id").toString()};
  marked.sort();
  EXPECT_EQ(marked, (QStringList{"A", "B"}));

  signOut();
  CommunityPageState out(hooks());
  server.clearRequests();
  halvo::waitFor(out.load());
  EXPECT_FALSE(out.loading);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(CommunityStateTest, DetailReadsThePostAndFallsBackToItsDefaults) {
  answer(
      kDetail,
      R"({"code":0,"data":{"post":{"title":"版本更新","content":"<p>新</p>","created_at":"2025-06-10 08:20:30",
      "post_type":"公告","nickname":"小禾"}}})");
  CommunityDetailPageState s(u("p1"), hooks());
  halvo::waitFor(s.load());
  EXPECT_EQ(s.title, u("版本更新"));
  EXPECT_EQ(s.author, u("小禾"));
  EXPECT_EQ(s.postType, u("公告"));
  EXPECT_EQ(s.shortDate(), u("06.10"));
  EXPECT_EQ(s.fullTime(), u("2025-06-10 08:20"));
  ASSERT_TRUE(spinUntil([&] { return bodiesTo(kMark).size() == 1; }));
  EXPECT_EQ(bodiesTo(kMark)[0].value("post_id").toString(), u("p1"));
  EXPECT_TRUE(pageToasts.isEmpty());

  answer(kDetail, R"({"code":0,"data":{"title":"直接是帖子","created_at":"2025-06-1"}})");
  CommunityDetailPageState flat(u("p2"), hooks());
  halvo::waitFor(flat.load());
  EXPECT_EQ(flat.title, u("直接是帖子"));
  EXPECT_EQ(flat.author, u("禾沃空间"));
  EXPECT_TRUE(flat.shortDate().isEmpty());
  flat.createdAt = u("2025-06-10 08:20");
  EXPECT_EQ(flat.fullTime(), u("2025-06-10 08:20"));

  answer(kDetail, R"({"code":0,"data":[]})");
  CommunityDetailPageState broken(u("p3"), hooks());
  halvo::waitFor(broken.load());
  EXPECT_EQ(pageToasts, QStringList{u("动态加载失败")});
  EXPECT_TRUE(broken.title.isEmpty());
  EXPECT_EQ(broken.author, u("禾沃空间"));
  EXPECT_FALSE(broken.loading);

  server.clearRequests();
  CommunityDetailPageState none(QString(), hooks());
  halvo::waitFor(none.load());
  EXPECT_FALSE(none.loading);
  EXPECT_EQ(server.requestCount(), 0u);
}

TEST(LetterRecords, ShapesTitlesAndCounts) {
  const QList<Msg> fromItems =
      messagesOf(obj(R"({"data":{"items":[{"id":1,"content":"c"},{"type":"公告"}]}})"));
  ASSERT_EQ(fromItems.size(), 2);
  EXPECT_EQ(fromItems[0].id, u("1"));
  EXPECT_EQ(fromItems[0].title, u("站内信"));
  EXPECT_EQ(fromItems[1].title, u("公告"));
  EXPECT_EQ(messagesOf(obj(R"({"messages":[{"message_id":"m","is_read":1}]})"))[0].isRead, true);
  EXPECT_EQ(messagesOf(obj(R"({"messages":[{"message_id":"m","is_read":"1"}]})"))[0].isRead, false);

  const struct {
    const char* reply;
    std::optional<int> count;
  } counts[] = {
      {R"({"data":{"count":"7"}})", 7},
      {R"({"data":{"unread_count":3}})", 3},
      {R"({"count":5})", 5},
      {R"({"data":null,"unread_count":"4"})", 4},
      {R"({"data":{"count":"很多"}})", std::nullopt},
      {R"({"data":{"count":2.5}})", std::nullopt},
      {R"({"code":0})", std::nullopt},
  };
  for (const auto& c : counts) EXPECT_EQ(unreadCountOf(obj(c.reply)), c.count) << c.reply;
  EXPECT_EQ(MessagesPageState::shortDate(u("2025-06-10")), u("2025-06-10"));
  EXPECT_EQ(MessagesPageState::shortDate(u("2025-06-10 08:00")), u("2025-06-10"));
}

TEST_F(CommunityStateTest, LettersCountFromTheServiceAndRecountAfterARead) {
  answer(kMessages, R"({"code":0,"data":{"messages":[{"id":"1"},{"id":"2","is_read":true},{"id":"1"}]}})");
  answer(kUnread, R"({"code":0,"data":{"count":"9"}})");
  MessagesPageState s(hooks());
  halvo::waitFor(s.load());
  EXPECT_FALSE(s.loading);
  EXPECT_EQ(s.items.size(), 3);
  EXPECT_EQ(s.unread, 9);
  EXPECT_EQ(s.subtitle(), u("还有 9 条没读"));

  int ticks = 0;
  s.haptic = [&] { ++ticks; };
  halvo::waitFor(s.read(s.items[1]));  // already read: no call, no tick
  EXPECT_TRUE(bodiesTo(kMarkRead).empty());
  EXPECT_EQ(ticks, 0);

  answer(kMarkRead, R"({"code":500,"message":"不行"})");
  halvo::waitFor(s.read(s.items[0]));
  EXPECT_EQ(pageToasts.last(), u("标记失败"));
  EXPECT_FALSE(s.items[0].isRead);

  answer(kMarkRead, R"({"code":0})");
  halvo::waitFor(s.read(s.items[0]));
  EXPECT_TRUE(s.items[0].isRead);
  EXPECT_TRUE(s.items[2].isRead);  // every entry with that id
  EXPECT_EQ(s.unread, 0);
  EXPECT_EQ(s.subtitle(), u("都读完了"));
  EXPECT_EQ(bodiesTo(kMarkRead).back().value("message_id").toString(), u("1"));
}

TEST_F(CommunityStateTest, AFailedListOffersARetryOrKeepsTheLettersAndABadCountKeepsTheLocalOne) {
  // A list that cannot be read is not an empty one: the failure view, whose retry brings it.
  answer(kMessages, R"({"code":500})", 500);
  answer(kUnread, R"({"code":0,"data":{"count":"x"}})");
  MessagesPageState s(hooks());
  halvo::waitFor(s.load());
  EXPECT_TRUE(s.failed);
  EXPECT_FALSE(s.loading);
  answer(kMessages, R"({"code":0,"messages":[{"id":"1"},{"id":"2"}]})");
  s.retry();
  ASSERT_TRUE(spinUntil([&] { return s.items.size() == 2 && !s.loading; }));
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.unread, 2);

  // Read again and failing: the letters shown stay.
  answer(kMessages, R"({"code":500})", 500);
  answer(kUnread, R"({"code":0,"count":4})");
  halvo::waitFor(s.load());
  EXPECT_FALSE(s.failed);
  EXPECT_EQ(s.items.size(), 2);
  EXPECT_EQ(s.unread, 4);
}

}  // namespace
