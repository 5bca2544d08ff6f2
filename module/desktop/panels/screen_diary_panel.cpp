#include "desktop/panels/screen_diary_panel.h"

#include <QApplication>
#include <QCache>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include "core/async/delay.h"
#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/overlay_popups.h"
#include "design/ui_scale.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"
#include "desktop/panels/quick_capture_panel.h"
#include "desktop/services/desktop_bus.h"
#include "services/desktop_screen_service.h"
#include "widgets/plain_tooltip.h"

namespace halvo::desktop {

namespace {

QString scopeLabel(CaptureScope scope) {
  switch (scope) {
    case CaptureScope::Full:
      return u("全屏");
    case CaptureScope::Window:
      return u("选择窗口");
    case CaptureScope::Region:
      return u("自由框选");
  }
  return {};
}

PanelGlyph scopeGlyph(CaptureScope scope) {
  switch (scope) {
    case CaptureScope::Full:
      return PanelGlyph::Full;
    case CaptureScope::Window:
      return PanelGlyph::SelectWindow;
    case CaptureScope::Region:
      return PanelGlyph::Crop;
  }
  return PanelGlyph::Frame;
}

QImage readImage(const QString& path) {
  if (path.isEmpty()) return {};
  QImageReader reader(path);
  reader.setAutoTransform(true);
  return reader.read();
}

int thumbnailDecodes = 0;

// A queue row's picture, cropped to fill `box`: decoded once per file as it is on disk (the
// queue's rows are built again on every change of the queue), at the size it is shown, not the
// screenshot's own.
QImage thumbnailOf(const QString& path, QSize box, qreal dpr) {
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  const QString key = QStringLiteral("%1|%2|%3|%4x%5@%6")
                          .arg(path)
                          .arg(info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1)
                          .arg(info.size())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(dpr);
  static QCache<QString, QImage> kept(96);  // a few KB each
  if (const QImage* image = kept.object(key)) return *image;
  ++thumbnailDecodes;
  QImageReader reader(path);
  reader.setAutoTransform(true);
  const QSize px = (QSizeF(box) * dpr).toSize();
  const QSize full = reader.size();
  if (full.isValid() && (full.width() > px.width() || full.height() > px.height()))
    reader.setScaledSize(full.scaled(px, Qt::KeepAspectRatioByExpanding));
  QImage image = reader.read();
  if (!image.isNull()) {
    const QSize fill = image.size().scaled(px, Qt::KeepAspectRatioByExpanding);
    image = image.scaled(fill, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                .copy(QRect(QPoint((fill.width() - px.width()) / 2, (fill.height() - px.height()) / 2), px));
    image.setDevicePixelRatio(dpr);
  }
  kept.insert(key, new QImage(image));
  return image;
}

// A click anywhere on the row that no child took.
class ClickRow : public QWidget {
public:
  explicit ClickRow(std::function<void()> tap) : tap_(std::move(tap)) { setCursor(Qt::PointingHandCursor); }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && tap_) tap_();
  }

private:
  std::function<void()> tap_;
};

// A queue row's 48 x 48 picture: the screenshot cropped to fill, the missing-image glyph when the
// file cannot be shown, or the clipboard glyph on a tint for a text.
class Thumb : public QWidget {
public:
  Thumb(const PendingCapture& item, QColor accent, QColor muted) : accent_(accent), muted_(muted) {
    setFixedSize(48, 48);
    text_ = item.kind == PendingKind::Text;
    if (!text_) image_ = thumbnailOf(item.imagePath, size(), qApp->devicePixelRatio());
    if (item.state == PendingState::Recognizing && !text_) {
      auto* spin = new Spinner(18, Qt::white, this);
      spin->move(15, 15);
    }
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    QColor tint = accent_;
    tint.setAlphaF(0.12f);
    p.fillPath(clip, tint);
    if (text_) {
      paintPanelGlyph(p, PanelGlyph::Clipboard, QRectF(12, 12, 24, 24), accent_);
      return;
    }
    if (image_.isNull()) {
      paintPanelGlyph(p, PanelGlyph::ImageMissing, QRectF(13, 13, 22, 22), muted_);
      return;
    }
    p.setClipPath(clip);
    p.drawImage(QRectF(rect()), image_);
  }

private:
  bool text_ = false;
  QImage image_;
  QColor accent_, muted_;
};

}  // namespace

int ScreenDiaryPanel::thumbnailDecodes() { return ::halvo::desktop::thumbnailDecodes; }

// The editor's picture: cropped to fill from the top while small, the whole picture while large;
// a click toggles.
class ShotView : public QWidget {
public:
  explicit ShotView(std::function<void()> tap) : tap_(std::move(tap)) { setCursor(Qt::PointingHandCursor); }
  void setPath(const QString& path) {
    if (path == path_) return;
    path_ = path;
    image_ = readImage(path);
    update();
  }
  static constexpr int kHeightMs = 160;
  void setExpanded(bool expanded, QColor text, QColor border) {
    // A shown picture grows and shrinks over kHeightMs; anything else takes its height at once.
    const bool grow = expanded != expanded_ && !path_.isEmpty() && isVisible();
    expanded_ = expanded;
    text_ = text;
    border_ = border;
    const int target = path_.isEmpty() ? 80 : expanded ? 240 : 124;
    if (!height_) {
      height_ = new QVariantAnimation(this);
      height_->setObjectName(QStringLiteral("shotHeight"));
      height_->setDuration(kHeightMs);
      height_->setEasingCurve(QEasingCurve::OutCubic);
      connect(height_, &QVariantAnimation::valueChanged, this,
              [this](const QVariant& v) { setFixedHeight(v.toInt()); });
    }
    height_->stop();
    if (grow && height() != target) {
      height_->setStartValue(height());
      height_->setEndValue(target);
      height_->start();
    } else {
      setFixedHeight(target);
    }
    update();
  }
  bool broken() const { return !path_.isEmpty() && image_.isNull(); }

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && !path_.isEmpty() && tap_) tap_();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    QColor sunk = border_;
    sunk.setAlphaF(0.35f);
    p.fillPath(clip, sunk);
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(text_);
    if (path_.isEmpty()) {
      p.drawText(rect(), Qt::AlignCenter, u("（没有截图）"));
      return;
    }
    if (image_.isNull()) {
      p.drawText(rect(), Qt::AlignCenter, u("图打不开了"));
      return;
    }
    p.save();
    p.setClipPath(clip);
    if (expanded_) {
      const QSize s = image_.size().scaled(size(), Qt::KeepAspectRatio);
      p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), image_);
    } else {
      const QSize s = image_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
      p.drawImage(QRect(QPoint((width() - s.width()) / 2, 0), s), image_);
    }
    p.restore();
    const QString label = expanded_ ? u("收起") : u("看大图");
    const int w = QFontMetrics(f).horizontalAdvance(label) + 16;
    const QRectF chip(width() - w - 8, height() - 30, w, 22);
    p.setPen(Qt::NoPen);
    p.setBrush(ScreenDiaryPanel::pictureChipFill());
    p.drawRoundedRect(chip, 11, 11);
    p.setPen(Qt::white);
    p.drawText(chip, Qt::AlignCenter, label);
  }

