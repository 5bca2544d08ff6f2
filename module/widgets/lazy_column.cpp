#include "widgets/lazy_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QWidgetItem>

#include <algorithm>

namespace halvo {

namespace {

bool isViewport(const QWidget* w) {
  const auto* area = qobject_cast<const QAbstractScrollArea*>(w->parentWidget());
  return area && area->viewport() == w;
}

}  // namespace

LazyColumn::LazyColumn(int spacing, QWidget* parent) : QWidget(parent), spacing_(spacing) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  tops_.push_back(0);
}

LazyColumn::~LazyColumn() = default;

int LazyColumn::kindOf(const QString& kind) {
  if (lastKindIndex_ >= 0 && kind == lastKind_) return lastKindIndex_;
  auto it = kindIndex_.constFind(kind);
  if (it == kindIndex_.constEnd()) {
    kinds_.push_back(KindHeights{});
    it = kindIndex_.insert(kind, int(kinds_.size()) - 1);
  }
  lastKind_ = kind;
  lastKindIndex_ = *it;
  return lastKindIndex_;
}

void LazyColumn::setEstimate(const QString& kind, int height) {
  kinds_[size_t(kindOf(kind))].preset = std::max(0, height);
  topsFrom_ = 0;
  place();
}

std::vector<int> LazyColumn::pairWithSlots(const std::vector<Row>& rows) {
  std::vector<int> from(rows.size(), -1);
  // A reload mostly hands the same ids in the same order: those pair by place, with no hashing.
  const size_t common = std::min(rows.size(), slots_.size());
  size_t same = 0;
  while (same < common && rows[same].id == slots_[same].row.id) {
    from[same] = int(same);
    ++same;
  }
  if (same == common) return from;
  // From the first id that differs on, the nth row of an id pairs with the nth present row of
  // that id (ids that repeat are told apart by their order): `head` holds each id's first present
  // row not taken yet, `next` the present row of the same id after it (`tail`: the last one of
  // each id, while they are chained).
  QHash<QString, int> head;
  head.reserve(qsizetype(slots_.size() - same));
  std::vector<int> next(slots_.size(), -1);
  std::vector<int> tail(slots_.size(), -1);
  for (size_t i = same; i < slots_.size(); ++i) {
    const auto it = head.constFind(slots_[i].row.id);
    if (it == head.constEnd()) {
      head.insert(slots_[i].row.id, int(i));
      tail[i] = int(i);
    } else {
      next[size_t(tail[size_t(*it)])] = int(i);
      tail[size_t(*it)] = int(i);
    }
  }
  counts_.looked += int(rows.size() - same);
  for (size_t j = same; j < rows.size(); ++j) {
    const auto it = head.find(rows[j].id);
    if (it == head.end() || *it < 0) continue;
    const int old = *it;
    from[j] = old;
    *it = next[size_t(old)];
  }
  return from;
}

void LazyColumn::setRows(std::vector<Row> rows, const QString& styleKey) {
  const bool restyled = styleKey != styleKey_;
  styleKey_ = styleKey;
  const std::vector<int> from = pairWithSlots(rows);
  // The rows' storage of the change before is used again: a long list does not ask for (and
  // fault in) a fresh block of memory at every change.
  std::vector<Slot> next = std::move(spare_);
  next.clear();
  next.reserve(rows.size());
  for (size_t j = 0; j < rows.size(); ++j) {
    Row& row = rows[j];
    Slot slot;
    slot.kind = kindOf(row.kind);
    if (from[j] >= 0) {
      Slot& was = slots_[size_t(from[j])];
      // Its last height stands for it until it is measured again.
      slot.height = was.height;
      const bool same = was.row.revision == row.revision && was.kind == slot.kind && was.row.key == row.key;
      slot.measured = same && was.measured;
      if (same && !restyled) {
        slot.widget = std::move(was.widget);
        was.widget = nullptr;
      }
    }
    slot.row = std::move(row);
    next.push_back(std::move(slot));
  }
  // What is left of the old rows is gone or shows something else; the tap that changed it may
  // still be running inside it, so it goes on the event loop.
  for (Slot& was : slots_) {
    if (was.widget) release(was);
  }
  std::swap(slots_, next);
  next.clear();
  spare_ = std::move(next);
  tops_.assign(slots_.size() + 1, 0);
  topsFrom_ = 0;
  place();
}

QWidget* LazyColumn::widgetAt(int index) const {
  if (index < 0 || index >= count()) return nullptr;
  return slots_[size_t(index)].widget;
}

int LazyColumn::indexOf(const QString& id) const {
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].row.id == id) return int(i);
  }
  return -1;
}

