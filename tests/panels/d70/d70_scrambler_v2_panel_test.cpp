/*
 * Drives the D70 scrambler panel against a scripted fake device and checks what it asks for, shows
 * and writes back. The free functions build the device's side as bytes: configuration block, ECM
 * id tables, program records. The fixture scripts them as replies and activates the panel; a test
 * then edits controls, presses a button and compares the datagrams that arrived. A reply has to be
 * scripted before the read it answers, and a later one for the same prefix replaces the earlier.
 * The device list and the AC table dialog are reached through globals, so the fixture sets and
 * clears them around each test.
 */
#include "panels/base/dev_mange.h"
#include "panels/d70/d70_scrambler_v2_panel.h"
#include "panels/panel_fixture.h"
#include "panels/scrambler/ac_table_dialog.h"
#include "support/exchange_failure_recorder.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QtEndian>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "editors/programs/program_tree.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using namespace orvik::test;

namespace {

// Puts the two bytes 47 70 before the given ones, so D70Head({0x0C, 0x00, 2}) is 47 70 0C 00 02.
// The result serves as a whole short datagram and as a prefix to match. A shorter list matches
// more: {0x0C} takes in the reads and the writes of the ECM ids, {0x0C, 0x01} the writes alone.
QByteArray D70Head(std::initializer_list<int> bytes)
{
    QByteArray head("\x47\x70", 2);
    for (int b : bytes)
        head.append(char(b));
    return head;
}

// A block with every channel filled and the bytes no control shows set to marks.
QByteArray D70SampleBlock()
{
    // Starts from zeros, and tests count on what stays zero: the ECM PIDs, the masks after program
    // 0's and the enable bytes of CH2 to CH4. Values differ per channel, so a record read or
    // written at the wrong channel shows up in a comparison.
    QByteArray block(kD70BlockSize, '\0');
    for (int c = 0; c < kD70Channels; ++c) {
        char *r = block.data() + c * kD70RecordSize;
        r[0] = char(10), r[1] = char(0), r[2] = char(0), r[3] = char(1 + c);    // 10.0.0.c+1
        // Numbers are little-endian while the address above keeps its bytes in reading order.
        // CH1's port 3000 is 0x0BB8 and stands as B8 0B at offset 8.
        qToLittleEndian<quint32>(0x4ad0000 + c, r + 4);                         // Super_CAS_ID
        qToLittleEndian<quint16>(quint16(3000 + c), r + 8);                     // ECMG port
        qToLittleEndian<quint16>(quint16(1 + c), r + 10);                       // ECM channel id
        qToLittleEndian<quint16>(quint16(0x1ff0 + c), r + 12);                  // EMM PID
        qToLittleEndian<quint16>(quint16(4000 + c), r + 14);                    // EMMG port
        for (int i = 16; i < 20; ++i)
            r[i] = char(0xA0 + i);
        r[20] = char(c == 1 ? 1 : 0);                                           // CH2 uses UDP
        r[21] = char(c == 0 ? 1 : 0);
        // One AC index byte per program, 256 in each channel's record. 0xFF means no index, so the
        // selectors show no row until a test stores a real one.
        for (int p = 0; p < 256; ++p)
            r[534 + p] = char(0xFF);
        r[790] = char(0x5A), r[791] = char(0xA5);
    }
    // 0x05 is binary 101: components 0 and 2 of program 0 are marked and component 1 is not. The
    // area has one byte per program, with one bit per component.
    block[kD70MaskOffset] = char(0x05);
    // Held in thousandths of what the panel shows: 38500 here appears as 38.5 in the output stream
    // edit. The crypto period below is shown unscaled.
    qToLittleEndian<quint32>(38500, block.data() + kD70BitrateOffset);
    qToLittleEndian<quint32>(10, block.data() + kD70CryptoOffset);
    return block;
}

AcTableRow D70Row(const QString &caption, const char *name, const QString &data)
{
    return AcTableRow{caption, QString::fromLatin1(name), data};
}

// Converts the three literals from Latin-1 and hands them to the QString form. The caption and
// data are passed on as QString, which selects the other overload; passing the raw pointers would
// make this one call itself.
AcTableRow D70Row(const char *caption, const char *name, const char *data)
{
    return D70Row(QString::fromLatin1(caption), name, QString::fromLatin1(data));
}

// Cuts a block into the datagrams of a configuration reply: a six-byte head 47 70 03 01 index
// count, with the index from 1, then up to 1000 bytes. The count rounds up: 3432 bytes give (3432
// + 999) / 1000 = 4, of which the last carries 432.
std::vector<QByteArray> D70Fragments(const QByteArray &block)
{
    std::vector<QByteArray> fragments;
    const int count = int((block.size() + 999) / 1000);
    // mid() returns what is left when fewer than 1000 bytes remain, so the last fragment needs no
    // case of its own.
    for (int i = 0; i < count; ++i)
        fragments.push_back(D70Head({0x03, 0x01, i + 1, count}) + block.mid(i * 1000, 1000));
    return fragments;
}

// Builds one channel's ECM ids, two little-endian bytes per program. The channel goes into the
// high byte and the program into the low one, so a value tells where it came from: channel 2,
// program 7 is 0x207.
QByteArray D70EcmTable(int channel)
{
    QByteArray table(kD70EcmIdTableSize, '\0');
    for (int p = 0; p < 256; ++p)
        qToLittleEndian<quint16>(quint16(channel * 0x100 + p), table.data() + 2 * p);
    return table;
}

// One 46-byte program record.
QByteArray D70Program(int number, int pmtPid, int pcrPid, std::initializer_list<std::pair<int, int>> streams,
                      const char *name)
{
    // Layout: program number, PMT PID and PCR PID at 0, 2 and 4, stream types from 6 at one byte
    // each, stream PIDs from 14 at two bytes each, the name from 30. That leaves room for eight
    // streams, since a ninth type would fall on the first PID.
    QByteArray record(kD70ProgramRecordSize, '\0');
    qToLittleEndian<quint16>(quint16(number), record.data());
    qToLittleEndian<quint16>(quint16(pmtPid), record.data() + 2);
    qToLittleEndian<quint16>(quint16(pcrPid), record.data() + 4);
    int k = 0;
    for (const auto &[type, pid] : streams) {
        record[6 + k] = char(type);
        qToLittleEndian<quint16>(quint16(pid), record.data() + 14 + 2 * k);
        ++k;
    }
    const QByteArray text(name);
    // Overwrites as many bytes as the name has, which keeps the record at its size for names up to
    // 16 bytes. A longer one would lengthen the record and shift those that follow it in a list.
    record.replace(30, text.size(), text);
    return record;
}

// A program-list reply: 47 70 cmd 01 index count, then up to 1000 data bytes each.
std::vector<QByteArray> D70ProgramReply(int command, const QByteArray &data)
{
    std::vector<QByteArray> datagrams;
    // At least one datagram is made, so an empty list still answers with a head that says 1 of 1.
    // Two records are 92 bytes and fit one datagram; 24 are 1104 bytes and need two.
    const int count = std::max(1, int((data.size() + 999) / 1000));
    for (int i = 0; i < count; ++i)
        datagrams.push_back(D70Head({command, 0x01, i + 1, count}) + data.mid(i * 1000, 1000));
    return datagrams;
}

// Program 0 has three components, program 1 one.
QByteArray D70TwoPrograms()
{
    // The second stream's PID has its top three bits set on purpose. The tree has to show 0xE112
    // as 0x112, so a reader that does not mask to 13 bits fails.
    return D70Program(0x101, 0x100, 0x1FF, {{0x02, 0x111}, {0x04, 0xE112}, {0x03, 0x113}}, "News")
           + D70Program(0x102, 0x200, 0x2FF, {{0x04, 0x211}}, "Radio");
}

// Holds the panel together with the dialog that keeps the AC table rows. A test calls online() and
// script() before it activates the panel, because the activation itself does the reading.
class D70PanelTest : public PanelFixture<TfmD70> {
protected:
    void SetUp() override
    {
        // The device list outlives a test, so it is emptied before and after. An entry left behind
        // would make the offline test find its device listed and read everything.
        GetDevMange()->Clear();
        makePanel(&CreateTfmD70);
        AboutBox10 = &dialog;
    }
    void TearDown() override
    {
        // The global must stop pointing at the dialog before the fixture, and the dialog with it,
        // is destroyed.
        AboutBox10 = nullptr;
        GetDevMange()->Clear();
    }

    // Lists the fake device under the D70 type. Without this entry an activation asks for the
    // protocol versions and nothing more.
    void online() { GetDevMange()->Add(device.ip(), kD70DeviceType); }

