#include "gallery_views.h"
#include "gallery_layout.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "design/aura_background.h"
#include "design/count_badge.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/glow_button.h"
#include "design/liquid_hover.h"
#include "design/loaders.h"
#include "design/page_title.h"
#include "design/paper_field.h"
#include "design/paper_scaffold.h"
#include "design/paper_text.h"
#include "design/seg_switch.h"
#include "design/wax_seals.h"
#include "widgets/common_views.h"

namespace halvo::gallery {

using namespace halvo::design;

namespace {

// Real input as a window would deliver it.
void hoverAt(QWidget* w, QPointF pos) {
  QEnterEvent enter(pos, w->mapTo(w->window(), pos), w->mapToGlobal(pos));
  QApplication::sendEvent(w, &enter);
  QMouseEvent move(QEvent::MouseMove, pos, w->mapToGlobal(pos), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(w, &move);
}

void pressAt(QWidget* w, QPointF pos) {
  QMouseEvent press(QEvent::MouseButtonPress, pos, w->mapToGlobal(pos), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(w, &press);
}

template <class T>
T* find(QWidget* root) {
  if (auto* t = qobject_cast<T*>(root)) return t;
  return root->findChild<T*>();
}

PaperText* body(const QString& text) {
  auto* t = new PaperText(text, ts(QColor(), 13, 400, false, 0, 1.55));
  t->setRole(PaletteRole::Ink).setWrap(true);
  return t;
}

// Every palette field with its name, to check the two palettes side by side.
class Swatches : public QWidget {
protected:
  void paintEvent(QPaintEvent*) override {
    const DPalette pal = DQ::of(this);
    const QList<std::pair<const char*, QColor>> fields{
        {"accent", pal.accent},     {"accentSoft", pal.accentSoft}, {"page", pal.page},
        {"ink", pal.ink},           {"inkSoft", pal.inkSoft},       {"inkFaint", pal.inkFaint},
        {"hairline", pal.hairline}, {"sunken", pal.sunken},         {"card", pal.card},
        {"border", pal.border},     {"inkStrong", pal.inkStrong},   {"glass", pal.glass}};
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(ts(pal.ink, 11).font());
    for (int i = 0; i < fields.size(); ++i) {
      const QRectF cell((i % 4) * 130, (i / 4) * 70, 120, 60);
      p.setPen(QPen(pal.border, 1));
      p.setBrush(fields[i].second);
      p.drawRoundedRect(cell.adjusted(0, 0, 0, -18), 8, 8);
      p.setPen(pal.ink);
      p.drawText(cell.adjusted(0, 44, 0, 0), Qt::AlignLeft,
                 QStringLiteral("%1 %2").arg(fields[i].first, colorToArgbHex(fields[i].second)));
    }
  }
};

QWidget* envelope(EnvelopeCardOptions o, const QString& text = QStringLiteral("今天的信纸上写着一件小事。")) {
  return new EnvelopeCard(body(text), o);
}

QWidget* appCard(bool tappable) {
  return new AppCard(column({new AppSectionTitle(QStringLiteral("本周回顾"), nullptr, QStringLiteral("3")),
                             body(QStringLiteral("把这周的手记、待办和账目收在一张卡片里。"))}),
                     QMargins(16, 16, 16, 16), std::nullopt,
                     tappable ? std::function<void()>([] {}) : nullptr);
}

QWidget* liquid() {
  auto* content = new GlassCard(body(QStringLiteral("悬停时轻轻浮起，按下时微微收缩。")), 16, 16, 18);
  LiquidHoverOptions o;
  o.radius = 16;
  o.lift = 3;
  o.hoverScale = 1.04;
  o.onTap = [] {};
  return new LiquidHover(content, o);
}

QWidget* field(const QString& text, PaperFieldOptions o) {
  auto* controller = new TextController(text);
  auto* f = new PaperField(controller, std::move(o));
  controller->setParent(f);
  return f;
}

Entry e(const QString& name, QSize size, std::function<QWidget*()> build,
        std::function<void(QWidget*)> prepare = {}) {
  return Entry{name, size, std::move(build), std::move(prepare)};
}

}  // namespace

QList<Entry> entries() {
  const QSize card(420, 260);
  const QSize small(360, 140);
  QList<Entry> list;

  list << e("palette-swatches", QSize(580, 280), [] { return new Swatches; });

  // Wax and marks.
  list << e("letter-seal-alphabet", QSize(620, 330), [] {
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    for (int i = 0; i < 26; ++i) grid->addWidget(new LetterSeal(QString(QChar('A' + i)), 52), i / 9, i % 9);
    return host;
  });
  list << e("wax-disk-shapes", QSize(480, 130), [] {
    return row({new WaxDisk(56, kit::celadonWax, 0), new WaxDisk(56, QColor(0xC2, 0x70, 0x5F), 1),
                new WaxDisk(56, QColor(0x4F, 0x7C, 0x87), 2), new WaxDisk(56, QColor(0xC9, 0x92, 0x4B), 3),
                new WaxDisk(56, QColor(0x96, 0x78, 0x9F), 4)});
  });
  list << e("seals-and-marks", QSize(480, 140), [] {
    return row({new PouchStamp(56, kit::gold), new WaxSeal(46, QStringLiteral("问"), kit::gold),
                new LetterSeal(QString(), 56), new PearMark(kit::teal), new PouchMark});
  });

  // Labels and headers.
  list << e("kicker-and-section-title", small, [] {
    return column(
        {new Kicker(QStringLiteral("LETTER · 笺"), kit::gold), new SectionTitle(QStringLiteral("最近的信"))});
  });
  list << e("page-title-full", QSize(420, 200), [] {
    return new PageTitle(QStringLiteral("外观"), QStringLiteral("主题色、深浅模式和字号都在这里调整。"), true,
                         QStringLiteral("保存"), [] {});
  });
  list << e("page-title-plain", QSize(420, 140),
            [] { return new PageTitle(QStringLiteral("手记"), QString(), false); });
  list << e("stamp-ticket", small, [] {
    return new StampTicket(QStringLiteral("POSTED"), QStringLiteral("2026 · 12 · 14"), kit::gold, 0);
  });

  // Envelope cards.
  list << e("envelope-card-header", card, [] {
    EnvelopeCardOptions o;
    o.title = QStringLiteral("关于换工作的那封信");
    o.summary = QStringLiteral(
        "你在犹豫的不是工作本身，而是离开熟悉的一切。先写下三件你最在意的事，再决定要不要走。");
    o.kicker = QStringLiteral("WORK · 工作");
    o.tone = QColor(0x7C, 0x8A, 0x66);
    o.stampText = QStringLiteral("No.12");
    o.stampSub = QStringLiteral("12·14");
    return envelope(o);
  });
  list << e("envelope-card-bottom-seal", QSize(420, 330), [] {
    EnvelopeCardOptions o;
    o.title = QStringLiteral("一封封好的信");
    o.kicker = QStringLiteral("EMOTION");
    o.tone = QColor(0xA5, 0x65, 0x7E);
    o.sealed = true;
    o.sealLetter = QStringLiteral("E");
    o.stampText = QStringLiteral("已封缄");
    o.holes = true;
    o.tinted = true;
    return envelope(o);
  });
  list << e("envelope-card-corner-seal", card, [] {
    EnvelopeCardOptions o;
    o.title = QStringLiteral("角落里的蜡封");
    o.summary = QStringLiteral("蜡封在右上角，标题为它让出位置。");
    o.tone = kit::gold;
    o.sealed = true;
    o.sealPosition = QStringLiteral("corner");
    return envelope(o);
  });
  list << e("envelope-card-stamp-only", card, [] {
    EnvelopeCardOptions o;
    o.stampText = QStringLiteral("DRAFT");
    o.stampSub = QStringLiteral("未寄出");
    o.tone = kit::teal;
    return envelope(o);
  });

  // Buttons and switches.
  auto glow = [](bool enabled, bool busy) {
    return [enabled, busy] {
      return new GlowButton(
          QStringLiteral("写一封信"), QColor(0xB0, 0x39, 0x2E), 46, [] {}, enabled, busy);
    };
  };
  list << e("glow-button-idle", small, glow(true, false));
  list << e("glow-button-pressed", small, glow(true, false), [](QWidget* v) { pressAt(v, QPointF(60, 20)); });
  list << e("glow-button-disabled", small, glow(false, false));
  list << e("glow-button-busy", small, glow(true, true));
  list << e("seg-switch", small, [] {
    return column(
        {new SegSwitch({QStringLiteral("浅色"), QStringLiteral("深色"), QStringLiteral("跟随系统")}, 1,
                       [](int) {}),
         new SegSwitch(
             {QStringLiteral("日"), QStringLiteral("周"), QStringLiteral("月"), QStringLiteral("年")}, 0,
             [](int) {}, 28)});
  });
  list << e(
      "seg-switch-moved", small,
      [] {
        auto* s = new SegSwitch({QStringLiteral("手记"), QStringLiteral("待办"), QStringLiteral("记账")}, 0,
                                nullptr);
        return s;
      },
      [](QWidget* v) { static_cast<SegSwitch*>(v)->setIndex(2); });

  // Badges, chips, tubes.
  list << e("badges-chips-tubes", QSize(420, 200), [] {
    return column({row({new CountBadge(0), new CountBadge(7), new CountBadge(99), new CountBadge(120),
                        new GlazeChip(QStringLiteral("情绪"), QColor(0xA5, 0x65, 0x7E)),
                        new GlazeChip(QStringLiteral("工作"), kit::teal)}),
                   new TubeBar(45, 10), new TubeBar(250, 10), new TubeBar(620, 10)});
  });

  // Loaders and empty states.
  list << e("loading-dots", small, [] {
    return row({new LoadingDots(kit::teal, 6), new LoadingDots(QColor(0xB0, 0x39, 0x2E), 8)});
  });
  list << e("loading-view", QSize(360, 220), [] { return new LoadingView(QStringLiteral("正在拆信…")); });
  list << e("empty-view-default", QSize(360, 240),
            [] { return new EmptyView(QStringLiteral("这里还空着"), QStringLiteral("写下第一条吧")); });
  list << e("empty-view-tipcase", QSize(360, 240),
            [] { return new EmptyView(QStringLiteral("还没有笺匣"), QString(), QStringLiteral("tipcase")); });
  list << e("empty-view-diary", QSize(360, 240), [] {
    return new EmptyView(QStringLiteral("今天还没有手记"), QStringLiteral("记一笔吧"),
                         QStringLiteral("diary"));
  });
  list << e("aura-background-animated", QSize(420, 320), [] { return new AuraBackground(kit::teal, true); });

  // Page frame and fields.
  list << e("paper-scaffold", QSize(440, 560), [] {
    PaperScaffoldOptions o;
    o.title = QStringLiteral("手记");
    o.subtitle = QStringLiteral("把今天收进信封里。");
    o.actionText = QStringLiteral("新建");
    o.onAction = [] {};
    o.auraColour = kit::teal;
    auto* content = column(
        {appCard(false), new EmptyView(QStringLiteral("没有更多了"), QString(), QStringLiteral("diary"))});
    return new PaperScaffold(content, o);
  });
  list << e("paper-field-idle", small, [] {
    PaperFieldOptions o;
    o.hint = QStringLiteral("手机号");
    return column({field(QString(), o), new PaperHint(QStringLiteral("请输入 11 位手机号"))});
  });
  list << e(
      "paper-field-focused", small,
      [] {
        PaperFieldOptions o;
        o.hint = QStringLiteral("密码");
        o.obscure = true;
        return field(QStringLiteral("secret1"), o);
      },
      [](QWidget* v) {
        v->window()->activateWindow();
        static_cast<PaperField*>(v)->editor()->setFocus();
      });
  list << e("paper-field-multiline", QSize(360, 200), [] {
    PaperFieldOptions o;
    o.hint = QStringLiteral("想说的话");
    o.maxLines = 4;
    o.height = 52;
    return field(QStringLiteral("第一行\n第二行：多行输入会随内容长高。"), o);
  });

  // Glass.
  list << e("glass-panel", QSize(420, 220), [] {
    GlassPanelOptions o;
    o.radius = 24;
    o.blur = 32;
    o.padding = QMargins(20, 18, 20, 18);
    o.strong = false;
    return new GlassPanel(body(QStringLiteral("毛玻璃面板：背后的色块被模糊，边缘有一道高光。")), o);
  });
  list << e("glass-panel-strong-tinted", QSize(420, 220), [] {
    GlassPanelOptions o;
    o.radius = 24;
    o.blur = 34;
    o.padding = QMargins(20, 18, 20, 18);
    o.strong = true;
    o.tint = kit::teal;
    o.tintOpacity = 0.1;
    return new GlassPanel(body(QStringLiteral("更不透明的填充，带一点青色。")), o);
  });
  list << e("glass-card", QSize(420, 200), [] {
    return new GlassCard(body(QStringLiteral("玻璃卡片取调色板的 glass 颜色。")), 20, 16, 18);
  });
  list << e("liquid-hover-idle", QSize(420, 200), liquid);
  list << e("liquid-hover-hover", QSize(420, 200), liquid, [](QWidget* v) { hoverAt(v, QPointF(60, 30)); });
  list << e("liquid-hover-pressed", QSize(420, 200), liquid, [](QWidget* v) {
    hoverAt(v, QPointF(60, 30));
    pressAt(v, QPointF(60, 30));
  });
  list << e(
      "glass-dialog", QSize(520, 360), [] { return appCard(false); },
      [](QWidget* v) {
        openGlassDialog(
            v,
            [](GlassDialog*) {
              GlassPanelOptions o;
              o.radius = 24;
              o.blur = 32;
              o.strong = true;
              o.padding = QMargins(22, 20, 22, 20);
              return new GlassPanel(
                  body(QStringLiteral("玻璃对话框：背后变暗并模糊，内容从 0.94 放大并淡入。")), o);
            },
            430);
      });

  // Common views.
  list << e("app-card-idle", card, [] { return appCard(true); });
  list << e(
      "app-card-hover", card, [] { return appCard(true); },
      [](QWidget* v) { hoverAt(static_cast<AppCard*>(v)->hover(), QPointF(80, 40)); });
  list << e(
      "app-card-pressed", card, [] { return appCard(true); },
      [](QWidget* v) {
        auto* h = static_cast<AppCard*>(v)->hover();
        hoverAt(h, QPointF(80, 40));
        pressAt(h, QPointF(80, 40));
      });
  auto primary = [](bool enabled) {
    return [enabled] {
      return column(
          {new PrimaryButton(QStringLiteral("保存外观"), enabled ? std::function<void()>([] {}) : nullptr,
                             QIcon(), true, 46),
           new PrimaryButton(QStringLiteral("提交"), enabled ? std::function<void()>([] {}) : nullptr)});
    };
  };
  list << e("primary-button-idle", QSize(360, 180), primary(true));
  list << e("primary-button-pressed", QSize(360, 180), primary(true), [](QWidget* v) {
    auto* b = v->findChild<PrimaryButton*>();
    pressAt(b->pressable(), QPointF(40, 20));
  });
  list << e("primary-button-disabled", QSize(360, 180), primary(false));
  list << e("app-loading-and-empty", QSize(420, 300), [] {
    return row({new AppLoadingView, new AppEmptyView(QStringLiteral("🍶"), QStringLiteral("瓶子不见了"))});
  });
  list << e("user-avatar", small, [] {
    auto* failed = new UserAvatar(QStringLiteral("/images/missing.jpg"), QString(), 56);
    return row({new UserAvatar(QString(), QStringLiteral("🐱"), 56), failed,
                new UserAvatar(QString(), QStringLiteral("禾"), 40)});
  });
  list << e("coming-soon-page", QSize(420, 420), [] {
    return new ComingSoonPage(
        QStringLiteral("问 AI"), QStringLiteral("🤖"),
        QStringLiteral("AI 成长问答（ask_ai + 状态轮询）的接口已就绪，多轮对话界面将在后续迭代中补齐。"));
  });
  list << entries2();
  list << entriesDesktop();
  list << entriesShell();
  list << entriesTipcase();
  list << entriesPanels();
  list << entriesBall();
  list << entriesDiary();
  list << entriesReflection();
  list << entriesFeatureB();
  list << entriesLettersHome();
  list << entriesFeatureA();
  list << entriesLedger();
  list << entriesAccount();
  list << entriesDrift();
  list << entriesMe();
  list << entriesLooks();
  return list;
}

}  // namespace halvo::gallery
