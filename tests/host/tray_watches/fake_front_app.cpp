// Another program on the test's X display: a titled window the test can bring to the front, and
// a clipboard owner. It prints its window id, then follows commands on stdin, one per line:
//   clip <text>     puts the text on the clipboard
//   secret <text>   the same, marked as a password manager's secret
//   image           a 64 x 48 red picture
//   secretimage     the same, marked secret
#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QSocketNotifier>
#include <QWidget>
#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("front"));
  window.resize(200, 120);
  window.show();
  std::printf("%llu\n", static_cast<unsigned long long>(window.winId()));
  std::fflush(stdout);

  QSocketNotifier input(0, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    std::string line;
    if (!std::getline(std::cin, line)) {
      app.quit();
      return;
    }
    auto space = line.find(' ');
    std::string command = line.substr(0, space);
    QString text = space == std::string::npos ? QString() : QString::fromStdString(line.substr(space + 1));
    auto* data = new QMimeData;
    if (command.rfind("image") != std::string::npos) {
      QImage red(64, 48, QImage::Format_RGB32);
      red.fill(QColor(220, 30, 30));
      data->setImageData(red);
    } else {
      data->setText(text);
    }
    if (command.rfind("secret", 0) == 0) data->setData("x-kde-passwordManagerHint", "secret");
    QGuiApplication::clipboard()->setMimeData(data);
    std::printf("ok\n");
    std::fflush(stdout);
  });
  return app.exec();
}
