// tervin-decode at the edges of its input and output: what it may open, lines too long to be
// frames, standard output that fails, text from the input in messages, a live pipe, and the
// command line.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>

#include "apps/tervin_decode/tests/tervin_decode_fixture.h"
#include "tests/support/fd_reader.h"
#include "tests/support/process_runner.h"

extern char** environ;

namespace {

using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;
using support::ProcessResult;
using support::runProcess;
using support::TempDir;

const std::string kDc = "10 02 00 0F 06 00 00 00 20 31 2E 32 33 34 35 36 45 2B 30 00 10 03";
const std::string kDcOut = "DCV, 1.23456E+0\n";
const std::string kTime = "2024-05-01T12:00:00.123+02:00";
const std::string kHint = "(tervin-decode --help shows the options)\n";

class TervinDecodeIo : public TervinDecodeTest {
protected:
    std::string write(const std::string& name, const std::string& text) const {
        const std::string path = m_dir.path() + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Runs tervin-decode with standard output on `outPath`; returns the exit code, and
    // standard error in `err`.
    int decodeTo(const std::string& outPath, std::vector<std::string> args, std::string& err) {
        args.insert(args.begin(), TERVIN_DECODE);
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const std::string errPath = m_dir.path() + "/stderr";
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::setenv("XDG_DATA_HOME", m_dir.path().c_str(), 1);
        pid_t pid = 0;
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        ::waitpid(pid, &status, 0);
        std::ifstream in(errPath);
        std::stringstream text;
        text << in.rdbuf();
        err = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

};

TEST_F(TervinDecodeIo, OnlyRegularFilesAndPipesAreRead) {
    const std::string frames = write("frames.hex", kDc + "\n");
    const std::string fifo = m_dir.path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string err;
        std::string out;
    } cases[] = {
        {"a directory", {m_dir.path()}, 1,
         "tervin-decode: cannot open " + m_dir.path() + ": Is a directory\n", ""},
        {"a journal that is a directory", {"--journal", m_dir.path()}, 1,
         "tervin-decode: cannot open " + m_dir.path() + ": Is a directory\n", ""},
        {"missing", {"/nonexistent/frames.hex"}, 1,
         "tervin-decode: cannot open /nonexistent/frames.hex: No such file or directory\n", ""},
        {"below a file", {frames + "/x"}, 1,
         "tervin-decode: cannot open " + frames + "/x: Not a directory\n", ""},
        {"a device", {"/dev/zero"}, 1,
         "tervin-decode: cannot open /dev/zero: not a regular file or a pipe\n", ""},
        // Opened without waiting for a writer: with none, it is empty.
        {"a FIFO nobody writes", {fifo}, 0, "", ""},
        {"a pipe", {"/dev/stdin"}, 0, "", kDcOut},
        {"a file", {frames}, 0, "", kDcOut},
    };
    for (const auto& c : cases) {
        const auto r = decode(c.args, kDc + "\n");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
    }
    if (::geteuid() != 0) {  // root reads a file whatever its mode
        ASSERT_EQ(::chmod(frames.c_str(), 0), 0);
        const auto r = decode({frames});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "tervin-decode: cannot open " + frames + ": Permission denied\n");
    }
}

TEST_F(TervinDecodeIo, AFailedWriteIsReportedWithExitCode1) {
    std::string many;
    for (int i = 0; i < 20000; ++i) many += kDc + "\n";  // well beyond one output buffer
    const std::string journal = write("link.journal", "reply " + kTime + " " + kDc + "\n");
    struct Case {
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"one line, lost at the end", {write("one.hex", kDc + "\n")}},
        {"many lines, lost on the way", {write("many.hex", many)}},
        {"json", {"--json", write("json.hex", kDc + "\n")}},
        {"journal", {"--journal", journal}},
    };
    for (const auto& c : cases) {
        std::string err;
        EXPECT_EQ(decodeTo("/dev/full", c.args, err), 1) << c.name;
        EXPECT_EQ(err, "tervin-decode: cannot write the results: No space left on device\n")
            << c.name;
    }
}

