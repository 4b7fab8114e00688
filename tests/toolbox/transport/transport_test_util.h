/*
 * Builds the byte vectors and byte arrays that the transport tests compare, from int lists, spans
 * or each other.
 */
#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace orvik::test {

using ByteVec = std::vector<std::uint8_t>;

// Takes ints so that callers need no casts; a value above 255 keeps only its low byte.
inline ByteVec Bytes(std::initializer_list<int> values)
{
    ByteVec out;
    for (int v : values)
        out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline QByteArray Q(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

inline QByteArray Q(std::initializer_list<int> values)
{
    return Q(Bytes(values));
}

inline ByteVec V(const QByteArray &bytes)
{
    return ByteVec(bytes.begin(), bytes.end());
}

} // namespace orvik::test
