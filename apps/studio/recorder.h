#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <string>

#include "decoders/reading/typed_reading.h"
#include "formats/journal_format.h"
#include "platform/files/append_file.h"

namespace studio {

// Recording: each reading as a row of lodrix-log's CSV file (the same writer, header check and
// columns) and, when asked for, every byte of the link in a journal beside it.
class Recorder {
public:
    // Opens `csvPath` (appending to a file with the same header; any other file is refused)
    // and, unless `journalPath` is empty, the journal. On failure nothing stays open.
    bool start(const std::string& csvPath, const std::string& journalPath, std::string& error);
    void stop();
    bool recording() const { return m_csv.isOpen(); }

    // A row; false with `error` set when the write failed (recording then stops).
    bool addReading(const std::string& timestamp, const decoders::TypedReading& reading,
                    std::string& error);
    bool addJournalEntry(formats::JournalFormat::Direction direction, const std::string& timestamp,
                         const QByteArray& bytes, std::string& error);
    void addJournalNote(const std::string& timestamp, const std::string& text);
    void sync();

    const std::string& csvPath() const { return m_csv.path(); }
    const std::string& journalPath() const { return m_journal.path(); }
    bool journalling() const { return m_journal.isOpen(); }
    long rows() const { return m_rows; }
    qint64 elapsedMs() const { return recording() ? m_clock.elapsed() : 0; }

    // The journal's path beside a CSV path: "run.csv" gives "run.journal".
    static std::string journalPathFor(const std::string& csvPath);

private:
    files::AppendFile m_csv;
    files::AppendFile m_journal;
    QElapsedTimer m_clock;
    long m_rows = 0;
};

}  // namespace studio
