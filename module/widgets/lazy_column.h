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
// The rows come either as a list of Row values (a page with a few hundred records) or as a Source
// the column asks row by row (a page of thousands): then a change hands the column one object,
// and what the column looks at is the rows it has built and those whose heights it measured, so
// a reload or a switch of what a list shows costs the rows near the screen, not the list's length.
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
#include <memory>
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

  // The rows as the column asks for them, one at a time. Row i's id, key and revision mean what
  // Row's do; the column asks for the key and revision only of rows it has built, and for the
  // id of rows it has built or measured (and of every row once, when they moved).
  class Source {
  public:
    virtual ~Source() = default;
    virtual int count() const = 0;
    virtual QString id(int index) const = 0;
    virtual QString key(int /*index*/) const { return QString(); }
    virtual quint64 revision(int /*index*/) const { return 0; }
    // Row i's kind, as kindOf gave it.
    virtual int kind(int index) const = 0;
    // Every row's kind, into `out` (count() of them).
    virtual void kinds(int* out) const {
      for (int i = 0; i < count(); ++i) out[i] = kind(i);
    }
    virtual QWidget* build(int index) const = 0;
    // Where row `index` of `before` (the rows the column showed until now) is among these rows:
    // its index, -1 when it is gone, or kUnknown to let the column pair the rows by their ids. A
    // source that shows the same records as `before` in another order (another view of one list)
    // knows this without looking at the other rows.
    static constexpr int kUnknown = -2;
    virtual int indexOfRowOf(const Source& /*before*/, int /*index*/) const { return kUnknown; }
  };

  // What the column has done since it was made (tests and benchmarks count these).
  struct Counts {
    int built = 0;     // row widgets made
    int measured = 0;  // rows asked for their height
    int placed = 0;    // rows moved or resized
    int released = 0;  // row widgets let go because they were far from the screen
    int looked = 0;    // rows of a change paired with the present ones by looking their id up
                       // (those past the first id that is not where it was)
    int read = 0;      // rows whose id, key or revision the column was handed or asked for: each
                       // row of a list of Row values, the rows of a Source it asked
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
  // The rows as a Source the column keeps and asks.
  void setSource(std::unique_ptr<const Source> rows, const QString& styleKey = QString());
  // The height counted for unbuilt rows of `kind` until one is measured.
  void setEstimate(const QString& kind, int height);
  // The number a Source gives for rows of this kind.
  int kindOf(const QString& kind);

  int count() const { return int(kinds_.size()); }
  // The widget of row `index`, or null while it is not built.
  QWidget* widgetAt(int index) const;
  // The id of row `index`.
  QString idAt(int index) const;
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
  // A row with a widget: which row it is, and what it was built from.
  struct Built {
    int index = 0;
    QPointer<QWidget> widget;
    QString id;
    QString key;
    quint64 revision = 0;
    bool measured = false;  // its height holds for the column's present width
  };
  struct KindHeights {
    int preset = kDefaultEstimate;
    qint64 sum = 0;
    int count = 0;
    int estimate() const { return count > 0 ? int(sum / count) : preset; }
  };
  class RowList;

  // Builds the rows near the view, releases the far ones and places what is built.
  void place();
  void placeOnce();
  // Asks for a placement on the event loop (an ancestor moved or was resized).
  void placeSoon();
  int heightOf(int index) const;
  // Row tops from the first stale one on.
  void refreshTops();
  // Builds and measures row `index` if it needs it; says whether its height changed.
  bool realise(int index);
  int measure(QWidget* widget);
  void release(Built& built);
  bool holdsInput(const QWidget* widget) const;
  // For each row of `next`, the index of the present row it takes the place of, or -1.
  std::vector<int> pairWithPresent(const Source& next);
  Built* builtAt(int index);
  const Built* builtAt(int index) const;
  // The first and last rows overlapping [top, bottom] (last < first when none).
  std::pair<int, int> rowsIn(int top, int bottom) const;
  // The part of the column the screen shows, in its own coordinates: the clip of the viewports
  // and the window it lies in (valid only while the column is shown).
  bool viewRect(QRect* view) const;
  QScrollBar* verticalBar() const;
  void scrollBy(int pixels);
  // Follows the scroll area's bar the column lies in (its range's changes).
  void watchBar();
  void watchAncestors();
  void updateTotal();

  int spacing_;
  std::unique_ptr<const Source> source_;
  std::vector<int> kinds_;         // each row's kind
  std::vector<int> heights_;       // each row's height when it was last measured; -1: never
  std::vector<int> measuredRows_;  // the rows whose heights_ are set
  std::vector<Built> built_;       // the rows with a widget, in no order
  std::vector<int> tops_;          // tops_[i]: the top of row i; tops_[count]: the total plus one spacing
  int topsFrom_ = 0;               // tops_ from this index on are stale
  std::vector<KindHeights> kindHeights_;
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
  // How far the screen followed the column's end since its height last changed, and how many
  // rows that end closes.
  int endFollowed_ = 0;
  int endRows_ = 0;
  Counts counts_;
  std::vector<QPointer<QWidget>> watched_;
  QPointer<QScrollBar> bar_;
};

}  // namespace halvo
