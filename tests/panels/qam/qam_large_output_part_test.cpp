#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_large_output_part.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_test_support.h"
#include "shell/core/byte_compare.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamTexts;
using orvik::test::QamWords;
using orvik::test::SameBytes;

namespace {

QByteArray QamLargeHeader(int type, int command, int card, int part)
{
    QByteArray h;
    for (int b : {0x47, type, command, card, part})
        h.append(char(b));
    return h;
}

// A status query reply whose variant bytes (record offset 6 and 7) are as given.
QByteArray QamLargeStatusReply(std::uint8_t byte6, std::uint8_t byte7)
{
    QByteArray record(36, '\0');
    record[6] = char(byte6);
    record[7] = char(byte7);
    return QByteArray("G\x0F", 2) + record;
}

// constellation, symbol rate, frequency, bandwidth, roll-off, four switches, four channel gain codes,
// the all-channel gain code, word 56.
QByteArray QamLargeBlock(quint32 cons, quint32 rollOff, quint32 bandwidth = 6000, quint32 gain = 20,
                         quint32 allGain = 12, quint32 word56 = 0)
{
    return QamWords({cons, 5000, 474000, bandwidth, rollOff, 1, 0, 0, 1, gain, gain, gain, gain, allGain, word56});
}

class QamLargeOutputPart : public testing::Test
{
protected:
    void make(int type)
    {
        SetLanguage(kLanguageEnglish);
        type_ = type;
        page = std::make_unique<TQamOutputPage>(nullptr, QamOutputPageProfile(type));
        page->SetCard(1, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->InitPage();
        page->EnsureParts();
        // Writes are answered, so that a Set does not wait out each part's time-out.
        const QByteArray write = QamLargeHeader(type, 0x02, 1, 0).left(4);
        device.reply(write, write);
    }
    TQamLargeOutputPart *part(int index) { return page->largePart(index); }
    template <class W>
    W *control(int index, const char *name)
    {
        return part(index)->findChild<W *>(QLatin1String(name));
    }
    QStringList items(int index, const char *name)
    {
        QStringList texts;
        auto *combo = control<QComboBox>(index, name);
        for (int i = 0; i < combo->count(); ++i)
            texts << QStringLiteral("%1=%2").arg(combo->itemText(i)).arg(combo->itemData(i).toInt());
        return texts;
    }
    QString current(int index, const char *name) { return control<QComboBox>(index, name)->currentText(); }
    // The operator picks a row: the list's own change handler runs.
    void pick(int index, const char *name, const char *text)
    {
        auto *combo = control<QComboBox>(index, name);
        const int row = combo->findText(QLatin1String(text));
        ASSERT_GE(row, 0) << text;
        combo->setCurrentIndex(row);
        emit combo->activated(row);
    }
    bool annexShown(int index) { return !control<QComboBox>(index, "cbItu_t_j_83_")->isHidden(); }
    bool rollOffShown(int index) { return !control<QComboBox>(index, "cbsrrc")->isHidden(); }

    // Every part reads the block `block`.
    void getAll(const QByteArray &block)
    {
        for (int p = 1; p <= 3; ++p) {
            const QByteArray get = QamLargeHeader(type_, 0x01, 1, p);
            device.reply(get, get + block);
        }
        QTest::mouseClick(page->btnGet, Qt::LeftButton);
    }
    // The status tick: the variant (when the copy reads one) and the output status, off the GUI thread.
    void tick()
    {
        page->RefreshStatus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->statusBusy(); }, 5000));
    }
    // The blocks of the 0x02 requests sent since the last clear, by part.
    std::vector<QByteArray> sentBlocks(int partNumber)
    {
        std::vector<QByteArray> blocks;
        const QByteArray header = QamLargeHeader(type_, 0x02, 1, partNumber);
        for (const QByteArray &r : device.requests())
            if (r.startsWith(header))
                blocks.push_back(r.mid(5));
        return blocks;
    }
    static quint32 word(const QByteArray &block, int offset)
    {
        return quint32(quint8(block[offset])) << 24 | quint32(quint8(block[offset + 1])) << 16
             | quint32(quint8(block[offset + 2])) << 8 | quint32(quint8(block[offset + 3]));
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TQamOutputPage> page;
    int type_ = 0x4A;
};

