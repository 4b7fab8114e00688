#pragma once

// The 0x80 device's side of the tests: its text lists served through the chunked read transfer,
// and an echo for every plain request.

#include "panels/panel_fixture.h"
#include "support/fake_device.h"

#include <QtCore/QString>

namespace orvik::test {

// Serves `body` to the read request `request` under the transfer id `id` (4 bytes): 1000 bytes per
// data chunk, then the end mark.
inline void D80ServeBody(FakeDevice &device, const QByteArray &request, const QByteArray &id, const QByteArray &body)
{
    const quint32 total = quint32(body.size());
    device.reply(request, PanelBytes({0x00}) + id
                              + PanelBytes({int(total >> 24), int((total >> 16) & 0xFF), int((total >> 8) & 0xFF),
                                            int(total & 0xFF)}));
    int index = 0;
    for (qsizetype at = 0; at < body.size(); at += 1000, ++index)
        device.reply(PanelBytes({index >> 8, index & 0xFF}) + id, PanelBytes({0x01}) + id + body.mid(at, 1000));
    device.reply(PanelBytes({index >> 8, index & 0xFF}) + id, PanelBytes({0x02}));
}

inline void D80ServeList(FakeDevice &device, const QByteArray &request, const QByteArray &id, const QString &text)
{
    D80ServeBody(device, request, id, QByteArray("LLLL") + text.toLatin1() + QByteArray("CCCC"));
}

inline QByteArray D80InputListRequestBytes(int channel)
{
    return PanelBytes({0x47, 0x80, 0x06, channel, 0, 0});
}

inline QByteArray D80ListId(int n)
{
    return PanelBytes({0x5A, 0xA5, 0x10, n});
}

// An input list of `count` programs: ids 100 + i, routed when i is even, name "P<i+1>", program
// number 0x10 + i, provider "A", PMT 0x100, PCR 0x101, one stream of type 2 on PID 0x300 + i.
inline QString D80InputList(int count)
{
    QString text = QStringLiteral("x;1;lbl;0;0;0;0");
    for (int i = 0; i < count; ++i)
        text += QLatin1Char(';') + QString::number(100 + i) + QLatin1Char(',') + QString::number(i % 2 == 0 ? 1 : 0)
                + QStringLiteral(",0,%50%") + QString::number(0x31 + i, 16) + QLatin1Char(',')
                + QString::number(0x10 + i) + QStringLiteral(",1,%41,256,257,1,2,") + QString::number(0x300 + i);
    return text + QStringLiteral(";:");
}

// An output program field: handle, name "Q<n>", source channel, output TS, program number, three
// streams (types 2, 4, 6 on PIDs 0x301..0x303).
inline QString D80OutputProgram(int handle, int n, int source, int outputTs, int number)
{
    return QString::number(handle) + QStringLiteral(",0,%51%") + QString::number(0x30 + n, 16) + QLatin1Char(',')
           + QString::number(source) + QLatin1Char(',') + QString::number(outputTs) + QLatin1Char(',')
           + QString::number(number) + QStringLiteral(",1,%41%42,256,257,3,2,769,4,770,6,771");
}

inline QString D80OutputList(const QStringList &programs)
{
    QString text = QStringLiteral("x;1;2;3;4;12.5/13");
    for (const QString &p : programs)
        text += QLatin1Char(';') + p;
    return text + QStringLiteral(";:");
}

} // namespace orvik::test
