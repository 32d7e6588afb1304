// The resource-format tests run in the shared scratch-directory fixture.
#pragma once

#include "support/ScratchDirTest.h"

namespace fmttest {
using corvtest::Logged;
using corvtest::LogLines;
using corvtest::ReadBytes;
using corvtest::WriteBytes;
using FormatsTest = corvtest::ScratchDirTest;
} // namespace fmttest
