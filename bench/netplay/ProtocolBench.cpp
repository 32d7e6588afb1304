// The server's per-change work for one receiver (ViewOf + Encode), a client's Decode of the state,
// and the board a client rebuilds from it for its path questions. Figures per call; the load test
// (corvbot load) gives the whole server's processor time per game turn.
#include <benchmark/benchmark.h>

#include <cstring>

#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Game/GameData.h"
#include "Game/GameMap.h"
#include "Netplay/Protocol.h"
#include "Netplay/SeatView.h"
#include "Res/TextInfoLoader.h"

namespace {

// A dealt two-player game on the headless presentation.
GAMEMAP& Dealt() {
    static GAMEMAP* map = [] {
        InitBLMEM(nullptr, 0);
        InitBL();
        auto* m = new GAMEMAP(corv::MakeHeadlessPresentation());
        static GAME_DATA gd;
        TextInfoLoader config;
        const char* text = "#id_player_1 = \"0\"\r\n#player_1_active = \"true\"\r\n#ai_player_1 = \"0\"\r\n"
                           "#id_player_2 = \"1\"\r\n#player_2_active = \"true\"\r\n#ai_player_2 = \"0\"\r\n"
                           "#player_3_active = \"false\"\r\n#player_4_active = \"false\"\r\n";
        config.useData(text, static_cast<int32_t>(std::strlen(text)));
        m->NewGame(1, gd, &config);
        return m;
    }();
    return *map;
}

void BM_ViewAndEncode(benchmark::State& state) {
    GAMEMAP& map = Dealt();
    for (auto _ : state) {
        netplay::StateMsg s = netplay::ViewOf(map, 0);
        std::vector<uint8_t> bytes = netplay::Encode(s);
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(BM_ViewAndEncode);

void BM_Decode(benchmark::State& state) {
    const std::vector<uint8_t> bytes = netplay::Encode(netplay::ViewOf(Dealt(), 0));
    state.counters["bytes"] = static_cast<double>(bytes.size());
    for (auto _ : state) {
        netplay::StateMsg s;
        std::string why;
        benchmark::DoNotOptimize(netplay::Decode(bytes, s, &why));
    }
}
BENCHMARK(BM_Decode);

void BM_BoardFromState(benchmark::State& state) {
    const netplay::StateMsg s = netplay::ViewOf(Dealt(), 0);
    BASEMAP board(BOARD_WIDTH, BOARD_HEIGHT);
    for (auto _ : state)
        benchmark::DoNotOptimize(netplay::BoardFromState(s, board));
}
BENCHMARK(BM_BoardFromState);

} // namespace

BENCHMARK_MAIN();
