#pragma once

// A fake two-output remultiplexer for the panel tests: it answers every read of the panel at once
// (items with zeros, empty lists, empty pass-through tables, a routing table of zeros) so that
// activations and refreshes do not wait, and it serves the configuration download and upload from
// an image the test sets. Tests add their own rules on top (the newest rule answers first).

#include "support/fake_device.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtCore/QByteArray>

#include <mutex>
#include <vector>

namespace orvik::test {

inline const QByteArray kIpMuxConfigId("\xA1\xB2\xC3\xD4", 4);

inline QByteArray IpMuxBe16(int v)
{
    return QByteArray(1, char(v >> 8)) + QByteArray(1, char(v));
}

// A program with a name, four streams and a routing byte.
inline TPrgInfo IpMuxProgram(int index, quint8 routing, const QByteArray &name)
{
    TPrgInfo p;
    p.index = quint32(index);
    p.programNumber = quint32(index + 1);
    p.pmtPid = quint16(0x100 + index);
    p.pcrPid = quint16(0x200 + index);
    p.esCount = 4;
    for (int s = 0; s < 4; ++s) {
        p.esTypes[size_t(s)] = quint8(s == 0 ? 2 : 4);
        p.esPids[size_t(s)] = quint16(0x300 + index * 4 + s);
    }
    p.routing = routing;
    p.setName(name);
    p.setProvider("Provider");
    return p;
}

// The list bytes of a reply: the 8-byte header (channel in byte 3, count in byte 7), then entries.
inline QByteArray IpMuxListBytes(quint8 type, quint8 command, int channel, const std::vector<TPrgInfo> &programs)
{
    QByteArray out;
    out.append(char(0x47)).append(char(type)).append(char(command)).append(char(channel));
    out.append(char(0)).append(char(0)).append(char(0)).append(char(programs.size()));
    for (const TPrgInfo &p : programs)
        WritePrgTlvFull(p, out);
    return out;
}

// The list as fragments: the first datagram carries the header with the fragment flag and count,
// every datagram 1000 list bytes from offset 11.
inline std::vector<QByteArray> IpMuxFragments(const QByteArray &list, int count)
{
    const QByteArray entries = list.mid(8).leftJustified(count * 1000, '\0');
    std::vector<QByteArray> out;
    for (int i = 0; i < count; ++i) {
        QByteArray head = list.left(8);
        head[6] = 1;
        head.append(char(0)).append(char(i + 1)).append(char(count));
        out.push_back(head + entries.mid(i * 1000, 1000));
    }
    return out;
}

class IpMuxDevice {
public:
    explicit IpMuxDevice(quint8 type, const QString &ip = QStringLiteral("127.0.0.1")) : dev(ip), m_type(type)
    {
        dev.onPrefix(QByteArray(), [this](const QByteArray &r) { return answer(r); });
    }

    void setImage(const QByteArray &image)
    {
        std::lock_guard lock(m_mutex);
        m_image = image;
    }
    // Every image uploaded so far, in order.
    std::vector<QByteArray> uploads() const
    {
        std::lock_guard lock(m_mutex);
        return m_uploads;
    }
    // The download ends before its bytes came.
    void failDownloads(bool fail)
    {
        std::lock_guard lock(m_mutex);
        m_failDownload = fail;
    }

    FakeDevice dev;

private:
    std::vector<FakeDatagram> answer(const QByteArray &r)
    {
        std::lock_guard lock(m_mutex);
        const auto one = [](const QByteArray &bytes) { return std::vector<FakeDatagram>{{bytes}}; };
        if (r.startsWith("\x47\xB0"))
            return one(QByteArray(1, '\0') + kIpMuxConfigId + IpMuxBe16(0) + IpMuxBe16(int(m_image.size())));
        if (r.size() == 6 && r.mid(2) == kIpMuxConfigId && r[0] == 0)
            return one(quint8(r[1]) == 0 && !m_failDownload ? QByteArray(1, '\x01') + kIpMuxConfigId + m_image
                                                             : QByteArray("\x02"));
        if (r.startsWith("\x47\xB1")) {
            m_uploading.clear();
            return one(IpMuxBe16(0) + kIpMuxConfigId + "xx");
        }
        if (r.startsWith('\x01') && r.mid(1, 4) == kIpMuxConfigId) {
            m_uploading += r.mid(5);
            return one(IpMuxBe16(1) + kIpMuxConfigId);
        }
        if (r.startsWith('\x02') && r.mid(1, 4) == kIpMuxConfigId) {
            m_uploads.push_back(m_uploading);
            return {};
        }
        if (r.size() < 3 || quint8(r[0]) != 0x47)
            return {};
        if (quint8(r[1]) == 0x10)
            return one(QByteArray::fromHex("4710000000000000"));
        if (quint8(r[1]) != m_type)
            return {};
        switch (quint8(r[2])) {
        case 0x01: {
            // The IP output addresses (items 0x0E and 0x11) are dotted texts, the rest zeros.
            const bool address = r.size() >= 4 && (quint8(r[3]) == 0x0E || quint8(r[3]) == 0x11);
            const QByteArray value = address ? QByteArray("000.000.000.000") + '\0' : QByteArray(16, '\0');
            return one(r + QByteArray::fromHex("0100") + IpMuxBe16(0) + value);
        }
        case 0x02: return one(r.left(5));
        case 0x03:
        case 0x08: return one(IpMuxListBytes(m_type, quint8(r[2]), r.size() > 3 ? quint8(r[3]) : 0, {}));
        case 0x04: {
            const QByteArray head = r.left(5) + QByteArray(4, '\0');
            return {{head + QByteArray(1000, '\0')}, {head + QByteArray(536, '\0')}};
        }
        case 0x0A: return one(r.left(4) + QByteArray(1, '\0'));
        case 0x13: return one(r.left(4) + QByteArray(1, '\0'));
        default: return {};
        }
    }

    quint8 m_type;
    mutable std::mutex m_mutex;
    QByteArray m_image = "configuration 1";
    QByteArray m_uploading;
    std::vector<QByteArray> m_uploads;
    bool m_failDownload = false;
};

} // namespace orvik::test