int LazyColumn::builtCount() const {
  int n = 0;
  for (const Slot& s : slots_) n += s.widget ? 1 : 0;
  return n;
}

int LazyColumn::heightForWidth(int) const { return total_; }

QSize LazyColumn::sizeHint() const { return QSize(minWidth_, total_); }

QSize LazyColumn::minimumSizeHint() const { return QSize(minWidth_, total_); }

int LazyColumn::heightOf(const Slot& slot) const {
  return slot.height >= 0 ? slot.height : kinds_[size_t(slot.kind)].estimate();
}

void LazyColumn::refreshTops() {
  const size_t n = slots_.size();
  if (tops_.size() != n + 1) {
    tops_.assign(n + 1, 0);
    topsFrom_ = 0;
  }
  for (size_t i = size_t(std::max(0, topsFrom_)); i < n; ++i)
    tops_[i + 1] = tops_[i] + heightOf(slots_[i]) + spacing_;
  topsFrom_ = int(n);
}

std::pair<int, int> LazyColumn::rowsIn(int top, int bottom) const {
  const int n = count();
  if (n == 0 || bottom < top) return {0, -1};
  // The first row whose bottom reaches `top`, the last whose top is at most `bottom`.
  const auto firstIt = std::upper_bound(tops_.begin() + 1, tops_.end(), top);
  const int first = int(firstIt - (tops_.begin() + 1));
  const auto lastIt = std::upper_bound(tops_.begin(), tops_.begin() + n, bottom);
  const int last = int(lastIt - tops_.begin()) - 1;
  if (first >= n || last < first) return {0, -1};
  return {first, last};
}

bool LazyColumn::viewRect(QRect* view) const {
  if (!isVisible()) return false;
  constexpr int kFar = 1 << 28;
  QRect clip(QPoint(-kFar, -kFar), QPoint(kFar, kFar));
  // The origin of `w` in the column's coordinates, walking up to the window.
  QPoint origin(0, 0);
  const QWidget* w = this;
  while (!w->isWindow() && w->parentWidget()) {
    origin -= w->pos();
    w = w->parentWidget();
    // Only viewports and the window cut what shows: the widgets between hold the column whole.
    if (w->isWindow() || isViewport(w)) clip &= QRect(origin, w->size());
  }
  *view = clip;
  return !clip.isEmpty();
}

QScrollBar* LazyColumn::verticalBar() const {
  for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (isViewport(w)) return static_cast<QAbstractScrollArea*>(w->parentWidget())->verticalScrollBar();
    if (w->isWindow()) break;
  }
  return nullptr;
}

bool LazyColumn::holdsInput(const QWidget* widget) const {
  const QWidget* focus = QApplication::focusWidget();
  if (focus && (focus == widget || widget->isAncestorOf(focus))) return true;
  // A press on it has not been let go yet.
  return QApplication::mouseButtons() != Qt::NoButton && widget->underMouse();
}

int LazyColumn::measure(QWidget* widget) {
  ++counts_.measured;
  // As a box layout asks: the height for the width where a row has one, else its size hint,
  // within its minimum and maximum.
  QWidgetItem item(widget);
  const int h = item.hasHeightForWidth() ? item.heightForWidth(width_) : item.sizeHint().height();
  const int minWidth = item.minimumSize().width();
  if (minWidth > minWidth_) {
    minWidth_ = minWidth;
    updateGeometry();
  }
  return std::max(0, h);
}

bool LazyColumn::realise(int index) {
  Slot& slot = slots_[size_t(index)];
  if (!slot.widget) {
    QWidget* widget = slot.row.build ? slot.row.build() : nullptr;
    if (!widget) widget = new QWidget;
    ++counts_.built;
    widget->setParent(this);
    // Shown before it is measured: a box layout does not count a hidden widget.
    widget->setGeometry(0, tops_[size_t(index)], width_, std::max(0, heightOf(slot)));
    widget->show();
    slot.widget = widget;
    slot.measured = false;
  }
  if (slot.measured) return false;
  const int h = measure(slot.widget);
  slot.measured = true;
  KindHeights& kind = kinds_[size_t(slot.kind)];
  const int estimate = kind.estimate();
  kind.sum += h;
  ++kind.count;
  // Unbuilt rows of its kind are counted anew from it.
  const bool moved = h != slot.height || kind.estimate() != estimate;
  slot.height = h;
  if (moved) topsFrom_ = 0;
  return moved;
}

void LazyColumn::release(Slot& slot) {
  QWidget* widget = slot.widget;
  slot.widget = nullptr;
  if (!widget) return;
  ++counts_.released;
  widget->hide();
  widget->deleteLater();
}

