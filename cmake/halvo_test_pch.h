// The headers nearly every test of the app module includes, compiled once per tree for the
// tests (cmake/HalvoPch.cmake): the module's, GoogleTest and GoogleMock. Tests still include
// what they use.
#pragma once

#include "halvo_qt_pch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