private:
  QVariantAnimation* height_ = nullptr;
  std::function<void()> tap_;
  QString path_;
  QImage image_;
  bool expanded_ = false;
  QColor text_, border_;
};

// ---- Static helpers ----

QColor ScreenDiaryPanel::pictureChipFill() {
  // Black at 0.55 over white is #737373, on which white reads at 4.7:1.
  return QColor(0, 0, 0, 140);
}

QStringList ScreenDiaryPanel::splitTags(const QString& text) {
  if (text.trimmed().isEmpty()) return {};
  static const QRegularExpression separators(QString::fromUtf8("[,，、\\s]+"));
  QStringList out;
  for (const QString& piece : text.split(separators)) {
    const QString t = piece.trimmed();
    if (!t.isEmpty()) out << t;
  }
  return out;
}

QString ScreenDiaryPanel::ago(const QDateTime& created, const QDateTime& now) {
  return agoText(created, now);
}

Task<std::optional<QString>> ScreenDiaryPanel::askBadParseReason(QWidget* over) {
  QPointer<QWidget> context(over);
  if (!context) co_return std::nullopt;
  const bool dark = design::DQ::read(over).dark;
  const QColor accent = design::DQ::read(over).accent;
  design::GlassDialog::Builder builder = [dark, accent](design::GlassDialog* dialog) -> QWidget* {
    const PanelLook look = PanelLook::of(dark, accent);
    auto* body = new QWidget;
    auto* col = new QVBoxLayout(body);
    col->setContentsMargins(22, 20, 22, 18);
    col->setSpacing(12);
    col->addWidget(panelLabel(u("哪里认错了？"), look.text, 17, true, 1));
    col->addWidget(panelLabel(
        u("一句话就行，比如「这只是一个聊天截图，不用写成日记」。会连着这张图和这次的识别结果一起交给我们。"),
        look.muted, 12.5));
    auto* input = new QPlainTextEdit;
    input->setObjectName(QStringLiteral("reason"));
    input->setPlaceholderText(u("也可以自己写一句"));
    styleField(input, look, 10, 13);
    const int line = input->fontMetrics().lineSpacing();
    input->setMinimumHeight(line * 2 + 20);
    input->setMaximumHeight(line * 4 + 20);
    auto* chips = new QHBoxLayout;
    chips->setSpacing(6);
    PanelChip::Look chipLook;
    chipLook.text = look.text;
    chipLook.selectedText = look.text;
    chipLook.border = look.border;
    chipLook.selectedBorder = accent;
    chipLook.selectedFill = accent;
    chipLook.fontPx = 12;
    chipLook.height = 28;
    for (const char* text : {"抓错重点了", "理解偏了原意", "写得太空泛", "编了我没说的事"}) {
      auto* chip = new PanelChip(u(text), chipLook);
      QObject::connect(chip, &QAbstractButton::clicked, input,
                       [input, text] { input->setPlainText(u(text)); });
      chips->addWidget(chip);
    }
    chips->addStretch(1);
    col->addLayout(chips);
    col->addWidget(input);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* cancel = new PanelButton(u("取消"), PanelButton::Kind::Text, look.muted);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* submit = new PanelButton(u("提交"), PanelButton::Kind::Filled, accent);
    submit->setObjectName(QStringLiteral("submit"));
    QObject::connect(cancel, &QAbstractButton::clicked, dialog, [dialog] { dialog->close(); });
    QObject::connect(submit, &QAbstractButton::clicked, dialog,
                     [dialog, input] { dialog->close(QVariant(input->toPlainText().trimmed())); });
    buttons->addWidget(cancel);
    buttons->addWidget(submit);
    col->addLayout(buttons);
    QTimer::singleShot(0, input, [input] { input->setFocus(); });
    return strongGlass(body);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(context, builder, 480);
  const std::optional<QVariant> result = co_await shown;
  if (!result) co_return std::nullopt;
  co_return result->toString();
}

// ---- Construction ----

ScreenDiaryPanel::ScreenDiaryPanel(PanelServices services, QWidget* parent)
    : QWidget(parent), s_(std::move(services)) {
  setObjectName(QStringLiteral("ScreenDiaryPanel"));
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  stack_ = new QStackedLayout(this);
  buildList();
  buildEditor();
  auto follow = [this] {
    syncShot();
    render();
  };
  if (s_.controller) connect(s_.controller, &DesktopController::changed, this, follow);
  if (s_.settings) connect(s_.settings, &DesktopSettings::changed, this, follow);
  if (s_.appearance)
    connect(s_.appearance, &AppearanceService::changed, this, [this, follow] {
      restyle();
      follow();
    });
  restyle();
  syncShot();
  render();
}

bool ScreenDiaryPanel::stillShown() const {
  return s_.controller && s_.controller->mode() == ShellMode::Capture;
}

void ScreenDiaryPanel::afterFrame(std::function<void(ScreenDiaryPanel*)> step) {
  QPointer<ScreenDiaryPanel> self(this);
  QTimer::singleShot(0, this, [self, step] {
    if (self) step(self);
  });
}

void ScreenDiaryPanel::buildList() {
  listView_ = new QWidget;
  listView_->setObjectName(QStringLiteral("queueView"));
  stack_->addWidget(listView_);
  auto* col = new QVBoxLayout(listView_);
  col->setContentsMargins(16, 10, 16, 12);
  col->setSpacing(8);

  QPointer<DesktopController> controller = s_.controller;
  auto* header = new DragBar(
      [controller] {
        if (controller) controller->bridge()->startDrag();
      },
      [controller] {
        if (controller) controller->persistWindowPosition();
      });
  header->setFixedHeight(40);
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(8);
  bar->addWidget(new GlyphMark(PanelGlyph::Tray, 18, look_.accent));
  listTitle_ = panelLabel(u("待确认"), look_.text, 15, true, 1);
  inkLabels_ << listTitle_;
  bar->addWidget(listTitle_);
  countBadge_ = panelLabel(QString(), Qt::white, 11, true, 1);
  countBadge_->setObjectName(QStringLiteral("count"));
  countBadge_->setAlignment(Qt::AlignCenter);
  countBadge_->setMinimumWidth(20);
  countBadge_->setAutoFillBackground(true);
  bar->addWidget(countBadge_);
  bar->addStretch(1);
  confirmAll_ = new PanelButton(u("全部确认"), PanelButton::Kind::Text, look_.accent);
  confirmAll_->setObjectName(QStringLiteral("confirmAll"));
  connect(confirmAll_, &QAbstractButton::clicked, this, [this] { confirmAll(); });
  bar->addWidget(confirmAll_);
  auto* close = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("先不弄（Esc）"));
  close->setObjectName(QStringLiteral("listClose"));
  connect(close, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->closeScreenDiary();
  });
  bar->addWidget(close);
  col->addWidget(header);

  auto* hintRow = new QHBoxLayout;
  hintRow->setSpacing(6);
  hintGlyph_ = new GlyphMark(PanelGlyph::Star, 13, look_.accent);
  hint_ = panelLabel(QString(), look_.muted, 12);
  hint_->setObjectName(QStringLiteral("hint"));
  hintRow->addWidget(hintGlyph_, 0, Qt::AlignTop);
  hintRow->addWidget(hint_, 1);
  col->addLayout(hintRow);

  rowsScroll_ = clearScrollArea();
  rowsHost_ = new QWidget;
  rows_ = new QVBoxLayout(rowsHost_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  rowsScroll_->setWidget(rowsHost_);
  col->addWidget(rowsScroll_, 1);

  emptyView_ = new QWidget;
  auto* empty = new QVBoxLayout(emptyView_);
  empty->addStretch(1);
  auto* emptyTitle = panelLabel(u("这里空着是好事"), look_.text, 15, true, 1);
  emptyTitle->setAlignment(Qt::AlignCenter);
  inkLabels_ << emptyTitle;
  empty->addWidget(emptyTitle);
  emptyHint_ = panelLabel(QString(), look_.muted, 12);
  emptyHint_->setAlignment(Qt::AlignCenter);
  empty->addWidget(emptyHint_);
  empty->addStretch(1);
  col->addWidget(emptyView_, 1);

  auto* footer = new QHBoxLayout;
  footer->setSpacing(6);
  footer->addWidget(new GlyphMark(PanelGlyph::Lock, 12, look_.muted), 0, Qt::AlignTop);
  listFooter_ = panelLabel(QString(), look_.muted, 11);
  footer->addWidget(listFooter_, 1);
  dropAll_ = new PanelButton(u("全不要了"), PanelButton::Kind::Text, look_.muted);
  dropAll_->setObjectName(QStringLiteral("dropAll"));
  connect(dropAll_, &QAbstractButton::clicked, this, [controller] {
    if (controller) controller->clearPending();
  });
  footer->addWidget(dropAll_);
  col->addLayout(footer);
}

