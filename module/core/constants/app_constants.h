// The points rules the service grants and the four preset avatars.
#pragma once

#include <QString>

#include <array>

namespace halvo {

struct PointsRule {
  const char* code;
  const char* emoji;
  const char* title;
  const char* description;
  int points;
};

inline constexpr std::array<PointsRule, 9> pointsRules{{
    {"daily_login", "📅", "每日登录", "每天登录即可获得积分", 1},
    {"emoji_reward", "🍊", "表情包活动", "添加栗小沐微信表情包", 1},
    {"party_certify", "🏅", "党员认证", "上传党员证明图片", 10},
    {"diary", "📖", "日记/缴费", "按时缴费或填写日记", 1},
    {"feedback", "🚀", "共创反馈", "成功提交共创反馈", 3},
    {"report", "🛡️", "举报监督", "举报不良成员/工作人员，核实后发放", 3},
    {"volunteer", "💬", "申请志愿者", "申请成为社群志愿者", 10},
    {"ask", "❓", "港湾求助", "提交一次港湾帮助请求", 1},
    {"volunteer_answer", "🤝", "志愿者帮助", "作为志愿者帮助沐如一次", 5},
}};

struct AvatarPreset {
  int id;
  const char* asset;
  const char* name;
};

inline constexpr std::array<AvatarPreset, 4> avatarPresets{{
    {1, "/images/p1.jpg", "小沐沐"},
    {2, "/images/p2.jpg", "开心果"},
    {3, "/images/p3.jpg", "学霸酱"},
    {4, "/images/p4.jpg", "冒险家"},
}};

int pointsOf();  // the daily sign-in reward
QString defaultAvatarAssetOf(int id);

}  // namespace halvo
