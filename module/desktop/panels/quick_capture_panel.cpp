#include "desktop/panels/quick_capture_panel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/delay.h"
#include "core/utf8.h"
#include "design/app_theme.h"
#include "design/appearance_service.h"
#include "design/paper_field.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/settings_pane.h"
#include "desktop/services/desktop_bus.h"
#include "desktop/services/desktop_capture_service.h"

namespace halvo::desktop {

namespace {

// Takes `sent` out of the note where it stands now, between `from` and `to`, with the white space
// that joined it to what the user typed meanwhile; an edit inside it leaves the note alone.
void removeSent(QPlainTextEdit* note, const QTextCursor& from, const QTextCursor& to, const QString& sent) {
  const qsizetype at = from.position();
  const qsizetype length = to.position() - at;
  const QString text = note->toPlainText();
  if (sent.isEmpty() || length != sent.size() || text.mid(at, length) != sent) return;
  const auto [first, last] = design::TextController::sentSpan(text, at, length);
  QTextCursor cut(note->document());
  cut.setPosition(static_cast<int>(first));
  cut.setPosition(static_cast<int>(last), QTextCursor::KeepAnchor);
  cut.removeSelectedText();
}

const QColor kWindowBlue{0x7C, 0x93, 0xA8};
const QColor kKnobRose{0xC4, 0x6B, 0x84};

PanelChip::Look kindLook(const PanelLook& l) {
  PanelChip::Look c;
  c.text = l.text;
  c.selectedText = l.dark ? QColor(Qt::white) : l.accent;
  c.border = l.border;
  c.selectedBorder = l.accent;
  QColor fill = l.accent;
  fill.setAlphaF(l.dark ? 0.26f : 0.14f);
  c.selectedFill = fill;
  c.selectedBorderWidth = 1.2;
  c.height = 32;
  c.radius = 10;
  return c;
}

PanelChip::Look directionLook(const PanelLook& l, const QColor& own) {
  PanelChip::Look c;
  c.text = l.muted;
  c.selectedText = own;
  c.border = l.border;
  c.selectedBorder = own;
  QColor fill = own;
  fill.setAlphaF(0.16f);
  c.selectedFill = fill;
  c.height = 30;
  c.radius = 15;
  return c;
}

PanelChip::Look moodLook(const PanelLook& l) {
  PanelChip::Look c;
  c.text = l.text;
  c.selectedText = l.text;
  c.border = Qt::transparent;
  c.selectedBorder = l.accent;
  QColor fill = l.accent;
  fill.setAlphaF(0.16f);
  c.selectedFill = fill;
  c.boldWhenSelected = false;
  c.fontPx = 16;
  c.height = 30;
  c.radius = 15;
  return c;
}

}  // namespace

const QStringList& QuickCapturePanel::moods() {
  static const QStringList list{u("😊"), u("😌"), u("😐"), u("😔"), u("😤"), u("🥰"), u("😴"), u("🔥")};
  return list;
}

QString QuickCapturePanel::kindLabel(CaptureKind kind) {
  switch (kind) {
    case CaptureKind::Diary:
      return u("📝 手记");
    case CaptureKind::Todo:
      return u("✅ 待办");
    case CaptureKind::Ledger:
      return u("🧾 记账");
  }
  return {};
}

QString QuickCapturePanel::amountChars(const QString& text) {
  QString out;
  for (const QChar c : text) {
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) out += c;
  }
  return out;
}

double QuickCapturePanel::amountOf(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  return ok ? value : 0;
}

QuickCapturePanel::QuickCapturePanel(PanelServices services, QWidget* parent)
    : PanelCard(parent), s_(std::move(services)) {
  setObjectName(QStringLiteral("QuickCapturePanel"));
  setFocusPolicy(Qt::StrongFocus);
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  setLook(look_);
  build();
  if (s_.controller) connect(s_.controller, &DesktopController::changed, this, &QuickCapturePanel::restyle);
  if (s_.appearance) connect(s_.appearance, &AppearanceService::changed, this, &QuickCapturePanel::restyle);
  refresh();
}

