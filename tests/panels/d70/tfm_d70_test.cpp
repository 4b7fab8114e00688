/*
 * Drives the D70 panel against a scripted device and checks both directions: what the controls
 * show after a read, and which bytes leave on a confirm. Small helpers build request heads, a
 * sample configuration block and its fragments, and the tests compare the panel's traffic with
 * them. Replies have to be scripted before the panel is activated, because activation sends the
 * reads. The device registry, the AC dialog pointer and the modal job runner live outside the
 * fixture, so it resets them around each test; the parse timeout is global too and is set by the
 * tests that use it.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/modal_job_seam.h"
#include "panels/d70/tfm_d70.h"
#include "panels/panel_fixture.h"
#include "panels/scrambler/ac_table_dialog.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using namespace orvik::test;

namespace {

QByteArray D70Head(std::initializer_list<int> bytes)
{
    // The explicit length fixes the prefix at two bytes. The command follows as the third byte, so
    // D70Head({0x0C, 0x00, 2}) gives 47 70 0C 00 02.
    QByteArray head("\x47\x70", 2);
    for (int b : bytes)
        head.append(char(b));
    return head;
}

// A block with every channel filled and the bytes no control shows set to marks.
QByteArray D70SampleBlock()
{
    // Starts zeroed, so bytes not filled below have a known value when the block is compared after
    // a round trip.
    QByteArray block(kD70BlockSize, '\0');
    for (int c = 0; c < kD70Channels; ++c) {
        char *r = block.data() + c * kD70RecordSize;
        r[0] = char(10), r[1] = char(0), r[2] = char(0), r[3] = char(1 + c);    // 10.0.0.c+1
        qToLittleEndian<quint32>(0x4ad0000 + c, r + 4);                         // Super_CAS_ID
        qToLittleEndian<quint16>(quint16(3000 + c), r + 8);                     // ECMG port
        qToLittleEndian<quint16>(quint16(1 + c), r + 10);                       // ECM channel id
        qToLittleEndian<quint16>(quint16(0x1ff0 + c), r + 12);                  // EMM PID
        qToLittleEndian<quint16>(quint16(4000 + c), r + 14);                    // EMMG port
        // Bytes 16 to 19 become B0 to B3. Together with the two bytes at 790 they would be lost if
        // the panel rebuilt the block from its controls instead of patching the one it read.
        for (int i = 16; i < 20; ++i)
            r[i] = char(0xA0 + i);
        r[20] = char(c == 1 ? 1 : 0);                                           // CH2 uses UDP
        // Enable flag: on for the first channel only, so a test can switch on another one and see
        // the byte change.
        r[21] = char(c == 0 ? 1 : 0);
        // One byte per program; FF stands for no AC entry chosen.
        for (int p = 0; p < 256; ++p)
            r[534 + p] = char(0xFF);
        r[790] = char(0x5A), r[791] = char(0xA5);
    }
    block[kD70MaskOffset] = char(0x05);
    // Stored as a thousand times the value shown, so 38500 appears as 38.5 in the output stream
    // edit.
    qToLittleEndian<quint32>(38500, block.data() + kD70BitrateOffset);
    qToLittleEndian<quint32>(10, block.data() + kD70CryptoOffset);
    return block;
}

AcTableRow D70Row(const QString &caption, const char *name, const QString &data)
{
    return AcTableRow{caption, QString::fromLatin1(name), data};
}

AcTableRow D70Row(const char *caption, const char *name, const char *data)
{
    return D70Row(QString::fromLatin1(caption), name, QString::fromLatin1(data));
}

std::vector<QByteArray> D70Fragments(const QByteArray &block)
{
    std::vector<QByteArray> fragments;
    // Rounds up to whole fragments of 1000 bytes: 3432 bytes give (3432 + 999) / 1000 = 4, the
    // last one holding 432. Fragment numbers in the head start at 1, and mid() shortens the last
    // piece by itself.
    const int count = int((block.size() + 999) / 1000);
    for (int i = 0; i < count; ++i)
        fragments.push_back(D70Head({0x03, 0x01, i + 1, count}) + block.mid(i * 1000, 1000));
    return fragments;
}

// Gives each program of each channel its own little-endian value, channel * 0x100 + program, so a
// table stored under the wrong channel or read at the wrong index shows up. Channel 2, program 7
// is 0x207.
QByteArray D70EcmTable(int channel)
{
    QByteArray table(kD70EcmIdTableSize, '\0');
    for (int p = 0; p < 256; ++p)
        qToLittleEndian<quint16>(quint16(channel * 0x100 + p), table.data() + 2 * p);
    return table;
}

class D70PanelTest : public PanelFixture<TfmD70> {
protected:
    void SetUp() override
    {
        GetDevMange()->Clear();
        makePanel(&CreateTfmD70);
        // The panel reaches the AC table through this global. It points into the fixture, so
        // TearDown has to clear it before the dialog member is destroyed.
        AboutBox10 = &dialog;
    }
    void TearDown() override
    {
        AboutBox10 = nullptr;
        // Drops a runner whose lambdas hold references to locals of a test body that has already
        // ended.
        SetModalJobRunner({}, {});
        GetDevMange()->Clear();
    }

    // Registers the device with its type. Activation reads the configuration only for a registered
    // device; without this it asks just for the protocol versions.
    void online() { GetDevMange()->Add(device.ip(), kD70DeviceType); }

    // The device answers every read; the sets get a short acknowledgement.
    void script(const QByteArray &block = D70SampleBlock())
    {
        device.replyMany(D70Head({0x03}), D70Fragments(block));
        for (int c = 0; c < kD70Channels; ++c)
            device.echoWith(D70Head({0x0C, 0x00, c}), D70EcmTable(c));
        // The byte after the command selects the direction for 0x0B and 0x0C: 0 reads, 1 writes.
        // The read answer carries one version per channel, here 3, 2, 3, 2.
        device.reply(D70Head({0x0B, 0x00}), D70Head({0x0B, 0x00, 3, 2, 3, 2}));
        device.reply(D70Head({0x0B, 0x01}), D70Head({0x0B, 0x01}));
        device.reply(D70Head({0x0C, 0x01}), D70Head({0x0C, 0x01}));
    }

    // Clears the log of activation reads, so later request counts cover just what the test itself
    // triggers. Call script() first, or the reads find no answers.
    void activate()
    {
        panel->SetActive(true);
        device.clearRequests();
    }

    std::vector<QByteArray> sent(int command) const { return requestsStartingWith(D70Head({command})); }

    TAboutBox10 dialog;
};

TEST_F(D70PanelTest, OnlineActivationReadsEverythingAndShowsTheBlock)
{
    online();
    script();
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 1, 1}) + QByteArray::fromHex("0002414201ab")});
    panel->SetActive(true);

    std::vector<QByteArray> order;
    // ECM id requests keep a fifth byte, the channel, so that the order of the four table reads is
    // checked as well.
    for (const QByteArray &request : device.requests())
        order.push_back(request.left(request.startsWith(D70Head({0x0C})) ? 5 : 4));
    const std::vector<QByteArray> expected = {
        D70Head({0x03}).left(3) + QByteArray(), D70Head({0x0C, 0, 0}), D70Head({0x0C, 0, 1}), D70Head({0x0C, 0, 2}),
        D70Head({0x0C, 0, 3}), D70Head({0x05}), D70Head({0x0B, 0x00})};
    // Must be an ASSERT: the loop below indexes expected by the size of order.
    ASSERT_EQ(order.size(), expected.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        EXPECT_TRUE(order[i].startsWith(expected[i])) << i << ": " << Hex(order[i]);

    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_EQ(shown("edtScramblerCh1EcmgPort").toStdString(), "3000");
    EXPECT_EQ(shown("edtScramblerCh1EmmPid").toStdString(), "1FF0");
    EXPECT_EQ(shown("edtScramblerCh1EmmgTcpPort").toStdString(), "4000");
    // Both port edits share the one port at record offset 14, and byte 20 decides which of them
    // shows it. Channel 2 is set to UDP, so 4001 appears there and the TCP edit stays blank.
    EXPECT_EQ(shown("edtScramblerCh2EmmgUdpPort").toStdString(), "4001");
    EXPECT_EQ(shown("edtScramblerCh2EmmgTcpPort").toStdString(), "");
    EXPECT_EQ(shown("cbScramblerCh2EmmgCommType").toStdString(), "UDP");
    EXPECT_EQ(shown("cbScramblerCh1Enable").toStdString(), "1");
    EXPECT_EQ(shown("edtScramblerOutputStream").toStdString(), "38.5");
    EXPECT_EQ(shown("edtCryptoPeriod").toStdString(), "10");
    EXPECT_EQ(shown("cbScramblerCh1Protocol_version").toStdString(), "3");
    EXPECT_EQ(shown("cbScramblerCh2Protocol_version").toStdString(), "2");
    // EcmIds and Channels count from 0 while control names count from 1, so this is the third
    // channel.
    EXPECT_EQ(panel->EcmIds(2).ecmId(7), 0x207);
    EXPECT_EQ(dialog.Rows().size(), 1);
    EXPECT_EQ(panel->Channels[3].acIndex->count(), 1);
    EXPECT_TRUE(panel->btnConfirm->isEnabled());
}

TEST_F(D70PanelTest, OfflineActivationOnlyAsksForTheProtocolVersions)
{
    script();
    // Seeds a row and a port text that activation has to clear; without them the empty checks
    // below would pass trivially.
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
    // Takes the place of the full answer that script() set for the same head.
    device.replyMany(D70Head({0x03}), {fragments[0], fragments[1]});
    panel->SetActive(true);
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "");
    // The ECM id reads depend on a complete configuration, so none may follow.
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
    // Four block fragments, one version set and four ECM id tables, in that order.
    ASSERT_EQ(requests.size(), 4u + 1u + 4u);
    QByteArray block;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(requests[std::size_t(i)].startsWith(D70Head({0x04, 0x01, i + 1, 4}))) << Hex(requests[std::size_t(i)].left(6));
        // Strips the six-byte head: two prefix bytes, command, 0x01, fragment number and count.
        block += requests[std::size_t(i)].mid(6);
    }
    EXPECT_EQ(requests[3].size(), 6 + 432);
    // Compares the whole block, including the marked bytes that have no control.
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
    enter("edtScramblerOutputStream", "38.5");
    enter("edtScramblerCh2EmmgUdpPort", "5005");
    // Read as hexadecimal, and lower case is accepted.
    enter("edtScramblerCh1EmmPid", "1abc");
    enter("edtScramblerCh4EcmgIp", "192.168.1.20");
    panel->Channels[3].enable->setChecked(true);
    panel->btnConfirm->click();

    QByteArray block;
    for (const QByteArray &fragment : sent(0x04))
        block += fragment.mid(6);
    ASSERT_EQ(block.size(), kD70BlockSize);
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + kD70BitrateOffset), 38500u);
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
    // An empty field, a port above 65535, and the first values that no longer fit: 4294967296 is
    // 2^32 and 65536 is 2^16.
    for (const Case &c : {Case{"edtScramblerCh1EcmgPort", ""}, Case{"edtScramblerCh3EcmgPort", "70000"},
                          Case{"edtCryptoPeriod", "4294967296"}, Case{"edtScramblerCh2EmmgUdpPort", "65536"}}) {
        SCOPED_TRACE(c.control);
        // Each case scripts and reads afresh, so the bad text of the previous case is overwritten
        // and just one field is wrong at a time.
        device.clearScript();
        online();
        script();
        activate();
        const qsizetype before = boxes.count();
        enter(c.control, c.text);
        panel->btnConfirm->click();
        EXPECT_EQ(boxes.count(), before + 1);
        // The refusal has to come before the first fragment, or the device would be left with part
        // of a configuration.
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

TEST_F(D70PanelTest, AFailedEcmIdReadKeepsConfirmOff)
{
    online();
    script();
    // The block itself still arrives and is shown, but a confirm writes all four tables, so one
    // missing table must keep the button off.
    device.silence(D70Head({0x0C, 0x00, 2}));
    activate();
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
    // Qt ignores click() on a disabled button, so nothing may be sent.
    panel->btnConfirm->click();
    EXPECT_EQ(device.requestCount(), 0u);

    // Binding to another device also turns it off.
    script();
    activate();
    ASSERT_TRUE(panel->btnConfirm->isEnabled());
    // The same address with another port already counts as another device, and the values read
    // before no longer belong to it.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->btnConfirm->isEnabled());
}

TEST_F(D70PanelTest, RefreshRunsInsideTheProgressFormAndClosesIt)
{
    ModalJobForm form;
    int closes = 0;
    bool closedInsideJob = false;
    SetModalJobRunner(
        [&](const ModalJobForm &f, const std::function<void()> &job) {
            form = f;
            job();
            // Sampled as soon as the job returns, which shows that the job closes the form itself
            // rather than leaving it to the caller.
            closedInsideJob = closes > 0;
        },
        [&] { ++closes; });
    ScramblerV2ParseTimeout = 20000;

    // No answer at all: the form still closes.
    panel->btnRefresh->click();
    EXPECT_EQ(form.steps, 13);
    EXPECT_EQ(form.width, 660);
    // The form waits 1000 ms longer than the parse timeout: 20000 + 1000.
    EXPECT_EQ(form.timeoutMs, 21000);
    EXPECT_TRUE(closedInsideJob);

    script();
    panel->btnRefresh->click();
    // The device was never registered in this test, so refresh reads the configuration even
    // without online().
    EXPECT_EQ(shown("edtScramblerCh1EcmgIp").toStdString(), "10.0.0.1");
    EXPECT_EQ(closes, 2);
}

TEST_F(D70PanelTest, ParseTimeoutFollowsItsEdit)
{
    enter("edtScramblerParseTimeout", "35");
    // The edit holds seconds and the variable milliseconds. Text that is not a number leaves the
    // last good value in place.
    EXPECT_EQ(ScramblerV2ParseTimeout, 35000);
    enter("edtScramblerParseTimeout", "x");
    EXPECT_EQ(ScramblerV2ParseTimeout, 35000);
    // The variable outlives the fixture, so it is left at 20000.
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
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 2}) + entries.left(7),
                                       D70Head({0x05, 0x00, 1, 2}) + entries.mid(7)});
    panel->SetActive(true);

    const QList<AcTableRow> rows = dialog.Rows();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], D70Row("0", "AA", "01"));
    EXPECT_EQ(rows[1], D70Row("1", "B", "AABB"));
    EXPECT_EQ(panel->Channels[2].acIndex->count(), 2);
    EXPECT_EQ(panel->Channels[2].acIndex->currentIndex(), -1);

    // An empty table.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 0})});
    panel->SetActive(true);
    EXPECT_TRUE(dialog.Rows().isEmpty());
    EXPECT_EQ(panel->Channels[0].acIndex->count(), 0);
}

TEST_F(D70PanelTest, AcSetSendsTheListAndRefillsTheSelectors)
{
    dialog.SetRows({D70Row("0", "AA", "0102"), D70Row("1", "B", "")});
    panel->DataAC();
    ASSERT_TRUE(device.waitForRequests(1));
    const std::vector<QByteArray> datagrams = sent(0x06);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    ASSERT_EQ(datagrams.size(), 1u);
    // Six head bytes plus a 1000-byte piece of the table image, however short the entries are.
    EXPECT_EQ(datagrams[0].size(), 1006);
    // Row "AA" becomes 00 02 41 41 02 01 02 and row "B", with no data, 01 01 42 00. One 00 byte
    // follows the last entry, then FF.
    EXPECT_EQ(Hex(datagrams[0].left(20)), Hex(D70Head({0x06, 0, 0, 1}) + QByteArray::fromHex("000241410201020101420000ffff")));
    EXPECT_EQ(panel->Channels[1].acIndex->count(), 2);
    EXPECT_EQ(panel->Channels[1].acIndex->itemText(1).toStdString(), "B");

    // 8000 bytes of entries would run past the image: refused, nothing sent.
    device.clearRequests();
    QList<AcTableRow> big;
    // 500 hex digits are 250 data bytes, which still fit a one-byte length. With four more bytes
    // per entry, 32 entries take 32 * 254 = 8128 bytes.
    for (int i = 0; i < 32; ++i)
        big.append(D70Row(QString::number(i), "X", QString(500, QLatin1Char('1'))));
    dialog.SetRows(big);
    panel->DataAC();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D70PanelTest, AcIndexChoiceGoesIntoTheCurrentProgram)
{
    online();
    script();
    // Two entries, "A" and "B", scripted before activation so that the selectors are filled when
    // the choice is made.
    device.replyMany(D70Head({0x05}), {D70Head({0x05, 0x00, 0, 1}) + QByteArray::fromHex("0001410101" "0101420101")});
    activate();
    ASSERT_EQ(panel->Channels[1].acIndex->count(), 2);
    panel->Channels[1].acIndex->setCurrentIndex(1);
    panel->btnConfirm->click();
    QByteArray block;
    for (const QByteArray &fragment : sent(0x04))
        block += fragment.mid(6);
    ASSERT_EQ(block.size(), kD70BlockSize);
    // The choice lands in the second channel's record under program 0, the current one. The cast
    // matters because a signed char would turn FF into -1.
    EXPECT_EQ(int(std::uint8_t(block[kD70RecordSize + kD70AcIndexOffset + 0])), 1);
    // The first channel was not touched and keeps 255.
    EXPECT_EQ(int(std::uint8_t(block[kD70AcIndexOffset + 0])), 255);
}

} // namespace
