// Precompiled for the test programs: the standard headers and GoogleTest.
#pragma once

#include "std.h"

#include <gtest/gtest.h>