void QuickCapturePanel::build() {
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(kMargin + 1, kMargin + 1, kMargin + 1, kMargin + 1);
  captureView_ = new QWidget(this);
  stack_->addWidget(captureView_);

  auto* col = new QVBoxLayout(captureView_);
  col->setContentsMargins(12, 4, 12, 12);
  col->setSpacing(10);

  // Title bar: the window's drag handle.
  QPointer<DesktopController> controller = s_.controller;
  auto* bar = new DragBar(
      [controller] {
        if (controller) controller->bridge()->startDrag();
      },
      [controller] {
        if (controller) controller->persistWindowPosition();
      });
  bar->setObjectName(QStringLiteral("titleBar"));
  bar->setFixedHeight(40);
  auto* barRow = new QHBoxLayout(bar);
  barRow->setContentsMargins(0, 0, 0, 0);
  barRow->setSpacing(6);
  drag_ = new GlyphMark(PanelGlyph::Drag, 14, look_.muted);
  pen_ = new GlyphMark(PanelGlyph::Pen, 18, look_.accent);
  title_ = panelLabel(u("速记"), look_.text, 15, true, 1);
  barRow->addWidget(drag_);
  barRow->addWidget(pen_);
  barRow->addWidget(title_);
  barRow->addStretch(1);
  auto* full = new GlyphButton(PanelGlyph::Window, 15, kWindowBlue, u("展开完整界面"));
  full->setObjectName(QStringLiteral("toFull"));
  connect(full, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->toFull();
  });
  auto* knob = new GlyphButton(PanelGlyph::Knob, 15, kKnobRose, u("桌面设置"));
  knob->setObjectName(QStringLiteral("openSettings"));
  connect(knob, &QAbstractButton::clicked, this, &QuickCapturePanel::openSettings);
  closeBtn_ = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("收起到悬浮球"));
  closeBtn_->setObjectName(QStringLiteral("toBall"));
  connect(closeBtn_, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->toBall();
  });
  barRow->addWidget(full);
  barRow->addWidget(knob);
  barRow->addWidget(closeBtn_);
  col->addWidget(bar);

  // Kinds.
  auto* kinds = new QHBoxLayout;
  kinds->setSpacing(8);
  for (CaptureKind k : {CaptureKind::Diary, CaptureKind::Todo, CaptureKind::Ledger}) {
    auto* chip = new PanelChip(kindLabel(k), kindLook(look_));
    chip->setObjectName(QStringLiteral("kind_") + captureKindName(k));
    connect(chip, &QAbstractButton::clicked, this, [this, k] { setKind(k); });
    kinds->addWidget(chip, 1);
    kindChips_ << chip;
  }
  col->addLayout(kinds);

  // Ledger: direction and amount.
  ledgerRow_ = new QWidget;
  auto* ledger = new QHBoxLayout(ledgerRow_);
  ledger->setContentsMargins(0, 0, 0, 0);
  ledger->setSpacing(8);
  const std::pair<const char*, QColor> directions[] = {{"expense", kErrorRed}, {"income", kOkGreen}};
  for (const auto& [name, colour] : directions) {
    const QString key = QString::fromLatin1(name);
    auto* chip =
        new PanelChip(key == QLatin1String("expense") ? u("支出") : u("收入"), directionLook(look_, colour));
    chip->setObjectName(QStringLiteral("direction_") + key);
    connect(chip, &QAbstractButton::clicked, this, [this, key] { setDirection(key); });
    ledger->addWidget(chip);
    directionChips_ << chip;
  }
  yuan_ = panelLabel(u("¥ "), look_.text, 20, true, 1);
  ledger->addSpacing(6);
  ledger->addWidget(yuan_);
  amount_ = new QLineEdit;
  amount_->setObjectName(QStringLiteral("amount"));
  amount_->setPlaceholderText(QStringLiteral("0.00"));
  connect(amount_, &QLineEdit::textChanged, this, [this](const QString& text) {
    const QString kept = amountChars(text);
    if (kept == text) return;
    const int cursor = amount_->cursorPosition() - (text.size() - kept.size());
    amount_->setText(kept);
    amount_->setCursorPosition(std::max(0, cursor));
  });
  amount_->installEventFilter(this);
  ledger->addWidget(amount_, 1);
  col->addWidget(ledgerRow_);

  // The note.
  note_ = new QPlainTextEdit;
  note_->setObjectName(QStringLiteral("note"));
  note_->setTabChangesFocus(true);
  note_->installEventFilter(this);
  col->addWidget(note_, 1);

  // Moods, diary only.
  moodRow_ = new QWidget;
  auto* moodLine = new QHBoxLayout(moodRow_);
  moodLine->setContentsMargins(0, 0, 0, 0);
  moodLine->setSpacing(6);
  moodLabel_ = panelLabel(u("心情"), look_.muted, 12, false, 1);
  moodLine->addWidget(moodLabel_);
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(34);
  clearScrollBackground(scroll);
  auto* moodsHost = new QWidget;
  auto* moodChips = new QHBoxLayout(moodsHost);
  moodChips->setContentsMargins(0, 0, 0, 0);
  moodChips->setSpacing(4);
  for (const QString& m : moods()) {
    auto* chip = new PanelChip(m, moodLook(look_));
    chip->setFixedWidth(36);
    connect(chip, &QAbstractButton::clicked, this, [this, m] { setMood(m); });
    moodChips->addWidget(chip);
    moodChips_ << chip;
  }
  moodChips->addStretch(1);
  scroll->setWidget(moodsHost);
  moodLine->addWidget(scroll, 1);
  col->addWidget(moodRow_);

  // Status.
  statusRow_ = new QWidget;
  auto* status = new QHBoxLayout(statusRow_);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(6);
  statusGlyph_ = new GlyphMark(PanelGlyph::Check, 14, kOkGreen);
  statusText_ = panelLabel(QString(), kOkGreen, 12, false, 2);
  statusText_->setObjectName(QStringLiteral("status"));
  status->addWidget(statusGlyph_, 0, Qt::AlignTop);
  status->addWidget(statusText_, 1);
  col->addWidget(statusRow_);

  // Buttons.
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  again_ = new PanelButton(u("存下并再记一条"), PanelButton::Kind::Outlined, look_.accent);
  again_->setObjectName(QStringLiteral("saveAgain"));
  again_->setFixedHeight(38);
  connect(again_, &QAbstractButton::clicked, this, [this] { submit(true); });
  againSpace_ = new QWidget;
  againSpace_->setFixedHeight(38);
  save_ = new PanelButton(u("存下"), PanelButton::Kind::Filled, look_.accent);
  save_->setObjectName(QStringLiteral("save"));
  save_->setFixedHeight(38);
  connect(save_, &QAbstractButton::clicked, this, [this] { submit(false); });
  buttons->addWidget(again_, 1);
  buttons->addWidget(againSpace_, 1);
  buttons->addWidget(save_, 1);
  col->addLayout(buttons);
  restyle();
}

