#pragma once

#include <QDateTime>
#include <string>

namespace lodrix_log {

// Local time in ISO 8601 with milliseconds and the offset from UTC:
// "2024-05-01T12:00:00.123+02:00".
class Timestamp {
public:
    static std::string iso(const QDateTime& time);
    static std::string now() { return iso(QDateTime::currentDateTime()); }
};

}  // namespace lodrix_log
