#include "widgets/rich_html.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollBar>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "design/app_theme.h"
#include "design/dq.h"
#include "design/paper_text.h"
#include "widgets/network_image.h"

namespace halvo::design {

namespace {

const QStringList& voidElements() {
  static const QStringList names{"meta", "link",  "input", "source", "area", "base",
                                 "col",  "embed", "param", "track",  "wbr"};
  return names;
}

// Removal of whole elements by hand rather than with lazy regular expressions: the same
// leftmost, non-overlapping matches, but linear even when a hostile body opens thousands of
// elements it never closes.
//
// `open` starts a match; when `openEndsAtGt` the match continues to the next ">" first; then it
// runs to the first `close` after that. A start without its end ends the search, since no later
// start can find an end either.
QString removeElements(const QString& text, const QString& open, bool openEndsAtGt, const QString& close) {
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  while (pos < text.size()) {
    const qsizetype s = text.indexOf(open, pos, Qt::CaseInsensitive);
    if (s < 0) break;
    qsizetype from = s + open.size();
    if (openEndsAtGt) {
      const qsizetype gt = text.indexOf(QLatin1Char('>'), from);
      if (gt < 0) break;
      from = gt + 1;
    }
    const qsizetype e = close.isEmpty() ? from : text.indexOf(close, from, Qt::CaseInsensitive);
    if (e < 0) break;
    out += QStringView(text).mid(pos, s - pos);
    pos = e + close.size();
  }
  out += QStringView(text).mid(pos);
  return out;
}

bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// "<(meta|link)\b[^>]*>", letter case ignored.
QString removeMetaAndLink(const QString& text) {
  QString out;
  out.reserve(text.size());
  qsizetype pos = 0;
  qsizetype scan = 0;
  while (scan < text.size()) {
    const qsizetype s = text.indexOf(QLatin1Char('<'), scan);
    if (s < 0) break;
    const QStringView rest = QStringView(text).mid(s + 1);
    const bool named = rest.startsWith(QLatin1String("meta"), Qt::CaseInsensitive) ||
                       rest.startsWith(QLatin1String("link"), Qt::CaseInsensitive);
    if (!named || (rest.size() > 4 && isWordChar(rest.at(4)))) {
      scan = s + 1;
      continue;
    }
    const qsizetype gt = text.indexOf(QLatin1Char('>'), s + 5);
    if (gt < 0) break;
    out += QStringView(text).mid(pos, s - pos);
    pos = scan = gt + 1;
  }
  out += QStringView(text).mid(pos);
  return out;
}

QString removeStyleAndScript(const QString& text) {
  return removeElements(removeElements(text, QStringLiteral("<style"), true, QStringLiteral("</style>")),
                        QStringLiteral("<script"), false, QStringLiteral("</script>"));
}

QString capped(const QString& html) {
  return html.size() > RichHtml::kMaxLength ? html.left(RichHtml::kMaxLength) : html;
}

}  // namespace

std::optional<QColor> Ctx::parseColor(const QString& text) {
  QString s = text;
  if (s.startsWith(QLatin1Char('#'))) s.remove(0, 1);
  if (s.size() == 3) {
    QString d;
    for (QChar c : s) d += QString(2, c);
    s = d;
  } else if (s.size() == 8) {
    s = s.mid(2);
  }
  static const QRegularExpression hex6(QStringLiteral("^[0-9a-fA-F]{6}$"));
  if (!hex6.match(s).hasMatch()) return std::nullopt;
  return QColor::fromRgb(QRgb(0xFF000000u | s.toUInt(nullptr, 16)));
}

Ctx Ctx::fromAttrs(const QString& tagText, const Ctx* parent) {
  static const QRegularExpression styleRe(QStringLiteral("style\\s*=\\s*[\"']([^\"']*)[\"']"));
  static const QRegularExpression fontSizeRe(QStringLiteral("font-size\\s*:\\s*([\\d.]+)px"));
  static const QRegularExpression weightRe(QStringLiteral("font-weight\\s*:\\s*([a-zA-Z0-9]+)"));
  static const QRegularExpression colourRe(
      QStringLiteral("(?<!background-)color\\s*:\\s*(#[0-9a-fA-F]{3,8})"));
  static const QRegularExpression heightRe(QStringLiteral("height\\s*:\\s*([\\d.]+)px"));
  static const QRegularExpression wordRe(QStringLiteral("^\\s*(\\S+)"));

  const Ctx base = parent ? *parent : Ctx();
  Ctx c = base;
  const auto sm = styleRe.match(tagText);
  const QString style = sm.hasMatch() ? sm.captured(1) : QString();
  const auto wm = wordRe.match(tagText);
  c.tag = wm.hasMatch() ? wm.captured(1).toLower() : QStringLiteral("div");

  if (const auto m = fontSizeRe.match(style); m.hasMatch()) {
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    if (ok) c.fontSize = v;
  }
  if (const auto m = weightRe.match(style); m.hasMatch()) {
    const QString v = m.captured(1);
    if (v == QLatin1String("bold") || v == QLatin1String("bolder")) {
      c.bold = true;
    } else {
      bool ok = false;
      const qlonglong n = v.toLongLong(&ok);
      c.bold = ok && n > 599;
    }
  }
  if (const auto m = colourRe.match(style); m.hasMatch()) c.colour = parseColor(m.captured(1));
  c.quote = base.quote || style.contains(QLatin1String("border-left")) ||
            tagText.contains(QLatin1String("blockquote"));
  if (const auto m = heightRe.match(style); m.hasMatch()) {
    bool ok = false;
    const double v = m.captured(1).toDouble(&ok);
    c.height = ok ? std::optional<double>(v) : std::nullopt;
  }
  return c;
}

QString RichHtml::unescape(const QString& text) {
  QString s = text;
  s.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  s.replace(QLatin1String("&lt;"), QLatin1String("<"));
  s.replace(QLatin1String("&gt;"), QLatin1String(">"));
  s.replace(QLatin1String("&quot;"), QLatin1String("\""));
  s.replace(QLatin1String("&#39;"), QLatin1String("'"));
  s.replace(QLatin1String("&apos;"), QLatin1String("'"));
  s.replace(QLatin1String("&mdash;"), QStringLiteral("—"));
  s.replace(QLatin1String("&hellip;"), QStringLiteral("…"));
  s.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return s;
}

QString RichHtml::stripTags(const QString& html) {
  static const QRegularExpression space(QStringLiteral("\\s+"));
  QString s = removeStyleAndScript(capped(html));
  QString out;
  out.reserve(s.size());
  for (const RichHtml::Token& t : RichHtml::scan(s)) out += t.tag ? QStringLiteral(" ") : t.text;
  out.replace(QLatin1String("&nbsp;"), QLatin1String(" "));
  out = unescape(out);
  out.replace(space, QStringLiteral(" "));
  return out.trimmed();
}

QList<RichHtml::Token> RichHtml::scan(const QString& html) {
  // A tag is "<" + at least one character other than ">" + ">"; the text between is a token too.
  QList<Token> out;
  qsizetype pos = 0;
  qsizetype scan = 0;
  while (scan < html.size()) {
    const qsizetype s = html.indexOf(QLatin1Char('<'), scan);
    if (s < 0) break;
    const qsizetype e = html.indexOf(QLatin1Char('>'), s + 1);
    if (e < 0) break;
    if (e == s + 1) {
      scan = s + 1;
      continue;
    }
    if (s > pos) out << Token{html.mid(pos, s - pos), false};
    out << Token{html.mid(s, e - s + 1), true};
    pos = scan = e + 1;
  }
  if (pos < html.size()) out << Token{html.mid(pos), false};
  return out;
}

QStringList RichHtml::tokens(const QString& html) {
  QStringList out;
  for (const Token& t : scan(html)) out << t.text;
  return out;
}

RichBlockKind RichHtml::kindOf(const Ctx& ctx) {
  if (ctx.tag == QLatin1String("li")) return RichBlockKind::bullet;
  if (ctx.quote) return RichBlockKind::quote;
  if (ctx.fontSize && *ctx.fontSize >= 24) return RichBlockKind::heading;
  if (ctx.fontSize && *ctx.fontSize >= 18) return RichBlockKind::subheading;
  if (ctx.tag == QLatin1String("h1")) return RichBlockKind::heading;
  if (ctx.tag == QLatin1String("h2") || ctx.tag == QLatin1String("h3")) return RichBlockKind::subheading;
  return RichBlockKind::paragraph;
}

QList<RichHtmlBlock> RichHtml::parsePrivate(const QString& input) {
  static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
  static const QRegularExpression tagRe(QStringLiteral("^<\\s*(/?)\\s*([a-zA-Z0-9]+)([^>]*?)/?>"));
  static const QRegularExpression srcRe(QStringLiteral("src\\s*=\\s*[\"']([^\"']+)[\"']"));

  QString html = removeStyleAndScript(input);
  html = removeElements(html, QStringLiteral("<!--"), false, QStringLiteral("-->"));
  html = removeElements(html, QStringLiteral("<!doctype"), true, QString());
  html = removeElements(html, QStringLiteral("<title"), false, QStringLiteral("</title>"));
  html = removeMetaAndLink(html);

  // The body's inner text, when the text is a whole document.
  if (const qsizetype b = html.indexOf(QLatin1String("<body"), 0, Qt::CaseInsensitive); b >= 0) {
    const qsizetype gt = html.indexOf(QLatin1Char('>'), b + 5);
    const qsizetype end = gt < 0 ? -1 : html.indexOf(QLatin1String("</body>"), gt + 1, Qt::CaseInsensitive);
    if (end >= 0) html = html.mid(gt + 1, end - gt - 1);
  }

  QList<RichHtmlBlock> blocks;
  QList<Ctx> stack;
  const Ctx top;
  for (const QString& token : tokens(html)) {
    if (!token.startsWith(QLatin1Char('<'))) {
      QString text = unescape(token);
      text.replace(blanks, QStringLiteral(" "));
      text = text.trimmed();
      if (text.isEmpty()) continue;
      const Ctx& ctx = stack.isEmpty() ? top : stack.last();
      blocks << RichHtmlBlock{kindOf(ctx), text, QString(), ctx.bold, ctx.colour};
      continue;
    }
    const auto m = tagRe.match(token);
    if (!m.hasMatch()) continue;
    const bool closing = m.captured(1) == QLatin1String("/");
    const QString name = m.captured(2).toLower();
    const QString attrs = m.captured(3);
    if (name == QLatin1String("br")) {
      blocks << RichHtmlBlock{RichBlockKind::paragraph, QStringLiteral("\n"), QString(), false, std::nullopt};
      continue;
    }
    if (name == QLatin1String("img")) {
      if (const auto src = srcRe.match(attrs); src.hasMatch())
        blocks << RichHtmlBlock{RichBlockKind::image, QString(), src.captured(1), false, std::nullopt};
      continue;
    }
    if (closing) {
      if (!stack.isEmpty()) stack.removeLast();
      continue;
    }
    const Ctx ctx = Ctx::fromAttrs(name + attrs, stack.isEmpty() ? nullptr : &stack.last());
    const bool thinDiv =
        name == QLatin1String("div") &&
        ((ctx.height && *ctx.height <= 3) || (attrs.contains(QLatin1String("border-top")) && !ctx.height));
    if (thinDiv || name == QLatin1String("hr")) {
      blocks << RichHtmlBlock{RichBlockKind::divider, QString(), QString(), false, std::nullopt};
    } else if (!voidElements().contains(name)) {
      if (stack.size() >= RichHtml::kMaxDepth) stack.removeFirst();
      stack << ctx;
    }
  }
  return blocks;
}

QList<RichHtmlBlock> RichHtml::merge(const QList<RichHtmlBlock>& blocks) {
  QList<RichHtmlBlock> kept;
  for (const RichHtmlBlock& b : blocks) {
    if (b.kind == RichBlockKind::paragraph && b.text.trimmed().isEmpty()) continue;
    if (b.kind == RichBlockKind::divider && (kept.isEmpty() || kept.last().kind == RichBlockKind::divider))
      continue;
    kept << b;
  }
  while (!kept.isEmpty() && kept.last().kind == RichBlockKind::divider) kept.removeLast();
  return kept;
}

QList<RichHtmlBlock> RichHtml::parse(const QString& html) {
  const QString text = capped(html).trimmed();
  if (text.isEmpty()) return {};
  const QList<RichHtmlBlock> scanned = parsePrivate(text);
  if (!scanned.isEmpty()) return merge(scanned);
  const QString plain = stripTags(text);
  if (plain.isEmpty()) return {};
  return {RichHtmlBlock{RichBlockKind::paragraph, plain, QString(), false, std::nullopt}};
}

// ---- the view ----

bool RichHtmlView::loadsImage(const QString& url) {
  const QUrl u(url, QUrl::StrictMode);
  if (!u.isValid() || u.host().isEmpty()) return false;
  const QString scheme = u.scheme().toLower();
  return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
         NetworkImageLoader::acceptable(u);
}

RichImage::RichImage(const QString& url, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  if (!RichHtmlView::loadsImage(url)) {
    state_ = State::missing;
    hide();
    return;
  }
  requested_ = true;
  picture_ = std::make_unique<ShownPicture>(QUrl(url));
}

void RichImage::setNear(bool near) {
  if (near_ == near) return;
  near_ = near;
  if (near_) fit();
}

void RichImage::fit() {
  if (!near_ || !picture_ || width() <= 0) return;
  if (state_ != State::waiting && state_ != State::released && state_ != State::shown) return;
  picture_->fit(QSize(int(std::ceil(width() * devicePixelRatioF())), 1),
                [this](const LoadedPicture& picture) { loaded(picture); });
  if (picture_->loading() && state_ != State::shown) setState(State::loading);
}

void RichImage::release() {
  if (!picture_ || (state_ != State::shown && state_ != State::loading)) return;
  near_ = false;
  picture_->release();
  image_ = QImage();
  setState(natural_.isValid() ? State::released : State::waiting);
}

void RichImage::loaded(const LoadedPicture& picture) {
  if (picture.size.isValid() && !picture.size.isEmpty()) natural_ = picture.size;
  if (!picture.image.isNull()) {
    image_ = picture.image;
    if (!natural_.isValid()) natural_ = image_.size();
    setState(State::shown);
  } else {
    image_ = QImage();
    setState(picture.arrived ? State::marked : State::missing);
  }
}

void RichImage::setState(State state) {
  state_ = state;
  setVisible(state_ != State::missing);
  updateGeometry();
  update();
}

void RichImage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  fit();
  if (auto* view = qobject_cast<RichHtmlView*>(parentWidget())) view->scheduleNear();
}