void QuickCapturePanel::restyle() {
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  setLook(look_);
  drag_->set(PanelGlyph::Drag, look_.muted);
  pen_->set(PanelGlyph::Pen, look_.accent);
  closeBtn_->setGlyph(PanelGlyph::Close, look_.muted);
  restyleLabel(title_, look_.text, 15, true);
  restyleLabel(moodLabel_, look_.muted, 12);
  restyleLabel(yuan_, look_.text, 20, true);
  for (PanelChip* c : kindChips_) c->setLook(kindLook(look_));
  directionChips_[0]->setLook(directionLook(look_, kErrorRed));
  directionChips_[1]->setLook(directionLook(look_, kOkGreen));
  for (PanelChip* c : moodChips_) c->setLook(moodLook(look_));
  again_->setColour(look_.accent);
  save_->setColour(look_.accent);
  styleField(note_, look_, 10, 14);
  styleField(amount_, look_, 10, 20, QStringLiteral("QLineEdit { font-weight: bold; }"));
  update();
}

void QuickCapturePanel::refresh() {
  const CaptureKind all[] = {CaptureKind::Diary, CaptureKind::Todo, CaptureKind::Ledger};
  for (int i = 0; i < 3; ++i) kindChips_[i]->setSelected(all[i] == kind_);
  directionChips_[0]->setSelected(direction_ == QLatin1String("expense"));
  directionChips_[1]->setSelected(direction_ == QLatin1String("income"));
  for (int i = 0; i < moodChips_.size(); ++i) moodChips_[i]->setSelected(moods()[i] == mood_);
  ledgerRow_->setVisible(kind_ == CaptureKind::Ledger);
  moodRow_->setVisible(kind_ == CaptureKind::Diary);
  switch (kind_) {
    case CaptureKind::Diary:
      note_->setPlaceholderText(u("刚刚发生了什么？随手记一句…"));
      break;
    case CaptureKind::Todo:
      note_->setPlaceholderText(u("要做什么？（回车直接存）"));
      break;
    case CaptureKind::Ledger:
      note_->setPlaceholderText(u("这笔花在什么地方？"));
      break;
  }
  statusRow_->setVisible(!message_.isEmpty());
  statusText_->setText(message_);
  const QColor sc = isError_ ? kErrorRed : kOkGreen;
  statusGlyph_->set(isError_ ? PanelGlyph::Error : PanelGlyph::Check, sc);
  restyleLabel(statusText_, sc, 12);
  const bool twoButtons = kind_ != CaptureKind::Diary;
  again_->setVisible(twoButtons);
  againSpace_->setVisible(!twoButtons);
  again_->setEnabled(!saving_);
  save_->setEnabled(!saving_);
  save_->setBusy(saving_);
}

