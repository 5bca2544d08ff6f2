// The gallery's second catalogue: rich text, the appearance page, module glyphs, brand marks
// and avatars, the ambient backdrop, the tab bar, the quick modules, the progress tubes and the
// navigator's pages (a route's placeholder, an overlay route).
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include "app/app_routes.h"
#include "design/ambient_background.h"
#include "design/app_tab_bar.h"
#include "design/appearance_page.h"
#include "design/boss_tube_bar.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/module_glyph.h"
#include "design/paper_text.h"
#include "design/quick_modules.h"
#include "drawn_contrast.h"
#include "gallery_layout.h"
#include "gallery_views.h"
#include "widgets/common_views.h"
#include "widgets/rich_html.h"

namespace halvo::gallery {

using namespace halvo::design;

namespace {

PaperText* label(const QString& text, double size = 11) {
  auto* t = new PaperText(text, ts(QColor(), size));
  t->setRole(PaletteRole::InkSoft);
  return t;
}

const char* const kGlyphs[] = {"diary",  "ledger",  "knot",    "todo",    "screen", "growth",
                               "review", "folder",  "answer",  "tag",     "timer",  "theme",
                               "scan",   "harbor",  "profile", "message", "notify", "feedback",
                               "report", "contact", "lock",    "seal",    "about",  "Diary"};

const char* const kPost = R"(<!DOCTYPE html><html><head><title>t</title><style>p{color:red}</style>
<script>alert(1)</script></head><body>
<h1>秋天的第一封信</h1>
<p>今天把窗台上的 <b>桂花</b> 收进了信封。</p>
<p style="font-size:18px">写给十年后的自己</p>
<blockquote>慢一点也没关系，路会一直在。</blockquote>
<ul><li>整理书架</li><li style="font-weight:700">给外婆打电话</li></ul>
<div style="height:1px;background:#ccc"></div>
<p style="color:#FF3A7F9A">颜色来自八位十六进制 &amp; 实体 &mdash; 结束&hellip;</p>
<img src="file:///etc/passwd"><img src="\\server\share\a.png">
<p>第一行<br>第二行</p>
</body></html>)";

// An overlay route's page: its own barrier and a card; the page below stays visible.
// A sheet pushed as an overlay route: its barrier dims the page beneath on purpose.
class OverlaySheet : public QWidget {
public:
  OverlaySheet() { setProperty(kModalLayer, true); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 90));
    p.setPen(Qt::NoPen);
    p.setBrush(DQ::of(this).card);
    p.drawRoundedRect(QRectF(0, height() * 0.55, width(), height() * 0.45 + 20), 20, 20);
  }
};

QWidget* navigatorWithOverlay() {
  auto* navigator = new Navigator;
  navigator->pushNamed(QStringLiteral("/pkgFeature/pages/ledger/ledger-home"));
  navigator->push(new OverlaySheet, RouteStyle::Overlay);
  return navigator;
}

}  // namespace

