/*
 * Turns meter-sim's argument list into a SimOptions value and supplies its help text. parse walks
 * the arguments once, splitting "--name=value" forms, and hands each name to small lambdas that
 * fetch a value, set a flag, or check milliseconds or probabilities. These lambdas write into the
 * options and into the shared error string. The first bad argument ends parsing with nullopt.
 * After the loop, two checks across options reject --link together with --device, and fault
 * probabilities that sum above 1. A repeated option overwrites the earlier one.
 */
#include "sim_options.h"

#include <charconv>
#include <cstdlib>

#include "port_map.h"

namespace meter_sim {
namespace {

// Upper bound for --delay and --split, in milliseconds; larger values are rejected, not clamped.
constexpr long long kLongestWaitMs = 600'000;

// Accepts only a complete run of decimal digits. An unsigned from_chars takes no sign, an overflow
// sets ec, and trailing text leaves end short of the string's end, so "12ms", "-5", "+5" and ""
// all give nullopt.
std::optional<unsigned long long> wholeNumber(const std::string& text) {
    unsigned long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// The character filter runs before strtod, so forms strtod would otherwise accept (signs,
// exponents, hex, "inf", leading spaces) never reach it. "0.25" passes and "1e-1" does not. A lone
// "." passes the filter, but strtod parses nothing, so end stays at the start and it is rejected.
// "1.5" is rejected by the range check.
std::optional<double> probability(const std::string& text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || value < 0.0 || value > 1.0) return std::nullopt;
    return value;
}

}  // namespace

std::optional<SimOptions> SimOptions::parse(const std::vector<std::string>& args,
                                            std::string& error) {
    SimOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Only "--" names are split at the first '=': "--link=com3" gives name "--link" and value
        // "com3". "-h=x" is not split and falls through to "unknown option". "--device=" yields an
        // empty inline value.
        if (const auto eq = name.find('='); name.starts_with("--") && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name.erase(eq);
        }
        // Prefers the inline value; otherwise it consumes the next argument by advancing i, so the
        // loop skips it. The next argument is taken even if it looks like an option: "--delay
        // --short" reports "--short" as bad milliseconds.
        auto value = [&]() -> std::optional<std::string> {
            if (inlineValue) return inlineValue;
            if (i + 1 < args.size()) return args[++i];
            error = name + " needs a value";
            return std::nullopt;
        };
        // A flag given as "--silent=1" is an error. Repeating a flag just sets it true again.
        auto flag = [&](bool& target) {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            target = true;
            return true;
        };
        // "--split 250" stores 250 ms; "600001" and "-1" both produce the range message.
        auto milliseconds = [&](std::chrono::milliseconds& target) {
            const auto text = value();
            if (!text) return false;
            const auto ms = wholeNumber(*text);
            if (!ms || *ms > static_cast<unsigned long long>(kLongestWaitMs)) {
                error = name + " \"" + *text + "\" is not a number of milliseconds from 0 to " +
                        std::to_string(kLongestWaitMs);
                return false;
            }
            target = std::chrono::milliseconds(static_cast<long long>(*ms));
            return true;
        };
        auto chance = [&](double& target) {
            const auto text = value();
            if (!text) return false;
            const auto p = probability(*text);
            if (!p) {
                error = name + " \"" + *text + "\" is not a probability from 0 to 1";
                return false;
            }
            target = *p;
            return true;
        };

        // Whenever ok ends false, the branch or lambda has already written error.
        bool ok = true;
        if (name == "--help" || name == "-h") {
            ok = flag(options.help);
        } else if (name == "--link") {
            const auto text = value();
            ok = text.has_value();
            if (ok) {
                options.linkPort = serial::PortMap::parsePortName(*text);
                // A name parsePortName cannot map leaves linkPort empty, which is also what the
                // check after the loop relies on.
                if (!options.linkPort) {
                    error = "--link \"" + *text + "\" is not com1 to com16";
                    ok = false;
                }
            }
        } else if (name == "--device") {
            const auto text = value();
            // If value() returned nothing it has already set error. An empty string (from
            // "--device=" or an empty next argument) gets the more specific message instead.
            ok = text.has_value() && !text->empty();
            if (ok)
                options.device = *text;
            else if (text)
                error = "--device needs a path";
        } else if (name == "--frames") {
            const auto text = value();
            ok = text.has_value() && !text->empty();
            if (ok)
                options.framesFile = *text;
            else if (text)
                error = "--frames needs a file";
        } else if (name == "--short") {
            ok = flag(options.behaviour.shortForm);
        } else if (name == "--silent") {
            ok = flag(options.behaviour.silent);
        } else if (name == "--delay") {
            ok = milliseconds(options.behaviour.delay);
        } else if (name == "--split") {
            ok = milliseconds(options.behaviour.split);
        } else if (name == "--noise") {
            ok = chance(options.chances.noise);
        } else if (name == "--drop") {
            ok = chance(options.chances.drop);
        } else if (name == "--truncate") {
            ok = chance(options.chances.truncate);
        } else if (name == "--hangup-after") {
            const auto text = value();
            ok = text.has_value();
            if (ok) {
                const auto n = wholeNumber(*text);
                // Zero is rejected, so the hang-up always comes after at least one reply.
                if (!n || *n == 0) {
                    error = "--hangup-after \"" + *text + "\" is not a number of replies from 1";
                    ok = false;
                } else {
                    options.behaviour.hangupAfter = static_cast<std::size_t>(*n);
                }
            }
        } else if (name == "--count") {
            ok = flag(options.count);
        } else if (name == "--seed") {
            const auto text = value();
            ok = text.has_value();
            if (ok) {
                // Any whole number, including 0, is accepted as a seed.
                options.seed = wholeNumber(*text);
                if (!options.seed) {
                    error = "--seed \"" + *text + "\" is not a whole number";
                    ok = false;
                }
            }
        } else {
            // Quotes the argument as given, so "--bogus=1" appears whole rather than as its split
            // name.
            error = "unknown option \"" + args[i] + "\"";
            ok = false;
        }
        if (!ok) return std::nullopt;
    }
    // These checks run after the loop, so the order of options on the command line does not
    // matter.
    if (options.linkPort && !options.device.empty()) {
        error =
            "--link and --device do not go together: --link names the pseudo-terminal that "
            "meter-sim makes";
        return std::nullopt;
    }
    // The small tolerance lets sums such as 0.1 + 0.2 + 0.7 pass, which in floating point can come
    // out slightly above 1.
    if (options.chances.noise + options.chances.drop + options.chances.truncate > 1.0 + 1e-9) {
        error = "--noise, --drop and --truncate together exceed 1";
        return std::nullopt;
    }
    return options;
}