void QuickCapturePanel::showEvent(QShowEvent* event) {
  PanelCard::showEvent(event);
  if (firstShown_) return;
  restyle();
  firstShown_ = true;
  // After the first frame: the stored default kind, and the note takes the keyboard.
  QPointer<QuickCapturePanel> self(this);
  QTimer::singleShot(0, this, [self] {
    if (!self) return;
    if (self->s_.settings) self->kind_ = self->s_.settings->defaultKind();
    self->refresh();
    self->note_->setFocus();
  });
}

void QuickCapturePanel::setKind(CaptureKind kind) {
  kind_ = kind;
  message_.clear();
  refresh();
}

void QuickCapturePanel::setMood(const QString& mood) {
  mood_ = mood_ == mood ? QString() : mood;
  refresh();
}

void QuickCapturePanel::setDirection(const QString& direction) {
  direction_ = direction;
  refresh();
}

void QuickCapturePanel::openSettings() {
  if (!pane_) {
    QPointer<DesktopController> controller = s_.controller;
    pane_ = new SettingsPane(
        s_,
        [this] {
          settingsOpen_ = false;
          stack_->setCurrentWidget(captureView_);
          note_->setFocus();
        },
        [controller] {
          if (controller) controller->quit();
        });
    stack_->addWidget(pane_);
  }
  settingsOpen_ = true;
  stack_->setCurrentWidget(pane_);
  setFocus();
}

void QuickCapturePanel::onEscape() {
  if (settingsOpen_) {
    settingsOpen_ = false;
    stack_->setCurrentWidget(captureView_);
    note_->setFocus();
    return;
  }
  if (s_.controller) s_.controller->toBall();
}

