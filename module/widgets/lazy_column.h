// A list's column of rows that builds the rows near the screen only and lays them out itself.
//
// A page's list used to put one widget per item into a box layout: every change built every row
// again, and every layout pass asked every row for its height (QBoxLayout's height-for-width), so
// showing, ticking or reloading a long list cost in proportion to its length, and the rows
// scrolled past stayed built. A LazyColumn holds the list as rows with an identity and a key of
// what each shows. It builds the rows within a page's height of the scroll area's viewport it
// lies in, releases those more than three pages away, keeps every row whose identity and key a
// change leaves as they were (with its widget and its height), and places the built rows itself:
// a change, a scroll step or a reload measures and lays out the rows it builds, never the list.
//
// Rows not built yet are counted at the height they had when last built, or at their kind's
// measured height (rows of one kind are alike: a letter card, a group header); when a row above
// the screen turns out taller or shorter than it was counted, the scroll position moves with it,
// so what the reader looks at stays where it is. A row holding the keyboard focus is never
// released. Rows are as wide as the column and lie `spacing` apart, as in a QVBoxLayout.
#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QScrollBar;

namespace halvo {

class LazyColumn : public QWidget {
  Q_OBJECT
public:
  struct Row {
    // Who the row is (a record's id): it keeps its widget across changes while `key` stays. Ids
    // that repeat in one list are told apart by their order.
    QString id;
    // What the row shows: another key builds it again when it is near the screen.
    QString key;
    // Rows of a kind have about the same height; an unbuilt row is counted at its kind's.
    QString kind;
    // Makes the row's widget (the column takes it); called when the row comes near the screen.
    std::function<QWidget*()> build;
    // What the row shows, as a number the page makes cheaply (a hash of the record's fields, a
    // revision): compared along with `key`, so either may stay empty.
    quint64 revision = 0;
  };

  // What the column has done since it was made (tests and benchmarks count these).
  struct Counts {
    int built = 0;     // row widgets made
    int measured = 0;  // rows asked for their height
    int placed = 0;    // rows moved or resized
    int released = 0;  // row widgets let go because they were far from the screen
    int looked = 0;    // rows of a change paired with the present ones by looking their id up
                       // (those past the first id that is not where it was)
  };

  // The height counted for a row of a kind before one of its kind is measured.
  static constexpr int kDefaultEstimate = 80;
  // Rows are built this far around the viewport (in its heights, at least kMinPage pixels), and
  // released beyond kKeepPages of them.
  static constexpr int kMinPage = 240;
  static constexpr int kKeepPages = 3;

  explicit LazyColumn(int spacing = 0, QWidget* parent = nullptr);
  ~LazyColumn() override;

  // The rows, top to bottom. `styleKey` names the look the rows were built for (a palette): when
  // it changes every built row is built again, the heights are kept.
  void setRows(std::vector<Row> rows, const QString& styleKey = QString());
  // The height counted for unbuilt rows of `kind` until one is measured.
  void setEstimate(const QString& kind, int height);

  int count() const { return int(slots_.size()); }
  // The widget of row `index`, or null while it is not built.
  QWidget* widgetAt(int index) const;
  // The index of the row with this id (the first, when ids repeat), or -1.
  int indexOf(const QString& id) const;
  // How many rows are built now.
  int builtCount() const;
  const Counts& counts() const { return counts_; }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

protected:
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Slot {
    Row row;
    QPointer<QWidget> widget;
    int height = -1;        // the row's own height when it was last measured; -1: never
    bool measured = false;  // `height` holds for the column's present width
    int kind = 0;
  };
  struct KindHeights {
    int preset = kDefaultEstimate;
    qint64 sum = 0;
    int count = 0;
    int estimate() const { return count > 0 ? int(sum / count) : preset; }
  };

  // Builds the rows near the view, releases the far ones and places what is built.
  void place();
  void placeOnce();
  // Asks for a placement on the event loop (an ancestor moved or was resized).
  void placeSoon();
  int heightOf(const Slot& slot) const;
  // Row tops from the first stale one on.
  void refreshTops();
  // Builds and measures row `index` if it needs it; says whether its height changed.
  bool realise(int index);
  int measure(QWidget* widget);
  void release(Slot& slot);
  bool holdsInput(const QWidget* widget) const;
  int kindOf(const QString& kind);
  // For each of `rows`, the index of the present row it takes the place of, or -1.
  std::vector<int> pairWithSlots(const std::vector<Row>& rows);
  // The first and last rows overlapping [top, bottom] (last < first when none).
  std::pair<int, int> rowsIn(int top, int bottom) const;
  // The part of the column the screen shows, in its own coordinates: the clip of the viewports
  // and the window it lies in (valid only while the column is shown).
  bool viewRect(QRect* view) const;
  QScrollBar* verticalBar() const;
  void scrollBy(int pixels);
  void watchAncestors();
  void updateTotal();

  int spacing_;
  std::vector<Slot> slots_;
  std::vector<Slot> spare_;  // emptied storage of the rows before the last change
  std::vector<int> tops_;    // tops_[i]: the top of row i; tops_[count]: the total plus one spacing
  int topsFrom_ = 0;         // tops_ from this index on are stale
  std::vector<KindHeights> kinds_;
  QHash<QString, int> kindIndex_;
  QString lastKind_;  // the kind asked for last and its index: rows of a kind come in runs
  int lastKindIndex_ = -1;
  QString styleKey_;
  int width_ = -1;
  int total_ = 0;
  int minWidth_ = 0;
  bool placing_ = false;
  bool again_ = false;
  bool queued_ = false;
  int pendingShift_ = 0;
  Counts counts_;
  std::vector<QPointer<QWidget>> watched_;
  QPointer<QScrollBar> bar_;
};

}  // namespace halvo
