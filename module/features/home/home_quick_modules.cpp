#include "features/home/home_quick_modules.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/storage/storage_service.h"
#include "core/storage/user_keys.h"
#include "core/utf8.h"
#include "design/dq.h"
#include "design/envelope_card.h"
#include "design/palette.h"
#include "design/paper_text.h"
#include "design/route_host.h"
#include "design/ui_scale.h"
#include "widgets/tipcase_views.h"

namespace halvo::home {

using design::PaletteRole;
using design::PaperText;
using design::QuickModule;
using design::QuickModules;
using design::ts;
using tipcase::Pill;
using tipcase::Tappable;

namespace {

QString storeKey() { return QString::fromLatin1(QuickModules::kStoreKey); }

// A wrapping row of widgets, 8 px apart both ways.
class FlowRow : public QWidget {
public:
  explicit FlowRow(QWidget* parent = nullptr) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  void add(QWidget* w) {
    w->setParent(this);
    items_ << w;
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override { return QSize(320, heightForWidth(320)); }

protected:
  void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
  int place(int width, bool apply) const {
    int x = 0;
    int y = 0;
    int line = 0;
    for (QWidget* w : items_) {
      const QSize s = w->sizeHint();
      if (x > 0 && x + s.width() > width) {
        x = 0;
        y += line + 8;
        line = 0;
      }
      if (apply) w->setGeometry(x, y, s.width(), s.height());
      x += s.width() + 8;
      line = std::max(line, s.height());
    }
    return y + line;
  }
  QList<QWidget*> items_;
};

// A module chip: a small square dot in the module's colour and its title; in edit mode a red
// "×" badge on its corner.
class QuickChip : public Tappable {
public:
  QuickChip(const QuickModule& m, bool editing, std::function<void()> onTap, std::function<void()> onRemove)
      : Tappable(std::move(onTap)), m_(m), editing_(editing), remove_(std::move(onRemove)) {
    setObjectName(QStringLiteral("quickChip"));
    setProperty("moduleId", m.id);
  }
  QSize sizeHint() const override {
    const QFontMetricsF fm(ts(QColor(), 12.5, 500).font());
    return QSize(int(fm.horizontalAdvance(m_.title) + 38 + (editing_ ? 8 : 0)), 40);
  }

protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (editing_ && badgeRect().contains(e->position()) && remove_) {
      auto run = remove_;
      run();
      return;
    }
    Tappable::mouseReleaseEvent(e);
  }
  void paintEvent(QPaintEvent*) override {
    const design::DPalette pal = design::DQ::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF pill(0.5, 6.5, width() - (editing_ ? 9 : 1), 32);
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(pal.card);
    p.drawRoundedRect(pill, 16, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(m_.colour);
    p.drawRoundedRect(QRectF(pill.left() + 12, pill.center().y() - 4, 8, 8), 2, 2);
    p.setPen(pal.inkStrong);
    p.setFont(ts(pal.inkStrong, 12.5, 500).font());
    p.drawText(pill.adjusted(26, 0, -8, 0), Qt::AlignVCenter | Qt::AlignLeft, m_.title);
    if (editing_) {
      const QRectF b = badgeRect();
      p.setPen(Qt::NoPen);
      p.setBrush(design::kit::red);
      p.drawEllipse(b);
      p.setPen(Qt::white);
      p.setFont(ts(Qt::white, 10, 700).font());
      p.drawText(b, Qt::AlignCenter, u("×"));
    }
  }

private:
  QRectF badgeRect() const { return QRectF(width() - 16, 0, 16, 16); }
  QuickModule m_;
  bool editing_;
  std::function<void()> remove_;
};

// The barrier and panel of the add sheet.
class AddSheet : public QWidget {
public:
  AddSheet(QWidget* host, std::function<void()> onBarrier) : QWidget(host), onBarrier_(std::move(onBarrier)) {
    setObjectName(QStringLiteral("addSheet"));
    // It dims the card beneath on purpose, as a modal barrier (the gallery's contrast measure holds
    // what it covers to no bound).
    setProperty("modalLayer", true);
    setGeometry(host->rect());
    host->installEventFilter(this);
  }
  QWidget* panel = nullptr;