void LazyColumn::place() {
  if (placing_) {
    again_ = true;
    return;
  }
  placing_ = true;
  // Scrolling to keep the reader's place moves the column, which asks for another pass.
  for (int pass = 0; pass < 4; ++pass) {
    again_ = false;
    placeOnce();
    if (!again_) break;
  }
  placing_ = false;
}

void LazyColumn::placeSoon() {
  if (queued_) return;
  queued_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        queued_ = false;
        place();
      },
      Qt::QueuedConnection);
}

void LazyColumn::placeOnce() {
  const int width = this->width();
  QRect view;
  if (slots_.empty() || width <= 0 || !viewRect(&view)) {
    refreshTops();
    updateTotal();
    return;
  }
  if (width != width_) {
    // Heights hold for one width: each row is measured again as it is built or comes near.
    width_ = width;
    for (Slot& s : slots_) s.measured = false;
    for (KindHeights& k : kinds_) k = KindHeights{k.preset, 0, 0};
    topsFrom_ = 0;
  }
  refreshTops();
  const int page = std::max(view.height(), kMinPage);
  // The row at the top of the screen stays where it is while rows above it find their heights.
  int anchor = -1;
  int anchorTop = 0;
  if (view.top() > 0) {
    const auto [first, last] = rowsIn(view.top(), view.top());
    if (last >= first) {
      anchor = first;
      anchorTop = tops_[size_t(anchor)];
    }
  }
  // How far the anchor row has moved down the column: the screen will follow it by as much.
  const auto followed = [&] { return anchor >= 0 ? tops_[size_t(anchor)] - anchorTop : 0; };
  // Rows found taller or shorter than counted move the rows after them: a few rounds settle it.
  for (int round = 0; round < 4; ++round) {
    const int shift = followed();
    const auto [first, last] = rowsIn(view.top() + shift - page, view.bottom() + shift + page);
    bool moved = false;
    for (int i = first; i <= last; ++i) moved |= realise(i);
    if (!moved) break;
    refreshTops();
  }
  const int shift = followed();
  const int keepTop = view.top() + shift - kKeepPages * page;
  const int keepBottom = view.bottom() + shift + kKeepPages * page;
  for (size_t i = 0; i < slots_.size(); ++i) {
    Slot& slot = slots_[i];
    if (!slot.widget) continue;
    const int top = tops_[i];
    const int h = heightOf(slot);
    if ((top > keepBottom || top + h < keepTop) && !holdsInput(slot.widget)) {
      release(slot);
      continue;
    }
    const QRect to(0, top, width_, h);
    if (slot.widget->geometry() != to) {
      slot.widget->setGeometry(to);
      ++counts_.placed;
    }
  }
  updateTotal();
  if (shift != 0) scrollBy(shift);
}

void LazyColumn::updateTotal() {
  const int total = slots_.empty() ? 0 : tops_.back() - spacing_;
  if (total == total_) return;
  total_ = total;
  updateGeometry();
}

void LazyColumn::scrollBy(int pixels) {
  QScrollBar* bar = verticalBar();
  if (!bar) return;
  if (bar != bar_) {
    if (bar_) disconnect(bar_, nullptr, this, nullptr);
    bar_ = bar;
    // Until the page has grown by what the rows did, the rest of a shift waits for the range.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
      if (pendingShift_ == 0) return;
      const int rest = pendingShift_;
      pendingShift_ = 0;
      scrollBy(rest);
    });
  }
  const int target = bar->value() + pixels;
  const int reachable = std::clamp(target, bar->minimum(), bar->maximum());
  pendingShift_ = target - reachable;
  if (reachable != bar->value()) bar->setValue(reachable);
}

void LazyColumn::watchAncestors() {
  for (const QPointer<QWidget>& w : watched_) {
    if (w) w->removeEventFilter(this);
  }
  watched_.clear();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    w->installEventFilter(this);
    watched_.emplace_back(w);
    if (w->isWindow()) break;
  }
}

bool LazyColumn::event(QEvent* event) {
  if (event->type() == QEvent::ParentChange && isVisible()) watchAncestors();
  return QWidget::event(event);
}

void LazyColumn::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  place();
}

void LazyColumn::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  watchAncestors();
  place();
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
  // An ancestor moved (a scroll, a part above the list grew) or was resized (the viewport): the
  // rows near the screen may be others now. The content of a scroll area moves as its bar does:
  // that placement runs at once, so the rows are there for the frame that shows them.
  if (event->type() == QEvent::Move || event->type() == QEvent::Resize) {
    auto* w = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::Move && w->parentWidget() && isViewport(w->parentWidget()))
      place();
    else
      placeSoon();
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace halvo