TEST_F(TervinDecodeIo, LinesTooLongForAFrameAreReportedInBoundedMemory) {
    std::string longHex;
    while (longHex.size() < 100 * 1024) longHex += kDc + " ";
    struct Case {
        const char* name;
        std::string input;
        std::string out;
        std::string err;
    } cases[] = {
        {"between frames", kDc + "\n" + longHex + "\n" + kDc + "\n", kDcOut + kDcOut,
         "tervin-decode: line 2: longer than 64 KiB, not a frame\n"},
        {"at the end, without a line break", kDc + "\n" + longHex, kDcOut,
         "tervin-decode: line 2: longer than 64 KiB, not a frame\n"},
        {"just short enough", kDc.substr(0, 12) + std::string(64 * 1024 - 13, ' ') + "\n",
         "error: subscript out of range\n", ""},
    };
    for (const auto& c : cases) {
        const auto r = decode({}, c.input);
        EXPECT_EQ(r.exitCode, c.err.empty() ? 0 : 2) << c.name;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

TEST_F(TervinDecodeIo, TextFromTheInputIsShortenedAndEscapedInMessages) {
    const std::string huge(60000, 'x');  // a line, but far too long to show
    const std::string journal = write("link.journal", huge + " " + kTime + " 10\n" +
                                                          "\x1b]0;owned\x07 " + kTime + " 10\n");
    const auto r = decode({"--journal", journal});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err,
              "tervin-decode: line 1: \"" + std::string(80, 'x') +
                  "\xE2\x80\xA6\" is not a direction (request, received, discarded or reply)\n"
                  "tervin-decode: line 2: \"\\x1b]0;owned\\x07\" is not a direction (request, "
                  "received, discarded or reply)\n");

    const std::string path = "/nonexistent/\x1b[2J" + std::string(300, 'y');
    const auto open = decode({path});
    EXPECT_EQ(open.exitCode, 1);
    EXPECT_THAT(open.err, StartsWith("tervin-decode: cannot open /nonexistent/\\x1b[2Jyyy"));
    EXPECT_THAT(open.err, EndsWith("y\xE2\x80\xA6: No such file or directory\n"));
    EXPECT_THAT(open.err, Not(HasSubstr("\x1b")));
}

TEST_F(TervinDecodeIo, ResultsLeaveBeforeTheInputEnds) {
    // A live pipe (tail -f of a journal, a capture): each line decoded is out before the next
    // arrives.
    int in[2], out[2];
    ASSERT_EQ(::pipe(in), 0);
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
    ::setenv("XDG_DATA_HOME", m_dir.path().c_str(), 1);
    char* argv[] = {const_cast<char*>(TERVIN_DECODE), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);

    for (int i = 0; i < 2; ++i) {
        const std::string line = kDc + "\n";
        ASSERT_EQ(::write(in[1], line.data(), line.size()), static_cast<ssize_t>(line.size()));
        const auto got = support::readFor(out[0], std::chrono::seconds(10), kDcOut.size());
        EXPECT_EQ(std::string(got.begin(), got.end()), kDcOut) << "line " << i + 1;
    }
    ::close(in[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(out[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(TervinDecodeIo, CommandLine) {
    const std::string frames = write("frames.hex", kDc + "\n");
    const auto version = decode({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tervin-decode " LODRIX_VERSION "\n");

    const auto help = decode({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option : {"--class", "--fresh", "--json", "--measure", "--journal", "--version"}) {
        EXPECT_THAT(help.out, HasSubstr(option));
    }

    // --opt=value as --opt value.
    EXPECT_EQ(decode({"--class=Tervin1.BmClass1", frames}).out, "DCV, 1.23400E+0\n");
    EXPECT_EQ(decode({"--journal=" + write("j", "reply " + kTime + " " + kDc + "\n")}).out,
              kDcOut);

    struct Case {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--bogus=1", frames}, "unknown option --bogus=1"},
        {{"--class"}, "--class needs a value"},
        {{frames, frames}, "unexpected argument " + frames},
        {{"--journal", frames, frames}, "--journal names the input; no FILE goes with it"},
        {{"--fresh=maybe"}, ""},
        {{"--measure", "--json"}, "--measure and --json are two outputs; pick one"},
        {{"--measure", "--class", "Nope.Class"},
         "--measure knows the classes Tervin2.BmClass2 and Tervin1.BmClass1, not \"Nope.Class\""},
    };
    for (const auto& c : cases) {
        const auto r = decode(c.args);
        EXPECT_EQ(r.exitCode, 2) << testing::PrintToString(c.args);
        EXPECT_THAT(r.err, StartsWith("tervin-decode: " + c.message));
        EXPECT_THAT(r.err, HasSubstr("\nusage: tervin-decode"));
        EXPECT_THAT(r.err, EndsWith(kHint));
        EXPECT_EQ(r.out, "");
    }
}

}  // namespace
