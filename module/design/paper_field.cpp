#include "design/paper_field.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <algorithm>
#include <optional>
#include <utility>

#include "core/provider.h"
#include "design/dq.h"
#include "design/field_drafts.h"
#include "design/motion.h"
#include "design/paper_text.h"
#include "design/readable_ink.h"
#include "design/ui_scale.h"

namespace halvo::design {

TextController::TextController(const QString& text, QObject* parent)
    : QObject(parent), text_(text), base_(text) {}

void TextController::setText(const QString& text) { change(text, false); }

void TextController::edit(const QString& text) { change(text, true); }

std::optional<FieldDraft> TextController::draft() const {
  if (!edited_) return std::nullopt;
  return FieldDraft{unsentText(), base_};
}

void TextController::restore(const FieldDraft& draft) {
  base_ = draft.base;
  edited_ = true;
  change(draft.text, true);
}

void TextController::settle(const QString& saved) {
  base_ = saved;
  edited_ = text_ != saved;
}

void TextController::change(const QString& text, bool byUser) {
  // An editor also reports a change of its text's format: only a changed text is an edit.
  if (text == text_) return;
  if (byUser)
    edited_ = true;
  else if (!edited_)
    base_ = text;
  // The edit is the span between what the old and new text share at their start and their end.
  const qsizetype shorter = std::min(text_.size(), text.size());
  qsizetype head = 0;
  while (head < shorter && text_.at(head) == text.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head && text_.at(text_.size() - 1 - tail) == text.at(text.size() - 1 - tail)) ++tail;
  replaceText(text, head, text_.size() - head - tail, text.size() - head - tail);
}

void TextController::replaceText(const QString& text, qsizetype from, qsizetype removed, qsizetype inserted) {
  moveSending(from, removed, inserted);
  text_ = text;
  emit textChanged(text_);
}

void TextController::moveSending(qsizetype from, qsizetype removed, qsizetype inserted) {
  for (Sending& s : sending_) {
    if (!s.intact) continue;
    const qsizetype end = s.at + s.length;
    if (from + removed <= s.at) {
      s.at += inserted - removed;  // before it (typing at its very start is before it)
    } else if (from >= end) {
      // after it: it stays where it is
    } else {
      s.intact = false;  // inside it: the user changed what was sent
    }
  }
}

const TextController::Sending* TextController::sendingOf(quint64 id) const {
  for (const Sending& s : sending_)
    if (s.id == id) return &s;
  return nullptr;
}

// The span that taking [at, at + length) out of `text` removes: with the white space that joined
// it to what stays.
std::pair<qsizetype, qsizetype> TextController::sentSpan(const QString& text, qsizetype at, qsizetype length) {
  const qsizetype end = at + length;
  const QString before = text.left(at);
  const QString after = text.mid(end);
  // Typed after what was sent (the usual case): what follows, without the space that joined it.
  if (before.trimmed().isEmpty()) {
    qsizetype to = end;
    while (to < text.size() && text.at(to).isSpace()) ++to;
    return {0, to};
  }
  // Typed before it (the cursor had been moved to the start).
  if (after.trimmed().isEmpty()) {
    qsizetype from = at;
    while (from > 0 && text.at(from - 1).isSpace()) --from;
    return {from, text.size()};
  }
  return {at, end};
}

QString TextController::withoutSent(const QString& text, qsizetype at, qsizetype length) {
  if (length <= 0 || at < 0 || at + length > text.size()) return text;
  const auto [from, to] = sentSpan(text, at, length);
  return text.left(from) + text.mid(to);
}

QString TextController::unsentText() const {
  QList<Sending> spans;
  for (const Sending& s : sending_)
    if (s.intact && s.length > 0) spans << s;
  // From the last one back, so the places of those before stay right; two sends that took the
  // same text overlap, and what one took is not taken twice.
  std::sort(spans.begin(), spans.end(), [](const Sending& a, const Sending& b) { return a.at > b.at; });
  QString rest = text_;
  qsizetype limit = rest.size();
  for (const Sending& s : spans) {
    if (s.at >= limit) continue;
    const qsizetype length = std::min(s.at + s.length, limit) - s.at;
    const auto [from, to] = sentSpan(rest, s.at, length);
    rest = rest.left(from) + rest.mid(to);
    limit = from;
  }
  return rest;
}

SentText::SentText(TextController* field) : field_(field), text_(field ? field->text() : QString()) {
  if (field_ && !text_.isEmpty()) {
    id_ = field_->nextSending_++;
    field_->sending_.append(TextController::Sending{id_, 0, text_.size(), true});
  }
}

SentText::~SentText() { release(); }

void SentText::release() {
  if (id_ && field_) field_->sending_.removeIf([this](const TextController::Sending& s) { return s.id == id_; });
  id_ = 0;
}

void SentText::removeFromField() {
  if (!field_) return;
  const TextController::Sending* mine = id_ ? field_->sendingOf(id_) : nullptr;
  const std::optional<TextController::Sending> sent =
      mine ? std::optional<TextController::Sending>(*mine) : std::nullopt;
  release();
  // Only what was sent, where it stands now; an edit inside it is the user's and stays.
  if (!sent || !sent->intact || sent->length == 0) return;
  const QString& text = field_->text_;
  if (sent->at + sent->length > text.size()) return;
  const auto [from, to] = TextController::sentSpan(text, sent->at, sent->length);
  field_->replaceText(text.left(from) + text.mid(to), from, to - from, 0);
}

PaperField::PaperField(TextController* controller, PaperFieldOptions options, QWidget* parent)
    : QWidget(parent), controller_(controller), o_(std::move(options)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, multiLine() ? 10 : 0, 12, multiLine() ? 10 : 0);
  const QString initial = controller_ ? controller_->text() : QString();
  if (!multiLine()) {
    line_ = new QLineEdit(this);
    line_->setFrame(false);
    line_->setText(initial);
    line_->setPlaceholderText(o_.hint);
    if (o_.obscure) line_->setEchoMode(QLineEdit::Password);
    connect(line_, &QLineEdit::textEdited, this, [this](const QString& t) { applyEdit(t); });
    connect(line_, &QLineEdit::returnPressed, this, [this] {
      if (o_.onSubmitted) o_.onSubmitted(line_->text());
      if (o_.textInputAction == InputAction::Next) focusNextChild();
    });
    row->addWidget(line_, 1, Qt::AlignVCenter);
    setFixedHeight(static_cast<int>(o_.height));
  } else {
    multi_ = new QPlainTextEdit(this);
    multi_->setFrameShape(QFrame::NoFrame);
    multi_->setPlainText(initial);
    multi_->setPlaceholderText(o_.hint);
    multi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    multi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    multi_->document()->setDocumentMargin(0);
    connect(multi_, &QPlainTextEdit::textChanged, this, [this] {
      if (!applying_) applyEdit(multi_->toPlainText());
      updateHeight();
    });
    row->addWidget(multi_, 1);
  }
  editor()->installEventFilter(this);
  editor()->setInputMethodHints(resolvedKeyboardType() == InputType::Number  ? Qt::ImhDigitsOnly
                                : resolvedKeyboardType() == InputType::Phone ? Qt::ImhDialableCharactersOnly
                                : resolvedKeyboardType() == InputType::Email ? Qt::ImhEmailCharactersOnly
                                : resolvedKeyboardType() == InputType::Url   ? Qt::ImhUrlCharactersOnly
                                : o_.obscure
                                    ? (Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText)
                                    : Qt::ImhNone);
  if (controller_) {
    connect(controller_, &TextController::textChanged, this, [this](const QString& t) {
      if (applying_) return;
      applying_ = true;
      showControllerText(t);
      applying_ = false;
    });
  }
  // What the user typed here comes back when the page is built again (a full window's module
  // pages are, after every trip to the ball).
  if (controller_ && !o_.obscure) FieldDrafts::attach(this, controller_, o_.hint);
  setCursor(Qt::IBeamCursor);
  anim_.setDuration(kFocusMs);
  anim_.setEasingCurve(motion::easeOut());
  connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    border_ = v.value<QColor>();
    update();
  });
  border_ = DQ::read(this).hairline;
  restyle();
  updateHeight();
}

