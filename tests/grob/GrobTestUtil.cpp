#include "grob/GrobTestUtil.h"

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace grobtest {

namespace {
LOG* gLog = nullptr;
void Collect(const char* text) {
    LogLines().push_back(text);
}
void IgnoreMessage(const char*) {}
} // namespace

std::vector<std::string>& LogLines() {
    static std::vector<std::string> lines;
    return lines;
}

bool Logged(const std::string& text) {
    for (const std::string& l : LogLines())
        if (l.find(text) != std::string::npos) return true;
    return false;
}

void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::string& name, const std::string& text) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<uint8_t> MakeObject(int bpp, int width, int height, const std::vector<uint32_t>& rgb, int x,
                                int y, int anchorX, int anchorY, int stride) {
    GRO_PICTURE p;
    if (bpp == 1) {
        EXPECT_TRUE(GRO_PICTURE::FromRGBPalette(width, height, rgb.data(), &p));
    } else if (bpp == 2) {
        p = GRO_PICTURE::FromRGB565(width, height, rgb.data());
    } else {
        p = GRO_PICTURE::FromRGB32(width, height, rgb.data());
    }
    p.x = x;
    p.y = y;
    p.anchorX = anchorX;
    p.anchorY = anchorY;
    p.stride = stride;
    std::vector<uint8_t> out;
    EXPECT_TRUE(GRO_Build(p, &out));
    return out;
}

void ScratchTest::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corv_grob_XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    previous_ = std::filesystem::current_path().string();
    std::filesystem::current_path(dir_);
    SetOutputs(BLERR_OUT_CALLBACK);
    SetMessageCallback(IgnoreMessage);
    if (InitBL() != 0) {
        FreeBL();
        InitBL();
    }
    LogAllOn();
    gLog = LogCreate(0, LOGOUT_CALLBACK, nullptr);
    ASSERT_NE(gLog, nullptr);
    LogEnableLevels(gLog, 0xFFFFFFFFu);
    LogEnableCategories(gLog, 0xFFFFFFFFu);
    LogSetCallback(gLog, Collect);
    LogSetDefault(gLog);
    LogLines().clear();
    plat::ClearFailPoints();
}

void ScratchTest::TearDown() {
    plat::ClearFailPoints();
    LogClearDefault();
    LogDestroy(gLog);
    gLog = nullptr;
    FreeBL();
    BlErrorResetForTest();
    std::filesystem::current_path(previous_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

} // namespace grobtest
