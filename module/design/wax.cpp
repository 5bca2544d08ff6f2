#include "design/wax.h"

#include <QHash>
#include <QJsonValue>
#include <QRegularExpression>

#include <cstdlib>

#include "design/palette.h"

namespace halvo::design {

namespace {

const QHash<QString, QRgb>& builtInWax() {
  static const QHash<QString, QRgb> m{
      {"A", 0xC2705F}, {"B", 0x8E7BA8}, {"C", 0xB0624B}, {"D", 0x4F7C87}, {"E", 0xA5657E}, {"F", 0xC9924B},
      {"G", 0xCBA263}, {"H", 0x5C8F8A}, {"I", 0x6E85A8}, {"J", 0x9F9460}, {"K", 0x8A6E97}, {"L", 0xB57A63},
      {"M", 0x9A7B52}, {"N", 0x5E8F6E}, {"O", 0x8C8578}, {"P", 0xA96B8B}, {"Q", 0x6D7FA0}, {"R", 0x7F9A83},
      {"S", 0x96789F}, {"T", 0xB3894F}, {"U", 0x5B8C9B}, {"V", 0xA0736E}, {"W", 0x7C8A66}, {"X", 0x8B7590},
      {"Y", 0xC08A62}, {"Z", 0x77807A}};
  return m;
}

// Insertion order matters for export, so the map is a list of pairs.
QList<std::pair<QString, QColor>>& waxCustom() {
  static QList<std::pair<QString, QColor>> m;
  return m;
}

QString waxKey(const QString& letter) { return letter.isEmpty() ? QStringLiteral("R") : letter.toUpper(); }

bool isLatinCapital(const QString& s) {
  return s.size() == 1 && s[0] >= QLatin1Char('A') && s[0] <= QLatin1Char('Z');
}

struct KeywordGroup {
  const char* letter;
  QStringList keywords;
};

const QList<KeywordGroup>& keywordGroups() {
  static const QList<KeywordGroup> g{
      {"W", {"工作", "职业", "事业", "职场", "创业", "项目", "考试", "学习", "work"}},
      {"F", {"金钱", "理财", "财务", "收入", "消费", "存钱", "投资", "finance"}},
      {"E", {"情绪", "情感", "心情", "焦虑", "恋爱", "亲密", "婚姻", "emotion"}},
      {"R", {"关系", "人际", "家人", "家庭", "朋友", "社交", "沟通", "relationship"}},
      {"G", {"成长", "认知", "思考", "阅读", "技能", "习惯", "growth"}},
      {"L", {"生活", "日常", "起居", "饮食", "睡眠", "运动", "身体", "life"}},
      {"S", {"自我", "内心", "自省", "self"}},
      {"M", {"意义", "价值", "人生", "方向", "meaning"}}};
  return g;
}

const QHash<QString, QString>& categoryKeys() {
  static const QHash<QString, QString> m{{"work", "W"},    {"emotion", "E"},        {"relationship", "R"},
                                         {"finance", "F"}, {"growth", "G"},         {"life", "L"},
                                         {"other", "O"},   {"self_cognition", "S"}, {"career", "C"},
                                         {"health", "H"},  {"meaning", "M"}};
  return m;
}

// Built on first use; a character listed under two letters ends with the later one.
const QHash<QChar, QChar>& pyOf() {
  static const QHash<QChar, QChar> table = [] {
    const QList<std::pair<char, const char*>> rows{
        {'A', "阿爱安按案暗"},
        {'B', "把不别被本毕比并帮包保报备背变遍标表病播补步部拔白百办半杯"},
        {'C', "吃从才出成长沉存差查拆参错此采菜层级城持充初除处穿传床春词粗促次"},
        {'D', "的对大到定读打担底点第电掉调动都当倒道等低地顶东冬懂独短断堆顿多带"},
        {'E', "额饿儿而二"},
        {'F', "发放分房反复服费法方防非飞废份丰风否扶副富"},
        {'G', "感给过关改搞更够逛该干高告个各跟工公功共姑古股故管光归规国果"},
        {'H', "好和会还回喝很换花宏孩海害含寒喊汉航号何合黑红后呼湖互户话坏欢黄灰活火货"},
        {'J',
         "今就记加觉接计建决简家机积基几既继假价架见件将讲交叫较教街节结解姐介借金紧进近经精静九酒旧句局举具"
         "据卷绝军"},
        {'K', "看开考可空快卡康抗科克刻客课肯口哭苦块宽困"},
        {'L', "来老了里两理力录聊拉蓝浪劳乐累冷离立连联练凉亮量列林零领另留流六楼路乱论落旅绿"},
        {'M', "没每忙买么明面妈麻马吗嘛满慢毛美门们梦迷米密免秒民名模母目"},
        {'N', "你能那年男女内拿哪奶南难脑呢嫩念娘您牛农弄努暖"},
        {'O', "欧偶"},
        {'P', "怕陪朋平培爬拍排派盘旁跑配喷批片品凭破普"},
        {'Q', "去请钱起情缺全确渠七其奇骑车气千前强桥巧亲轻清秋求区群"},
        {'R', "人让日如认荣然热任扔仍容肉软"},
        {'S', "是说事什时生谁上睡商身设算思三四送出书十几色山少社深声省胜石始试收手受输熟数水死送随所"},
        {'T', "他她它提天太同听突团抬台谈躺逃讨特疼梯题体替条跳贴停通头图推退"},
        {'W', "我为问完无往维文外挖晚万王网忘危位温稳屋五物务误"},
        {'X', "写想现先下需学心新行选系西希喜洗细夏鲜显险相像小笑些谢辛星醒幸性休许续宣雪寻"},
        {'Y', "有一也要用已因应影运压呀眼样养成由永友又右于与语育月越云允"},
        {'Z',
         "在做这怎找走住最再自总挣赚杂灾载咱早造责增张掌着真整正知直只纸指职中重周主助注专装准桌资子字足组长"
         "转"}};
    QHash<QChar, QChar> t;
    for (const auto& [letter, chars] : rows) {
      for (QChar ch : QString::fromUtf8(chars)) t.insert(ch, QLatin1Char(letter));
    }
    return t;
  }();
  return table;
}

}  // namespace

QColor waxColorOf(const QString& letter) {
  const QString key = waxKey(letter);
  for (const auto& [k, c] : waxCustom()) {
    if (k == key) return c;
  }
  return QColor::fromRgb(builtInWax().value(key, builtInWax().value(QStringLiteral("O"))));
}

int waxShapeOf(const QString& letter) {
  const QString key = waxKey(letter);
  const int v = std::abs(key.at(0).unicode() * 7 + static_cast<int>(key.size()) * 3);
  return v % 5;
}

QString letterLabelOf(const QString& letter) {
  static const QHash<QString, QString> labels{
      {"W", "工作学习"}, {"E", "情绪心情"}, {"R", "关系家庭"}, {"F", "金钱理财"}, {"G", "成长思考"},
      {"L", "生活日常"}, {"C", "职业发展"}, {"H", "身心健康"}, {"S", "自我认知"}, {"M", "人生意义"}};
  return labels.value(letter.toUpper(), QStringLiteral("其他"));
}

QString sealLetterOf(const QString& category) {
  const QString trimmed = category.trimmed();
  const QString k = trimmed.toLower();
  if (auto it = categoryKeys().constFind(k); it != categoryKeys().constEnd()) return it.value();
  for (const KeywordGroup& g : keywordGroups()) {
    for (const QString& kw : g.keywords) {
      if (k.contains(kw.toLower())) return QString::fromLatin1(g.letter);
    }
  }
  for (QChar ch : trimmed) {
    const QString up = QString(ch).toUpper();
    if (isLatinCapital(up)) return up;
  }
  return QStringLiteral("O");
}

QString initialOf(const QString& title) {
  const auto& table = pyOf();
  for (QChar ch : title.trimmed()) {
    if (auto it = table.constFind(ch); it != table.constEnd()) return QString(it.value());
    const QString up = QString(ch).toUpper();
    if (isLatinCapital(up)) return up;
  }
  return QStringLiteral("O");
}

QString pickCategoryOf(const QJsonObject& record) {
  for (const char* key : {"topic_category", "dimension", "dimension_name", "category"}) {
    const QJsonValue v = record.value(QLatin1String(key));
    QString text;
    if (v.isString())
      text = v.toString();
    else if (v.isDouble())
      text = QString::number(v.toDouble());
    else if (v.isBool())
      text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    text = text.trimmed();
    if (!text.isEmpty()) return text;
  }
  return QString();
}

void loadWaxColors(const QJsonObject& stored) {
  waxCustom().clear();
  for (auto it = stored.begin(); it != stored.end(); ++it) {
    // The value as text: a stored number such as 123 still reads as the colour #112233.
    const QJsonValue v = it.value();
    const QString text = v.isString()   ? v.toString()
                         : v.isDouble() ? QString::number(v.toDouble(), 'g', 17)
                                        : QString();
    const QColor c = hexColor(text, QColor::fromRgba(0x00000000));
    if (c.alpha() > 0) setWaxColor(it.key(), c);
  }
}

void setWaxColor(const QString& letter, const std::optional<QColor>& colour) {
  const QString key = letter.toUpper();
  if (key.isEmpty()) return;
  auto& m = waxCustom();
  for (int i = 0; i < m.size(); ++i) {
    if (m[i].first != key) continue;
    if (colour)
      m[i].second = *colour;
    else
      m.removeAt(i);
    return;
  }
  if (colour) m.append({key, *colour});
}

QList<std::pair<QString, QString>> exportWaxColors() {
  QList<std::pair<QString, QString>> out;
  for (const auto& [k, c] : waxCustom()) out.append({k, colorToHex(c)});
  return out;
}

QJsonObject exportWaxColorsJson() {
  QJsonObject o;
  for (const auto& [k, hex] : exportWaxColors()) o.insert(k, hex);
  return o;
}

QList<MdRun> mdRuns(const QString& text) {
  QList<MdRun> runs;
  if (text.isEmpty()) return runs;
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& line : lines) {
    int i = 0;
    while (i < line.size() && (line[i] == QLatin1Char(' ') || line[i] == QLatin1Char('\t'))) ++i;
    line = line.mid(i);
    if (line.startsWith(QLatin1Char('#'))) {
      int h = 0;
      while (h < line.size() && line[h] == QLatin1Char('#')) ++h;
      line = line.mid(h).trimmed();
    } else if (line.startsWith(QLatin1String("> "))) {
      line = line.mid(2);
    } else if (line.startsWith(QLatin1String("- ")) || line.startsWith(QLatin1String("* "))) {
      line = QStringLiteral("· ") + line.mid(2);
    }
  }
  const QString joined = lines.join(QLatin1Char('\n'));
  QString plain;
  int p = 0;
  while (p < joined.size()) {
    if (joined.mid(p, 2) == QLatin1String("**")) {
      const int q = joined.indexOf(QLatin1String("**"), p + 2);
      if (q > p + 2) {
        if (!plain.isEmpty()) runs.append({plain});
        plain.clear();
        runs.append({joined.mid(p + 2, q - p - 2)});
        p = q + 2;
        continue;
      }
    }
    plain += joined[p];
    ++p;
  }
  if (!plain.isEmpty()) runs.append({plain});
  return runs;
}

QString plainOf(const QString& text) {
  QString out;
  for (const MdRun& r : mdRuns(text)) out += r.text;
  return out;
}

QString briefOf(const QString& text) {
  static const QRegularExpression breakRun(QStringLiteral("\\s*\\n\\s*"));
  const QString t = plainOf(text).replace(breakRun, QStringLiteral(" ")).trimmed();
  if (t.size() < 45) return t;
  static const QString marks = QStringLiteral("。！？；");
  for (int i = 17; i <= 44 && i < t.size(); ++i) {
    if (marks.contains(t[i])) return t.left(i + 1) + QStringLiteral("…");
  }
  return t.left(44) + QStringLiteral("…");
}

}  // namespace halvo::design