// Variant 6: a Get with roll-off 0 shows the annex pair and the J.83 B lists, and the device's
// symbol rate wins over the one the list rule wrote. The operator's annex then drives the lists and
// the roll-off a Set sends.
TEST_F(QamLargeOutputPart, Variant6ShowsTheAnnexAndSetFollowsIt)
{
    make(0x4A);
    EXPECT_TRUE(rollOffShown(0));
    EXPECT_FALSE(annexShown(0));
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(6, 0));
    tick();
    EXPECT_EQ(part(0)->variant(), 6u);
    getAll(QamLargeBlock(6, 0));

    EXPECT_TRUE(annexShown(0));
    EXPECT_FALSE(rollOffShown(0));
    EXPECT_EQ(items(0, "cbCons"), QamTexts({"64QAM=5", "256QAM=6"}));
    EXPECT_EQ(current(0, "cbCons"), QStringLiteral("256QAM"));
    EXPECT_EQ(items(0, "cbbandwith"), QamTexts({"6MHz=6000"}));
    EXPECT_EQ(current(0, "cbItu_t_j_83_"), QStringLiteral("J.83 B"));
    EXPECT_EQ(control<QLineEdit>(0, "edtsymbol_rate")->text(), QStringLiteral("5"));

    // J.83 C: its lists with their first row selected, and roll-off 1 on the wire.
    pick(0, "cbItu_t_j_83_", "J.83 C");
    EXPECT_EQ(items(0, "cbCons"), QamTexts({"64QAM=2", "256QAM=4"}));
    EXPECT_EQ(control<QComboBox>(0, "cbCons")->currentIndex(), 0);
    pick(0, "cbCons", "64QAM");
    // J.83 B with 64QAM in part 2: the symbol rate follows, the Set sends roll-off 3.
    pick(1, "cbItu_t_j_83_", "J.83 B");
    pick(1, "cbCons", "64QAM");
    EXPECT_EQ(control<QLineEdit>(1, "edtsymbol_rate")->text(), QStringLiteral("5.057"));

    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    const auto first = sentBlocks(1);
    const auto second = sentBlocks(2);
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(word(first[0], 16), 1u);
    EXPECT_EQ(word(first[0], 0), 2u);
    EXPECT_EQ(word(second[0], 0), 5u);
    EXPECT_EQ(word(second[0], 4), 5057u);
    EXPECT_EQ(word(second[0], 16), 3u);
    // Each Set is read back: 0x02 then 0x01 per part, parts 1, 2, 3, twice.
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 12u);
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_TRUE(sent[i].startsWith(QamLargeHeader(0x4A, i % 2 ? 0x01 : 0x02, 1, int(i / 2 % 3) + 1))) << i;
}

