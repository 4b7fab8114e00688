#include "editors/nit/local_time_offset_frame.h"
#include "editors/core/nit_section.h"
#include "editors/core/nit_time_offset.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfm_qam_nit.h"
#include "editors/nit/tfm_region_and_date_time.h"
#include "panels/base/t_main_interface.h"
#include "panels/d5b/d5b_qam_modulator_panel.h"
#include "panels/panel_fixture.h"
#include "panels/scrambler/scrambler_page.h"
#include "shell/core/byte_compare.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QToolButton>

#include <functional>
#include <vector>

using namespace orvik;
using orvik::test::Hex;
using orvik::test::SameBytes;

namespace {

const QByteArray kD5BGet("\x47\x5B\x03", 3);
const QByteArray kD5BSet("\x47\x5B\x04", 3);
const QByteArray kD5BInsertGet("\x47\x5B\x0D", 3);
const QByteArray kD5BInsertSet("\x47\x5B\x0E", 3);
const QByteArray kD5BDateGet("\x47\x5B\x26", 3);
const QByteArray kD5BDateSet("\x47\x5B\x27", 3);
const QByteArray kD5BOffsetsGet("\x47\x5B\x2C\x00\x00", 5);
const QByteArray kD5BNoMoreOffsets("\x47\x5B\x2C\x00\xFF", 5);
const QByteArray kD5BOffsetsSet("\x47\x5B\x2D", 3);

// Unused bytes set, TS locked, NIT on, PAT on, PMT off, BAT/SDT on, tuner input, J.83B 256QAM,
// hidden 6M/8k/1/4, -12.5 dBm, 5361 ksps, 474 MHz, 32 Mbit/s, DVB-C 474 MHz 6875 ksps 64QAM,
// signal 50/60.
QByteArray d5bDeviceBlock()
{
    return QByteArray::fromHex("a1a2a3 01 01 00 01 00 01 01 b1b2 01 01 02 01 03 c1 83ff f1140000 903b0700"
                               "00093d00 00000000 00000000 28b90000 db1a0000 02 32 3c d1d2d3d4d5");
}

using D5BReports = orvik::test::ReportRecorder;

class D5BPanel : public orvik::test::PanelFixture<TfmD5B>
{
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD5B);
        panel->SetMainInterface(&reports);
    }

    void answerParams(const QByteArray &block = d5bDeviceBlock())
    {
        device.echoWith(kD5BGet, block);
        device.echoWith(kD5BInsertGet, QByteArray(1, '\0')); // Manual
        device.reply(kD5BSet, kD5BSet);
        device.reply(kD5BInsertSet, kD5BInsertSet);
    }

    D5BReports reports;
};

} // namespace

// The parse time-out has no exchange the device is known to serve: shown disabled, saying why.
TEST_F(D5BPanel, ParseTimeoutIsKeptForTheDevicesSettingsFile)
{
    QWidget *edit = control("edtTimeout");
    ASSERT_TRUE(edit);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_EQ(edit->toolTip(), KeptForDeviceFileText());
}

TEST_F(D5BPanel, GetShowsTheBlockAndSetSendsItBack)
{
    answerParams();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    const std::pair<const char *, const char *> expected[] = {
        {"cbStandard", "J.83B"},       {"cbConstellation", "256QAM"}, {"edtRF_out_level", "-12.5"},
        {"edtSymbolrate", "5361"},     {"edtRF_Freq", "474"},         {"cbInputSelect", "TUNER"},
        {"chkbPMTInsert", "0"},        {"chkbSDTInsert", "1"},        {"cbTableInsert", "NIT/BAT/SDTManual"},
    };
    for (const auto &[name, text] : expected)
        EXPECT_EQ(shown(name), QLatin1String(text)) << name;
    EXPECT_TRUE(control("chkNITInsert")->isEnabled());

    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(SameBytes(sent[0], kD5BInsertSet + QByteArray(1, '\0')));
    EXPECT_TRUE(SameBytes(sent[1], kD5BSet + d5bDeviceBlock()));
    EXPECT_TRUE(reports.rows.isEmpty());

    // Auto disables the NIT and BAT/SDT check boxes; Set still sends their bytes as they stand.
    enter("cbTableInsert", "NIT/BAT/SDTAuto");
    EXPECT_FALSE(control("chkNITInsert")->isEnabled());
    EXPECT_FALSE(control("chkbSDTInsert")->isEnabled());
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(kD5BInsertSet + QByteArray(1, '\1')));
    EXPECT_TRUE(SameBytes(device.requests()[1], kD5BSet + d5bDeviceBlock()));

    // A bad number sends nothing at all.
    enter("edtRF_Freq", "4x4");
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

