#include "capture/recording.h"

#include <sys/stat.h>

#include <filesystem>

#include "formats/reading_csv.h"
#include "formats/timestamp.h"

namespace capture {
namespace {

using Kind = RecordingProblem::Kind;

// Whether two paths name one file: the same device and inode where both exist, else the same
// path once resolved (a file not made yet).
bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    std::error_code ec1, ec2;
    const auto resolvedA = std::filesystem::weakly_canonical(a, ec1);
    const auto resolvedB = std::filesystem::weakly_canonical(b, ec2);
    return !ec1 && !ec2 && resolvedA == resolvedB;
}

}  // namespace

std::optional<RecordingProblem> Recording::open(const RecordingPaths& paths) {
    close();
    if (!paths.csv.empty() && !paths.journal.empty() && sameFile(paths.csv, paths.journal)) {
        return RecordingProblem{Kind::SameFile, paths.csv};
    }
    std::string error;
    if (!paths.csv.empty() && !m_csv.open(paths.csv, formats::kReadingCsvHeader, error,
                                          files::AppendFile::Existing::SameHeader)) {
        return RecordingProblem{Kind::CsvUnusable, error};
    }
    if (!paths.journal.empty() &&
        !m_journal.open(paths.journal, formats::journalHeader(), error)) {
        m_csv.close();
        return RecordingProblem{Kind::JournalUnusable, error};
    }
    m_rows = 0;
    return std::nullopt;
}

void Recording::close() {
    m_csv.close();
    m_journal.close();
}

bool Recording::failed(Kind kind, std::string detail, RecordingProblem& problem) {
    problem = {kind, std::move(detail)};
    return false;
}

bool Recording::addRow(std::string_view timestamp, std::int64_t elapsedMs,
                       const decoders::TypedReading& reading, RecordingProblem& problem) {
    if (!m_csv.isOpen()) return true;
    std::string error;
    if (!m_csv.append(formats::readingCsvRow(timestamp, elapsedMs, reading), error)) {
        return failed(Kind::CsvWriteFailed, error, problem);
    }
    ++m_rows;
    return true;
}

bool Recording::addEntry(formats::JournalDirection direction, std::span<const char> bytes,
                         RecordingProblem& problem) {
    if (!m_journal.isOpen()) return true;
    const formats::JournalEntry entry{
        direction, formats::isoTimeNow(), {bytes.begin(), bytes.end()}};
    std::string error;
    if (!m_journal.append(formats::formatJournalEntry(entry), error)) {
        return failed(Kind::JournalWriteFailed, error, problem);
    }
    return true;
}

void Recording::addNote(std::string_view text) {
    std::string error;
    if (m_journal.isOpen()) {
        m_journal.append(formats::formatJournalNote(formats::isoTimeNow(), text), error);
    }
}

void Recording::sync() {
    m_csv.sync();
    m_journal.sync();
}

}  // namespace capture