int RichImage::heightForWidth(int width) const {
  switch (state_) {
    case State::missing:
      return 0;
    case State::marked:
      return kMarkHeight + 2 * kGap;
    default:
      break;
  }
  const QSize size = natural_.isValid() && !natural_.isEmpty() ? natural_ : image_.size();
  const double shown = size.isEmpty() ? width * 0.75 : double(width) * size.height() / size.width();
  return static_cast<int>(std::lround(std::clamp(shown, 0.0, double(kMaxShownHeight)))) + 2 * kGap;
}

QSize RichImage::sizeHint() const {
  return QSize(image_.isNull() ? 0 : image_.width(), heightForWidth(width()));
}

void RichImage::paintEvent(QPaintEvent*) {
  if (state_ == State::missing) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRectF box = QRectF(rect()).adjusted(0, kGap, 0, -kGap);
  const DPalette pal = DQ::read(this);
  if (state_ == State::marked) {
    // Where a picture came but cannot be shown: a sunken band with a thin border and a word.
    p.setPen(QPen(pal.hairline, 1));
    p.setBrush(pal.sunken);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(pal.textRole(PaletteRole::InkSoft));
    p.drawText(box, Qt::AlignCenter, QStringLiteral("图片无法显示"));
    return;
  }
  QPainterPath clip;
  clip.addRoundedRect(box, kRadius, kRadius);
  p.setClipPath(clip);
  if (image_.isNull()) {
    // Not decoded yet, or let go while far from the screen: a faint band of the picture's size.
    p.fillPath(clip, pal.sunken);
    return;
  }
  const QSizeF s = QSizeF(image_.size()).scaled(box.size(), Qt::KeepAspectRatioByExpanding);
  // A picture taller than it may be shown shows its top; otherwise it fills the box, centred.
  const double top = s.height() > box.height() + 1 ? box.top() : box.center().y() - s.height() / 2;
  p.drawImage(QRectF(QPointF(box.center().x() - s.width() / 2, top), s), image_);
}

