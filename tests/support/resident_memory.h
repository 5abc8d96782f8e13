#pragma once

namespace support {

// The process's resident set size in KiB, from /proc/self/status (0 when unknown).
long residentKiB();

}  // namespace support