// Set writes the table-insert mode with the block: when Get read the block but not the mode, the list
// shows the start mode (not the last unit's), nothing is sent and the panel says what was not read.
TEST_F(D5BPanel, SetRefusesATableInsertModeNotReadFromTheBoundUnit)
{
    answerParams();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    auto *mode = panel->findChild<QComboBox *>(QStringLiteral("cbTableInsert"));
    ASSERT_EQ(mode->currentText(), QStringLiteral("NIT/BAT/SDTManual"));

    orvik::test::FakeDevice b;
    b.echoWith(kD5BGet, d5bDeviceBlock());
    b.reply(kD5BSet, kD5BSet);
    b.reply(kD5BInsertSet, kD5BInsertSet); // answers the writes, never the mode's read
    panel->SetDevice(b.ip(), b.port());
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(mode->currentText(), QStringLiteral("NIT/BAT/SDTAuto"));
    EXPECT_FALSE(panel->findChild<QCheckBox *>(QStringLiteral("chkNITInsert"))->isEnabled());
    b.clearRequests();
    boxes.clear();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    EXPECT_EQ(b.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().endsWith(QLatin1String("Not read: table-insert mode."))) << boxes.lastText().toStdString();
}

// A constellation or table-insert mode no row holds shows no row, and a Set with nothing edited
// sends each back as read; the operator's pick goes out in its place.
TEST_F(D5BPanel, ValuesNoRowHoldsShowNoRowAndGoBackAsRead)
{
    QByteArray block = d5bDeviceBlock();
    block[13] = char(0x09); // J.83B has two constellations
    device.echoWith(kD5BGet, block);
    device.echoWith(kD5BInsertGet, QByteArray(1, '\x07'));
    device.reply(kD5BSet, kD5BSet);
    device.reply(kD5BInsertSet, kD5BInsertSet);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(panel->cbConstellation->currentIndex(), -1);
    EXPECT_EQ(panel->findChild<QComboBox *>(QStringLiteral("cbTableInsert"))->currentIndex(), -1);

    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(kD5BInsertSet + QByteArray(1, '\x07')));
    EXPECT_TRUE(SameBytes(device.requests()[1], kD5BSet + block));

    enter("cbConstellation", "64QAM");
    enter("cbTableInsert", "NIT/BAT/SDTAuto");
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(kD5BInsertSet + QByteArray(1, '\1')));
    EXPECT_EQ(quint8(device.requests()[1][3 + 13]), 0u); // 64QAM
}

TEST_F(D5BPanel, StandardChoosesTheConstellationsAndJ83BTheSymbolRate)
{
    QByteArray block = d5bDeviceBlock();
    block[12] = 0; // J.83A: constellation 1 is 32QAM there
    answerParams(block);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(shown("cbConstellation"), QStringLiteral("32QAM"));
    enter("cbConstellation", "256QAM");
    EXPECT_EQ(shown("edtSymbolrate"), QStringLiteral("5361")); // as read: J.83A leaves it

    enter("cbStandard", "J.83B");
    EXPECT_EQ(panel->cbConstellation->count(), 2);
    EXPECT_EQ(shown("edtSymbolrate"), QStringLiteral("5057"));
    enter("cbConstellation", "256QAM");
    EXPECT_EQ(shown("edtSymbolrate"), QStringLiteral("5361"));
    enter("cbStandard", "J.83C");
    enter("edtSymbolrate", "6900");
    enter("cbConstellation", "256QAM");
    EXPECT_EQ(shown("edtSymbolrate"), QStringLiteral("6900"));
}

