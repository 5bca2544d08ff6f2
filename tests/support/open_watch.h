// Watches folders for files being opened or read (inotify), so a test can show that a view
// given names of real files never touched them.
#pragma once

#include <sys/inotify.h>
#include <unistd.h>

#include <QFile>
#include <QString>
#include <QStringList>

namespace halvo::test {

class OpenWatch {
public:
  OpenWatch() : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
  ~OpenWatch() { ::close(fd_); }
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  bool watch(const QString& folder) {
    return inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS) >= 0;
  }
  // The names opened or read since the last call ("(the folder)" for the folder itself).
  QStringList seen() {
    QStringList names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (char* p = buffer; p < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(p);
        names << (e->len ? QString::fromUtf8(e->name) : QStringLiteral("(the folder)"));
        p += sizeof(inotify_event) + e->len;
      }
    }
    return names;
  }

private:
  int fd_;
};

}  // namespace halvo::test