// The annex the operator picks refills the constellation and bandwidth lists with their first rows
// selected, and the Set sends those (never a constellation of the annex read, which the new annex
// lacks); lists refilled by a read keep the values read, on rows or noted, and send them back.
TEST_F(QamLargeOutputPart, AnAnnexPickedSendsTheFirstRowsAndAReadKeepsItsValues)
{
    struct Case {
        const char *name;
        int type;
        std::uint8_t variant6, variant7; // the status record's variant bytes
        quint32 cons, rollOff, bandwidth; // the block read
        const char *annex;                // the operator's pick, or none
        quint32 sentCons, sentBandwidth, sentRollOff;
    };
    const Case cases[] = {
        {"B 256QAM read, C picked", 0x4A, 6, 0, 6, 0, 6000, "J.83 C", 2, 6000, 1},
        {"B 256QAM read, A picked", 0x4A, 6, 0, 6, 0, 6000, "J.83 A (DVB-C)", 0, 8000, 2},
        {"A 256QAM read, C picked", 0x4A, 6, 0, 4, 2, 8000, "J.83 C", 2, 6000, 1},
        {"A 128QAM 7MHz read, B picked", 0x90, 0, 4, 3, 2, 7000, "J.83 B", 5, 6000, 3},
        {"C read with a constellation of none of its rows", 0x4A, 6, 0, 6, 1, 8000, nullptr, 6, 8000, 1},
        {"0x90: the Get's annex lists keep what it read", 0x90, 0, 4, 0, 1, 8000, nullptr, 0, 8000, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.type);
        device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(c.variant6, c.variant7));
        page->ResetVariants();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->variantBusy(); }, 5000));
        getAll(QamLargeBlock(c.cons, c.rollOff, c.bandwidth));
        if (c.annex)
            pick(0, "cbItu_t_j_83_", c.annex);
        device.clearRequests();
        const int told = boxes.count();
        QTest::mouseClick(page->btnSet, Qt::LeftButton);
        EXPECT_EQ(boxes.count(), told) << boxes.lastText().toStdString();
        const auto sent = sentBlocks(1);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(word(sent[0], 0), c.sentCons);
        EXPECT_EQ(word(sent[0], 12), c.sentBandwidth);
        EXPECT_EQ(word(sent[0], 16), c.sentRollOff);
    }
}

// A read-back the unit leaves unanswered after it echoed the write is told, once, naming the block,
// while the write goes on; the part then shows nothing the unit did not give (it is unread, and the
// next Set asks for a Get first) and the parts read back keep what they read.
TEST_F(QamLargeOutputPart, AnUnansweredReadBackIsToldAndLeavesThePartUnread)
{
    make(0x4A);
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(1, 0));
    tick();
    getAll(QamLargeBlock(4, 1));
    ASSERT_TRUE(part(0)->binding()->writable());
    device.silence(QamLargeHeader(0x4A, 0x01, 1, 1));
    device.clearRequests();
    test::ExchangeFailureRecorder failures;
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    // Every part went, twice, each read back.
    EXPECT_EQ(sentBlocks(1).size(), 2u);
    EXPECT_EQ(sentBlocks(3).size(), 2u);
    EXPECT_EQ(device.requestCount(), 12u);
    ASSERT_EQ(failures.rows.size(), 1u);
    const TExchangeFailure &row = failures.rows.front();
    EXPECT_EQ(row.ip, device.ip());
    EXPECT_EQ(row.kind, ExchangeFailureKind::NoReply);
    EXPECT_EQ(row.part, QStringLiteral("QAM large output part 1"));
    EXPECT_FALSE(part(0)->binding()->writable());
    EXPECT_TRUE(part(1)->binding()->writable());
    EXPECT_EQ(control<QLineEdit>(0, "edtsymbol_rate")->text(), QStringLiteral("0"));

    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
}

