#include "editors/frames/rate_chart.h"
#include "panels/base/t_main_interface.h"
#include "panels/da0/da0_transcoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCharts/QLineSeries>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;
using orvik::test::Hex;

namespace {

const QByteArray kDA0Get11("\x47\xA0\x11", 3);
const QByteArray kDA0Set12("\x47\xA0\x12", 3);
const QByteArray kDA0Get13("\x47\xA0\x13", 3);
const QByteArray kDA0Get17("\x47\xA0\x17", 3);
const QByteArray kDA0Get1A("\x47\xA0\x1A", 3);
const QByteArray kDA0Set1B("\x47\xA0\x1B", 3);
const QByteArray kDA0Get1C("\x47\xA0\x1C", 3);
const QByteArray kDA0Get47("\x47\xA0\x47", 3);
const QByteArray kDA0Set4C("\x47\xA0\x4C", 3);
const QByteArray kDA0Get4D("\x47\xA0\x4D", 3);

void DA0Put(QByteArray &block, int offset, int width, quint32 value)
{
    for (int i = 0; i < width; ++i)
        block[offset + i] = char(value >> (8 * i));
}

// HD hardware, three named audio tracks with track 2 selected, program 2 selected.
QByteArray DA0Params(int hardware = kD92HardwareHd)
{
    QByteArray b(kDA0ParamSize, '\0');
    b.replace(0, 4, QByteArray::fromHex("c0a80102"));
    b.replace(4, 4, QByteArray::fromHex("ef010101"));
    DA0Put(b, 8, 2, 1234);
    DA0Put(b, 10, 2, 5678);
    DA0Put(b, 14, 2, 2);
    b[33] = char(0x1A); // ES mode 1, low bits kept
    b[34] = 2;          // 720P
    b[35] = 1;
    b[49] = 1;
    b[50] = char(hardware);
    b[51] = 7;
    b[52] = 9;
    b[54] = 20;
    b[55] = char(0x32);
    b[60] = char(0x5A); // no control
    b[95] = char(0xB2);
    return b;
}

QByteArray DA0Rates()
{
    QByteArray b(kDA0RateSize, '\0');
    DA0Put(b, 0, 4, 1);
    DA0Put(b, 4, 4, 8000);
    DA0Put(b, 8, 4, 3);
    return b;
}

QByteArray DA0Network()
{
    QByteArray b(kDA0NetworkSize, '\0');
    DA0Put(b, 0, 4, 3500);
    DA0Put(b, 4, 4, 0xCAFEBABE); // no control
    b.replace(8, 4, QByteArray::fromHex("0a000005"));
    DA0Put(b, 12, 2, 0x1F);
    DA0Put(b, 14, 2, 0xABC);
    b.replace(16, 4, QByteArray::fromHex("ffffff00"));
    b.replace(20, 4, QByteArray::fromHex("0a000001"));
    return b;
}

QByteArray DA0Names()
{
    QByteArray names(kDA0AudioNamesSize, '\0');
    names.replace(1, 7, "English");
    names.replace(33, 6, "French");
    names.replace(65, 8, "  Music ");
    return names;
}

QByteArray DA0Entry(const QByteArray &name)
{
    QByteArray entry(kProgramListEntrySize, '\0');
    entry.replace(2, name.size(), name);
    return entry;
}

class DA0Panel : public orvik::test::SearchPanelFixture<TfmDA0>
{
protected:
    // Thirty programs in two list fragments of 1000 bytes, the second first.
    void scriptDevice(const QByteArray &params, int programs = 30) { scriptUnit(device, params, programs); }

