#pragma once

#include <QString>

#include "line_settings.h"

namespace serial {

// The settable members of a serial port, checked on the way in, and the two rules that follow
// from them (when the receive event is due, how much one read takes). Shared by the real port
// and its test double so that both accept and refuse the same values.
class CommPortConfig {
public:
    CommPortConfig();

    int commPort() const { return m_commPort; }
    void setCommPort(int port);  // 1 to 16, else SerialError (BadValue)

    const QString& settingsText() const { return m_settingsText; }
    const LineSettings& lineSettings() const { return m_lineSettings; }
    void setSettings(const QString& text);  // rejects a malformed text whole (BadSettings)

    int inputLen() const { return m_inputLen; }
    void setInputLen(int length);  // 0 means "everything waiting"

    int rThreshold() const { return m_rThreshold; }
    void setRThreshold(int threshold);  // 0 means "no receive event"

    int inputMode() const { return m_inputMode; }
    void setInputMode(int mode);  // 0 text, 1 byte mode; both deliver bytes here

    bool nullDiscard() const { return m_nullDiscard; }
    void setNullDiscard(bool discard) { m_nullDiscard = discard; }

    // The receive event is due on an arrival that leaves at least RThreshold bytes waiting.
    bool receiveEventDue(qsizetype waiting) const {
        return m_rThreshold > 0 && waiting >= m_rThreshold;
    }
    // How many of `waiting` bytes one read takes.
    qsizetype inputTake(qsizetype waiting) const {
        return m_inputLen == 0 ? waiting : std::min<qsizetype>(waiting, m_inputLen);
    }

private:
    int m_commPort = 1;
    QString m_settingsText = QStringLiteral("9600,N,8,1");
    LineSettings m_lineSettings;
    int m_inputLen = 0;
    int m_rThreshold = 0;
    int m_inputMode = 0;
    bool m_nullDiscard = false;
};

}  // namespace serial
