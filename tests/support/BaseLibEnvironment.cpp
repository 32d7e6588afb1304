// The base library's memory and file table for every test of a test program that asks for it
// (corv_test(... BASELIB)).
#include <gtest/gtest.h>

#include "Base/BlIO.h"
#include "Base/BlMem.h"

namespace {

class BaseLibEnvironment : public ::testing::Environment {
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
    ::testing::AddGlobalTestEnvironment(new BaseLibEnvironment);

} // namespace
