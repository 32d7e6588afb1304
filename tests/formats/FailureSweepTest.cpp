// Every reader under failing allocations and failing reads: each call either succeeds or fails
// with an empty result; nothing leaks (the suite runs under LeakSanitizer) and nothing crashes.
#include "FormatsTestUtil.h"

#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"
#include "Res/BlockLoader.h"
#include "Res/Fcf.h"
#include "Res/FileLoad.h"
#include "Res/IniFile.h"
#include "Res/TcfWriter.h"
#include "Res/TextInfoLoader.h"

#include <functional>
#include <string>
#include <vector>

namespace {

class FailureSweepTest : public fmttest::FormatsTest {
protected:
    void SetUp() override {
        fmttest::FormatsTest::SetUp();
        BCF_WRITER w;
        for (int i = 0; i < 6; ++i)
            ASSERT_TRUE(w.Add("e" + std::to_string(i), std::string(100 + i, 'x').data(), 100 + i));
        ASSERT_TRUE(w.Build(&bcf));
        fmttest::WriteBytes("c.bcf", bcf);
        TCF_WRITER t;
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(t.AddText("text number " + std::to_string(i)));
        fmttest::WriteBytes("t.txt", t.Text());
        keys = "; c\r\n#a = \"1,2,3\"\r\n#b = \"x\"\r\n#c = \"open\r\n";
        fmttest::WriteBytes("k.txt", keys);
        fmttest::WriteBytes("s.ini", "[a]\r\nx = 1\r\n[b]\r\ny = 2\r\n");
        BLOCKLOADER b;
        BLOCK_RECORD* r = b.AddBlock(1);
        BLOCKLOADER::SetData(r, "abcdef", 6);
        BLOCKLOADER::SetData(b.AddChild(r, 2), "gh", 2);
        b.AddBlock(3);
        ASSERT_TRUE(b.Save("b.sav"));
        // Nothing below may allocate for the log while allocations fail.
        LogAllOff();
    }
    void TearDown() override {
        BlMemSetFailure(0);
        plat::ClearFailPoints();
        LogAllOn();
        fmttest::FormatsTest::TearDown();
    }

    // Runs op with the nth allocation failing, for every n up to beyond what op allocates: op
    // checks that a failure left nothing behind. At the end op must succeed again.
    static void Sweep(const char* what, const std::function<bool()>& op) {
        int successes = 0;
        for (int n = 1; n <= 150; ++n) {
            BlMemSetFailure(1, n);
            if (op()) ++successes;
            BlMemSetFailure(0);
        }
        EXPECT_GT(successes, 0) << what;
        EXPECT_TRUE(op()) << what;
    }

    std::vector<uint8_t> bcf;
    std::string keys;
};

TEST_F(FailureSweepTest, AllocationFailuresLeaveNothingBehind) {
    for (uint32_t flags : {static_cast<uint32_t>(FCF_LOAD_OWNED), static_cast<uint32_t>(FCF_BLOCKMEM),
                           static_cast<uint32_t>(FCF_LOAD_OWNED | FCF_FIRSTITEM)}) {
        Sweep("Load", [flags] {
            FCF_LIBRARY lib;
            if (lib.Load("c.bcf", flags) == 0) return lib.Count() == 6 && lib.GetItem(5) != nullptr;
            EXPECT_EQ(lib.Count(), 0);
            EXPECT_EQ(lib.EntryCount(), 0);
            return false;
        });
        Sweep("LoadFromMemory", [this, flags] {
            FCF_LIBRARY lib;
            if (lib.LoadFromMemory(bcf.data(), static_cast<int32_t>(bcf.size()), flags) == 0)
                return lib.Count() == 6;
            EXPECT_EQ(lib.Count(), 0);
            return false;
        });
    }
    Sweep("LoadPart", [] {
        FCF_LIBRARY lib;
        if (lib.LoadPart("c.bcf", 1, 3, FCF_LOAD_OWNED) == 0) return lib.CountUsed() == 3;
        EXPECT_EQ(lib.Count(), 0);
        return false;
    });
    Sweep("text container", [] {
        FCF_LIBRARY lib;
        if (FCF_LoadTextContainer(&lib, "t.txt", 0, FCF_TYPE_TEXT) == 0) return lib.Count() == 5;
        EXPECT_EQ(lib.Count(), 0);
        return false;
    });
    Sweep("key/value text", [] {
        TextInfoLoader t;
        t.Load("k.txt"); // false in any case: one line lacks its quotation mark
        uint32_t n = 0;
        char* text = t.BuildText(&n);
        FreeMem(text);
        return t.GetCount("a") == 3 && t.Exists("c") && text != nullptr;
    });
    Sweep("settings text", [] {
        INIFILE* t = INIFILE_Load("s.ini");
        const bool ok = t != nullptr && INIFILE_Get(t, "b", "y") != nullptr;
        INIFILE_Free(t);
        return ok;
    });
    Sweep("block file", [] {
        BLOCKLOADER b;
        if (b.Load("b.sav", 0)) return b.FindChild(b.FindBlock(1), 2) != nullptr;
        EXPECT_EQ(b.Blocks().Count(), 0);
        return false;
    });
}

// A failing read at each read call of a load: the load fails cleanly.
TEST_F(FailureSweepTest, ReadFailures) {
    for (int n = 1; n <= 6; ++n) {
        plat::SetFailPoint("file.read", n);
        FCF_LIBRARY lib;
        const int16_t r = lib.Load("c.bcf", FCF_LOAD_OWNED);
        plat::ClearFailPoints();
        if (r != 0) {
            EXPECT_EQ(lib.Count(), 0);
            EXPECT_EQ(lib.EntryCount(), 0);
        }
    }
    plat::SetFailPoint("file.read");
    BLOCKLOADER b;
    EXPECT_FALSE(b.Load("b.sav", 0));
    TextInfoLoader t;
    EXPECT_FALSE(t.Load("k.txt"));
    EXPECT_EQ(FILE_Load("c.bcf", nullptr, nullptr), nullptr);
    EXPECT_EQ(FILE_LoadPart("c.bcf", nullptr, 0, 4), nullptr);
}

} // namespace