TEST_F(D5BPanel, StatusPollShowsLampsRatesAndSignalOnly)
{
    answerParams();
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    enter("edtSymbolrate", "6000");

    QByteArray status = d5bDeviceBlock();
    status[0] = '\x55';  // a byte without a control: Set sends it as last polled
    status[3] = 0;       // unlocked
    status[5] = 2;       // overflow
    status[32] = '\x40'; // 64 B/s
    device.clearScript();
    device.echoWith(kD5BGet, status);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->edtMaxOutRate->text() == QStringLiteral("0.000512"); }, 10000));
    EXPECT_EQ(panel->edtBitRate->text(), QStringLiteral("32"));
    EXPECT_EQ(panel->shpTSLock->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(panel->shpOverflow->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(shown("edtSymbolrate"), QStringLiteral("6000"));

    device.reply(kD5BInsertSet, kD5BInsertSet);
    device.reply(kD5BSet, kD5BSet);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD5BSet);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(quint8(sets[0][3]), 0x55);
}

TEST_F(D5BPanel, ScrambleTabHoldsTheScramblerPageOnThePanelsAddress)
{
    TfmD4FScrambler *page = panel->fmD4FScrambler1;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Owner, panel.get());
    // Card 0, output channel 1, type 0x5B, numbers as received: a little-endian rate of 38.5 Mbit/s.
    const QByteArray linkStatus("\x47\x5B\x22\x00\x01", 5);
    device.echoWith(linkStatus, QByteArray::fromHex("00000000" "00000000" "64960000") + QByteArray(20, '\0'));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->LinkPollPending(); }, 10000));
    EXPECT_TRUE(requestsStartingWith(linkStatus).empty()); // not while another page shows

    panel->PageControl1->setCurrentWidget(panel->tabScramble);
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page->PrgTree->topLevelItem(0)->text(0) == QStringLiteral("Input (38.5 Mbps)"); }, 10000));
    EXPECT_EQ(requestsStartingWith(linkStatus).size(), 1u);

    // The program list comes through the panel's callbacks.
    device.echoWith(QByteArray("\x47\x5B\x13\x00\x01", 5), QByteArray(1, '\0'));
    page->BuildProgramTree();
    EXPECT_EQ(requestsStartingWith(QByteArray("\x47\x5B\x13\x00\x01", 5)).size(), 1u);
}

TEST_F(D5BPanel, NitSendSuccessOnlyFromTheDevice)
{
    QToolButton *send = panel->fmQamNIT1->btnSend;
    panel->fmQamNIT1->cbReplaceNitTable->click(); // the operator's "replace NIT" enables sending
    ASSERT_TRUE(send->isEnabled());
    QTest::keyClicks(panel->fmQamNIT1->edtNetworkId, QStringLiteral("1")); // the operator types the NIT
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    QTest::mouseClick(send, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(device.lastRequest().startsWith(QByteArray("\x47\x04\x47", 3))); // packets follow the header
    EXPECT_TRUE(device.lastRequest().endsWith(QByteArray(7, '\0')));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send success"));

    // A reply from another address is no reply.
    device.clearScript();
    device.replyFrom(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2), QStringLiteral("127.0.0.2"));
    QTest::mouseClick(send, Qt::LeftButton);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send failure"));
}

