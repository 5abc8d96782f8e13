#pragma once

#include <QByteArray>

#include "comm_port_interface.h"

namespace lodrix_log {

// A port that passes every call to another one and reports the bytes that cross it: what
// Input() takes, and what a discard (InBufferCount = 0) throws away, which it reads first so
// that a journal can show it. The capture cycle runs on this unchanged.
class TappedCommPort : public serial::CommPortInterface {
    Q_OBJECT

public:
    // Most bytes read before a discard to show them; the rest is discarded unseen.
    static constexpr int kMaxShownDiscard = 4096;

    explicit TappedCommPort(serial::CommPortInterface& inner, QObject* parent = nullptr);

    int CommPort() const override { return m_inner.CommPort(); }
    void setCommPort(int port) override { m_inner.setCommPort(port); }
    QString Settings() const override { return m_inner.Settings(); }
    void setSettings(const QString& settings) override { m_inner.setSettings(settings); }
    int InputLen() const override { return m_inner.InputLen(); }
    void setInputLen(int length) override { m_inner.setInputLen(length); }
    int RThreshold() const override { return m_inner.RThreshold(); }
    void setRThreshold(int threshold) override { m_inner.setRThreshold(threshold); }
    int InputMode() const override { return m_inner.InputMode(); }
    void setInputMode(int mode) override { m_inner.setInputMode(mode); }
    bool NullDiscard() const override { return m_inner.NullDiscard(); }
    void setNullDiscard(bool discard) override { m_inner.setNullDiscard(discard); }
    bool PortOpen() const override { return m_inner.PortOpen(); }
    void setPortOpen(bool open) override { m_inner.setPortOpen(open); }
    void Output(const QByteArray& bytes) override { m_inner.Output(bytes); }
    QByteArray Input() override;
    int InBufferCount() override { return m_inner.InBufferCount(); }
    void setInBufferCount(int count) override;
    int CommEvent() const override { return m_inner.CommEvent(); }
    QString lastError() const override { return m_inner.lastError(); }

signals:
    void bytesReceived(const QByteArray& bytes);
    void bytesDiscarded(const QByteArray& bytes);

private:
    serial::CommPortInterface& m_inner;
};

}  // namespace lodrix_log
