#include "host/linux/linux_app_list.h"

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>

#include "host/linux/x11_context_watch.h"
#include "host/linux/x11_windows.h"

namespace halvo::host {

std::optional<AppCandidate> ParseDesktopEntry(const std::string& text) {
  QString name, exec, type;
  bool hidden = false, inEntry = false;
  for (const QString& raw : QString::fromStdString(text).split('\n')) {
    QString line = raw.trimmed();
    if (line.startsWith('[')) {
      inEntry = line == QStringLiteral("[Desktop Entry]");
      continue;
    }
    int eq = line.indexOf('=');
    if (!inEntry || eq < 0 || line.startsWith('#')) continue;
    QString key = line.left(eq).trimmed(), value = line.mid(eq + 1).trimmed();
    if (key == QStringLiteral("Name")) name = value;
    if (key == QStringLiteral("Exec")) exec = value;
    if (key == QStringLiteral("Type")) type = value;
    if ((key == QStringLiteral("NoDisplay") || key == QStringLiteral("Hidden")) &&
        value == QStringLiteral("true"))
      hidden = true;
  }
  if (hidden || name.isEmpty() || exec.isEmpty() ||
      (!type.isEmpty() && type != QStringLiteral("Application")))
    return std::nullopt;
  // The program is the first word of Exec, quoted or not.
  QString program;
  if (exec.startsWith('"')) {
    program = exec.mid(1, exec.indexOf('"', 1) - 1);
  } else {
    program = exec.section(' ', 0, 0);
  }
  std::string file = program.section('/', -1).toStdString();
  if (file.empty()) return std::nullopt;
  return AppCandidate{LowerAscii(file), name.toStdString()};
}

std::vector<std::string> DesktopEntryFolders() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  QString home =
      env.value(QStringLiteral("XDG_DATA_HOME"), QDir::homePath() + QStringLiteral("/.local/share"));
  QStringList dirs = env.value(QStringLiteral("XDG_DATA_DIRS"), QStringLiteral("/usr/local/share:/usr/share"))
                         .split(':', Qt::SkipEmptyParts);
  std::vector<std::string> out{(home + QStringLiteral("/applications")).toStdString()};
  for (const QString& d : dirs) out.push_back((d + QStringLiteral("/applications")).toStdString());
  return out;
}

std::vector<AppEntry> ListLinuxApps(const std::vector<std::string>& entryFolders) {
  std::vector<AppCandidate> installed;
  for (const std::string& folder : entryFolders) {
    QDir dir(QString::fromStdString(folder));
    for (const QString& file : dir.entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name)) {
      QFile f(dir.filePath(file));
      if (!f.open(QIODevice::ReadOnly)) continue;
      if (std::optional<AppCandidate> app = ParseDesktopEntry(f.readAll().toStdString())) {
        AddAppCandidate(installed, *app);
      }
    }
  }
  std::vector<AppCandidate> running;
  for (const X11WindowInfo& w : X11TopLevelWindows()) {
    if (!w.viewable || w.overrideRedirect || w.pid <= 0) continue;
    std::string exe = LowerAscii(ExecutableNameOfProcess(w.pid));
    // The name a user knows the program by: its desktop entry's, else its file name.
    std::string name = exe;
    for (const AppCandidate& i : installed) {
      if (i.exe == exe) name = i.displayName;
    }
    AddAppCandidate(running, {exe, name});
  }
  return MergeAppLists(std::move(running), std::move(installed));
}

}  // namespace halvo::host