void ScreenDiaryPanel::buildEditor() {
  editorView_ = new QWidget;
  editorView_->setObjectName(QStringLiteral("editorView"));
  stack_->addWidget(editorView_);
  auto* col = new QVBoxLayout(editorView_);
  col->setContentsMargins(16, 10, 16, 12);
  col->setSpacing(8);

  // Title bar.
  QPointer<DesktopController> controller = s_.controller;
  auto* header = new DragBar(
      [controller] {
        if (controller) controller->bridge()->startDrag();
      },
      [controller] {
        if (controller) controller->persistWindowPosition();
      });
  header->setFixedHeight(40);
  auto* bar = new QHBoxLayout(header);
  bar->setContentsMargins(0, 0, 0, 0);
  bar->setSpacing(8);
  back_ = new GlyphButton(PanelGlyph::Chevron, 16, look_.muted, u("回到列表"));
  back_->setObjectName(QStringLiteral("back"));
  connect(back_, &QAbstractButton::clicked, this, &ScreenDiaryPanel::backToList);
  bar->addWidget(back_);
  camera_ = panelLabel(u("📷"), look_.text, 16, false, 1);
  bar->addWidget(camera_);
  editorTitle_ = panelLabel(QString(), look_.text, 15, true, 1);
  inkLabels_ << editorTitle_;
  bar->addWidget(editorTitle_);
  bar->addStretch(1);
  scope_ = new PanelButton(QString(), PanelButton::Kind::Outlined, look_.muted);
  scope_->setObjectName(QStringLiteral("scope"));
  scope_->setToolTip(u("截屏范围（换一次会重截）"));
  scope_->setGlyph(PanelGlyph::Frame);
  scope_->setFixedHeight(28);
  connect(scope_, &QAbstractButton::clicked, this, [this] {
    if (!s_.settings) return;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("scopeMenu"));
    const CaptureScope current = s_.settings->captureScope();
    for (CaptureScope sc : {CaptureScope::Full, CaptureScope::Window, CaptureScope::Region}) {
      QPixmap icon(32, 32);
      icon.fill(Qt::transparent);
      {
        QPainter p(&icon);
        paintPanelGlyph(p, scopeGlyph(sc), QRectF(4, 4, 24, 24), look_.text);
      }
      QAction* a = menu->addAction(QIcon(icon), scopeLabel(sc));
      a->setCheckable(true);
      a->setChecked(sc == current);
      a->setData(static_cast<int>(sc));
    }
    design::popupMenu(menu, this, scope_->mapToGlobal(QPoint(0, scope_->height())),
                      [this, current](QAction* chosen) {
                        const auto sc = static_cast<CaptureScope>(chosen->data().toInt());
                        if (sc != current) recapture(sc);
                      });
  });
  bar->addWidget(scope_);
  auto* close = new GlyphButton(PanelGlyph::Close, 15, look_.muted, u("放弃（Esc）"));
  close->setObjectName(QStringLiteral("editorClose"));
  connect(close, &QAbstractButton::clicked, this, [this] { discard(); });
  bar->addWidget(close);
  col->addWidget(header);

  // Clipboard banner or picture.
  banner_ = new QWidget;
  banner_->setFixedHeight(44);
  auto* bannerRow = new QHBoxLayout(banner_);
  bannerRow->setContentsMargins(12, 0, 12, 0);
  bannerRow->addWidget(new GlyphMark(PanelGlyph::Clipboard, 18, look_.accent));
  auto* bannerText = panelLabel(u("这段是从剪贴板收来的"), look_.text, 13, false, 1);
  inkLabels_ << bannerText;
  bannerRow->addWidget(bannerText, 1);
  col->addWidget(banner_);
  shot_ = new ShotView([this] { toggleShot(); });
  shot_->setObjectName(QStringLiteral("shot"));
  col->addWidget(shot_);

  // Status line.
  statusBusy_ = new QWidget;
  auto* busy = new QHBoxLayout(statusBusy_);
  busy->setContentsMargins(0, 0, 0, 0);
  busy->setSpacing(6);
  busy->addWidget(new Spinner(14, look_.accent));
  busy->addWidget(panelLabel(u("正在看图…"), look_.muted, 12, false, 1), 1);
  col->addWidget(statusBusy_);
  statusRow_ = new QWidget;
  auto* status = new QHBoxLayout(statusRow_);
  status->setContentsMargins(0, 0, 0, 0);
  status->setSpacing(4);
  noticeGlyph_ = new GlyphMark(PanelGlyph::Sparkle, 13, look_.accent);
  noticeText_ = panelLabel(QString(), look_.muted, 12, false, 1);
  noticeText_->setObjectName(QStringLiteral("notice"));
  noticeText_->setMinimumWidth(40);
  status->addWidget(noticeGlyph_);
  status->addWidget(noticeText_, 1);
  auto textButton = [&](const char* name, const QString& label) {
    auto* b = new PanelButton(label, PanelButton::Kind::Text, look_.accent);
    b->setObjectName(QString::fromLatin1(name));
    b->setFontPx(12);
    status->addWidget(b);
    return b;
  };
  ocrButton_ = textButton("ocr", u("图里的字"));
  connect(ocrButton_, &QAbstractButton::clicked, this, &ScreenDiaryPanel::toggleOcr);
  redo_ = textButton("redo", u("重新识别"));
  connect(redo_, &QAbstractButton::clicked, this, [this] { draft(true); });
  report_ = textButton("report", u("识图不准"));
  report_->setGlyph(PanelGlyph::ThumbDown);
  connect(report_, &QAbstractButton::clicked, this, [this] { reportBadParse(); });
  retake_ = textButton("retake", u("重截"));
  connect(retake_, &QAbstractButton::clicked, this, [this] {
    if (s_.settings) recapture(s_.settings->captureScope());
  });
  col->addWidget(statusRow_);
  ocrBox_ = new QPlainTextEdit;
  ocrBox_->setReadOnly(true);
  ocrBox_->setFixedHeight(64);
  col->addWidget(ocrBox_);

  // Fields.
  title_ = new QLineEdit;
  title_->setObjectName(QStringLiteral("title"));
  title_->setPlaceholderText(u("标题（可留空）"));
  connect(title_, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  title_->installEventFilter(this);
  col->addWidget(title_);
  content_ = new QPlainTextEdit;
  content_->setObjectName(QStringLiteral("content"));
  content_->setTabChangesFocus(true);
  connect(content_, &QPlainTextEdit::textChanged, this, [this] {
    if (!filling_) edited_ = true;
  });
  content_->installEventFilter(this);
  col->addWidget(content_, 1);

  // Moods.
  auto* moods = new QHBoxLayout;
  moods->setSpacing(4);
  for (const QString& m : QuickCapturePanel::moods()) {
    PanelChip::Look l;
    auto* chip = new PanelChip(m, l);
    chip->setFixedWidth(36);
    connect(chip, &QAbstractButton::clicked, this, [this, m] { setMood(m); });
    moods->addWidget(chip);
    moodChips_ << chip;
  }
  moods->addStretch(1);
  col->addLayout(moods);

  // Tags.
  auto* tagRow = new QHBoxLayout;
  tagRow->setSpacing(6);
  auto* tagLabel = panelLabel(u("标签"), look_.muted, 12, false, 1);
  tagRow->addWidget(tagLabel);
  tagChips_ = new QHBoxLayout;
  tagChips_->setSpacing(4);
  tagRow->addLayout(tagChips_);
  tagInput_ = new QLineEdit;
  tagInput_->setObjectName(QStringLiteral("tagInput"));
  tagInput_->setPlaceholderText(u("回车添加"));
  tagInput_->setFixedSize(96, 28);
  tagInput_->installEventFilter(this);
  tagRow->addWidget(tagInput_);
  tagRow->addStretch(1);
  col->addLayout(tagRow);

  // Footer.
  auto* lockRow = new QHBoxLayout;
  lockRow->setSpacing(6);
  lockRow->addWidget(new GlyphMark(PanelGlyph::Lock, 12, look_.muted), 0, Qt::AlignTop);
  editorFooter_ = panelLabel(QString(), look_.muted, 11);
  lockRow->addWidget(editorFooter_, 1);
  col->addLayout(lockRow);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(10);
  giveUp_ = new PanelButton(u("放弃"), PanelButton::Kind::Outlined, look_.muted);
  giveUp_->setObjectName(QStringLiteral("giveUp"));
  giveUp_->setFixedHeight(38);
  connect(giveUp_, &QAbstractButton::clicked, this, [this] { discard(); });
  saveButton_ = new PanelButton(u("存进日记"), PanelButton::Kind::Filled, look_.accent);
  saveButton_->setObjectName(QStringLiteral("save"));
  saveButton_->setFixedHeight(38);
  connect(saveButton_, &QAbstractButton::clicked, this, [this] { save(); });
  buttons->addWidget(giveUp_, 1);
  buttons->addWidget(saveButton_, 2);
  col->addLayout(buttons);
}

