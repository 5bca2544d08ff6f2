// Opens web links in the user's browser. Only http and https addresses with a host are opened:
// a link comes from service data or page text, and handing file:, javascript:, a UNC path or
// any other scheme to the system's opener would let that text start programs or open files.
#include <QDesktopServices>
#include <QUrl>

#include "channel/method_channel.h"
#include "halvo_engine/plugins.h"
#include "plugin_arguments.h"

namespace halvo::engine {

namespace {

// The address to open, normalised, or an empty QUrl when it must not be opened.
QUrl launchableUrl(const QString& text) {
  for (QChar c : text) {
    if (c.isSpace() || c.category() == QChar::Other_Control) return {};
  }
  QUrl url(text, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return {};
  const QString scheme = url.scheme();  // QUrl lower-cases it
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return {};
  return url;
}

class UrlLauncherPlugin : public Plugin {
public:
  UrlLauncherPlugin(channel::BinaryMessenger& messenger, UrlOpener opener)
      : channel_(messenger, kUrlLauncherChannel), opener_(std::move(opener)) {
    channel_.setMethodCallHandler(
        [this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
          const QUrl url = launchableUrl(textArgument(call, "url"));
          if (call.method == "canLaunch") {
            result->success(!url.isEmpty());
          } else if (call.method == "launch") {
            result->success(!url.isEmpty() && opener_(url.toString(QUrl::FullyEncoded).toStdString()));
          } else {
            result->notImplemented();
          }
        });
  }

private:
  channel::MethodChannel channel_;
  UrlOpener opener_;
};

}  // namespace

bool isLaunchableUrl(const std::string& url) { return !launchableUrl(QString::fromStdString(url)).isEmpty(); }

void UrlLauncherPluginRegisterWithOpener(PluginRegistrar* registrar, UrlOpener opener) {
  if (!registrar || !opener) return;
  registrar->addPlugin(std::make_unique<UrlLauncherPlugin>(registrar->messenger(), std::move(opener)));
}

void UrlLauncherPluginRegisterWithRegistrar(PluginRegistrar* registrar) {
  UrlLauncherPluginRegisterWithOpener(registrar, [](const std::string& url) {
    return QDesktopServices::openUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
  });
}

}  // namespace halvo::engine