// Get and Set each go as one job, the Set's read-back after each echoed write inside it. The unit
// holds its answer to one read until Cancel is pressed: then nothing more goes, the Cancel is told
// once, and the parts keep what they held (no block of the Get is taken, and the Set's part 1 stays
// the read block, writable, though its write went).
TEST_F(QamLargeOutputPart, GetAndSetAreJobsThatCancelEnds)
{
    make(0x4A);
    const test::QamShowsUnit host(device, page.get());
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(1, 0));
    tick();
    const QByteArray read = QamLargeBlock(4, 1);
    getAll(read);
    ASSERT_EQ(current(0, "cbCons"), QStringLiteral("256QAM"));
    device.clearScript();
    const QByteArray write = QamLargeHeader(0x4A, 0x02, 1, 0).left(4);
    device.reply(write, write);
    const QByteArray get1 = QamLargeHeader(0x4A, 0x01, 1, 1);
    device.reply(get1, get1 + QamLargeBlock(0, 1));
    device.clearRequests();
    {
        test::HeldSilence held(device, QamLargeHeader(0x4A, 0x01, 1, 2));
        test::ExpectReadJobCancelled(
            device, [&] { QTest::mouseClick(page->btnGet, Qt::LeftButton); }, {}, [&held] { return held.holding(); });
    }
    EXPECT_EQ(device.requestCount(), 2u) << "part 3 is not asked";
    EXPECT_EQ(current(0, "cbCons"), QStringLiteral("256QAM")) << "part 1's block is not taken";

    device.clearRequests();
    control<QLineEdit>(0, "edtsymbol_rate")->setText(QStringLiteral("6.875"));
    test::ExpectWriteJobCancelled(
        device, get1, [&] { QTest::mouseClick(page->btnSet, Qt::LeftButton); }, QStringLiteral("Writing the output parts"),
        {QamLargeHeader(0x4A, 0x02, 1, 1), get1}, QStringLiteral("part of the output parts"));
    // The block went (the Cancel cut its read-back): the part keeps it, and still shows what the
    // operator typed.
    const QByteArray writeHeader = QamLargeHeader(0x4A, 0x02, 1, 1);
    QByteArray went;
    for (const QByteArray &request : device.requests())
        if (request.startsWith(writeHeader))
            went = request.mid(writeHeader.size());
    ASSERT_FALSE(went.isEmpty());
    EXPECT_NE(went, read);
    EXPECT_EQ(part(0)->binding()->kept(), went);
    EXPECT_TRUE(part(0)->binding()->writable());
    EXPECT_EQ(control<QLineEdit>(0, "edtsymbol_rate")->text(), QStringLiteral("6.875"));
    EXPECT_EQ(boxes.count(), 0);
}

// A roll-off of no annex read on variant 6 shows no annex (not the one shown before), and a Set with
// nothing edited sends the roll-off back as read; an annex the operator picks is mapped as ever.
TEST_F(QamLargeOutputPart, ARollOffOfNoAnnexShowsNoAnnexAndGoesBackAsRead)
{
    make(0x4A);
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(6, 0));
    tick();
    getAll(QamLargeBlock(6, 0)); // annex B shown first
    getAll(QamLargeBlock(4, 7));
    EXPECT_TRUE(annexShown(0));
    EXPECT_EQ(control<QComboBox>(0, "cbItu_t_j_83_")->currentIndex(), -1);

    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 16), 7u);
    EXPECT_EQ(word(sentBlocks(1)[0], 0), 4u);

    pick(0, "cbItu_t_j_83_", "J.83 C");
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 16), 1u);
}

// An unanswered variant read is no variant: the J.83 mode stays and the Set still maps the annex.
// Variant 1 then gives the DVB-C lists with the roll-off pair, and the Set sends the roll-off row.
TEST_F(QamLargeOutputPart, UnansweredVariantKeepsTheModeAndVariant1GivesDvbc)
{
    make(0x4A);
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(6, 0));
    tick();
    getAll(QamLargeBlock(4, 1));
    pick(0, "cbItu_t_j_83_", "J.83 A (DVB-C)");
    device.silence(QByteArray("G\x0F", 2));
    tick();
    EXPECT_EQ(part(0)->variant(), 6u);
    EXPECT_TRUE(annexShown(0));
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 16), 2u);
    // ... and a Get re-applies the lists for the last variant read.
    getAll(QamLargeBlock(4, 1));
    EXPECT_EQ(items(0, "cbCons"), QamTexts({"64QAM=2", "256QAM=4"}));

    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(1, 0));
    tick();
    EXPECT_FALSE(annexShown(0));
    EXPECT_TRUE(rollOffShown(0));
    EXPECT_EQ(items(0, "cbCons"), QamTexts({"16QAM=0", "32QAM=1", "64QAM=2", "128QAM=3", "256QAM=4"}));
    EXPECT_EQ(items(0, "cbbandwith"), QamTexts({"6MHz=6000", "8MHz=8000"}));
    getAll(QamLargeBlock(4, 1));
    control<QComboBox>(0, "cbsrrc")->setCurrentIndex(3); // "0.18"
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 16), 3u);
}