namespace {

// Block text: a fixed colour when the block or the view names one, else the text colour of
// the theme above it, read when painting so a theme change recolours it. A fixed colour (the
// writer's own) is kept where it reads on the page, else moved just far enough that it does.
class RichText : public PaperText {
public:
  RichText(const QString& text, const TextStyle& style, bool themed)
      : PaperText(text, style), themed_(themed) {
    setWrap(true);
    if (!themed) setTone(style.colour);
  }

protected:
  void paintEvent(QPaintEvent* event) override {
    if (themed_) {
      const QColor ink = ThemeScope::of(this).scheme.color(QPalette::Text);
      if (style().colour != ink) {
        TextStyle s = style();
        s.colour = ink;
        setStyle(s);
      }
    }
    PaperText::paintEvent(event);
  }

private:
  bool themed_;
};

// The quote's box: a tint of the primary colour, a 4 px bar on its left, round on the right.
class QuoteBox : public QWidget {
public:
  QuoteBox(QWidget* child, QWidget* parent) : QWidget(parent) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(14, 12, 14, 12);
    l->addWidget(child);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    const QColor primary = ThemeScope::of(this).primary;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    const double rad = 12;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - rad, r.top());
    path.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
    path.lineTo(r.right(), r.bottom() - rad);
    path.arcTo(QRectF(r.right() - 2 * rad, r.bottom() - 2 * rad, 2 * rad, 2 * rad), 0, -90);
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    QColor fill = primary;
    fill.setAlphaF(0.07f);
    p.fillPath(path, fill);
    p.fillRect(QRectF(r.left(), r.top(), 4, r.height()), primary);
  }
};

