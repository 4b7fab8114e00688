#pragma once

// The decoder panel's tests share a device script: an HD decoder with a DVB-T tuner, three programs
// and two audio tracks, and a panel bound to it with the search clock under the test's control.

#include "panels/base/t_main_interface.h"
#include "panels/core/d78_blocks.h"
#include "panels/core/d92_blocks.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/fake_device.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QByteArray>
#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace orvik::test {

struct D78Device
{
    static QByteArray Cmd(int command) { return QByteArray("\x47\x78", 2) + char(command); }

    static void Put(QByteArray &block, int offset, int width, quint32 value)
    {
        for (int i = 0; i < width; ++i)
            block[offset + i] = char(value >> (8 * i));
    }

    // HD hardware, DVB-T tuner at 474.25 MHz, three programs, program 2 decoded, track 2 of 2.
    static QByteArray ParamBlock()
    {
        QByteArray b(panels::kD78ParamSize, '\0');
        b.replace(0, 4, QByteArray::fromHex("c0a80102"));
        b.replace(4, 4, QByteArray::fromHex("ef010101"));
        Put(b, 8, 2, 1234);
        Put(b, 10, 2, 5678);
        Put(b, 12, 2, 3);
        Put(b, 14, 2, 2);
        Put(b, 16, 4, 12000);
        Put(b, 24, 4, 27500);
        Put(b, 28, 4, 474000);
        b[32] = 2;
        b[33] = char(0x23); // audio mode 2; card A "Init Ok", card B "Empty"
        b[34] = char(0x52); // TV standard 5, resolution 2
        b[35] = 1;
        Put(b, 36, 4, 6875);
        Put(b, 40, 4, 474250);
        b[46] = 2;
        b[48] = 2;
        b[50] = char(97);
        b[51] = 7;
        b[52] = 9;
        b[54] = 20;
        b[55] = char(0x21); // two tracks, track 1 selected
        b[56] = char(0x63); // programs 1..4: card A, card B, none, none
        b.replace(88, 4, QByteArray::fromHex("a1a2a3a4"));
        b[92] = 80;
        b[93] = 90;
        b[94] = char(0xB1);
        b[95] = char(0xB2);
        return b;
    }

    static QByteArray Name32(const QByteArray &name)
    {
        return name + QByteArray(32 - name.size(), '\0');
    }

    // The 0x47 reply: header, track count, names, one spare byte, card A, card B.
    static QByteArray Names(std::initializer_list<const char *> tracks, const QByteArray &cardA,
                            const QByteArray &cardB)
    {
        QByteArray r = Cmd(0x47) + char(tracks.size());
        for (const char *t : tracks)
            r += Name32(t);
        return r + char(0) + Name32(cardA) + Name32(cardB);
    }

    // Audio/video: byte 0 unused, EIA708, fingerprint on, 4:3 Letter Box, Auto PCM, 2 channels.
    static QByteArray AvBlock() { return QByteArray::fromHex("5a0201030101"); }
    // ISDB-T output: partial reception, 1/8, mode 3, 6M, layers A 3/4 64QAM 1 seg, B 2/3 16QAM 12
    // segs, C 1/2 QPSK 0 segs, RS on, interleave 1, 2, 3, three bytes the panel does not use.
    static QByteArray IsdbOutBlock() { return QByteArray::fromHex("0102030002030101020c000100010102037a7b7c"); }
    static QByteArray SiLayers() { return QByteArray::fromHex("0102ff03") + QByteArray(8, '\0'); }
    static QByteArray Periods() { return QByteArray::fromHex("0a141e28ff") + QByteArray(3, '\0'); }
    static QByteArray NetworkIds() { return QByteArray::fromHex("2211abcd") + QByteArray(8, '\0'); }
    // Descrambling: ASI on, IP off, tuner on; IP passthrougth; 80 Mbit/s CI; 18.5 Mbit/s out.
    static QByteArray OutputBlock()
    {
        QByteArray b = QByteArray::fromHex("0001000303") + QByteArray(7, '\0');
        Put(b, 8, 4, 18500);
        return b;
    }
    // 24.5 Mbit/s, multiplexing (mode 2: any value but 1, sent back as read while the pair is not
    // moved), service 10.0.0.9.
    static QByteArray SelectBlock()
    {
        QByteArray b(panels::kD78SelectSize, '\0');
        Put(b, 0, 4, 24500);
        b[4] = 2;
        b.replace(8, 4, QByteArray::fromHex("0a000009"));
        return b;
    }
    static QByteArray Flags(const QByteArray &flags) { return Cmd(0x27) + QByteArray("\x01\x00", 2) + flags; }

