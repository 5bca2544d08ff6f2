// The headers nearly every test of the app module includes, compiled once per tree for the
// tests (cmake/HalvoPch.cmake): the module's, GoogleTest, GoogleMock and the Qt and standard
// headers the tests read most (Qt Test alone is most of a second of each source's compile).
// Tests still include what they use.
#pragma once

#include "halvo_qt_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>
#include <set>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
