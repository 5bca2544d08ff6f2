#include "host/linux/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

#include "host/core/desktop_host.h"
#include "host/linux/program_icon.h"

namespace halvo::host {

QString autoStartEntryPath() {
  QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return config + QStringLiteral("/autostart/") + QString::fromUtf8(kAutoStartValueName) +
         QStringLiteral(".desktop");
}

QString autoStartIconPath(int size) {
  const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return data + QStringLiteral("/icons/hicolor/%1x%1/apps/").arg(size) + QString::fromUtf8(kAutoStartIconName) +
         QStringLiteral(".png");
}

namespace {

// Every size of the program's icon in the user's icon folder; a file that already holds the
// picture is left as it is.
bool writeAutoStartIcon() {
  for (int size : kProgramIconSizes) {
    QFile picture(programIconPicture(size));
    if (!picture.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = picture.readAll();
    const QString path = autoStartIconPath(size);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes) continue;
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) return false;
  }
  return true;
}

void removeAutoStartIcon() {
  for (int size : kProgramIconSizes) QFile::remove(autoStartIconPath(size));
}

}  // namespace

std::string desktopExecArgument(const std::string& programPath) {
  // Quoting rule of the Exec key first, then the escapes of a string value on top of it.
  std::string quoted = "\"";
  for (char c : programPath) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        value += "\\\\";
        break;
      case '\n':
        value += "\\n";
        break;
      case '\r':
        value += "\\r";
        break;
      case '\t':
        value += "\\t";
        break;
      case '%':
        value += "%%";
        break;
      default:
        value += c;
    }
  }
  return value;
}

std::optional<std::string> readAutoStartEntry() {
  QFile file(autoStartEntryPath());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  while (!file.atEnd()) {
    QByteArray line = file.readLine().trimmed();
    if (line.startsWith("Exec=")) return line.mid(5).toStdString();
  }
  return std::string();
}

bool writeAutoStartEntry(const std::string& programPath) {
  QString path = autoStartEntryPath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  QByteArray entry = "[Desktop Entry]\nType=Application\nName=禾沃笺匣\nExec=";
  entry += QByteArray::fromStdString(desktopExecArgument(programPath));
  entry += "\n";
  if (writeAutoStartIcon()) entry += QByteArray("Icon=") + kAutoStartIconName + "\n";
  entry += "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
  file.write(entry);
  return file.commit();
}

bool removeAutoStartEntry() {
  QFile file(autoStartEntryPath());
  if (file.exists() && !file.remove()) return false;
  removeAutoStartIcon();
  return true;
}

}  // namespace halvo::host