// Gain words show the level table values; a Set snaps typed gains to the table rows; a gain that
// is not a number stops the whole page Set before any datagram, and no gain edit is rewritten.
TEST_F(QamLargeOutputPart, GainsShowSnapAndStopTheSet)
{
    make(0x4A);
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(1, 0));
    tick();
    getAll(QamLargeBlock(2, 2, 8000, 20, 12));
    EXPECT_EQ(control<QLineEdit>(0, "edtout_gain1")->text(), QStringLiteral("0"));
    EXPECT_EQ(control<QLineEdit>(0, "edtAllGain")->text(), QStringLiteral("0"));
    // 41 is no channel code: the edit is left empty (not the text it held) and says so; a Set sends
    // the code back as read while it stays empty.
    getAll(QamLargeBlock(2, 2, 8000, 41, 0));
    EXPECT_EQ(control<QLineEdit>(0, "edtout_gain1")->text(), QString());
    EXPECT_EQ(control<QLineEdit>(0, "edtout_gain1")->placeholderText(), QStringLiteral("as read (code 41)"));
    EXPECT_EQ(control<QLineEdit>(0, "edtAllGain")->text(), QStringLiteral("6"));
    control<QLineEdit>(0, "edtout_gain4")->setText(QStringLiteral("0"));

    control<QLineEdit>(0, "edtout_gain2")->setText(QStringLiteral("0.25"));
    control<QLineEdit>(1, "edtAllGain")->setText(QStringLiteral("-20"));
    control<QLineEdit>(2, "edtout_gain3")->setText(QStringLiteral("-"));
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Out Gain (Ch3): '-' is not a valid floating point value"));
    EXPECT_EQ(control<QLineEdit>(0, "edtout_gain2")->text(), QStringLiteral("0.25"));

    control<QLineEdit>(2, "edtout_gain3")->setText(QStringLiteral("2.05"));
    boxes.clear();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 36), 41u);
    EXPECT_EQ(word(sentBlocks(1)[0], 40), 23u);
    EXPECT_EQ(word(sentBlocks(1)[0], 48), 20u);
    EXPECT_EQ(word(sentBlocks(2)[0], 52), 44u);
    EXPECT_EQ(word(sentBlocks(3)[0], 44), 40u);
    EXPECT_EQ(word(sentBlocks(1)[0], 56), 0u); // reserved
}

// Right after set-up, or after a Get that part 2 did not answer, Set says the page was not read
// (not which of a dozen edits to fill) and sends nothing.
TEST_F(QamLargeOutputPart, SetAfterAFailedGetSaysReadTheDeviceFirst)
{
    make(0x4A);
    const std::function<void()> before[] = {[] {},
                                            [&] {
                                                for (int p : {1, 3}) {
                                                    const QByteArray get = QamLargeHeader(0x4A, 0x01, 1, p);
                                                    device.reply(get, get + QamLargeBlock(4, 1));
                                                }
                                                QTest::mouseClick(page->btnGet, Qt::LeftButton);
                                            }};
    for (const auto &step : before) {
        step();
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(page->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }
}

// 0x90: the variant word is byte-swapped (status bytes 00 04 give 4, the J.83 mode), and a Get
// refills the lists by the annex it shows, so J.83 A offers 8, 7 and 6 MHz.
TEST_F(QamLargeOutputPart, Type90SwapsTheVariantAndListsByAnnexOnGet)
{
    make(0x90);
    device.reply(QByteArray("G\x0F", 2), QamLargeStatusReply(0x00, 0x04));
    page->ResetVariants();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->variantBusy(); }, 5000));
    EXPECT_EQ(part(2)->variant(), 4u);
    EXPECT_TRUE(annexShown(2));
    getAll(QamLargeBlock(3, 2, 7000));
    EXPECT_EQ(current(2, "cbItu_t_j_83_"), QStringLiteral("J.83 A (DVB-C)"));
    EXPECT_EQ(items(2, "cbbandwith"), QamTexts({"8MHz=8000", "7MHz=7000", "6MHz=6000"}));
    EXPECT_EQ(current(2, "cbbandwith"), QStringLiteral("7MHz"));
    EXPECT_EQ(current(2, "cbCons"), QStringLiteral("128QAM"));
    EXPECT_EQ(control<QLabel>(2, "lblCh1Title")->text(), QStringLiteral("CH9"));
}

