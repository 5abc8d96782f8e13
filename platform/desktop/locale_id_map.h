#pragma once

#include <QString>
#include <cstdint>

namespace desktop {

// Maps a POSIX locale name ("ja_JP.UTF-8", "de_DE@euro") to a Windows locale identifier.
inline constexpr std::uint32_t kEnglishUs = 0x0409;  // 1033, also the default
inline constexpr std::uint32_t kJapanese = 0x0411;   // 1041
// A modifier picks a variant of the locale; it becomes sort id 1 (as ja-JP with the
// radical/stroke order, 0x00010411), so it never equals the plain identifier.
inline constexpr std::uint32_t kAlternateSort = 0x00010000;

// The codeset is ignored. "C", "POSIX", an empty or an unknown name give kEnglishUs.
std::uint32_t lcidForLocaleName(const QString& name);

}  // namespace desktop