// The NIT is composed for one unit: binding another forgets it (list and texts), and Send and Save
// wait until the operator types one, or loads a NIT file, for the unit bound now.
TEST_F(D5BPanel, NitComposedForOneUnitIsForgottenOnRebinding)
{
    TfmQamNIT *nit = panel->fmQamNIT1;
    nit->cbReplaceNitTable->click();
    const QString file = QDir::temp().filePath(QStringLiteral("d5b-nit-%1.bin").arg(QCoreApplication::applicationPid()));
    bool saveAsked = false;
    nit->chooseSaveFile = [&] {
        saveAsked = true;
        return file;
    };
    nit->chooseOpenFile = [&file] { return file; };
    // A's NIT: network 17, one cable row; saved to a file for A.
    nit->edtNetworkId->clear();
    QTest::keyClicks(nit->edtNetworkId, QStringLiteral("17"));
    nit->lvCable->appendRow(NitEntryRow{QStringLiteral("0x0001"), QStringLiteral("0x0002"), QStringLiteral("474"),
                                        QStringLiteral("6.875"), 3});
    QFile::remove(file);
    QTest::mouseClick(nit->btnSave, Qt::LeftButton);
    ASSERT_TRUE(QFile::exists(file));
    device.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
    QTest::mouseClick(nit->btnSend, Qt::LeftButton);
    ASSERT_EQ(device.requests().size(), 1u);
    const QByteArray sentToA = device.lastRequest();
    // The section's network ID follows the packet header, pointer field, table ID and length.
    const auto networkId = [](const QByteArray &datagram) { return Hex(datagram.mid(2 + 5 + 3, 2)); };
    ASSERT_EQ(networkId(sentToA), "00 11");

    struct Case {
        const char *name;
        std::function<void()> operatorDoes;
        const char *networkSentToB; // nullptr: nothing goes, and the panel says why
    };
    const Case cases[] = {
        {"nothing composed for B", [] {}, nullptr},
        {"B's network typed", [&] { QTest::keyClicks(nit->edtNetworkId, QStringLiteral("34")); }, "00 22"},
        {"the NIT file loaded for B", [&] { QTest::mouseClick(nit->btnRead, Qt::LeftButton); }, "00 11"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orvik::test::FakeDevice b;
        b.reply(QByteArray("\x47\x04", 2), QByteArray("\x47\x04", 2));
        panel->SetDevice(b.ip(), b.port());
        EXPECT_EQ(nit->lvCable->topLevelItemCount(), 0);
        EXPECT_TRUE(nit->edtNetworkId->text().isEmpty());
        c.operatorDoes();
        boxes.clear();
        device.clearRequests();
        QTest::mouseClick(nit->btnSend, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        if (!c.networkSentToB) {
            EXPECT_EQ(b.requestCount(), 0u);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Not read: NIT."))) << boxes.lastText().toStdString();
            saveAsked = false;
            QTest::mouseClick(nit->btnSave, Qt::LeftButton); // nor does A's NIT go to a file
            EXPECT_FALSE(saveAsked);
        } else {
            ASSERT_EQ(b.requestCount(), 1u);
            EXPECT_EQ(networkId(b.lastRequest()), c.networkSentToB);
            EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send success"));
        }
    }
    QFile::remove(file);
}

TEST_F(D5BPanel, DateAndTime)
{
    auto *date = panel->fmRegionAndDateTime1->dtpDate;
    auto *time = panel->fmRegionAndDateTime1->dtpTime;
    device.echoWith(kD5BDateGet, QByteArray::fromHex("1e2d0c0f 03 06 18 00"));
    device.reply(kD5BDateSet, kD5BDateSet);
    device.reply(kD5BOffsetsGet, kD5BNoMoreOffsets); // no countries
    QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
    EXPECT_EQ(date->date(), QDate(2024, 6, 15));
    EXPECT_EQ(time->time(), QTime(12, 45, 30));
    EXPECT_FALSE(requestsStartingWith(QByteArray("\x47\x5B\x2C", 3)).empty()); // the offset list, bound address

    date->setDate(QDate(2031, 12, 31));
    time->setTime(QTime(23, 59, 58));
    device.clearRequests();
    QTest::mouseClick(panel->btnTotSet, Qt::LeftButton);
    const auto sets = requestsStartingWith(kD5BDateSet);
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Hex(sets[0]), Hex(kD5BDateSet + QByteArray::fromHex("3a3b171f 00 0c 1f 00")));

    // An impossible date or no reply changes nothing and says so.
    for (const QByteArray &bad : {QByteArray::fromHex("00000000 00 0d 18 00"), QByteArray()}) {
        device.clearScript();
        if (!bad.isEmpty())
            device.echoWith(kD5BDateGet, bad);
        boxes.clear();
        device.clearRequests();
        QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
        EXPECT_EQ(date->date(), QDate(2031, 12, 31));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(requestsStartingWith(QByteArray("\x47\x5B\x2C", 3)).empty());
    }
}

// Bound to B after A was read, Set sends B only the clock and offset list B gave (or the operator
// set for B); else nothing, saying what was not read.
TEST_F(D5BPanel, DateAndTimeSetAfterRebindingSendsOnlyTheNewUnitsClockAndOffsets)
{
    auto *date = panel->fmRegionAndDateTime1->dtpDate;
    auto *time = panel->fmRegionAndDateTime1->dtpTime;
    device.echoWith(kD5BDateGet, QByteArray::fromHex("1e2d0c0f 03 06 18 00"));
    device.reply(kD5BOffsetsGet, kD5BNoMoreOffsets);
    QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
    ASSERT_EQ(date->date(), QDate(2024, 6, 15));

    const QByteArray bClock = QByteArray::fromHex("0e020b05 00 02 0b 00"); // 2011-02-05 11:02:14
    const QByteArray emptyList = kD5BOffsetsSet + QByteArray(3, '\0') + QByteArray(484, '\0');
    struct Case {
        const char *name;
        bool pressGet, clockRead, listRead;
        std::function<void()> operatorDoes;
        std::vector<QByteArray> sent; // to B; empty: nothing to either unit
        const char *notRead;
    };
    const Case cases[] = {
        {"B's reads fail", true, false, false, [] {}, {}, "date and time, local time offsets"},
        {"only B's clock was read", true, true, false, [] {}, {}, "local time offsets"},
        {"clock and list read from B", true, true, true, [] {}, {kD5BDateSet + bClock, emptyList}, nullptr},
        {"clock set for B, list not read", false, false, false,
         [&] { date->setDate(QDate(2030, 1, 2)); }, {}, "local time offsets"},
        // A list cleared on B's page is not a list B gave: clearing it would erase B's offsets.
        {"clock set and list cleared for B", false, false, false,
         [&] {
             date->setDate(QDate(2030, 1, 2));
             time->setTime(QTime(3, 4, 5));
             panel->fmLocal_time_offse_frame1->btnClear->click();
         },
         {}, "local time offsets"},
        {"clock set for B, list read from B and cleared", false, false, true,
         [&] {
             date->setDate(QDate(2030, 1, 2));
             time->setTime(QTime(3, 4, 5));
             panel->fmLocal_time_offse_frame1->btnNit1Get->click();
             panel->fmLocal_time_offse_frame1->btnClear->click();
         },
         {kD5BDateSet + QByteArray::fromHex("05 04 03 02 00 01 1e 00"), emptyList}, nullptr},
        {"clock set for B and its list read", false, false, true,
         [&] {
             panel->fmLocal_time_offse_frame1->btnNit1Get->click();
             date->setDate(QDate(2030, 1, 2));
             time->setTime(QTime(3, 4, 5));
         },
         {kD5BDateSet + QByteArray::fromHex("05 04 03 02 00 01 1e 00"), emptyList}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        orvik::test::FakeDevice b;
        b.reply(kD5BDateSet, kD5BDateSet);
        b.reply(kD5BOffsetsSet, kD5BOffsetsSet);
        if (c.clockRead)
            b.echoWith(kD5BDateGet, bClock);
        if (c.listRead)
            b.reply(kD5BOffsetsGet, kD5BNoMoreOffsets);
        panel->SetDevice(b.ip(), b.port());
        EXPECT_EQ(date->text(), QStringLiteral("not read"));
        EXPECT_EQ(panel->fmLocal_time_offse_frame1->lvNit->topLevelItemCount(), 0);
        if (c.pressGet)
            QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
        c.operatorDoes();
        device.clearRequests();
        b.clearRequests();
        boxes.clear();
        QTest::mouseClick(panel->btnTotSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        if (c.sent.empty()) {
            EXPECT_EQ(b.requestCount(), 0u);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().endsWith(QStringLiteral("Not read: %1.").arg(QLatin1String(c.notRead))))
                << boxes.lastText().toStdString();
        } else {
            ASSERT_EQ(b.requests().size(), c.sent.size());
            for (std::size_t i = 0; i < c.sent.size(); ++i)
                EXPECT_EQ(Hex(b.requests()[i]), Hex(c.sent[i])) << i;
        }
        panel->SetDevice(device.ip(), device.port());
    }
}

// The offsets frame's Set writes the list read from A to A; bound to B, whose clock answers but whose
// offset list ends short (a failed read), the Set sends nothing of A's list to either unit.
TEST_F(D5BPanel, OffsetListSetSendsNothingOfAListReadFromAnotherUnit)
{
    TCountryOffsetRecord india;
    std::memcpy(india.country_code.data(), "IND", 3);
    india.region_count = 1;
    india.regions[0] = TRegionOffsetEntry::make(1, 27, 330);
    const QByteArray listOfOne = QByteArray::fromHex("475b2c000001") + india.encode();
    const auto answer = [&](orvik::test::FakeDevice &unit, const QByteArray &offsets) {
        unit.echoWith(kD5BDateGet, QByteArray::fromHex("1e2d0c0f 03 06 18 00"));
        unit.reply(kD5BOffsetsGet, offsets);
        unit.onPrefix(kD5BOffsetsSet, [](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{orvik::test::FakeDatagram(request)};
        });
    };
    const auto readAndSet = [&](orvik::test::FakeDevice &unit) {
        QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
        unit.clearRequests();
        device.clearRequests();
        panel->fmLocal_time_offse_frame1->btnNit1Set->click();
        return unit.requests();
    };
    answer(device, listOfOne);
    const std::vector<QByteArray> onA = readAndSet(device);
    ASSERT_EQ(onA.size(), 1u) << "no positive control on A";
    EXPECT_EQ(Hex(onA[0]), Hex(QByteArray::fromHex("475b2d000001") + india.encode()));

    orvik::test::FakeDevice b(QStringLiteral("127.0.0.3"));
    answer(b, listOfOne.left(100));
    panel->SetDevice(b.ip(), b.port());
    boxes.clear();
    EXPECT_TRUE(readAndSet(b).empty());
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D5BPanel, ScramblerCallbacksAskTheGivenAddress)
{
    device.echoWith(QByteArray("\x47\x5B\x13\x00\x01", 5), QByteArray(1, '\x07'));
    EXPECT_EQ(TfmD5B::GetOutPrgCount(device.ip(), device.port(), 0, 1), std::optional<int>(7));
    EXPECT_EQ(TfmD5B::GetOutPrgCount(device.ip(), device.port(), 0, 2), std::nullopt); // silence

    QByteArray record(TfmD5B::kOutPrgRecordSize, '\0');
    for (int i = 0; i < record.size(); ++i)
        record[i] = char(i);
    device.echoWith(QByteArray("\x47\x5B\x14\x00\x01\x03", 6), record);
    device.echoWith(QByteArray("\x47\x5B\x14\x00\x01\x04", 6), record.left(20)); // short
    std::vector<std::uint8_t> out(TfmD5B::kOutPrgRecordSize, 0xEE);
    EXPECT_TRUE(TfmD5B::GetOutPrgRecord(device.ip(), device.port(), out.data(), 0, 1, 2));
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(out.data()), qsizetype(out.size())), record);
    std::vector<std::uint8_t> untouched(TfmD5B::kOutPrgRecordSize, 0xEE);
    EXPECT_FALSE(TfmD5B::GetOutPrgRecord(device.ip(), device.port(), untouched.data(), 0, 1, 3));
    EXPECT_EQ(untouched[0], 0xEE);
}

