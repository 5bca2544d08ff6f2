#include "widgets/lazy_column.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QResizeEvent>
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

// The rows of a list of Row values.
class LazyColumn::RowList : public Source {
public:
  RowList(std::vector<Row> rows, std::vector<int> kinds) : rows_(std::move(rows)), kinds_(std::move(kinds)) {}
  int count() const override { return int(rows_.size()); }
  QString id(int index) const override { return rows_[size_t(index)].id; }
  QString key(int index) const override { return rows_[size_t(index)].key; }
  quint64 revision(int index) const override { return rows_[size_t(index)].revision; }
  int kind(int index) const override { return kinds_[size_t(index)]; }
  QWidget* build(int index) const override {
    const Row& row = rows_[size_t(index)];
    return row.build ? row.build() : nullptr;
  }

private:
  std::vector<Row> rows_;
  std::vector<int> kinds_;
};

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
    kindHeights_.push_back(KindHeights{});
    it = kindIndex_.insert(kind, int(kindHeights_.size()) - 1);
  }
  lastKind_ = kind;
  lastKindIndex_ = *it;
  return lastKindIndex_;
}

void LazyColumn::setEstimate(const QString& kind, int height) {
  kindHeights_[size_t(kindOf(kind))].preset = std::max(0, height);
  topsFrom_ = 0;
  place();
}

LazyColumn::Built* LazyColumn::builtAt(int index) {
  for (Built& b : built_)
    if (b.index == index) return &b;
  return nullptr;
}

const LazyColumn::Built* LazyColumn::builtAt(int index) const {
  for (const Built& b : built_)
    if (b.index == index) return &b;
  return nullptr;
}

std::vector<int> LazyColumn::pairWithPresent(const Source& next) {
  const int n = next.count();
  const int present = count();
  std::vector<int> from(size_t(n), -1);
  // A reload mostly hands the same ids in the same order: those pair by place, with no hashing.
  const int common = std::min(n, present);
  int same = 0;
  while (same < common && next.id(same) == source_->id(same)) {
    from[size_t(same)] = same;
    ++same;
  }
  counts_.read += std::min(same + 1, common);
  if (same == common) return from;
  // From the first id that differs on, the nth row of an id pairs with the nth present row of
  // that id (ids that repeat are told apart by their order): `head` holds each id's first present
  // row not taken yet, `next` the present row of the same id after it (`tail`: the last one of
  // each id, while they are chained).
  QHash<QString, int> head;
  head.reserve(present - same);
  std::vector<int> after(size_t(present), -1);
  std::vector<int> tail(size_t(present), -1);
  counts_.read += present - same + n - same;
  for (int i = same; i < present; ++i) {
    const QString id = source_->id(i);
    const auto it = head.constFind(id);
    if (it == head.constEnd()) {
      head.insert(id, i);
      tail[size_t(i)] = i;
    } else {
      after[size_t(tail[size_t(*it)])] = i;
      tail[size_t(*it)] = i;
    }
  }
  counts_.looked += n - same;
  for (int j = same; j < n; ++j) {
    const auto it = head.find(next.id(j));
    if (it == head.end() || *it < 0) continue;
    const int old = *it;
    from[size_t(j)] = old;
    *it = after[size_t(old)];
  }
  return from;
}

void LazyColumn::setRows(std::vector<Row> rows, const QString& styleKey) {
  std::vector<int> kinds;
  kinds.reserve(rows.size());
  for (const Row& row : rows) kinds.push_back(kindOf(row.kind));
  counts_.read += int(rows.size());
  setSource(std::make_unique<RowList>(std::move(rows), std::move(kinds)), styleKey);
}

