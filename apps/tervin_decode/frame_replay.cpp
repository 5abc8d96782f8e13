#include "apps/tervin_decode/frame_replay.h"

#include "decoders/common/line_decoder.h"
#include "formats/hex_line.h"
#include "formats/latin1_text.h"
#include "formats/reading_json.h"
#include "platform/component/component_error.h"

namespace tervin_decode {
namespace {

constexpr std::string_view kTerminator = "\r\n";
constexpr std::string_view kMethod = "ConvertTypeA";  // the decoder's late-bound method

std::string_view withoutTerminator(std::string_view text) {
    if (text.ends_with(kTerminator)) text.remove_suffix(kTerminator.size());
    return text;
}

}  // namespace

FrameReplay::FrameReplay(const ReplaySettings& settings, component::ComponentLoader& loader)
    : m_settings(settings), m_loader(loader) {
    // A journal replays what capture did: a new object for every frame. A typed reading
    // describes what one frame shows, so it is made from a fresh object too.
    if (m_settings.journal || m_settings.measure) m_settings.fresh = true;
    if (m_settings.measure) {
        const decoders::MeterFamilyRow* family =
            decoders::findMeterFamilyByClass(m_settings.className);
        if (!family) {
            throw component::ComponentError(
                component::kBadArguments,
                "--measure knows only the classes of the meter families, not \"" +
                    m_settings.className + "\"");
        }
        m_family = family->family;
    }
    if (!m_settings.fresh) m_decoder = m_loader.create(m_settings.className);
}

bool FrameReplay::decodeLine(std::string_view line, std::string& out, std::string& error) {
    if (m_settings.journal) {
        if (!formats::parseJournalLine(line, m_entry, error)) return error.empty();
        ++m_journalEntries;
        // Only reply frames reached the decoder.
        if (m_entry.direction != formats::JournalDirection::Reply) return true;
        m_bytes.swap(m_entry.bytes);
    } else {
        if (!line.empty() && line.front() == '#') return true;
        if (!formats::parseHexLine(line, m_bytes, error)) return false;
    }
    return decodeFrame(out, error);
}

bool FrameReplay::decodeFrame(std::string& out, std::string& error) {
    component::ComponentObject fresh;
    if (m_settings.fresh) fresh = m_loader.create(m_settings.className);
    const component::ComponentObject& decoder = m_settings.fresh ? fresh : m_decoder;
    const auto arg = component::Argument::byteArray(m_bytes.data(), m_bytes.size());
    try {
        const std::string result = decoder.call(kMethod, {&arg, 1});
        // Capture shows no "0" (nothing to show); neither does its replay.
        if (m_settings.journal && result == decoders::kNothingToShow) return true;
        appendResult(out, result);
        return true;
    } catch (const component::ComponentError& e) {
        if (e.code() == component::kClassNotAvailable) throw;
        // The frame's result says what failed, in the output's form; the caller reports it.
        if (m_settings.json || m_settings.measure) {
            out += "{\"error\":";
            formats::appendJsonString(out, e.what());
            out += "}\n";
        } else {
            out += "error: ";
            out += e.what();
            out += '\n';
        }
        error = std::string("the decoder rejected the frame: ") + e.what();
        return false;
    }
}

void FrameReplay::appendResult(std::string& out, const std::string& result) const {
    if (m_settings.measure) {
        const decoders::TypedReading reading = decoders::typeReading(*m_family, m_bytes, result);
        // A journal's reply keeps the time it was received.
        const nlohmann::ordered_json object =
            m_settings.journal ? formats::readingJson(m_entry.time, reading)
                               : formats::readingJson(reading);
        out += object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    } else if (m_settings.json) {
        formats::appendJsonString(out, result);
    } else {
        formats::appendLatin1AsUtf8(out, withoutTerminator(result));
    }
    out += '\n';
}

}  // namespace tervin_decode
