#pragma once

// A fake tuner multiplexer for the panel tests. It answers every read of the panel at once from
// what the test set (program lists per input, the tuner block, the output records, the service
// record, the monitor, the PID filter tables), so that refreshes do not wait; commands the test
// silences get no answer. Tests add their own rules on top through `dev` (the newest rule answers
// first).

#include "support/fake_device.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtCore/QByteArray>

#include <array>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace orvik::test {

// A program of an input with a name and a routing byte (1 A, 2 B, 3 both).
inline TPrgInfo D93TestProgram(int channel, int index, quint8 routing)
{
    TPrgInfo p;
    p.channel = quint32(channel);
    p.index = quint32(index);
    p.programNumber = quint32(10 * channel + index);
    p.pmtPid = quint16(0x100 + index);
    p.pcrPid = quint16(0x200 + index);
    p.esCount = 1;
    p.esTypes[0] = 2;
    p.esPids[0] = quint16(0x300 + index);
    p.routing = routing;
    p.setName(QByteArray("P") + QByteArray::number(channel) + '-' + QByteArray::number(index));
    p.setProvider("Prov");
    return p;
}

class D93TunerMuxDevice {
public:
    D93TunerMuxDevice()
    {
        dev.onPrefix(QByteArray(), [this](const QByteArray &r) { return answer(r); });
    }

    // The programs of an input channel; output lists hold those routed to the output.
    void setPrograms(int channel, std::vector<TPrgInfo> programs)
    {
        std::lock_guard lock(m_mutex);
        m_programs[channel] = std::move(programs);
    }
    void setTunerBlock(const QByteArray &block)
    {
        std::lock_guard lock(m_mutex);
        m_tuner = block;
    }
    void setRecord(int output, const QByteArray &record)
    {
        std::lock_guard lock(m_mutex);
        m_records[size_t(output - 1)] = record;
    }
    void setService(const QByteArray &record)
    {
        std::lock_guard lock(m_mutex);
        m_service = record;
    }
    void setMonitor(const QByteArray &payload)
    {
        std::lock_guard lock(m_mutex);
        m_monitor = payload;
    }
    void setPidFilter(int output, const QByteArray &table)
    {
        std::lock_guard lock(m_mutex);
        m_pidFilter[size_t(output - 1)] = table;
    }
    // Requests 'G' 93 with this command (and, when given, this next byte) get no answer.
    void silence(int command, int next = -1)
    {
        std::lock_guard lock(m_mutex);
        m_silent.insert({command, next});
    }
    void speak()
    {
        std::lock_guard lock(m_mutex);
        m_silent.clear();
    }

private:
    QByteArray list(const QByteArray &request, int header, int channel, int output) const
    {
        QByteArray out = request.leftJustified(header - 1, '\0');
        QByteArray entries;
        int count = 0;
        const auto found = m_programs.find(channel);
        if (found != m_programs.end())
            for (const TPrgInfo &p : found->second)
                if (output == 0 || (p.routing & output) != 0) {
                    WritePrgTlvFull(p, entries);
                    ++count;
                }
        out.append(char(count));
        return out + entries;
    }

    std::vector<FakeDatagram> answer(const QByteArray &r)
    {
        std::lock_guard lock(m_mutex);
        if (r.size() < 3 || quint8(r[0]) != 0x47 || quint8(r[1]) != 0x93)
            return {};
        const int command = quint8(r[2]);
        const int next = r.size() > 3 ? quint8(r[3]) : -1;
        if (m_silent.count({command, -1}) || m_silent.count({command, next}))
            return {};
        const auto one = [](const QByteArray &bytes) { return std::vector<FakeDatagram>{{bytes}}; };
        switch (command) {
        case 0x01: return one(r.left(3) + m_tuner);
        case 0x03:
        case 0x08: return one(list(r.left(4), 8, next, 0));
        case 0x09: return one(list(r.left(5), 9, next, r.size() > 4 ? quint8(r[4]) : 0));
        case 0x0A: return one(r.left(4) + m_records[size_t(next == 2 ? 1 : 0)]);
        case 0x10: return one(r.left(3) + m_monitor);
        case 0x11:
            if (next == 0)
                return one(r.left(5) + m_pidFilter[size_t(r.size() > 4 && r[4] == 2 ? 1 : 0)]);
            return one(r.left(5));
        case 0x13: return one(r.left(4) + QByteArray(1, '\0'));
        case 0x62: return one(r.left(3) + m_service);
        default: return one(r.left(qMin<qsizetype>(r.size(), 5)));
        }
    }

    mutable std::mutex m_mutex;
    std::map<int, std::vector<TPrgInfo>> m_programs;
    QByteArray m_tuner = QByteArray(142, '\0');
    std::array<QByteArray, 2> m_records{QByteArray(20, '\0'), QByteArray(20, '\0')};
    QByteArray m_service = QByteArray(20, '\0');
    QByteArray m_monitor = QByteArray(10, '\0');
    std::array<QByteArray, 2> m_pidFilter{QByteArray(2, '\0'), QByteArray(2, '\0')};
    std::set<std::pair<int, int>> m_silent;

public:
    // Last, so that its thread stops before the script it answers from goes.
    FakeDevice dev;
};

} // namespace orvik::test
