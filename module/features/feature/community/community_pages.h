// The community pages: the list of operator posts ("社群动态"), unfolded in place, and one post
// in full with its body drawn from simple HTML.
#pragma once

#include "features/feature/community/community_state.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

inline const QColor kCommunityTone{0xC4, 0x6B, 0x84};

class CommunityPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit CommunityPage(QWidget* parent = nullptr);
  CommunityPageState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  QWidget* row(const Post& post, bool first);
  CommunityPageState* state_;
};

class CommunityDetailPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit CommunityDetailPage(QString postId, QWidget* parent = nullptr);
  CommunityDetailPageState* state() const { return state_; }
  void refresh() override;

protected:
  void firstShown() override;

private:
  CommunityDetailPageState* state_;
};

}  // namespace halvo::feature
