#include "app/app_ui.h"
#include "app/toast_clearance.h"

#include "app/navigator.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "core/async/signal.h"
#include "design/app_theme.h"
#include "design/dq.h"
#include "design/focus_return.h"
#include "design/overlay_owner.h"
#include "design/readable_ink.h"

namespace halvo {

namespace {

// The wash of a confirmation's hovered or focused button: the ink at this alpha.
constexpr const char* kAnswerWash = "0D";
// Sizes and colours of these views, in logical pixels.
constexpr int kToastMargin = 24;
constexpr int kToastGap = 12;  // between a toast and what it keeps clear of
constexpr int kToastPadH = 16;
constexpr int kToastPadV = 12;
constexpr int kToastMaxWidth = 560;
constexpr int kToastTextPx = 13;
constexpr int kCheckSize = 20;
constexpr int kCheckGap = 8;
constexpr int kCardRadius = 12;
constexpr int kLoadingTextPx = 14;
constexpr int kSpinnerSize = 32;
constexpr qreal kLoadingBarrierAlpha = 0.26;
constexpr qreal kDialogBarrierAlpha = 0.54;

QPointer<QWidget> g_root;
QPointer<QWidget> g_toast;
QPointer<QWidget> g_loading;
QPointer<QWidget> g_confirm;
bool g_loadingShown = false;
bool g_suppressed = false;

// A confirmation that deletes or clears something for good, by what it says: its title or its
// answer names the deletion ("删除日记" with "删除", "删除漂流瓶" with the default "确定",
// "清空今天的记录？" with "清空").
bool isDeletion(const QString& title, const QString& okText) {
  for (const QString& word : {QStringLiteral("删除"), QStringLiteral("清空")})
    if (title.startsWith(word) || okText.startsWith(word) || title.startsWith(QStringLiteral("批量") + word))
      return true;
  return false;
}

// Covers the whole root window, follows its size, and keeps input away from what lies below.
class ModalOverlay : public QWidget {
public:
  ModalOverlay(QWidget* root, qreal barrierAlpha) : QWidget(root), barrierAlpha_(barrierAlpha) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    root->installEventFilter(this);
    setGeometry(root->rect());
    // A style sheet on the app window must not paint over these views.
    setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    // Its barrier dims the window beneath on purpose (the gallery's contrast measure holds what it
    // covers to no bound).
    if (barrierAlpha > 0) setProperty("modalLayer", true);
  }

  void present() {
    focusReturn_.remember();
    show();
    raise();
    // The main answer takes the keyboard at once (Enter gives it); without one the overlay holds
    // it, so nothing below hears the keys.
    QWidget* answer = mainAnswer();
    (answer ? answer : this)->setFocus(Qt::OtherFocusReason);
  }

protected:
  virtual QWidget* mainAnswer() const { return nullptr; }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * barrierAlpha_)));
  }
  void keyPressEvent(QKeyEvent* event) override { event->accept(); }
  // The keyboard goes back where it was (the hiding would otherwise leave it nowhere: Tab
  // cycles only inside the overlay).
  void hideEvent(QHideEvent* event) override {
    focusReturn_.giveBack(this);
    QWidget::hideEvent(event);
  }
  bool focusNextPrevChild(bool next) override {
    // Tab cycles inside the overlay only.
    QWidget* start = focusWidget();
    QWidget* w = start ? start : this;
    do {
      w = next ? w->nextInFocusChain() : w->previousInFocusChain();
    } while (w && w != start && !(isAncestorOf(w) && w->isVisible() && (w->focusPolicy() & Qt::TabFocus)));
    if (w && isAncestorOf(w)) w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
  }

private:
  qreal barrierAlpha_;
  design::FocusReturn focusReturn_;
};

class Spinner : public QWidget {
public:
  explicit Spinner(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSpinnerSize, kSpinnerSize);
    timer_.setInterval(16);
    connect(&timer_, &QTimer::timeout, this, [this] {
      angle_ = (angle_ + 6) % 360;
      update();
    });
  }

