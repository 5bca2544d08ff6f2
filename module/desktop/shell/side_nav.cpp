#include "desktop/shell/side_nav.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

#include "app/app_ui.h"
#include "core/constants/app_version.h"
#include "core/platform/clock.h"
#include "core/platform/one_shot.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/brand_marks.h"
#include "design/glass_panel.h"
#include "design/liquid_hover.h"
#include "design/module_glyph.h"
#include "design/palette.h"
#include "design/readable_ink.h"
#include "design/surface.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/services/desktop_update_service.h"
#include "desktop/shell/desktop_avatar_picker.h"
#include "desktop/shell/shell_icons.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"
#include "services/auth_service.h"
#include "widgets/bottom_sheet.h"
#include "widgets/common_views.h"
#include "widgets/plain_tooltip.h"

namespace halvo::desktop {

namespace {
// The account avatar: the picture's size, and its widget's with the ring drawn around it.
constexpr double kAvatarSize = 26;
constexpr int kAvatarShadowRoom = 4;
int avatarSide() { return static_cast<int>(std::ceil(kAvatarSize + 2 * UserAvatar::kRing)); }
}  // namespace

namespace {

QColor alpha(const QColor& c, double a) {
  QColor out = c;
  out.setAlphaF(static_cast<float>(c.alphaF() * a));
  return out;
}

const QColor kRemoveRed(0xD0, 0x65, 0x5F);
const QColor kBadgeRed(0xFF, 0x52, 0x52);
const QColor kRemovePlate(0xFB, 0xF9, 0xF5);

void drawText(QPainter& p, const QRectF& box, const QString& text, const design::TextStyle& style,
              Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter) {
  drawShellText(p, box, text, style, align);
}

double textWidth(const QString& text, const design::TextStyle& style) { return shellTextWidth(text, style); }

// A painted box that answers a click (or passes the mouse on when it has no click action).
class ClickBox : public QWidget {
public:
  using Paint = std::function<void(QPainter&, const QRectF&)>;
  ClickBox(Paint paint, std::function<void()> onClick, QWidget* parent = nullptr)
      : QWidget(parent), paint_(std::move(paint)), onClick_(std::move(onClick)) {
    if (onClick_) setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    if (!paint_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paint_(p, QRectF(rect()));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (onClick_ && e->button() == Qt::LeftButton) {
      e->accept();
    } else {
      e->ignore();
    }
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (!onClick_ || e->button() != Qt::LeftButton) {
      e->ignore();
      return;
    }
    e->accept();
    if (rect().contains(e->position().toPoint())) {
      // The action may rebuild the column; this box is then deleted later, never under us.
      std::function<void()> action = onClick_;
      action();
    }
  }

private:
  Paint paint_;
  std::function<void()> onClick_;
};

}  // namespace

// A widget that draws small marks of its own (section labels, rules) in spaces its layouts keep
// for them: a label or a rule is a space of a layout, not a widget to build, style and lay out.
class DrawnMarks : public QWidget {
public:
  using Paint = std::function<void(QPainter&, const QRectF&)>;
  using QWidget::QWidget;

  // A space `height` high, as wide as its layout gives it, where `paint` draws.
  QSpacerItem* mark(int height, Paint paint) {
    auto* space = new QSpacerItem(0, height, QSizePolicy::Preferred, QSizePolicy::Fixed);
    marks_.append({space, std::move(paint)});
    return space;
  }

protected:
  void paintEvent(QPaintEvent* e) override {
    if (marks_.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    for (const Mark& m : marks_) {
      const QRect r = m.space->geometry();
      if (r.isEmpty() || !e->rect().intersects(r)) continue;
      p.save();
      p.setClipRect(r);
      p.translate(r.topLeft());
      m.paint(p, QRectF(0, 0, r.width(), r.height()));
      p.restore();
    }
  }

private:
  struct Mark {
    QSpacerItem* space;  // owned by a layout of this widget
    Paint paint;
  };
  QList<Mark> marks_;
};

namespace {

// The column's content. It paints the shadows of the surfaces in it (the letters shortcut's card
// and the user's picture) beneath them, cut where their parents would cut them, and its rule.
class ColumnContent : public DrawnMarks {};

// The module's glaze glyph on its glazed plate (GlazeGlyph), active when its row is selected.
void paintGlyph(QPainter& p, const QString& id, const QRectF& box, bool active, bool dark) {
  const GlyphSpec g = glyphOfModule(id);
  p.save();
  p.translate(box.topLeft());
  GlazePainter{g.glyph, g.color, active, true, dark}.paint(p, box.width());
  p.restore();
}

// One row of the navigation: glyph (or plus), title, lock, and a remove button when removable.
// It is its own hover (glow, press) and paints itself: one widget a row.
class NavRowView : public design::LiquidHover {
public:
  NavRowView(const NavEntry& entry, const Palette& palette, bool expanded, bool selected, bool isAddRow,
             bool locked, std::function<void()> onRemove, design::LiquidHoverOptions hover,
             QWidget* parent = nullptr)
      : design::LiquidHover(nullptr, std::move(hover), parent),
        entry_(entry),
        palette_(palette),
        expanded_(expanded),
        selected_(selected),
        add_(isAddRow),
        locked_(locked) {
    setFixedHeight(expanded ? 34 : 36);
    if (!expanded) setFixedWidth(44);
    if (onRemove) {
      const bool full = expanded;
      remove_ = new ClickBox(
          [full](QPainter& p, const QRectF& r) {
            if (!full) {
              p.setPen(Qt::NoPen);
              p.setBrush(kRemovePlate);
              p.drawEllipse(r);
            }
            paintShellIcon(p, ShellIcon::MinusCircle, r.adjusted(1, 1, -1, -1), kRemoveRed);
          },
          std::move(onRemove), this);
      remove_->setObjectName(QStringLiteral("remove"));
      remove_->setToolTip(u("移出快捷"));
    }
  }