class BulletDot : public QWidget {
public:
  explicit BulletDot(QWidget* parent) : QWidget(parent) { setFixedSize(5, 12); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(ThemeScope::of(this).primary);
    p.drawEllipse(QRectF(0, 7, 5, 5));
  }
};

class DividerLine : public QWidget {
public:
  explicit DividerLine(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ThemeScope::of(this).divider); }
};

// The chunks of a long text, as its lazy column asks for them.
class TextChunks : public LazyColumn::Source {
public:
  TextChunks(const QString& text, const TextStyle& style, bool themed, int kind, int lastKind)
      : text_(text), style_(style), themed_(themed), kind_(kind), lastKind_(lastKind),
        count_(RichLongText::chunksOf(text.size())) {}
  int count() const override { return count_; }
  QString id(int index) const override { return QString::number(index); }
  int kind(int index) const override { return index == count_ - 1 ? lastKind_ : kind_; }
  void kinds(int* out) const override {
    std::fill(out, out + count_, kind_);
    if (count_ > 0) out[count_ - 1] = lastKind_;
  }
  QWidget* build(int index) const override {
    const auto lines = RichLongText::chunk(text_, index);
    if (!lines) {
      // A chunk a longer line before it took whole: nothing to show.
      auto* none = new QWidget;
      none->setFixedHeight(0);
      return none;
    }
    return new RichText(lines->toString(), style_, themed_);
  }

private:
  QString text_;
  TextStyle style_;
  bool themed_;
  int kind_;
  int lastKind_;
  int count_;
};

