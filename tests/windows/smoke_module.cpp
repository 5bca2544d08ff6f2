// A stand-in app module for the Windows smoke test of halvo_desk.exe: it fills the host's view
// with Chinese text, and once the view is on screen grabs it, checks the glyphs and reports
// "drawn ok" (or "drawn FAILED") in the log. When the host tells it that a second instance was
// started it logs that and asks the host to quit over "halvo/desktop", as the app module's
// own quit does. The log and the screenshot go where HALVO_SMOKE_LOG and HALVO_SMOKE_SHOT say.
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include "channel/method_channel.h"
#include "glyph_check.h"
#include "halvo_engine/module_api.h"

namespace {

const QString kSample = QStringLiteral("禾沃笺匣 · 记录生活，收到建议");

void logLine(const QString& line) {
  QFile log(qEnvironmentVariable("HALVO_SMOKE_LOG"));
  if (log.fileName().isEmpty() || !log.open(QIODevice::Append | QIODevice::Text)) return;
  log.write((line + QLatin1Char('\n')).toUtf8());
}

class SmokeScreen : public QObject {
public:
  SmokeScreen(QWidget* root, halvo::channel::BinaryMessenger& messenger)
      : QObject(root), root_(root), desktop_(messenger, "halvo/desktop") {
    root->setStyleSheet(QStringLiteral("background: white; color: black;"));
    auto* layout = new QVBoxLayout(root);
    label_ = new QLabel(kSample, root);
    label_->setTextFormat(Qt::PlainText);
    QFont big = label_->font();
    big.setPointSize(24);
    label_->setFont(big);
    // At its own size, so the ink check looks at the text and not at empty space.
    layout->addWidget(label_, 0, Qt::AlignCenter);

    desktop_.setMethodCallHandler([this](const halvo::channel::MethodCall& call, auto result) {
      logLine(QStringLiteral("event %1").arg(QString::fromStdString(call.method)));
      result->success({});
      if (call.method == "onSecondInstance") desktop_.invokeMethod("quit");
    });

    // The host shows the view after the entry returns: wait for it, then for one more paint.
    poll_.setInterval(100);
    connect(&poll_, &QTimer::timeout, this, [this] {
      if (!root_->isVisible()) return;
      poll_.stop();
      QTimer::singleShot(300, this, [this] { reportDrawn(); });
    });
    poll_.start();
  }

private:
  void reportDrawn() {
    const QImage shot = root_->grab().toImage();
    const QString shotPath = qEnvironmentVariable("HALVO_SMOKE_SHOT");
    if (!shotPath.isEmpty()) shot.save(shotPath, "PNG");
    const halvo::test::GlyphCoverage c = halvo::test::glyphCoverage(kSample, label_->font());
    const double ink = halvo::test::inkShare(shot, label_->geometry(), qRgb(255, 255, 255));
    const bool ok = halvo::test::drawnWithRealGlyphs(c, ink);
    logLine(QStringLiteral("drawn %1 glyphs=%2 missing=%3 ink=%4 fonts=%5")
                .arg(ok ? QStringLiteral("ok") : QStringLiteral("FAILED"))
                .arg(c.glyphs)
                .arg(c.missing)
                .arg(ink, 0, 'f', 3)
                .arg(c.families.join(QLatin1Char(','))));
  }

  QWidget* root_;
  QLabel* label_ = nullptr;
  halvo::channel::MethodChannel desktop_;
  QTimer poll_;
};

}  // namespace

HALVO_MODULE_ENTRY bool halvo_module_main(halvo::engine::ModuleContext* context) {
  if (!context || !context->root || !context->messenger ||
      context->apiVersion != halvo::engine::kModuleApiVersion)
    return false;
  new SmokeScreen(context->root, *context->messenger);
  logLine(QStringLiteral("started"));
  // Through the toolkit's log, which the test reads from the program's standard error.
  qInfo("smoke module started");
  return true;
}
