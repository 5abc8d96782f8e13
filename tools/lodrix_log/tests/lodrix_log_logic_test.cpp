// lodrix-log's logic without a port: options, rows, files, summary, listing, probe verdicts.
#include <fcntl.h>
#include <sys/stat.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <fstream>
#include <sstream>

#include "append_file.h"
#include "health_summary.h"
#include "log_options.h"
#include "meter_probe.h"
#include "port_listing.h"
#include "process_runner.h"
#include "timestamp.h"

namespace lodrix_log {
namespace {

using testing::HasSubstr;
using tools::AppendFile;

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogOptions, GoodCommandLines) {
    // Each case pairs arguments with a check. Captureless lambdas convert to the plain function
    // pointer in check.
    struct Case {
        std::vector<std::string> args;
        const char* what;
        bool (*check)(const LogOptions&);
    } cases[] = {
        {{},
         "defaults",
         [](const LogOptions& o) {
             // With no arguments: log mode on port 1, no device, the second decoder named, no
             // count or duration limit, and not quiet.
             return o.mode == LogOptions::Mode::Log && o.port == 1 && o.device.empty() &&
                    o.decoder == "Tervin2.BmClass2" && o.count == 0 && o.durationMs == 0 &&
                    !o.quiet;
         }},
        {{"--port", "16"}, "port number", [](const LogOptions& o) { return o.port == 16; }},
        {{"--port", "com3"}, "port name", [](const LogOptions& o) { return o.port == 3; }},
        {{"--device", "/dev/ttyUSB0", "--decoder", "Tervin1.BmClass1"},
         "device and decoder",
         [](const LogOptions& o) {
             return o.device == "/dev/ttyUSB0" && o.decoder == "Tervin1.BmClass1";
         }},
        {{"--csv", "a.csv", "--journal", "a.journal", "--quiet"},
         "files",
         [](const LogOptions& o) {
             return o.csv == "a.csv" && o.journal == "a.journal" && o.quiet;
         }},
        {{"--count", "25", "--duration", "2.5"},
         "limits",
         [](const LogOptions& o) { return o.count == 25 && o.durationMs == 2500; }},
        {{"--list"}, "list", [](const LogOptions& o) { return o.mode == LogOptions::Mode::List; }},
        {{"--probe"},
         "probe all",
         [](const LogOptions& o) {
             return o.mode == LogOptions::Mode::Probe && o.probeDevices.empty();
         }},
        {{"--probe", "/dev/a", "/dev/b"},
         "probe some",
         [](const LogOptions& o) {
             return o.probeDevices == std::vector<std::string>{"/dev/a", "/dev/b"};
         }},
        {{"--port=com4", "--count=2"},
         "--opt=value",
         [](const LogOptions& o) { return o.port == 4 && o.count == 2; }},
    };
    for (const auto& c : cases) {
        LogOptions::Exit exit;
        const auto o = LogOptions::parse(c.args, exit);
        // ASSERT ends the test at the first command line that fails to parse and shows the
        // parser's message. EXPECT lets the remaining cases run after a wrong field.
        ASSERT_TRUE(o) << c.what << ": " << exit.text;
        EXPECT_TRUE(c.check(*o)) << c.what;
    }
}

// --help wins even after valid options: parse returns nothing with exit code 0. The text goes to
// standard output and lists --journal and the exit codes.
TEST(LogOptions, HelpAndVersionEndAtOnce) {
    LogOptions::Exit exit;
    EXPECT_FALSE(LogOptions::parse({"--count", "3", "--help"}, exit));
    EXPECT_EQ(exit.code, 0);
    EXPECT_FALSE(exit.toStandardError);
    EXPECT_THAT(exit.text, HasSubstr("--journal"));
    EXPECT_THAT(exit.text, HasSubstr("Exit codes"));
    EXPECT_FALSE(LogOptions::parse({"--version"}, exit));
    EXPECT_EQ(exit.code, 0);
    // The version line is built from the LODRIX_VERSION macro, so this test follows the build's
    // version.
    EXPECT_EQ(exit.text, std::string("lodrix-log ") + LODRIX_VERSION + "\n");
}

// Each bad command line must give exit code 2 on standard error. The text starts with "lodrix-log:
// ", holds the case's error text and ends with the hint about --help. Where the case holds only an
// option name, just that name must appear.
TEST(LogOptions, BadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--port", "0"}, "--port: \"0\" is not a port number from 1 to 16"},
        {{"--port=17"}, "--port: \"17\" is not a port number from 1 to 16"},
        {{"--port", "x"}, "--port: \"x\" is not a port number from 1 to 16"},
        {{"--port"}, "--port"},
        {{"--count", "0"}, "--count: \"0\" is not a whole number above 0"},
        {{"--count", "2.5"}, "--count: \"2.5\" is not a whole number above 0"},
        {{"--duration", "-1"}, "--duration"},
        {{"--duration", "nan"}, "--duration: \"nan\" is not a number of seconds above 0"},
        {{"--duration", "0.0001"}, "--duration: \"0.0001\" is not a number of seconds above 0"},
        {{"--csv", ""}, "--csv: \"\" is not a file name"},
        {{"--bogus"}, "--bogus"},
        {{"stray"}, "unexpected argument stray"},
        {{"--port", "2", "--device", "/dev/x"}, "--port excludes --device"},
        {{"--list", "--probe"}, "--list excludes --probe"},
        {{"--list", "--count", "3"}, "--list takes no logging options"},
        {{"--csv", "same", "--journal", "same"}, "--csv and --journal name the same file"},
    };
    for (const auto& c : cases) {
        LogOptions::Exit exit;
        EXPECT_FALSE(LogOptions::parse(c.args, exit)) << c.error;
        EXPECT_EQ(exit.code, 2) << c.error;
        EXPECT_TRUE(exit.toStandardError) << c.error;
        EXPECT_THAT(exit.text, testing::StartsWith("lodrix-log: ")) << c.error;
        EXPECT_THAT(exit.text, HasSubstr(c.error));
        EXPECT_THAT(exit.text, HasSubstr("(lodrix-log --help shows the options)"));
    }
}

