// Shared by the sound tests: the log capture, sample data blocks, containers and WAV files in a
// scratch directory, and the base library's file table.
#pragma once

#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/LogSys.h"
#include "support/LogCapture.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace soundtest {

using ::LogCapture;

inline void PutU16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& b, uint32_t v) {
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// A sample data block: the 20-byte header (claiming `claimed` PCM bytes, default the real
// count) and the PCM bytes.
inline std::vector<uint8_t> Block(int channels, int bits, int rate, const std::vector<uint8_t>& pcm,
                                  int64_t claimed = -1) {
    std::vector<uint8_t> b(12, 0);
    b.push_back(static_cast<uint8_t>(channels));
    b.push_back(static_cast<uint8_t>(bits));
    PutU16(b, static_cast<uint32_t>(rate));
    PutU32(b, claimed < 0 ? static_cast<uint32_t>(pcm.size()) : static_cast<uint32_t>(claimed));
    b.insert(b.end(), pcm.begin(), pcm.end());
    return b;
}

// 16-bit mono PCM of `frames` frames, every sample `value`.
inline std::vector<uint8_t> Constant16(int frames, int16_t value) {
    std::vector<uint8_t> pcm;
    for (int i = 0; i < frames; ++i)
        PutU16(pcm, static_cast<uint16_t>(value));
    return pcm;
}

// A 16-bit mono WAV file.
inline void WriteWav(const std::string& path, int rate, int frames, int16_t value) {
    std::vector<uint8_t> b = {'R', 'I', 'F', 'F'};
    PutU32(b, 36 + static_cast<uint32_t>(frames) * 2);
    for (char c : std::string("WAVEfmt "))
        b.push_back(static_cast<uint8_t>(c));
    PutU32(b, 16);
    PutU16(b, 1);
    PutU16(b, 1);
    PutU32(b, static_cast<uint32_t>(rate));
    PutU32(b, static_cast<uint32_t>(rate) * 2);
    PutU16(b, 2);
    PutU16(b, 16);
    for (char c : std::string("data"))
        b.push_back(static_cast<uint8_t>(c));
    PutU32(b, static_cast<uint32_t>(frames) * 2);
    std::vector<uint8_t> pcm = Constant16(frames, value);
    b.insert(b.end(), pcm.begin(), pcm.end());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A scratch directory made current for the test, the base library's file table, and the
// platform's fail points cleared around the test.
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "corv_snd_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        previous_ = std::filesystem::current_path().string();
        std::filesystem::current_path(dir_);
        SetOutputs(0); // the base library's own messages stay off the console
        if (InitBL() != 0) {
            FreeBL();
            InitBL();
        }
        plat::ClearFailPoints();
    }
    void TearDown() override {
        plat::ClearFailPoints();
        FreeBL();
        std::filesystem::current_path(previous_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    // Writes a container of the given entries as name (in the scratch directory).
    static void WriteContainer(const std::string& name, const std::vector<std::vector<uint8_t>>& entries) {
        BCF_WRITER w;
        for (size_t i = 0; i < entries.size(); ++i)
            ASSERT_TRUE(w.Add("e" + std::to_string(i), entries[i].data(), entries[i].size()));
        ASSERT_TRUE(w.Save(name.c_str()));
    }
    std::string dir_, previous_;
};

} // namespace soundtest
