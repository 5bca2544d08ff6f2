#include "desktop/shell/quick_switcher.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/glass_panel.h"
#include "design/motion.h"
#include "design/palette.h"
#include "design/ui_scale.h"
#include "desktop/shell/shell_icons.h"
#include "desktop/widgets/glyphs/glaze_glyph.h"

namespace halvo::desktop {

namespace {

struct Colours {
  // themeText: the theme colour as the highlighted row's title. muted: hints, subtitles, groups.
  QColor text, muted, divider, theme, themeText;
  static Colours of(bool dark, const QColor& theme) {
    Colours c;
    c.text = dark ? QColor(Qt::white) : QColor(0x2A, 0x2A, 0x2A);
    c.divider = dark ? QColor(255, 255, 255, 31) : QColor(0xED, 0xE9, 0xE1);
    c.theme = theme;
    // Text lies on the strong glass (near white in light, the dark card's shade in dark) and on
    // the highlighted row's theme tint over it: the muted ink and the theme colour as text are
    // moved toward the ink's end just as far as they must to read on both.
    const QColor glass = dark ? QColor(0x23, 0x21, 0x20) : QColor(0xFA, 0xF9, 0xF4);
    QColor tint = theme;
    tint.setAlphaF(dark ? 0.22f : 0.10f);
    c.muted = dark ? design::over(QColor(255, 255, 255, 138), glass) : QColor(0x8A, 0x85, 0x78);
    c.themeText = theme;
    for (const QColor& ground : {glass, design::over(tint, glass)}) {
      c.muted = design::readableOn(c.muted, ground);
      c.themeText = design::readableOn(c.themeText, ground);
    }
    return c;
  }
};

void drawText(QPainter& p, const QRectF& box, const QString& text, const design::TextStyle& style) {
  drawShellText(p, box, text, style);
}

double widthOf(const QString& text, const design::TextStyle& style) {
  return shellTextWidth(text, style) + 1;
}

// One result: glyph, title, subtitle, group and, for the module on screen, a tick. Its fill
// eases in when it becomes the highlighted row.
class ResultRow : public QWidget {
public:
  static constexpr int kFillMs = 140;

  ResultRow(const PageSpec& spec, bool current, const Colours& colours, std::function<void()> onHover,
            std::function<void()> onClick, QWidget* parent = nullptr)
      : QWidget(parent),
        spec_(spec),
        current_(current),
        colours_(colours),
        onHover_(std::move(onHover)),
        onClick_(std::move(onClick)) {
    setMouseTracking(true);
    setFixedHeight(9 + 22 + 9);
    setCursor(Qt::PointingHandCursor);
    fill_.setDuration(kFillMs);
    fill_.setEasingCurve(design::motion::standardEasing());
    connect(&fill_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
      fillT_ = v.toDouble();
      update();
    });
  }

  bool current() const { return current_; }
  void setHighlighted(bool on, bool animate) {
    if (on == highlighted_) return;
    highlighted_ = on;
    fill_.stop();
    if (!animate) {
      fillT_ = on ? 1 : 0;
      update();
      return;
    }
    fill_.setStartValue(fillT_);
    fill_.setEndValue(on ? 1.0 : 0.0);
    fill_.start();
  }

protected:
  void enterEvent(QEnterEvent*) override { onHover_(); }
  void mouseMoveEvent(QMouseEvent*) override { onHover_(); }
  void mousePressEvent(QMouseEvent* e) override { e->accept(); }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) onClick_();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(rect());
    if (fillT_ > 0) {
      QColor fill = colours_.theme;
      fill.setAlphaF(static_cast<float>((colours_.text == QColor(Qt::white) ? 0.22 : 0.10) * fillT_));
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(r, 10, 10);
    }
    const GlyphSpec g = glyphOfModule(spec_.id);
    const QRectF glyph(12, (r.height() - 22) / 2, 22, 22);
    p.save();
    p.translate(glyph.topLeft());
    QColor gc = g.color;
    if (!highlighted_) gc.setAlphaF(0.85f);
    GlazePainter{g.glyph, gc, true, false, colours_.text == QColor(Qt::white)}.paint(p, glyph.width());
    p.restore();