    static QByteArray Entry(const QByteArray &name)
    {
        QByteArray entry(panels::kProgramListEntrySize, '\0');
        entry.replace(2, name.size(), name);
        return entry;
    }

    static std::vector<QByteArray> ProgramList(int command = 0x13)
    {
        const QByteArray data = Entry("News") + Entry("   ") + Entry("Sport");
        return {Cmd(command) + QByteArray("\x01\x01\x01", 3) + data};
    }
};

class D78PanelFixture : public orvik::test::SearchPanelFixture<TfmD78>
{
protected:
    // Answers every request of Get and Set.
    virtual void script(const QByteArray &params = D78Device::ParamBlock()) { scriptUnit(device, params); }

public:
    static void scriptUnit(orvik::test::FakeDevice &device, const QByteArray &params = D78Device::ParamBlock())
    {
        device.echoWith(D78Device::Cmd(0x11), params);
        device.reply(D78Device::Cmd(0x47), D78Device::Names({"English", "Deutsch"}, "Irdeto", "Conax"));
        device.replyMany(D78Device::Cmd(0x13), D78Device::ProgramList());
        device.replyMany(D78Device::Cmd(0x37), D78Device::ProgramList(0x37));
        device.reply(D78Device::Cmd(0x27), D78Device::Flags(QByteArray::fromHex("010001")));
        device.echoWith(D78Device::Cmd(0x1A), D78Device::SelectBlock());
        device.echoWith(D78Device::Cmd(0x4C), D78Device::IsdbOutBlock());
        device.echoWith(D78Device::Cmd(0xA0), D78Device::AvBlock());
        device.echoWith(D78Device::Cmd(0xA2), QByteArray(1, '\0')); // SDI
        device.echoWith(D78Device::Cmd(0x53), D78Device::SiLayers());
        device.echoWith(D78Device::Cmd(0x90), D78Device::OutputBlock());
        device.echoWith(D78Device::Cmd(0x55), D78Device::Periods());
        device.echoWith(D78Device::Cmd(0x5C), D78Device::NetworkIds());
        for (int command : {0x12, 0x1B, 0x25, 0x26, 0x49, 0x4D, 0x54, 0x56, 0x5D, 0x91, 0xA1, 0xA3})
            device.reply(D78Device::Cmd(command), D78Device::Cmd(command));
    }

protected:
    void Get()
    {
        script();
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearRequests();
    }

    // The command bytes of the requests, in order.
    QByteArray commands() const
    {
        QByteArray out;
        for (const QByteArray &r : device.requests())
            out += r.size() > 2 ? r[2] : '\0';
        return out;
    }
};

// A program of the decoder's lists: PIDs after its number, one video stream, its routing.
inline TPrgInfo D78Program(int number, const char *name, int routing)
{
    TPrgInfo p;
    p.programNumber = quint32(number);
    p.pmtPid = quint16(0x100 + number);
    p.pcrPid = quint16(0x200 + number);
    p.routing = quint8(routing);
    p.setName(name);
    p.esCount = 1;
    p.esTypes[0] = 2;
    p.esPids[0] = quint16(0x300 + number);
    return p;
}

// The programs as a list reply's entries.
inline QByteArray D78Entries(const std::vector<TPrgInfo> &programs)
{
    QByteArray entries;
    for (const TPrgInfo &p : programs)
        WritePrgTlvFull(p, entries);
    return entries;
}

} // namespace orvik::test