void ScreenDiaryPanel::restyle() {
  look_ = PanelLook::of(s_.dark(this), s_.accent(this));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, look_.fill);
  setPalette(pal);
  for (QLabel* l : inkLabels_) restyleLabel(l, look_.text, labelPx(l), true);
  restyleLabel(hint_, look_.muted, 12);
  restyleLabel(emptyHint_, look_.muted, 12);
  restyleLabel(listFooter_, look_.muted, 11);
  restyleLabel(editorFooter_, look_.muted, 11);
  QPalette badge = countBadge_->palette();
  badge.setColor(QPalette::Window, look_.accent);
  countBadge_->setPalette(badge);
  // White on the theme colour, or brought toward black as far as a light one needs.
  restyleLabel(countBadge_, design::readableOn(Qt::white, look_.accent), 11, true);
  confirmAll_->setColour(look_.accent);
  saveButton_->setColour(look_.accent);
  giveUp_->setColour(look_.muted);
  dropAll_->setColour(look_.muted);
  scope_->setColour(look_.muted);
  for (PanelButton* b : {ocrButton_, redo_, report_, retake_}) b->setColour(look_.accent);
  styleField(title_, look_, 10, 13);
  styleField(content_, look_, 10, 13);
  styleField(tagInput_, look_, 8, 12);
  styleField(ocrBox_, look_, 8, 12);
  PanelChip::Look moodLook;
  moodLook.text = look_.text;
  moodLook.selectedText = look_.text;
  moodLook.border = Qt::transparent;
  moodLook.selectedBorder = look_.accent;
  QColor fill = look_.accent;
  fill.setAlphaF(0.16f);
  moodLook.selectedFill = fill;
  moodLook.boldWhenSelected = false;
  moodLook.fontPx = 16;
  for (PanelChip* c : moodChips_) c->setLook(moodLook);
  QPalette bannerPal = banner_->palette();
  QColor tint = look_.accent;
  tint.setAlphaF(0.10f);
  bannerPal.setColor(QPalette::Window, tint);
  banner_->setPalette(bannerPal);
  banner_->setAutoFillBackground(true);
}

