#pragma once

#include "platform/desktop/system_locale.h"

namespace desktop {

// Test double: a fixed locale identifier.
class FakeSystemLocale final : public SystemLocale {
public:
    explicit FakeSystemLocale(std::uint32_t lcid) : m_lcid(lcid) {}
    std::uint32_t systemDefaultLcid() const override { return m_lcid; }

private:
    std::uint32_t m_lcid = 0;
};

}  // namespace desktop
