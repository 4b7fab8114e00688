/*
 * Drives the D3 QAM frame against a fake device on a loopback address and checks the datagrams it
 * sends, what its controls show and which messages it raises. A test scripts the device's replies,
 * clicks the frame's own buttons, then looks at the recorded requests and message boxes. Two rules
 * run through the tests: a write goes out only over data read whole from the node now selected,
 * and a write counts as done only when the device echoes its header. Scripted replies, recorded
 * requests and recorded messages add up within a test, so the order of the clearing calls decides
 * what a later count means.
 */
#include "editors/nit/tfm_nit_tree.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/programs/fm_program_order.h"
#include "panels/core/d3_blocks.h"
#include "panels/d3/d3_qam_modulator_frame.h"
#include "panels/panel_fixture.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "support/test_env.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/selection.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::FakeSelection;
using orvik::test::Hex;

namespace {

// "GD" is 0x47 0x44, so these are the same prefixes that other datagrams here spell in hex. The
// Get and Set headers are both three bytes long, which lets one byte index serve for the block
// read and for the datagram sent.
const QByteArray kQamGet("GD\x03", 3);
const QByteArray kQamSetHeader("GD\x04", 3);

// 128.01 MHz, 6.875 Msym/s, ASI loop-out, NIT off, inverted, DS3-3, 2.3 dB, 64QAM, Annex B, byte 18
// 0x5A, PAT and SDT on.
const QByteArray kQamDeviceBlock = QByteArray::fromHex("474403 01320000 db1a0000 01 00 01 03 17 02 01 5a 01 00 01");

// Member order matters: the selection is built from the device's address and port, so the device
// must be declared before it. The frame comes last and is therefore destroyed first, while the
// device, the selection and the message recorder still exist.
class QamFrame : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare messages word for word in English, so the language is fixed before the
        // frame is initialised.
        SetLanguage(kLanguageEnglish);
        frame.Init();
        frame.SetDeviceIp(device.ip());
    }

    void get(const QByteArray &reply)
    {
        // The reply is used once, so a later Get in the same test needs its own script. The
        // requests are cleared after the click so that the Get itself is not counted among the
        // datagrams a test looks at next.
        device.replyOnce(kQamGet, reply);
        frame.BitBtn34->click();
        device.clearRequests();
    }

    // Presses Set with the device echoing the header; the datagrams sent.
    std::vector<QByteArray> set(const QByteArray &answer = kQamSetHeader)
    {
        device.replyOnce(kQamSetHeader, answer);
        frame.BitBtn35->click();
        // A Set that the frame refuses never uses up the scripted answer. Clearing the script here
        // keeps that answer from serving a later Set that the test means to leave unanswered or to
        // answer differently.
        device.clearScript();
        auto sent = device.requests();
        device.clearRequests();
        return sent;
    }

    FakeDevice device;
    FakeSelection selection{device.ip(), device.port(), panels::kD3DeviceType};
    MessageBoxRecorder boxes;
    TfmQam frame;
};

TEST_F(QamFrame, GetShowsTheBlockAndSetSendsItBackByteForByte)
{
    get(kQamDeviceBlock);
    // The numbers are little-endian words in fixed steps: 01 32 00 00 is 12801 hundredths of a
    // MHz, db 1a 00 00 is 6875 thousandths of a Msym/s, and byte 15, 0x17, is 23 tenths of a dB.
    EXPECT_EQ(frame.Edit43->text(), QStringLiteral("128.01"));
    EXPECT_EQ(frame.Edit41->text(), QStringLiteral("6.875"));
    EXPECT_EQ(frame.Edit42->text(), QStringLiteral("2.3"));
    EXPECT_EQ(frame.ComboBox1->currentText(), QStringLiteral("64QAM"));
    EXPECT_EQ(frame.ComboBox2->currentText(), QStringLiteral("DS3-3"));
    EXPECT_EQ(frame.ComboBox15->currentText(), QStringLiteral("ASI--->ASI"));
    EXPECT_TRUE(frame.RadioButton62->isChecked());
    EXPECT_TRUE(frame.RadioButton63->isChecked());
    EXPECT_EQ(frame.rgEncodeMode->itemIndex(), 1);
    EXPECT_TRUE(frame.cbPatIns->isChecked());
    EXPECT_FALSE(frame.cbPmtIns->isChecked());
    EXPECT_TRUE(frame.cbSdtIns->isChecked());

    const auto sent = set();
    ASSERT_EQ(sent.size(), 1u);
    // Only the third header byte differs between the reply and the Set, so the expected datagram
    // is the Set header followed by the block from byte 3 on. Byte 18 has to survive the trip as
    // well.
    EXPECT_EQ(sent[0].toHex(' '), (kQamSetHeader + kQamDeviceBlock.mid(3)).toHex(' '));
    EXPECT_EQ(boxes.count(), 0);
}