InputType PaperField::resolvedKeyboardType() const {
  if (o_.keyboardType) return *o_.keyboardType;
  return multiLine() ? InputType::Multiline : InputType::Text;
}

QWidget* PaperField::editor() const { return line_ ? static_cast<QWidget*>(line_) : multi_; }

void PaperField::restyle() {
  const DPalette pal = DQ::of(this);
  const QColor text = struck_ ? pal.inkFaint : pal.ink;
  const TextStyle st = ts(text, o_.textSize, o_.weight, false, 0, multiLine() ? 1.66 : 1.2);
  QPalette qp = editor()->palette();
  qp.setColor(QPalette::Text, text);
  // The hint is the faint ink, moved just far enough to read on what the field lies on: fainter than
  // what is typed, yet readable.
  qp.setColor(QPalette::PlaceholderText, toneText(pal, pal.inkFaint, 0, textRatio(st.font())));
  qp.setColor(QPalette::Base, Qt::transparent);
  qp.setColor(QPalette::Highlight, withAlpha(pal.accent, QStringLiteral("55")));
  qp.setColor(QPalette::HighlightedText, pal.ink);
  QFont font = st.font();
  font.setStrikeOut(struck_);
  editor()->setFont(font);
  editor()->setAttribute(Qt::WA_TranslucentBackground);
  editor()->setAutoFillBackground(false);
  // The inks are the palette's: a style sheet's `color` would also set the placeholder, to half of
  // itself, whatever the palette says (and Qt's style sheets have no colour of their own for it).
  const QString selection = withAlpha(pal.accent, QStringLiteral("55")).name(QColor::HexArgb);
  if (line_) {
    // "•" for each typed character when obscured.
    line_->setStyleSheet(QStringLiteral("QLineEdit{background:transparent;border:none;padding:0;"
                                        "selection-background-color:%1;lineedit-password-character:8226;}")
                             .arg(selection));
  }
  if (multi_) {
    multi_->setStyleSheet(
        QStringLiteral(
            "QPlainTextEdit{background:transparent;border:none;selection-background-color:%1;}")
            .arg(selection));
  }
  // After the style sheet: applying one puts back the palette the editor had when it was first
  // styled (the light palette's, for a field styled before its view turned dark).
  editor()->setPalette(qp);
  if (multi_) {
    multi_->viewport()->setAutoFillBackground(false);
    QTextCursor c(multi_->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat bf;
    bf.setLineHeight(166, QTextBlockFormat::ProportionalHeight);
    c.mergeBlockFormat(bf);
  }
  if (anim_.state() != QAbstractAnimation::Running) border_ = focused_ ? pal.accent : pal.hairline;
  update();
}

void PaperField::setStruck(bool struck) {
  if (struck == struck_) return;
  struck_ = struck;
  restyle();
}

bool PaperField::event(QEvent* e) {
  // The editor's colours come from the palette above the field, which is only known once
  // the field sits in its page.
  if (e->type() == DQ::changeEventType() || e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
    restyle();
  }
  return QWidget::event(e);
}

QString PaperField::text() const { return controller_ ? controller_->text() : QString(); }

QString PaperField::draftText() const { return controller_ ? controller_->unsentText() : QString(); }

void PaperField::showControllerText(const QString& text) {
  const QString old = line_ ? line_->text() : multi_->toPlainText();
  if (old == text) return;
  // Only the part that differs is replaced: a send that took its text out of a field the user
  // went on typing in leaves the cursor on the character it was on.
  const qsizetype shorter = std::min(old.size(), text.size());
  qsizetype head = 0;
  while (head < shorter && old.at(head) == text.at(head)) ++head;
  qsizetype tail = 0;
  while (tail < shorter - head && old.at(old.size() - 1 - tail) == text.at(text.size() - 1 - tail)) ++tail;
  if (multi_) {
    // The document moves the editor's own cursor along with the edit.
    QTextCursor edit(multi_->document());
    edit.setPosition(int(head));
    edit.setPosition(int(old.size() - tail), QTextCursor::KeepAnchor);
    edit.insertText(text.mid(head, text.size() - head - tail));
    return;
  }
  const qsizetype cursor = line_->cursorPosition();
  qsizetype moved = text.size() - tail;
  if (cursor <= head)
    moved = cursor;
  else if (cursor >= old.size() - tail)
    moved = text.size() - (old.size() - cursor);
  line_->setText(text);
  line_->setCursorPosition(int(moved));
}

void PaperField::updateHeight() {
  if (!multi_) return;
  if (o_.expands) {
    setMinimumHeight(static_cast<int>(std::ceil(o_.height)));
    setMaximumHeight(QWIDGETSIZE_MAX);
    return;
  }
  const double line = ts(QColor(), o_.textSize, o_.weight, false, 0, 1.66).lineAdvance();
  int lines = 0;
  for (QTextBlock b = multi_->document()->begin(); b.isValid(); b = b.next()) {
    lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
  }
  const int shown = o_.maxLines > 0 ? std::clamp(lines, 1, o_.maxLines) : std::max(1, lines);
  // At least the given height; grows with the text up to maxLines, then scrolls inside.
  const int h = static_cast<int>(std::ceil(std::max(o_.height, shown * line + 20)));
  setFixedHeight(h);
}

void PaperField::applyEdit(const QString& proposed) {
  if (applying_) return;
  QString kept = proposed;
  const QString old = controller_ ? controller_->text() : QString();
  for (const InputFormatter& f : o_.inputFormatters) kept = f(old, kept);
  applying_ = true;
  if (line_ && line_->text() != kept) {
    const int pos = std::min<int>(line_->cursorPosition(), static_cast<int>(kept.size()));
    line_->setText(kept);
    line_->setCursorPosition(pos);
  }
  if (multi_ && multi_->toPlainText() != kept) multi_->setPlainText(kept);
  if (controller_) controller_->edit(kept);
  applying_ = false;
  if (kept != old && o_.onChanged) o_.onChanged(kept);
}

void PaperField::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  const DPalette pal = DQ::read(this);
  anim_.stop();
  anim_.setStartValue(border_);
  anim_.setEndValue(focused_ ? pal.accent : pal.hairline);
  anim_.start();
}

