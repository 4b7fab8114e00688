#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>
#include <cstring>
#include <span>

namespace orvik {

// Bounds-checked reader over a byte block. Multi-byte gets are big-endian unless named "le".
// Errors are sticky: a get past the end sets error() and returns 0 without moving, and every later
// get does the same, so a decoder checks once at the end (error() or !atEnd()).
class ByteReader {
public:
    ByteReader() = default;
    ByteReader(const quint8 *data, qsizetype size) : m_data(data), m_size(size < 0 ? 0 : size) {}
    explicit ByteReader(QByteArrayView bytes)
        : ByteReader(reinterpret_cast<const quint8 *>(bytes.data()), bytes.size()) {}
    explicit ByteReader(std::span<const quint8> bytes)
        : ByteReader(bytes.data(), static_cast<qsizetype>(bytes.size())) {}

    bool error() const { return m_error; }
    bool atEnd() const { return m_pos >= m_size; }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return m_size - m_pos; }
    qsizetype size() const { return m_size; }
    void setError() { m_error = true; }
    // True when n more bytes can be read (and no error happened yet).
    bool canRead(qsizetype n) const { return !m_error && n >= 0 && n <= remaining(); }

    quint8 u8()
    {
        if (!take(1))
            return 0;
        return m_data[m_pos++];
    }
    quint16 u16()
    {
        if (!take(2))
            return 0;
        const quint16 v = quint16((m_data[m_pos] << 8) | m_data[m_pos + 1]);
        m_pos += 2;
        return v;
    }
    quint32 u32()
    {
        if (!take(4))
            return 0;
        const quint32 v = (quint32(m_data[m_pos]) << 24) | (quint32(m_data[m_pos + 1]) << 16)
            | (quint32(m_data[m_pos + 2]) << 8) | quint32(m_data[m_pos + 3]);
        m_pos += 4;
        return v;
    }
    quint16 u16le()
    {
        if (!take(2))
            return 0;
        const quint16 v = quint16(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return v;
    }
    quint32 u32le()
    {
        if (!take(4))
            return 0;
        const quint32 v = quint32(m_data[m_pos]) | (quint32(m_data[m_pos + 1]) << 8)
            | (quint32(m_data[m_pos + 2]) << 16) | (quint32(m_data[m_pos + 3]) << 24);
        m_pos += 4;
        return v;
    }
    // A 13-bit PID behind three reserved bits.
    quint16 pid() { return quint16(u16() & 0x1FFF); }
    // A 12-bit length behind four flag bits.
    quint16 length12() { return quint16(u16() & 0x0FFF); }

    // Copies n bytes to out; on a short block nothing is copied.
    bool bytes(void *out, qsizetype n)
    {
        if (!take(n))
            return false;
        if (n > 0)
            std::memcpy(out, m_data + m_pos, size_t(n));
        m_pos += n;
        return true;
    }
    QByteArray bytes(qsizetype n)
    {
        if (!take(n))
            return {};
        QByteArray out(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return out;
    }
    void skip(qsizetype n)
    {
        if (take(n))
            m_pos += n;
    }
    // Hands out the next n bytes as a reader of their own and steps over them. When fewer are
    // left, this reader is marked in error and the sub-reader gets what is left.
    ByteReader sub(qsizetype n)
    {
        if (m_error)
            return ByteReader(m_data + m_pos, 0);
        if (n < 0 || n > remaining()) {
            m_error = true;
            ByteReader rest(m_data + m_pos, remaining());
            m_pos = m_size;
            return rest;
        }
        ByteReader s(m_data + m_pos, n);
        m_pos += n;
        return s;
    }
    const quint8 *current() const { return m_data + m_pos; }

private:
    bool take(qsizetype n)
    {
        if (m_error || n < 0 || n > remaining()) {
            m_error = true;
            return false;
        }
        return true;
    }

    const quint8 *m_data = nullptr;
    qsizetype m_size = 0;
    qsizetype m_pos = 0;
    bool m_error = false;
};

} // namespace orvik