    // The device answers every read; the sets get a short acknowledgement.
    void script(const QByteArray &block = D70SampleBlock())
    {
        // Covers the configuration, ECM ids, versions and program list. The AC table read (0x05),
        // the AC write (0x06) and the link status (0x07) get no reply here, so a test that needs
        // one of them adds it. Confirm works without the AC table having been read.
        device.replyMany(D70Head({0x03}), D70Fragments(block));
        // One reply per channel, because the channel number is part of the request. A single reply
        // for the prefix 0C 00 would give the four channels the same table.
        for (int c = 0; c < kD70Channels; ++c)
            device.echoWith(D70Head({0x0C, 0x00, c}), D70EcmTable(c));
        device.reply(D70Head({0x0B, 0x00}), D70Head({0x0B, 0x00, 3, 2, 3, 2}));
        device.reply(D70Head({0x0B, 0x01}), D70Head({0x0B, 0x01}));
        device.reply(D70Head({0x0C, 0x01}), D70Head({0x0C, 0x01}));
        device.replyMany(D70Head({0x02}), D70ProgramReply(0x02, D70TwoPrograms()));
    }

    QTreeWidgetItem *program(int p) const { return panel->TreeView4->topLevelItem(0)->child(p); }
    // Emits the signal directly instead of moving a mouse, so the tree widget does not change its
    // current item by itself. Where a test finds another current item afterwards, the panel's
    // handler has set it.
    void click(QTreeWidgetItem *node) const { emit panel->TreeView4->itemClicked(node, 0); }
    std::vector<int> images(int p) const
    {
        // Skips the first three children, which are the program number, PMT PID and PCR PID;
        // components start at 3. Image 4 is a marked component and 6 an unmarked one.
        std::vector<int> found;
        for (int k = 3; k < program(p)->childCount(); ++k)
            found.push_back(TfmD70::NodeImage(program(p)->child(k)));
        return found;
    }
    void leave(QWidget *edit) const
    {
        // Stands for tabbing out of a field. sendEvent() delivers at once, so the exit check has
        // finished when this returns, and the event can live on the stack.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(edit, &out);
    }
    QByteArray sentBlock() const
    {
        // Joins the data of the configuration datagrams received, in order of arrival, without
        // their six-byte heads. It takes in everything since the requests were last cleared, so
        // two Confirms in between would give two blocks in a row.
        QByteArray block;
        for (const QByteArray &fragment : requestsStartingWith(D70Head({0x04})))
            block += fragment.mid(6);
        return block;
    }

    void activate()
    {
        // The reads of the activation are thrown away afterwards, so a test's request counts and
        // block comparisons see just what its own steps caused.
        panel->SetActive(true);
        device.clearRequests();
    }

    // Matches on the command byte alone. For 0x0B and 0x0C this counts reads and writes together,
    // unless the reads were cleared first.
    std::vector<QByteArray> sent(int command) const { return requestsStartingWith(D70Head({command})); }

    TAboutBox10 dialog;
};

TEST_F(D70PanelTest, OnlineActivationReadsEverythingAndShowsTheBlock)
{
    online();
    script();
    // One entry: index 00, name length 02, "AB", data length 01, data AB. This datagram numbers
    // itself 1 of 1 while other tests use 0 of 1; a row comes from both.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 1, 1}) + QByteArray::fromHex("0002414201ab")});
    panel->SetActive(true);

    std::vector<QByteArray> order;
    // Requests are cut to what identifies them. The ECM id reads keep a fifth byte, the channel,
    // so that their order from CH1 to CH4 is checked too.
    for (const QByteArray &request : device.requests())
        order.push_back(request.left(request.startsWith(D70Head({0x0C})) ? 5 : 4));
    const std::vector<QByteArray> expected = {
        D70Head({0x02}), D70Head({0x03}), D70Head({0x0C, 0, 0}), D70Head({0x0C, 0, 1}), D70Head({0x0C, 0, 2}),
        D70Head({0x0C, 0, 3}), D70Head({0x05}), D70Head({0x0B, 0x00})};
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(order[i].startsWith(expected[i])) << i << ": " << Hex(order[i]);

    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_EQ(shown("edtScramblerCh1EcmgPort").toStdString(), "3000");
    EXPECT_EQ(shown("edtScramblerCh1EmmPid").toStdString(), "1FF0");
    EXPECT_EQ(shown("edtScramblerCh1EmmgTcpPort").toStdString(), "4000");
    // The record has one EMMG port at offset 14, and the byte at offset 20 decides which edit
    // shows it. CH2 has a 1 there, so 4001 appears as the UDP port and the TCP edit stays empty.
    EXPECT_EQ(shown("edtScramblerCh2EmmgUdpPort").toStdString(), "4001");
    EXPECT_EQ(shown("edtScramblerCh2EmmgTcpPort").toStdString(), "");
    EXPECT_EQ(shown("cbScramblerCh2EmmgCommType").toStdString(), "UDP");
    EXPECT_EQ(shown("cbScramblerCh1Enable").toStdString(), "1");
    EXPECT_EQ(shown("edtScramblerOutputStream").toStdString(), "38.5");
    EXPECT_EQ(shown("edtCryptoPeriod").toStdString(), "10");
    EXPECT_EQ(shown("cbScramblerCh1Protocol_version").toStdString(), "3");
    EXPECT_EQ(shown("cbScramblerCh2Protocol_version").toStdString(), "2");
    // The highest channel index is 3, so 2 is CH3: its table gives 2 * 0x100 + 7 = 0x207 for
    // program 7.
    EXPECT_EQ(panel->EcmIds(2).ecmId(7), 0x207);
    EXPECT_EQ(dialog.Rows().size(), 1);
    EXPECT_EQ(panel->Channels[3].acIndex->count(), 1);
    EXPECT_TRUE(panel->btnConfirm->isEnabled());
}

TEST_F(D70PanelTest, OfflineActivationOnlyAsksForTheProtocolVersions)
{
    script();
    // A row and a port are planted first. Empty fields afterwards then prove that the activation
    // cleared them, not that nobody had filled them.
    dialog.SetRows({D70Row("0", "AB", "01")});
    panel->Channels[0].ecmgPort->setText(QStringLiteral("1"));
    panel->SetActive(true);

    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(device.requests()[0].startsWith(D70Head({0x0B, 0x00})));
    EXPECT_EQ(shown("edtScramblerCh1EcmgPort").toStdString(), "");
    EXPECT_TRUE(dialog.Rows().isEmpty());
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 0);
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
}

TEST_F(D70PanelTest, AnIncompleteConfigurationChangesNothing)
{
    online();
    script();
    // Only the first two of four fragments come.
    const std::vector<QByteArray> fragments = D70Fragments(D70SampleBlock());
    // Takes the place of the full reply from script(). The heads still announce four fragments, so
    // the panel can tell that two are missing. It must then show none of the block, skip the ECM
    // id reads and leave Confirm off.
    device.replyMany(D70Head({0x03}), {fragments[0], fragments[1]});
    panel->SetActive(true);
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "");
    EXPECT_TRUE(sent(0x0C).empty());
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
}

