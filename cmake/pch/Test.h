// The tests' precompiled header: the common one and GoogleTest/GoogleMock.
#pragma once
#include "Common.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