// Where the first line starting at or after `at` starts; past the text's end when none does.
qsizetype lineStartFrom(const QString& text, qsizetype at) {
  if (at <= 0) return 0;
  const qsizetype end = text.indexOf(QLatin1Char('\n'), at - 1);
  return end < 0 ? text.size() + 1 : end + 1;
}

// A block with space around it.
QWidget* padded(QWidget* child, int top, int bottom, int left = 0) {
  auto* host = new QWidget;
  auto* l = new QVBoxLayout(host);
  l->setContentsMargins(left, top, 0, bottom);
  l->setSpacing(0);
  child->setParent(host);
  l->addWidget(child);
  return host;
}

}  // namespace

int RichLongText::chunksOf(qsizetype length) {
  return int(std::max<qsizetype>(1, (length + kChunkChars - 1) / kChunkChars));
}

std::optional<QStringView> RichLongText::chunk(const QString& text, int index) {
  const int chunks = chunksOf(text.size());
  if (index < 0 || index >= chunks) return std::nullopt;
  const qsizetype from = lineStartFrom(text, qsizetype(index) * kChunkChars);
  const qsizetype to =
      index + 1 < chunks ? lineStartFrom(text, qsizetype(index + 1) * kChunkChars) : text.size() + 1;
  if (from >= to) return std::nullopt;
  // Up to the line end before the next chunk's first line (or the text's end).
  return QStringView(text).mid(from, to - 1 - from);
}