TEST_F(D70PanelTest, ConfirmWithoutEditsSendsTheBlockVersionsAndTables)
{
    online();
    script();
    activate();
    panel->btnConfirm->click();

    const std::vector<QByteArray> requests = device.requests();
    // Four configuration fragments, one datagram for the protocol versions and four ECM id tables,
    // in this order. The block goes first, and the tests of a Confirm that stops halfway build on
    // that.
    ASSERT_EQ(requests.size(), 4u + 1u + 4u);
    QByteArray block;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(requests[std::size_t(i)].startsWith(D70Head({0x04, 0x01, i + 1, 4}))) << Hex(requests[std::size_t(i)].left(6));
        block += requests[std::size_t(i)].mid(6);
    }
    EXPECT_EQ(requests[3].size(), 6 + 432);
    // Compares the whole block, including the marks at offsets 16 to 19, 790 and 791 that no
    // control shows. Confirm has to start from the block as read and cannot rebuild it from the
    // controls.
    EXPECT_EQ(Hex(block), Hex(D70SampleBlock()));
    EXPECT_EQ(Hex(requests[4]), Hex(D70Head({0x0B, 0x01, 3, 2, 3, 2})));
    for (int c = 0; c < 4; ++c) {
        const QByteArray &table = requests[std::size_t(5 + c)];
        EXPECT_EQ(table.left(5), D70Head({0x0C, 0x01, c}));
        EXPECT_EQ(table.mid(5), D70EcmTable(c));
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(D70PanelTest, ConfirmTakesTheEditsExactly)
{
    online();
    script();
    activate();
    // Typing the value already shown checks the way back from text to number: 38.5 must give
    // 38500, and a conversion that cuts off a rounding error would give 38499.
    enter("edtScramblerOutputStream", "38.5");
    enter("edtScramblerCh2EmmgUdpPort", "5005");
    enter("edtScramblerCh1EmmPid", "1abc");
    enter("edtScramblerCh4EcmgIp", "192.168.1.20");
    panel->Channels[3].enable->setChecked(true);
    panel->btnConfirm->click();

    QByteArray block;
    for (const QByteArray &fragment : sent(0x04))
        block += fragment.mid(6);
    ASSERT_EQ(block.size(), kD70BlockSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + kD70BitrateOffset), 38500u);
    // CH2's record starts at kD70RecordSize, and offset 14 is the port shared by TCP and UDP. CH2
    // was read as UDP, so the UDP edit is the one Confirm has to take.
    EXPECT_EQ(qFromLittleEndian<quint16>(block.constData() + kD70RecordSize + 14), 5005);
    EXPECT_EQ(qFromLittleEndian<quint16>(block.constData() + 12), 0x1abc);
    EXPECT_EQ(Hex(block.mid(3 * kD70RecordSize, 4)), "c0 a8 01 14");
    EXPECT_EQ(block[3 * kD70RecordSize + 21], 1);
}

TEST_F(D70PanelTest, ConfirmRefusesABadFieldAndSendsNothing)
{
    struct Case {
        const char *control;
        const char *text;
    };
    // An empty field and three values just or well outside their width: 70000 and 65536 do not fit
    // 16 bits, and 4294967296 is one more than 32 bits hold.
    for (const Case &c : {Case{"edtScramblerCh1EcmgPort", ""}, Case{"edtScramblerCh3EcmgPort", "70000"},
                          Case{"edtCryptoPeriod", "4294967296"}, Case{"edtScramblerCh2EmmgUdpPort", "65536"}}) {
        SCOPED_TRACE(c.control);
        device.clearScript();
        online();
        script();
        // Reading again in each pass replaces the bad text of the pass before. Otherwise an
        // earlier field could cause the refusal and the new one would go untested.
        activate();
        const qsizetype before = boxes.count();
        enter(c.control, c.text);
        panel->btnConfirm->click();
        EXPECT_EQ(boxes.count(), before + 1);
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

TEST_F(D70PanelTest, AFailedEcmIdReadKeepsConfirmOff)
{
    online();
    script();
    // Silences one of the four ECM id reads after the block has arrived. The block may be shown,
    // but Confirm would also write the tables, so it must stay off while one is unknown.
    device.silence(D70Head({0x0C, 0x00, 2}));
    activate();
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
    // click() on a disabled button does nothing in Qt, so this checks that no request leaves by
    // that way.
    panel->btnConfirm->click();
    EXPECT_EQ(device.requestCount(), 0u);

    // Binding to another device also turns it off.
    script();
    activate();
    ASSERT_TRUE(panel->btnConfirm->isEnabled());
    // The port counts as part of the unit's identity: the same address with another port is
    // another device, and nothing has been read from it yet.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
}

// A silent device, a garbled one, and an AC table that announces too many pages or loses one: the
// refresh is told, and what a later Confirm writes stays as read.
TEST_F(D70PanelTest, AFailedRefreshIsToldAndLeavesWhatConfirmWrites)
{
    online();
    script();
    // Index 00, name length 02, "AA", data length 01, data 01. The entry in `other` below differs
    // in name and data, so whichever of the two is in the dialog can be told apart.
    const QByteArray entry = QByteArray::fromHex("00024141" "0101");
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + entry});
    panel->SetActive(true);
    ASSERT_TRUE(panel->btnConfirm->isEnabled());
    const QList<AcTableRow> rows = dialog.Rows();
    ASSERT_EQ(rows.size(), 1);

    const QByteArray garbage(16, '\x5A');
    // What a failed read must not put in place of the entry read.
    const QByteArray other = QByteArray::fromHex("00024242" "0102");
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        const char *told; // the action of the failure told
        ExchangeFailureKind kind;
    };
    // Each case scripts the device after the loop has cleared it. The silent one adds nothing, and
    // the AC cases call script() first so that the other reads succeed and the AC read alone
    // fails.
    const Case cases[] = {
        {"silent", [] {}, "Refresh: program list", ExchangeFailureKind::NoReply},
        {"garbled",
         [&] { device.onPrefix(QByteArray("G"), [garbage](const QByteArray &) {
                   return std::vector<FakeDatagram>{FakeDatagram(garbage)};
               }); },
         "Refresh: program list", ExchangeFailureKind::NotEchoed},
        {"an AC count past the table's pages",
         [&] {
             script();
             device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 200}) + other});
         },
         "Refresh: AC table (announces 200 datagrams, a table has at most 9)", ExchangeFailureKind::ShortReply},
        {"a lost AC page",
         [&] {
             script();
             device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 3}) + other, D70Head({0x05, 0x00, 1, 3}) + "\x01"});
         },
         "Refresh: AC table (2 of 3 datagrams came)", ExchangeFailureKind::ShortReply},
        {"an AC table cut by a datagram without data",
         [&] {
             script();
             device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 3}) + other, D70Head({0x05, 0x00, 1, 3}),
                                                D70Head({0x05, 0x00, 2, 3}) + "\x01"});
         },
         "Refresh: AC table (datagram 2 of 3 came without data)", ExchangeFailureKind::ShortReply},
        {"an AC reply of only the echo",
         [&] {
             script();
             device.reply(D70Head({0x05}), D70Head({0x05}));
         },
         "Refresh: AC table", ExchangeFailureKind::ShortReply},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        c.arrange();
        // Made after arrange() and destroyed with the pass, so it holds the failures of this
        // refresh and no others.
        ExchangeFailureRecorder told;
        panel->btnRefresh->click();
        // Looks the row up by its action, since a silent or garbled device can fail several reads
        // and produce several rows. The texts must match in full, counts included.
        const auto row = std::find_if(told.rows.begin(), told.rows.end(), [&](const TExchangeFailure &failure) {
            return failure.action == QString::fromLatin1(c.told);
        });
        ASSERT_NE(row, told.rows.end()) << told.rows.size() << " rows";
        EXPECT_EQ(row->ip, device.ip());
        EXPECT_EQ(row->kind, c.kind);
        EXPECT_EQ(dialog.Rows(), rows) << "the list a later AC Confirm writes back stays as it was";
        EXPECT_EQ(panel->Channels[0].acIndex->count(), 1);
        EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
        // The unit is still the same one, so its last good versions stay even when the versions
        // read fails too. Binding to another unit is what resets them.
        EXPECT_EQ(panel->Channels[0].protocolVersion->currentText().toStdString(), "3");
        EXPECT_TRUE(panel->btnConfirm->isEnabled());
    }

    // Confirm still writes back the block as read, masks included.
    device.clearScript();
    script();
    device.clearRequests();
    panel->btnConfirm->click();
    EXPECT_EQ(Hex(sentBlock()), Hex(D70SampleBlock()));
    // And an AC table Set sends the entry read.
    device.clearRequests();
    // The write can leave after DataAC() has returned, hence the wait before the requests are
    // counted.
    panel->DataAC();
    ASSERT_TRUE(device.waitForRequests(1));
    ASSERT_EQ(sent(0x06).size(), 1u);
    // Compares one byte past the entry. A second entry would put its index 01 there; the zero
    // shows that the list ends after the one that was read.
    EXPECT_EQ(Hex(sent(0x06)[0].mid(6, entry.size() + 1)), Hex(entry + QByteArray(1, '\0')));
}