// A radio pair left as the read showed it sends the byte read (a NIT byte of 5 shows "enable", a
// spectrum byte of 2 shows "no"); a pair the operator moved sends its 1 or 0.
TEST_F(QamFrame, ARadioPairNotMovedSendsTheByteRead)
{
    QByteArray block = kQamDeviceBlock;
    block[panels::kD3NitInsertByte] = 5;
    block[panels::kD3SpectrumInvertByte] = 2;
    get(block);
    // Neither 5 nor 2 is a value the pair itself would send. Rebuilding the bytes from the buttons
    // would turn them into 1 and 0, which the comparison of the whole datagram below would catch.
    EXPECT_TRUE(frame.RadioButton61->isChecked());
    EXPECT_TRUE(frame.RadioButton64->isChecked());
    auto sent = set();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].toHex(' '), (kQamSetHeader + block.mid(3)).toHex(' '));

    // The read left the other button of each pair checked, so both pairs are really moved here:
    // the NIT byte goes from 5 to 0 and the spectrum byte from 2 to 1.
    frame.RadioButton62->setChecked(true);
    frame.RadioButton63->setChecked(true);
    sent = set();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(int(sent[0][panels::kD3NitInsertByte]), 0);
    EXPECT_EQ(int(sent[0][panels::kD3SpectrumInvertByte]), 1);
}

// The parameter Set and the NIT tree's Set, each on its own: after its read from A it writes A; after
// the tree selects B, whose reply to that read comes short, it sends B nothing of A's.
TEST_F(QamFrame, WritersSendNothingOfWhatWasReadFromAnotherNode)
{
    // A NIT section of network 0x0101 with one cable transport stream, as TS packets.
    QByteArray section = QByteArray::fromHex("40f000" "0101" "c10000" "f005" "4003445456" "f013"
                                             "0000" "0022" "f00d" "440b04745000fff20300687505");
    // The section length counts what follows its own field, including the four CRC bytes added
    // next. With 36 bytes so far that is 36 - 3 + 4 = 37, hence size + 1. It must be set before
    // the CRC is computed, because the CRC covers it. The upper length bits in the byte before
    // stay zero as the length is below 256.
    section[2] = char(section.size() + 1);
    AppendCrc32Mpeg2(section);
    QByteArray packets;
    PacketizeSection(packets, section, 0x10, 0);
    const QByteArray nitGet("\x47\x44\x09", 3);
    QByteArray nitReply = QByteArray::fromHex("474409000001") + packets;
    struct Case
    {
        const char *writer;
        QAbstractButton *read, *write;
        QByteArray request, reply, written;
    };
    const Case cases[] = {
        {"BitBtn35", frame.BitBtn34, frame.BitBtn35, kQamGet, kQamDeviceBlock, kQamSetHeader},
        {"NIT tree Set", frame.fmNitTree1->btnGet, frame.fmNitTree1->btnSet, nitGet, nitReply,
         QByteArray("\x47\x44\x08", 3)},
    };
    // Scripts a node, presses the read, then the write, and reports whether a datagram with the
    // writer's prefix reached that node. The requests are cleared between the two clicks so that
    // only what the write caused is searched.
    const auto readAndWrite = [](const Case &c, FakeDevice &unit, const QByteArray &reply) {
        unit.clearScript();
        unit.reply(c.request, reply);
        unit.reply(kQamSetHeader, kQamSetHeader);
        c.read->click();
        unit.clearRequests();
        c.write->click();
        // The wait ends at the first matching datagram. When nothing must be sent it runs the full
        // 300 ms, so a late write is still noticed within that time.
        const bool wrote = QTest::qWaitFor(
            [&] {
                for (const QByteArray &r : unit.requests()) {
                    if (r.startsWith(c.written))
                        return true;
                }
                return false;
            },
            300);
        return wrote;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        // The main window's selection of the node (the frame's reads are pressed below).
        frame.SetDeviceIp(device.ip());
        ForgetKeptState(&frame);
        // The second pass needs this: the selection of node B from the pass before has gone out of
        // scope, and the positive control has to run with A selected again.
        InstallSelectionProvider(&selection);
        EXPECT_TRUE(readAndWrite(c, device, c.reply)) << "no positive control on A";

        // A second fake device needs an address of its own, so that the frame can be bound to it
        // by address while the first one keeps running.
        FakeDevice b(QStringLiteral("127.0.0.3"));
        FakeSelection selectedB{b.ip(), b.port(), panels::kD3DeviceType};
        frame.SetDeviceIp(b.ip());
        ForgetKeptState(&frame);
        device.clearRequests();
        // Half of a reply is not a whole one: for the QAM block 11 of 22 bytes arrive. The frame
        // still holds nothing of B's after such a read, so its Set must stay silent rather than
        // fall back on A's block.
        EXPECT_FALSE(readAndWrite(c, b, c.reply.first(c.reply.size() / 2)));
        // The requests of A were cleared before the second round, so a count of zero shows that
        // neither the read nor the write went to the node bound before.
        EXPECT_EQ(device.requestCount(), 0u);
    }
    InstallSelectionProvider(&selection);
}

