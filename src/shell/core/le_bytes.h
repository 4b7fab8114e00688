#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QtEndian>

#include <array>
#include <cstdint>
#include <cstring>

// Little-endian field access for the shell's own files (tree file, settings file, user file).
// Callers have checked the length of the whole block before reading, so these never run short.
namespace orvik::le {

inline std::int32_t getI32(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.data() + offset);
}

inline std::uint16_t getU16(QByteArrayView bytes, qsizetype offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.data() + offset);
}

inline void putI32(QByteArray &bytes, qsizetype offset, std::int32_t value)
{
    qToLittleEndian<std::int32_t>(value, bytes.data() + offset);
}

inline void putU16(QByteArray &bytes, qsizetype offset, std::uint16_t value)
{
    qToLittleEndian<std::uint16_t>(value, bytes.data() + offset);
}

template <std::size_t N>
void getChars(QByteArrayView bytes, qsizetype offset, std::array<char, N> &field)
{
    std::memcpy(field.data(), bytes.data() + offset, N);
}

template <std::size_t N>
void putChars(QByteArray &bytes, qsizetype offset, const std::array<char, N> &field)
{
    std::memcpy(bytes.data() + offset, field.data(), N);
}

// The text of a fixed character field: up to its first NUL, or the whole field when it has none.
template <std::size_t N>
QByteArray fieldText(const std::array<char, N> &field)
{
    const void *nul = std::memchr(field.data(), 0, N);
    const qsizetype length = nul ? static_cast<const char *>(nul) - field.data() : qsizetype(N);
    return QByteArray(field.data(), length);
}

// Fills a fixed character field with at most maxChars bytes of text and zeros after it.
template <std::size_t N>
void setFieldText(std::array<char, N> &field, QByteArrayView text, qsizetype maxChars = qsizetype(N) - 1)
{
    field.fill(0);
    const qsizetype length = qMin(text.size(), qMin(maxChars, qsizetype(N)));
    if (length > 0)
        std::memcpy(field.data(), text.data(), std::size_t(length));
}

} // namespace orvik::le
