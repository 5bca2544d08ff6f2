// What nearly every end-to-end run includes (GoogleTest, Qt Core and Gui, the standard
// library), compiled once for all of them (tests/e2e/CMakeLists.txt). System headers only.
#pragma once

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Ours, seldom changed: how failed checks print Qt's strings (tests/support/qt_printers.h).
#include "support/qt_printers.h"