// A Local Save stores the block Set would send, so only as read from the node bound: after A's read
// the file holds A's block, after B's B's own; bound to B, whose reply to the read comes short, no file
// is written (nothing of A is saved as B's) and it is told.
TEST_F(QamFrame, LocalSaveStoresNothingOfWhatWasReadFromAnotherNode)
{
    QTemporaryDir dir;
    // A file that cannot be opened reads as empty, so a check that something is absent would pass
    // on a missing file. For b.bin the check that B's bytes are present comes first and rules that
    // out.
    const auto saved = [&](const char *name) {
        QFile in(dir.filePath(QLatin1String(name)));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    FakeDevice b(QStringLiteral("127.0.0.3"));
    // B: 563.25 MHz and byte 18 0x3C; A's frequency and symbol rate as the block carries them.
    const QByteArray blockOfB = QByteArray::fromHex("474403 05960000 db1a0000 01 00 01 03 17 02 01 3c 01 00 01");
    const QByteArray ofA = QByteArray::fromHex("01320000db1a0000");
    // Selects a node, binds the frame to it, forgets what was kept and then presses Get. The
    // forgetting must come before the read, or it would drop the block just fetched. Emplacing
    // into the optional destroys the previous selection, so only one local selection exists at a
    // time.
    const auto bindAndRead = [&](FakeDevice &unit, const QByteArray &reply, std::optional<FakeSelection> &selected) {
        selected.emplace(unit.ip(), unit.port(), panels::kD3DeviceType);
        frame.SetDeviceIp(unit.ip());
        ForgetKeptState(&frame);
        unit.replyOnce(kQamGet, reply);
        frame.BitBtn34->click();
    };
    std::optional<FakeSelection> selected;
    bindAndRead(device, kQamDeviceBlock, selected);
    ASSERT_TRUE(frame.SaveConfigFile(dir.filePath(QStringLiteral("a.bin")))) << "no positive control on A";
    EXPECT_TRUE(saved("a.bin").contains(ofA));
    bindAndRead(b, blockOfB, selected);
    ASSERT_TRUE(frame.SaveConfigFile(dir.filePath(QStringLiteral("b.bin")))) << "no positive control on B";
    EXPECT_TRUE(saved("b.bin").contains(blockOfB.mid(3, 8)));
    EXPECT_FALSE(saved("b.bin").contains(ofA));

    // A is read again so that its block is the last one the frame held before B is bound;
    // otherwise B's own earlier block would be the one at risk of being saved. The 11 bytes that
    // then come from B already contain its frequency and symbol rate, yet the reply is still too
    // short to be saved.
    bindAndRead(device, kQamDeviceBlock, selected);
    bindAndRead(b, blockOfB.first(blockOfB.size() / 2), selected);
    boxes.clear();
    EXPECT_FALSE(frame.SaveConfigFile(dir.filePath(QStringLiteral("b2.bin"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("b2.bin"))));
    EXPECT_EQ(boxes.count(), 1);
    // The local selection must not stay the provider after it is destroyed, so the fixture's
    // selection takes its place for the rest of the test's lifetime.
    selected.reset();
    InstallSelectionProvider(&selection);
}

TEST_F(QamFrame, TypedDecimalsAreSentExactly)
{
    get(kQamDeviceBlock);
    struct Case {
        const char *frequency, *symbolRate, *attenuation;
        const char *bytes3to10; // frequency and symbol rate words
        int byte15;
    };
    // Frequency is sent in hundredths, symbol rate in thousandths and attenuation in tenths. So
    // 999.99 becomes 99999, or 0x1869F, sent as 9f 86 01 00, while 5.2179 is cut to 5217, or
    // 0x1461, and 0.05 dB to 0 tenths.
    const Case cases[] = {
        {"128.01", "6.875", "2.5", "01320000 db1a0000", 25},
        {"999.99", "7", "16", "9f860100 581b0000", 160},
        {"474", "5.2179", "0.05", "28b90000 61140000", 0}, // finer digits dropped
    };
    for (const Case &c : cases) {
        frame.Edit43->setText(QLatin1String(c.frequency));
        frame.Edit41->setText(QLatin1String(c.symbolRate));
        frame.Edit42->setText(QLatin1String(c.attenuation));
        const auto sent = set();
        ASSERT_EQ(sent.size(), 1u) << c.frequency;
        EXPECT_EQ(sent[0].mid(3, 8).toHex(), QByteArray::fromHex(c.bytes3to10).toHex()) << c.frequency;
        EXPECT_EQ(quint8(sent[0][15]), c.byte15) << c.attenuation;
        // Typing into the three edits must leave the rest of the block as read; byte 18 stands for
        // that here.
        EXPECT_EQ(quint8(sent[0][18]), 0x5A);
    }
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(QamFrame, SetRefusesWhatTheEditChecksRefuseAndIncompleteForms)
{
    get(kQamDeviceBlock);
    frame.Edit42->clear();
    // Keys are clicked one at a time because the edit checks react while the operator types; the
    // message is already there before Set is pressed.
    QTest::keyClicks(frame.Edit42, QStringLiteral("1.2."));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Format Error (example:16.0)"));
    EXPECT_EQ(frame.Edit42->text(), QStringLiteral("1.2.")); // left as typed
    frame.Edit42->clear();
    QTest::keyClicks(frame.Edit42, QStringLiteral("17x"));    // letters never arrive
    EXPECT_EQ(frame.Edit42->text(), QStringLiteral("17"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("input out of Range "));
    // Typing 17 has raised the range message already. Clearing the recorder shows that Set checks
    // the edit again by itself and tells it exactly once.
    boxes.clear();
    EXPECT_TRUE(set().empty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("input out of Range ")});

    // The attenuation is brought back into range first, so that the empty frequency is the only
    // reason left for refusing the Set.
    frame.Edit42->setText(QStringLiteral("2"));
    frame.Edit43->clear();
    boxes.clear();
    EXPECT_TRUE(set().empty());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please complete fill in")});
}

TEST_F(QamFrame, IndicesBeyondTheListsLeaveNoSelectionAndSetRefuses)
{
    // Only two of the list bytes are out of range. The loop-out byte is untouched, so its list
    // still shows its row, and the two lists without a selection are what make the form
    // incomplete.
    QByteArray block = kQamDeviceBlock;
    block[16] = 7;  // QAM mode
    block[14] = 11; // input
    get(block);
    EXPECT_EQ(frame.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(frame.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(frame.ComboBox15->currentText(), QStringLiteral("ASI--->ASI"));
    EXPECT_TRUE(set().empty());
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please complete fill in"));
}

TEST_F(QamFrame, GetWithoutAWholeBlockKeepsWhatSetWritesBack)
{
    get(kQamDeviceBlock);
    const QByteArray ffff = QByteArray::fromHex("ffff") + kQamDeviceBlock.mid(2);
    // The four bad replies are silence, a whole-length block that starts with FF FF, one of 21
    // bytes and one of 23. A whole block has 22, so the length is tested on both sides.
    for (const QByteArray &bad : {QByteArray(), ffff, kQamDeviceBlock.first(21), kQamDeviceBlock + '\0'}) {
        QByteArray other = bad;
        // Byte 18 is changed in each reply that comes, so a reply kept by mistake would differ
        // from the block read before, both in the kept block and in the Set at the end.
        if (other.size() > 18)
            other[18] = 0x11;
        if (!other.isEmpty())
            device.replyOnce(kQamGet, other);
        frame.BitBtn34->click();
        device.clearScript();
        device.clearRequests();
        EXPECT_EQ(frame.KeptBlock(), kQamDeviceBlock) << other.toHex().toStdString();
    }
    const auto sent = set();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(quint8(sent[0][18]), 0x5A);
}

// The frame keeps a Set's block as the unit's only once the unit echoed it.
TEST_F(QamFrame, SetTellsOnlyAReplyThatIsNotTheEchoAndKeepsOnlyAnEchoedBlock)
{
    get(kQamDeviceBlock);
    EXPECT_EQ(set().size(), 1u);
    EXPECT_EQ(boxes.count(), 0);
    frame.Edit43->setText(QStringLiteral("474"));
    // The click is made directly because the helper would script an echo. Silence raises no
    // message box here, unlike a reply with a wrong header, but in both cases the kept block must
    // still hold the old frequency.
    device.silence(kQamSetHeader);
    frame.BitBtn35->click();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(frame.KeptBlock().mid(3, 4).toHex(), kQamDeviceBlock.mid(3, 4).toHex());
    device.clearScript();
    device.clearRequests();
    EXPECT_EQ(set(QByteArray("GD\x05", 3)).size(), 1u);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Setting failure")});
    EXPECT_EQ(frame.KeptBlock().mid(3, 4).toHex(), kQamDeviceBlock.mid(3, 4).toHex());
    // The same edits are sent once more and echoed this time, and only now does 474 MHz, 47400 or
    // 0xB928, enter the kept block.
    EXPECT_EQ(set().size(), 1u);
    EXPECT_EQ(frame.KeptBlock().mid(3, 4).toHex(), QByteArray::fromHex("28b90000").toHex());
}

TEST_F(QamFrame, StatusPollShowsRateAndKeepsTheMaximum)
{
    // Another page is put in front first, to show that starting the monitor brings the parameter
    // page back. The poll runs only while the monitor is started and that page is the current one.
    EXPECT_FALSE(frame.PollRunning());
    frame.PageControl9->setCurrentWidget(frame.tabPidFilter);
    frame.StartMonitor();
    EXPECT_EQ(frame.PageControl9->currentWidget(), frame.tabParameters);
    ASSERT_TRUE(frame.PollRunning());
    // The interval is shortened so that the test does not wait on the normal polling rate; it can
    // be set only on the running timer without changing what is polled.
    frame.Timer1->setInterval(20);

    device.reply(QByteArray("\x47\x96", 2), QByteArray::fromHex("4796 6400"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Edit92->text() == QStringLiteral("0.142"); }, 10000));
    device.reply(QByteArray("\x47\x96", 2), QByteArray::fromHex("4796 0a00"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame.Edit92->text() == QStringLiteral("0.013"); }, 10000));
    // The lower second rate replaces the current one but leaves the maximum at the first value.
    EXPECT_EQ(frame.Edit93->text(), QStringLiteral("0.142"));
    // A reply of 0xFF 0xFF, or a longer one, shows nothing.
    device.reply(QByteArray("\x47\x96", 2), QByteArray::fromHex("ffff 6400"));
    const size_t seen = device.requestCount();
    // Waiting for two more polls gives the frame time to receive the refused reply; checking at
    // once would pass before that reply had even come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return device.requestCount() >= seen + 2; }, 10000));
    EXPECT_EQ(frame.Edit92->text(), QStringLiteral("0.013"));

    frame.PageControl9->setCurrentWidget(frame.tabNitParameters);
    EXPECT_FALSE(frame.PollRunning());
    frame.PageControl9->setCurrentWidget(frame.tabParameters);
    EXPECT_TRUE(frame.PollRunning());
    frame.StopMonitor();
    EXPECT_FALSE(frame.PollRunning());
    frame.PageControl9->setCurrentWidget(frame.tabNitParameters);
    // Coming back to the parameter page restarts the poll only while the monitor is on. After
    // StopMonitor the same page change must leave it stopped.
    frame.PageControl9->setCurrentWidget(frame.tabParameters);
    EXPECT_FALSE(frame.PollRunning());
}

// Builds a whole PID reply: the three header bytes, then one flag byte for each PID, with the flag
// of PID n at offset 3 + n. PID 0x11 is thus byte 20, and 0x1FFF is the last byte, 8194.
QByteArray qamPidReply(std::initializer_list<int> pids)
{
    QByteArray reply = QByteArray("GD\x05", 3) + QByteArray(panels::kD3PidCount, '\0');
    for (int pid : pids)
        reply[3 + pid] = 1;
    return reply;
}

// Joins the first two columns of each row as one text, such as "17 0x11", so that a list can be
// compared in one check. With markedOnly the rows that are not marked are left out.
QStringList qamRows(const QTreeWidget *list, bool markedOnly)
{
    QStringList rows;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (!markedOnly || TfmQam::RowMarked(list, row))
            rows << list->topLevelItem(row)->text(0) + QLatin1Char(' ') + list->topLevelItem(row)->text(1);
    }
    return rows;
}

TEST_F(QamFrame, PidFilterPageReadsMarksAndWritesTheFlagTable)
{
    device.replyOnce(QByteArray("GD\x05", 3), qamPidReply({0x11, 0x1FFF}));
    frame.BitBtn42->click();
    EXPECT_EQ(qamRows(frame.ListView6, true), (QStringList{QStringLiteral("17 0x11"), QStringLiteral("8191 0x1FFF")}));
    EXPECT_TRUE(frame.BitBtn43->isEnabled());
    EXPECT_EQ(boxes.count(), 0);

    // A reply with no flag set is still a whole list, so it empties the rows and counts as a read.
    // The filter write further down relies on it; the silence that follows does not undo it.
    device.replyOnce(QByteArray("GD\x05", 3), qamPidReply({}));
    frame.BitBtn42->click();
    EXPECT_EQ(frame.ListView6->topLevelItemCount(), 0);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("there is not Filter PID"));
    frame.BitBtn42->click(); // silence
    EXPECT_EQ(boxes.lastText(), QStringLiteral("getting failure"));

    // Every PID offered; mark two, filter them.
    frame.BitBtn44->click();
    ASSERT_EQ(frame.ListView6->topLevelItemCount(), panels::kD3PidCount);
    EXPECT_EQ(qamRows(frame.ListView6, true), QStringList{QStringLiteral("8191 0x1FFF")});
    // This removes the mark that 0x1FFF carries when all PIDs are offered. Without it the datagram
    // below would hold three PIDs, not two.
    frame.BitBtn20->click();
    // The marks are set with real mouse clicks, which need a visible, laid-out list. Each row is
    // scrolled into view before its rectangle is taken, as the rectangle is relative to the
    // viewport. With every PID offered, the row number equals the PID.
    frame.show();
    frame.PageControl9->setCurrentWidget(frame.tabPidFilter);
    for (int pid : {32, 33}) {
        frame.ListView6->scrollToItem(frame.ListView6->topLevelItem(pid));
        const QRect at = frame.ListView6->visualItemRect(frame.ListView6->topLevelItem(pid));
        QTest::mouseClick(frame.ListView6->viewport(), Qt::LeftButton, {}, at.center());
    }
    device.clearRequests();
    device.replyOnce(QByteArray("GD\x06", 3), QByteArray("GD\x06", 3));
    boxes.clear();
    frame.BitBtn43->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const int marked[] = {32, 33};
    EXPECT_EQ(device.lastRequest(), panels::D3PidFilterDatagram(marked));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Filter success")});
    EXPECT_EQ(frame.FilteredPids(), (std::vector<int>{32, 33}));

    // Offering all PIDs again marks those of the last accepted filter, besides 0x1FFF.
    frame.BitBtn44->click();
    EXPECT_EQ(qamRows(frame.ListView6, true),
              (QStringList{QStringLiteral("32 0x20"), QStringLiteral("33 0x21"), QStringLiteral("8191 0x1FFF")}));

    // Nothing marked: 8192 zero flags; a refusal keeps the filter list.
    frame.BitBtn20->click();
    device.clearRequests();
    device.replyOnce(QByteArray("GD\x06", 3), QByteArray("XX"));
    boxes.clear();
    frame.BitBtn43->click();
    EXPECT_EQ(device.lastRequest(), panels::D3PidFilterDatagram({}));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Filter failure")});
    EXPECT_EQ(frame.FilteredPids(), (std::vector<int>{32, 33}));
}

TEST_F(QamFrame, NitIsSentInOneDatagramWithItsPackets)
{
    frame.fmQamNIT1->cbReplaceNitTable->click();
    for (int entries : {1, 25}) {
        frame.fmQamNIT1->lvCable->clear();
        for (int i = 0; i < entries; ++i)
            frame.fmQamNIT1->lvCable->appendRow({QString::number(i + 1), QStringLiteral("0x2"), QStringLiteral("474"),
                                                 QStringLiteral("6.875"), 3});
        device.clearRequests();
        device.replyOnce(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
        boxes.clear();
        frame.fmQamNIT1->btnSend->click();
        ASSERT_EQ(device.requestCount(), 1u);
        const QByteArray sent = device.lastRequest();
        // One entry fits in a single transport packet and 25 need three, so the datagram has 2 +
        // 188 + 7 = 197 or 2 + 564 + 7 = 573 bytes. The third byte compared below is the sync byte
        // of the first packet.
        const int packets = entries == 1 ? 1 : 3;
        ASSERT_EQ(sent.size(), 2 + packets * 188 + 7) << entries;
        EXPECT_EQ(sent.first(3), QByteArray("\x47\x04\x47", 3));
        EXPECT_EQ(sent.right(7), QByteArray(7, '\0'));
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("NIT Table send success")});
    }
    boxes.clear();
    device.replyOnce(QByteArray("\x47\x04", 2), QByteArray("\x47\x05", 2));
    frame.fmQamNIT1->btnSend->click();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("NIT Table send failure")});
}

