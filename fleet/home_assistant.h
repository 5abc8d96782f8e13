#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace fleet {

struct PublisherConfig;

// `text` as a Home Assistant node or object id: every character but letters, digits, '_' and
// '-' becomes '_'.
std::string homeAssistantId(std::string_view text);

// MQTT discovery: homeassistant/sensor/<node>/<meter>/config.
std::string discoveryTopic(const PublisherConfig& config);

// The retained discovery config that makes the meter a sensor with `unit` (the unit of the
// readings now coming); its state is the reading topic's `value`, its availability the status
// topic.
nlohmann::ordered_json discoveryConfig(const PublisherConfig& config, std::string_view unit);

}  // namespace fleet
