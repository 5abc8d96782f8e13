// Decoding cost per frame: through the core (budget 50 ns) and as the capture program uses a
// decoder, created by name, called late-bound and released for every frame (budget 1 us, the
// median; the registry is looked at no more than every 100 ms). Medians of repetitions:
//   taskset -c 0 build/bin/bench_decode --benchmark_repetitions=5
//   --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "decoders/common/line_decoder.h"
#include "decoders/vx10/vx10_tables.h"
#include "decoders/vx90/vx90_tables.h"
#include "platform/component/component_error.h"
#include "platform/component/component_loader.h"

namespace {

const std::vector<std::uint8_t> kLong = {0x10, 0x02, 0x00, 0x0F, 0x06, 0x00, 0x00, 0x00,
                                         ' ',  '1',  '.',  '2',  '3',  '4',  '5',  '6',
                                         'E',  '+',  '0',  0x00, 0x00, 0x00};
const std::vector<std::uint8_t> kShort(kLong.begin(), kLong.begin() + 14);

const std::vector<std::uint8_t>& frameFor(const benchmark::State& state) {
    return state.range(0) == 22 ? kLong : kShort;
}

void CoreDecode(benchmark::State& state, const decoders::DecoderTables& tables) {
    const auto& frame = frameFor(state);
    decoders::LineDecoder decoder(tables);
    for (auto _ : state) benchmark::DoNotOptimize(decoder.decode(frame));
}

void CreateCallRelease(benchmark::State& state, component::ComponentLoader& loader,
                       const char* className) {
    const auto& frame = frameFor(state);
    const auto arg = component::Argument::byteArray(frame.data(), frame.size());
    for (auto _ : state) {
        auto decoder = loader.create(className);
        benchmark::DoNotOptimize(decoder.call("ConvertTypeA", {&arg, 1}));
    }
}

// Registers the decoder libraries in a throw-away per-user registry.
void registerLibraries(component::ComponentLoader& loader) {
    static std::string data = (std::filesystem::temp_directory_path() / "bench-XXXXXX").string();
    if (!::mkdtemp(data.data())) std::abort();
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (const char* path : {TERVIN2_LIBRARY, TERVIN1_LIBRARY}) {
        try {
            loader.library(path).registerServer();
        } catch (const component::ComponentError&) {
            std::abort();
        }
    }
}

const std::pair<const char*, const char*> kCreateCallRelease[] = {
    {"CreateCallRelease/Tervin2", "Tervin2.BmClass2"},
    {"CreateCallRelease/Tervin1", "Tervin1.BmClass1"},
};

}  // namespace

BENCHMARK_CAPTURE(CoreDecode, vx90, decoders::vx90Tables())->Arg(14)->Arg(22);
BENCHMARK_CAPTURE(CoreDecode, vx10, decoders::vx10Tables())->Arg(14)->Arg(22);

int main(int argc, char** argv) {
    component::ComponentLoader loader;
    registerLibraries(loader);
    // Registered here, after the static ones, to be handed the program's loader.
    for (const auto& [name, className] : kCreateCallRelease) {
        benchmark::RegisterBenchmark(name,
                                     [&loader, className = className](benchmark::State& state) {
                                         CreateCallRelease(state, loader, className);
                                     })
            ->Arg(14)
            ->Arg(22);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::filesystem::remove_all(std::getenv("XDG_DATA_HOME"));
    return 0;
}