QList<Entry> entries2() {
  QList<Entry> list;
  auto e = [](const QString& name, QSize size, std::function<QWidget*()> build,
              std::function<void(QWidget*)> prepare = {}) {
    return Entry{name, size, std::move(build), std::move(prepare)};
  };

  list << e("rich-html-post", QSize(460, 640), [] { return new RichHtmlView(QString::fromUtf8(kPost)); });
  list << e("rich-html-plain-fallback", QSize(420, 160),
            [] { return new RichHtmlView(QStringLiteral("没有标签的一段话，也能好好显示。 <<< >>>")); });

  list << e("module-glyphs", QSize(560, 330), [] {
    QList<QWidget*> cells;
    for (const char* id : kGlyphs) {
      auto* cell = column(
          {new ModuleGlyph(QString::fromLatin1(id), kit::gold, 30), label(QString::fromLatin1(id), 10)}, 4);
      cells << cell;
    }
    return column({grid(cells, 8, 8), row({new ModuleGlyph(QStringLiteral("seal"), kit::teal, 17),
                                           new ModuleGlyph(QStringLiteral("seal"), kit::teal, 22),
                                           new ModuleGlyph(QStringLiteral("seal"), kit::teal, 48),
                                           new KnotMark, label(QStringLiteral("KnotMark"))})},
                  10);
  });

  list << e("brand-marks-and-avatars", QSize(520, 300), [] {
    QList<QWidget*> avatars;
    for (int i = 1; i <= 4; ++i) avatars << new AvatarView(i, QString(), 46);
    return column({row({new BrandMark(76, 22), new BrandMark(64, 20), new VelinPouch}),
                   row({new AvatarView(0, QStringLiteral("沐如"), 64), row(avatars, 10)}),
                   row({new UserAvatar(QStringLiteral("assets/images/p3.jpg"), QString(), 46),
                        new UserAvatar(QStringLiteral("/images/p4.jpg"), QString(), 46),
                        label(QStringLiteral("UserAvatar"))})},
                  16);
  });

  list << e(
      "ambient-background", QSize(640, 420),
      [] {
        auto* card = new EnvelopeCard(label(QStringLiteral("满窗的底色缓缓漂移，颗粒固定不动。"), 13));
        auto* content = new QWidget;
        auto* l = new QVBoxLayout(content);
        l->setContentsMargins(40, 40, 40, 40);
        l->addWidget(card);
        l->addStretch(1);
        auto* bg = new AmbientBackground(content, false, hexColor("#B0392E"), hexColor("#C8A063"));
        bg->setTime(9000);
        return bg;
      },
      [](QWidget* v) {
        auto* bg = static_cast<AmbientBackground*>(v);
        bg->setParams(DQ::of(v).dark, DQ::of(v).accent, hexColor("#C8A063"));
      });

  for (int index : {0, 3, 7}) {
    list << e(QStringLiteral("app-tab-bar-index%1").arg(index), QSize(440, 140),
              [index] { return column({new AppTabBar(index, [](int) {})}, 10); });
  }

  list << e("quick-modules", QSize(560, 420), [] {
    QList<QWidget*> rows;
    for (const QString& group : {QStringLiteral("记录"), QStringLiteral("洞察"), QStringLiteral("工具"),
                                 QStringLiteral("社区"), QStringLiteral("我")}) {
      QList<QWidget*> items{label(group, 12)};
      for (const QuickModule& m : QuickModules::byGroup(group)) {
        // Each title in its module's colour as text: moved just far enough to read on the page.
        auto* chip = new PaperText(m.title, ts(m.colour, 12, 600));
        chip->setTone(m.colour);
        items << chip;
      }
      rows << row(items, 10);
    }
    return column(rows, 12);
  });

  list << e(
      "boss-tube-bar", QSize(460, 360),
      [] {
        QList<QWidget*> rows;
        for (double pc : {-5.0, 0.0, 42.0, 100.0, 100.6, 250.0, 650.0}) {
          auto* bar = new BossTubeBar(pc, kit::teal);
          bar->setFixedWidth(300);
          rows << row({label(QString::number(pc), 11), bar, new OverflowMark(pc)}, 10);
        }
        return column(rows, 16);
      },
      [](QWidget* v) {
        for (auto* bar : v->findChildren<BossTubeBar*>())
          bar->growAnimation()->setCurrentTime(BossTubeBar::kGrowMs);
      });

  list << e("appearance-page", QSize(440, 1180), [] { return new AppearancePage; });
  list << e(
      "appearance-wax-sheet", QSize(440, 760), [] { return new AppearancePage; },
      [](QWidget* v) { static_cast<AppearancePage*>(v)->pickWax(QStringLiteral("A")); });
  list << e("route-placeholder", QSize(440, 640), [] {
    const QJsonObject args{{QStringLiteral("request_id"), 42},
                           {QStringLiteral("title"), QStringLiteral("写给秋天的信")}};
    return onGenerateRoute({QStringLiteral("/pkgFeature/pages/tipcase-detail/tipcase-detail"), args})
        .page.release();
  });
  list << e("navigator-overlay", QSize(440, 640), navigatorWithOverlay);
  return list;
}

}  // namespace halvo::gallery