// 0x4C: no variant and no annex; the roll-off is always shown, a status tick reads no variant and a
// Set is not read back.
TEST_F(QamLargeOutputPart, Type4CHasNoAnnexAndNoReadBack)
{
    make(0x4C);
    EXPECT_EQ(control<QComboBox>(0, "cbItu_t_j_83_"), nullptr);
    EXPECT_TRUE(rollOffShown(0));
    const QByteArray status("G\x4C\x06\x01", 4);
    device.reply(status, status + QByteArray(192, '\0'));
    tick();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), status));

    getAll(QamLargeBlock(2, 0));
    EXPECT_EQ(current(0, "cbsrrc"), QStringLiteral("0.12"));
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    // Nothing waits for the device after a write: wait for the six datagrams to arrive.
    ASSERT_TRUE(device.waitForRequests(6));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_TRUE(sent[i].startsWith(QamLargeHeader(0x4C, 0x02, 1, int(i % 3) + 1))) << i;
}

// 0x4F: the output mode the card page gives selects the lists at once; a Get shows the frequency
// mode word and a Set sends it back.
TEST_F(QamLargeOutputPart, Type4FTakesTheOutputModeAndTheFrequencyMode)
{
    make(0x4F);
    page->SetOutputMode(0);
    EXPECT_TRUE(rollOffShown(0));
    page->SetOutputMode(4);
    getAll(QamLargeBlock(5, 2, 7000, 20, 12, 3));
    EXPECT_TRUE(annexShown(0));
    EXPECT_EQ(current(0, "cbbandwith"), QStringLiteral("7MHz"));
    EXPECT_EQ(current(0, "cbFreq_mode"), QStringLiteral("3"));
    pick(0, "cbItu_t_j_83_", "J.83 B");
    pick(0, "cbCons", "256QAM");
    EXPECT_EQ(control<QLineEdit>(0, "edtsymbol_rate")->text(), QStringLiteral("5.361"));
    device.clearRequests();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_FALSE(sentBlocks(1).empty());
    EXPECT_EQ(word(sentBlocks(1)[0], 16), 0u);
    EXPECT_EQ(word(sentBlocks(1)[0], 56), 3u);
}