    double right = r.width() - 12;
    if (current_) {
      paintShellIcon(p, ShellIcon::Tick, QRectF(right - 14, (r.height() - 14) / 2, 14, 14), colours_.theme);
      right -= 14 + 8;
    }
    const design::TextStyle groupStyle = design::ts(colours_.muted, 10.5);
    const double gw = widthOf(spec_.group, groupStyle);
    drawText(p, QRectF(right - gw, 0, gw, r.height()), spec_.group, groupStyle);
    right -= gw + 8;
    const double left = glyph.right() + 9;
    const design::TextStyle titleStyle =
        design::ts(highlighted_ ? colours_.themeText : colours_.text, 13.5, highlighted_ ? 600 : 400);
    const double tw = std::min(widthOf(spec_.title, titleStyle), std::max(0.0, right - left));
    drawText(p, QRectF(left, 0, tw, r.height()), spec_.title, titleStyle);
    if (spec_.subtitle) {
      const double sl = left + tw + 8;
      drawText(p, QRectF(sl, 0, std::max(0.0, right - sl), r.height()), *spec_.subtitle,
               design::ts(colours_.muted, 11.5));
    }
  }

private:
  PageSpec spec_;
  bool current_;
  Colours colours_;
  std::function<void()> onHover_;
  std::function<void()> onClick_;
  bool highlighted_ = false;
  double fillT_ = 0;
  QVariantAnimation fill_;
};

class Divider : public QWidget {
public:
  explicit Divider(const QColor& colour) : colour_(colour) { setFixedHeight(1); }

protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
  QColor colour_;
};

class SearchIcon : public QWidget {
public:
  explicit SearchIcon(const QColor& colour) : colour_(colour) { setFixedSize(18, 18); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintShellIcon(p, ShellIcon::Search, QRectF(rect()), colour_);
  }

private:
  QColor colour_;
};

QLabel* label(const QString& text, const QColor& colour, double size) {
  auto* l = new QLabel(text);
  l->setTextFormat(Qt::PlainText);
  l->setFont(design::ts(colour, size).font());
  QPalette pal = l->palette();
  pal.setColor(QPalette::WindowText, colour);
  l->setPalette(pal);
  return l;
}

}  // namespace

QList<int> QuickSwitcher::compute(const QList<PageSpec>& specs, const QString& query) {
  const QString q = query.trimmed().toLower();
  // Enter opens the first row, so the module the user is naming comes first: an id or title that
  // is the query, then one that starts with it, then any other text that contains it; catalogue
  // order within each rank ("me" opens "me", not "home").
  QList<int> ranked[3];
  for (int i = 0; i < specs.size(); ++i) {
    const PageSpec& s = specs[i];
    if (q.isEmpty()) {
      ranked[0].append(i);
      continue;
    }
    const QString id = s.id.toLower();
    const QString title = s.title.toLower();
    const QString text = (title + QLatin1Char(' ') + s.group + QLatin1Char(' ') + id + QLatin1Char(' ') +
                          s.subtitle.value_or(QString()))
                             .toLower();
    if (!text.contains(q)) continue;
    if (id == q || title == q) {
      ranked[0].append(i);
    } else if (id.startsWith(q) || title.startsWith(q)) {
      ranked[1].append(i);
    } else {
      ranked[2].append(i);
    }
  }
  return ranked[0] + ranked[1] + ranked[2];
}

