#pragma once

#include "decoder_tables.h"

namespace tervin {

// Decoding tables of the VX-90.
const DecoderTables& vx90Tables();

}  // namespace tervin
