#pragma once

#include <cstdint>

namespace vantorel {

enum class Language { English, Japanese };

// The launcher's language follows the system default locale identifier.
inline constexpr std::uint32_t kJapaneseLcid = 1041;  // 0x0411

// Only exactly 1041 is Japanese: a variant (another sort order) or any other is English.
constexpr Language languageForLcid(std::uint32_t lcid) {
    return lcid == kJapaneseLcid ? Language::Japanese : Language::English;
}
// The first id of the language's block in the string table.
constexpr unsigned stringBase(Language language) {
    return language == Language::Japanese ? 100 : 0;
}

}  // namespace vantorel