  void placePanel() {
    if (!panel) return;
    const int w = std::min(400, int(width() * 0.86));
    const int h = std::min(panel->sizeHint().height(), height() - 40);
    panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
  }
  void resizeEvent(QResizeEvent*) override { placePanel(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 102));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (panel && panel->geometry().contains(e->position().toPoint())) return;
    auto run = onBarrier_;
    if (run) run();
  }

private:
  std::function<void()> onBarrier_;
};

}  // namespace

const QStringList& HomeQuickModules::defaultIds() {
  static const QStringList ids{QStringLiteral("diary"), QStringLiteral("ledger"), QStringLiteral("todo"),
                               QStringLiteral("growth")};
  return ids;
}

QStringList HomeQuickModules::decode(const QString& text) {
  static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
  QStringList ids;
  auto it = quoted.globalMatch(text);
  while (it.hasNext()) {
    const QString id = it.next().captured(1);
    if (!id.isEmpty()) ids << id;
  }
  return ids;
}

QString HomeQuickModules::encode(const QStringList& ids) {
  QStringList quoted;
  for (const QString& id : ids) quoted << QLatin1Char('"') + id + QLatin1Char('"');
  return QLatin1Char('[') + quoted.join(QLatin1Char(',')) + QLatin1Char(']');
}

void HomeQuickModules::loadQuick() {
  // Each account has its own shortcuts.
  const QString text = storage_ ? readUserString(*storage_, storeKey()) : QString();
  QStringList ids;
  if (!text.isEmpty()) {
    ids = decode(text);
    if (ids.isEmpty()) ids = defaultIds();
  } else {
    ids = defaultIds();
    if (storage_) (void)storage_->setString(userKey(*storage_, storeKey()), encode(ids));
  }
  quick_.clear();
  for (const QString& id : ids)
    if (const QuickModule* m = QuickModules::enabledById(id)) quick_ << *m;
}

QStringList HomeQuickModules::shownIds() const {
  QStringList ids;
  for (const QuickModule& m : quick_) ids << m.id;
  return ids;
}

void HomeQuickModules::addQuick(const QuickModule& module) {
  design::lightHaptic();
  QStringList ids = shownIds();
  if (ids.contains(module.id)) return;
  ids << module.id;
  if (storage_) (void)storage_->setString(userKey(*storage_, storeKey()), encode(ids));
  loadQuick();
}

void HomeQuickModules::removeQuick(const QuickModule& module) {
  design::lightHaptic();
  QStringList ids = shownIds();
  ids.removeAll(module.id);
  if (storage_) (void)storage_->setString(userKey(*storage_, storeKey()), encode(ids));
  loadQuick();
}

QList<QuickModule> HomeQuickModules::availableModules() const {
  const QStringList ids = shownIds();
  QList<QuickModule> out;
  for (const QuickModule& m : QuickModules::enabledList())
    if (!ids.contains(m.id)) out << m;
  return out;
}

// ---- The card

HomeQuickCard::HomeQuickCard(HomeQuickModules* model, std::function<void(const QuickModule&)> open,
                             QWidget* overlayHost, QWidget* parent)
    : QWidget(parent), model_(model), open_(std::move(open)), overlayHost_(overlayHost) {
  setObjectName(QStringLiteral("HomeQuickCard"));
  new QVBoxLayout(this);
  layout()->setContentsMargins(0, 0, 0, 0);
  refresh();
}

HomeQuickCard::~HomeQuickCard() {
  if (sheet_) sheet_->deleteLater();
}

bool HomeQuickCard::event(QEvent* event) {
  if (event->type() == design::DQ::changeEventType()) refresh();
  return QWidget::event(event);
}

void HomeQuickCard::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (builtWith_ != design::DQ::of(this)) refresh();
}

QColor HomeQuickCard::editInk(const design::DPalette& palette) { return palette.accentText; }

QColor HomeQuickCard::addLabel(const design::DPalette& palette) {
  return tipcase::TabChip::selectedLabel(palette.accent);
}

