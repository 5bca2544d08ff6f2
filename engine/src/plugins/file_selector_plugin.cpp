// The system's file dialogs for the app module. Each dialog is opened without a nested event
// loop (QDialog::open) and answered when it closes, so the app keeps running meanwhile and a
// host message loop that is not Qt's (Windows) is never blocked by ours.
#include <QFileDialog>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>
#include <vector>

#include "channel/method_channel.h"
#include "halvo_engine/plugins.h"
#include "plugin_arguments.h"
#include "qt_engine.h"

namespace halvo::engine {

namespace {

enum class Pick { OneFile, ManyFiles, SavePath, Directory };

// One open dialog's reply. Answering cancellation when dropped unanswered covers a dialog
// destroyed without finishing (its window torn down with the view, say).
class PendingPick {
public:
  PendingPick(Pick pick, std::unique_ptr<channel::MethodResult> result)
      : pick_(pick), result_(std::move(result)) {}
  ~PendingPick() {
    if (!result_->answered()) answer({});
  }

  void answer(const QStringList& chosen) {
    if (pick_ == Pick::ManyFiles) {
      channel::List paths;
      for (const QString& path : chosen) paths.emplace_back(path.toStdString());
      result_->success(std::move(paths));
    } else if (chosen.isEmpty()) {
      result_->success();
    } else {
      result_->success(chosen.first().toStdString());
    }
  }

private:
  Pick pick_;
  std::unique_ptr<channel::MethodResult> result_;
};

// acceptedTypeGroups: [{label, extensions: [..]}] as name filters ("Images (*.png *.jpg)").
QStringList nameFilters(const channel::MethodCall& call) {
  static const QRegularExpression plainExtension(QStringLiteral("^[A-Za-z0-9_+-]+$"));
  QStringList filters;
  const channel::Map* map = call.argumentsMap();
  const channel::Value* groups = map ? map->find("acceptedTypeGroups") : nullptr;
  const channel::List* list = groups ? groups->listIf() : nullptr;
  if (!list) return filters;
  for (const auto& group : *list) {
    const channel::Map* fields = group.mapIf();
    if (!fields) continue;
    QStringList patterns;
    for (QString extension : textListOf(fields->find("extensions"))) {
      extension.remove(QRegularExpression(QStringLiteral("^\\*?\\.")));
      // A filter is parsed from its text: parentheses or blanks in an extension would change it.
      if (plainExtension.match(extension).hasMatch()) patterns << QStringLiteral("*.") + extension;
    }
    if (patterns.isEmpty()) continue;
    const channel::Value* labelValue = fields->find("label");
    const std::string* label = labelValue ? labelValue->stringIf() : nullptr;
    QString name =
        label ? QString::fromStdString(*label).remove(QLatin1Char('(')).remove(QLatin1Char(')')).trimmed()
              : QString();
    if (name.isEmpty()) name = patterns.join(QLatin1Char(' '));
    filters << QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
  }
  return filters;
}

class FileSelectorPlugin : public Plugin {
public:
  FileSelectorPlugin(channel::BinaryMessenger& messenger, QWidget* view)
      : channel_(messenger, kFileSelectorChannel), view_(view) {
    channel_.setMethodCallHandler(
        [this](const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
          if (call.method == "openFile") {
            open(Pick::OneFile, call, std::move(result));
          } else if (call.method == "openFiles") {
            open(Pick::ManyFiles, call, std::move(result));
          } else if (call.method == "getSavePath") {
            open(Pick::SavePath, call, std::move(result));
          } else if (call.method == "getDirectoryPath") {
            open(Pick::Directory, call, std::move(result));
          } else {
            result->notImplemented();
          }
        });
  }

  ~FileSelectorPlugin() override {
    for (const auto& dialog : dialogs_) delete dialog.data();
  }

private:
  void open(Pick pick, const channel::MethodCall& call, std::unique_ptr<channel::MethodResult> result) {
    auto* dialog = new QFileDialog(view_.data());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    switch (pick) {
      case Pick::OneFile:
        dialog->setFileMode(QFileDialog::ExistingFile);
        break;
      case Pick::ManyFiles:
        dialog->setFileMode(QFileDialog::ExistingFiles);
        break;
      case Pick::SavePath:
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        break;
      case Pick::Directory:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    }
    const QString directory = textArgument(call, "initialDirectory");
    if (!directory.isEmpty()) dialog->setDirectory(directory);
    const QString suggested = textArgument(call, "suggestedName");
    if (pick == Pick::SavePath && !suggested.isEmpty()) dialog->selectFile(suggested);
    const QString confirm = textArgument(call, "confirmButtonText");
    if (!confirm.isEmpty()) dialog->setLabelText(QFileDialog::Accept, confirm);
    if (pick != Pick::Directory) {
      const QStringList filters = nameFilters(call);
      if (!filters.isEmpty()) dialog->setNameFilters(filters);
    }

    auto pending = std::make_shared<PendingPick>(pick, std::move(result));
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, pending](int code) {
      pending->answer(code == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
    });
    dialogs_.erase(std::remove_if(dialogs_.begin(), dialogs_.end(), [](const auto& d) { return d.isNull(); }),
                   dialogs_.end());
    dialogs_.emplace_back(dialog);
    dialog->open();
  }

  channel::MethodChannel channel_;
  QPointer<QWidget> view_;
  std::vector<QPointer<QFileDialog>> dialogs_;
};

}  // namespace

void FileSelectorPluginRegisterWithRegistrar(PluginRegistrar* registrar) {
  if (!registrar) return;
  // The widget itself, not its native window: the view has none before a host asks for one,
  // and one it had would be given up when it is embedded into a Qt host.
  auto* own = dynamic_cast<QtPluginRegistrar*>(registrar);
  QWidget* view = own ? own->viewWidget() : nullptr;
  registrar->addPlugin(std::make_unique<FileSelectorPlugin>(registrar->messenger(), view));
}

}  // namespace halvo::engine
