// tervin-decode: decodes measurement frames, one hex line each, through a decoder created by
// name through the component layer.
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "component_error.h"
#include "component_loader.h"
#include "hex_line.h"
#include "journal_format.h"
#include "latin1_text.h"

namespace {

// Written to standard output for --help and to standard error when the command line is rejected.
constexpr const char* kUsage =
    "usage: tervin-decode [--json] [--class NAME] [--fresh] [FILE]\n"
    "       tervin-decode [--json] [--class NAME] --journal FILE\n"
    "  Decodes one frame a line of FILE (or standard input): bytes as two hex digits each,\n"
    "  white space between bytes allowed; an empty line is an empty frame; '#' starts a comment.\n"
    "  --class NAME  decoder class (default Tervin2.BmClass2; also Tervin1.BmClass1)\n"
    "  --fresh       a new decoder object for every frame (no held line carried over)\n"
    "  --json        one JSON value a frame: the result text, or {\"error\":...}\n"
    "  --journal FILE  replay the reply frames of a lodrix-log journal as capture did: a new\n"
    "                decoder object for each frame, results \"0\" left out\n";

// Decoder result meaning there is nothing to show; it is left out only in journal mode.
constexpr const char* kNothingToShow = "0";

struct Options {
    bool json = false;
    bool fresh = false;
    std::string className = "Tervin2.BmClass2";
    // Empty or "-" means standard input.
    std::string file;
    bool journal = false;  // `file` is a journal: decode its reply frames
};

// Returns nullopt for a second file argument, for --journal after a file was named, or for a
// positional argument after --journal. --help exits at once with status 0, even if later arguments
// are bad. A lone "-" is not treated as an option, because of the size check.
std::optional<Options> parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--json") {
            o.json = true;
        } else if (arg == "--fresh") {
            o.fresh = true;
        } else if (arg == "--journal" && i + 1 < argc) {
            if (!o.file.empty()) return std::nullopt;
            o.journal = true;
            o.file = argv[++i];
        } else if (arg == "--class" && i + 1 < argc) {
            o.className = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            std::cout << kUsage;
            std::exit(0);
        } else if (arg == "--journal" || arg == "--class") {
            std::cerr << "tervin-decode: " << arg << " needs a value\n";
            return std::nullopt;
        } else if (arg.size() > 1 && arg[0] == '-') {
            std::cerr << "tervin-decode: unknown option " << arg << "\n";
            return std::nullopt;
        } else if (o.file.empty() && !o.journal) {
            o.file = arg;
        } else {
            return std::nullopt;
        }
    }
    return o;
}

// Strips one trailing CR LF: "12.5\r\n" becomes "12.5". A bare "\n" or "\r" is kept.
std::string withoutTerminator(const std::string& text) {
    if (text.size() >= 2 && text.compare(text.size() - 2, 2, "\r\n") == 0) {
        return text.substr(0, text.size() - 2);
    }
    return text;
}

// JSON mode keeps the text whole, terminator included, and leaves escaping to jsonString. Plain
// mode strips the terminator and converts Latin-1 to UTF-8.
void printResult(const Options& o, const std::string& text) {
    std::cout << (o.json ? tools::jsonString(text) : tools::latin1ToUtf8(withoutTerminator(text)))
              << '\n';
}

// Failures go to standard output like results, keeping one output line per decoded frame.
void printFailure(const Options& o, const std::string& message) {
    if (o.json) {
        std::cout << "{\"error\":" << tools::jsonString(message) << "}\n";
    } else {
        std::cout << "error: " << message << '\n';
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exit status 2 for a bad command line or any bad input line, and 1 for an unopenable file or
    // a fatal component error.
    const auto options = parseOptions(argc, argv);
    if (!options) {
        std::cerr << kUsage;
        return 2;
    }
    const Options& o = *options;

    std::ifstream file;
    if (!o.file.empty() && o.file != "-") {
        file.open(o.file, std::ios::binary);
        if (!file) {
            std::cerr << "tervin-decode: cannot open " << o.file << "\n";
            return 1;
        }
    }
    std::istream& in = file.is_open() ? file : std::cin;

    auto& loader = component::ComponentLoader::instance();
    component::ComponentObject decoder;
    bool badInput = false;
    std::string line;
    try {
        // A journal replays what capture did: a new object for every frame.
        const bool fresh = o.fresh || o.journal;
        // One decoder shared by all frames keeps state between them. Creating it before reading
        // makes a bad class name fail before any input is read.
        if (!fresh) decoder = loader.create(o.className);
        // number counts every physical line, comments and skipped journal lines included, so
        // messages point at lines of the file.
        for (long number = 1; std::getline(in, line); ++number) {
            std::string error;
            std::optional<std::vector<std::uint8_t>> frame;
            if (o.journal) {
                auto entry = tools::JournalFormat::parseLine(line, error);
                if (entry && entry->direction == tools::JournalFormat::Direction::Reply) {
                    frame = std::move(entry->bytes);
                } else if (error.empty()) {
                    continue;  // a note, or bytes that never reached the decoder
                }
            } else {
                if (!line.empty() && line[0] == '#') continue;
                frame = tools::parseHexLine(line, error);
            }
            if (!frame) {
                std::cerr << "tervin-decode: line " << number << ": " << error << "\n";
                // A bad line is reported and skipped. Decoding goes on, and the run ends with
                // status 2.
                badInput = true;
                continue;
            }
            if (fresh) decoder = loader.create(o.className);
            const auto arg = component::Argument::byteArray(frame->data(), frame->size());
            try {
                const std::string result = decoder.call("ConvertTypeA", {&arg, 1});
                // Capture shows no "0" (nothing to show); neither does its replay.
                if (o.journal && result == kNothingToShow) continue;
                printResult(o, result);
            } catch (const component::ComponentError& e) {
                // An unavailable class is fatal, so it is rethrown to the outer handler, which
                // returns 1. Other component errors print for this frame, and the loop continues.
                if (e.code() == component::kClassNotAvailable) throw;
                printFailure(o, e.what());
            }
            // Flushing after each frame lets a reader on a pipe see each result as soon as it is
            // produced.
            std::cout.flush();
        }
    } catch (const component::ComponentError& e) {
        std::cerr << "tervin-decode: " << e.what() << "\n";
        return 1;
    }
    return badInput ? 2 : 0;
}