TEST_F(QamFrame, SettingsFileIsReplayedOnlyWhenItIsOurs)
{
    const QString folder = test::testRoot() + QStringLiteral("/d3_frame");
    QDir().mkpath(folder);
    const QString file = folder + QStringLiteral("/qam.cfg");
    get(kQamDeviceBlock);
    ASSERT_TRUE(frame.SaveConfigFile(file));
    EXPECT_EQ(device.requestCount(), 0u);
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    // The file is a four-byte tag followed by the exact Set datagram, 4 + 22 = 26 bytes. Loading
    // can therefore send everything after the tag as it is.
    EXPECT_EQ(bytes, QByteArray::fromHex("034d4151") + kQamSetHeader + kQamDeviceBlock.mid(3));

    device.reply(kQamGet, kQamDeviceBlock);
    device.reply(kQamSetHeader, kQamSetHeader);
    ASSERT_TRUE(frame.LoadConfigFile(file));
    // A load sends the stored Set and then a Get, in this order, so that the page shows what the
    // unit holds afterwards.
    ASSERT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(device.requests()[0], bytes.mid(4));
    EXPECT_EQ(device.requests()[1], kQamGet);

    // A block the unit does not take is told once, and the load is not done; the page still shows
    // what the unit holds.
    for (const QByteArray &answer : {QByteArray("GD\x05", 3), QByteArray()}) {
        // The answers are a wrong header and then silence. Both still lead to two requests,
        // because the Get follows a failed Set too, and the kind of failure recorded tells them
        // apart.
        SCOPED_TRACE(answer.toHex().toStdString());
        device.clearScript();
        device.reply(kQamGet, kQamDeviceBlock);
        if (answer.isEmpty())
            device.silence(kQamSetHeader);
        else
            device.reply(kQamSetHeader, answer);
        device.clearRequests();
        test::ExchangeFailureRecorder told;
        EXPECT_FALSE(frame.LoadConfigFile(file));
        ASSERT_EQ(told.rows.size(), 1u);
        EXPECT_EQ(told.rows.front().action, QStringLiteral("Local Load"));
        EXPECT_EQ(told.rows.front().kind,
                  answer.isEmpty() ? ExchangeFailureKind::NoReply : ExchangeFailureKind::NotEchoed);
        EXPECT_EQ(device.requestCount(), 2u);
    }

    // The file object closes at the end of the lambda, so the content is on disk before the load
    // that follows reads it.
    const auto writeFile = [&](const QByteArray &content) {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(content);
    };
    device.clearRequests();
    writeFile(QByteArray("ENC5") + bytes.mid(4));
    EXPECT_FALSE(frame.LoadConfigFile(file));
    writeFile(bytes.first(20));
    EXPECT_FALSE(frame.LoadConfigFile(file));
    EXPECT_EQ(device.requestCount(), 0u);
    // A foreign tag is refused without a message, a file cut to 20 bytes with one. The failed
    // loads above went to the failure recorder and added no box.
    EXPECT_EQ(boxes.count(), 1); // the short file only

    // Saving stores what Set would send, so an empty symbol rate refuses the save just as it
    // refuses a Set.
    frame.Edit41->clear();
    EXPECT_FALSE(frame.SaveConfigFile(file));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please complete fill in"));
}

} // namespace

