#include "host/linux/linux_update_apply.h"

#include <unistd.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <filesystem>

#include "host/core/fs_path.h"
#include "host/core/update_apply.h"
#include "host/linux/qt_capture_source.h"

namespace halvo::host {

namespace {

// The unpack and the copy may take a while on a slow disk, but never hold the program forever.
constexpr std::chrono::seconds kUpdateTimeLimit{120};

bool SameFolder(const std::string& a, const std::string& b) {
  QString ca = QFileInfo(QString::fromStdString(a)).canonicalFilePath();
  return !ca.isEmpty() && ca == QFileInfo(QString::fromStdString(b)).canonicalFilePath();
}

// The unpacked files carry no permission bits (a zip written on Windows has none, and the reader
// does not apply them), so the program would come out of the copy unable to start: it is made
// executable wherever it is readable, before it replaces the running one.
bool MakeProgramExecutable(const std::string& folder, const std::string& exe) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const fs::path program = FsPath(folder) / FsPath(exe);
  const fs::perms now = fs::status(program, ec).permissions();
  if (ec) return false;
  fs::perms exec = fs::perms::owner_exec;
  if ((now & fs::perms::group_read) != fs::perms::none) exec |= fs::perms::group_exec;
  if ((now & fs::perms::others_read) != fs::perms::none) exec |= fs::perms::others_exec;
  fs::permissions(program, exec, fs::perm_options::add, ec);
  return !ec;
}

}  // namespace

LinuxUpdatePaths DefaultLinuxUpdatePaths() {
  LinuxUpdatePaths paths;
  paths.updatesRoot = UpdatesRoot(LinuxLocalDataFolder(), QDir::tempPath().toStdString());
  paths.programPath = QCoreApplication::applicationFilePath().toStdString();
  // Started again once this process has ended (the app quits right after the answer); the
  // path is an argument of the shell, never part of its script.
  paths.restart = [](const QString& program) {
    return QProcess::startDetached(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral(
             "i=0; while kill -0 \"$1\" 2>/dev/null && [ $i -lt 300 ]; do sleep 0.2; i=$((i+1)); done; "
             "exec \"$2\""),
         QStringLiteral("halvo-update"), QString::number(getpid()), program});
  };
  return paths;
}

bool LinuxApplyUpdate(const LinuxUpdatePaths& paths, const std::string& zip, const std::string& dir,
                      const std::string& exe, const std::string& sha256) {
  // Only our own program folder is ever written, whatever the caller names.
  QFileInfo program(QString::fromStdString(paths.programPath));
  if (zip.empty() || dir.empty() || !IsPlainFileName(exe) ||
      !SameFolder(dir, program.absolutePath().toStdString()))
    return false;
  const std::string backup = paths.updatesRoot + "backup";
  bool ok = RunBounded(
      [&](const std::atomic<bool>& cancel) {
        UpdatePrepared prepared = PrepareUpdate(zip, exe, sha256, paths.updatesRoot, &cancel);
        return prepared.ok && !cancel && MakeProgramExecutable(prepared.source, exe) &&
               CopyTreeWithBackup(prepared.source, dir, backup);
      },
      kUpdateTimeLimit, [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); });
  if (!ok) return false;
  QString target = QDir(QString::fromStdString(dir)).filePath(QString::fromStdString(exe));
  return paths.restart && paths.restart(target);
}

bool LinuxLaunchSilentInstaller(const LinuxUpdatePaths& paths, const std::string& exe,
                                const std::string& sha256) {
  QFileInfo source(QString::fromStdString(exe));
  if (exe.empty() || !source.isFile() || paths.updatesRoot.empty()) return false;
  QDir root(QString::fromStdString(paths.updatesRoot + "installer"));
  if (!root.mkpath(QStringLiteral("."))) return false;
  QString name = source.fileName();
  if (!IsPlainFileName(name.toStdString())) name = QStringLiteral("HalvoSetup");
  QString copy = root.filePath(name);
  QFile::remove(copy);
  // The copy is ours and checked after copying: the file that runs is the file that was checked.
  if (!QFile::copy(source.filePath(), copy) || !DigestMatches(copy.toStdString(), sha256)) {
    QFile::remove(copy);
    return false;
  }
  QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Silent setup installs into its default folder unless told otherwise: name ours, so the new
  // version lands over the installed program wherever the user put it.
  QString program = QFileInfo(QString::fromStdString(paths.programPath)).absolutePath();
  return QProcess::startDetached(copy, {QStringLiteral("/S"), QStringLiteral("--dir=") + program});
}

}  // namespace halvo::host
