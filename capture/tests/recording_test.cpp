// The recording's files: what an existing CSV file or journal must start with (a refused one
// leaves no new CSV file behind), and one file under two names refused before anything is
// made.
#include "capture/recording.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "formats/journal_format.h"
#include "formats/reading_csv.h"
#include "tests/support/files.h"

namespace capture {
namespace {

using support::readFile;
using support::writeFile;
using Kind = RecordingProblem::Kind;

const std::string kCsvHeader(formats::kReadingCsvHeader);

TEST(Recording, AnExistingJournalMustStartAsOne) {
    support::TempDir dir;
    struct Case {
        const char* name;
        std::string before;  // empty: no file yet
        bool taken;
    } cases[] = {
        {"a new journal", "", true},
        {"a journal", formats::journalHeader() + "request 2026-01-01T00:00:00.000+00:00 89\n",
         true},
        {"a reading CSV file", kCsvHeader + "T,0.1,DCV,voltage,DC,1,V,0,x\n", false},
        {"notes of a person", "my notes\n", false},
        {"a journal's header further down", "x\n" + formats::journalHeader(), false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = dir.path() + "/j" + std::to_string(++n);
        const std::string csv = path + ".csv";
        if (!c.before.empty()) writeFile(path, c.before);
        Recording recording;
        const auto problem = recording.open({csv, path});
        recording.addNote("opened");
        recording.close();
        EXPECT_EQ(!problem, c.taken) << c.name;
        if (c.taken) {
            const std::string text = readFile(path);
            EXPECT_EQ(text.rfind(c.before.empty() ? formats::journalHeader() : c.before, 0), 0u)
                << c.name;
            EXPECT_NE(text.find(" opened\n"), std::string::npos) << c.name;
        } else {
            ASSERT_TRUE(problem) << c.name;
            EXPECT_EQ(problem->kind, Kind::JournalUnusable) << c.name;
            EXPECT_NE(problem->detail.find(path + ": its first line is not \"# link journal"),
                      std::string::npos)
                << problem->detail;
            EXPECT_EQ(readFile(path), c.before) << c.name << ": touched";
            EXPECT_NE(::access(csv.c_str(), F_OK), 0) << c.name << ": a CSV file left behind";
        }
    }
}

// The journal through a link to the CSV file that is still to be made, and the same through a
// hard link: refused before either file is made or written.
TEST(Recording, OneFileForBothIsRefusedBeforeAnythingIsWritten) {
    support::TempDir dir;
    const std::string csv = dir.path() + "/run.csv";
    ASSERT_EQ(::symlink("run.csv", (dir.path() + "/run.journal").c_str()), 0);
    Recording recording;
    const auto problem = recording.open({csv, dir.path() + "/run.journal"});
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->kind, Kind::SameFile);
    EXPECT_FALSE(recording.active());
    EXPECT_NE(::access(csv.c_str(), F_OK), 0) << "the CSV file was made";

    writeFile(csv, kCsvHeader);
    ASSERT_EQ(::link(csv.c_str(), (dir.path() + "/hard.journal").c_str()), 0);
    const auto hard = recording.open({csv, dir.path() + "/hard.journal"});
    ASSERT_TRUE(hard);
    EXPECT_EQ(hard->kind, Kind::SameFile);
    EXPECT_EQ(readFile(csv), kCsvHeader);
}

}  // namespace
}  // namespace capture