namespace {

bool sentStartingWith(const FakeDevice &device, const QByteArray &prefix)
{
    for (const QByteArray &request : device.requests())
        if (request.startsWith(prefix))
            return true;
    return false;
}

// The PID filter goes out as the node's whole filter table: only over a list Get PID read whole from
// the node the frame is bound to. A cut reply keeps the list; another node's selection forgets it.
TEST_F(QamFrame, PidFilterWritesOnlyOverAWholeListReadFromTheNode)
{
    // Offering all PIDs enables the Set button although nothing was read, so the refusal must come
    // from the click itself and not from a disabled button.
    frame.BitBtn44->click(); // every PID offered, nothing read
    ASSERT_TRUE(frame.BitBtn43->isEnabled());
    device.clearRequests();
    boxes.clear();
    frame.BitBtn43->click();
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    device.replyOnce(QByteArray("GD\x05", 3), qamPidReply({0x11}));
    frame.BitBtn42->click();
    // The flag of PID 0x12 lies at byte 3 + 18 = 21, inside the 100 bytes that arrive. The reply
    // is refused for its length, and the list keeps 0x11 rather than taking the part that came.
    device.replyOnce(QByteArray("GD\x05", 3), qamPidReply({0x12}).left(100));
    frame.BitBtn42->click();
    EXPECT_EQ(qamRows(frame.ListView6, true), QStringList{QStringLiteral("17 0x11")});
    EXPECT_EQ(boxes.lastText(), QStringLiteral("getting failure"));
    device.clearRequests();
    device.replyOnce(QByteArray("GD\x06", 3), QByteArray("GD\x06", 3));
    frame.BitBtn43->click();
    const int marked[] = {0x11};
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), panels::D3PidFilterDatagram(marked));

    // Forgetting also empties the accepted filter and disables the button, so nothing of the old
    // node's table can be sent to the next one.
    ForgetKeptState(&frame);
    EXPECT_EQ(frame.ListView6->topLevelItemCount(), 0);
    EXPECT_TRUE(frame.FilteredPids().empty());
    EXPECT_FALSE(frame.BitBtn43->isEnabled());
}

