// Precompiled for the tests of the window code: GoogleTest and the Qt
// headers of the window code.
#pragma once

#include "qt_widgets.h"

#include <gtest/gtest.h>
