#include "desktop/widgets/pages/desktop_more_page.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

#include "app/navigator.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/pages/page_kit.h"

namespace halvo::desktop {

namespace {


struct Ink {
  QColor ink, faint, hairline, card;
  static Ink of(bool dark) {
    return dark ? Ink{QColor(0xEC, 0xE8, 0xE1), QColor(0x9C, 0x96, 0x8C), QColor(0x3A, 0x36, 0x33),
                      QColor(0x25, 0x23, 0x21)}
                : Ink{QColor(0x26, 0x24, 0x21), QColor(0x80, 0x7A, 0x70), QColor(0xE6, 0xE0, 0xD4),
                      QColor(0xFF, 0xFF, 0xFF)};
  }
};

// The faint ink as text (subtitles, section titles) on the page, its glow and the tiles.
QColor faintText(QWidget* on) {
  const design::DPalette pal = design::DQ::of(on);
  const Ink ink = Ink::of(pal.dark);
  return backdropText(pal, ink.faint, ink.card);
}

// One tile: the glyph on its plate, the title over the subtitle (each cut with an ellipsis), a
// chevron at the end; a tap opens its route.
class MoreTileView : public TapCard {
public:
  MoreTileView(const MoreTile& tile, bool dark, std::function<void()> onTap, QWidget* parent)
      : TapCard(std::move(onTap), parent), tile_(tile), dark_(dark) {
    setObjectName(u(tile.title));
    setFixedHeight(DesktopMorePage::kTileHeight);
    glyph_ = new GlazeGlyph(tile.glyph, QColor::fromRgb(tile.rgb), 36, true, dark, this);
    glyph_->move(14, (DesktopMorePage::kTileHeight - 36) / 2);
    chevron_ = new GlazeMark(GlyphId::chevron, Ink::of(dark).faint, 16, true, dark, this);
  }
  void setDark(bool dark) {
    dark_ = dark;
    glyph_->setDark(dark);
    chevron_->setDark(dark);
    chevron_->setGlyph(GlyphId::chevron, Ink::of(dark).faint);
    update();
  }

protected:
  void resizeEvent(QResizeEvent*) override { chevron_->move(width() - 14 - 16, (height() - 16) / 2); }
  void paintEvent(QPaintEvent*) override {
    const Ink ink = Ink::of(dark_);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor card = ink.card;
    card.setAlphaF(dark_ ? 0.72f : 0.78f);
    if (hovered()) card = card.lighter(dark_ ? 125 : 102);
    p.setBrush(card);
    p.setPen(QPen(ink.hairline, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    const double left = 14 + 36 + 12;
    const double textWidth = std::max(0.0, width() - left - 14 - 16 - 8);
    QFont title = font();
    title.setPixelSize(14);  // 13.5 rounded to the pixel grid
    title.setWeight(QFont::DemiBold);
    QFont sub = font();
    sub.setPixelSize(11);
    p.setFont(title);
    p.setPen(ink.ink);
    p.drawText(QRectF(left, 17, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(u(tile_.title), Qt::ElideRight, static_cast<int>(textWidth)));
    p.setFont(sub);
    p.setPen(faintText(this));
    p.drawText(QRectF(left, 39, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(sub).elidedText(u(tile_.subtitle), Qt::ElideRight, static_cast<int>(textWidth)));
  }

private:
  MoreTile tile_;
  bool dark_;
  GlazeGlyph* glyph_;
  GlazeMark* chevron_;
};

class SectionTitle : public QWidget {
public:
  SectionTitle(const QString& text, bool dark, QWidget* parent) : QWidget(parent), text_(text), dark_(dark) {
    setFixedHeight(22);
  }
  void setDark(bool dark) {
    dark_ = dark;
    update();
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(f);
    p.setPen(faintText(this));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

private:
  QString text_;
  bool dark_;
};

}  // namespace

const QList<MoreSection>& DesktopMorePage::sections() {
  static const QList<MoreSection> list{
      {"常用",
       {{GlyphId::spark, 0x6B8FD4, "消息中心", "点赞 / 评论 / 系统通知",
         "/pages/message-center/message-center"},
        {GlyphId::person, 0x45B5A3, "周期回顾", "给过去的自己写封总结", "/pages/review/review"},
        {GlyphId::check, 0x5B9BD5, "编辑资料", "昵称 · 头像 · 个性签名", "/pkgMember/pages/m4/m4"},
        {GlyphId::card, 0xC46B84, "标签指南", "手记标签怎么打", "/pkgQuestion/pages/tag_guide/tag_guide"}}},
      {"成长与权益",
       {{GlyphId::bolt, 0xC9A063, "问 AI", "把困惑交给它", "/pages/ask-ai/ask-ai"},
        {GlyphId::star, 0xC9A063, "积分中心", "积分规则与明细", "/pkgFeature/pages/f4/f4"},
        {GlyphId::coin, 0xB8894A, "会员中心", "权益与订阅", "/pkgMember/pages/m1/m1"},
        {GlyphId::bottle, 0x7BA3B8, "积分商城", "积分兑换", "/pkgFeature/pages/mall/mall"}}},
      {"活动与互动",
       {{GlyphId::star, 0xC46B84, "表情包活动", "参与官方活动",
         "/pkgFeature/pages/emoji-activity/emoji-activity"},
        {GlyphId::grid, 0x8A8F9C, "邀请与海报", "生成邀请海报", "/pkgFeature/pages/community/poster/poster"},
        {GlyphId::leaf, 0x5FA96B, "志愿者申请", "加入守望者计划", "/pkgFeature/pages/f1_1/f1_1"},
        {GlyphId::ripple, 0xC08A4A, "系统消息", "公告与版本说明", "/pkgFeature/pages/messages/messages"}}},
      {"共建与陪伴",
       {{GlyphId::sail, 0x6F8FA8, "禾沃港湾", "把困惑说出来，会有人回你", "/pkgFeature/pages/f1/f1"},
        {GlyphId::spark, 0x6B8FD4, "反馈共创", "产品共创建议 · 举报违规", "/pkgMember/pages/m2/m2"}}},
      {"帮助与关于",
       {{GlyphId::person, 0x7C93A8, "联系我们", "官方邮箱与工作时间", "/pkgMember/pages/m5/m5"},
        {GlyphId::info, 0x8A8F9C, "关于与协议", "隐私政策 · 用户协议 · 备案号", "/pages/about/about"}}},
  };
  return list;
}

int DesktopMorePage::columnsFor(double width) {
  return std::clamp(static_cast<int>(std::floor(width / 272)), 1, 4);
}

double DesktopMorePage::tileWidthFor(double width) {
  const int columns = columnsFor(width);
  return (width - (columns - 1) * kGap) / columns;
}

DesktopMorePage::DesktopMorePage(QWidget* parent) : QScrollArea(parent) {
  setObjectName(QStringLiteral("DesktopMorePage"));
  setWidgetResizable(false);
  content_ = new QWidget;
  setUpSeeThroughScroll(this, content_);
  build();
}

void DesktopMorePage::build() {
  dark_ = design::DQ::read(this).dark;
  for (const MoreSection& section : sections()) {
    if (section.tiles.isEmpty()) continue;  // a group without tiles shows nothing
    headers_ << new SectionTitle(u(section.title), dark_, content_);
    QList<QWidget*> row;
    for (const MoreTile& tile : section.tiles) {
      const QString route = u(tile.route);
      row << new MoreTileView(
          tile, dark_, [this, route] { open(route); }, content_);
    }
    tiles_ << row;
  }
}

QList<QWidget*> DesktopMorePage::tiles() const {
  QList<QWidget*> all;
  for (const auto& row : tiles_) all << row;
  return all;
}

void DesktopMorePage::open(const QString& route) {
  if (Navigator* navigator = Navigator::of(this)) navigator->pushNamed(route);
}

bool DesktopMorePage::event(QEvent* event) {
  if (event->type() == design::DQ::changeEventType() || event->type() == QEvent::ParentChange ||
      event->type() == QEvent::Show) {
    const bool dark = design::DQ::of(this).dark;
    if (dark != dark_) {
      dark_ = dark;
      for (QWidget* h : headers_) static_cast<SectionTitle*>(h)->setDark(dark);
      for (QWidget* t : tiles()) static_cast<MoreTileView*>(t)->setDark(dark);
    }
  }
  return QScrollArea::event(event);
}

void DesktopMorePage::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void DesktopMorePage::relayout() {
  const int pad = 20;
  const double w = std::max(1, viewport()->width() - 2 * pad);
  const int columns = columnsFor(w);
  const double tileWidth = tileWidthFor(w);
  double y = pad;
  for (int s = 0; s < headers_.size(); ++s) {
    if (s > 0) y += kSectionGap;
    headers_[s]->setGeometry(pad, static_cast<int>(y), static_cast<int>(w), headers_[s]->height());
    y += headers_[s]->height() + 8;
    const QList<QWidget*>& row = tiles_[s];
    for (int i = 0; i < row.size(); ++i) {
      const int col = i % columns, line = i / columns;
      row[i]->setGeometry(static_cast<int>(std::lround(pad + col * (tileWidth + kGap))),
                          static_cast<int>(y + line * (kTileHeight + kGap)),
                          static_cast<int>(std::floor(tileWidth)), kTileHeight);
    }
    const int lines = (static_cast<int>(row.size()) + columns - 1) / columns;
    y += lines * kTileHeight + (lines - 1) * kGap;
  }
  content_->resize(viewport()->width(), static_cast<int>(y) + pad);
}

}  // namespace halvo::desktop
