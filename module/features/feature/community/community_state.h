// The community posts ("社群动态"): the records read from the service, the list page's state
// (pinned first, one post unfolded at a time, read marks) and the detail page's state. Plain
// logic with no drawing: the pages redraw on changed().
#pragma once

#include <QObject>

#include "core/async/task.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

struct Post {
  QString id;
  QString title;
  QString summary;
  QString content;
  QString createdAt;
  bool pinned = false;
  static Post fromJson(const QJsonObject& map);
};

// The posts of a list reply, pinned ones first, each group in the reply's order.
QList<Post> postsOf(const QJsonObject& reply);

class CommunityPageState : public QObject {
  Q_OBJECT
public:
  static constexpr int kPreviewLength = 120;
  static constexpr int kUnfoldedLines = 60;
  static constexpr int kFoldedLines = 2;

  explicit CommunityPageState(reflection::PageHooks hooks, QObject* parent = nullptr);

  QList<Post> posts;
  bool loading = true;
  QString expandedId;

  Task<> load();
  void toggle(const Post& post);
  bool unfolded(const Post& post) const { return expandedId == post.id; }
  QString preview(const Post& post) const;
  static QString dateLine(const QString& text);
  // A selection tick before a tap's change (none in tests).
  std::function<void()> haptic;

signals:
  void changed();

private:
  reflection::PageHooks hooks_;
};

class CommunityDetailPageState : public QObject {
  Q_OBJECT
public:
  CommunityDetailPageState(QString postId, reflection::PageHooks hooks, QObject* parent = nullptr);

  const QString postId;
  bool loading = true;
  QString title;
  QString content;
  QString createdAt;
  QString postType;
  QString author = QString::fromUtf8("禾沃空间");

  Task<> load();
  QString shortDate() const;
  QString fullTime() const;

signals:
  void changed();

private:
  reflection::PageHooks hooks_;
};

}  // namespace halvo::feature