void ScreenDiaryPanel::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  restyle();
  render();
  setFocus();
}

// ---- Following the controller ----

void ScreenDiaryPanel::syncShot() {
  DesktopController* c = s_.controller;
  if (!c) return;
  if (!synced_) {
    synced_ = true;
    seenCaptureSeq_ = c->captureSeq();
    seenRevision_ = c->revision();
    if (!c->reviewPending()) {
      beginShot();
      return;
    }
    listMode_ = true;
    openItem_.reset();
    shotPath_.clear();
  } else if (c->captureSeq() != seenCaptureSeq_) {
    seenCaptureSeq_ = c->captureSeq();
    beginShot();
    return;
  }
  if (c->revision() != seenRevision_) {
    seenRevision_ = c->revision();
    if (c->reviewPending() && !openItem_) listMode_ = true;
  }
  if (listMode_ && !c->hasPending()) closeAfterFrame();
  if (openItem_ && !edited_) {
    std::optional<PendingCapture> current;
    for (const PendingCapture& item : c->pendingItems())
      if (item.id == openItem_->id) current = item;
    if (!current) return;
    if (current->state != PendingState::Recognizing) recognizing_ = false;
    if (title_->text() != current->title || content_->toPlainText() != current->content) {
      openItem_ = current;
      fill(current->title, current->content);
      mood_ = current->mood;
      tags_ = splitTags(current->tags);
      draftId_ = current->draftId;
      imageUrl_ = current->imageUrl;
      if (current->state == PendingState::Ready) setNotice(u("认出来了，看一眼就能存"), false);
      if (current->state == PendingState::Recognizing) setNotice(u("还在认图…"), false);
    }
  }
}

void ScreenDiaryPanel::closeAfterFrame() {
  if (closeScheduled_) return;
  closeScheduled_ = true;
  afterFrame([](ScreenDiaryPanel* self) {
    self->closeScheduled_ = false;
    DesktopController* c = self->s_.controller;
    if (c && self->listMode_ && !c->hasPending() && self->stillShown()) c->closeScreenDiary();
  });
}

void ScreenDiaryPanel::fill(const std::optional<QString>& title, const std::optional<QString>& content) {
  filling_ = true;
  if (title) {
    title_->setText(*title);
    filledTitle_ = *title;
  }
  if (content) {
    content_->setPlainText(*content);
    filledContent_ = *content;
  }
  filling_ = false;
}

bool ScreenDiaryPanel::typedOver(const QString& now, const QString& filled) {
  return !now.trimmed().isEmpty() && now != filled;
}

void ScreenDiaryPanel::setNotice(const QString& text, bool error) {
  notice_ = text;
  noticeIsError_ = error;
}

void ScreenDiaryPanel::beginShot() {
  ++shotToken_;
  listMode_ = false;
  openItem_.reset();
  DesktopController* c = s_.controller;
  shotPath_ = c && c->captureImagePath() ? *c->captureImagePath() : QString();
  shotExpanded_ = showOcr_ = recognizing_ = edited_ = noticeIsError_ = false;
  ocrText_.clear();
  notice_.clear();
  draftId_.clear();
  imageUrl_.clear();
  if (!recapturing_) {
    fill(QString(), QString());
    tags_.clear();
    mood_.clear();
  }
  recapturing_ = false;
  if (!shotPath_.isEmpty()) {
    if (s_.settings && s_.settings->screenAutoParse()) {
      afterFrame([](ScreenDiaryPanel* self) {
        if (self->stillShown()) self->draft(false);
      });
    } else {
      setNotice(u("自动识别已关闭 · 点「重新识别」再试"), false);
    }
  } else {
    setNotice(u("没能截到图，直接写两句也行"), true);
  }
}

Task<> ScreenDiaryPanel::draft(bool manual) { return runDraft(QPointer<ScreenDiaryPanel>(this), manual); }

