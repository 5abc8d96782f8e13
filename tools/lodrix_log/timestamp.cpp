/*
 * Formats a QDateTime as ISO 8601 with milliseconds, followed by a "+HH:MM" or "-HH:MM" offset
 * built from offsetFromUtc.
 */
#include "timestamp.h"

#include <cstdlib>

namespace lodrix_log {

std::string Timestamp::iso(const QDateTime& time) {
    const int offset = time.offsetFromUtc();  // seconds east of UTC
    // The sign is taken apart from the size of the offset. -19800 s gives 330 minutes, shown as
    // "-05:30".
    const int minutes = std::abs(offset) / 60;
    const QString text = time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
                         QStringLiteral("%1%2:%3")
                             .arg(offset < 0 ? '-' : '+')
                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text.toStdString();
}

}  // namespace lodrix_log