bool QuickCapturePanel::handleKey(QKeyEvent* event, bool inNote) {
  const int key = event->key();
  const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
  if (key == Qt::Key_Escape) {
    onEscape();
    return true;
  }
  if (!enter) return false;
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::ControlModifier || mods == Qt::MetaModifier) {
    submit(false);
    return true;
  }
  if (inNote && mods == Qt::NoModifier && kind_ != CaptureKind::Diary) {
    submit(false);
    return true;
  }
  return false;
}

bool QuickCapturePanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == note_ || watched == amount_)) {
    if (handleKey(static_cast<QKeyEvent*>(event), watched == note_)) return true;
  }
  return PanelCard::eventFilter(watched, event);
}

void QuickCapturePanel::keyPressEvent(QKeyEvent* event) {
  if (handleKey(event, false)) return;
  PanelCard::keyPressEvent(event);
}

Task<> QuickCapturePanel::submit(bool keepOpen) { return run(QPointer<QuickCapturePanel>(this), keepOpen); }

Task<> QuickCapturePanel::run(QPointer<QuickCapturePanel> self, bool keepOpen) {
  if (!self || self->saving_) co_return;
  self->saving_ = true;
  self->message_.clear();
  self->refresh();
  QPointer<DesktopCaptureService> capture = self->s_.capture;
  QPointer<DesktopBus> bus = self->s_.bus;
  QPointer<DesktopController> controller = self->s_.controller;
  Clock* clock = self->s_.clockOrSystem();
  const CaptureKind kind = self->kind_;
  const QString note = self->note_->toPlainText();
  const QString amount = self->amount_->text();
  const QString mood = self->mood_;
  // The user may type on while the save is on its way: the two ends of what was sent follow the
  // edits (typing at its start goes before it, typing at its end after it).
  QTextCursor sentFrom(self->note_->document());
  QTextCursor sentTo(self->note_->document());
  sentTo.movePosition(QTextCursor::End);
  sentTo.setKeepPositionOnInsert(true);
  CaptureOutcome outcome = CaptureOutcome::refused(u("请先登录"));
  if (capture) {
    switch (kind) {
      case CaptureKind::Ledger: {
        Task<CaptureOutcome> saving =
            capture->saveLedger(self->direction_, note, amountOf(self->amount_->text()));
        outcome = co_await saving;
        if (outcome.ok && bus) bus->bumpLedger();
        break;
      }
      case CaptureKind::Todo: {
        Task<CaptureOutcome> saving = capture->saveTodo(note);
        outcome = co_await saving;
        if (outcome.ok && bus) bus->bumpTodo();
        break;
      }
      case CaptureKind::Diary: {
        Task<CaptureOutcome> saving = capture->saveDiary(note, self->mood_);
        outcome = co_await saving;
        if (outcome.ok && bus) bus->bumpDiary();
        break;
      }
    }
  }
  if (!self) co_return;
  self->saving_ = false;
  self->message_ = outcome.message;
  self->isError_ = !outcome.ok;
  if (outcome.ok) {
    // Only what was sent leaves the fields; what the user typed meanwhile stays for the next note.
    removeSent(self->note_, sentFrom, sentTo, note);
    if (self->amount_->text() == amount) self->amount_->clear();
    if (self->mood_ == mood) self->mood_.clear();
  }
  self->refresh();
  if (!outcome.ok) co_return;
  if (keepOpen || self->hasUnsentText()) {
    self->note_->setFocus();
    co_return;
  }
  co_await delay(clock, std::chrono::milliseconds(kCloseDelayMs));
  // A next note begun while the message showed keeps the window open.
  if (self && self->hasUnsentText()) co_return;
  if (controller) co_await controller->toBall();
}

bool QuickCapturePanel::hasUnsentText() const { return !note_->toPlainText().trimmed().isEmpty(); }

}  // namespace halvo::desktop
