#pragma once

namespace support {

// A TCP port on 127.0.0.1 that was free a moment ago (bound, read back, closed).
int freeLoopbackPort();

}  // namespace support
