#include "desktop/panels/update_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QVBoxLayout>

#include <cmath>

#include "core/utf8.h"
#include "design/appearance_service.h"
#include "design/glass_dialog.h"
#include "design/palette.h"
#include "desktop/desktop_bridge.h"
#include "desktop/desktop_controller.h"
#include "desktop/desktop_settings.h"

namespace halvo::desktop {

namespace {


// The panel behind the dialog: rounded card with a header band in the theme gradient.
class UpdateCard : public QWidget {
public:
  UpdateCard(QWidget* child, PanelLook look) : look_(look) {
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(child);
    setFixedWidth(460);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath card;
    card.addRoundedRect(r, 20, 20);
    p.fillPath(card, look_.fill);
    p.save();
    p.setClipPath(card);
    QLinearGradient band(r.topLeft(), r.topRight());
    const InkOnGradient ends = UpdateDialog::headerBand(look_.accent);
    band.setColorAt(0, ends.from);
    band.setColorAt(1, ends.to);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 64), band);
    p.restore();
    p.setPen(QPen(look_.border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(card);
  }

private:
  PanelLook look_;
};

QLabel* chip(const QString& text, QColor colour, bool filled) {
  auto* l = panelLabel(text, filled ? UpdateDialog::chipLabel(colour) : colour, 12, true);
  l->setWordWrap(false);
  l->setFixedHeight(l->fontMetrics().height() + 8);
  l->setStyleSheet(
      QStringLiteral(
          "QLabel { background: %1; border: 1px solid %2; border-radius: 10px; padding: 2px 10px; }")
          .arg(filled ? colour.name() : QStringLiteral("transparent"), colour.name()));
  return l;
}

}  // namespace

QString UpdateDialog::sizeText(qint64 bytes) {
  const double mib = static_cast<double>(bytes) / 1024.0 / 1024.0;
  if (mib >= 1) return QString::number(mib, 'f', 1) + u(" MB");
  return QString::number(bytes / 1024) + u(" KB");
}

QColor UpdateDialog::chipLabel(const QColor& fill) { return design::readableOn(Qt::white, fill); }

InkOnGradient UpdateDialog::headerBand(const QColor& accent) {
  return InkOnGradient::of(accent, accent.lighter(135));
}

int UpdateDialog::percentOf(double progress) {
  return static_cast<int>(std::floor(std::clamp(progress, 0.0, 1.0) * 100));
}

Task<> UpdateDialog::show(QWidget* context, UpdateInfo info, PanelServices services) {
  QPointer<QWidget> view(context);
  if (!view) co_return;
  const PanelLook look = PanelLook::of(services.dark(view), services.accent(view));
  design::GlassDialog::Builder builder = [info, services, look](design::GlassDialog* dialog) -> QWidget* {
    auto* body = new UpdateDialog(info, services, dialog);
    return new UpdateCard(body, look);
  };
  Task<std::optional<QVariant>> shown = design::showGlassDialog(view, builder, 460, !info.mandatory);
  co_await shown;
}

UpdateDialog::UpdateDialog(UpdateInfo info, PanelServices services, design::GlassDialog* host,
                           QWidget* parent)
    : QWidget(parent), info_(std::move(info)), s_(std::move(services)), host_(host) {
  setObjectName(QStringLiteral("UpdateDialog"));
  look_ = PanelLook::of(s_.dark(host), s_.accent(host));
  QPointer<DesktopController> controller = s_.controller;
  quit = [controller] {
    if (controller) controller->bridge()->quit();
  };
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(22, 0, 22, 18);
  col->setSpacing(12);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 18, 0, 22);
  const QColor headerInk = headerBand(look_.accent).ink;
  header->addWidget(new GlyphMark(PanelGlyph::Update, 20, headerInk));
  title_ = panelLabel(QString(), headerInk, 17, true, 1);
  title_->setObjectName(QStringLiteral("title"));
  header->addWidget(title_, 1);
  close_ = new GlyphButton(PanelGlyph::Close, 15, headerInk, u("关闭"));
  close_->setObjectName(QStringLiteral("cross"));
  connect(close_, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  header->addWidget(close_);
  col->addLayout(header);

  auto* versions = new QHBoxLayout;
  versions->setSpacing(8);
  versions->addWidget(chip(u("v") + DesktopUpdateService::currentVersion(), look_.muted, false));
  versions->addWidget(panelLabel(u("→"), look_.muted, 14, false, 1));
  versions->addWidget(chip(u("v") + info_.version, look_.accent, true));
  if (info_.mandatory) {
    auto* must = chip(u("必须更新"), kErrorRed, true);
    must->setObjectName(QStringLiteral("mandatory"));
    versions->addWidget(must);
  }
  versions->addStretch(1);
  col->addLayout(versions);

  notes_ = new QWidget;
  auto* notes = new QVBoxLayout(notes_);
  notes->setContentsMargins(0, 0, 0, 0);
  notes->setSpacing(6);
  notes->addWidget(panelLabel(u("更新内容"), look_.text, 13, true, 1));
  auto* box = new QPlainTextEdit;
  box->setObjectName(QStringLiteral("notes"));
  box->setReadOnly(true);
  box->setPlainText(info_.notes);  // plain text: nothing from the service is read as markup
  box->setMaximumHeight(200);
  styleField(box, look_, 10, 12.5);
  notes->addWidget(box);
  col->addWidget(notes_);

  progressBlock_ = new QWidget;
  auto* pb = new QVBoxLayout(progressBlock_);
  pb->setContentsMargins(0, 0, 0, 0);
  pb->setSpacing(6);
  auto* line = new QHBoxLayout;
  line->addWidget(new Spinner(14, look_.accent));
  progressText_ = panelLabel(QString(), look_.text, 13, false, 1);
  progressText_->setObjectName(QStringLiteral("progressText"));
  line->addWidget(progressText_, 1);
  pb->addLayout(line);
  bar_ = new QProgressBar;
  bar_->setFixedHeight(6);
  bar_->setTextVisible(false);
  bar_->setRange(0, 1000);
  bar_->setStyleSheet(QStringLiteral("QProgressBar { border: none; border-radius: 3px; background: %1; }"
                                     "QProgressBar::chunk { border-radius: 3px; background: %2; }")
                          .arg(look_.border.name(), look_.accent.name()));
  pb->addWidget(bar_);
  progressHint_ = panelLabel(QString(), look_.muted, 11.5, false, 1);
  pb->addWidget(progressHint_);
  col->addWidget(progressBlock_);

  errorBlock_ = new QWidget;
  auto* eb = new QVBoxLayout(errorBlock_);
  eb->setContentsMargins(0, 0, 0, 0);
  errorLabel_ = panelLabel(QString(), kErrorRed, 13, false);
  errorLabel_->setObjectName(QStringLiteral("error"));
  eb->addWidget(errorLabel_);
  eb->addWidget(panelLabel(u("可以晚点再试，现在的版本照常用"), look_.muted, 12));
  col->addWidget(errorBlock_);

  sizeLine_ = panelLabel(u("包体 ") + sizeText(info_.size), look_.muted, 12, false, 1);
  sizeLine_->setObjectName(QStringLiteral("size"));
  col->addWidget(sizeLine_);
  // The card follows the height of what it shows; while a layout is still settling, any spare
  // room goes above the buttons instead of between the lines of a message.
  col->addStretch(1);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  busyText_ = panelLabel(u("更新进行中…"), look_.muted, 12.5, false, 1);
  buttons->addWidget(busyText_);
  laterButton_ = new PanelButton(u("以后再说"), PanelButton::Kind::Text, look_.muted);
  laterButton_->setObjectName(QStringLiteral("later"));
  connect(laterButton_, &QAbstractButton::clicked, this, [this] { later(); });
  closeButton_ = new PanelButton(u("关闭"), PanelButton::Kind::Text, look_.muted);
  closeButton_->setObjectName(QStringLiteral("close"));
  connect(closeButton_, &QAbstractButton::clicked, this, [this] {
    if (host_) host_->close();
  });
  primary_ = new PanelButton(QString(), PanelButton::Kind::Filled, look_.accent);
  primary_->setObjectName(QStringLiteral("primary"));
  connect(primary_, &QAbstractButton::clicked, this, [this] { run(); });
  buttons->addWidget(laterButton_);
  buttons->addWidget(closeButton_);
  buttons->addWidget(primary_);
  col->addLayout(buttons);
  render();
}

void UpdateDialog::render() {
  switch (phase_) {
    case Phase::Idle:
      title_->setText(u("发现新版本 ") + info_.version);
      break;
    case Phase::Downloading:
      title_->setText(u("正在下载…"));
      break;
    case Phase::Applying:
      title_->setText(u("正在应用更新…"));
      break;
    case Phase::Error:
      title_->setText(u("更新没成功"));
      break;
  }
  const bool idle = phase_ == Phase::Idle;
  const bool busy = phase_ == Phase::Downloading || phase_ == Phase::Applying;
  close_->setVisible(idle && !info_.mandatory);
  notes_->setVisible(idle && info_.hasNotes());
  sizeLine_->setVisible(idle && info_.size > 0);
  progressBlock_->setVisible(busy);
  if (phase_ == Phase::Downloading) {
    progressText_->setText(u("下载中 ") + QString::number(percentOf(progress_)) + u("%"));
    bar_->setRange(0, 1000);
    bar_->setValue(static_cast<int>(std::clamp(progress_, 0.0, 1.0) * 1000));
    progressHint_->setText(u("别关窗口，下完会自动装好并重启"));
  } else if (phase_ == Phase::Applying) {
    progressText_->setText(u("正在安装，马上会自动重启"));
    bar_->setRange(0, 0);  // runs without a value
    progressHint_->setText(u("更新完成后会自动重新打开，别手动关"));
  }
  errorBlock_->setVisible(phase_ == Phase::Error);
  errorLabel_->setText(errorText_);
  busyText_->setVisible(busy);
  laterButton_->setVisible(idle && !info_.mandatory);
  closeButton_->setVisible(phase_ == Phase::Error);
  primary_->setVisible(idle || phase_ == Phase::Error);
  primary_->setText(phase_ == Phase::Error ? u("重试") : u("立即更新"));
  adjustSize();
}

Task<> UpdateDialog::run() {
  QPointer<UpdateDialog> self(this);
  QPointer<DesktopUpdateService> service = s_.update;
  if (!service) co_return;
  // The program ends after a hand-over even when the dialog has gone meanwhile.
  const std::function<void()> quitAfterwards = quit;
  phase_ = Phase::Downloading;
  progress_ = 0;
  errorText_.clear();
  render();
  std::function<void(double)> onProgress = [self](double value) {
    if (!self) return;
    self->progress_ = value;
    self->render();
  };
  Task<bool> downloading = service->download(onProgress);
  const bool downloaded = co_await downloading;
  if (!self) co_return;  // closed meanwhile: nothing is applied
  if (!downloaded) {
    phase_ = Phase::Error;
    errorText_ = service && !service->error().isEmpty() ? service->error() : u("下载失败");
    render();
    co_return;
  }
  phase_ = Phase::Applying;
  render();
  if (!service) co_return;
  Task<bool> applying = service->apply();
  const bool applied = co_await applying;
  if (applied) {
    if (quitAfterwards) quitAfterwards();
    co_return;
  }
  if (!self) co_return;
  phase_ = Phase::Error;
  errorText_ = service && !service->error().isEmpty() ? service->error() : u("启动更新程序失败");
  render();
}

Task<> UpdateDialog::later() {
  QPointer<UpdateDialog> self(this);
  if (DesktopSettings* settings = s_.settings) {
    Task<> storing = settings->setSkippedVersion(info_.version);
    co_await storing;
  }
  if (self && self->host_) self->host_->close();
}

}  // namespace halvo::desktop
