#pragma once

#include <QString>

namespace desktop {

// Forms a path under a root from a relative path with backslash separators
// ("\Eng\Disk1\Setup.exe"), matching each name without regard to case as the disc's own
// file names were meant to be read: discs are often mounted with lower-case names.
class CaseInsensitivePath {
public:
    // Each name is taken as it exists in its directory: the exact spelling when present,
    // else the first case-insensitive match in name order. From the first name without a
    // match on, the rest is appended as given (the result then names no existing file).
    static QString resolve(const QString& root, const QString& backslashPath);
};

}  // namespace desktop
