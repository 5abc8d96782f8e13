/*
 * Holds the program's built-in caption texts and copies them by id into fixed byte buffers, the
 * way resource strings are loaded. load does a linear search by id, truncates at a UTF-8 character
 * boundary and always terminates the buffer. caption wraps load with a 100-byte stack buffer and
 * converts the result to QString.
 */
#include "apps/vantorel/string_table.h"

#include <algorithm>
#include <array>

namespace vantorel {
namespace {

// Two blocks in the same order, English at 0 and Japanese at 100. "ｲﾝｽﾄｰﾙ" is half-width
// katakana (U+FF72...) and must stay so; 8 and 108 are placeholders that nothing loads.
constexpr std::array kProgramStrings{
    StringEntry{0, "Install Zentara"},
    StringEntry{1, "Install Zentara(Jp)"},
    StringEntry{2, "Install Acrobat Reader "},  // the trailing blank is part of the text
    StringEntry{3, "Install Acrobat Reader(JP)"},
    StringEntry{4, "Contents of CD-ROM"},
    StringEntry{5, "Contents of CD-ROM(Jp)"},
    StringEntry{6, "PDF Manual"},
    StringEntry{7, "PDF Manual(Jp)"},
    StringEntry{8, "***Not Used****"},
    StringEntry{9, "Exit"},
    StringEntry{100, "Zentaraｲﾝｽﾄｰﾙ (Us)"},
    StringEntry{101, "Zentaraｲﾝｽﾄｰﾙ"},
    StringEntry{102, "Acrobat Readerｲﾝｽﾄｰﾙ(Us)"},
    StringEntry{103, "Acrobat Readerｲﾝｽﾄｰﾙ"},
    StringEntry{104, "CD-ROMの内容(Us)"},
    StringEntry{105, "CD-ROMの内容"},
    StringEntry{106, "PDF説明書(Us)"},
    StringEntry{107, "PDF説明書"},
    StringEntry{108, "***Not Used****"},
    StringEntry{109, "終了"},
};

constexpr bool isContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

const StringTable& StringTable::program() {
    // A function-local static, built on the first call and shared by every caller.
    static const StringTable table{kProgramStrings};
    return table;
}

std::size_t StringTable::load(unsigned id, std::span<char> buffer) const {
    if (buffer.empty()) return 0;
    const auto entry = std::find_if(m_entries.begin(), m_entries.end(),
                                    [id](const StringEntry& e) { return e.id == id; });
    if (entry == m_entries.end()) {
        buffer[0] = '\0';
        return 0;
    }
    const std::string_view text = entry->text;
    std::size_t length = std::min(text.size(), buffer.size() - 1);
    while (length > 0 && length < text.size() && isContinuationByte(text[length])) --length;
    std::copy_n(text.data(), length, buffer.data());
    buffer[length] = '\0';
    return length;
}

QString StringTable::caption(unsigned id) const {
    std::array<char, kCaptionBufferSize> buffer{};
    const std::size_t length = load(id, buffer);
    return QString::fromUtf8(buffer.data(), static_cast<qsizetype>(length));
}

}  // namespace vantorel