Task<> ScreenDiaryPanel::runDraft(QPointer<ScreenDiaryPanel> self, bool manual) {
  if (!self || self->recognizing_) co_return;
  self->recognizing_ = true;
  self->setNotice(manual ? u("重新识别中…") : QString(), false);
  self->render();
  const int token = self->shotToken_;
  QPointer<DesktopScreenService> screen = self->s_.screen;
  DesktopController* c = self->s_.controller;
  const QString app = c ? c->captureAppName() : QString();
  const QString windowTitle = c ? c->captureWindowTitle() : QString();
  std::optional<ScreenDraft> result;
  try {
    if (screen) {
      Task<std::optional<ScreenDraft>> creating =
          screen->createDraft(app, self->shotPath_, windowTitle, manual);
      result = co_await creating;
      if (result && result->processing() && screen) {
        Task<std::optional<ScreenDraft>> polling = screen->pollDraft(result->draftId);
        std::optional<ScreenDraft> polled = co_await polling;
        if (polled) result = polled;
      }
    }
  } catch (...) {
    result.reset();
  }
  if (!self) co_return;
  // A newer shot or an opened item took the editor meanwhile: this result is not for it.
  if (token != self->shotToken_) co_return;
  self->recognizing_ = false;
  if (result && result->hasId()) {
    self->draftId_ = result->draftId;
    self->imageUrl_ = result->firstImageUrl();
    self->ocrText_ = result->ocrText;
    if (result->hasText()) {
      // What the user typed while the picture was read is theirs: the draft fills only the
      // fields left empty or still holding an earlier draft, and adds its tags to theirs.
      const bool titleTyped = self->typedOver(self->title_->text(), self->filledTitle_);
      const bool contentTyped = self->typedOver(self->content_->toPlainText(), self->filledContent_);
      self->fill(titleTyped ? std::optional<QString>() : result->title,
                 contentTyped ? std::optional<QString>() : result->content);
      if (!result->mood.isEmpty()) self->mood_ = result->mood;
      QStringList tags = splitTags(result->tags);
      for (const QString& tag : std::as_const(self->tags_))
        if (!tags.contains(tag)) tags << tag;
      self->tags_ = tags;
      self->setNotice(u("认出来了，看一眼就能存"), false);
      if (!titleTyped && !contentTyped) self->content_->setFocus();
    } else if (result->failed()) {
      self->setNotice(u("这次没认出内容，自己写两句也一样存"), true);
    } else {
      self->setNotice(u("图上没多少可写的内容，补两句吧"), true);
    }
  } else {
    self->setNotice(u("这次没认出内容，自己写两句也一样存"), true);
    self->content_->setFocus();
  }
  self->render();
}

void ScreenDiaryPanel::open(const PendingCapture& item) {
  ++shotToken_;
  openItem_ = item;
  listMode_ = false;
  shotPath_ = item.kind == PendingKind::Image ? item.imagePath : QString();
  shotExpanded_ = showOcr_ = edited_ = false;
  ocrText_.clear();
  recognizing_ = item.state == PendingState::Recognizing;
  draftId_ = item.draftId;
  imageUrl_ = item.imageUrl;
  fill(item.title, item.content);
  mood_ = item.mood;
  tags_ = splitTags(item.tags);
  switch (item.state) {
    case PendingState::Failed:
      setNotice(u("这次没认出内容，自己写两句也一样存"), true);
      break;
    case PendingState::Ready:
      setNotice(u("认出来了，看一眼就能存"), false);
      break;
    case PendingState::Recognizing:
      setNotice(u("还在认图…"), false);
      break;
  }
  render();
}

void ScreenDiaryPanel::backToList() {
  openItem_.reset();
  listMode_ = true;
  shotPath_.clear();
  syncShot();
  render();
}

void ScreenDiaryPanel::afterItem() {
  DesktopController* c = s_.controller;
  if (c && c->hasPending()) {
    ++shotToken_;
    openItem_.reset();
    listMode_ = true;
    shotPath_.clear();
    fill(QString(), QString());
    tags_.clear();
    mood_.clear();
    draftId_.clear();
    imageUrl_.clear();
    notice_.clear();
    noticeIsError_ = edited_ = false;
    render();
  } else if (c) {
    c->closeScreenDiary();
  }
}

Task<> ScreenDiaryPanel::discard() {
  QPointer<ScreenDiaryPanel> self(this);
  QPointer<DesktopController> c = s_.controller;
  if (!c) co_return;
  if (!openItem_) {
    if (!draftId_.isEmpty() && s_.screen) s_.screen->feedback(QStringLiteral("discard"), draftId_);
    co_await c->closeScreenDiary();
    co_return;
  }
  if (saving_) co_return;
  const PendingCapture item = *openItem_;
  co_await c->discardPending(item);
  if (self) self->afterItem();
}

Task<> ScreenDiaryPanel::recapture(CaptureScope scope) {
  if (recognizing_ || saving_ || !s_.controller) co_return;
  recapturing_ = true;
  QPointer<DesktopController> c = s_.controller;
  co_await c->startScreenDiary(scope);
}

Task<> ScreenDiaryPanel::confirmOne(PendingCapture item) {
  QPointer<ScreenDiaryPanel> self(this);
  QPointer<DesktopController> c = s_.controller;
  if (!c) co_return;
  if (item.content.trimmed().size() < kMinContent) {
    open(item);
    setNotice(item.kind == PendingKind::Image ? u("这次没认出内容，自己补两句再存")
                                              : u("这段内容太短了，补两句再存"),
              true);
    render();
    content_->setFocus();
    co_return;
  }
  busyId_ = item.id;
  render();
  Task<bool> confirming = c->confirmPending(item);
  const bool ok = co_await confirming;
  if (!self) co_return;
  busyId_ = 0;
  if (!ok) setNotice(u("没存上，稍后再试"), true);
  render();
}

Task<> ScreenDiaryPanel::confirmAll() {
  QPointer<ScreenDiaryPanel> self(this);
  QPointer<DesktopController> c = s_.controller;
  if (!c || busyId_ != 0) co_return;
  busyId_ = -1;
  render();
  Task<int> confirming = c->confirmAllPending();
  const int saved = co_await confirming;
  if (!self) co_return;
  busyId_ = 0;
  if (saved == 0) setNotice(u("没存上，稍后再试"), true);
  render();
}

// ---- Editor operations ----

void ScreenDiaryPanel::addTag() {
  const QString tag = tagInput_->text().trimmed();
  if (tag.isEmpty()) return;
  if (!tags_.contains(tag)) tags_ = QStringList(tags_) << tag;
  tagInput_->clear();
  render();
}

void ScreenDiaryPanel::removeTag(const QString& tag) {
  tags_.removeAll(tag);
  render();
}

void ScreenDiaryPanel::setMood(const QString& mood) {
  mood_ = mood_ == mood ? QString() : mood;
  render();
}

void ScreenDiaryPanel::toggleShot() {
  shotExpanded_ = !shotExpanded_;
  render();
}

void ScreenDiaryPanel::toggleOcr() {
  showOcr_ = !showOcr_;
  render();
}

Task<> ScreenDiaryPanel::save() { return runSave(QPointer<ScreenDiaryPanel>(this)); }