// Each case starts from a different file state, and the expected text shows whether the header "H"
// was written and how the row was added. A file left without a final newline gets one first, so
// "half" keeps its own line.
TEST(AppendFile, HeaderOnceAppendsAndMendsACutOffLastLine) {
    testing_support::TempDir dir;
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file yet
        const char* after;
    } cases[] = {
        {"new file gets the header", nullptr, "H\nrow\n"},
        {"empty file gets the header", "", "H\nrow\n"},
        {"existing rows kept", "H\nold\n", "H\nold\nrow\n"},
        {"cut-off last row ended first", "H\nold\nhalf", "H\nold\nhalf\nrow\n"},
    };
    // n gives each case its own file under the temporary directory.
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.path() + "/f" + std::to_string(++n);
        // A case with before set writes that text first. The temporary stream is closed at the end
        // of the statement, before AppendFile opens the file.
        if (c.before) std::ofstream(path, std::ios::binary) << c.before;
        AppendFile file;
        std::string error;
        ASSERT_TRUE(file.open(path, "H\n", error)) << c.name << ": " << error;
        ASSERT_TRUE(file.append("row\n", error)) << c.name << ": " << error;
        file.close();
        EXPECT_EQ(readFile(path), c.after) << c.name;
    }
}

// Each refused path must name the cause and the path, and leave the file closed. A directory, a
// device node and a FIFO are all refused.
TEST(AppendFile, UnwritablePlacesAreRefused) {
    testing_support::TempDir dir;
    struct Case {
        std::string path;
        const char* error;
    } cases[] = {
        {dir.path() + "/no/such/dir/a.csv", "No such file or directory"},
        {dir.path(), "Is a directory"},
        {"/dev/null", "not a regular file"},
        {dir.path() + "/fifo", "not a regular file"},  // no reader: refused, not waited on
    };
    // The FIFO is made before the loop and has no reader. A plain blocking open would wait, so
    // refusing it as not a regular file also keeps the test from hanging.
    ASSERT_EQ(::mkfifo((dir.path() + "/fifo").c_str(), 0600), 0);
    for (const auto& c : cases) {
        AppendFile file;
        std::string error;
        EXPECT_FALSE(file.open(c.path, "H\n", error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.path;
        EXPECT_THAT(error, HasSubstr(c.path)) << c.path;
        EXPECT_FALSE(file.isOpen()) << c.path;
    }
}

// With Existing::SameHeader, a file whose first line differs from the given header is refused, and
// the error names both the path and the wanted header. The file's bytes stay as they were. Opening
// the same file with its own header then succeeds.
TEST(AppendFile, AFileWithAnotherHeaderIsLeftAlone) {
    testing_support::TempDir dir;
    const std::string path = dir.path() + "/old.csv";
    const std::string before = "timestamp,elapsed_s,label,value,line\nT,0.1,DCV,1,x\n";
    std::ofstream(path, std::ios::binary) << before;
    AppendFile file;
    std::string error;
    EXPECT_FALSE(file.open(path, "new,header\n", error, AppendFile::Existing::SameHeader));
    EXPECT_THAT(error, HasSubstr(path));
    EXPECT_THAT(error, HasSubstr("new,header"));
    EXPECT_EQ(readFile(path), before) << "the file was touched";
    ASSERT_TRUE(file.open(path, "timestamp,elapsed_s,label,value,line\n", error,
                          AppendFile::Existing::SameHeader))
        << error;
}

// One fixed local date and time is formatted with three UTC offsets. The 56 ms appear as ".056",
// and negative offsets keep their minutes, as in "-05:30".
TEST(Timestamp, IsoWithMillisecondsAndOffset) {
    const QDate date(2024, 5, 1);
    const QTime time(12, 3, 4, 56);
    struct Case {
        int offsetSeconds;
        const char* text;
    } cases[] = {
        {7200, "2024-05-01T12:03:04.056+02:00"},
        {0, "2024-05-01T12:03:04.056+00:00"},
        {-(5 * 3600 + 30 * 60), "2024-05-01T12:03:04.056-05:30"},
    };
    for (const auto& c : cases) {
        // Qt::OffsetFromUTC fixes the offset explicitly, so the result does not depend on the
        // machine's time zone.
        const QDateTime at(date, time, Qt::OffsetFromUTC, c.offsetSeconds);
        EXPECT_EQ(Timestamp::iso(at), c.text) << c.offsetSeconds;
    }
}

// Every LinkHealth count appears on its own labelled line with the values in one column. The
// link-loss count and the time without link come from format's own arguments. 4250 ms is shown as
// "4.250 s".
TEST(HealthSummary, NamesEveryCount) {
    lodrix::LinkHealth h;
    h.requests = 120;
    h.replies = 100;
    h.timeOuts = 7;
    h.droppedFrames = 5;
    h.badFrames = 4;
    h.discardedBytes = 8;
    h.readings = 95;
    h.nothingToShow = 5;
    const std::string text = HealthSummary::format(h, 2, std::chrono::milliseconds(4250));
    for (const char* line :
         {"requests sent:     120\n", "replies:           100\n", "time-outs:         7\n",
          "frames dropped:    5\n", "bad frames:        4\n", "bytes discarded:   8\n", "readings:          95\n",
          "\"0\" results:       5\n", "link losses:       2\n", "time without link: 4.250 s\n"}) {
        EXPECT_THAT(text, HasSubstr(line));
    }
}

// Each device comes first with its USB id as four-digit hex, then its serial, description and
// manufacturer. All links to that device follow, Com1 and Com3 in link order. A device with no
// details prints only its path. Links to devices not listed go in a final section, and a link
// whose target is flagged false is marked "(missing)".
TEST(PortListing, DevicesWithTheirLinksThenOtherLinks) {
    const std::vector<ListedDevice> devices{
        {"/dev/ttyUSB0", 0x0403, 0x6001, "A10KZ5", "FT232R USB UART", "FTDI"},
        {"/dev/ttyS0", std::nullopt, std::nullopt, "", "", ""},
    };
    const std::vector<PortLink> links{
        {1, "/home/u/.config/lodrix/ports/com1", "/dev/ttyUSB0", true},
        {2, "/home/u/.config/lodrix/ports/com2", "/dev/pts/4", true},
        {3, "/home/u/.config/lodrix/ports/com3", "/dev/ttyUSB0", true},
        {5, "/home/u/.config/lodrix/ports/com5", "/dev/ttyUSB9", false},
    };
    EXPECT_EQ(PortListing::format(devices, links),
              "/dev/ttyUSB0\n"
              "  usb id:       0403:6001\n"
              "  serial:       A10KZ5\n"
              "  description:  FT232R USB UART\n"
              "  manufacturer: FTDI\n"
              "  linked as:    Com1 (/home/u/.config/lodrix/ports/com1)\n"
              "  linked as:    Com3 (/home/u/.config/lodrix/ports/com3)\n"
              "/dev/ttyS0\n"
              "links to devices not listed above:\n"
              "  Com2 -> /dev/pts/4 (/home/u/.config/lodrix/ports/com2)\n"
              "  Com5 -> /dev/ttyUSB9 (missing) (/home/u/.config/lodrix/ports/com5)\n");
    // With no devices and no links, the listing is a single explanatory line.
    EXPECT_EQ(PortListing::format({}, {}), "no serial devices listed by the system\n");
}

// Each case checks classify and complete together. "short and more" is complete but Other because
// a short reply must be exactly 14 bytes. "long with a wrong end" is complete but Other. "modem"
// never starts like a frame, so it is neither complete nor a meter reply.
TEST(MeterProbe, ClassifiesReplies) {
    const QByteArray shortReply = QByteArray::fromHex("100200070600000020312E323334");
    const QByteArray longReply =
        QByteArray::fromHex("1002000F0600000020312E3233343536452B30491003");
    struct Case {
        const char* name;
        QByteArray reply;
        MeterProbe::Answer answer;
        bool complete;
    } cases[] = {
        {"nothing", {}, MeterProbe::Answer::None, false},
        {"short", shortReply, MeterProbe::Answer::Short, true},
        {"long", longReply, MeterProbe::Answer::Long, true},
        {"long without its end", longReply.left(20), MeterProbe::Answer::Other, false},
        {"long with a wrong end", longReply.left(21) + "x", MeterProbe::Answer::Other, true},
        {"modem", QByteArray("OK\r\n"), MeterProbe::Answer::Other, false},
        {"short and more", shortReply + "56", MeterProbe::Answer::Other, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MeterProbe::classify(c.reply), c.answer) << c.name;
        EXPECT_EQ(MeterProbe::complete(c.reply), c.complete) << c.name;
    }
    // The Result fields are given in order as answer, reply and error. An Other reply is shown as
    // its byte count and hex, for example "OK\r\n" as 4F 4B 0D 0A, with no " ..." since it is
    // under 32 bytes.
    EXPECT_EQ(MeterProbe::describe("/dev/a", {MeterProbe::Answer::Other, "OK\r\n", ""}),
              "/dev/a: 4 bytes, not a meter reply: 4F 4B 0D 0A");
    EXPECT_EQ(MeterProbe::describe("/dev/a", {MeterProbe::Answer::Long, {}, ""}),
              "/dev/a: answers like a meter (22-byte reply)");
    EXPECT_EQ(MeterProbe::describe("/dev/a", {MeterProbe::Answer::CannotOpen, {}, "busy"}),
              "/dev/a: cannot open: busy");
}

}  // namespace
}  // namespace lodrix_log
