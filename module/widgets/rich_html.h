// Post bodies from the service arrive as editor HTML, sometimes whole documents. RichHtml turns
// them into a flat list of styled blocks with a small scanner of its own (no HTML engine), and
// RichHtmlView draws the blocks as a column. Nothing in the view is a link: text is plain and
// images come only over http(s) through the shared loader.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

#include "design/ui_scale.h"
#include "widgets/lazy_column.h"
#include "widgets/network_image.h"

namespace halvo::design {

enum class RichBlockKind { heading, subheading, paragraph, quote, bullet, image, divider };

struct RichHtmlBlock {
  RichBlockKind kind = RichBlockKind::paragraph;
  QString text;
  QString url;
  bool bold = false;
  std::optional<QColor> colour;
  friend bool operator==(const RichHtmlBlock&, const RichHtmlBlock&) = default;
};

// The style context of one open element.
struct Ctx {
  QString tag = QStringLiteral("div");
  std::optional<double> fontSize;
  bool bold = false;
  std::optional<QColor> colour;
  bool quote = false;
  std::optional<double> height;

  // `tagText` is the element name in lower case followed by its attributes.
  static Ctx fromAttrs(const QString& tagText, const Ctx* parent);
  static std::optional<QColor> parseColor(const QString& text);
};

class RichHtml {
public:
  // Open elements kept at once; a deeper push drops the outermost.
  static constexpr int kMaxDepth = 64;
  // Longer bodies are cut here before anything reads them, so a hostile body costs a bounded
  // amount of work.
  static constexpr int kMaxLength = 200000;

  static QList<RichHtmlBlock> parse(const QString& html);
  static QString stripTags(const QString& html);

  // The steps of parse, public for the tests.
  static QList<RichHtmlBlock> parsePrivate(const QString& html);
  static RichBlockKind kindOf(const Ctx& ctx);
  static QList<RichHtmlBlock> merge(const QList<RichHtmlBlock>& blocks);
  static QString unescape(const QString& text);
  // The tag and text tokens of `html`, in document order.
  struct Token {
    QString text;
    bool tag;
  };
  static QList<Token> scan(const QString& html);
  static QStringList tokens(const QString& html);
};

class RichImage;

// A block's text too long to lay out at once (a body of one paragraph of 100,000 short lines):
// cut at line ends into chunks of about kChunkChars characters, each a text of its own in a lazy
// column, so showing it and scrolling lay out and draw the chunks near the screen only; the
// others are counted at the height the laid-out ones have, and the reader's place is kept when a
// chunk turns out taller or shorter. The lines are those the whole text would wrap into: a line
// end never falls inside a line, and each line wraps on its own.
class RichLongText : public LazyColumn {
  Q_OBJECT
public:
  static constexpr int kChunkChars = 2000;

  RichLongText(const QString& text, const TextStyle& style, bool themed, QWidget* parent = nullptr);
  const QString& text() const { return text_; }

  // How many chunks a text of `length` characters is cut into (some may be empty: a line longer
  // than a chunk is whole in the chunk where it starts).
  static int chunksOf(qsizetype length);
  // Chunk `index` of `text`: from the start of the first line beginning at or after
  // index * kChunkChars (the text's start for the first) to the line end before the next
  // chunk's, which neither takes. Found near its place: the rest of the text is not read.
  // None when no line starts in it.
  static std::optional<QStringView> chunk(const QString& text, int index);

private:
  QString text_;
};

class RichHtmlView : public QWidget {
  Q_OBJECT
public:
  // Blocks drawn as widgets of their own, and pictures fetched, per body at most.
  static constexpr int kMaxBlockWidgets = 300;
  static constexpr int kMaxImages = 24;
  // A picture is fetched and decoded once it comes within this many screens of what is shown
  // (the scroll area's viewport around the view, else its window), and lets go of its pixels
  // when it is further than kFarScreens away; between the two it keeps what it has.
  static constexpr int kNearScreens = 1;
  static constexpr int kFarScreens = 3;

  // A body longer than this is read on a worker thread, whatever its length costs to read; the
  // view is empty until it is read (a frame or so at the longest) and built then.
  static constexpr int kReadOnCallerChars = 16000;

  RichHtmlView(const QString& html, std::optional<QColor> textColour = {}, QWidget* parent = nullptr);

  void setHtml(const QString& html);
  QString html() const { return html_; }
  // The body's blocks, once it is read.
  const QList<RichHtmlBlock>& blocks() const { return blocks_; }
  // Whether the body is still being read on a worker.
  bool reading() const { return reading_; }
  // The blocks the view builds of a body's blocks: at most kMaxBlockWidgets (the text of those
  // past them joined into one last paragraph) and kMaxImages pictures.
  static QList<RichHtmlBlock> shownOf(const QList<RichHtmlBlock>& blocks);
  // Whether the view would ask the network for this image address (absolute http(s) only).
  static bool loadsImage(const QString& url);
  // Looks again, soon, at which pictures are near the screen (a picture's size changed, the
  // view moved or was scrolled).
  void scheduleNear();

signals:
  // The body was read and its blocks built.
  void built();

protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

private:
  void rebuild();
  void build(QList<RichHtmlBlock> blocks, const QList<RichHtmlBlock>& shown);
  QWidget* block(const RichHtmlBlock& b);
  void updateNear();
  void watchScrolling();

  QString html_;
  std::optional<QColor> textColour_;
  QList<RichHtmlBlock> blocks_;
  QList<RichImage*> images_;
  // Each rebuild's number: a reading that finishes after another began is dropped.
  quint64 generation_ = 0;
  bool reading_ = false;
  bool nearPending_ = false;
  // The scroll area the view is shown in, whose scrolling brings pictures near.
  QPointer<QWidget> watched_;
  QList<QMetaObject::Connection> watching_;
};

// An image block: as wide as the column, as tall as the picture's aspect asks. Until its size is
// known it holds a faint band of 3:4 of its width; a picture that came but cannot be shown (too
// large to decode within the bound, or broken) leaves a mark in its place; an address that is
// not http(s), or a picture the server does not give, shows nothing at all. Its view says when
// it is near the screen (fetched and decoded then) and when it is far (its pixels let go, its
// size kept, so nothing around it moves).
class RichImage : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRadius = 14;
  static constexpr int kGap = 10;  // above and below the picture
  static constexpr int kMarkHeight = 64;
  // The tallest a picture is shown (logical pixels, gaps apart): a sliver of extreme proportions
  // (1 × 30,000 px) at the column's width would make the post hundreds of screens long, and its
  // height would pass what an int holds. Beyond it the picture shows its top, cut.
  static constexpr int kMaxShownHeight = 32000;
  enum class State { waiting, loading, shown, released, marked, missing };

  explicit RichImage(const QString& url, QWidget* parent = nullptr);
  void setNear(bool near);
  // Lets go of the decoded pixels, keeping the picture's size.
  void release();
  bool requested() const { return requested_; }
  const QImage& image() const { return image_; }
  State state() const { return state_; }
  // The picture's own size, once known (kept after the pixels are let go).
  QSize pictureSize() const { return natural_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // The device pixels the picture was last asked for at (its shown width; empty before).
  QSize askedSize() const { return picture_ ? picture_->asked() : QSize(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void fit();
  void loaded(const LoadedPicture& picture);
  void setState(State state);

  QImage image_;
  QSize natural_;
  State state_ = State::waiting;
  bool requested_ = false;
  bool near_ = false;
  // Fetched once the picture is near the screen and has its width, decoded at that width.
  std::unique_ptr<ShownPicture> picture_;
};

}  // namespace halvo::design
