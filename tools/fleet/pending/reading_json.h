#pragma once
// Stand-in until the typed reading's own JSON lands from its branch; built only while
// decoders/reading/typed_reading.cpp does not exist.
#include <nlohmann/json.hpp>

#include "typed_reading.h"

namespace tools {
nlohmann::ordered_json readingJson(const tervin::TypedReading& reading);
}
