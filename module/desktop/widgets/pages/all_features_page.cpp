#include "desktop/widgets/pages/all_features_page.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include <cmath>

#include "app/app_ui.h"
#include "core/provider.h"
#include "design/dq.h"
#include "desktop/desktop_settings.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "desktop/widgets/pages/page_kit.h"

namespace halvo::desktop {

namespace {

QColor inkOf(bool dark) { return dark ? QColor(0xEC, 0xE8, 0xE1) : QColor(0x26, 0x24, 0x21); }
// The hint's ink as text on the page, its glow and the tiles (white, or the dark card).
QColor hintOf(QWidget* on) {
  const design::DPalette pal = design::DQ::of(on);
  return backdropText(pal, pal.dark ? QColor(0x9C, 0x96, 0x8C) : QColor(0x80, 0x7A, 0x70),
                      pal.dark ? QColor(0x25, 0x23, 0x21) : QColor(Qt::white));
}

// The star: the `star` mark, muted when the module is not pinned, gold when it is.
class StarButton : public QWidget {
public:
  StarButton(bool dark, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), dark_(dark), onTap_(std::move(onTap)) {
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    mark_ = new GlazeMark(GlyphId::star, QColor(), 17, false, dark, this);
    mark_->move(5, 5);
    setPinned(false);
  }
  void setPinned(bool pinned) {
    pinned_ = pinned;
    QColor muted = dark_ ? QColor(255, 255, 255) : QColor(0, 0, 0);
    muted.setAlphaF(dark_ ? 0.54f : 0.38f);
    mark_->setGlyph(GlyphId::star, pinned ? QColor(0xC9, 0xA0, 0x63) : muted);
    mark_->setActive(pinned);
    setToolTip(pinned ? QStringLiteral("从首页移除") : QStringLiteral("放到首页"));
  }
  bool pinned() const { return pinned_; }

protected:
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap_) onTap_();
  }

private:
  bool dark_;
  bool pinned_ = false;
  std::function<void()> onTap_;
  GlazeMark* mark_;
};

class FeatureTile : public TapCard {
public:
  FeatureTile(const FeatureEntry& entry, bool dark, std::function<void()> onTap, std::function<void()> onStar,
              QWidget* parent)
      : TapCard(std::move(onTap), parent), entry_(entry), dark_(dark) {
    setObjectName(QStringLiteral("tile_") + entry.id);
    const GlyphSpec spec = glyphOfModule(entry.id);
    glyph_ = new GlazeGlyph(spec.glyph, spec.color, 36, true, dark, this);
    if (entry.pinnable) {
      star_ = new StarButton(dark, std::move(onStar), this);
      star_->setObjectName(QStringLiteral("star_") + entry.id);
    }
  }
  StarButton* star() const { return star_; }

protected:
  void resizeEvent(QResizeEvent*) override {
    glyph_->move(12, (height() - 36) / 2);
    if (star_) star_->move(width() - 8 - star_->width(), (height() - star_->height()) / 2);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor card = dark_ ? QColor(0x2A, 0x27, 0x25) : QColor(0xFF, 0xFF, 0xFF);
    card.setAlphaF(dark_ ? 0.7f : 0.8f);
    p.setBrush(card);
    QColor rim = entry_.colour.value_or(dark_ ? QColor(0x50, 0x4A, 0x44) : QColor(0xE4, 0xDD, 0xD0));
    rim.setAlphaF(hovered() ? 0.7f : 0.25f);
    p.setPen(QPen(rim, 1));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    const double left = 12 + 36 + 10;
    const double right = star_ ? 8 + star_->width() + 4 : 12;
    const int textWidth = std::max(0, static_cast<int>(width() - left - right));
    QFont title = font();
    title.setPixelSize(13);
    title.setWeight(QFont::DemiBold);
    QFont sub = font();
    sub.setPixelSize(11);  // 10.8 on the pixel grid
    const double mid = height() / 2.0;
    p.setFont(title);
    p.setPen(inkOf(dark_));
    p.drawText(QRectF(left, mid - 19, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(title).elidedText(entry_.title, Qt::ElideRight, textWidth));
    p.setFont(sub);
    p.setPen(hintOf(this));
    p.drawText(QRectF(left, mid + 1, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(sub).elidedText(entry_.subtitle, Qt::ElideRight, textWidth));
  }

private:
  FeatureEntry entry_;
  bool dark_;
  GlazeGlyph* glyph_;
  StarButton* star_ = nullptr;
};

class Heading : public QWidget {
public:
  Heading(const QString& text, bool dark, QWidget* parent) : QWidget(parent), text_(text), dark_(dark) {
    setObjectName(QStringLiteral("heading_") + text);
    setFixedHeight(24);
  }
  QString text() const { return text_; }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(12);
    f.setBold(true);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 2);
    p.setFont(f);
    p.setPen(hintOf(this));
    p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
  }

private:
  QString text_;
  bool dark_;
};

