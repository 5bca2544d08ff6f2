// The headers nearly every test of the app module includes, compiled once per tree for the
// tests (cmake/HalvoPch.cmake): the module's, GoogleTest, GoogleMock and the Qt and standard
// headers the tests read most. Tests still include what they use.
#pragma once

#include "halvo_qt_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

// Not a system header, but one that seldom changes: how failed checks print Qt's strings.
#include "../tests/support/qt_printers.h"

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

// Not <QTest>: its mouse functions are made by qtestmouse.h as QTEST_QPA_MOUSE_HANDLING stands
// when it is read, and tests that send the mouse through the window system define it first.
// <QSignalSpy> brings the heavy part of Qt Test (qtestcase.h) without them.
#ifdef QTESTMOUSE_H
#error "qtestmouse.h (<QTest>) must not be in the tests' precompiled header"
#endif