void HomeQuickCard::refresh() {
  if (content_) {
    content_->hide();
    content_->deleteLater();
  }
  const design::DPalette pal = design::DQ::of(this);
  builtWith_ = pal;
  auto* inner = new QWidget;
  auto* l = new QVBoxLayout(inner);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  auto* edit = new Pill(
      model_->editingQuick ? u("完成") : u("编辑"), Qt::transparent, editInk(pal),
      [this] {
        model_->editingQuick = !model_->editingQuick;
        refresh();
      },
      26);
  edit->setObjectName(QStringLiteral("editLink"));
  auto* top = new QHBoxLayout;
  top->addStretch(1);
  top->addWidget(edit);
  l->addLayout(top);
  if (!model_->quick().isEmpty() || model_->editingQuick) {
    auto* flow = new FlowRow;
    for (const QuickModule& m : model_->quick()) {
      const bool editing = model_->editingQuick;
      flow->add(new QuickChip(
          m, editing,
          [this, m, editing] {
            if (editing) {
              model_->removeQuick(m);
              refresh();
            } else if (open_) {
              open_(m);
            }
          },
          [this, m] {
            model_->removeQuick(m);
            refresh();
          }));
    }
    if (model_->editingQuick) {
      auto* add = new Pill(
          u("＋ 添加"), pal.accent, addLabel(pal), [this] { openSheet(); }, 32);
      add->setObjectName(QStringLiteral("addChip"));
      flow->add(add);
    }
    l->addWidget(flow);
  } else {
    auto* none = new PaperText(u("点右上「编辑」，把常用的放进首页。"), ts(QColor(), 12));
    none->setRole(PaletteRole::InkSoft);
    none->setObjectName(QStringLiteral("emptyLine"));
    l->addWidget(none);
  }
  design::EnvelopeCardOptions o;
  o.title = u("快捷");
  o.summary = u("自己摆，常用的一步就到");
  o.tone = pal.accent;
  o.sealPosition = QStringLiteral("none");
  auto* card = new design::EnvelopeCard(inner, o);
  layout()->addWidget(card);
  content_ = card;
  if (sheet_) rebuildSheet();
}

void HomeQuickCard::openSheet() {
  model_->addSheetOpen = true;
  if (!overlayHost_) return;
  if (!sheet_) sheet_ = new AddSheet(overlayHost_, [this] { closeSheet(); });
  rebuildSheet();
  sheet_->show();
  sheet_->raise();
}

void HomeQuickCard::closeSheet() {
  model_->addSheetOpen = false;  // the card stays in edit mode
  if (sheet_) {
    sheet_->hide();
    sheet_->deleteLater();
  }
}

void HomeQuickCard::rebuildSheet() {
  auto* sheet = static_cast<AddSheet*>(sheet_.data());
  if (!sheet) return;
  if (sheet->panel) {
    sheet->panel->hide();
    sheet->panel->deleteLater();
  }
  const design::DPalette pal = design::DQ::read(this);
  auto* panel = new tipcase::Panel(20, pal.card, sheet);
  auto* l = new QVBoxLayout(panel);
  l->setContentsMargins(18, 14, 18, 14);
  auto* head = new PaperText(u("添加常用"), ts(QColor(), 15, 700));
  head->setRole(PaletteRole::InkStrong);
  auto* close = new tipcase::IconButton(tipcase::IconKind::Close, [this] { closeSheet(); });
  close->setObjectName(QStringLiteral("closeSheet"));
  auto* top = new QHBoxLayout;
  top->addWidget(head);
  top->addStretch(1);
  top->addWidget(close);
  l->addLayout(top);
  const QList<QuickModule> available = model_->availableModules();
  if (available.isEmpty()) {
    auto* none = new PaperText(u("能加的都已经在首页了"), ts(QColor(), 12));
    none->setRole(PaletteRole::InkSoft);
    none->setObjectName(QStringLiteral("nothingToAdd"));
    l->addWidget(none);
  } else {
    auto* list = new QWidget;
    auto* ll = new QVBoxLayout(list);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->setSpacing(0);
    for (const QuickModule& m : available) {
      auto* rowW = new Tappable([this, m] {
        model_->addQuick(m);
        refresh();
      });
      rowW->setObjectName(QStringLiteral("addRow"));
      rowW->setProperty("moduleId", m.id);
      rowW->setMinimumHeight(48);
      auto* rl = new QHBoxLayout(rowW);
      auto* dot = new tipcase::Panel(4, m.colour);
      dot->setFixedSize(8, 8);
      auto* title = new PaperText(m.title, ts(QColor(), 13));
      title->setRole(PaletteRole::Ink);
      auto* plus = new PaperText(u("＋"), ts(QColor(), 15, 600));
      plus->setRole(PaletteRole::Accent);
      for (QWidget* w :
           {static_cast<QWidget*>(dot), static_cast<QWidget*>(title), static_cast<QWidget*>(plus)})
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
      rl->addWidget(dot);
      rl->addWidget(title, 1);
      rl->addWidget(plus);
      ll->addWidget(rowW);
    }
    auto* scroll = tipcase::clearScrollArea(list);
    scroll->setMaximumHeight(360);
    scroll->setMinimumHeight(std::min(360, int(available.size()) * 48));
    l->addWidget(scroll);
  }
  sheet->panel = panel;
  panel->show();
  sheet->placePanel();
}

}  // namespace halvo::home
