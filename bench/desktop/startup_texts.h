// The texts of the first frames the start-up benchmark times, with the fonts the program asks
// for them: the sign-in gate (consent given, nobody signed in) and the signed-in window on the
// letters home (fresh preferences, the stand-in's demo account). The bare baseline draws these
// in these fonts, so the fonts' loading and the texts' shaping and drawing, which any program
// showing them pays, count on both sides. `StartupTexts` in desktop_startup_test keeps the
// lists in step with what the pages draw (the texts that come from the service's data are
// listed by their font, with a stand-in text of the same length).
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

namespace halvo::bench {

struct StartupText {
  const char* text;      // UTF-8
  const char* families;  // as asked, joined with ","
  double pixelSize;
  int weight;
  bool italic;

  QFont font() const {
    QFont f;
    f.setFamilies(QString::fromUtf8(families).split(QLatin1Char(',')));
    f.setPixelSize(static_cast<int>(pixelSize + 0.5));
    f.setWeight(static_cast<QFont::Weight>(weight));
    f.setItalic(italic);
    return f;
  }
};

// clang-format off
inline const std::vector<StartupText>& gateTexts() {
  static const std::vector<StartupText> texts = {
      {"《用户协议》", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"《隐私政策》", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"与", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"密码", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 400, false},
      {"微信登录", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"注册", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 15, 400, false},
      {"登录", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 600, false},
      {"登录", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 15, 700, false},
      {"登录即表示同意", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"禾沃笺匣", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 20, 800, false},
      {"邮箱 / 账号", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 400, false},
  };
  return texts;
}

inline const std::vector<StartupText>& homeTexts() {
  static const std::vector<StartupText> texts = {
      {"Ctrl K", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 400, false},
      {"ID 10001", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 400, false},
      {"v1.0.0", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 400, false},
      {"「感知软件」已关，这里没有数据。", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"一圈又一圈", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"不开口，也会收到", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 11, 400, false},
      {"主动触发", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 700, false},
      {"也可以直接催一下 —— 现在就给一封", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"今天的轨迹", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 15, 700, false},
      {"全部", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 500, false},
      {"全部功能", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"写下问题，等一封回信", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 11, 400, false},
      {"去打开", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 600, false},
      {"反馈共创", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"好好做自己，笺匣自然来", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 19, 700, false},
      {"它看着你今天在忙什么，时机到了会主动给你一封。", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"导航", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 600, false},
      {"已关闭", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 11, 400, false},
      {"已关闭，笺匣不观…", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 400, false},
      {"快捷", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 10, 600, false},
      {"快速跳转", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 400, false},
      {"怎么用", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 500, false},
      {"想主动问？", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 500, false},
      {"想问就问，不问也在", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 11, 400, false},
      {"感知关着，它看不到你在忙什么", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"感知已关闭，笺匣不会知道你在做什么。", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"感知设置", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 600, false},
      {"成长圈", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 15, 700, false},
      {"我的", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"我的笺匣", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 15, 700, false},
      {"无感化记录", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 700, false},
      {"求笺匣", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 700, false},
      {"江湖笺匣", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 800, false},
      {"江湖笺匣", "Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 700, false},
      {"沃", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 700, false},
      {"沃青春", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 12, 600, false},
      {"沉淀成手记", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 600, false},
      {"现在给我一封", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 600, false},
      {"禾沃笺匣", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 14, 800, false},
      {"绑定手机提醒", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 500, false},
      {"编辑", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 11, 600, false},
      {"还没有笺匣 —— 在上面写下第一个问题试试", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 400, false},
      {"随手记一句", "Microsoft YaHei UI,Sans Serif,Noto Sans CJK SC,Microsoft YaHei,Noto Color Emoji", 13, 600, false},
  };
  return texts;
}
// clang-format on

}  // namespace halvo::bench