// Both Sets are writes of several datagrams, each waiting for its echo: jobs with the progress form.
// The unit does not answer a later datagram; Cancel sends nothing more and is told once.
TEST_F(D5BPanel, SetsAreJobsThatCancelEnds)
{
    answerParams();
    device.echoWith(kD5BDateGet, QByteArray::fromHex("1e2d0c0f 03 06 18 00"));
    device.reply(kD5BDateSet, kD5BDateSet);
    device.reply(kD5BOffsetsGet, kD5BNoMoreOffsets);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    QTest::mouseClick(panel->btnTotGet, Qt::LeftButton);
    struct Case {
        const char *name;
        QAbstractButton *button;
        QByteArray silentTo;
        const char *caption;
        std::vector<QByteArray> sent;
        const char *mayHold;
    };
    const Case cases[] = {
        {"parameters", panel->btnSet, kD5BSet, "Writing the parameters", {kD5BInsertSet, kD5BSet},
         "part of the parameters"},
        {"date, time and offsets", panel->btnTotSet, kD5BOffsetsSet, "Writing the date and time",
         {kD5BDateSet, kD5BOffsetsSet}, "part of the date, time and offsets"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearRequests();
        orvik::test::ExpectWriteJobCancelled(
            device, c.silentTo, [&] { QTest::mouseClick(c.button, Qt::LeftButton); }, QLatin1String(c.caption), c.sent,
            QLatin1String(c.mayHold));
    }
}
