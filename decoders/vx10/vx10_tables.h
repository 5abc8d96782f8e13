#pragma once

#include "decoder_tables.h"

namespace tervin {

// Decoding tables of the VX-10, VX-11 and VX-12M.
const DecoderTables& vx10Tables();

}  // namespace tervin