// Bound to B after A was read, the panel shows nothing of A's. B answers every read of a Refresh but
// one, which gives its echo alone (a failed read), each in turn: the writers that read fed send B
// nothing of A (Confirm stays off, the AC table and the versions are held back), the others send B's
// own values, and the panel's line names the part not read from B, although other parts were.
TEST_F(D70PanelTest, AnotherUnitShowsNothingOfTheFirstAndTheLineNamesWhatWasNotRead)
{
    online();
    script();
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("00024142" "0101")});
    panel->SetActive(true);
    ASSERT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_TRUE(panel->ReadStateLabel()->isHidden());

    QByteArray blockOfB = D70SampleBlock();
    // B's block differs from A's in two places, so both A's values and B's can be recognised, on
    // the screen and in what is written.
    blockOfB[3] = char(9); // CH1's ECMG at 10.0.0.9, its EMM PID 0x1ABC
    qToLittleEndian<quint16>(0x1ABC, blockOfB.data() + 12);
    struct Case
    {
        const char *read;
        QByteArray failed; // the request prefix answered with its echo alone
        bool config, versions, ac; // the writes that go to B
        const char *notRead;       // the panel's line, or null when hidden
    };
    // A failed block or ECM id read turns Confirm off and so holds back the versions as well. A
    // failed versions read holds back the versions alone, without a line on the panel. A failed
    // program list holds back nothing.
    const Case cases[] = {
        {"configuration", D70Head({0x03}), false, false, true, "configuration and ECM ids"},
        {"ECM ids of CH3", D70Head({0x0C, 0x00, 2}), false, false, true, "configuration and ECM ids"},
        {"AC table", D70Head({0x05}), true, true, false, "AC table"},
        {"protocol versions", D70Head({0x0B, 0x00}), true, false, true, nullptr},
        {"program list", D70Head({0x02}), true, true, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.read);
        FakeDevice b;
        b.replyMany(D70Head({0x03}), D70Fragments(blockOfB));
        for (int ch = 0; ch < kD70Channels; ++ch)
            b.echoWith(D70Head({0x0C, 0x00, ch}), D70EcmTable(ch));
        b.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("00024141" "0101")});
        b.reply(D70Head({0x0B, 0x00}), D70Head({0x0B, 0x00, 3, 2, 3, 2}));
        b.replyMany(D70Head({0x02}), D70ProgramReply(0x02, D70TwoPrograms()));
        for (int command : {0x0B, 0x0C})
            b.onPrefix(D70Head({command, 0x01}), [](const QByteArray &request) {
                return std::vector<FakeDatagram>{FakeDatagram(request.left(4))};
            });
        // Has to come after the full script of B, because it replaces the reply for that one
        // prefix. For the ECM ids the prefix includes the channel, so the other three channels
        // still answer.
        b.reply(c.failed, c.failed);
        panel->SetDevice(b.ip(), b.port());
        // Checked once before the refresh and once after it: binding alone must clear A's values,
        // and a read that fails must not bring them back.
        EXPECT_NE(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
        panel->btnRefresh->click();
        EXPECT_NE(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
        EXPECT_NE(shown("edtScramblerCh1EmmPid").toStdString(), "1FF0");
        EXPECT_EQ(panel->btnConfirm->isEnabled(), c.config);
        EXPECT_EQ(panel->btnTableAC->isEnabled(), c.ac);
        if (c.notRead) {
            EXPECT_FALSE(panel->ReadStateLabel()->isHidden());
            EXPECT_EQ(panel->ReadStateLabel()->text().toStdString(),
                      std::string("Not read from this device: ") + c.notRead + ".");
        } else {
            EXPECT_TRUE(panel->ReadStateLabel()->isHidden()) << panel->ReadStateLabel()->text().toStdString();
        }

        b.clearRequests();
        boxes.clear();
        // Both writers are tried whatever their state. A disabled Confirm ignores the click, and
        // DataAC() is called past its button, so it has to refuse by itself.
        panel->btnConfirm->click();
        panel->DataAC();
        if (c.ac) {
            // The AC write may arrive late, so the test waits until B has seen it. In the case
            // where it is held back there is nothing to wait for.
            EXPECT_TRUE(QTest::qWaitFor([&b] {
                for (const QByteArray &r : b.requests()) {
                    if (r.startsWith(D70Head({0x06})))
                        return true;
                }
                return false;
            }));
        }
        const auto sentToB = [&b](const QByteArray &prefix) {
            std::vector<QByteArray> found;
            for (const QByteArray &r : b.requests())
                if (r.startsWith(prefix))
                    found.push_back(r);
            return found;
        };
        QByteArray block;
        for (const QByteArray &fragment : sentToB(D70Head({0x04})))
            block += fragment.mid(6);
        // With Confirm off no fragment is sent and the joined block is empty. Otherwise it must be
        // B's block, byte for byte.
        EXPECT_EQ(Hex(block), c.config ? Hex(blockOfB) : Hex(QByteArray()));
        EXPECT_EQ(sentToB(D70Head({0x0B, 0x01})).size(), c.versions ? 1u : 0u);
        const std::vector<QByteArray> ac = sentToB(D70Head({0x06}));
        ASSERT_EQ(ac.size(), c.ac ? 1u : 0u);
        if (c.ac) {
            // B's entry is named "AA" and A's "AB", so the name in the datagram tells whose table
            // was written.
            EXPECT_TRUE(ac[0].contains("AA"));
            EXPECT_FALSE(ac[0].contains("AB")) << "A's AC entry";
        }
    }
}

TEST_F(D70PanelTest, ACancelledRefreshSendsNothingMoreAndChangesNothing)
{
    online();
    script();
    activate();
    ASSERT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 2);
    // The list comes; the configuration would take its time.
    device.silence(D70Head({0x03}));
    // Cancels as soon as the configuration request has gone out. That read is silenced, so the job
    // is still waiting and the cancel falls between the list, which has come, and the reads that
    // would follow.
    InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
        if (!sent(0x03).empty())
            view.cancel();
    });
    // Removes the watcher on each way out, including a failed ASSERT. The callback captures this
    // fixture and must not be called once the test is over.
    auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });
    ExchangeFailureRecorder told;
    panel->btnRefresh->click();
    // Waits 300 ms for one request more than have come so far; false means that none came. The
    // counts below are then final.
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300));
    EXPECT_EQ(sent(0x02).size(), 1u);
    EXPECT_EQ(sent(0x03).size(), 1u);
    for (int command : {0x0C, 0x07, 0x05, 0x0B})
        EXPECT_TRUE(sent(command).empty()) << command;
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 2) << "the list that came is not shown";
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    // The operator's own Cancel is no fault: one row tells it as a cancel.
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; nothing was changed"));
}

// Confirm runs as a device job: an acknowledgement that does not come, or is garbage, is told per
// datagram; a Cancel sends nothing more.
// Confirm stops at the first datagram the unit does not acknowledge: nothing after it is sent, one
// row says what went and what did not, and the configuration (which went first) is what a later
// Confirm starts from, also after a Cancel once it went (the Cancel runs first, while the panel
// still keeps the block read).
TEST_F(D70PanelTest, AFailedOrCancelledConfirmStopsIsToldOnceAndKeepsWhatWent)
{
    online();
    script();
    activate();
    // Makes the block sent differ from the sample, which has 10 here. The check of Config() at the
    // end of the loop can then tell the block written from the block read.
    enter("edtCryptoPeriod", "20");
    struct Case
    {
        const char *what;
        std::function<void()> arrange;
        const char *told; // the row's detail, or its message for a Cancel
        ExchangeFailureKind kind;
        std::size_t tablesSent;
        bool configWent;
    };
    const Case cases[] = {
        {"cancelled while the versions wait",
         [&] {
             device.silence(D70Head({0x0B, 0x01}));
             InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
                 if (!sent(0x0B).empty())
                     view.cancel();
             });
         },
         "Confirm: cancelled; the unit may hold part of the configuration and the ECM id tables",
         ExchangeFailureKind::Cancelled, 0, true},
        {"silent versions", [&] { device.silence(D70Head({0x0B, 0x01})); },
         "protocol versions: no reply; written: configuration; not sent: ECM id table of CH1, ECM id table of CH2, "
         "ECM id table of CH3, ECM id table of CH4",
         ExchangeFailureKind::NoReply, 0, true},
        {"garbled second table", [&] { device.reply(D70Head({0x0C, 0x01, 1}), QByteArray("\x47\x70\x0D\x01", 4)); },
         "ECM id table of CH2: not echoed; written: configuration, protocol versions, ECM id table of CH1; not sent: "
         "ECM id table of CH3, ECM id table of CH4",
         ExchangeFailureKind::NotEchoed, 2, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        device.clearScript();
        script();
        c.arrange();
        auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });
        device.clearRequests();
        ExchangeFailureRecorder told;
        panel->btnConfirm->click();
        EXPECT_EQ(sent(0x04).size(), 4u);
        EXPECT_EQ(sent(0x0B).size(), 1u);
        // Four fragments and one versions datagram make 5, then the tables of the case, then one
        // that must not come. For the garbled table this waits for an eighth request, which would
        // be CH3's table.
        EXPECT_FALSE(device.waitForRequests(5 + c.tablesSent + 1, 200));
        EXPECT_EQ(sent(0x0C).size(), c.tablesSent);
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows[0].action.toStdString(), "Confirm");
        EXPECT_EQ(told.rows[0].kind, c.kind);
        EXPECT_EQ(told.rows[0].ip, device.ip());
        // A cancel is told by its composed message, which begins with the address and port; the
        // other kinds are compared by the detail alone.
        if (c.kind == ExchangeFailureKind::Cancelled)
            EXPECT_EQ(ExchangeFailureMessage(told.rows[0], QString()).toStdString(),
                      QStringLiteral("%1:%2, %3").arg(device.ip()).arg(device.port()).arg(QString::fromLatin1(c.told)).toStdString());
        else
            EXPECT_EQ(told.rows[0].detail.toStdString(), c.told);
        EXPECT_EQ(panel->Config().bytes == D70SampleBlock(), !c.configWent) << "what a later Confirm starts from";
    }
}