protected:
  // It turns only while shown.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    timer_.start();
  }
  void hideEvent(QHideEvent* event) override {
    QWidget::hideEvent(event);
    timer_.stop();
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(design::DQ::read(this).accent, 3.5);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF r = QRectF(rect()).adjusted(3, 3, -3, -3);
    p.drawArc(r, -angle_ * 16, 270 * 16);
  }

private:
  QTimer timer_;
  int angle_ = 90;
};

class WhiteCard : public QWidget {
public:
  explicit WhiteCard(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("card")); }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(design::DQ::read(this).card);
    p.drawRoundedRect(QRectF(rect()), kCardRadius, kCardRadius);
  }
};

class LoadingOverlay : public ModalOverlay {
public:
  LoadingOverlay(QWidget* root, const QString& text) : ModalOverlay(root, kLoadingBarrierAlpha) {
    setObjectName(QStringLiteral("appUiLoading"));
    auto* card = new WhiteCard(this);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 24, 28, 20);
    column->setSpacing(14);
    column->addWidget(new Spinner(card), 0, Qt::AlignHCenter);
    auto* label = new QLabel(text, card);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(kLoadingTextPx);
    label->setFont(font);
    label->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(design::DQ::read(root).ink.name()));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addWidget(card, 0, Qt::AlignHCenter);
    outer->addStretch();
  }
};

class ConfirmOverlay : public ModalOverlay {
public:
  ConfirmOverlay(QWidget* root, const QString& title, const QString& content, const QString& okText,
                 const QString& cancelText)
      : ModalOverlay(root, kDialogBarrierAlpha) {
    setObjectName(QStringLiteral("appUiConfirm"));
    card_ = new WhiteCard(this);
    card_->setMinimumWidth(280);
    card_->setMaximumWidth(400);
    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(24, 22, 24, 12);
    column->setSpacing(14);
    auto* titleLabel = new QLabel(title, card_);
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setWordWrap(true);
    QFont tf = titleLabel->font();
    tf.setPixelSize(18);
    tf.setBold(true);
    titleLabel->setFont(tf);
    const design::DPalette pal = design::DQ::read(root);
    titleLabel->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(pal.inkStrong.name(QColor::HexArgb)));
    auto* body = new QLabel(content, card_);
    body->setObjectName(QStringLiteral("content"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    QFont bf = body->font();
    bf.setPixelSize(14);
    body->setFont(bf);
    body->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(pal.inkSoft.name(QColor::HexArgb)));
    column->addWidget(titleLabel);
    column->addWidget(body);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch();
    // Cancel is the quiet choice in the ink's soft tone; the answer stands out in the accent,
    // in bold, and a deletion's answer in red (answerColour).
    const QColor okColour = AppUi::answerColour(pal, isDeletion(title, okText));
    auto makeButton = [this, pal](const QString& text, const char* name, bool result, const QColor& colour,
                                  int weight) {
      auto* b = new QPushButton(text, card_);
      b->setObjectName(QLatin1String(name));
      b->setFlat(true);
      b->setCursor(Qt::PointingHandCursor);
      b->setAutoDefault(true);  // Return presses the focused answer, as Space does
      b->setStyleSheet(
          QStringLiteral("QPushButton{color:%1;background:transparent;border:none;padding:8px 14px;"
                         "font-size:14px;font-weight:%3;}"
                         "QPushButton:hover{background:%2;border-radius:6px;}"
                         "QPushButton:focus{background:%2;border-radius:6px;}")
              .arg(colour.name(), design::withAlpha(pal.ink, QLatin1String(kAnswerWash)).name(QColor::HexArgb))
              .arg(weight));
      connect(b, &QPushButton::clicked, this, [this, result] { finish(result); });
      return b;
    };
    buttons->addWidget(makeButton(cancelText, "cancel", false, pal.inkSoft, 400));
    ok_ = makeButton(okText, "ok", true, okColour, 600);
    buttons->addWidget(ok_);
    column->addLayout(buttons);
    // The card sits in a row of its own rather than being centred by alignment: an aligned item
    // is measured for the whole window's width, so wrapped text would get the height of fewer
    // lines than it shows at the card's real width and be cut.
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(card_);
    row->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addStretch();
    outer->addLayout(row);
    outer->addStretch();
  }