Task<> ScreenDiaryPanel::runSave(QPointer<ScreenDiaryPanel> self) {
  if (!self || self->saving_) co_return;
  const QString content = self->content_->toPlainText().trimmed();
  if (content.size() < kMinContent) {
    self->setNotice(u("至少写 10 个字（现在 ") + QString::number(content.size()) + u(" 个）"), true);
    self->render();
    co_return;
  }
  self->saving_ = true;
  self->notice_.clear();
  self->noticeIsError_ = false;
  self->render();
  const QString title = self->title_->text();
  const QString tags = self->tags_.join(QLatin1Char(','));
  const QString mood = self->mood_;
  const QString draftId = self->draftId_;
  const QString imageUrl = self->imageUrl_;
  const bool edited = self->edited_;
  QPointer<DesktopController> controller = self->s_.controller;
  QPointer<DesktopScreenService> screen = self->s_.screen;
  QPointer<DesktopBus> bus = self->s_.bus;
  Clock* clock = self->s_.clockOrSystem();

  if (self->openItem_) {
    const PendingCapture item = *self->openItem_;
    bool ok = false;
    if (controller) {
      PendingEdit change;
      change.content = content;
      change.title = title;
      change.mood = mood;
      change.tags = tags;
      Task<bool> confirming = controller->confirmPending(item, change);
      ok = co_await confirming;
    }
    if (!self) co_return;
    self->saving_ = false;
    if (!ok) {
      self->setNotice(u("没存上，网络或服务端出了点问题，稍后再试"), true);
      self->render();
      co_return;
    }
    self->setNotice(u("已存进日记"), false);
    self->render();
    co_await delay(clock, std::chrono::milliseconds(kItemReturnDelayMs));
    if (self) self->afterItem();
    co_return;
  }

  QString result;
  if (!draftId.isEmpty() && screen) {
    try {
      Task<QString> confirming = screen->confirm(content, draftId, imageUrl, mood, tags, title);
      result = co_await confirming;
    } catch (...) {
      result.clear();
    }
  }
  if (result.isEmpty() && screen) {
    Task<QString> submitting = screen->submitDirect(content, tags, title, imageUrl, mood);
    result = co_await submitting;
  }
  if (!result.isEmpty()) {
    // Saved: the diary pages reload whether or not the panel is still there.
    if (bus) bus->bumpDiary();
  }
  if (!self) co_return;
  if (result.isEmpty()) {
    self->saving_ = false;
    self->setNotice(u("没存上，网络或服务端出了点问题，稍后再试"), true);
    self->render();
    co_return;
  }
  if (!draftId.isEmpty() && screen) {
    Task<> fb = edited ? screen->feedback(QStringLiteral("edit"), draftId, content)
                       : screen->feedback(QStringLiteral("accept"), draftId);
    co_await fb;
  }
  if (!self) co_return;
  self->saving_ = false;
  self->setNotice(u("已存进日记"), false);
  self->render();
  co_await delay(clock, std::chrono::milliseconds(kFreshCloseDelayMs));
  if (self && controller && self->stillShown()) co_await controller->closeScreenDiary();
}

Task<> ScreenDiaryPanel::reportBadParse() {
  QPointer<ScreenDiaryPanel> self(this);
  Task<std::optional<QString>> asking = askBadParseReason(this);
  const std::optional<QString> reason = co_await asking;
  if (!self || !reason || reason->isEmpty()) co_return;
  if (!self->draftId_.isEmpty() && self->s_.screen) {
    QPointer<DesktopScreenService> screen = self->s_.screen;
    Task<> fb = screen->feedback(QStringLiteral("edit"), self->draftId_,
                                 self->content_->toPlainText().trimmed(), *reason);
    co_await fb;
  }
  if (!self) co_return;
  self->setNotice(u("记下了，谢谢你 —— 这条会到后端那边去"), false);
  self->render();
}

// ---- Keys ----

bool ScreenDiaryPanel::handleKey(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Escape) {
    discard();
    return true;
  }
  const auto mods = event->modifiers() & ~Qt::KeypadModifier;
  if ((key == Qt::Key_Return || key == Qt::Key_Enter) &&
      (mods == Qt::ControlModifier || mods == Qt::MetaModifier)) {
    save();
    return true;
  }
  return false;
}

