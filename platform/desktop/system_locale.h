#pragma once

#include <cstdint>

namespace desktop {

// The machine's system default locale as a Windows locale identifier (LCID).
class SystemLocale {
public:
    virtual ~SystemLocale() = default;
    virtual std::uint32_t systemDefaultLcid() const = 0;
};

}  // namespace desktop
