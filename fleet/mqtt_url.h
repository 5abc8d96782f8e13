#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fleet {

// Where to publish: mqtt://host[:port]/prefix or mqtts://host[:port]/prefix.
struct MqttUrl {
    bool tls = false;
    std::string host;  // a name or an address; an IPv6 address without its brackets
    int port = 1883;   // 1883 for mqtt://, 8883 for mqtts:// unless given
    std::string prefix = "lodrix";  // topic levels before <meter>; "lodrix" when the URL has none

    static constexpr int kDefaultPort = 1883;
    static constexpr int kDefaultTlsPort = 8883;

    // nullopt and a message saying what is wrong when `text` is not such a URL. User names and
    // passwords are refused in the URL: they belong in a credentials file or the environment.
    static std::optional<MqttUrl> parse(std::string_view text, std::string& error);

    std::string hostAndPort() const;  // "host:1883", "[::1]:1883"
};

// Whether `level` may stand as one topic level in a topic we publish on: not empty, no '/',
// no wildcard ('+', '#'), no NUL.
bool isTopicLevel(std::string_view level);

}  // namespace fleet