// The title row: "全部功能" and, at its right, the star hint.
class TitleBar : public QWidget {
public:
  explicit TitleBar(QWidget* parent) : QWidget(parent) { setFixedHeight(40); }
  bool dark = false;

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    QFont f = font();
    f.setPixelSize(20);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(inkOf(dark));
    p.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("全部功能"));
    f.setPixelSize(12);
    f.setWeight(QFont::Normal);
    p.setFont(f);
    p.setPen(hintOf(this));
    p.drawText(rect(), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("点 ⭐ 把它放到首页"));
  }
};

class ClearButton : public QWidget {
public:
  ClearButton(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
    setFixedSize(24, 24);
    setCursor(Qt::PointingHandCursor);
    mark_ = new GlazeMark(GlyphId::close, QColor(0x8A, 0x8F, 0x9C), 16, true, false, this);
    mark_->move(4, 4);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && onTap_) onTap_();
  }

private:
  std::function<void()> onTap_;
  GlazeMark* mark_;
};

}  // namespace

const QStringList& AllFeaturesPage::groups() {
  static const QStringList list{QStringLiteral("记录"), QStringLiteral("洞察"), QStringLiteral("工具"),
                                QStringLiteral("社区"), QStringLiteral("共建"), QStringLiteral("我")};
  return list;
}

QList<FeatureEntry> AllFeaturesPage::hits(const QList<FeatureEntry>& entries, const QString& query) {
  const QString q = query.trimmed().toLower();
  if (q.isEmpty()) return entries;
  QList<FeatureEntry> out;
  for (const FeatureEntry& e : entries) {
    const QString hay =
        (e.title + QLatin1Char(' ') + e.group + QLatin1Char(' ') + e.subtitle + QLatin1Char(' ') + e.id)
            .toLower();
    if (hay.contains(q)) out << e;
  }
  return out;
}

QList<FeatureSection> AllFeaturesPage::sectionsOf(const QList<FeatureEntry>& hits) {
  QList<FeatureSection> out;
  for (const QString& group : groups()) {
    FeatureSection s{group, {}};
    for (const FeatureEntry& e : hits)
      if (e.group == group) s.entries << e;
    if (!s.entries.isEmpty()) out << s;
  }
  return out;
}

int AllFeaturesPage::columnsFor(double width) {
  if (width >= 900) return 4;
  if (width >= 660) return 3;
  if (width >= 440) return 2;
  return 1;
}

AllFeaturesPage::AllFeaturesPage(QList<FeatureEntry> entries, std::function<void(const QString&)> onOpen,
                                 QWidget* parent)
    : QScrollArea(parent), entries_(std::move(entries)), onOpen_(std::move(onOpen)) {
  setObjectName(QStringLiteral("AllFeaturesPage"));
  content_ = new QWidget;
  setUpSeeThroughScroll(this, content_);
  titleBar_ = new TitleBar(content_);
  search_ = new QLineEdit(content_);
  search_->setObjectName(QStringLiteral("featureSearch"));
  search_->setPlaceholderText(QStringLiteral("搜索功能（手记 / 记账 / 笺匣 …）"));
  search_->setFixedHeight(36);
  search_->setTextMargins(30, 0, 30, 0);
  auto* icon = new GlazeMark(GlyphId::search, QColor(0x8A, 0x8F, 0x9C), 16, true, false, search_);
  icon->move(10, 10);
  clear_ = new ClearButton([this] { search_->clear(); }, search_);
  clear_->setObjectName(QStringLiteral("clearSearch"));
  clear_->hide();
  connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { setQuery(text); });
  empty_ = new QLabel(QStringLiteral("没有找到相关功能"), content_);
  empty_->setAlignment(Qt::AlignCenter);
  empty_->hide();
  rebuild();
}

void AllFeaturesPage::attachSettings() {
  if (settings_) return;
  settings_ = Provider::of<DesktopSettings>(this);
  if (settings_) {
    connect(settings_, &DesktopSettings::changed, this, [this] {
      for (QWidget* t : tiles_) {
        auto* tile = static_cast<FeatureTile*>(t);
        if (tile->star()) tile->star()->setPinned(settings_->homeHas(tile->objectName().mid(5)));
      }
    });
    rebuild();
  }
}

void AllFeaturesPage::setQuery(const QString& text) {
  if (search_->text() != text) search_->setText(text);  // comes back here through textChanged
  if (query_ == text) return;
  query_ = text;
  clear_->setVisible(!query_.isEmpty());
  rebuild();
}

QWidget* AllFeaturesPage::starOf(const QString& id) const {
  for (QWidget* t : tiles_)
    if (t->objectName() == QStringLiteral("tile_") + id) return static_cast<FeatureTile*>(t)->star();
  return nullptr;
}

