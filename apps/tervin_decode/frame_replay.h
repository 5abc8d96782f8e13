#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "decoders/reading/typed_reading.h"
#include "formats/journal_format.h"
#include "platform/component/component_loader.h"
#include "platform/component/component_object.h"

namespace tervin_decode {

struct ReplaySettings {
    std::string className = std::string(decoders::defaultMeterFamily().className);
    bool json = false;     // each result as a JSON value
    bool fresh = false;    // a new decoder object for every frame
    bool journal = false;  // the lines are a link journal: its reply frames, each decoded fresh
    bool measure = false;  // each result as a typed reading (a JSON object), each frame fresh
};

// Turns input lines into the text tervin-decode prints: one frame a line (or a journal
// line), decoded late-bound through a decoder created by class name. No I/O: the caller reads
// lines and writes what is appended to its output text.
class FrameReplay {
public:
    // Creates the decoder that serves the whole run (unless every frame gets its own).
    // Throws component::ComponentError when the class cannot be created. With `measure`, the
    // class must be one whose meter family is known (decoders/families.h).
    FrameReplay(const ReplaySettings& settings, component::ComponentLoader& loader);

    // Decodes one line and appends what it gives to `out`. Returns false, with `error` saying
    // why, for a line that is neither a frame nor a comment (nothing appended) and for a frame
    // the decoder rejected (its error appended to `out` as the frame's result). Throws
    // component::ComponentError when the class cannot be created.
    bool decodeLine(std::string_view line, std::string& out, std::string& error);

    // Whether a journal entry has been read yet (with `journal`).
    bool readAJournalEntry() const { return m_journalEntries > 0; }

private:
    // False with `error` set when the decoder rejected the frame.
    bool decodeFrame(std::string& out, std::string& error);

    void appendResult(std::string& out, const std::string& result) const;

    ReplaySettings m_settings;
    std::optional<decoders::MeterFamily> m_family;  // with `measure`
    component::ComponentLoader& m_loader;
    component::ComponentObject m_decoder;  // the one object of a run that is not fresh
    std::vector<std::uint8_t> m_bytes;
    formats::JournalEntry m_entry;
    long m_journalEntries = 0;
};

}  // namespace tervin_decode
