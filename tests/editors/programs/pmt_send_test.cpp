/*
 * Takes one PMT through a full round trip: read from the fake device, changed in the descriptor
 * dialog, accepted and sent back. The request that arrives is then checked byte by byte for
 * descriptor order, CRC and filler.
 */
#include "editors/programs/frm_edit_desc.h"
#include "editors/programs/frm_pmt_sec.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/scrambler_sections.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

// The stand-alone scrambler's PMT of program 1: CA descriptors of tags 9, 5 and 9, one stream.
QByteArray scramblerPmt()
{
    QByteArray section = Bytes({0x02, 0xB0, 0x25, 0x00, 0x01, 0xC1, 0x00, 0x00, 0xE1, 0x01, 0xF0, 0x13,
                                0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x05, 0x04, 'H', 'D', 'M', 'V',
                                0x09, 0x05, 0x0C, 0x00, 0xE2, 0x00, 0x77, 0x02, 0xE1, 0x01, 0xF0, 0x00});
    const quint32 crc = Crc32Mpeg2(section);
    section.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    return section;
}

TEST_F(ProgramsDeviceTest, PmtEditorKeepsTheDescriptorOrderThroughReadEditAndSend)
{
    const QByteArray header = Bytes({0x47, 0x40, 0x08, 0x00, 0x01, 0, 0, 0, 0, 0});
    device.reply(ScramblerPmtReadRequest(1), header + scramblerPmt());
    TfrmPmtSec editor;
    ASSERT_GT(GetScramblerPmt(editor.Pmt, 1, device.ip()), 0);
    editor.show();
    // Rows 0 to 4 are header fields, so row 5 is the first CA descriptor.
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(5));
    WhenModal<TfrmEditDesc>([](TfrmEditDesc *d) {
        TypeInto(d->edtCA_system_ID, QStringLiteral("4AE1"));
        Press(d->btnOk);
    });
    Press(editor.btnEditDesc);
    editor.accept();

    // Forgets the read request, so that the wait and the last request below concern the send.
    device.clearRequests();
    ASSERT_EQ(SendScramblerPmt(editor.Pmt, device.ip()), 0);
    ASSERT_TRUE(device.waitForRequests(1));
    const QByteArray sent = device.lastRequest();
    // The frame is 10 header bytes, 36 section bytes, 4 CRC bytes and 143 filler bytes of 0xFF.
    ASSERT_EQ(sent.size(), 193);
    EXPECT_EQ(sent.left(10), Bytes({0x47, 0x40, 0x09, 0x00, 0x01, 0, 0, 0, 0, 0}));
    // The CRC is left off because the edit changes it. Bytes 14 and 15 hold the first
    // CA_system_ID: 12 bytes of section header, then tag and length.
    QByteArray expected = scramblerPmt().left(36);
    expected[14] = char(0x4A);
    expected[15] = char(0xE1);
    EXPECT_EQ(sent.mid(10, 36).toHex(' '), expected.toHex(' '));
    const quint32 crc = Crc32Mpeg2(expected);
    EXPECT_EQ(sent.mid(46, 4), Bytes({int(crc >> 24), int((crc >> 16) & 0xFF), int((crc >> 8) & 0xFF), int(crc & 0xFF)}));
    EXPECT_EQ(sent.mid(50), QByteArray(193 - 50, char(0xFF)));
}

} // namespace
