#pragma once

#include <QString>

namespace desktop {

// Forms a path under a root from a relative path with backslash separators
// ("\Eng\Disk1\Setup.exe"), matching each name without regard to case as the disc's own
// file names were meant to be read: discs are often mounted with lower-case names.
// Each name is taken as it exists in its directory, trying its spellings in turn (the
// exact one first, then the other case-insensitive matches in name order) and going back
// when a spelling leads nowhere: a disc with both ENG/ and eng/ finds the file in either.
// When no path leads to an existing file, the first spelling of each name is followed
// as far as one exists and the rest is appended as given (naming no existing file).
QString resolveCaseInsensitive(const QString& root, const QString& backslashPath);

}  // namespace desktop
