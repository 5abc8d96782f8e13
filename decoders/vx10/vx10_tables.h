#pragma once

#include "decoders/common/decoder_tables.h"

namespace decoders {

// Decoding tables of the VX-10, VX-11 and VX-12M.
const DecoderTables& vx10Tables();

}  // namespace decoders