    static void scriptUnit(FakeDevice &unit, const QByteArray &params, int programs = 30)
    {
        unit.echoWith(kDA0Get11, params);
        unit.echoWith(kDA0Get4D, DA0Rates());
        unit.echoWith(kDA0Get1A, DA0Network());
        unit.echoWith(kDA0Get47, DA0Names());
        QByteArray data;
        for (int j = 0; j < programs; ++j)
            data += DA0Entry(j == 1 ? QByteArray("   ") : "Prog" + QByteArray::number(j + 1));
        const QByteArray head("\x47\xA0\x13\x01", 4);
        unit.replyMany(kDA0Get13, {head + char(2) + char(2) + data.mid(1000), head + char(1) + char(2) + data.left(1000)});
        for (const QByteArray &write : {kDA0Set12, kDA0Set1B, kDA0Set4C})
            unit.reply(write, write);
    }

    void Get(const QByteArray &params = DA0Params())
    {
        scriptDevice(params);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearRequests();
    }
};

} // namespace

TEST_F(DA0Panel, GetFillsControlsListsAndNetwork)
{
    Get();
    EXPECT_EQ(control<TIPEdit>("ipsrc_ip")->GetIP(), 0xC0A80102u);
    EXPECT_EQ(text("edtdest_port"), QStringLiteral("5678"));
    EXPECT_TRUE(control<QWidget>("ipdest_ip")->isEnabled());
    EXPECT_EQ(text("cbsrc_interface"), QStringLiteral("ASI2"));
    EXPECT_EQ(text("cbresolution"), QStringLiteral("720P"));
    EXPECT_EQ(text("cbAudioESMode"), QStringLiteral("left Channel"));
    EXPECT_EQ(panel.scbvolume->GetPosition(), 20);
    // Three named tracks, the third selected.
    ASSERT_EQ(panel.cbaudioSelect->count(), 3);
    EXPECT_EQ(panel.cbaudioSelect->itemText(0), QStringLiteral("1 English"));
    EXPECT_EQ(panel.cbaudioSelect->currentText(), QStringLiteral("3 Music"));
    // The program list from its fragments; a blank name shows the index alone.
    ASSERT_EQ(panel.cbav_seq->count(), 30);
    EXPECT_EQ(panel.cbav_seq->itemText(0), QStringLiteral("1 Prog1"));
    EXPECT_EQ(panel.cbav_seq->itemText(29), QStringLiteral("30 Prog30"));
    EXPECT_EQ(panel.cbav_seq->itemText(1), QStringLiteral("1"));
    EXPECT_EQ(panel.cbav_seq->currentData().toInt(), 2);
    // Rates and network.
    EXPECT_EQ(text("rgBitrateCtrlMode"), QStringLiteral("VBR"));
    EXPECT_EQ(panel.scbVideo_stream->GetPosition(), 8000);
    EXPECT_EQ(text("cbAudioBitRate"), QStringLiteral("128Kbps"));
    EXPECT_EQ(text("edtOutputBitrate"), QStringLiteral("3.5"));
    EXPECT_EQ(text("edtTransport_stream_id"), QStringLiteral("1F"));
    EXPECT_EQ(text("edtOriginal_network_id"), QStringLiteral("ABC"));
    EXPECT_EQ(control<TIPEdit>("ipMask")->GetIP(), 0xFFFFFF00u);
}

TEST_F(DA0Panel, HardwareTypeChoosesResolutionsAndVolumeRange)
{
    struct Case {
        int hardware;
        int resolutions;
        int byte;
        const char *shown;
        int volumeMax;
    };
    // Another type has no list of its own: the list is empty, and the range stays as it was.
    for (const Case &c : {Case{0, 0, 5, "", 25}, Case{kD92HardwareSd, 8, 12, "AUTO", 64},
                          Case{kD92HardwareHd, 7, 3, "576P", 25}, Case{5, 0, 3, "", 25}}) {
        SCOPED_TRACE(c.hardware);
        device.clearScript();
        QByteArray params = DA0Params(c.hardware);
        params[34] = char(c.byte);
        Get(params);
        EXPECT_EQ(panel.cbresolution->count(), c.resolutions);
        EXPECT_EQ(panel.cbresolution->currentText(), QLatin1String(c.shown));
        EXPECT_EQ(panel.scbvolume->GetMax(), c.volumeMax);
    }
}

