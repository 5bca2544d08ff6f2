#include "features/feature/community/community_state.h"

#include <QPointer>

#include "core/network/api.h"
#include "core/utf8.h"
#include "features/feature/feature_lists.h"
#include "widgets/rich_html.h"

namespace halvo::feature {

using reflection::firstText;

namespace {


// Read marks are sent without waiting and never report a failure.
Task<> markRead(QPointer<Api> api, QString postId, QString user) {
  if (!api || user.isEmpty()) co_return;
  try {
    co_await api->markCommunityRead(postId, user);
  } catch (const std::exception&) {
  }
}

}  // namespace

Post Post::fromJson(const QJsonObject& map) {
  Post p;
  p.id = firstText(map, {QStringLiteral("post_id"), QStringLiteral("id")});
  p.title = firstText(map, {QStringLiteral("title")});
  p.summary = firstText(map, {QStringLiteral("summary"), QStringLiteral("excerpt")});
  p.content = firstText(map, {QStringLiteral("content"), QStringLiteral("body")});
  p.createdAt = firstText(map, {QStringLiteral("created_at"), QStringLiteral("publish_time")});
  p.pinned = flagOf(map.value(QStringLiteral("is_pinned")));
  return p;
}

QList<Post> postsOf(const QJsonObject& reply) {
  QList<Post> posts;
  for (const QJsonObject& m : listFrom(reply, QStringLiteral("posts"), {QStringLiteral("list")}))
    posts << Post::fromJson(m);
  std::stable_sort(posts.begin(), posts.end(),
                   [](const Post& a, const Post& b) { return a.pinned && !b.pinned; });
  return posts;
}

CommunityPageState::CommunityPageState(reflection::PageHooks hooks, QObject* parent)
    : QObject(parent), hooks_(std::move(hooks)) {}

Task<> CommunityPageState::load() {
  QPointer<CommunityPageState> self(this);
  const QString user = hooks_.moruId ? hooks_.moruId() : QString();
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (user.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  try {
    const QJsonObject reply = co_await api->getCommunityPosts(user);
    if (self) posts = postsOf(reply);
  } catch (const std::exception&) {
    // The client has shown its message; the list stays as it was.
  }
  if (!self) co_return;
  loading = false;
  emit changed();
}

void CommunityPageState::toggle(const Post& post) {
  if (haptic) haptic();
  expandedId = expandedId == post.id ? QString() : post.id;
  emit changed();
  if (expandedId == post.id && hooks_.api)
    markRead(hooks_.api(), post.id, hooks_.moruId ? hooks_.moruId() : QString());
}

QString CommunityPageState::preview(const Post& post) const {
  if (unfolded(post) && !post.content.isEmpty()) return post.content;
  if (!post.summary.isEmpty()) return post.summary;
  // The body is editor HTML: folded, its words alone.
  return leftOf(design::RichHtml::stripTags(post.content), kPreviewLength);
}

QString CommunityPageState::dateLine(const QString& text) { return leftOf(text, 10); }

CommunityDetailPageState::CommunityDetailPageState(QString id, reflection::PageHooks hooks, QObject* parent)
    : QObject(parent), postId(std::move(id)), hooks_(std::move(hooks)) {}

Task<> CommunityDetailPageState::load() {
  QPointer<CommunityDetailPageState> self(this);
  Api* api = hooks_.api ? hooks_.api() : nullptr;
  if (postId.isEmpty() || !api) {
    loading = false;
    emit changed();
    co_return;
  }
  const QString user = hooks_.moruId ? hooks_.moruId() : QString();
  bool ok = false;
  try {
    const QJsonObject reply = co_await api->getCommunityPostDetail(postId, user);
    if (!self) co_return;
    const QJsonValue data = reply.value(QStringLiteral("data"));
    QJsonValue post;
    if (data.isObject()) {
      const QJsonObject d = data.toObject();
      post = d.contains(QStringLiteral("post")) ? d.value(QStringLiteral("post")) : data;
    } else {
      post = reply.value(QStringLiteral("post"));
    }
    if (post.isObject()) {
      const QJsonObject m = post.toObject();
      title = firstText(m, {QStringLiteral("title")}, u("动态"));
      content = firstText(m, {QStringLiteral("content")});
      createdAt = firstText(m, {QStringLiteral("created_at")});
      postType = firstText(m, {QStringLiteral("post_type")});
      author = firstText(m, {QStringLiteral("author"), QStringLiteral("nickname")}, u("禾沃空间"));
      ok = true;
      if (!user.isEmpty()) markRead(api, postId, user);
    }
  } catch (const std::exception&) {
  }
  if (!self) co_return;
  if (!ok) hooks_.say(u("动态加载失败"));
  loading = false;
  emit changed();
}

QString CommunityDetailPageState::shortDate() const {
  if (createdAt.size() < 10) return QString();
  QString part = createdAt.mid(5, 5);
  const qsizetype dash = part.indexOf(QLatin1Char('-'));
  if (dash >= 0) part[dash] = QLatin1Char('.');
  return part;
}

QString CommunityDetailPageState::fullTime() const { return leftOf(createdAt, 16); }

}  // namespace halvo::feature