// Printed text only; it does not drive parsing, so new options must be added both here and in
// parse.
std::string SimOptions::usage() {
    return R"(Usage: meter-sim [OPTION]...
Plays a VX-90 meter on a serial line. Without --device it makes a pseudo-terminal and prints
the path of the side to open as its first line of output.

  --link comN        also link $XDG_CONFIG_HOME/lodrix/ports/comN (default ~/.config/...)
                     to that side, so "ComN" reaches it; the link is removed on exit
  --device PATH      serve an existing serial device instead (e.g. one end of a null modem)
  --frames FILE      play the frames of FILE in order, looping (one frame a line, hex bytes,
                     "#" starts a comment); default: a tour of every VX-90 function
  --short            answer with the 14-byte short form
  --silent           never answer
  --delay MS         answer MS milliseconds after the request
  --split MS         send the first 14 bytes, then the rest MS milliseconds later
  --noise P          put a stray byte before a reply with probability P
  --drop P           leave a request unanswered with probability P
  --truncate P       cut a long reply short with probability P (at most one fault a reply,
                     so the three probabilities together may not exceed 1)
  --hangup-after N   close the line after N replies, as an unplugged adapter does, and exit
  --seed N           seed of the fault decisions, for a repeatable run
  --count            on exit, print what became of the requests, one line a kind:
                       requests: N      requests recognised
                       sent whole: N    answered with the reply unchanged
                       noise: N         answered with a stray byte before the reply
                       truncated: N     answered with a long reply cut short
                       dropped: N       left unanswered by --drop
                       unanswered: N    left unanswered by --silent or after the hang-up
  --help             show this text

Only the exact request 10 02 00 00 00 25 10 03 is answered; other bytes are ignored.
The reply frame and its layout are described in meter-sim(1).

meter-sim exits cleanly on SIGINT or SIGTERM and when the other side closes the line.
Exit codes: 0 done, 1 could not start, 2 bad command line.
)";
}

}  // namespace meter_sim
