// Three fixed pages without state or service calls: the mascot sticker pack and its activity
// ("栗小沐表情包"), the share poster ("分享海报") and the entry to the knowledge base ("官方知识库").
#pragma once

#include <QColor>
#include <QStringList>

#include <array>

#include "design/palette.h"
#include "widgets/reflection_common.h"

namespace halvo::feature {

class LinkRow;

inline const QColor kEmojiTone{0xC4, 0x6B, 0x84};
inline const QColor kPosterTone{0x8B, 0x7B, 0xC4};
inline const QColor kKnowledgeTone{0x7C, 0x93, 0xA8};

class EmojiActivityPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  static constexpr const char* kPointsRoute = "/pkgFeature/pages/f4/f4";
  static constexpr const char* kContactRoute = "/pkgMember/pages/m5/m5";

  explicit EmojiActivityPage(QWidget* parent = nullptr);
  void refresh() override;
  // A row that opens `route` by name.
  LinkRow* linkRow(const QString& label, const QString& route);
  // One dotted note line.
  QWidget* noticeRow(const QString& text);
};

class PosterPage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  explicit PosterPage(QWidget* parent = nullptr);
  void refresh() override;
  // The tags' text ("校园搭子"): the poster's violet, moved just far enough to read on the page.
  static QColor tagInk(const design::DPalette& palette);
};

struct KnowledgeTopic {
  const char* title;
  const char* subtitle;
};
const std::array<KnowledgeTopic, 5>& knowledgeTopics();

class KnowledgePage : public reflection::ScaffoldPage {
  Q_OBJECT
public:
  static constexpr const char* kTagGuideRoute = "/pkgQuestion/pages/tag_guide/tag_guide";

  explicit KnowledgePage(QWidget* parent = nullptr);
  void refresh() override;
  // Opens the knowledge base in the system's browser; a launcher that fails says so.
  void open();
  // One topic row; tapping it opens the knowledge base.
  QWidget* row(const KnowledgeTopic& topic, int index);
};

}  // namespace halvo::feature
