#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>

#include <cstdint>
#include <limits>

namespace orvik {

// Appends big-endian (or "le") numbers to a byte array. An optional limit bounds the bytes this
// writer may add; a put that would pass it writes nothing and sets the sticky error().
class ByteWriter {
public:
    explicit ByteWriter(QByteArray &out, qsizetype limit = std::numeric_limits<qsizetype>::max())
        : m_out(out), m_start(out.size()), m_limit(limit) {}

    bool error() const { return m_error; }
    // Bytes written by this writer so far.
    qsizetype written() const { return m_out.size() - m_start; }
    // Offset in the array of the next byte.
    qsizetype position() const { return m_out.size(); }

    void u8(quint8 v)
    {
        if (room(1))
            m_out.append(char(v));
    }
    void u16(quint16 v)
    {
        if (room(2)) {
            m_out.append(char(v >> 8));
            m_out.append(char(v));
        }
    }
    void u32(quint32 v)
    {
        if (room(4)) {
            m_out.append(char(v >> 24));
            m_out.append(char(v >> 16));
            m_out.append(char(v >> 8));
            m_out.append(char(v));
        }
    }
    void u16le(quint16 v)
    {
        if (room(2)) {
            m_out.append(char(v));
            m_out.append(char(v >> 8));
        }
    }
    void u32le(quint32 v)
    {
        if (room(4)) {
            m_out.append(char(v));
            m_out.append(char(v >> 8));
            m_out.append(char(v >> 16));
            m_out.append(char(v >> 24));
        }
    }
    // Three reserved bits set to 1, then the 13-bit PID.
    void pid(quint16 pid) { u16(quint16(0xE000 | (pid & 0x1FFF))); }
    void bytes(const void *data, qsizetype n)
    {
        if (n > 0 && room(n))
            m_out.append(static_cast<const char *>(data), n);
    }
    void bytes(QByteArrayView data) { bytes(data.data(), data.size()); }
    void fill(qsizetype n, quint8 v)
    {
        if (n > 0 && room(n))
            m_out.append(n, char(v));
    }
    // Overwrites an already written byte or big-endian 16-bit value (length back-fill).
    void patch8(qsizetype at, quint8 v)
    {
        if (at >= m_start && at < m_out.size())
            m_out[at] = char(v);
        else
            m_error = true;
    }
    void patch16(qsizetype at, quint16 v)
    {
        if (at >= m_start && at + 1 < m_out.size()) {
            m_out[at] = char(v >> 8);
            m_out[at + 1] = char(v);
        } else {
            m_error = true;
        }
    }

private:
    bool room(qsizetype n)
    {
        if (m_error || n > m_limit - written()) {
            m_error = true;
            return false;
        }
        return true;
    }

    QByteArray &m_out;
    qsizetype m_start;
    qsizetype m_limit;
    bool m_error = false;
};

} // namespace orvik