RichLongText::RichLongText(const QString& text, const TextStyle& style, bool themed, QWidget* parent)
    : LazyColumn(0, parent), text_(text) {
  // Like a text, it takes no input: what it lies in does.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  // Until a chunk is laid out, one counts as prose of its length (some 30 characters a line),
  // then as the chunks laid out are. The last is shorter than the others: a kind of its own, so
  // that neither counts as the other (the page would move by as much for each chunk not laid
  // out when the reader reaches the end).
  const auto estimate = [&](qsizetype chars) { return int(std::ceil(double(chars) / 30 * style.lineAdvance())); };
  const QString chunk = QStringLiteral("chunk");
  const QString last = QStringLiteral("last chunk");
  const int k = kindOf(chunk);
  const int lastKind = kindOf(last);
  setEstimate(chunk, estimate(kChunkChars));
  setEstimate(last, estimate(text_.size() - qsizetype(chunksOf(text_.size()) - 1) * kChunkChars));
  setSource(std::make_unique<TextChunks>(text_, style, themed, k, lastKind));
}

RichHtmlView::RichHtmlView(const QString& html, std::optional<QColor> textColour, QWidget* parent)
    : QWidget(parent), html_(html), textColour_(textColour) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(0);
  l->setAlignment(Qt::AlignTop);
  rebuild();
}

void RichHtmlView::setHtml(const QString& html) {
  if (html == html_) return;
  html_ = html;
  rebuild();
}

QList<RichHtmlBlock> RichHtmlView::shownOf(const QList<RichHtmlBlock>& blocks) {
  // A body is shown with a bounded number of widgets and downloads, whatever it holds: past
  // kMaxBlockWidgets the remaining text joins one last paragraph, and images past kMaxImages
  // are not fetched at all.
  QList<RichHtmlBlock> shown;
  int images = 0;
  QStringList rest;
  for (const RichHtmlBlock& b : blocks) {
    if (b.kind == RichBlockKind::image) {
      if (images < kMaxImages && shown.size() < kMaxBlockWidgets) {
        ++images;
        shown << b;
      }
    } else if (shown.size() < kMaxBlockWidgets) {
      shown << b;
    } else if (!b.text.isEmpty()) {
      rest << b.text;
    }
  }
  if (!rest.isEmpty())
    shown << RichHtmlBlock{RichBlockKind::paragraph, rest.join(QLatin1Char('\n')), QString(), false, std::nullopt};
  return shown;
}

void RichHtmlView::rebuild() {
  auto* l = static_cast<QVBoxLayout*>(layout());
  images_.clear();
  while (QLayoutItem* item = l->takeAt(0)) {
    if (QWidget* w = item->widget()) {
      // Gone at once from what the view looks at; its load ends with it.
      w->hide();
      w->deleteLater();
    }
    delete item;
  }
  blocks_.clear();
  const quint64 generation = ++generation_;
  if (html_.size() <= kReadOnCallerChars) {
    reading_ = false;
    QList<RichHtmlBlock> blocks = RichHtml::parse(html_);
    QList<RichHtmlBlock> shown = shownOf(blocks);
    build(std::move(blocks), shown);
    return;
  }
  // A long body is read on a worker, so the window's thread never pays for its length; the view
  // is built when it is read (a body set meanwhile makes that reading moot).
  reading_ = true;
  QThreadPool::globalInstance()->start([self = QPointer<RichHtmlView>(this), generation, html = html_] {
    QList<RichHtmlBlock> blocks = RichHtml::parse(html);
    QList<RichHtmlBlock> shown = shownOf(blocks);
    // Handed to the window's thread through the application (the view may be gone by then; so
    // may the application, as the program ends).
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [self, generation, blocks = std::move(blocks), shown = std::move(shown)]() mutable {
          if (!self || self->generation_ != generation) return;
          self->reading_ = false;
          self->build(std::move(blocks), shown);
        },
        Qt::QueuedConnection);
  });
}

void RichHtmlView::build(QList<RichHtmlBlock> blocks, const QList<RichHtmlBlock>& shown) {
  auto* l = static_cast<QVBoxLayout*>(layout());
  blocks_ = std::move(blocks);
  for (const RichHtmlBlock& b : shown) {
    QWidget* w = block(b);
    w->setParent(this);
    l->addWidget(w);
    if (auto* image = qobject_cast<RichImage*>(w); image && image->requested()) images_ << image;
  }
  scheduleNear();
  emit built();
}