void LazyColumn::setSource(std::unique_ptr<const Source> rows, const QString& styleKey) {
  const bool restyled = styleKey != styleKey_;
  const bool hadRows = source_ != nullptr;
  styleKey_ = styleKey;
  const Source& next = *rows;
  const int n = next.count();
  // Where each row the column knows (built, or measured once) goes: where the new rows say it
  // went; else, while each stays at its place with its id, there (the rest of the list is not
  // looked at); else every row pairs by its id.
  std::vector<int> known;
  known.reserve(measuredRows_.size() + built_.size());
  for (const int i : measuredRows_) known.push_back(i);
  for (const Built& b : built_) known.push_back(b.index);
  enum class Pairing { None, Told, InPlace, ById } pairing = source_ ? Pairing::Told : Pairing::None;
  QHash<int, int> told;
  if (pairing == Pairing::Told) {
    for (const int i : known) {
      ++counts_.read;
      const int j = next.indexOfRowOf(*source_, i);
      if (j == Source::kUnknown) {
        pairing = Pairing::InPlace;
        break;
      }
      told.insert(i, j < n ? j : -1);
    }
  }
  if (pairing == Pairing::InPlace) {
    for (const int i : known) {
      ++counts_.read;
      if (i >= n || next.id(i) != source_->id(i)) {
        pairing = Pairing::ById;
        break;
      }
    }
  }
  std::vector<int> to;  // present row -> its new index, when the rows pair by id
  if (pairing == Pairing::ById) {
    const std::vector<int> from = pairWithPresent(next);
    to.assign(size_t(count()), -1);
    for (int j = 0; j < n; ++j)
      if (from[size_t(j)] >= 0) to[size_t(from[size_t(j)])] = j;
  }
  const auto newIndex = [&](int i) {
    switch (pairing) {
      case Pairing::None:
        return -1;
      case Pairing::Told:
        return told.value(i, -1);
      case Pairing::InPlace:
        return i;
      case Pairing::ById:
        return to[size_t(i)];
    }
    return -1;
  };
  // Each row's last height stands for it until it is measured again.
  std::vector<int> heights(size_t(n), -1);
  std::vector<int> measured;
  measured.reserve(measuredRows_.size());
  for (const int i : measuredRows_) {
    const int j = newIndex(i);
    if (j < 0 || heights[size_t(j)] >= 0) continue;
    heights[size_t(j)] = heights_[size_t(i)];
    measured.push_back(j);
  }
  std::vector<int> kinds(static_cast<size_t>(n));
  next.kinds(kinds.data());
  // A built row keeps its widget while it shows the same; what is left of the old rows is gone
  // or shows something else, and the tap that changed it may still be running inside it, so it
  // goes on the event loop.
  std::vector<Built> built;
  built.reserve(built_.size());
  for (Built& b : built_) {
    if (!b.widget) continue;  // deleted from outside: built again when it is near
    const int j = newIndex(b.index);
    if (j >= 0 && !restyled && kinds[size_t(j)] == kinds_[size_t(b.index)]) {
      counts_.read += 1;
      if (next.revision(j) == b.revision && next.key(j) == b.key) {
        b.index = j;
        built.push_back(std::move(b));
        continue;
      }
    }
    release(b);
  }
  source_ = std::move(rows);
  kinds_ = std::move(kinds);
  heights_ = std::move(heights);
  measuredRows_ = std::move(measured);
  built_ = std::move(built);
  tops_.assign(size_t(n) + 1, 0);
  topsFrom_ = 0;
  if (!hadRows) endRows_ = n;
  place();
}

QWidget* LazyColumn::widgetAt(int index) const {
  const Built* b = builtAt(index);
  return b ? b->widget.data() : nullptr;
}

QString LazyColumn::idAt(int index) const {
  return index >= 0 && index < count() ? source_->id(index) : QString();
}

int LazyColumn::indexOf(const QString& id) const {
  for (int i = 0; i < count(); ++i) {
    if (source_->id(i) == id) return i;
  }
  return -1;
}

int LazyColumn::builtCount() const {
  int n = 0;
  for (const Built& b : built_) n += b.widget ? 1 : 0;
  return n;
}

int LazyColumn::heightForWidth(int) const { return total_; }

QSize LazyColumn::sizeHint() const { return QSize(minWidth_, total_); }

QSize LazyColumn::minimumSizeHint() const { return QSize(minWidth_, total_); }

int LazyColumn::heightOf(int index) const {
  const int h = heights_[size_t(index)];
  return h >= 0 ? h : kindHeights_[size_t(kinds_[size_t(index)])].estimate();
}

void LazyColumn::refreshTops() {
  const int n = count();
  if (tops_.size() != size_t(n) + 1) {
    tops_.assign(size_t(n) + 1, 0);
    topsFrom_ = 0;
  }
  // Unmeasured rows at their kind's estimate, read once for the pass.
  std::vector<int> estimates(kindHeights_.size());
  for (size_t k = 0; k < kindHeights_.size(); ++k) estimates[k] = kindHeights_[k].estimate();
  for (int i = std::max(0, topsFrom_); i < n; ++i) {
    const int h = heights_[size_t(i)];
    tops_[size_t(i) + 1] = tops_[size_t(i)] + (h >= 0 ? h : estimates[size_t(kinds_[size_t(i)])]) + spacing_;
  }
  topsFrom_ = n;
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
  Built* b = builtAt(index);
  if (b && !b->widget) {
    // Deleted from outside: built again.
    if (b != &built_.back()) *b = std::move(built_.back());
    built_.pop_back();
    b = nullptr;
  }
  if (!b) {
    QWidget* widget = source_->build(index);
    if (!widget) widget = new QWidget;
    ++counts_.built;
    widget->setParent(this);
    // Shown before it is measured: a box layout does not count a hidden widget.
    widget->setGeometry(0, tops_[size_t(index)], width_, std::max(0, heightOf(index)));
    widget->show();
    counts_.read += 1;
    built_.push_back(
        Built{index, widget, source_->id(index), source_->key(index), source_->revision(index), false});
    b = &built_.back();
  }
  if (b->measured) return false;
  const int h = measure(b->widget);
  b->measured = true;
  KindHeights& kind = kindHeights_[size_t(kinds_[size_t(index)])];
  const int estimate = kind.estimate();
  kind.sum += h;
  ++kind.count;
  // Unbuilt rows of its kind are counted anew from it.
  int& height = heights_[size_t(index)];
  if (height < 0) measuredRows_.push_back(index);
  const bool moved = h != height || kind.estimate() != estimate;
  height = h;
  if (moved) topsFrom_ = 0;
  return moved;
}

