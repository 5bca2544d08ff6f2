#include <QApplication>
#include <QByteArray>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
#ifndef Q_OS_WIN
  // Offscreen unless the runner gave us a display (the x11 tests run under Xvfb). Windows builds
  // keep Qt's own platform: under Wine they see DISPLAY too, but have no xcb plug-in.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariableIsEmpty("DISPLAY") ? "offscreen" : "xcb");
  }
#endif
  testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