// The program order's Set goes out only over an order read from the node; another node's selection
// empties the list, and a Set then is told why and sends nothing.
TEST_F(QamFrame, ProgramOrderSetWaitsForAReadOfTheNode)
{
    TfmProgram_order *order = frame.fmProgram_order1;
    const QByteArray setPrefix("\x47\x44\x0a\x01", 4);
    boxes.clear();
    order->btnSet->click();
    EXPECT_FALSE(sentStartingWith(device, setPrefix));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    // This reply fills the list with one row, and that read is what allows the Set below.
    device.replyOnce(QByteArray("\x47\x44\x0a\x00", 4), QByteArray("\x47\x44\x0a\x00\x01", 5) + QByteArray::fromHex("000100010001"));
    order->btnGet->click();
    ASSERT_EQ(order->lvProgram->topLevelItemCount(), 1);
    device.clearRequests();
    boxes.clear();
    order->btnSet->click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_TRUE(sentStartingWith(device, setPrefix));
    EXPECT_EQ(boxes.count(), 0);

    ForgetKeptState(&frame);
    EXPECT_EQ(order->lvProgram->topLevelItemCount(), 0);
    device.clearRequests();
    order->btnSet->click();
    QTest::qWait(50);
    EXPECT_FALSE(sentStartingWith(device, setPrefix));
    // The recorder was cleared before the accepted Set, which raised nothing, so the single
    // message belongs to this refused one.
    EXPECT_EQ(boxes.count(), 1);
}

// The check runs before the frame's Set sends anything: with a list read from one node and another
// node selected (before anything forgot the list), Set sends nothing to that node and says why.
TEST_F(QamFrame, ProgramOrderSetSendsNothingToANodeTheListWasNotReadFrom)
{
    TfmProgram_order *order = frame.fmProgram_order1;
    device.replyOnce(QByteArray("\x47\x44\x0a\x00", 4), QByteArray("\x47\x44\x0a\x00\x01", 5) + QByteArray::fromHex("000100010001"));
    order->btnGet->click();
    ASSERT_EQ(order->lvProgram->topLevelItemCount(), 1);
    // Only the selection changes here: the frame is not bound to the new node and nothing is
    // forgotten, so the list still shows its row. The Set has to compare the node the list came
    // from with the one selected at the moment of the click.
    FakeDevice nodeB;
    FakeSelection other{nodeB.ip(), nodeB.port(), panels::kD3DeviceType};
    boxes.clear();
    order->btnSet->click();
    QTest::qWait(50);
    EXPECT_EQ(nodeB.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Set sent nothing to %1:%2.").arg(nodeB.ip()).arg(nodeB.port())))
        << boxes.lastText().toStdString();
}

} // namespace