TEST_F(D70PanelTest, ParseTimeoutFollowsItsEdit)
{
    // The edit takes seconds and the variable holds milliseconds: 35 gives 35000. Text that is no
    // number leaves the last good value.
    enter("edtScramblerParseTimeout", "35");
    EXPECT_EQ(ScramblerV2ParseTimeout, 35000);
    enter("edtScramblerParseTimeout", "x");
    EXPECT_EQ(ScramblerV2ParseTimeout, 35000);
    // The timeout is a global that outlives the test, so 20 seconds are put back for the tests
    // that run after it.
    enter("edtScramblerParseTimeout", "20");
}

// ---- AC table ---------------------------------------------------------------------------------------

TEST_F(D70PanelTest, AcGetListsTheEntriesUntilTheNumberingBreaks)
{
    online();
    script();
    // Entries 0, 1 and 3 over two datagrams.
    const QByteArray entries = QByteArray::fromHex("00024141" "0101") + QByteArray::fromHex("01014202aabb")
                               + QByteArray::fromHex("0301430100");
    // The cut after 7 bytes falls inside entry 1: its index 01 ends the first datagram and the
    // rest opens the second. The data must therefore be joined before the entries are taken apart.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 2}) + entries.left(7),
                                       D70Head({0x05, 0x00, 1, 2}) + entries.mid(7)});
    panel->SetActive(true);

    const QList<AcTableRow> rows = dialog.Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], D70Row("0", "AA", "01"));
    EXPECT_EQ(rows[1], D70Row("1", "B", "AABB"));
    EXPECT_EQ(panel->Channels[2].acIndex->count(), 2);
    // The sample block has 0xFF for each program, so the list has rows but none is selected.
    EXPECT_EQ(panel->Channels[2].acIndex->currentIndex(), -1);

    // The last datagram announced may end the table without data.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 2}) + entries, D70Head({0x05, 0x00, 1, 2})});
    panel->SetActive(true);
    EXPECT_EQ(dialog.Rows().size(), 2);

    // An empty table.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 0})});
    panel->SetActive(true);
    EXPECT_TRUE(dialog.Rows().isEmpty());
    EXPECT_EQ(panel->Channels[0].acIndex->count(), 0);
}

TEST_F(D70PanelTest, AcSetSendsTheListAndRefillsTheSelectors)
{
    // The AC table is written back only once it was read from the bound unit (here: empty).
    online();
    script();
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 0})});
    activate();
    ASSERT_TRUE(panel->btnTableAC->isEnabled());
    dialog.SetRows({D70Row("0", "AA", "0102"), D70Row("1", "B", "")});
    panel->DataAC();
    ASSERT_TRUE(device.waitForRequests(1));
    const std::vector<QByteArray> datagrams = sent(0x06);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    ASSERT_EQ(datagrams.size(), 1u);
    EXPECT_EQ(datagrams[0].size(), 1006);
    // Written out: 00 02 "AA" 02 0102, then 01 01 "B" 00 for an entry without data, then a zero,
    // and FF from there on. The datagram is always padded to 1000 data bytes after its head, as
    // the size of 1006 shows for this short list.
    EXPECT_EQ(Hex(datagrams[0].left(20)), Hex(D70Head({0x06, 0, 0, 1}) + QByteArray::fromHex("000241410201020101420000ffff")));
    EXPECT_EQ(panel->Channels[1].acIndex->count(), 2);
    EXPECT_EQ(panel->Channels[1].acIndex->itemText(1).toStdString(), "B");

    // 8000 bytes of entries would run past the image: refused, nothing sent.
    device.clearRequests();
    QList<AcTableRow> big;
    for (int i = 0; i < 32; ++i)
        big.append(D70Row(QString::number(i), "X", QString(500, QLatin1Char('1'))));
    // 500 hex digits are 250 data bytes, which still fit a one-byte length, so no single row is
    // too long. With index, name length, name and data length a row takes 254 bytes, and it is the
    // sum of 32 rows that is refused.
    dialog.SetRows(big);
    panel->DataAC();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);
}

// One panel serves every unit: an AC table read from A never goes to B. Until B's table was read the
// AC Table button is off, and the write itself refuses, naming the page, with nothing sent.
TEST_F(D70PanelTest, AcTableGoesOnlyToTheUnitItWasReadFrom)
{
    online();
    script();
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("000241410101")});
    activate();
    ASSERT_TRUE(panel->btnTableAC->isEnabled());
    ASSERT_EQ(dialog.Rows().size(), 1);

    orvik::test::FakeDevice b; // silent
    panel->SetDevice(b.ip(), b.port());
    EXPECT_FALSE(panel->btnTableAC->isEnabled());
    // Puts A's row back by hand, because the dialog is shared between units. The refusal must come
    // from what was read from B and not from the dialog being empty.
    dialog.SetRows({D70Row("0", "AA", "0101")}); // A's row, still in the shared dialog
    device.clearRequests();
    boxes.clear();
    panel->DataAC();
    // Lets queued work run before the requests are counted, so that a write started in the
    // background would be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.requestCount(), 0u);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first: AC Table"))) << boxes.lastText().toStdString();
}

// The protocol versions are a value of the unit they were read from: after another unit whose
// versions read fails, they show the start state and Confirm holds them back (the rest goes) and says
// so; once the operator chooses one, they go as shown.
TEST_F(D70PanelTest, ProtocolVersionsGoOnlyAsReadFromOrChosenForTheBoundUnit)
{
    online();
    script();
    activate();
    ASSERT_EQ(shown("cbScramblerCh1Protocol_version").toStdString(), "3");

    orvik::test::FakeDevice b; // answers everything but its protocol versions
    GetDevMange()->Add(b.ip(), kD70DeviceType);
    b.replyMany(D70Head({0x03}), D70Fragments(D70SampleBlock()));
    for (int c = 0; c < kD70Channels; ++c)
        b.echoWith(D70Head({0x0C, 0x00, c}), D70EcmTable(c));
    // The versions read is the one part that fails here, and no Confirm depends on it: the button
    // is on, and just the versions datagram is left out.
    b.silence(D70Head({0x0B, 0x00}));
    b.reply(D70Head({0x0B, 0x01}), D70Head({0x0B, 0x01}));
    b.reply(D70Head({0x0C, 0x01}), D70Head({0x0C, 0x01}));
    b.replyMany(D70Head({0x02}), D70ProgramReply(0x02, D70TwoPrograms()));
    panel->SetDevice(b.ip(), b.port());
    panel->btnRefresh->click();
    ASSERT_TRUE(panel->btnConfirm->isEnabled());
    // 2 is the start state of the selector. A showed 3, so the value here proves that binding to B
    // reset it.
    EXPECT_EQ(shown("cbScramblerCh1Protocol_version").toStdString(), "2") << "A's version after B's read failed";

    b.clearRequests();
    boxes.clear();
    panel->btnConfirm->click();
    const auto versionsSent = [&b] {
        std::vector<QByteArray> found;
        for (const QByteArray &request : b.requests())
            if (request.startsWith(D70Head({0x0B, 0x01})))
                found.push_back(request);
        return found;
    };
    EXPECT_TRUE(versionsSent().empty());
    EXPECT_FALSE(b.requests().empty()) << "the configuration and the ECM id tables still go";
    ASSERT_GE(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QLatin1String("protocol versions were not read"))) << boxes.lastText().toStdString();
    EXPECT_EQ(device.requestCount(), 0u);

    // The operator's choice for B goes.
    QComboBox *version = panel->Channels[0].protocolVersion;
    version->setCurrentIndex(1);
    // Qt emits activated() for a choice by the user and not for setCurrentIndex(), so the test
    // emits it. That signal is what marks the versions as chosen for B.
    Q_EMIT version->activated(1);
    b.clearRequests();
    panel->btnConfirm->click();
    ASSERT_EQ(versionsSent().size(), 1u);
    // Index 1 of the selector is version 3. The other channels were not read and not chosen, and
    // go as shown, with the start value 2.
    EXPECT_EQ(Hex(versionsSent()[0]), Hex(D70Head({0x0B, 0x01, 3, 2, 2, 2})));
}