  // Emits through the callback once, then closes.
  std::function<void(bool)> onFinished;
  QWidget* mainAnswer() const override { return ok_; }
  void finish(bool result) {
    if (done_) return;
    done_ = true;
    if (onFinished) onFinished(result);
    close();
  }

protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Tapping the barrier outside the card dismisses the dialog.
    if (!card_->geometry().contains(event->position().toPoint())) finish(false);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    // The second press of a double click whose first click opened the dialog: the user has not
    // seen the dialog yet, so it stays. (A double click on the barrier while the dialog is up
    // has already dismissed it with its first press.)
    event->accept();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Escape) finish(false);
    event->accept();
  }

private:
  QWidget* card_;
  bool done_ = false;
  QPushButton* ok_ = nullptr;
};

class ToastBar : public QWidget {
public:
  // The theme's snack-bar look, light or dark, taken when the bar is made (it lives 2 s).
  ToastBar(QWidget* root, const QString& message, bool withCheck, QColor checkColor)
      : QWidget(root), withCheck_(withCheck), checkColor_(checkColor) {
    const AppTheme& theme = ThemeScope::of(root);
    background_ = theme.snackBackground;
    outline_ = theme.snackOutline;
    setObjectName(QStringLiteral("appUiToast"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setStyleSheet(QStringLiteral("QWidget{background:transparent;}"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kToastPadH + (withCheck ? kCheckSize + kCheckGap : 0), kToastPadV, kToastPadH,
                            kToastPadV);
    label_ = new QLabel(message, this);
    label_->setObjectName(QStringLiteral("text"));
    label_->setTextFormat(Qt::PlainText);
    label_->setWordWrap(true);
    QFont f = label_->font();
    f.setPixelSize(kToastTextPx);
    label_->setFont(f);
    label_->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(theme.snackText.name(QColor::HexArgb)));
    row->addWidget(label_, 1);
    root->installEventFilter(this);
    place();
  }
  QString text() const { return label_->text(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is drawn inside the bar: a 1 px pen on the half-pixel edge.
    p.setPen(QPen(outline_, 1));
    p.setBrush(background_);
    const qreal r = AppTheme::kSnackRadius;
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r - 0.5, r - 0.5);
    if (!withCheck_) return;
    p.setPen(Qt::NoPen);
    const QRectF circle(kToastPadH, (height() - kCheckSize) / 2.0, kCheckSize, kCheckSize);
    p.setBrush(checkColor_);
    p.drawEllipse(circle);
    QPen pen(Qt::white, 2.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath tick;
    tick.moveTo(circle.left() + 5.5, circle.center().y() + 0.5);
    tick.lineTo(circle.left() + 8.5, circle.center().y() + 3.5);
    tick.lineTo(circle.right() - 5, circle.center().y() - 3.5);
    p.drawPath(tick);
  }

private:
  void place() {
    QWidget* root = parentWidget();
    const int maxWidth = std::min(kToastMaxWidth, root->width() - 2 * kToastMargin);
    setMaximumWidth(std::max(120, maxWidth));
    adjustSize();
    const int w = std::min(width(), std::max(120, maxWidth));
    resize(w, heightForWidth(w) > 0 ? heightForWidth(w) : height());
    const int x = (root->width() - width()) / 2;
    // Above anything at the bottom that asks to stay uncovered (the full window's dock).
    int bottom = root->height() - kToastMargin;
    for (QWidget* w : root->findChildren<QWidget*>()) {
      if (!w->property(kKeepClearOfToasts).toBool() || !w->isVisibleTo(root)) continue;
      const QRect r(w->mapTo(root, QPoint(0, 0)), w->size());
      if (r.left() < x + width() && r.right() >= x && r.top() - kToastGap < bottom) bottom = r.top() - kToastGap;
    }
    move(x, std::max(0, bottom - height()));
  }
  bool withCheck_;
  QColor checkColor_;
  QColor background_;
  QColor outline_;
  QLabel* label_;
};

}  // namespace

void AppUi::attach(QWidget* root) { g_root = root; }

QWidget* AppUi::navigatorKey() { return g_root.data(); }

bool AppUi::loadingShown() { return g_loadingShown; }
bool AppUi::transientSuppressed() { return g_suppressed; }
void AppUi::setTransientSuppressed(bool suppressed) { g_suppressed = suppressed; }
QWidget* AppUi::currentToast() { return g_toast.data(); }
QWidget* AppUi::loadingOverlay() { return g_loading.data(); }
QWidget* AppUi::confirmDialog() { return g_confirm.data(); }

// A deletion's answer in the kit's red, as every other delete action is drawn; as text on the
// card, and under the wash it is hovered or focused with, it is moved just far enough to read
// there (the raw red was 3.6:1 on the light card).
QColor AppUi::answerColour(const design::DPalette& palette, bool deletion) {
  const QColor ink = deletion ? design::toneText(palette, design::kit::red) : palette.accentText;
  return design::readableOnAll(
      ink, {palette.card, design::over(design::withAlpha(palette.ink, QLatin1String(kAnswerWash)), palette.card)});
}

void AppUi::toast(const QString& message) { showMessage(message, false); }

void AppUi::success(const QString& message) { showMessage(message, true); }

void AppUi::showMessage(const QString& message, bool withCheck) {
  QWidget* root = g_root.data();
  if (!root) return;
  delete g_toast.data();  // a new message always replaces the one on screen
  auto* bar = new ToastBar(root, message, withCheck, design::DQ::read(root).accent);
  g_toast = bar;
  bar->show();
  bar->raise();
  QTimer::singleShot(kToastMs, bar, [bar] { bar->deleteLater(); });
}

void AppUi::showLoading(const QString& text) {
  QWidget* root = g_root.data();
  if (g_suppressed || g_loadingShown || !root) return;
  g_loadingShown = true;
  auto* overlay = new LoadingOverlay(root, text);
  g_loading = overlay;
  QObject::connect(overlay, &QObject::destroyed, [overlay] {
    if (g_loading == nullptr || g_loading.data() == overlay) g_loadingShown = false;
  });
  overlay->present();
}

void AppUi::hideLoading() {
  if (!g_root || !g_loadingShown) return;
  g_loadingShown = false;
  if (QWidget* overlay = g_loading.data()) {
    g_loading = nullptr;
    overlay->hide();
    overlay->deleteLater();
  }
}

void AppUi::dismissTransient() {
  hideLoading();
  if (g_root) delete g_toast.data();
}

Task<bool> AppUi::confirm(QWidget* asking, QString title, QString content, QString okText,
                          QString cancelText) {
  QWidget* root = g_root.data();
  if (!root || !asking) co_return false;
  // Lives in this frame, so the answer arrives also when the root window (and with it the
  // dialog) goes away before anyone answers.
  QTimer answered;
  answered.setSingleShot(true);
  bool result = false;
  // The answer is no when the one asking or the session goes first.
  auto* dialog = new ConfirmOverlay(root, title, content, okText, cancelText);
  QPointer<ConfirmOverlay> kept(dialog);
  new design::OverlayOwner(dialog, asking, [kept] {
    if (kept) kept->finish(false);
  });
  g_confirm = dialog;
  dialog->onFinished = [&result, &answered](bool value) {
    result = value;
    answered.start(0);
  };
  QObject::connect(dialog, &QObject::destroyed, &answered, [&answered] {
    if (!answered.isActive()) answered.start(0);
  });
  dialog->present();
  co_await awaitSignal(&answered, &QTimer::timeout);
  co_return result;
}

}  // namespace halvo
