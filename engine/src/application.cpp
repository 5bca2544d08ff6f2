#include "application.h"

#include <QApplication>
#include <QThread>
#include <system_error>

#include "halvo_engine/embedder.h"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace halvo::engine {

namespace {

std::filesystem::path programFile() {
#if defined(_WIN32)
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path() : exe;
#endif
}

// Set by quitEventLoop() before the loop runs, so the quit is not lost.
bool quitPending = false;
int pendingExitCode = 0;

}  // namespace

std::filesystem::path programFolder() {
  auto file = programFile();
  if (file.empty()) return std::filesystem::current_path();
  return file.parent_path();
}

std::filesystem::path resolveAgainstProgram(const std::filesystem::path& path) {
  if (path.empty() || path.is_absolute()) return path;
  return programFolder() / path;
}

QApplication* ensureApplication(QString* error) {
  if (auto* existing = QCoreApplication::instance()) {
    auto* app = qobject_cast<QApplication*>(existing);
    if (!app && error) *error = QStringLiteral("the process has a Qt application without widgets");
    return app;
  }
  // QApplication keeps references to argc and argv for its whole life, and it lives until the
  // process ends: destroying it from a static destructor, after the platform plug-in may be
  // gone, is a known way to crash on exit.
  static int argc = 1;
  static std::string name = [] {
    auto file = programFile().filename().string();
    return file.empty() ? std::string("halvo_desk") : file;
  }();
  static char* argv[] = {name.data(), nullptr};
  return new QApplication(argc, argv);
}

int runEventLoop() {
  QString error;
  if (!ensureApplication(&error)) return 1;
  if (quitPending) {
    quitPending = false;
    return pendingExitCode;
  }
  return QApplication::exec();
}

void quitEventLoop(int exitCode) {
  if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) {
    QCoreApplication::exit(exitCode);
    return;
  }
  quitPending = true;
  pendingExitCode = exitCode;
}

}  // namespace halvo::engine
