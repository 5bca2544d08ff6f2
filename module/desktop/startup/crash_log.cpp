#include "desktop/startup/crash_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRecursiveMutex>

#include <chrono>
#include <exception>
#include <stdexcept>

#include "app/start_support.h"
#include "core/async/task.h"
#include "core/platform/local_folders.h"

namespace halvo::desktop {

namespace {

QRecursiveMutex g_mutex;
QString g_file;
bool g_installed = false;
QtMessageHandler g_previousHandler = nullptr;

std::optional<QString> envValue(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name);
}

void onUnobservedError(std::exception_ptr error) {
  logCrash(QString::fromUtf8(kPlatformTag), errorText(error));
}

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) logCrash(QString::fromUtf8(kFrameworkTag), message);
  // Then shown the toolkit's own way.
  if (g_previousHandler) {
    g_previousHandler(type, context, message);
  } else {
    qt_message_output(type, context, message);
  }
}

}  // namespace

QString crashLogPathFor(const std::optional<QString>& localAppData, const std::optional<QString>& appData,
                        const QString& fallbackBase) {
  QString base = fallbackBase;
  if (localAppData && !localAppData->isEmpty()) {
    base = *localAppData;
  } else if (appData && !appData->isEmpty()) {
    base = *appData;
  }
  return base + QStringLiteral("/HalvoSpace/desktop_crash.log");
}

QString crashLogPath() {
#ifdef Q_OS_WIN
  const QString fallback = QStringLiteral(".");
#else
  // No such variables here: the product's local data folder, not wherever the program started.
  const QString fallback = QFileInfo(localProductFolder()).path();
#endif
  return QDir::toNativeSeparators(crashLogPathFor(envValue("LOCALAPPDATA"), envValue("APPDATA"), fallback));
}

QString crashTimeText(const QDateTime& local, int microsWithinMilli) {
  QString text = local.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
  if (microsWithinMilli > 0)
    text += QStringLiteral("%1").arg(microsWithinMilli % 1000, 3, 10, QLatin1Char('0'));
  return text;
}

QString crashEntry(const QDateTime& local, int microsWithinMilli, const QString& tag, const QString& error,
                   const QString& stack) {
  return QLatin1Char('[') + crashTimeText(local, microsWithinMilli) + QStringLiteral("] ") + tag +
         QLatin1Char('\n') + error + QLatin1Char('\n') + stack + QStringLiteral("\n\n");
}

void installCrashLog(const QString& path) {
  {
    QMutexLocker lock(&g_mutex);
    g_file = path.isEmpty() ? crashLogPath() : path;
    if (g_installed) return;
    g_installed = true;
  }
  g_previousHandler = qInstallMessageHandler(onQtMessage);
  unobservedErrorHandler() = onUnobservedError;
}

QString crashLogFile() {
  QMutexLocker lock(&g_mutex);
  return g_file;
}

void logCrash(const QString& tag, const QString& error, const QString& stack) {
  try {
    QMutexLocker lock(&g_mutex);
    if (g_file.isEmpty()) return;
    const auto now = std::chrono::system_clock::now();
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    const QString entry = crashEntry(local, static_cast<int>(micros % 1000), tag, error, stack);
    // The folder is made when the file cannot be opened (the first entry, a folder removed
    // meanwhile), not for every entry: a start writes several before its first frame.
    QFile file(g_file);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
      QDir().mkpath(QFileInfo(g_file).absolutePath());
      if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
    }
    file.write(entry.toUtf8());
    file.flush();
  } catch (...) {
    // The crash log never fails its caller.
  }
}

void resetCrashLogForTest() {
  bool wasInstalled = false;
  {
    QMutexLocker lock(&g_mutex);
    g_file.clear();
    wasInstalled = g_installed;
    g_installed = false;
  }
  if (wasInstalled) {
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    unobservedErrorHandler() = nullptr;
  }
}

}  // namespace halvo::desktop