TEST_F(D70PanelTest, AcIndexChoiceGoesIntoTheCurrentProgram)
{
    online();
    script();
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("0001410101" "0101420101")});
    activate();
    ASSERT_EQ(panel->Channels[1].acIndex->count(), 2);
    // Changing the index is enough here, without the activated() signal that the version selectors
    // need. After a read the current program is program 0, so the value belongs at offset + 0 of
    // CH2's record.
    panel->Channels[1].acIndex->setCurrentIndex(1);
    panel->btnConfirm->click();
    QByteArray block;
    for (const QByteArray &fragment : sent(0x04))
        block += fragment.mid(6);
    ASSERT_EQ(block.size(), kD70BlockSize);
    EXPECT_EQ(int(std::uint8_t(block[kD70RecordSize + kD70AcIndexOffset + 0])), 1);
    // CH1's byte was not touched and must still be 0xFF, which means no AC index.
    EXPECT_EQ(int(std::uint8_t(block[kD70AcIndexOffset + 0])), 255);
}

// The AC index lists take their rows from the AC table: when the operator's table is written and the
// rows come again, the program shown shows its indexes again; one the rows do not reach shows no row
// and is told. Confirm sends every index as read.
TEST_F(D70PanelTest, AcTableRowsShowTheProgramsIndexesAgain)
{
    online();
    QByteArray block = D70SampleBlock();
    block[kD70RecordSize + kD70AcIndexOffset + 1] = char(1); // CH2, program 1
    script(block);
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("0001410101" "0101420101")});
    activate();
    click(program(1));
    ASSERT_EQ(panel->Channels[1].acIndex->currentIndex(), 1);

    const struct {
        const char *name;
        QList<AcTableRow> rows;
        int row;
        QString note;
    } tables[] = {{"two rows", {D70Row("0", "A", "01"), D70Row("1", "B", "01")}, 1, QString()},
                  {"one row", {D70Row("0", "A", "01")}, -1, UnlistedValueText(1)}};
    for (const auto &t : tables) {
        SCOPED_TRACE(t.name);
        dialog.SetRows(t.rows);
        panel->DataAC();
        ASSERT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(panel->Channels[1].acIndex->currentIndex(), t.row);
        EXPECT_EQ(panel->Channels[1].acIndex->placeholderText(), t.note);
        EXPECT_EQ(panel->Channels[0].acIndex->currentIndex(), -1) << "no AC index";
        // An index of 0xFF also shows no row but leaves the placeholder empty. This is how the
        // panel tells no index from an index that is not listed.
        EXPECT_TRUE(panel->Channels[0].acIndex->placeholderText().isEmpty());
    }
    device.clearRequests();
    panel->btnConfirm->click();
    EXPECT_EQ(Hex(sentBlock()), Hex(block));
}

// ---- Program tree -------------------------------------------------------------------------------------

TEST_F(D70PanelTest, ProgramListBuildsTheTreeAndTheMasksMarkIt)
{
    online();
    script();
    panel->SetActive(true);

    QTreeWidgetItem *rootItem = panel->TreeView4->topLevelItem(0);
    ASSERT_EQ(rootItem->childCount(), 2);
    QTreeWidgetItem *news = program(0);
    // Three detail lines and three components. A component's child number is therefore its mask
    // bit plus 3.
    ASSERT_EQ(news->childCount(), 6);
    EXPECT_EQ(news->text(0).toStdString(), "Prg Name: News");
    const char *details[] = {"Program Number:0101", "PMT PID: 0x0100", "PCR PID:0x01FF"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(news->child(i)->text(0).toStdString(), details[i]);
    EXPECT_EQ(news->child(3)->text(0), StreamTypeName(0x02) + QStringLiteral(": 0x111"));
    // The record holds 0xE112 here; masked to 13 bits it is 0x112.
    EXPECT_EQ(news->child(4)->text(0), StreamTypeName(0x04) + QStringLiteral(": 0x112"));
    EXPECT_EQ(shown("Edit45").toStdString(), "News");
    // Mask 0x05 of the sample block marks components 0 and 2 and checks the program's box.
    EXPECT_EQ(images(0), (std::vector<int>{4, 6, 4}));
    EXPECT_EQ(news->checkState(0), Qt::Checked);
    EXPECT_EQ(program(1)->checkState(0), Qt::Unchecked);
    // An invalid value means the root has no check box at all, which is different from an
    // unchecked one.
    EXPECT_FALSE(rootItem->data(0, Qt::CheckStateRole).isValid());
}

TEST_F(D70PanelTest, ABrokenProgramListLeavesOnlyTheRoot)
{
    online();
    script();
    const QByteArray many = D70TwoPrograms().repeated(12); // 1104 bytes: two datagrams
    // Two replies that are not a whole list: a head that announces zero datagrams, and the first
    // of two with the second missing. In both cases the tree must not keep the part that came.
    for (const std::vector<QByteArray> &reply : {std::vector<QByteArray>{D70Head({0x02, 0x01, 1, 0})},
                                                 std::vector<QByteArray>{D70ProgramReply(0x02, many)[0]}}) {
        device.replyMany(D70Head({0x02}), reply);
        panel->SetActive(true);
        EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 0);
    }
    // 1124 bytes are 24 whole records of 46 and 20 bytes left over.
    device.replyMany(D70Head({0x02}), D70ProgramReply(0x02, many + QByteArray(20, '\x01')));
    panel->SetActive(true);
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 24); // the part record is dropped
}

TEST_F(D70PanelTest, SelectingAProgramShowsItsEntriesAndEditsGoIntoIt)
{
    online();
    QByteArray block = D70SampleBlock();
    block[kD70RecordSize + kD70AcIndexOffset + 1] = char(1);                       // CH2, program 1
    // ECM PIDs take two bytes per program, so program 1 stands at + 2, while its AC index, one
    // byte per program, stands at + 1 above.
    qToLittleEndian<quint16>(0x0123, block.data() + 2 * kD70RecordSize + kD70EcmPidOffset + 2);
    script(block);
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("0001410101" "0101420101")});
    activate();

    click(program(1));
    EXPECT_EQ(panel->CurrentProgram(), 1);
    EXPECT_EQ(shown("Edit45").toStdString(), "Radio");
    EXPECT_EQ(panel->Channels[1].acIndex->currentIndex(), 1);
    EXPECT_EQ(panel->Channels[0].acIndex->currentIndex(), -1);
    EXPECT_EQ(shown("edtScramblerCh3EcmPid").toStdString(), "0123");
    // CH4 is channel 3, so its generated table gives 3 * 0x100 + 1 = 0x0301 for program 1.
    EXPECT_EQ(shown("edtScramblerCh4EcmId").toStdString(), "0301");

    // Showing a program changes nothing a Confirm sends.
    panel->btnConfirm->click();
    EXPECT_EQ(Hex(sentBlock()), Hex(block));

    // A program built by a parse shows its whole name too.
    device.replyMany(D70Head({0x01}), D70ProgramReply(0x01, D70TwoPrograms()));
    panel->btnParsePrg->click();
    // A parse writes its captions without the space after the colon that the list read puts there.
    // The name edit has to cut off both forms and still show "Radio".
    EXPECT_EQ(program(1)->text(0).toStdString(), "Prg Name:Radio");
    EXPECT_EQ(program(1)->child(1)->text(0).toStdString(), "PMT PID:0x0200");
    click(program(1));
    EXPECT_EQ(shown("Edit45").toStdString(), "Radio");
}

