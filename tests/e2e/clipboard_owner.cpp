// Owns the clipboard of the display it runs on, for the end-to-end runs that start the program on
// a display of their own (one they end under it): each line read from standard input (UTF-8)
// becomes the clipboard's text, and "set" is written to standard output once it is.
#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>

#include <cstdio>

#include <unistd.h>

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "xcb");
  QGuiApplication app(argc, argv);
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QByteArray buffer;
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char chunk[4096];
    const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (n <= 0) {
      app.quit();
      return;
    }
    buffer.append(chunk, n);
    for (qsizetype end = buffer.indexOf('\n'); end >= 0; end = buffer.indexOf('\n')) {
      QGuiApplication::clipboard()->setText(QString::fromUtf8(buffer.left(end)));
      buffer.remove(0, end + 1);
      std::fputs("set\n", stdout);
      std::fflush(stdout);
    }
  });
  return app.exec();
}