void RichHtmlView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  scheduleNear();
}

void RichHtmlView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scheduleNear();
}

void RichHtmlView::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  scheduleNear();
}

void RichHtmlView::scheduleNear() {
  if (nearPending_ || images_.isEmpty()) return;
  nearPending_ = true;
  // Once the layout has settled: one look for any number of changes in the same turn.
  QTimer::singleShot(0, this, [this] {
    nearPending_ = false;
    updateNear();
  });
}

// The scroll area nearest above the view (a page's), whose scrolling brings pictures near; a view
// moved into another one follows it.
void RichHtmlView::watchScrolling() {
  QAbstractScrollArea* area = nullptr;
  for (QWidget* w = parentWidget(); w && !area; w = w->parentWidget())
    area = qobject_cast<QAbstractScrollArea*>(w);
  if (area == watched_.data() && (area || watching_.isEmpty())) return;
  for (const auto& c : watching_) disconnect(c);
  watching_.clear();
  watched_ = area;
  if (!area) return;
  for (QScrollBar* bar : {area->verticalScrollBar(), area->horizontalScrollBar()}) {
    watching_ << connect(bar, &QScrollBar::valueChanged, this, &RichHtmlView::scheduleNear);
    watching_ << connect(bar, &QScrollBar::rangeChanged, this, &RichHtmlView::scheduleNear);
  }
}

void RichHtmlView::updateNear() {
  if (images_.isEmpty()) return;
  watchScrolling();
  if (!isVisible()) return;
  QWidget* top = window();
  // What is shown, in the window's coordinates: the scroll area's viewport, else the window.
  QRect screen = top->rect();
  if (auto* area = qobject_cast<QAbstractScrollArea*>(watched_.data()))
    screen = QRect(area->viewport()->mapTo(top, QPoint(0, 0)), area->viewport()->size());
  const int h = std::max(1, screen.height());
  const auto within = [&](const QRect& r, int screens) {
    return r.bottom() >= screen.top() - screens * h && r.top() <= screen.bottom() + screens * h;
  };
  for (RichImage* image : images_) {
    const QRect r(image->mapTo(top, QPoint(0, 0)), image->size());
    if (within(r, kNearScreens)) {
      image->setNear(true);
    } else if (!within(r, kFarScreens)) {
      image->release();
    } else {
      image->setNear(false);
    }
  }
}

QWidget* RichHtmlView::block(const RichHtmlBlock& b) {
  const bool themed = !b.colour && !textColour_;
  const QColor colour =
      b.colour ? *b.colour : (textColour_ ? *textColour_ : ThemeScope::of(this).scheme.color(QPalette::Text));
  auto text = [&](const QString& t, double size, int weight, double height) -> QWidget* {
    const TextStyle style = ts(colour, size, weight, false, 0, height);
    if (t.size() > RichLongText::kChunkChars) return new RichLongText(t, style, themed);
    return new RichText(t, style, themed);
  };
  switch (b.kind) {
    case RichBlockKind::heading:
      return padded(text(b.text, 22, 800, 1.35), 10, 8);
    case RichBlockKind::subheading:
      return padded(text(b.text, 16.5, 700, 1.45), 10, 6);
    case RichBlockKind::paragraph:
      // One text for all its lines: the text itself breaks at each line end.
      return padded(text(b.text, 15, b.bold ? 700 : 400, 1.85), 0, 10);
    case RichBlockKind::quote:
      return padded(new QuoteBox(text(b.text, 15, 700, 1.8), nullptr), 10, 10);
    case RichBlockKind::bullet: {
      auto* row = new QWidget;
      auto* l = new QHBoxLayout(row);
      l->setContentsMargins(4, 0, 0, 6);
      l->setSpacing(8);
      l->addWidget(new BulletDot(row), 0, Qt::AlignTop);
      l->addWidget(text(b.text, 15, b.bold ? 700 : 400, 1.8), 1);
      return row;
    }
    case RichBlockKind::image:
      return new RichImage(b.url);
    case RichBlockKind::divider:
      return padded(new DividerLine(nullptr), 16, 16);
  }
  return new QWidget;
}

}  // namespace halvo::design