TEST_F(D70PanelTest, MarkedComponentsGoIntoTheMaskBytes)
{
    online();
    script();
    activate();
    click(program(0)->child(3)); // clears component 0 (marked by the read)
    click(program(0)->child(4)); // marks component 1
    click(program(1)->child(3)); // marks program 1's only component
    click(program(1)->child(0)); // the program number has no mark
    // The read had marked components 0 and 2. Clearing 0 and marking 1 leaves 1 and 2, which is
    // binary 110, the 0x06 expected in the mask byte below.
    EXPECT_EQ(images(0), (std::vector<int>{6, 4, 4}));
    EXPECT_EQ(program(1)->checkState(0), Qt::Checked);
    // The clicks were on children, and on the program number last, yet the program itself becomes
    // the current item.
    EXPECT_EQ(panel->TreeView4->currentItem(), program(1));

    // A ninth component can be marked but has no bit.
    for (int k = 0; k < 8; ++k) {
        // Eight more children, created unmarked with image 6 and owned by the program node. With
        // the one from the list they make nine, so child 3 + 8 is component 8, past the last bit
        // of its mask byte.
        auto *extra = new QTreeWidgetItem(program(1), QStringList{QStringLiteral("extra")});
        extra->setData(0, ProgramTreeNode::kImageRole, 6);
    }
    click(program(1)->child(3 + 8));
    EXPECT_EQ(TfmD70::NodeImage(program(1)->child(3 + 8)), 4);

    panel->btnConfirm->click();
    const QByteArray block = sentBlock();
    ASSERT_EQ(block.size(), kD70BlockSize);
    EXPECT_EQ(int(std::uint8_t(block[kD70MaskOffset])), 0x06);
    // Component 0 gives 0x01. The mark on the ninth component must not change this byte or spill
    // into the next.
    EXPECT_EQ(int(std::uint8_t(block[kD70MaskOffset + 1])), 0x01);
}

TEST_F(D70PanelTest, ProgramsPastThe256thAreListedWithoutEntries)
{
    online();
    script();
    QByteArray many;
    // The block and the ECM id tables have room for programs 0 to 255, so program 256 is the first
    // without an entry. Writing one anyway would run into whatever follows the table.
    for (int p = 0; p < 257; ++p)
        many += D70Program(p + 1, 0x100 + p, 0x1FFF, {{0x02, 0x200 + p}}, "P");
    device.replyMany(D70Head({0x02}), D70ProgramReply(0x02, many));
    activate();
    ASSERT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 257);

    click(program(256));
    EXPECT_EQ(shown("edtScramblerCh1EcmPid").toStdString(), "");
    panel->Channels[0].ecmPid->setText(QStringLiteral("0100"));
    leave(panel->Channels[0].ecmPid);
    click(program(256)->child(3));
    panel->btnConfirm->click();
    // Nothing the operator clicked has a mask: the block goes back as read, bit 2 of program 0's
    // 0x05 too though the tree lists one component of it.
    EXPECT_EQ(Hex(sentBlock()), Hex(D70SampleBlock()));
}

TEST_F(D70PanelTest, SpaceAndTheProgramBoxMarkOrClearAllComponents)
{
    online();
    script();
    activate();
    panel->TreeView4->setCurrentItem(program(0));
    QTest::keyClick(panel->TreeView4, Qt::Key_Space); // some marked: all clear
    EXPECT_EQ(images(0), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(program(0)->checkState(0), Qt::Unchecked);
    QTest::keyClick(panel->TreeView4, Qt::Key_Space); // none marked: all marked
    EXPECT_EQ(images(0), (std::vector<int>{4, 4, 4}));

    // The operator's press on a box.
    program(1)->setCheckState(0, Qt::Checked);
    EXPECT_EQ(images(1), (std::vector<int>{4}));
    program(0)->setCheckState(0, Qt::Unchecked);
    EXPECT_EQ(images(0), (std::vector<int>{6, 6, 6}));
    EXPECT_EQ(program(1)->checkState(0), Qt::Checked);
}

TEST_F(D70PanelTest, ParseRunsAsAJobAndReadsTheBlockOnlyWhenProgramsCame)
{
    // Shortens the wait to 200 ms so that the unanswered parse ends quickly; the normal 20000 is
    // put back at the end of the test.
    ScramblerV2ParseTimeout = 200;
    online();
    script();
    QStringList captions;
    // The watcher is called many times during a job, so a caption is noted when it differs from
    // the last one. A single entry then means one caption for the whole parse.
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (captions.isEmpty() || captions.last() != view.caption)
            captions << view.caption;
    });
    auto unwatch = qScopeGuard([] { InstallDeviceJobWatcher({}); });

    // The device does not answer the parse: the tree stays empty and nothing else but the versions
    // is asked for.
    ExchangeFailureRecorder told;
    panel->btnParsePrg->click();
    EXPECT_EQ(captions, QStringList{QStringLiteral("Parsing the programs")});
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 0);
    EXPECT_TRUE(sent(0x03).empty());
    EXPECT_EQ(sent(0x0B).size(), 1u);
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows[0].action, QStringLiteral("Parse Prg: program parse"));
    EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::NoReply);

    device.replyMany(D70Head({0x01}), D70ProgramReply(0x01, D70TwoPrograms()));
    panel->btnParsePrg->click();
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->childCount(), 2);
    // The configuration read follows and marks the new tree.
    EXPECT_EQ(sent(0x03).size(), 1u);
    EXPECT_EQ(images(0), (std::vector<int>{4, 6, 4}));
    ScramblerV2ParseTimeout = 20000;
}

TEST_F(D70PanelTest, TheMenuOffersPmtOnlyBelowTheRoot)
{
    online();
    script();
    activate();
    panel->TreeView4->setCurrentItem(panel->TreeView4->topLevelItem(0));
    panel->PreparePopup();
    // The actions are fetched once and looked at again after the second PreparePopup(), which
    // therefore has to update the same actions and not build new ones.
    const QList<QAction *> items = panel->pmScrambler->actions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[1]->text(), QString::fromUtf8("编辑PMT"));
    EXPECT_FALSE(items[1]->isEnabled());
    panel->TreeView4->setCurrentItem(program(0));
    panel->PreparePopup();
    EXPECT_TRUE(items[1]->isEnabled());
}

// ---- Channel pages and link status --------------------------------------------------------------------

TEST_F(D70PanelTest, ExitChecksAndKeyFiltersKeepTheChannelsApart)
{
    const auto ch = [this](int c) -> const TfmD70::ChannelControls & { return panel->Channels[std::size_t(c)]; };
    // Pairs channels that share a kind of field but not its exit check. 70000 becomes 64000 in
    // CH1's ECMG port but stays in CH3's, and 1A2B is padded to eight digits in CH2's Super_CAS_ID
    // but not in CH4's.
    const struct {
        const char *what;
        QLineEdit *edit;
        const char *typed;
        const char *shown;
        const char *message;
    } cases[] = {
        {"CH1 ECMG port empty", ch(0).ecmgPort, "", "1", ""},
        {"CH1 ECMG port", ch(0).ecmgPort, "70000", "64000", ""},
        {"CH3 ECMG port", ch(2).ecmgPort, "70000", "70000", ""},
        {"CH2 EMMG UDP port", ch(1).emmgUdpPort, "0x", "1", ""},
        {"CH1 ECMG IP", ch(0).ecmgIp, "10.0.0.1", "10.0.0.1", ""},
        {"CH1 ECMG IP 256", ch(0).ecmgIp, "10.0.0.256", "10.0.0.256", "IP Address Error"},
        {"CH2 ECMG IP three parts", ch(1).ecmgIp, "10.0.0", "10.0.0", "IP Address Error"},
        {"CH1 ECMG IP empty part", ch(0).ecmgIp, "10.0..1", "10.0..1", "IP Address Error"},
        {"CH3 ECMG IP", ch(2).ecmgIp, "10.0.0.256", "10.0.0.256", ""},
        {"CH2 Super_CAS_ID", ch(1).superCasId, "1A2B", "00001A2B", ""},
        {"CH4 Super_CAS_ID", ch(3).superCasId, "1A2B", "1A2B", ""},
        {"CH1 ECM CH ID", ch(0).ecmChId, "", "", "channel param not allow empty"},
        {"CH1 EMM PID", ch(0).emmPid, "1fz", "001F", ""},
        {"CH3 EMM PID range", ch(2).emmPid, "2000", "2000", "Range Hex(0--1fff)"},
        {"crypto period", panel->edtCryptoPeriod, "4", "4", "input value very small"},
        {"bitrate", panel->edtScramblerOutputStream, "64.5", "64.5", "out bitrate range(1--64)Mbps"},
        {"bitrate ok", panel->edtScramblerOutputStream, "38.5", "38.5", ""},
    };
    for (const auto &c : cases) {
        boxes.clear();
        c.edit->clear();
        // Typed key by key, so the filters take part: for "1fz" the z is dropped and the exit
        // check then pads to 001F. setText() would go past the filters.
        QTest::keyClicks(c.edit, QLatin1String(c.typed));
        leave(c.edit);
        // A refused value stays in the field as typed and a message comes up; a corrected value is
        // replaced without one. The empty message in a case means that no box was shown.
        EXPECT_EQ(c.edit->text().toStdString(), c.shown) << c.what;
        EXPECT_EQ(boxes.lastText().toStdString(), c.message) << c.what;
    }
}

