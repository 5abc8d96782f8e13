#pragma once

#include "comm_port_config.h"
#include "comm_port_interface.h"

namespace serial {

// A port whose settable members live in a CommPortConfig: the members that only store and
// return a checked value. The real port and its test double both build on it.
class ConfiguredCommPort : public CommPortInterface {
public:
    using CommPortInterface::CommPortInterface;

    int CommPort() const override { return m_config.commPort(); }
    QString Settings() const override { return m_config.settingsText(); }
    void setSettings(const QString& settings) override { m_config.setSettings(settings); }
    int InputLen() const override { return m_config.inputLen(); }
    void setInputLen(int length) override { m_config.setInputLen(length); }
    int RThreshold() const override { return m_config.rThreshold(); }
    void setRThreshold(int threshold) override { m_config.setRThreshold(threshold); }
    int InputMode() const override { return m_config.inputMode(); }
    void setInputMode(int mode) override { m_config.setInputMode(mode); }
    bool NullDiscard() const override { return m_config.nullDiscard(); }
    void setNullDiscard(bool discard) override { m_config.setNullDiscard(discard); }

protected:
    CommPortConfig m_config;
};

}  // namespace serial
