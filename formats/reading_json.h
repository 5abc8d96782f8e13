#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "decoders/reading/typed_reading.h"

namespace formats {

// A typed reading as one JSON object with exactly the keys, in this order: line, label,
// quantity, coupling, unit, value, overload, text. `line` is the decoder's result turned into
// UTF-8 character for character (CR LF included); label, quantity, coupling, unit, value and
// text are null where the reading has none.
nlohmann::ordered_json readingJson(const decoders::TypedReading& reading);

// The same object after the keys timestamp (the UTF-8 text as given, e.g. ISO 8601) and
// elapsed_s (seconds as a number, 12345 ms giving 12.345), for a record of a run (MQTT, JSON
// lines).
nlohmann::ordered_json readingJson(std::string_view timestamp, std::int64_t elapsedMs,
                                   const decoders::TypedReading& reading);

// The same object after the key timestamp alone: a reading replayed from a link journal, which
// records when each reply came but not when the run began.
nlohmann::ordered_json readingJson(std::string_view timestamp,
                                   const decoders::TypedReading& reading);

}  // namespace formats
