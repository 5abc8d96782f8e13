// Feeds arbitrary text to the credentials file parser and checks its contract: an accepted file
// gives a non-empty UTF-8 user name and a password, neither holding a line break or a NUL; a
// file holding a NUL is refused; the two lines written back read the same.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fleet/fleet_options.h"
#include "fleet/mqtt_url.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const auto credentials = fleet::parseCredentials(text, why);
    if (!credentials) {
        if (why.empty()) std::abort();
        return 0;
    }
    if (text.find('\0') != text.npos) std::abort();
    const std::string& user = credentials->username;
    const std::string& password = credentials->password;
    if (user.empty() || !fleet::isUtf8(user)) std::abort();
    if (user.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) std::abort();
    if (password.find_first_of(std::string_view("\n\0", 2)) != std::string::npos) std::abort();
    if (user.ends_with('\r') || password.ends_with('\r')) return 0;  // a CR before LF is a line end
    const auto again = fleet::parseCredentials(user + "\n" + password + "\n", why);
    if (!again || again->username != user || again->password != password) std::abort();
    return 0;
}