QuickSwitcher::QuickSwitcher(QList<PageSpec> specs, int current, bool dark, const QColor& theme,
                             std::function<void(int)> close, QWidget* parent)
    : QWidget(parent),
      specs_(std::move(specs)),
      current_(current),
      dark_(dark),
      theme_(theme),
      close_(std::move(close)) {
  setObjectName(QStringLiteral("QuickSwitcher"));
  const Colours c = Colours::of(dark_, theme_);
  auto* inner = new QWidget;
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* search = new QWidget;
  auto* sl = new QHBoxLayout(search);
  sl->setContentsMargins(16, 10, 16, 10);
  sl->setSpacing(8);
  sl->addWidget(new SearchIcon(c.muted));
  field_ = new QLineEdit;
  field_->setObjectName(QStringLiteral("query"));
  field_->setFrame(false);
  field_->setPlaceholderText(u(kHint));
  field_->setFont(design::ts(c.text, 14).font());
  QPalette fp = field_->palette();
  fp.setColor(QPalette::Text, c.text);
  fp.setColor(QPalette::PlaceholderText, c.muted);
  fp.setColor(QPalette::Base, Qt::transparent);
  field_->setPalette(fp);
  field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  field_->installEventFilter(this);
  connect(field_, &QLineEdit::textEdited, this, &QuickSwitcher::onQueryChanged);
  sl->addWidget(field_, 1);
  sl->addWidget(label(QStringLiteral("Esc"), c.muted, 10.5));
  column->addWidget(search);
  column->addWidget(new Divider(c.divider));

  noMatch_ = label(u(kNoMatch), c.muted, 12.5);
  noMatch_->setObjectName(QStringLiteral("noMatch"));
  noMatch_->setAlignment(Qt::AlignCenter);
  noMatch_->setContentsMargins(0, 28, 0, 28);
  column->addWidget(noMatch_);

  list_ = new QWidget;
  listLayout_ = new QVBoxLayout(list_);
  listLayout_->setContentsMargins(6, 4, 6, 4);
  listLayout_->setSpacing(2);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("results"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(list_);
  clearScrollBackground(scroll);
  // Eight rows show at once; the dialog stays under its maximum height.
  scroll->setFixedHeight(std::min(8 * 42 + 8, kMaxHeight - 48 - 40));
  column->addWidget(scroll);
  column->addWidget(new Divider(c.divider));
  auto* footer = label(u(kFooter), c.muted, 10.5);
  footer->setContentsMargins(16, 9, 16, 10);
  column->addWidget(footer);

  design::GlassPanelOptions o;
  o.radius = 24;
  o.blur = 32;
  o.strong = true;
  auto* panel = new design::GlassPanel(inner, o);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(panel);
  setMaximumHeight(kMaxHeight);

  results_ = compute(specs_, QString());
  rebuildRows();
}

void QuickSwitcher::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The dialog around it takes the focus once it is shown; the field takes it after that.
  field_->setFocus(Qt::OtherFocusReason);
  QPointer<QLineEdit> field(field_);
  QMetaObject::invokeMethod(
      field_,
      [field] {
        if (field) field->setFocus(Qt::OtherFocusReason);
      },
      Qt::QueuedConnection);
}

void QuickSwitcher::onQueryChanged(const QString& text) {
  results_ = compute(specs_, text);
  highlight_ = 0;
  rebuildRows();
}

void QuickSwitcher::rebuildRows() {
  for (QWidget* row : rows_) {
    row->hide();
    row->deleteLater();
  }
  rows_.clear();
  while (QLayoutItem* item = listLayout_->takeAt(0)) delete item;
  const Colours c = Colours::of(dark_, theme_);
  for (int position = 0; position < results_.size(); ++position) {
    const int index = results_[position];
    QPointer<QuickSwitcher> self(this);
    auto* row = new ResultRow(
        specs_[index], index == current_, c,
        [self, position] {
          if (self) self->setHighlight(position);
        },
        [self, index] {
          if (self && self->close_) self->close_(index);
        },
        list_);
    row->setObjectName(QStringLiteral("result_") + specs_[index].id);
    listLayout_->addWidget(row);
    rows_.append(row);
  }
  listLayout_->addStretch(1);
  noMatch_->setVisible(results_.isEmpty());
  if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("results")))
    scroll->setVisible(!results_.isEmpty());
  refreshRows();
}

void QuickSwitcher::refreshRows() {
  for (int i = 0; i < rows_.size(); ++i)
    static_cast<ResultRow*>(rows_[i])->setHighlighted(i == highlight_, isVisible());
}

void QuickSwitcher::setHighlight(int position) {
  if (position == highlight_ || position < 0 || position >= results_.size()) return;
  highlight_ = position;
  refreshRows();
}

bool QuickSwitcher::onKey(QKeyEvent* event) {
  if (event->type() != QEvent::KeyPress || event->isAutoRepeat()) return false;
  const int n = static_cast<int>(results_.size());
  switch (event->key()) {
    case Qt::Key_Down:
      if (n > 0) setHighlight((highlight_ + 1) % n);
      return true;
    case Qt::Key_Up:
      if (n > 0) setHighlight((highlight_ + n - 1) % n);
      return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (n > 0 && close_) close_(results_[highlight_]);
      return true;
    case Qt::Key_Escape:
      if (close_) close_(-1);
      return true;
    default:
      return false;
  }
}

bool QuickSwitcher::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress && onKey(static_cast<QKeyEvent*>(event)))
    return true;
  return QWidget::eventFilter(watched, event);
}

QWidget* QuickSwitcher::rowAt(int position) const {
  return position >= 0 && position < rows_.size() ? rows_[position] : nullptr;
}

bool QuickSwitcher::rowHasTick(int position) const {
  const QWidget* row = rowAt(position);
  return row && static_cast<const ResultRow*>(row)->current();
}

bool QuickSwitcher::showsNoMatch() const { return results_.isEmpty() && !noMatch_->isHidden(); }

}  // namespace halvo::desktop
