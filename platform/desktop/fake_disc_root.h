#pragma once

#include "platform/desktop/disc_root.h"

namespace desktop {

// Test double: a fixed directory as the disc root.
class FakeDiscRoot final : public DiscRoot {
public:
    explicit FakeDiscRoot(QString root) : m_root(std::move(root)) {}
    QString rootPath() const override { return m_root; }

private:
    QString m_root;
};

}  // namespace desktop