QStringList AllFeaturesPage::headings() const {
  QStringList out;
  for (QWidget* h : headingViews_) out << static_cast<Heading*>(h)->text();
  return out;
}

bool AllFeaturesPage::showsNoHits() const { return !empty_->isHidden(); }

void AllFeaturesPage::toggleStar(const QString& id) {
  if (!settings_) return;
  QString title = id;
  for (const FeatureEntry& e : entries_)
    if (e.id == id) title = e.title;
  const bool wasPinned = settings_->homeHas(id);
  QPointer<AllFeaturesPage> self(this);
  Task<> toggled = settings_->toggleHomeWidget(id);
  [](Task<> t, QPointer<AllFeaturesPage> page, QString name, bool removed) -> Task<> {
    co_await t;
    if (!page) co_return;
    AppUi::toast(removed ? QStringLiteral("已从首页移除「%1」").arg(name)
                         : QStringLiteral("已把「%1」放到首页").arg(name));
  }(std::move(toggled), self, title, wasPinned);
}

void AllFeaturesPage::rebuild() {
  dark_ = design::DQ::of(this).dark;
  static_cast<TitleBar*>(titleBar_)->dark = dark_;
  QPalette field = search_->palette();
  field.setColor(QPalette::Base, dark_ ? QColor(0x2A, 0x27, 0x25) : QColor(0xFF, 0xFF, 0xFF));
  field.setColor(QPalette::Text, inkOf(dark_));
  field.setColor(QPalette::PlaceholderText, hintOf(this));
  search_->setPalette(field);
  qDeleteAll(headingViews_);
  headingViews_.clear();
  qDeleteAll(tiles_);
  tiles_.clear();
  sectionTiles_.clear();
  const QList<FeatureSection> sections = sectionsOf(hits(entries_, query_));
  for (const FeatureSection& s : sections) {
    headingViews_ << new Heading(s.group, dark_, content_);
    QList<QWidget*> row;
    for (const FeatureEntry& e : s.entries) {
      const QString id = e.id;
      auto* tile = new FeatureTile(
          e, dark_,
          [this, id] {
            if (onOpen_) onOpen_(id);
          },
          [this, id] { toggleStar(id); }, content_);
      if (tile->star()) tile->star()->setPinned(settings_ && settings_->homeHas(id));
      row << tile;
      tiles_ << tile;
    }
    sectionTiles_ << row;
  }
  empty_->setVisible(sections.isEmpty());
  QPalette pal = empty_->palette();
  pal.setColor(QPalette::WindowText, hintOf(this));
  empty_->setPalette(pal);
  relayout();
  for (QWidget* w : headingViews_) w->show();
  for (QWidget* w : tiles_) w->show();
}

bool AllFeaturesPage::event(QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::Show || type == QEvent::ParentChange) attachSettings();
  // Built before it joined the window, or the window's brightness changed: draw for the one it is on.
  if ((type == QEvent::Show || type == QEvent::ParentChange || type == design::DQ::changeEventType()) &&
      design::DQ::of(this).dark != dark_)
    rebuild();
  return QScrollArea::event(event);
}

void AllFeaturesPage::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  relayout();
}

void AllFeaturesPage::relayout() {
  const int pad = 20;
  const int w = std::max(1, viewport()->width() - 2 * pad);
  int y = pad;
  titleBar_->setGeometry(pad, y, w, titleBar_->height());
  y += titleBar_->height() + 8;
  search_->setGeometry(pad, y, w, 36);
  clear_->move(search_->width() - 6 - clear_->width(), (36 - clear_->height()) / 2);
  y += 36 + 14;
  if (!empty_->isHidden()) {
    empty_->setGeometry(pad, y, w, 40);
    y += 40;
  }
  const int columns = columnsFor(w);
  const double cellW = (w - (columns - 1) * kGap) / static_cast<double>(columns);
  const double cellH = cellW / aspectFor(columns);
  for (int s = 0; s < headingViews_.size(); ++s) {
    headingViews_[s]->setGeometry(pad, y, w, headingViews_[s]->height());
    y += headingViews_[s]->height() + 8;
    const QList<QWidget*>& row = sectionTiles_[s];
    for (int i = 0; i < row.size(); ++i) {
      const int col = i % columns, line = i / columns;
      row[i]->setGeometry(static_cast<int>(std::lround(pad + col * (cellW + kGap))),
                          static_cast<int>(std::lround(y + line * (cellH + kGap))), static_cast<int>(cellW),
                          static_cast<int>(cellH));
    }
    const int lines = (static_cast<int>(row.size()) + columns - 1) / columns;
    y += static_cast<int>(std::lround(lines * cellH + (lines - 1) * kGap)) + 18;
  }
  content_->resize(viewport()->width(), y + pad);
}

}  // namespace halvo::desktop