TEST_F(D70PanelTest, EcmPidAndIdEditsGoIntoTheCurrentProgram)
{
    online();
    script();
    activate();
    click(program(1));
    for (int c : {0, 2})
        panel->Channels[std::size_t(c)].enable->setChecked(true);
    QLineEdit *pid = panel->Channels[2].ecmPid;
    pid->setText(QStringLiteral("1ab"));
    leave(pid);
    QLineEdit *id = panel->Channels[0].ecmId;
    id->setText(QStringLiteral("BEEF"));
    leave(id);
    // A PID past 0x1FFF is refused and stores nothing.
    QLineEdit *bad = panel->Channels[0].ecmPid;
    bad->setText(QStringLiteral("2000"));
    leave(bad);
    EXPECT_EQ(boxes.lastText().toStdString(), "Range Hex(0--1fff)");

    panel->btnConfirm->click();
    const QByteArray block = sentBlock();
    ASSERT_EQ(block.size(), kD70BlockSize);
    // Program 1's PID in CH3's record, stored by leaving the field and before Confirm was pressed.
    EXPECT_EQ(qFromLittleEndian<quint16>(block.constData() + 2 * kD70RecordSize + kD70EcmPidOffset + 2), 0x1ab);
    EXPECT_EQ(qFromLittleEndian<quint16>(block.constData() + kD70EcmPidOffset + 2), 0);
    const std::vector<QByteArray> tables = sent(0x0C);
    ASSERT_EQ(tables.size(), 4u);
    // A table request has a five-byte head, 47 70 0C 01 and the channel, and then two bytes per
    // program. Program 1 is at 5 + 2, and program 0 before it keeps its 0x0000.
    EXPECT_EQ(qFromLittleEndian<quint16>(tables[0].constData() + 5 + 2), 0xBEEF);
    EXPECT_EQ(qFromLittleEndian<quint16>(tables[0].constData() + 5), 0x0000);
}

TEST_F(D70PanelTest, EnableBoxesKeepOneOfChannelsThreeAndFourOn)
{
    online();
    QByteArray block = D70SampleBlock();
    block[21] = 0; // every channel off
    script(block);
    // Switched on by hand first, so that the read has to switch it off. Loading a block with no
    // channel on must not run into the rule about the last channel, hence no box.
    panel->Channels[3].enable->setChecked(true);
    activate();
    for (const TfmD70::ChannelControls &ch : panel->Channels)
        EXPECT_FALSE(ch.enable->isChecked());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(panel->Channels[3].ecmPid->isEnabled());

    // By hand: CH4 cannot be the last to go; CH1 can.
    panel->Channels[3].enable->click();
    EXPECT_TRUE(panel->Channels[3].ecmId->isEnabled());
    // CH4 is the one channel on at this point, so the click is refused and the box is set again,
    // with its fields still enabled.
    panel->Channels[3].enable->click();
    EXPECT_EQ(boxes.lastText().toStdString(), "not less than one channel!");
    EXPECT_TRUE(panel->Channels[3].enable->isChecked());
    EXPECT_TRUE(panel->Channels[3].acIndex->isEnabled());

    boxes.clear();
    panel->Channels[0].enable->click();
    panel->Channels[3].enable->click(); // CH1 is on: CH4 may go
    EXPECT_FALSE(panel->Channels[3].enable->isChecked());
    // CH1 is now the last channel on and may still go off. The rule guards CH3 and CH4, not the
    // number of channels as such.
    panel->Channels[0].enable->click();
    EXPECT_FALSE(panel->Channels[0].enable->isChecked());
    EXPECT_FALSE(panel->Channels[0].ecmPid->isEnabled());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(D70PanelTest, EmmgModeSwitchesThePortEditsOfChannelsOneAndTwo)
{
    QComboBox *mode = panel->Channels[0].commType;
    panel->Channels[0].emmgUdpPort->setText(QStringLiteral("5000"));
    // A key press changes the selection as an operator would, signals included. The mode handler
    // of CH1 then enables one port edit and disables the other.
    QTest::keyClick(mode, Qt::Key_Down); // the operator picks UDP
    ASSERT_EQ(mode->currentIndex(), 1);
    EXPECT_TRUE(panel->Channels[0].emmgUdpPort->isEnabled());
    EXPECT_FALSE(panel->Channels[0].emmgTcpPort->isEnabled());
    QTest::keyClick(mode, Qt::Key_Up);
    EXPECT_FALSE(panel->Channels[0].emmgUdpPort->isEnabled());
    // Going back to TCP also empties the UDP port, so the 5000 entered above does not linger in a
    // disabled field.
    EXPECT_TRUE(panel->Channels[0].emmgUdpPort->text().isEmpty());

    // CH3 has no such switch: both of its port edits stay enabled whatever the mode.
    QTest::keyClick(panel->Channels[2].commType, Qt::Key_Down);
    EXPECT_TRUE(panel->Channels[2].emmgTcpPort->isEnabled());
    EXPECT_TRUE(panel->Channels[2].emmgUdpPort->isEnabled());
}

TEST_F(D70PanelTest, LinkStatusShowsTheRateAndTheShownChannelsLamps)
{
    const QColor red = LampQColor(LampColour::Red);
    const QColor green = LampQColor(LampColour::Green);
    panel->pgc->setCurrentIndex(1);
    // The two bytes after the command give the rate and the last one the lamps. 10 00 shows as
    // 5.875 Mbps, and on the second page the 01 lights ECMG and leaves EMMG red.
    device.reply(D70Head({0x07}), D70Head({0x07, 0x10, 0x00, 0x01}));
    panel->PollLinkStatus();
    EXPECT_EQ(panel->shpEmmg1->brushColor(), red);
    EXPECT_EQ(panel->shpEcmg1->brushColor(), green);
    EXPECT_EQ(panel->Label258->text().toStdString(), "EMMG2");
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->text(0).toStdString(), "ASI IN (5.875 Mbps)");

    // The timer's poll does not hold the window; it ends the same way.
    panel->pgc->setCurrentIndex(0);
    device.reply(D70Head({0x07}), D70Head({0x07, 0x00, 0x64, 0x04}));
    panel->PollStatus();
    // PollStatus() returns before the reply has come, so the result is awaited. PollLinkStatus()
    // above has finished when it returns and is checked directly.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->Label155->text() == QStringLiteral("ECMG1"); }, 10000));
    EXPECT_EQ(panel->shpEmmg1->brushColor(), red);
    EXPECT_EQ(panel->shpEcmg1->brushColor(), green);
    EXPECT_EQ(panel->TreeView4->topLevelItem(0)->text(0).toStdString(), "ASI IN (0.142 Mbps)");

    // Too short a reply, or none: both red, the rate stays.
    for (const QByteArray &reply : {D70Head({0x07, 0x00, 0x00}), QByteArray()}) {
        panel->PollLinkStatus();
        // A good poll comes first in each pass. Without the green lamp before it, red after the
        // bad poll would prove nothing.
        EXPECT_EQ(panel->shpEcmg1->brushColor(), green);
        if (reply.isEmpty())
            device.silence(D70Head({0x07}));
        else
            device.reply(D70Head({0x07}), reply);
        panel->PollLinkStatus();
        EXPECT_EQ(panel->shpEmmg1->brushColor(), red);
        EXPECT_EQ(panel->shpEcmg1->brushColor(), red);
        EXPECT_EQ(panel->TreeView4->topLevelItem(0)->text(0).toStdString(), "ASI IN (0.142 Mbps)");
        // Restores the good reply for the next pass and for the last check below, in place of the
        // short reply or the silence.
        device.reply(D70Head({0x07}), D70Head({0x07, 0x00, 0x64, 0x04}));
    }

    // The timer's poll takes only the echo of its request: another request's reply is no status.
    panel->PollLinkStatus();
    ASSERT_EQ(panel->shpEcmg1->brushColor(), green);
    // The same data bytes as the good reply under command 08. Judged by its content it would light
    // the lamp green, so the red shows that the command byte was compared.
    device.reply(D70Head({0x07}), D70Head({0x08, 0x00, 0x64, 0x04}));
    panel->PollStatus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->shpEcmg1->brushColor() == red; }, 10000));
    EXPECT_EQ(panel->shpEmmg1->brushColor(), red);
}

} // namespace
