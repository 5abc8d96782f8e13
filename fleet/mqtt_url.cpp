#include "fleet/mqtt_url.h"

#include <algorithm>
#include <charconv>

namespace fleet {

bool isTopicLevel(std::string_view level) {
    return !level.empty() && level.find_first_of(std::string_view("/+#\0", 4)) == level.npos;
}

std::optional<MqttUrl> MqttUrl::parse(std::string_view text, std::string& error) {
    const std::string quoted = "\"" + std::string(text) + "\"";
    const auto bad = [&](const std::string& why) -> std::optional<MqttUrl> {
        error = quoted + " is not an MQTT URL: " + why +
                " (expected mqtt://host[:port]/prefix or mqtts://host[:port]/prefix)";
        return std::nullopt;
    };
    MqttUrl url;
    std::string_view rest;
    if (text.starts_with("mqtt://")) {
        rest = text.substr(7);
    } else if (text.starts_with("mqtts://")) {
        url.tls = true;
        url.port = kDefaultTlsPort;
        rest = text.substr(8);
    } else {
        return bad("the scheme must be mqtt:// or mqtts://");
    }
    if (rest.find_first_of("?#") != rest.npos) return bad("a query or fragment has no meaning here");
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view path = slash == rest.npos ? std::string_view() : rest.substr(slash + 1);
    if (authority.find('@') != authority.npos) {
        return bad("user name and password do not go in the URL; give them in a credentials "
                   "file or in LODRIX_MQTT_USERNAME and LODRIX_MQTT_PASSWORD");
    }
    std::string_view portText;
    if (authority.starts_with("[")) {
        const std::size_t close = authority.find(']');
        if (close == authority.npos) return bad("the IPv6 address lacks its closing ']'");
        url.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after[0] != ':') return bad("unexpected text after the IPv6 address");
            portText = after.substr(1);
            if (portText.empty()) return bad("the port is empty");
        }
    } else {
        const std::size_t colon = authority.find(':');
        url.host = std::string(authority.substr(0, colon));
        if (colon != authority.npos) {
            portText = authority.substr(colon + 1);
            if (portText.empty()) return bad("the port is empty");
        }
    }
    if (url.host.empty()) return bad("the host is missing");
    for (const char c : url.host) {
        if (c <= ' ' || c == '/' || c == '\\' || c == '[' || c == ']' || c == 0x7f) {
            return bad("the host contains a character that no host name has");
        }
    }
    if (!portText.empty()) {
        int port = 0;
        const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (ec != std::errc() || end != portText.data() + portText.size() || port < 1 ||
            port > 65535) {
            return bad("the port must be a number from 1 to 65535");
        }
        url.port = port;
    }
    if (path.ends_with("/")) path.remove_suffix(1);
    if (!path.empty()) {
        std::size_t start = 0;
        while (start <= path.size()) {
            const std::size_t end = std::min(path.find('/', start), path.size());
            if (!isTopicLevel(path.substr(start, end - start))) {
                return bad("the prefix must be topic levels without '+', '#' or empty levels");
            }
            start = end + 1;
        }
        url.prefix = std::string(path);
    }
    return url;
}

std::string MqttUrl::hostAndPort() const {
    const bool v6 = host.find(':') != host.npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

}  // namespace fleet