// One page serves every unit: what it took from A (the hardware variant or output mode and the lists
// it picked, the gain texts) is forgotten when it is bound to B. B answers every read of the Set but
// one, each case leaving out another (one at a time, so that no check hides behind another), with
// gain codes that are no table rows: the page that read A sends B exactly what a page made for B
// sends it, and nothing of A. Its variant silent, that is nothing (0x4C, which has none, B's own
// block); a part's Get silent, nothing and says why. Once B's own reads came the Set goes out.
TEST(QamLargeOutputPartRebinding, APageThatReadASendsBWhatAFreshPageSends)
{
    SetLanguage(kLanguageEnglish);
    MessageBoxRecorder boxes;
    for (int type : {0x4A, 0x4C, 0x4F, 0x90}) {
        for (int silentPart : {0, 1, 2, 3}) { // 0: the variant read; else the Get of that part
            SCOPED_TRACE(silentPart ? "part " + std::to_string(silentPart) + "'s Get silent" : std::string("variant silent"));
            SCOPED_TRACE(type);
            FakeDevice a;
            FakeDevice b;
            const FakeDevice *bound = &a;
            const auto variantReply = [&](FakeDevice &device) {
                // 0x90 reads its word with the bytes exchanged: 00 04 is its annex variant 4; 06 00 is 6 elsewhere.
                device.reply(QByteArray("G\x0F", 2),
                             type == 0x90 ? QamLargeStatusReply(0x00, 0x04) : QamLargeStatusReply(6, 0));
            };
            const auto script = [&](FakeDevice &device, const QByteArray &block) {
                for (int p = 1; p <= 3; ++p) {
                    const QByteArray get = QamLargeHeader(type, 0x01, 1, p);
                    device.reply(get, get + block);
                }
                const QByteArray write = QamLargeHeader(type, 0x02, 1, 0).left(4);
                device.reply(write, write);
            };
            const auto makePage = [&] {
                auto page = std::make_unique<TQamOutputPage>(nullptr, QamOutputPageProfile(type));
                page->SetCard(1, {[&] { return bound->ip(); }, [&] { return int(bound->port()); }});
                page->InitPage();
                page->EnsureParts();
                return page;
            };
            // The variant (or the card page's output mode) of the unit bound.
            const auto takeVariant = [&](TQamOutputPage &page) {
                if (type == 0x4F) {
                    page.SetOutputMode(4);
                    return;
                }
                page.RefreshStatus();
                ASSERT_TRUE(QTest::qWaitFor([&] { return !page.statusBusy(); }, 5000));
            };
            // B's reads, then Set: what B received.
            const auto readBAndSet = [&](TQamOutputPage &page) {
                if (type == 0x4F && silentPart != 0)
                    takeVariant(page);
                QTest::mouseClick(page.btnGet, Qt::LeftButton);
                if (type != 0x4F)
                    takeVariant(page);
                a.clearRequests();
                b.clearRequests();
                boxes.clear();
                QTest::mouseClick(page.btnSet, Qt::LeftButton);
                // A refused Set sends nothing; one that goes writes the three parts twice (0x4C does not
                // wait for the replies, so its datagrams are waited for).
                if (boxes.count() == 0) {
                    EXPECT_TRUE(b.waitForRequests(6));
                }
                EXPECT_EQ(a.requestCount(), 0u);
                std::vector<QByteArray> writes;
                for (const QByteArray &r : b.requests())
                    if (r.startsWith(QamLargeHeader(type, 0x02, 1, 0).left(4)))
                        writes.push_back(r);
                return writes;
            };

            variantReply(a);
            script(a, QamLargeBlock(5, 0, 6000, 20, 12));
            script(b, QamLargeBlock(2, 2, 8000, 41, 45));
            if (silentPart == 0)
                b.silence(QByteArray("G\x0F", 2));
            else {
                variantReply(b);
                b.silence(QamLargeHeader(type, 0x01, 1, silentPart));
            }

            const std::unique_ptr<TQamOutputPage> used = makePage();
            takeVariant(*used);
            QTest::mouseClick(used->btnGet, Qt::LeftButton);
            bound = &b;
            ForgetKeptState(used.get());
            const std::vector<QByteArray> fromUsed = readBAndSet(*used);
            const QString usedSaid = boxes.lastText();

            const std::unique_ptr<TQamOutputPage> fresh = makePage();
            const std::vector<QByteArray> fromFresh = readBAndSet(*fresh);
            EXPECT_EQ(fromUsed, fromFresh);
            // 0x4C has no variant: with its parts answered, both send B's own block, its gain codes as read.
            const bool goes = type == 0x4C && silentPart == 0;
            EXPECT_EQ(fromUsed.empty(), !goes);
            EXPECT_EQ(usedSaid.isEmpty(), goes) << usedSaid.toStdString();

            // B's own reads and typed gains: the Set goes out.
            if (silentPart != 0) {
                script(b, QamLargeBlock(2, 2, 8000, 41, 45));
                QTest::mouseClick(used->btnGet, Qt::LeftButton);
            } else if (type != 0x4C) {
                variantReply(b);
                takeVariant(*used);
            }
            for (const char *gain : {"edtout_gain1", "edtout_gain2", "edtout_gain3", "edtout_gain4", "edtAllGain"})
                for (int p = 0; p < 3; ++p)
                    used->largePart(p)->findChild<QLineEdit *>(QLatin1String(gain))->setText(QStringLiteral("0"));
            b.clearRequests();
            QTest::mouseClick(used->btnSet, Qt::LeftButton);
            EXPECT_TRUE(b.waitForRequests(3)) << boxes.lastText().toStdString();
        }
    }
}

} // namespace
