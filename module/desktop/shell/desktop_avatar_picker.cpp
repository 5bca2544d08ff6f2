#include "desktop/shell/desktop_avatar_picker.h"

#include <QFile>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "app/app_ui.h"
#include "core/network/api.h"
#include "core/provider.h"
#include "design/brand_marks.h"
#include "design/dq.h"
#include "design/glass_dialog.h"
#include "design/glass_panel.h"
#include "design/overlay_popups.h"
#include "design/paper_text.h"
#include "desktop/gates/gate_icon.h"
#include "desktop/gates/gate_kit.h"
#include "services/auth_service.h"

namespace halvo::desktop {

using design::PaletteRole;
using design::PaperText;
using design::ts;

const QList<AvatarPreset>& avatarPresets() {
  static const QList<AvatarPreset> presets = {
      {QStringLiteral("/images/p1.jpg"), 1, QStringLiteral("小沐沐")},
      {QStringLiteral("/images/p2.jpg"), 2, QStringLiteral("开心果")},
      {QStringLiteral("/images/p3.jpg"), 3, QStringLiteral("学霸酱")},
      {QStringLiteral("/images/p4.jpg"), 4, QStringLiteral("冒险家")},
  };
  return presets;
}

namespace {

ImagePicker& pickerSlot() {
  static ImagePicker picker;
  return picker;
}

// The picture chosen in the file chooser; none when the user cancelled or the session ended.
Task<std::optional<QByteArray>> systemPicker(QWidget* context) {
  const QString path = co_await design::chooseFile(context, QStringLiteral("选一张头像"),
                                                   QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.gif *.bmp)"));
  if (path.isEmpty()) co_return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) co_return QByteArray();
  // One byte past the limit is enough to know the picture is too large.
  co_return file.read(kMaxAvatarBytes + 1);
}

// A preset: the picture cropped to a 56 x 56 circle above its label; a click chooses it.
class PresetTile : public QWidget {
public:
  PresetTile(const AvatarPreset& preset, std::function<void()> onTap, QWidget* parent)
      : QWidget(parent), onTap_(std::move(onTap)) {
    setObjectName(QStringLiteral("preset%1").arg(preset.number));
    setCursor(Qt::PointingHandCursor);
    image_ = design::moduleAsset(QStringLiteral("assets") + preset.picture);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(4);
    col->addSpacing(56);
    auto* label = new PaperText(preset.label, ts(QColor(), 10), this);
    label->setRole(PaletteRole::InkSoft).setAlignment(Qt::AlignHCenter);
    col->addWidget(label);
    setFixedWidth(64);
  }

protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box((width() - 56) / 2.0, 0, 56, 56);
    if (image_.isNull()) {
      QColor fill = design::DQ::of(this).accent;
      fill.setAlphaF(0.15f);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(box, 12, 12);
      QFont f = font();
      f.setPixelSize(24);
      p.setFont(f);
      p.setPen(design::DQ::of(this).ink);
      p.drawText(box, Qt::AlignCenter, QStringLiteral("🧑"));
      return;
    }
    QPainterPath circle;
    circle.addEllipse(box);
    p.setClipPath(circle);
    const QSize side = image_.size().scaled(56, 56, Qt::KeepAspectRatioByExpanding);
    const QRectF target(box.center().x() - side.width() / 2.0, box.center().y() - side.height() / 2.0,
                        side.width(), side.height());
    p.drawImage(target, image_);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap_) onTap_();
  }

private:
  std::function<void()> onTap_;
  QImage image_;
};

QWidget* buildPicker(design::GlassDialog* dialog) {
  auto* body = new QWidget;
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* title = new PaperText(QStringLiteral("换一个头像"), ts(QColor(), 16, 800), body);
  title->setRole(PaletteRole::InkStrong);
  col->addWidget(title);
  col->addSpacing(4);
  auto* hint = new PaperText(QStringLiteral("选一个预设，或者从电脑里传一张自己的 —— 换完手机端也会同步。"),
                             ts(QColor(), 12, 400, false, 0, 1.6), body);
  hint->setRole(PaletteRole::InkFaint).setWrap(true);
  col->addWidget(hint);
  col->addSpacing(14);
  auto* presets = new QHBoxLayout();
  presets->setSpacing(12);
  for (const AvatarPreset& preset : avatarPresets()) {
    QPointer<design::GlassDialog> d = dialog;
    const QVariantList pair{preset.picture, preset.number};
    presets->addWidget(new PresetTile(
        preset,
        [d, pair] {
          if (d) d->close(QVariant(pair));
        },
        body));
  }
  presets->addStretch();
  col->addLayout(presets);
  col->addSpacing(16);
  auto* upload = new GateButton(QStringLiteral("从电脑里选一张"), GateButton::Look::Outlined, {}, body);
  upload->setObjectName(QStringLiteral("uploadButton"));
  upload->setFontSize(13);
  upload->setMinimumHeight(40);
  upload->setIcon(GateIcon::icon(GateIcon::Kind::Upload, accentOf(dialog), 16));
  upload->setIconSize(QSize(16, 16));
  QObject::connect(upload, &QPushButton::clicked, dialog, [dialog] {
    dialog->close(QVariant(QVariantList{QString(), 0}));
  });
  col->addWidget(upload);
  col->addSpacing(2);
  auto* cancel = new GateButton(
      QStringLiteral("取消"), GateButton::Look::Text,
      [](const QWidget* w) { return design::DQ::read(w).inkSoft; }, body);
  cancel->setObjectName(QStringLiteral("cancelButton"));
  cancel->setFontSize(12.5);
  cancel->setMinimumHeight(32);
  QObject::connect(cancel, &QPushButton::clicked, dialog, [dialog] { dialog->close(); });
  col->addWidget(cancel);

  design::GlassPanelOptions options;
  options.radius = 24;
  options.blur = 30;
  options.strong = true;
  options.padding = QMargins(20, 18, 20, 12);
  return new design::GlassPanel(body, options);
}