// A value read that its list does not hold shows no row, and a Set with nothing edited sends it back
// as read: the list's first row never stands in for it.
TEST_F(DA0Panel, AValueReadThatNoRowHoldsGoesBackAsRead)
{
    const struct {
        const char *name;
        int offset;
        char byte;
        QComboBox *TfmDA0::*list;
    } cases[] = {
        {"resolution", 34, char(0xEE), &TfmDA0::cbresolution},
        {"ES mode", 33, char(0x7A), &TfmDA0::cbAudioESMode},
        {"audio track", 55, char(0x35), &TfmDA0::cbaudioSelect}, // track 6 of three
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        QByteArray params = DA0Params();
        params[c.offset] = c.byte;
        Get(params);
        EXPECT_EQ((panel.*c.list)->currentIndex(), -1);
        EXPECT_EQ((panel.*c.list)->currentText(), QString());
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        ASSERT_EQ(sent(kDA0Set12).size(), 1u);
        EXPECT_EQ(Hex(sent(kDA0Set12)[0]), Hex(params));
        device.clearRequests();
    }
}

// The resolution list is the bound unit's: after rebinding to a unit whose hardware type has no
// list, nothing of the list read before shows, and Set sends the second unit's byte as it read it.
TEST_F(DA0Panel, AUnitWithoutAResolutionListShowsNoneOfTheUnitReadBefore)
{
    Get(); // an HD unit, 720P
    ASSERT_EQ(panel.cbresolution->currentText(), QStringLiteral("720P"));
    FakeDevice unitB;
    QByteArray paramsB = DA0Params(5);
    paramsB[34] = 2; // 720P on the HD list
    scriptUnit(unitB, paramsB);
    panel.SetDevice(unitB.ip(), unitB.port());
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(panel.cbresolution->count(), 0);
    EXPECT_EQ(panel.cbresolution->currentText(), QString());
    unitB.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    std::vector<QByteArray> writes;
    for (const QByteArray &r : unitB.requests())
        if (r.startsWith(kDA0Set12))
            writes.push_back(r.mid(3));
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Hex(writes[0]), Hex(paramsB));
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(DA0Panel, SetSendsKeptBlocksWithOnlyEditedFieldsThenReadsAgain)
{
    // Before any Get, Set says so and sends nothing.
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    Get();
    control<QLineEdit>("edtsrc_port")->setText(QStringLiteral("4000"));
    panel.cbaudioSelect->setCurrentIndex(1);
    panel.cbAudioESMode->setCurrentIndex(2);
    panel.cbresolution->setCurrentIndex(0);
    control<QLineEdit>("edtOutputBitrate")->setText(QStringLiteral("2.25"));
    control<QLineEdit>("edtTransport_stream_id")->setText(QStringLiteral("0x2b"));
    panel.scbVideo_stream->SetPosition(9000);
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);

    QByteArray params = DA0Params();
    DA0Put(params, 8, 2, 4000);
    params[33] = char(0x2A);
    params[34] = 0;
    params[55] = char(0x31);
    ASSERT_EQ(sent(kDA0Set12).size(), 1u);
    EXPECT_EQ(Hex(sent(kDA0Set12)[0]), Hex(params));
    QByteArray rates = DA0Rates();
    DA0Put(rates, 4, 4, 9000);
    EXPECT_EQ(Hex(sent(kDA0Set4C).at(0)), Hex(rates));
    QByteArray network = DA0Network();
    DA0Put(network, 0, 4, 2250);
    DA0Put(network, 12, 2, 0x2B);
    EXPECT_EQ(Hex(sent(kDA0Set1B).at(0)), Hex(network));
    EXPECT_FALSE(sent(kDA0Get11).empty()); // read again
    EXPECT_TRUE(reports.rows.isEmpty());

    // A value past its field is refused before the first datagram.
    device.clearRequests();
    control<QLineEdit>("edtOriginal_network_id")->setText(QStringLiteral("12345"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
}

// Two panels of the kind, each bound to a unit of its own: what one reads stays its own, and the
// other's Set writes its unit's blocks (the bytes no control shows included).
TEST_F(DA0Panel, ASetWritesNothingThatAnotherPanelOfTheKindRead)
{
    Get();
    FakeDevice otherUnit;
    QByteArray otherParams = DA0Params();
    otherParams[95] = char(0xA5); // shown by no control
    otherUnit.echoWith(kDA0Get11, otherParams);
    otherUnit.echoWith(kDA0Get4D, DA0Rates());
    otherUnit.echoWith(kDA0Get1A, DA0Network());
    otherUnit.echoWith(kDA0Get47, DA0Names());
    TfmDA0 other;
    other.SetDevice(otherUnit.ip(), otherUnit.port());
    other.InitUI();
    QTest::mouseClick(other.btnGet, Qt::LeftButton);
    ASSERT_EQ(other.keptParams(), otherParams);

    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(sent(kDA0Set12).size(), 1u);
    EXPECT_EQ(Hex(sent(kDA0Set12)[0]), Hex(DA0Params()));
}

TEST_F(DA0Panel, SelectedProgramAndTrackGoBackAsReadUnlessChosen)
{
    // A stored program 40 with a list of thirty: back as 40 unless the operator picks one.
    QByteArray params = DA0Params();
    DA0Put(params, 14, 2, 40);
    Get(params);
    EXPECT_EQ(panel.cbav_seq->currentIndex(), -1);
    panel.cbaudioSelect->setCurrentIndex(-1);
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(sent(kDA0Set12).size(), 1u);
    EXPECT_EQ(Hex(sent(kDA0Set12)[0]), Hex(params)); // byte 55 as read too

    device.clearRequests();
    panel.cbav_seq->setCurrentIndex(2);
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    DA0Put(params, 14, 2, 3);
    EXPECT_EQ(Hex(sent(kDA0Set12).at(0)), Hex(params));
}

// A Get that read the blocks ends the panel's line that it has not read the unit since it was selected.
TEST_F(DA0Panel, GetEndsTheNotReadLine)
{
    ASSERT_FALSE(panel.ReadStateLabel()->isHidden());
    Get();
    EXPECT_TRUE(panel.ReadStateLabel()->isHidden()) << panel.ReadStateLabel()->text().toStdString();
}

TEST_F(DA0Panel, FailedReadsChangeNothingAndSilentWritesAreReported)
{
    Get();
    // A silent rate read: nothing shown, nothing kept.
    device.clearScript();
    QByteArray other = DA0Params();
    DA0Put(other, 8, 2, 999);
    device.echoWith(kDA0Get11, other);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
    EXPECT_EQ(Hex(panel.keptParams()), Hex(DA0Params()));
    // A short network reply leaves the network controls.
    scriptDevice(other);
    device.echoWith(kDA0Get1A, DA0Network().left(20).replace(0, 4, QByteArray("\x10\x27\0\0", 4)));
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("999"));
    EXPECT_EQ(text("edtOutputBitrate"), QStringLiteral("3.5"));
    // A program list that does not come whole empties the selection.
    device.silence(kDA0Get13);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(panel.cbav_seq->count(), 0);

    // Writes nobody confirms: the write stops at the first, and one report row for the press names
    // it and what was not sent.
    device.clearScript();
    device.clearRequests();
    reports.rows.clear();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: parameters, bit rates"))) << reports.rows[0].toStdString();
    EXPECT_EQ(sent(kDA0Set12).size(), 0u);
}