void LazyColumn::release(Built& built) {
  QWidget* widget = built.widget;
  built.widget = nullptr;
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
  if (count() == 0 || width <= 0 || !viewRect(&view)) {
    refreshTops();
    updateTotal();
    return;
  }
  if (width != width_) {
    // Heights hold for one width: each row is measured again as it is built or comes near.
    width_ = width;
    for (Built& b : built_) b.measured = false;
    for (KindHeights& k : kindHeights_) k = KindHeights{k.preset, 0, 0};
    topsFrom_ = 0;
  }
  refreshTops();
  watchBar();
  const int page = std::max(view.height(), kMinPage);
  // The row at the top of the screen stays where it is while rows above it find their heights;
  // when the column's end is on the screen (the reader went to the end), the end stays there
  // instead, whatever the last rows turn out to be.
  int anchor = -1;
  int anchorTop = 0;
  // Whether the screen shows the end is told from the column as laid out (its height: rows
  // measured since wait for the next layout), and so is how far the end moves: from there to
  // where the rows' tops put it, less what the screen already followed of it. The end is that of
  // the rows laid out then: rows added below them since (more of a list loaded) move nothing.
  const bool atEnd = view.top() > 0 && view.bottom() + 1 >= height();
  const int end = height() + endFollowed_;
  const auto endNow = [&] { return tops_[size_t(std::min(endRows_, count()))] - spacing_; };
  if (view.top() > 0 && !atEnd) {
    const auto [first, last] = rowsIn(view.top(), view.top());
    if (last >= first) {
      anchor = first;
      anchorTop = tops_[size_t(anchor)];
    }
  }
  // How far the anchor row (or the end) has moved down the column: the screen will follow it by
  // as much.
  const auto followed = [&] {
    if (atEnd) return endNow() - end;
    return anchor >= 0 ? tops_[size_t(anchor)] - anchorTop : 0;
  };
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
  if (atEnd) endFollowed_ += shift;
  const int keepTop = view.top() + shift - kKeepPages * page;
  const int keepBottom = view.bottom() + shift + kKeepPages * page;
  // Only the built rows are looked at: the rest has no widget to place or let go.
  size_t kept = 0;
  for (size_t k = 0; k < built_.size(); ++k) {
    Built& b = built_[k];
    if (!b.widget) continue;  // deleted from outside
    const int top = tops_[size_t(b.index)];
    const int h = heightOf(b.index);
    if ((top > keepBottom || top + h < keepTop) && !holdsInput(b.widget)) {
      release(b);
      continue;
    }
    const QRect to(0, top, width_, h);
    if (b.widget->geometry() != to) {
      b.widget->setGeometry(to);
      ++counts_.placed;
    }
    if (kept != k) built_[kept] = std::move(b);
    ++kept;
  }
  built_.resize(kept);
  updateTotal();
  if (shift != 0) scrollBy(shift);
}

void LazyColumn::updateTotal() {
  const int total = count() == 0 ? 0 : tops_.back() - spacing_;
  if (total == total_) return;
  total_ = total;
  updateGeometry();
}

void LazyColumn::watchBar() {
  QScrollBar* bar = verticalBar();
  if (bar == bar_) return;
  if (bar_) disconnect(bar_, nullptr, this, nullptr);
  bar_ = bar;
  pendingShift_ = 0;
  if (!bar) return;
  connect(bar, &QScrollBar::rangeChanged, this, [this](int, int max) {
    // The range changes before the value is held within it. A page laid out before the rows
    // found their heights may end above the reader's place for a moment (rows measured since
    // wait for the next layout): what the value loses to it is owed, as a shift is.
    if (bar_->value() > max) pendingShift_ += bar_->value() - max;
    // Until the page has grown by what the rows did, the rest of a shift waits for the range.
    if (pendingShift_ == 0) return;
    const int rest = pendingShift_;
    pendingShift_ = 0;
    scrollBy(rest);
  });
  // The reader moving the page settles what was owed: the page is where they put it.
  connect(bar, &QScrollBar::actionTriggered, this, [this] { pendingShift_ = 0; });
}

void LazyColumn::scrollBy(int pixels) {
  watchBar();
  QScrollBar* bar = bar_;
  if (!bar) return;
  // A shift still waiting for the range is owed as well: a placement meanwhile adds to it.
  const int target = bar->value() + pendingShift_ + pixels;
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
  if (event->size().height() != event->oldSize().height()) {
    endFollowed_ = 0;
    endRows_ = count();
  }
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