  int index() const { return add_ ? -1 : entry_.index; }
  bool selected() const { return selected_; }
  void setSelected(bool selected) {
    if (selected == selected_) return;
    selected_ = selected;
    update();
  }

protected:
  void resizeEvent(QResizeEvent* e) override {
    design::LiquidHover::resizeEvent(e);
    if (!remove_) return;
    if (expanded_) {
      remove_->setGeometry(width() - 6 - 22, (height() - 22) / 2, 22, 22);
    } else {
      remove_->setGeometry(width() - 2 - 16, 2, 16, 16);
    }
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool highlighted = selected_ && !add_;
    if (highlighted) {
      p.setPen(Qt::NoPen);
      p.setBrush(palette_.activeBg());
      p.drawRoundedRect(r, 8, 8);
    }
    if (add_) {
      p.setPen(QPen(alpha(palette_.theme, 0.28), 1));
      p.setBrush(Qt::NoBrush);
      p.drawRoundedRect(r, 8, 8);
    }
    if (!expanded_) {
      const double side = add_ ? 20 : 26;
      const QRectF box(rect().center().x() + 0.5 - side / 2, rect().center().y() + 0.5 - side / 2, side,
                       side);
      if (add_) {
        paintShellIcon(p, ShellIcon::Plus, box, palette_.theme);
      } else {
        paintGlyph(p, entry_.spec.id, box, selected_, palette_.dark);
      }
      return;
    }
    double x = 7;
    if (add_) {
      paintShellIcon(p, ShellIcon::Plus, QRectF(x + 1.5, (height() - 20) / 2.0, 20, 20), palette_.theme);
    } else {
      paintGlyph(p, entry_.spec.id, QRectF(x, (height() - 23) / 2.0, 23, 23), selected_, palette_.dark);
    }
    x += 23 + 9;
    double right = width() - 6;
    if (remove_) right = remove_->x() - 4;
    if (locked_) {
      paintShellIcon(p, ShellIcon::Lock, QRectF(right - 12, (height() - 12) / 2.0, 12, 12),
                     alpha(palette_.muted, 0.45));
      right -= 16;
    }
    const bool strong = selected_ || add_;
    drawText(p, QRectF(x, 0, std::max(0.0, right - x), height()), entry_.spec.title,
             design::ts(strong ? palette_.themeText() : palette_.text, 12.5, strong ? 600 : 400));
  }

private:
  NavEntry entry_;
  Palette palette_;
  bool expanded_;
  bool selected_;
  bool add_;
  bool locked_;
  ClickBox* remove_ = nullptr;
};

// The small caps label of a section ("快捷", "导航"), drawn by the list.
QSpacerItem* sectionLabel(DrawnMarks* list, const QString& text, const Palette& pal) {
  return list->mark(24, [text, pal](QPainter& p, const QRectF& r) {
    drawText(p, r.adjusted(4, 0, 0, 0), text, design::ts(pal.mutedText(), 10, 600, false, 2));
  });
}

// The thin rule that stands for a section label in the collapsed column, drawn by the list.
QSpacerItem* thinDivider(DrawnMarks* list, const Palette& pal, int height) {
  return list->mark(height, [pal](QPainter& p, const QRectF& r) {
    p.setPen(QPen(pal.border, 1));
    p.drawLine(QPointF(r.left() + 8, r.center().y()), QPointF(r.right() - 8, r.center().y()));
  });
}

QWidget* gap(int h) {
  auto* w = new QWidget;
  w->setFixedHeight(h);
  return w;
}

// A row with side insets around one widget (stretched, or centred when collapsed). A layout,
// not a widget of its own: the column's first frame pays for every widget it holds.
QLayout* inset(QWidget* child, int side, bool stretch, int top = 0, int bottom = 0) {
  auto* l = new QHBoxLayout;
  l->setContentsMargins(side, top, side, bottom);
  l->setSpacing(0);
  if (stretch) {
    l->addWidget(child, 1);
  } else {
    l->addStretch(1);
    l->addWidget(child);
    l->addStretch(1);
  }
  return l;
}

// The small switch of the awareness card.
void paintSwitch(QPainter& p, const QRectF& r, bool on, const QColor& theme, const QColor& muted) {
  const double h = r.height() * 0.62;
  const QRectF track(r.left(), r.center().y() - h / 2, h * 1.75, h);
  p.setPen(on ? Qt::NoPen : QPen(alpha(muted, 0.7), 1));
  p.setBrush(on ? theme : alpha(muted, 0.22));
  p.drawRoundedRect(track, h / 2, h / 2);
  const double d = h - 4;
  const double x = on ? track.right() - 2 - d : track.left() + 2;
  p.setPen(Qt::NoPen);
  p.setBrush(on ? QColor(Qt::white) : alpha(muted, 0.9));
  p.drawEllipse(QRectF(x, track.top() + 2, d, d));
}

}  // namespace

struct SideNav::Drag {
  int from;
  QPointer<QWidget> row;
  QList<double> centres;  // the rows' centres when the drag began, in the list's coordinates
  int pressOffset;
};

// ---- SideNav ----

QString SideNav::nameLine(const AuthService* auth) {
  QString name = u(kFallbackName);
  if (auth && auth->user() && !auth->user()->flowerName.isEmpty()) name = auth->user()->flowerName;
  return name.isEmpty() ? u("未登录") : name;
}

QString SideNav::idLine(const AuthService* auth) {
  const QString id = auth ? auth->moruId() : QString();
  return id.isEmpty() ? u("未登录") : QStringLiteral("ID ") + id;
}

QString SideNav::versionText() { return QStringLiteral("v") + appVersionNumber(); }

SideNav::SideNav(SideNavServices services, Clock* clock, QWidget* parent)
    : QWidget(parent), services_(services), clock_(clock ? clock : Clock::system()) {
  setObjectName(QStringLiteral("SideNav"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (services_.auth) connect(services_.auth, &AuthService::changed, this, &SideNav::onUserChanged);
  if (services_.update) connect(services_.update, &DesktopUpdateService::changed, this, &SideNav::rebuild);
  // The awareness switch reads the settings.
  if (services_.settings) connect(services_.settings, &DesktopSettings::changed, this, &SideNav::rebuild);
}

SideNav::~SideNav() = default;

namespace {

QStringList idsOf(const QList<NavEntry>& entries) {
  QStringList ids;
  for (const NavEntry& e : entries) ids << e.spec.id + QLatin1Char(':') + QString::number(e.index);
  return ids;
}

// Whether two models draw the same column apart from the selected row.
bool sameColumn(const SideNavModel& a, const SideNavModel& b) {
  auto groupIds = [](const SideNavModel& m) {
    QStringList ids;
    for (const NavGroup& g : m.groups) ids << g.label << idsOf(g.entries);
    return ids;
  };
  auto fixedId = [](const SideNavModel& m) { return m.fixedEntry ? idsOf({*m.fixedEntry}) : QStringList(); };
  const Palette &p = a.palette, &q = b.palette;
  return a.expanded == b.expanded && a.editing == b.editing && a.homeIndex == b.homeIndex &&
         p.dark == q.dark && p.theme == q.theme && p.secondary == q.secondary &&
         idsOf(a.pinned) == idsOf(b.pinned) && idsOf(a.addable) == idsOf(b.addable) &&
         groupIds(a) == groupIds(b) && fixedId(a) == fixedId(b);
}

}  // namespace

void SideNav::setModel(SideNavModel model, bool build) {
  if (!content_ && !build) {
    model_ = std::move(model);
    return;
  }
  const bool onlySelection = content_ && sameColumn(model_, model);
  model_ = std::move(model);
  if (!onlySelection) {
    rebuild();
    return;
  }
  // Switching modules moves the highlight only: the column stays as it is.
  for (QWidget* row : rowViews_) {
    auto* view = static_cast<NavRowView*>(row);
    view->setSelected(view->index() == model_.selected);
  }
}

void SideNav::onUserChanged() {
  AuthService* auth = services_.auth;
  const bool wantsLogout = auth && auth->loggedIn() && model_.expanded;
  if (!content_ || !account_ || wantsLogout != (logout_ != nullptr)) {
    rebuild();
    return;
  }
  accountName_ = nameLine(auth);
  accountId_ = idLine(auth);
  account_->update();
  setAvatarPicture();
}

void SideNav::setAvatarPicture() {
  AuthService* auth = services_.auth;
  const QString url = auth ? auth->avatarUrl() : QString();
  const QString emoji = auth && auth->user() ? auth->user()->avatarEmoji : QString();
  if (avatarPicture_ && url == avatarUrl_ && emoji == avatarEmoji_) return;
  avatarUrl_ = url;
  avatarEmoji_ = emoji;
  // The picture holds no input: a new one takes the old one's place.
  delete avatarPicture_;
  avatarPicture_ = new UserAvatar(url, emoji, kAvatarSize, avatar_);
  avatarPicture_->setAttribute(Qt::WA_TransparentForMouseEvents);
  avatarPicture_->move((avatar_->width() - avatarPicture_->width()) / 2,
                       (avatar_->height() - avatarPicture_->height()) / 2);
  avatarPicture_->show();
  if (column_) design::surfaceOf(avatarPicture_)->restShadowsOn(column_);
}

void SideNav::rebuild() {
  ++builds_;
  // The old column may be the one whose row is being clicked right now: it goes later.
  longPress_.reset();
  drag_.reset();
  if (content_) {
    content_->hide();
    content_->setParent(nullptr);
    content_->deleteLater();
  }
  column_ = nullptr;
  pinnedRows_.clear();
  rowViews_.clear();
  addRow_ = nullptr;
  pinnedList_ = nullptr;
  list_ = nullptr;
  scroll_ = nullptr;

  const bool ex = model_.expanded;
  const Palette& pal = model_.palette;
  auto* column = new QVBoxLayout;
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addSpacing(12);

  // Product row.
  {
    const QImage logo = design::moduleAsset(QStringLiteral("assets/images/logo.png"));
    const QColor theme = pal.theme, secondary = pal.secondary, text = pal.text;
    const int homeIndex = model_.homeIndex;
    auto onSelect = model_.onSelect;
    std::function<void()> tap;
    if (homeIndex >= 0 && onSelect) tap = [onSelect, homeIndex] { onSelect(homeIndex); };
    product_ = new ClickBox(
        [logo, theme, secondary, text, ex](QPainter& p, const QRectF& r) {
          const QRectF mark(0, (r.height() - 30) / 2, 30, 30);
          QPainterPath clip;
          clip.addRoundedRect(mark, 9, 9);
          const InkOnGradient on = InkOnGradient::of(theme, secondary);
          QLinearGradient g(mark.topLeft(), mark.bottomRight());
          g.setColorAt(0, on.from);
          g.setColorAt(1, on.to);
          p.fillPath(clip, g);
          if (!logo.isNull()) {
            p.save();
            p.setClipPath(clip);
            const QSizeF s = QSizeF(logo.size()).scaled(mark.size(), Qt::KeepAspectRatioByExpanding);
            p.drawImage(QRectF(mark.center() - QPointF(s.width() / 2, s.height() / 2), s), logo);
            p.restore();
          } else {
            // White read at 1.9:1 on the default gold.
            drawText(p, mark, u("沃"), design::ts(on.ink, 14, 700), Qt::AlignCenter);
          }
          if (ex) {
            drawText(p, QRectF(mark.right() + 9, 0, r.width() - mark.right() - 9, r.height()), u("禾沃笺匣"),
                     design::ts(text, 13.5, 800, false, 0.5));
          }
        },
        tap);
    product_->setObjectName(QStringLiteral("productRow"));
    product_->setFixedHeight(32);
    if (!ex) product_->setFixedWidth(30);
    column->addLayout(inset(product_, ex ? 14 : 6, ex));
  }
  column->addSpacing(10);

  // Quick-jump field.
  {
    const QColor border = pal.border, muted = pal.mutedText();
    const QColor fill = pal.dark ? QColor(255, 255, 255, 13) : QColor(0xF1, 0xEE, 0xE7);
    quickJump_ = new ClickBox(
        [border, muted, fill, ex](QPainter& p, const QRectF& r) {
          const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
          p.setPen(QPen(border, 1));
          p.setBrush(fill);
          p.drawRoundedRect(box, 8, 8);
          if (!ex) {
            paintShellIcon(p, ShellIcon::Search, QRectF(r.center() - QPointF(7, 7), QSizeF(14, 14)), muted);
            return;
          }
          paintShellIcon(p, ShellIcon::Search, QRectF(9, (r.height() - 14) / 2, 14, 14), muted);
          const design::TextStyle keys = design::ts(muted, 10);
          const double kw = textWidth(QStringLiteral("Ctrl K"), keys);
          drawText(p, QRectF(r.width() - 9 - kw, 0, kw + 1, r.height()), QStringLiteral("Ctrl K"), keys);
          drawText(p, QRectF(9 + 14 + 7, 0, r.width() - 30 - kw - 14, r.height()), u("快速跳转"),
                   design::ts(muted, 11.5));
        },
        [this] {
          if (model_.onQuickSwitcher) model_.onQuickSwitcher();
        });
    quickJump_->setObjectName(QStringLiteral("quickJump"));
    quickJump_->setFixedHeight(30);
    quickJump_->setToolTip(u("快速跳转（Ctrl+K）"));
    column->addLayout(inset(quickJump_, ex ? 12 : 10, true));
  }
  column->addSpacing(8);

  // Hero card.
  hero_ = nullptr;
  if (model_.homeIndex >= 0) {
    const int homeIndex = model_.homeIndex;
    auto onSelect = model_.onSelect;
    hero_ = new TipcaseHero(ex, pal.theme, pal.secondary, [onSelect, homeIndex] {
      if (onSelect) onSelect(homeIndex);
    });
    hero_->setObjectName(QStringLiteral("tipcaseHero"));
    column->addLayout(inset(hero_, ex ? 12 : 6, ex));
  }
  column->addSpacing(6);

  // The list: shortcuts, then the nav groups. It lies straight in the column, taking what the
  // rest leaves, while its rows fit there; once the column is too short for them it goes into a
  // scroll area (fitList). A scroll area is six widgets, its bars styled by the root's sheet.
  {
    auto* list = new DrawnMarks;
    list->setObjectName(QStringLiteral("navList"));
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(ex ? 10 : 8, 4, ex ? 10 : 8, 4);
    ll->setSpacing(0);
    if (model_.fixedEntry || !model_.pinned.isEmpty()) ll->addLayout(buildShortcuts(list));
    for (const NavGroup& group : model_.groups) {
      ll->addSpacerItem(ex ? sectionLabel(list, group.label, pal) : thinDivider(list, pal, 12));
      for (const NavEntry& e : group.entries) {
        QWidget* row = buildRow(e, false, false, false);
        row->setObjectName(QStringLiteral("nav_") + e.spec.id);
        ll->addWidget(row, 0, ex ? Qt::Alignment() : Qt::AlignHCenter);
      }
    }
    ll->addSpacing(8);
    ll->addStretch(1);
    list->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    list_ = list;
    column->addWidget(list, 1);
  }

  column->addLayout(buildAwareness());
  auto* inner = new ColumnContent;
  {
    const QColor border = pal.border;
    auto* rule = new QHBoxLayout;
    rule->setContentsMargins(ex ? 12 : 8, 8, ex ? 12 : 8, 0);
    rule->setSpacing(0);
    rule->addSpacerItem(
        inner->mark(1, [border](QPainter& p, const QRectF& r) { p.fillRect(QRectF(0, 0, r.width(), 1), border); }));
    column->addLayout(rule);
  }
  column->addSpacing(6);
  column->addLayout(buildAccount());
  column->addLayout(buildVersion());

  inner->setLayout(column);
  column_ = inner;
  if (hero_) design::surfaceOf(static_cast<TipcaseHero*>(hero_)->surface())->restShadowsOn(inner);
  if (avatarPicture_) design::surfaceOf(avatarPicture_)->restShadowsOn(inner);
  design::GlassPanelOptions options;
  options.radius = 24;
  options.blur = 30;
  options.width = widthFor(ex);
  options.tint = pal.theme;
  options.tintOpacity = 0.05;
  // The column lies straight over the window's ambient background; what the page beside it adds
  // to its frosted edge comes right after the window's first frame.
  options.quickFirstBackdrop = true;
  content_ = new design::GlassPanel(inner, options, this);
  layout()->addWidget(content_);
  fitList();
  content_->show();
}

void SideNav::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fitList();
}

void SideNav::fitList() {
  if (!list_ || scroll_ || !column_) return;
  // The column with the whole list shown, against the height it has (no margins in between).
  const int need = column_->layout()->minimumSize().height() + list_->layout()->minimumSize().height();
  if (need <= height()) return;
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("navScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* column = static_cast<QBoxLayout*>(column_->layout());
  delete column->replaceWidget(list_, scroll);
  column->setStretchFactor(scroll, 1);
  list_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  scroll->setWidget(list_);
  // Clear without a style sheet of its own, under which every row was polished again.
  clearScrollBackground(scroll);
  scroll->show();
  scroll_ = scroll;
}

QWidget* SideNav::buildRow(const NavEntry& entry, bool isAddRow, bool locked, bool removable) {
  const bool ex = model_.expanded;
  std::function<void()> onRemove;
  if (removable && model_.onRemoveShortcut) {
    auto remove = model_.onRemoveShortcut;
    const QString id = entry.spec.id;
    onRemove = [remove, id] { remove(id); };
  }
  design::LiquidHoverOptions o;
  o.radius = 8;
  o.lift = 0;
  o.hoverScale = ex ? 1 : 1.06;
  o.pressScale = 0.975;
  o.glowColour = model_.palette.theme;
  if (isAddRow) {
    QPointer<SideNav> self(this);
    o.onTap = [self] {
      if (self) self->showAddMenu();
    };
  } else if (!removable) {
    auto onSelect = model_.onSelect;
    const int index = entry.index;
    o.onTap = [onSelect, index] {
      if (onSelect) onSelect(index);
    };
  } else {
    o.onTap = [] {};  // rows being edited open nothing: they are only removed or dragged
  }
  auto* row = new NavRowView(entry, model_.palette, ex, entry.index == model_.selected, isAddRow, locked && ex,
                             onRemove, std::move(o));
  rowViews_.append(row);
  row->setToolTip(plainToolTip(ex ? entry.spec.subtitle.value_or(entry.spec.title) : entry.spec.title));
  // An expanded row's subtitle waits longer than a collapsed icon's bare title.
  row->setProperty("tooltipWaitMs", ex ? SideNav::kRowTipWaitMs : SideNav::kIconTipWaitMs);
  return row;
}

QLayout* SideNav::buildShortcuts(DrawnMarks* list) {
  const bool ex = model_.expanded;
  const Palette& pal = model_.palette;
  auto* l = new QVBoxLayout;
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);

  // Header with the edit toggle.
  const bool editing = model_.editing;
  editToggle_ = new ClickBox(
      [editing, pal, ex](QPainter& p, const QRectF& r) {
        const QColor iconColour = editing ? pal.theme : alpha(pal.muted, 0.8);
        const QColor textColour = editing ? pal.themeText() : pal.mutedText();
        const ShellIcon icon = editing ? ShellIcon::Tick : ShellIcon::Sliders;
        if (!ex) {
          paintShellIcon(p, icon, QRectF(r.center() - QPointF(6, 6), QSizeF(12, 12)), iconColour);
          return;
        }
        const QString text = editing ? u("完成") : u("编辑");
        const design::TextStyle style = design::ts(textColour, 10.5, 600);
        const double tw = textWidth(text, style);
        drawText(p, QRectF(r.right() - tw - 2, 0, tw + 2, r.height()), text, style);
        paintShellIcon(p, icon, QRectF(r.right() - tw - 18, (r.height() - 12) / 2, 12, 12), iconColour);
      },
      [this] {
        if (model_.onToggleEditing) model_.onToggleEditing();
      });
  editToggle_->setObjectName(QStringLiteral("editToggle"));
  if (ex) {
    auto* hl = new QHBoxLayout;
    hl->setContentsMargins(0, 0, 2, 0);
    editToggle_->setFixedSize(52, 24);
    hl->addSpacerItem(sectionLabel(list, u("快捷"), pal));
    hl->setStretch(0, 1);
    hl->addWidget(editToggle_);
    l->addLayout(hl);
  } else {
    l->addSpacerItem(thinDivider(list, pal, 6));
    l->addSpacing(4);
    editToggle_->setFixedSize(30, 22);
    l->addWidget(editToggle_, 0, Qt::AlignHCenter);
  }

  if (model_.fixedEntry) {
    QWidget* fixed = buildRow(*model_.fixedEntry, false, editing, false);
    fixed->setObjectName(QStringLiteral("fixed_") + model_.fixedEntry->spec.id);
    l->addWidget(fixed, 0, ex ? Qt::Alignment() : Qt::AlignHCenter);
  }

  // The pinned rows lie in a list of their own, in which a long press drags them (none without).
  pinnedList_ = nullptr;
  if (!model_.pinned.isEmpty()) pinnedList_ = new QWidget;
  auto* pl = pinnedList_ ? new QVBoxLayout(pinnedList_) : nullptr;
  if (pl) {
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
  }
  for (const NavEntry& e : model_.pinned) {
    QWidget* row = buildRow(e, false, false, editing);
    row->setObjectName(QStringLiteral("quick_") + e.spec.id);
    row->installEventFilter(this);
    pinnedRows_.append(row);
    pl->addWidget(row, 0, ex ? Qt::Alignment() : Qt::AlignHCenter);
  }
  if (pinnedList_) l->addWidget(pinnedList_);

  if (editing && !model_.addable.isEmpty()) {
    l->addSpacing(2);
    addRow_ = buildRow(DesktopFullShellState::addRow(ex), true, false, false);
    addRow_->setObjectName(QStringLiteral("addRow"));
    l->addWidget(addRow_, 0, ex ? Qt::Alignment() : Qt::AlignHCenter);
  }
  l->addSpacing(4);
  return l;
}

QLayout* SideNav::buildAwareness() {
  const bool ex = model_.expanded;
  const Palette pal = model_.palette;
  const bool on = services_.settings && services_.settings->contextWatch();
  QPointer<DesktopController> controller = services_.controller;
  auto toggle = [controller, on] {
    if (controller) controller->setContextWatch(!on);
  };
  if (!ex) {
    awareness_ = new ClickBox(
        [pal, on](QPainter& p, const QRectF& r) {
          p.setPen(Qt::NoPen);
          p.setBrush(on ? alpha(pal.theme, 0.18) : alpha(pal.muted, 0.08));
          p.drawRoundedRect(r, 8, 8);
          paintShellIcon(p, on ? ShellIcon::Sensors : ShellIcon::SensorsOff,
                         QRectF(r.center() - QPointF(8, 8), QSizeF(16, 16)), on ? pal.theme : pal.muted);
        },
        toggle);
    awareness_->setFixedSize(30, 30);
    awareness_->setToolTip(on ? u("无感化记录：开（点击关闭）") : u("无感化记录：关（点击开启）"));
    awareness_->setObjectName(QStringLiteral("awareness"));
    return inset(awareness_, 0, false, 4, 4);
  }
  awareness_ = new ClickBox(
      [pal, on](QPainter& p, const QRectF& r) {
        const QRectF box = r.adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(QPen(on ? alpha(pal.theme, 0.35) : pal.border, 1));
        p.setBrush(on ? alpha(pal.theme, 0.12) : alpha(pal.muted, 0.06));
        p.drawRoundedRect(box, 10, 10);
        paintShellIcon(p, on ? ShellIcon::Sensors : ShellIcon::SensorsOff,
                       QRectF(10, (r.height() - 16) / 2, 16, 16), on ? pal.theme : pal.muted);
        const double textLeft = 10 + 16 + 8;
        const double textRight = r.width() - 10 - 36;
        drawText(p, QRectF(textLeft, 7, textRight - textLeft, 17), u("无感化记录"),
                 design::ts(on ? pal.themeText() : pal.text, 12, 700));
        drawText(p, QRectF(textLeft, 24, textRight - textLeft, 15),
                 on ? u("正在默默记下你在做什么") : u("已关闭，笺匣不观察你"), design::ts(pal.mutedText(), 10));
        paintSwitch(p, QRectF(r.width() - 10 - 32, (r.height() - 26) / 2, 32, 26), on, pal.theme, pal.muted);
      },
      toggle);
  awareness_->setObjectName(QStringLiteral("awareness"));
  awareness_->setFixedHeight(46);
  awareness_->setAccessibleDescription(on ? u("正在默默记下你在做什么") : u("已关闭，笺匣不观察你"));
  return inset(awareness_, 10, true, 2, 6);
}

QLayout* SideNav::buildAccount() {
  const bool ex = model_.expanded;
  const Palette pal = model_.palette;
  AuthService* auth = services_.auth;
  accountName_ = nameLine(auth);
  accountId_ = idLine(auth);
  int meIndex = -1;
  for (const NavGroup& g : model_.groups) {
    for (const NavEntry& e : g.entries) {
      if (meIndex < 0 && e.spec.id == QLatin1String("me")) meIndex = e.index;
    }
  }
  auto onSelect = model_.onSelect;
  account_ = new ClickBox(
      [this, pal, ex](QPainter& p, const QRectF& r) {
        if (!ex) return;
        const double left = 6 + avatarSide() + 6;
        const double right = r.width() - 30;
        drawText(p, QRectF(left, r.height() / 2 - 16, right - left, 17), accountName_,
                 design::ts(pal.text, 12, 600));
        drawText(p, QRectF(left, r.height() / 2 + 1, right - left, 14), accountId_,
                 design::ts(pal.mutedText(), 10));
      },
      [onSelect, meIndex] {
        if (onSelect && meIndex >= 0) onSelect(meIndex);
      });
  account_->setObjectName(QStringLiteral("accountCard"));
  account_->setFixedHeight(ex ? 44 : 40);
  auto* al = new QHBoxLayout(account_);
  al->setContentsMargins(ex ? 6 : 0, 0, ex ? 4 : 0, 0);
  al->setSpacing(0);

  QPointer<SideNav> self(this);
  avatar_ = new ClickBox(nullptr, [self] {
    if (self) showDesktopAvatarPicker(self);
  });
  avatar_->setObjectName(QStringLiteral("avatar"));
  // The whole picture with its ring (a 26 box cut the circle flat at the bottom and right), and
  // in the collapsed column room around it for its shadow.
  const int avatarBox = avatarSide() + (ex ? 0 : 2 * kAvatarShadowRoom);
  avatar_->setFixedSize(avatarBox, avatarBox);
  avatar_->setToolTip(u("点击更换头像（4 个默认头像）"));
  avatarPicture_ = nullptr;
  setAvatarPicture();
  if (!ex) al->addStretch(1);
  al->addWidget(avatar_);
  al->addStretch(1);

  logout_ = nullptr;
  if (auth && auth->loggedIn() && ex) {
    logout_ = new ClickBox(
        [pal](QPainter& p, const QRectF& r) {
          paintShellIcon(p, ShellIcon::Logout, QRectF(r.center() - QPointF(7.5, 7.5), QSizeF(15, 15)),
                         alpha(pal.muted, 0.9));
        },
        [self] { runLogout(self); });
    logout_->setObjectName(QStringLiteral("logout"));
    logout_->setFixedSize(26, 26);
    logout_->setToolTip(u("退出登录"));
    logout_->setProperty("tooltipWaitMs", SideNav::kLogoutTipWaitMs);
    al->addWidget(logout_);
  }
  return inset(account_, ex ? 6 : 4, true);
}

Task<> SideNav::runLogout(QPointer<SideNav> self) {
  const bool yes =
      co_await AppUi::confirm(self, u("退出登录"), u("退出后本机不再记住账号，可随时重新登录。"), u("退出"));
  if (!yes || !self || !self->services_.auth) co_return;
  AuthService* auth = self->services_.auth;
  co_await auth->logout();
  // The shell usually goes away with the session; the message belongs to the window.
  AppUi::toast(u("已退出登录"));
}

QLayout* SideNav::buildVersion() {
  const bool ex = model_.expanded;
  const Palette pal = model_.palette;
  const std::optional<UpdateInfo> update = services_.update ? services_.update->latest() : std::nullopt;
  if (!ex && !update) {
    version_ = gap(6);
    version_->setObjectName(QStringLiteral("versionChip"));
    return inset(version_, 0, true);
  }
  const QString current = versionText();
  QPointer<SideNav> self(this);
  version_ = new ClickBox(
      [pal, update, current, ex](QPainter& p, const QRectF& r) {
        const QRectF iconBox(ex ? 4 : r.center().x() - 5.5, (r.height() - 11) / 2, 11, 11);
        paintShellIcon(p, update ? ShellIcon::NewRelease : ShellIcon::Verified, iconBox,
                       update ? kBadgeRed : pal.muted);
        if (!ex) return;
        double x = iconBox.right() + 5;
        const design::TextStyle vs = design::ts(pal.mutedText(), 10);
        const double vw = textWidth(current, vs) + 1;
        drawText(p, QRectF(x, 0, vw, r.height()), current, vs);
        if (update) {
          x += vw + 5;
          drawText(p, QRectF(x, 0, std::max(0.0, r.width() - x), r.height()), u("有新版本"),
                   design::ts(kBadgeRed, 10, 600));
        }
      },
      [self] { runVersionCheck(self); });
  version_->setObjectName(QStringLiteral("versionChip"));
  version_->setFixedHeight(20);
  version_->setToolTip(plainToolTip(update ? u("发现新版本 v") + update->version + u("，点击更新")
                                           : u("当前版本 ") + current + u(" · 点击检查更新")));
  return inset(version_, ex ? 12 : 6, true, 2, 10);
}

Task<> SideNav::runVersionCheck(QPointer<SideNav> self) {
  DesktopController* controller = self ? self->services_.controller : nullptr;
  if (!controller || !controller->manualUpdateCheck) co_return;
  std::function<void(QString)> onNoUpdate = [](QString text) { AppUi::toast(text); };
  auto check = controller->manualUpdateCheck;
  co_await check(onNoUpdate);
}

Task<> SideNav::showAddMenu() {
  if (model_.addable.isEmpty()) co_return;
  QPointer<SideNav> self(this);
  const QList<NavEntry> addable = model_.addable;
  const bool dark = model_.palette.dark;
  const QColor text = model_.palette.text, muted = model_.palette.mutedText();
  BottomSheet::Builder builder = [addable, dark, text, muted](BottomSheet* sheet) -> QWidget* {
    QPointer<BottomSheet> s(sheet);
    auto* inner = new QWidget;
    auto* l = new QVBoxLayout(inner);
    l->setContentsMargins(18, 16, 18, 14);
    l->setSpacing(0);
    auto* title = new ClickBox(
        [text](QPainter& p, const QRectF& r) {
          drawText(p, r, u("添加一个快捷"), design::ts(text, 15, 800));
        },
        nullptr);
    title->setFixedHeight(24);
    l->addWidget(title);
    auto* note = new ClickBox(
        [muted](QPainter& p, const QRectF& r) {
          drawText(p, r, u("选一个模块加到侧栏快捷区（也同步到首页宫格）"), design::ts(muted, 11.5));
        },
        nullptr);
    note->setFixedHeight(20);
    l->addWidget(note);
    l->addWidget(gap(8));
    for (const NavEntry& e : addable) {
      const QString id = e.spec.id;
      const QString name = e.spec.title;
      auto* row = new ClickBox(
          [id, name, text, dark](QPainter& p, const QRectF& r) {
            paintGlyph(p, id, QRectF(10, (r.height() - 22) / 2, 22, 22), false, dark);
            drawText(p, QRectF(10 + 22 + 12, 0, r.width() - 44, r.height()), name, design::ts(text, 13.5));
          },
          [s, id] {
            if (s) s->close(QVariant(id));
          });
      row->setObjectName(QStringLiteral("add_") + id);
      row->setFixedHeight(40);
      l->addWidget(row);
    }
    design::GlassPanelOptions o;
    o.radius = 18;
    o.blur = 30;
    o.strong = true;
    o.margin = QMargins(12, 0, 12, 12);
    return new design::GlassPanel(inner, o);
  };
  const std::optional<QVariant> chosen = co_await showBottomSheet(this, builder);
  if (!self || !chosen || !chosen->isValid()) co_return;
  if (self->model_.onAddShortcut) self->model_.onAddShortcut(chosen->toString());
}

QWidget* SideNav::rowFor(const QString& id) const {
  return content_ ? content_->findChild<QWidget*>(id) : nullptr;
}

QWidget* SideNav::addRowWidget() const { return addRow_; }

QList<int> SideNav::highlightedIndices() const {
  QList<int> out;
  for (QWidget* row : rowViews_) {
    const auto* view = static_cast<const NavRowView*>(row);
    if (view->selected() && view->index() >= 0) out.append(view->index());
  }
  return out;
}

// ---- Reordering the pinned shortcuts: a long press lifts a row, the drop gives its place ----

bool SideNav::eventFilter(QObject* watched, QEvent* event) {
  auto* row = qobject_cast<QWidget*>(watched);
  const int from = row ? static_cast<int>(pinnedRows_.indexOf(row)) : -1;
  if (from < 0) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() != Qt::LeftButton) break;
      QPointer<SideNav> self(this);
      QPointer<QWidget> pressed(row);
      const QPoint offset = e->position().toPoint();
      longPress_ =
          startOneShot(*clock_, std::chrono::milliseconds(kLongPressMs), [self, pressed, from, offset] {
            if (!self || !pressed) return;
            self->beginDrag(from, pressed);
            if (self->drag_) self->drag_->pressOffset = offset.y();
          });
      break;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (drag_) {
        moveDrag(e->globalPosition().toPoint());
        return true;
      }
      break;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      longPress_.reset();
      if (drag_) {
        endDrag(e->globalPosition().toPoint());
        return true;  // a drop is no tap
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void SideNav::beginDrag(int from, QWidget* row) {
  drag_ = std::make_unique<Drag>();
  drag_->from = from;
  drag_->row = row;
  drag_->pressOffset = row->height() / 2;
  for (QWidget* r : pinnedRows_) drag_->centres.append(r->geometry().center().y());
  row->raise();
}

void SideNav::moveDrag(const QPoint& globalPos) {
  if (!drag_ || !drag_->row) return;
  const QPoint local = pinnedList_->mapFromGlobal(globalPos);
  drag_->row->move(drag_->row->x(), local.y() - drag_->pressOffset);
}

int SideNav::dropPosition(const QPoint& globalPos) const {
  if (!drag_) return -1;
  const double y = pinnedList_->mapFromGlobal(globalPos).y();
  int position = 0;
  for (double centre : drag_->centres) {
    if (centre < y) ++position;
  }
  return position;
}

void SideNav::endDrag(const QPoint& globalPos) {
  if (!drag_) return;
  const int from = drag_->from;
  const int to = DesktopFullShellState::reorderTarget(from, dropPosition(globalPos));
  drag_.reset();
  pinnedList_->layout()->invalidate();
  pinnedList_->layout()->activate();
  if (to != from && model_.onReorderShortcut) model_.onReorderShortcut(from, to);
}

// ---- TipcaseHero ----

namespace {

// The card itself: its own hover (lift, growth, glow, press) that paints the card, inside the
// wrapper that cuts its shadow and its growth at the card's resting rect.
class HeroCard : public design::LiquidHover {
public:
  HeroCard(bool expanded, const QColor& theme, const QColor& secondary, design::LiquidHoverOptions hover,
           QWidget* parent = nullptr)
      : design::LiquidHover(nullptr, std::move(hover), parent),
        expanded_(expanded),
        theme_(theme),
        secondary_(secondary) {
    if (expanded) {
      setMinimumHeight(11 + 30 + 8 + 30 + 11);
    } else {
      setFixedSize(44, 44);
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    // White on the card's gradient, or moved as far as it must to read on both of its ends (white
    // read at 1.9:1 on the default gold).
    const InkOnGradient on = InkOnGradient::of(theme_, design::mixColor(theme_, secondary_, 0.85));
    QLinearGradient g(r.topLeft(), r.bottomRight());
    g.setColorAt(0, on.from);
    g.setColorAt(1, on.to);
    QPainterPath card;
    card.addRoundedRect(r, 16, 16);
    p.fillPath(card, g);
    const QColor ink = on.ink;
    if (!expanded_) {
      const QRectF mark(r.center() - QPointF(11, 11), QSizeF(22, 22));
      p.translate(mark.topLeft());
      design::GlyphPainter{QStringLiteral("knot"), ink}.paint(p, mark.size());
      return;
    }
    const QRectF plate(12, 11, 30, 30);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 56));
    p.drawRoundedRect(plate, 9, 9);
    p.save();
    p.translate(plate.center() - QPointF(9, 9));
    design::GlyphPainter{QStringLiteral("knot"), ink}.paint(p, QSizeF(18, 18));
    p.restore();
    drawText(p, QRectF(plate.right() + 9, plate.top(), r.width() - plate.right() - 9 - 10 - 19, 30),
             u("江湖笺匣"), design::ts(ink, 13.5, 800, false, 0.4));
    paintShellIcon(p, ShellIcon::Chevron, QRectF(r.width() - 10 - 17, plate.center().y() - 8.5, 17, 17), ink);
    QFont f = design::ts(ink, 10.5, 400, false, 0, 1.35).font();
    p.setFont(f);
    p.setPen(ink);
    p.drawText(QRectF(12, plate.bottom() + 8, r.width() - 22, r.height() - plate.bottom() - 8 - 11),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, u("想问就问，不问也在"));
  }

private:
  bool expanded_;
  QColor theme_;
  QColor secondary_;
};

}  // namespace

TipcaseHero::TipcaseHero(bool expanded, const QColor& theme, const QColor& secondary,
                         std::function<void()> onTap, QWidget* parent)
    : QWidget(parent) {
  design::LiquidHoverOptions o;
  o.radius = 16;
  o.lift = expanded ? 2.5 : 2;
  o.hoverScale = expanded ? 1.02 : 1.06;
  o.pressScale = 0.975;
  o.glowColour = theme;
  o.onTap = std::move(onTap);
  auto* hover = new HeroCard(expanded, theme, secondary, std::move(o));
  surface_ = hover;
  QColor shadow = theme;
  shadow.setAlphaF(expanded ? 0.30f : 0.34f);
  hover->setShadows({design::BoxShadow{shadow, QPointF(0, expanded ? 6 : 4), expanded ? 16.0 : 12.0, 0}}, 16);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(hover);
  setToolTip(expanded ? u("回到笺匣首页（好好做自己，笺匣自然来）") : u("江湖笺匣 · 回到笺匣首页"));
  setProperty("tooltipWaitMs", SideNav::kBrandTipWaitMs);
}

}  // namespace halvo::desktop