bool PaperField::eventFilter(QObject* watched, QEvent* e) {
  if (watched == editor()) {
    if (e->type() == QEvent::FocusIn)
      setFocused(true);
    else if (e->type() == QEvent::FocusOut)
      setFocused(false);
  }
  return QWidget::eventFilter(watched, e);
}

void PaperField::mousePressEvent(QMouseEvent* event) {
  // The whole box is the field: a press on its padding, around the editor, types into it too.
  if (event->button() == Qt::LeftButton && editor()->isEnabled()) {
    editor()->setFocus(Qt::MouseFocusReason);
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void PaperField::paintEvent(QPaintEvent*) {
  const DPalette pal = DQ::of(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(pal.sunken);
  p.setPen(QPen(border_, 1));
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

PaperHint::PaperHint(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
  QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Fixed);
  sp.setHeightForWidth(true);
  setSizePolicy(sp);
  setText(text);
}

void PaperHint::setText(const QString& text) {
  text_ = text;
  // An empty hint takes no room at all, top gap included.
  setVisible(!text_.isEmpty());
  updateGeometry();
  update();
}

namespace {
TextStyle hintStyle() { return ts(kit::red, 12, 400, false, 0, 1.55); }
}  // namespace

QSize PaperHint::sizeHint() const {
  if (text_.isEmpty()) return QSize(0, 0);
  return QSize(200, heightForWidth(200));
}

int PaperHint::heightForWidth(int width) const {
  if (text_.isEmpty()) return 0;
  const auto lines = PaperText::layoutLines(text_, hintStyle(), width, 0, true);
  return 12 + static_cast<int>(std::ceil(lines.size() * hintStyle().lineAdvance()));
}

void PaperHint::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  QPainter p(this);
  const TextStyle st = hintStyle();
  p.setFont(st.font());
  // The kit's red, as far toward the ink as it must go to read on the page.
  p.setPen(toneText(DQ::of(this), st.colour));
  const QFontMetricsF fm(st.font());
  double y = 12 + (st.lineAdvance() - fm.height()) / 2;
  for (const QString& line : PaperText::layoutLines(text_, st, width(), 0, true)) {
    p.drawText(QPointF(0, y + fm.ascent()), line);
    y += st.lineAdvance();
  }
}

}  // namespace halvo::design