TEST_F(DA0Panel, ResetAndSearchChangeOnlyTheirCounter)
{
    for (const auto &[button, offset] : {std::pair{panel.btnreset, kTranscoderResetCounterOffset},
                                         std::pair{panel.btnsearch, kTranscoderSearchCounterOffset}}) {
        SCOPED_TRACE(offset);
        device.clearScript();
        QByteArray read = DA0Params();
        read[offset] = char(0xFF);
        Get(read);
        device.echoWith(kDA0Get17, QByteArray("\x04", 1) + QByteArray(14, '\0'));
        QTest::mouseClick(button, Qt::LeftButton);
        QByteArray expected = read;
        expected[offset] = 0; // wraps
        ASSERT_EQ(sent(kDA0Set12).size(), 1u);
        EXPECT_EQ(Hex(sent(kDA0Set12)[0]), Hex(expected));
        EXPECT_EQ(Hex(sent(kDA0Set4C).at(0)), Hex(DA0Rates()));
        EXPECT_EQ(Hex(panel.keptParams()), Hex(read)); // read again
    }
}

TEST_F(DA0Panel, SearchReportsTotalAndAStuckDeviceEndsAfterFifteenSeconds)
{
    Get();
    scriptDevice(DA0Params());
    QByteArray done(kSearchStatusSize, '\0');
    done[0] = 3;
    done[4] = 5;
    device.echoWith(kDA0Get17, done);
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Total: 5 Program")});

    boxes.clear();
    QByteArray busy(kSearchStatusSize, '\0');
    busy[0] = 1;
    device.echoWith(kDA0Get17, busy);
    const qint64 start = now;
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_GE(now - start, kSearchTimeoutMs);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(panel.shpLine->isHidden());
    for (auto *shape : panel.shpSearchState)
        EXPECT_TRUE(shape->isHidden());
    EXPECT_TRUE(panel.btnsearch->isEnabled());
}

