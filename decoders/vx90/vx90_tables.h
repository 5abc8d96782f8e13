#pragma once

#include "decoders/common/decoder_tables.h"

namespace decoders {

// Decoding tables of the VX-90.
const DecoderTables& vx90Tables();

}  // namespace decoders
