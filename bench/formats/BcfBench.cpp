// Loading a 50 MiB BCF container whole (an item per entry) and in block mode, against reading the
// same file with one read call. The file (12800 entries of 4 KiB) is written to the temporary
// directory first; all runs read it from the page cache. The ratios to the single read are
// printed after the table.
#include "Base/BlError.h"
#include "Base/BlIO.h"
#include "Base/BlMem.h"
#include "Base/LogSys.h"
#include "Platform/Base/PlatBase.h"
#include "Res/BcfWriter.h"
#include "Res/Fcf.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// The payload is 12800 * 4096 = 52,428,800 bytes, exactly 50 MiB. Both load benchmarks compare the
// library's count with kEntries, and all three throughput figures use the product.
constexpr int kEntries = 12800;
constexpr int kEntrySize = 4096;

// The first call writes the file and later calls only return the stored path. If the file can't be
// saved the program ends with status 1, as nothing could be measured.
const std::string& BenchFile() {
    static const std::string path = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string p = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/corv_bench_50mb.bcf";
        BCF_WRITER w;
        std::vector<uint8_t> data(kEntrySize);
        for (int i = 0; i < kEntries; ++i) {
            // Truncation to a byte makes the pattern wrap: entry 1 starts at 31 and entry 9 at 279
            // - 256 = 23, so neighbouring entries differ.
            for (int k = 0; k < kEntrySize; ++k)
                data[static_cast<size_t>(k)] = static_cast<uint8_t>(i * 31 + k);
            w.Add("e" + std::to_string(i), data.data(), data.size());
        }
        if (!w.Save(p.c_str())) {
            std::fprintf(stderr, "bench_formats: cannot write %s\n", p.c_str());
            std::exit(1);
        }
        return p;
    }();
    return path;
}

void BM_ReadOnce(benchmark::State& state) {
    const std::string& path = BenchFile();
    for (auto _ : state) {
        const int fd = plat::FileOpen(path.c_str(), 1);
        const long length = plat::FileLength(fd);
        // Getting and freeing the buffer is timed too, since the loads also have to obtain and
        // release memory in each iteration.
        void* buffer = GetMem(static_cast<uint32_t>(length));
        const long n = plat::FileRead(fd, buffer, static_cast<size_t>(length));
        plat::FileClose(fd);
        if (n != length) state.SkipWithError("short read");
        benchmark::DoNotOptimize(buffer);
        FreeMem(buffer);
    }
    // Counts the payload only, as the two load benchmarks do, so the three rates can be compared
    // directly.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries) * kEntrySize);
}

void BM_LoadWhole(benchmark::State& state) {
    const std::string& path = BenchFile();
    FCF_LIBRARY lib;
    for (auto _ : state) {
        if (lib.Load(path.c_str(), FCF_LOAD_OWNED) != 0 || lib.Count() != kEntries)
            state.SkipWithError("load failed");
        // Emptying the library is inside the timed loop, and it lets the next iteration load into
        // the same object from a clean start.
        lib.Clear();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries) * kEntrySize);
}

// Same loop as BM_LoadWhole with only the load flag changed, so a difference in time comes from
// the load mode.
void BM_LoadBlock(benchmark::State& state) {
    const std::string& path = BenchFile();
    FCF_LIBRARY lib;
    for (auto _ : state) {
        if (lib.Load(path.c_str(), FCF_BLOCKMEM) != 0 || lib.Count() != kEntries)
            state.SkipWithError("load failed");
        lib.Clear();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kEntries) * kEntrySize);
}

BENCHMARK(BM_ReadOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_LoadBlock)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The console table, plus the mean time of each benchmark for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keeps the times, then passes the runs on so that the normal table still appears. Aggregates
    // and failed runs are left out; with repetitions the last one overwrites the earlier ones.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0 && !r.error_occurred) {
                // The library appends settings to the name: "BM_ReadOnce/min_time:2.000" becomes
                // "BM_ReadOnce", the key main looks up.
                const std::string name = r.benchmark_name().substr(0, r.benchmark_name().find('/'));
                times[name] = {r.GetAdjustedRealTime(), r.GetAdjustedCPUTime()};
            }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, std::pair<double, double>> times; // real, CPU
};

} // namespace

int main(int argc, char** argv) {
    InitBLMEM(nullptr, 0);
    InitBL();
    LogAllOff();
    benchmark::Initialize(&argc, argv);
    // Writes the file now, so that the cost does not fall into the first benchmark.
    BenchFile();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto base = reporter.times.find("BM_ReadOnce");
    // A filter on the command line can leave BM_ReadOnce out; without its times there is nothing
    // to divide by and the ratios are skipped.
    if (base != reporter.times.end() && base->second.first > 0 && base->second.second > 0) {
        std::printf("\nratio to one read of the same file (%d entries of %d bytes, %.1f MiB):\n", kEntries,
                    kEntrySize, kEntries * static_cast<double>(kEntrySize) / (1024 * 1024));
        std::printf("  %-14s %8s %8s\n", "", "real", "CPU");
        // A load of 30 ms against a read of 20 ms prints 1.50; the time unit cancels out.
        for (const auto& [name, t] : reporter.times)
            if (name != "BM_ReadOnce")
                std::printf("  %-14s %8.2f %8.2f\n", name.c_str(), t.first / base->second.first,
                            t.second / base->second.second);
    }
    std::remove(BenchFile().c_str());
    FreeBL();
    return 0;
}