// The request and profile changes of both paths, built outside the coroutines.
QJsonObject presetUpdate(const QString& moruId, int number) {
  return QJsonObject{{QStringLiteral("moru_id"), moruId},
                     {QStringLiteral("avatar"), QString()},
                     {QStringLiteral("avatar_id"), number}};
}
QJsonObject presetPatch(int number, const QString& picture) {
  return QJsonObject{{QStringLiteral("avatar_id"), number},
                     {QStringLiteral("avatar_url"), picture},
                     {QStringLiteral("avatar"), QString()}};
}
QJsonObject uploadUpdate(const QString& moruId, const QString& url) {
  return QJsonObject{{QStringLiteral("moru_id"), moruId}, {QStringLiteral("avatar"), url}};
}
QJsonObject uploadPatch(const QString& url) {
  return QJsonObject{{QStringLiteral("avatar"), url}, {QStringLiteral("avatar_url"), QString()}};
}

QString trimmedText(const QJsonValue& v) { return v.isString() ? v.toString().trimmed() : QString(); }

}  // namespace

void setImagePicker(ImagePicker picker) { pickerSlot() = std::move(picker); }

Task<> showDesktopAvatarPicker(QWidget* context) {
  QPointer<QWidget> view = context;
  AuthService* auth = Provider::of<AuthService>(context);
  Api* api = auth ? auth->api() : nullptr;
  const std::optional<QVariant> result = co_await design::showGlassDialog(context, buildPicker, 430, true);
  if (!result || !view || !auth || !api) co_return;
  const QVariantList pair = result->toList();
  if (pair.size() != 2) co_return;
  const QString moruId = auth->moruId();
  if (moruId.isEmpty()) co_return;
  const QString picture = pair[0].toString();
  const int number = pair[1].toInt();
  if (number == 0) {
    co_await uploadCustomAvatar(view, api, auth, moruId);
    co_return;
  }
  bool sent = true;
  try {
    co_await api->updateUserInfo(presetUpdate(moruId, number));
  } catch (...) {
    sent = false;  // the service client has shown its message
  }
  // The profile changes only when the service took the change; else the account card would
  // show an avatar the service (and the phone) never got.
  if (!sent) co_return;
  auth->patchUserInfo(presetPatch(number, picture));
}

Task<> uploadCustomAvatar(QWidget* context, Api* api, AuthService* auth, QString moruId) {
  QPointer<QWidget> view = context;
  QPointer<AuthService> session = auth;
  const quint64 signedIn = auth->session();
  std::optional<QByteArray> picked;
  bool failed = false;
  try {
    const ImagePicker& picker = pickerSlot();
    if (picker) {
      picked = picker(context);
    } else {
      picked = co_await systemPicker(context);
    }
  } catch (...) {
    failed = true;
  }
  // The chooser is answered: the page and the session it was opened for must still be there.
  if (!view || !session || session->session() != signedIn) co_return;
  if (failed) {
    AppUi::toast(QStringLiteral("打不开文件选择器，稍后再试"));
    co_return;
  }
  if (!picked) co_return;
  const QByteArray bytes = *picked;
  if (bytes.isEmpty()) {
    AppUi::toast(QStringLiteral("这张图没读出来，换一张试试"));
    co_return;
  }
  if (bytes.size() > kMaxAvatarBytes) {
    AppUi::toast(QStringLiteral("图片太大了，换一张 2MB 以内的"));
    co_return;
  }
  AppUi::toast(QStringLiteral("正在上传…"));
  QString url;
  try {
    const QJsonObject reply = co_await api->uploadAvatar(moruId, QString::fromLatin1(bytes.toBase64()));
    url = trimmedText(reply.value(QStringLiteral("url")));
    const QJsonValue data = reply.value(QStringLiteral("data"));
    if (url.isEmpty() && data.isObject()) url = trimmedText(data.toObject().value(QStringLiteral("url")));
  } catch (...) {
    url.clear();
  }
  if (!view || !session || session->session() != signedIn) co_return;
  if (url.isEmpty()) {
    AppUi::toast(QStringLiteral("上传没成，检查下网络再试"));
    co_return;
  }
  bool sent = true;
  try {
    co_await api->updateUserInfo(uploadUpdate(moruId, url));
  } catch (...) {
    sent = false;
  }
  if (!sent || !view || !session || session->session() != signedIn) co_return;
  session->patchUserInfo(uploadPatch(url));
  AppUi::success(QStringLiteral("头像换好了，手机端会同步"));
}

}  // namespace halvo::desktop
