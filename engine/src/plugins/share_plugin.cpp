// Sharing on the desktop: there is no share sheet, so the shared text goes to the clipboard and
// the answer says so ("copied"); the module tells the user where the text went.
#include <QClipboard>
#include <QGuiApplication>

#include "channel/method_channel.h"
#include "halvo_engine/plugins.h"
#include "plugin_arguments.h"

namespace halvo::engine {

namespace {

class SharePlugin : public Plugin {
public:
  explicit SharePlugin(channel::BinaryMessenger& messenger) : channel_(messenger, kShareChannel) {
    channel_.setMethodCallHandler(
        [](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
          if (call.method != "share") {
            result->notImplemented();
            return;
          }
          const QString text = textArgument(call, "text");
          if (text.isEmpty()) {
            result->error("invalid_argument", std::string("nothing to share: \"text\" is empty or missing"));
            return;
          }
          QClipboard* clipboard = QGuiApplication::clipboard();
          if (!clipboard) {
            result->error("unavailable", std::string("no clipboard"));
            return;
          }
          clipboard->setText(text);
          result->success("copied");
        });
  }

private:
  channel::MethodChannel channel_;
};

}  // namespace

void SharePluginRegisterWithRegistrar(PluginRegistrar* registrar) {
  if (!registrar) return;
  registrar->addPlugin(std::make_unique<SharePlugin>(registrar->messenger()));
}

}  // namespace halvo::engine