TEST_F(DA0Panel, StatusLampsAndTheMonitorWindow)
{
    QByteArray status(kDA0StatusSize, '\0');
    DA0Put(status, 0, 4, 12);
    DA0Put(status, 4, 4, 4500);
    status[8] = 1;
    status[10] = 1;
    status[12] = 2;
    device.echoWith(kDA0Get1C, status);
    // One poll, waited for: the status is read off the window's thread.
    const auto poll = [&] {
        panel.PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.statusBusy(); }, 5000));
    };
    poll();
    EXPECT_EQ(control<TYesNoShape>("shaASI1")->brushColor(), QColor(Qt::green));
    EXPECT_EQ(control<TYesNoShape>("shaASI2")->brushColor(), QColor(Qt::red));
    EXPECT_EQ(control<TYesNoShape>("shaEncoder")->brushColor(), QColor(Qt::green));
    EXPECT_EQ(control<TYesNoShape>("shaAlarm")->brushColor(), QColor(Qt::red));
    EXPECT_EQ(panel.lblPrg_count->text(), QStringLiteral("Program Count:12"));
    EXPECT_EQ(panel.lblEffective_bitrate->text(), QStringLiteral("Effective Bitrate:4.5Mbps"));

    // The chart moves only while its page shows, and starts afresh each time the page shows.
    const auto points = [this] { return panel.Chart1->series(0)->points(); };
    panel.tabs->setCurrentWidget(panel.tabMonitor);
    ASSERT_EQ(points().size(), 25);
    poll();
    poll();
    ASSERT_EQ(points().size(), 25);
    EXPECT_DOUBLE_EQ(points().last().y(), 4.5);
    EXPECT_DOUBLE_EQ(points().at(22).y(), -100);
    EXPECT_DOUBLE_EQ(points().last().x(), points().at(23).x() + 1);
    panel.tabs->setCurrentWidget(panel.tabParams);
    poll();
    EXPECT_DOUBLE_EQ(points().at(22).y(), -100);
    panel.tabs->setCurrentWidget(panel.tabMonitor);
    EXPECT_DOUBLE_EQ(points().last().y(), -100);

    // A silent device: zero counts and red lamps.
    device.clearScript();
    poll();
    EXPECT_EQ(control<TYesNoShape>("shaASI1")->brushColor(), QColor(Qt::red));
    EXPECT_EQ(panel.lblPrg_count->text(), QStringLiteral("Program Count:0"));
}
