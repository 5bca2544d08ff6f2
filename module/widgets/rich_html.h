// Post bodies from the service arrive as editor HTML, sometimes whole documents. RichHtml turns
// them into a flat list of styled blocks with a small scanner of its own (no HTML engine), and
// RichHtmlView draws the blocks as a column. Nothing in the view is a link: text is plain and
// images come only over http(s) through the shared loader.
#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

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

class RichHtmlView : public QWidget {
  Q_OBJECT
public:
  // Blocks drawn as widgets of their own, and pictures fetched, per body at most.
  static constexpr int kMaxBlockWidgets = 300;
  static constexpr int kMaxImages = 24;

  RichHtmlView(const QString& html, std::optional<QColor> textColour = {}, QWidget* parent = nullptr);

  void setHtml(const QString& html);
  QString html() const { return html_; }
  const QList<RichHtmlBlock>& blocks() const { return blocks_; }
  // Whether the view would ask the network for this image address (absolute http(s) only).
  static bool loadsImage(const QString& url);

private:
  void rebuild();
  QWidget* block(const RichHtmlBlock& b);

  QString html_;
  std::optional<QColor> textColour_;
  QList<RichHtmlBlock> blocks_;
};

// An image block: as wide as the column, as tall as the picture's aspect asks; nothing until
// it has loaded, and nothing at all when loading fails or the address is not http(s).
class RichImage : public QWidget {
  Q_OBJECT
public:
  static constexpr double kRadius = 14;
  static constexpr int kGap = 10;  // above and below the picture

  explicit RichImage(const QString& url, QWidget* parent = nullptr);
  void setImage(const QImage& image);  // null = failed
  bool requested() const { return requested_; }
  const QImage& image() const { return image_; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  // The device pixels the picture was last asked for at (its shown width; empty before).
  QSize askedSize() const { return picture_ ? picture_->asked() : QSize(); }

protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  QImage image_;
  bool requested_ = false;
  // Fetched once the column gives the picture its width, decoded at that width.
  std::unique_ptr<ShownPicture> picture_;
};

}  // namespace halvo::design
