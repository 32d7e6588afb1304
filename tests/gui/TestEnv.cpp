// The base library's memory and file table for every test of this executable.
#include <gtest/gtest.h>

#include "Base/BlIO.h"
#include "Base/BlMem.h"

namespace {

class GuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        InitBLMEM(nullptr, 0);
        InitBL();
    }
    void TearDown() override {
        FreeBL();
        FreeBLMEM(nullptr);
    }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment =
    ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

} // namespace