bool ScreenDiaryPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (handleKey(key)) return true;
    if (watched == tagInput_ && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
      addTag();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void ScreenDiaryPanel::keyPressEvent(QKeyEvent* event) {
  if (handleKey(event)) return;
  QWidget::keyPressEvent(event);
}

// ---- Views ----

void ScreenDiaryPanel::render() {
  if (listMode_) {
    stack_->setCurrentWidget(listView_);
    renderList();
  } else {
    stack_->setCurrentWidget(editorView_);
    renderEditor();
  }
}

void ScreenDiaryPanel::renderList() {
  const QList<PendingCapture> items = s_.controller ? s_.controller->pendingItems() : QList<PendingCapture>();
  countBadge_->setText(QString::number(items.size()));
  bool anyReady = false, anyImage = false;
  for (const PendingCapture& i : items) {
    anyReady = anyReady || i.state == PendingState::Ready;
    anyImage = anyImage || i.kind == PendingKind::Image;
  }
  confirmAll_->setVisible(anyReady);
  confirmAll_->setEnabled(busyId_ == 0);
  hintGlyph_->set(noticeIsError_ ? PanelGlyph::Info : PanelGlyph::Star,
                  noticeIsError_ ? kErrorRed : look_.accent);
  hint_->setText(notice_.isEmpty() ? u("截图和随手复制的东西都在后台认好了，你只要看一眼。点一行可以改两句；"
                                       "不管它，过一会儿会自动记进日记。")
                                   : notice_);
  restyleLabel(hint_, noticeIsError_ ? kErrorRed : look_.muted, 12);
  while (QLayoutItem* it = rows_->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  for (int i = 0; i < items.size(); ++i) {
    if (i > 0) {
      auto* line = new FillBox(look_.border, QSize(0, 1));
      auto* inset = new QWidget;
      auto* l = new QHBoxLayout(inset);
      l->setContentsMargins(60, 0, 0, 0);
      l->addWidget(line);
      rows_->addWidget(inset);
    }
    rows_->addWidget(row(items[i]));
  }
  rows_->addStretch(1);
  rowsScroll_->setVisible(!items.isEmpty());
  emptyView_->setVisible(items.isEmpty());
  emptyHint_->setText(s_.settings && s_.settings->silentSettle() ? u("剪贴板和截图会自动并进当天手记")
                                                                 : u("复制或截图后，会先出现在这里等你确认"));
  listFooter_->setText(anyImage ? u("图会加密上传用于生成日记，请确认画面里没有你不想上传的内容")
                                : u("这些字来自你的剪贴板，点「确认」才会上传"));
  dropAll_->setVisible(!items.isEmpty());
}

QWidget* ScreenDiaryPanel::row(const PendingCapture& item) {
  auto* w = new ClickRow([this, item] { open(item); });
  w->setObjectName(QStringLiteral("row_%1").arg(item.id));
  auto* line = new QHBoxLayout(w);
  line->setContentsMargins(0, 8, 0, 8);
  line->setSpacing(10);
  line->addWidget(new Thumb(item, look_.accent, look_.muted), 0, Qt::AlignTop);
  auto* text = new QVBoxLayout;
  text->setSpacing(2);
  const QString headline = item.headline();
  text->addWidget(panelLabel(headline, look_.text, 13, true, 2));
  const QString body = item.content.trimmed().isEmpty() ? item.text.trimmed() : item.content.trimmed();
  if (!body.isEmpty() && body != headline) {
    QLabel* second = panelLabel(QString(), look_.muted, 12, false, 1);
    second->setText(second->fontMetrics().elidedText(body.simplified(), Qt::ElideRight, 260));
    text->addWidget(second);
  }
  auto* state = new QHBoxLayout;
  state->setSpacing(4);
  PanelGlyph g = PanelGlyph::Star;
  QColor gc = look_.accent;
  if (item.state == PendingState::Recognizing) {
    g = PanelGlyph::Hourglass;
    gc = look_.muted;
  } else if (item.state == PendingState::Failed) {
    g = PanelGlyph::Info;
    gc = look_.muted;
  }
  state->addWidget(new GlyphMark(g, 11, gc));
  const QDateTime now = s_.clockOrSystem()->now();
  state->addWidget(
      panelLabel(item.statusText() + u(" · ") + ago(item.createdAt, now), look_.muted, 11, false, 1));
  state->addStretch(1);
  text->addLayout(state);
  line->addLayout(text, 1);
  if (busyId_ == item.id) {
    line->addWidget(new Spinner(18, look_.accent), 0, Qt::AlignVCenter);
  } else {
    const bool ready = item.state == PendingState::Ready;
    auto* confirm = new PanelButton(u("确认"), PanelButton::Kind::Filled, ready ? look_.accent : look_.muted);
    confirm->setObjectName(QStringLiteral("confirm"));
    confirm->setFixedHeight(28);
    connect(confirm, &QAbstractButton::clicked, this, [this, item] { confirmOne(item); });
    line->addWidget(confirm, 0, Qt::AlignVCenter);
  }
  auto* drop = new GlyphButton(PanelGlyph::Close, 13, look_.muted, u("这条不要了"));
  drop->setObjectName(QStringLiteral("drop"));
  drop->setEnabled(busyId_ != item.id);
  QPointer<DesktopController> c = s_.controller;
  connect(drop, &QAbstractButton::clicked, this, [c, item] {
    if (c) c->discardPending(item);
  });
  line->addWidget(drop, 0, Qt::AlignVCenter);
  return w;
}

void ScreenDiaryPanel::renderEditor() {
  const bool item = openItem_.has_value();
  const bool textItem = item && openItem_->kind == PendingKind::Text;
  back_->setVisible(item);
  back_->setGlyph(PanelGlyph::Chevron, look_.muted, 0.5);
  camera_->setVisible(!item);
  editorTitle_->setText(item ? u("确认这一条") : u("截屏记日记"));
  scope_->setVisible(!item);
  if (s_.settings) scope_->setText(scopeLabel(s_.settings->captureScope()));
  scope_->setEnabled(!recognizing_ && !saving_);
  banner_->setVisible(textItem);
  shot_->setVisible(!textItem);
  shot_->setPath(shotPath_);
  shot_->setExpanded(shotExpanded_, look_.muted, look_.border);

  statusBusy_->setVisible(recognizing_);
  statusRow_->setVisible(!recognizing_);
  noticeGlyph_->set(noticeIsError_ ? PanelGlyph::Info : PanelGlyph::Sparkle,
                    noticeIsError_ ? kErrorRed : look_.accent);
  noticeGlyph_->setVisible(!notice_.isEmpty());
  noticeText_->setText(
      noticeText_->fontMetrics().elidedText(notice_, Qt::ElideRight, std::max(60, width() - 260)));
  noticeText_->setToolTip(plainToolTip(notice_));
  restyleLabel(noticeText_, noticeIsError_ ? kErrorRed : look_.muted, 12);
  ocrButton_->setVisible(!ocrText_.isEmpty());
  ocrButton_->setText(showOcr_ ? u("收起原字") : u("图里的字"));
  const bool picture = !shotPath_.isEmpty();
  redo_->setVisible(!item && picture && !saving_);
  retake_->setVisible(!item && picture && !saving_);
  report_->setVisible(picture && !draftId_.isEmpty() && !saving_);
  ocrBox_->setVisible(showOcr_ && !recognizing_);
  if (ocrBox_->toPlainText() != ocrText_) ocrBox_->setPlainText(ocrText_);

  content_->setPlaceholderText(textItem ? u("就是这段文字，改两句也行…")
                                        : u("识别出来的在这里，随手改两句…"));
  for (int i = 0; i < moodChips_.size(); ++i)
    moodChips_[i]->setSelected(QuickCapturePanel::moods()[i] == mood_);
  while (QLayoutItem* it = tagChips_->takeAt(0)) {
    if (QWidget* w = it->widget()) {
      w->hide();
      w->deleteLater();
    }
    delete it;
  }
  for (const QString& tag : tags_) {
    PanelChip::Look l;
    l.text = look_.text;
    l.selectedText = look_.accent;
    l.border = look_.border;
    l.selectedBorder = look_.accent;
    QColor fill = look_.accent;
    fill.setAlphaF(0.12f);
    l.selectedFill = fill;
    l.fontPx = 12;
    l.height = 26;
    l.boldWhenSelected = false;
    auto* chip = new PanelChip(tag + u("  ✕"), l);
    chip->setSelected(true);
    chip->setToolTip(u("删掉这个标签"));
    connect(chip, &QAbstractButton::clicked, this, [this, tag] { removeTag(tag); });
    tagChips_->addWidget(chip);
  }
  editorFooter_->setText(picture ? u("图会上传生成日记，确认画面里没有不便上传的内容")
                                 : u("来自剪贴板，点「存进日记」才上传"));
  giveUp_->setEnabled(!saving_);
  saveButton_->setEnabled(!saving_);
  saveButton_->setBusy(saving_);
}

}  // namespace halvo::desktop
