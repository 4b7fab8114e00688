#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <initializer_list>

namespace orvik::test {

inline QByteArray Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

// A status reply whose type word (record offset 4, low byte first) is `word`.
inline QByteArray StatusReply(std::uint16_t word, std::uint16_t variant = 0)
{
    QByteArray record(36, '\0');
    record[4] = static_cast<char>(word & 0xFF);
    record[5] = static_cast<char>(word >> 8);
    record[6] = static_cast<char>(variant & 0xFF);
    record[7] = static_cast<char>(variant >> 8);
    return Bytes({0x47, 0x0F}) + record;
}

} // namespace orvik::test
