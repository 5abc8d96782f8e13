// tervin-decode over 1,000,000 frames in each mode: frames a second and the peak memory of the
// run. Writes the frame file and a journal of the same frames into a folder of the build tree
// (made once, kept), registers the decoders in a throw-away registry and runs the program
// once a mode with standard output to /dev/null.
//   build/bin/bench_replay [--frames N] [--program PATH] [--work DIR] [MODE ...]
// Pin it to one core for figures that compare: taskset -c 0 build/bin/bench_replay
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/meter_protocol.h"
#include "tests/support/meter_frames.h"
#include "tests/support/process_runner.h"

namespace {

namespace fs = std::filesystem;

struct Mode {
    std::string name;
    std::vector<std::string> args;  // "@hex" and "@journal" stand for the input files
};

// Reply frames as a meter sends them over a day: mostly readings of the common functions,
// some limit lines, some short forms, some settling displays.
std::string frameLine(std::mt19937& rng) {
    struct Function {
        std::uint8_t group, function;
    };
    static const Function kFunctions[] = {{0, 6}, {0, 5}, {0, 7}, {0, 8},   {0, 4}, {0, 32},
                                          {0, 64}, {0, 128}, {1, 128}, {2, 1}, {2, 2}, {2, 3},
                                          {4, 0}, {8, 0},  {32, 0}};
    const auto pick = [&](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const Function f = kFunctions[pick(std::size(kFunctions))];
    const std::uint8_t status = pick(50) == 0 ? 1 : 0;
    std::string display = std::string(pick(2) ? " " : "-") + char('0' + pick(10)) + ".";
    for (int i = 0; i < 5; ++i) display += char('0' + pick(10));
    if (pick(40) == 0) display = " -.----- ";
    display += "E";
    display += pick(2) ? '+' : '-';
    display += char('0' + pick(8));
    const auto frame =
        support::reply(f.group, f.function, std::string_view(display).substr(0, 11), status);
    return support::hexLine(pick(20) == 0 ? protocol::toShortForm(frame) : frame);
}

void writeInputs(const fs::path& hex, const fs::path& journal, long frames) {
    if (fs::exists(hex) && fs::exists(journal)) return;
    std::mt19937 rng(16);
    const std::string request = support::hexLine(support::request());
    std::ofstream h(hex, std::ios::binary), j(journal, std::ios::binary);
    j << "# link journal: direction, local time, bytes in hex\n";
    for (long i = 0; i < frames; ++i) {
        const std::string line = frameLine(rng);
        h << line << '\n';
        j << "request 2024-05-01T12:00:00.123+02:00 " << request << '\n'
          << "reply 2024-05-01T12:00:00.189+02:00 " << line << '\n';
    }
    if (!h || !j) {
        std::fprintf(stderr, "bench_replay: cannot write %s\n", hex.c_str());
        std::exit(1);
    }
}

struct Run {
    double seconds = 0;
    long maxRssKiB = 0;
    int status = -1;
};

// Runs a program with every standard stream on /dev/null.
Run runProgram(const std::vector<std::string>& argv) {
    Run run;
    const auto start = std::chrono::steady_clock::now();
    const support::ProcessResult result = support::runProcess(
        argv, {.inputFile = "/dev/null", .outputFile = "/dev/null", .errorFile = "/dev/null"});
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.maxRssKiB = result.usage.ru_maxrss;
    run.status = result.exitCode;
    if (run.status == 127) {
        std::fprintf(stderr, "bench_replay: cannot start %s\n", argv[0].c_str());
        std::exit(1);
    }
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 1'000'000;
    std::string program = TERVIN_DECODE;
    fs::path work = BENCH_WORK_DIR;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::stol(argv[++i]);
        } else if (arg == "--program" && i + 1 < argc) {
            program = argv[++i];
        } else if (arg == "--work" && i + 1 < argc) {
            work = argv[++i];
        } else {
            only.push_back(arg);
        }
    }
    fs::create_directories(work);
    const fs::path hex = work / ("frames-" + std::to_string(frames) + ".hex");
    const fs::path journal = work / ("frames-" + std::to_string(frames) + ".journal");
    writeInputs(hex, journal, frames);

    std::string data = (fs::temp_directory_path() / "bench-replay-XXXXXX").string();
    if (!::mkdtemp(data.data())) return 1;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    for (const char* lib : {TERVIN2_LIBRARY, TERVIN1_LIBRARY}) {
        if (runProgram({COMPONENT_REGISTER, lib}).status != 0) {
            std::fprintf(stderr, "bench_replay: cannot register %s\n", lib);
            return 1;
        }
    }

    const Mode modes[] = {
        {"plain", {"@hex"}},
        {"--fresh", {"--fresh", "@hex"}},
        {"--json", {"--json", "@hex"}},
        {"--journal", {"--journal", "@journal"}},
        {"--measure", {"--measure", "@hex"}},
        {"--measure --journal", {"--measure", "--journal", "@journal"}},
        {"vx10 plain", {"--class", "Tervin1.BmClass1", "@hex"}},
    };
    std::printf("tervin-decode, %ld frames (%s)\n", frames, program.c_str());
    std::printf("%-22s %10s %14s %12s %10s\n", "mode", "seconds", "frames/s", "peak RSS", "exit");
    for (const Mode& mode : modes) {
        if (!only.empty() && std::find(only.begin(), only.end(), mode.name) == only.end()) continue;
        std::vector<std::string> args{program};
        for (const auto& a : mode.args) {
            args.push_back(a == "@hex" ? hex.string() : a == "@journal" ? journal.string() : a);
        }
        const Run run = runProgram(args);
        if (run.status == 2 && mode.name.find("--measure") != std::string::npos) {
            std::printf("%-22s %10s\n", mode.name.c_str(), "(not supported)");
            continue;
        }
        std::printf("%-22s %10.3f %14.0f %9ld KiB %10d\n", mode.name.c_str(), run.seconds,
                    static_cast<double>(frames) / run.seconds, run.maxRssKiB, run.status);
    }
    fs::remove_all(data);
    return 0;
}
