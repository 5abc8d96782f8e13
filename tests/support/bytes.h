#pragma once

#include <QByteArray>
#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "tests/support/meter_frames.h"

namespace support {

// `count` bytes counting up from `first`: easy to recognise in a failure message.
inline Bytes run(std::uint8_t first, std::size_t count) {
    Bytes v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

inline QByteArray qbytes(const Bytes& v) {
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

inline Bytes bytesOf(const QByteArray& q) {
    return Bytes(q.begin(), q.end());
}

// reply() and request() of meter_frames.h as a QByteArray, as a serial port hands them over.
inline QByteArray qreply(std::uint8_t group, std::uint8_t function, std::string_view display,
                         std::uint8_t status = 0) {
    return qbytes(reply(group, function, display, status));
}

inline QByteArray qrequest(std::uint8_t requestByte = 0x00) {
    return qbytes(request(requestByte));
}

}  // namespace support
