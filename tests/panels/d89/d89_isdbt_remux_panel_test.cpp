#include "editors/nit/local_time_offset_frame.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/tfm_region_and_date_time.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/core/d89_blocks.h"
#include "panels/core/d89_nit.h"
#include "panels/core/d89_programs.h"
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "panels/d89/d89_mux_page.h"
#include "panels/d89/d89_nit_frame.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/radio_group.h"

#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTimeEdit>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::Hex;
using orvik::test::PanelBytes;

namespace {

QByteArray D89Req(std::initializer_list<int> tail)
{
    return PanelBytes({0x47, 0x89}) + PanelBytes(tail);
}

// Out1: 8k (mode 3), guard 1/8, partial reception, layers A 1 seg 64QAM 3/4 code 2, B 12 segs
// 16QAM 2/3 code 1, C none; carried bytes 0xA5, 0x11.., 0xC3.. Out2: 4k (mode 2), layer A 13 segs.
QByteArray D89OutBlock(int output)
{
    QByteArray b(kD89OutParamsSize, char(0xC3));
    b[0] = char(0xA5);
    b.replace(3, 5, QByteArray(5, '\x11'));
    b.replace(9, 3, QByteArray(3, '\x22'));
    if (output == 0) {
        b[1] = 3;
        b[2] = 2;
        b[8] = 1;
        b.replace(12, 12, PanelBytes({3, 2, 2, 1, 2, 1, 1, 12, 1, 0, 0, 0}));
    } else {
        b[1] = 2;
        b[2] = 0;
        b[8] = 0;
        b.replace(12, 12, PanelBytes({1, 4, 3, 13, 0, 0, 0, 0, 0, 0, 0, 0}));
    }
    return b;
}

QByteArray D89TsIdBlock(int output)
{
    return output == 0 ? PanelBytes({0x34, 0x12, 0x01, 0x7F, 2, 0xE1, 0xE2, 0xE3})
                       : PanelBytes({0xCD, 0xAB, 0x02, 0x00, 0, 0, 0, 0});
}

QByteArray D89SiBlock(int output)
{
    return output == 0 ? PanelBytes({2, 255, 1, 3, 0, 255, 0xF1, 0xF2}) : PanelBytes({0, 0, 0, 0, 0, 0, 0, 0});
}

// PMT05 of Out1 on layer B, PMT01 on A, PMT40 on C.
QByteArray D89PmtTable(int output)
{
    QByteArray t(kD89PmtCount, '\0');
    if (output == 0) {
        t[0] = 1;
        t[4] = 2;
        t[39] = 3;
    }
    return t;
}

QByteArray D89StatusWithVersion(int minor)
{
    TDevStatusReply status;
    status.versionMinor = std::uint16_t(minor);
    const auto bytes = status.encode();
    return PanelBytes({0x47, 0x0F}) + QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

class D89Panel : public orvik::test::PanelFixture<TfmD89>
{
protected:
    void SetUp() override { makePanel(&CreateTfmD89); }

    // A device that answers every Parameters read with the blocks above and echoes every write.
    void scriptParameters() { scriptParameters(device, PanelBytes({1, 1, 0x5A, 0x5B})); }
    static void scriptParameters(FakeDevice &unit, const QByteArray &common)
    {
        for (int out = 0; out < kD89Outputs; ++out) {
            unit.echoWith(D89Req({0x30, out}), D89OutBlock(out));
            unit.echoWith(D89Req({0x09, out, 0x00}), D89TsIdBlock(out));
            unit.echoWith(D89Req({0x0C, 0x00, out}), D89SiBlock(out));
            unit.echoWith(D89Req({0x34, out}), D89PmtTable(out));
            for (const QByteArray &write : {D89Req({0x31, out}), D89Req({0x09, out, 0x01}), D89Req({0x0C, 0x01, out}),
                                            D89Req({0x35, out})})
                unit.reply(write, write);
        }
        unit.echoWith(D89Req({0x32}), common);
        unit.reply(D89Req({0x33}), D89Req({0x33}));
    }

    // Out1 with `sites` sites (site i: equipment id 0x100 + i), Out2 with none.
    void scriptSites(int sites)
    {
        device.onPrefix(D89Req({0x0D}), [sites](const QByteArray &request) {
            const int count = request[3] == 0 ? sites : 0;
            const int index = std::uint8_t(request[5]);
            QByteArray site(kD89SfnSiteSize, '\0');
            site[0] = char(index);
            site[1] = 1;
            return std::vector<FakeDatagram>{{request.left(9) + PanelBytes({count, 0, 0, 0}) + site}};
        });
        // Newer rules are tried first: the common records before the site rule above.
        for (int out = 0; out < kD89Outputs; ++out)
            device.echoWith(D89Req({0x0D, out, 0x00}), PanelBytes({0, 0, 0, 0, 0x10, 0x27, 0, 0}));
        device.reply(D89Req({0x0E}), D89Req({0x0E}));
    }
    std::string shownText(const char *name) const { return shown(name).toStdString(); }
    QCheckBox *pmt(int output, int row, int layer) const { return panel->pmtBoxes[output][row][layer]; }
    std::string pmtRow(int output, int row) const
    {
        std::string s;
        for (int layer = 0; layer < TfmD89::kLayers; ++layer)
            s += pmt(output, row, layer)->isChecked() ? '1' : '0';
        return s;
    }
    int radioValue(const char *name) const
    {
        auto *group = panel->findChild<RadioGroup *>(QLatin1String(name));
        return group && group->itemIndex() >= 0 ? group->itemValue(group->itemIndex()) : -1;
    }
};

// ---- Parameters Get and Set ---------------------------------------------------------------------

TEST_F(D89Panel, GetReadsInOrderAndFillsEveryPage)
{
    scriptParameters();
    EXPECT_FALSE(panel->btnSet->isEnabled());
    panel->btnGet->click();

    std::vector<QByteArray> sent;
    for (const QByteArray &request : device.requests())
        sent.push_back(request);
    const std::vector<QByteArray> expected{D89Req({0x30, 0}),       D89Req({0x30, 1}),       D89Req({0x32}),
                                           D89Req({0x09, 0, 0}),    D89Req({0x09, 1, 0}),    D89Req({0x0C, 0, 0}),
                                           D89Req({0x0C, 0, 1}),    D89Req({0x34, 0}),       D89Req({0x34, 1})};
    ASSERT_EQ(sent.size(), expected.size());
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(Hex(sent[i]), Hex(expected[i])) << i;

    EXPECT_EQ(shownText("cbchTransMode_out1"), "8k(mode 3)");
    EXPECT_EQ(shownText("cbCurrent_guard_interval_out1"), "1/8");
    EXPECT_EQ(shownText("chkPartialReception_out1"), "1");
    EXPECT_EQ(shownText("cbLayerAModulation_out1"), "64QAM");
    EXPECT_EQ(shownText("cbLayerACodeRate_out1"), "3/4");
    EXPECT_EQ(shownText("cbLayerAInterleave_out1"), "2");  // code 2 in mode 3
    EXPECT_EQ(shownText("cbLayerBInterleave_out1"), "1");  // code 1 in mode 3
    EXPECT_EQ(shownText("cbLayerBSegments_out1"), "12");
    EXPECT_EQ(shownText("editSegNumberTotal_out1"), "13");
    EXPECT_EQ(shownText("cbchTransMode_out2"), "4k(mode 2)");
    EXPECT_EQ(shownText("cbLayerACodeRate_out2"), "7/8");
    EXPECT_EQ(shownText("cbLayerAInterleave_out2"), "8");  // code 3 in mode 2
    EXPECT_EQ(shownText("cbRefenceClock"), "external");
    EXPECT_EQ(shownText("cbchBackupSetting"), "Normal");
    EXPECT_EQ(shownText("edtCh00_transport_stream_id"), "1234");
    EXPECT_EQ(shownText("edtCh00_original_network_id"), "7F01");
    EXPECT_EQ(shownText("cbCh00_bandwidth"), "8M");
    EXPECT_EQ(shownText("edtCh01_transport_stream_id"), "ABCD");
    EXPECT_EQ(radioValue("rgCh00_chPAT"), 2);
    EXPECT_EQ(radioValue("rgCh00_chCAT"), 255);
    EXPECT_EQ(radioValue("rgCh00_chSDT"), 3);
    EXPECT_EQ(pmtRow(0, 0), "100");
    EXPECT_EQ(pmtRow(0, 4), "010");
    EXPECT_EQ(pmtRow(0, 39), "001");
    EXPECT_EQ(pmtRow(1, 4), "000");
    EXPECT_TRUE(panel->btnSet->isEnabled());

    // What was read belongs to that device: bound to another, Set waits for its own Get.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->btnSet->isEnabled());
}

TEST_F(D89Panel, ControlsAreFilledOnlyWhenTheLastTableLayerReadSucceeded)
{
    scriptParameters();
    device.silence(D89Req({0x0C, 0x00, 0x01}));
    panel->btnGet->click();
    // The blocks before it were taken, but nothing was shown, and Set stays off: Out2's table
    // layers were never read.
    EXPECT_EQ(panel->outParams(0), D89OutBlock(0));
    EXPECT_EQ(shownText("cbchTransMode_out1"), "2k(mode 1)");
    EXPECT_EQ(shownText("edtCh00_transport_stream_id"), "");
    EXPECT_FALSE(panel->btnSet->isEnabled());
    // The PMT tables are read and shown all the same.
    EXPECT_EQ(pmtRow(0, 4), "010");
}

TEST_F(D89Panel, ASilentDeviceChangesNoControlAndLeavesSetOff)
{
    enter("edtCh00_transport_stream_id", "42");
    enter("cbLayerAModulation_out1", "QPSK");
    pmt(0, 7, 2)->click();
    panel->btnGet->click();
    EXPECT_EQ(device.requestCount(), 9u);
    EXPECT_EQ(shownText("edtCh00_transport_stream_id"), "42");
    EXPECT_EQ(shownText("cbLayerAModulation_out1"), "QPSK");
    EXPECT_EQ(pmtRow(0, 7), "001");
    EXPECT_FALSE(panel->btnSet->isEnabled());
}

// Get reads seven blocks and two PMT tables, each waiting for its answer: a job with the progress
// form, whose Cancel ends it at once: nothing more is sent, the controls keep what was read before,
// Set stays on, and the Cancel is told once, naming the unit.
TEST_F(D89Panel, GetIsAJobThatCancelEnds)
{
    scriptParameters();
    panel->btnGet->click();
    ASSERT_TRUE(panel->btnSet->isEnabled());
    device.clearScript();
    device.clearRequests();
    test::ReportRecorder reports;
    const test::JobCancelled seen = test::PressAndCancelTheJob(device, [&] { panel->btnGet->click(); });
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_LT(device.requestCount(), 9u);
    EXPECT_EQ(shownText("cbchTransMode_out1"), "8k(mode 3)");
    EXPECT_EQ(pmtRow(0, 4), "010");
    EXPECT_TRUE(panel->btnSet->isEnabled());
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

TEST_F(D89Panel, SetWritesEveryBlockInOrderToTheBoundPortThenReadsAgain)
{
    scriptParameters();
    panel->btnGet->click();
    ASSERT_TRUE(panel->btnSet->isEnabled());
    enter("cbLayerCSegments_out1", "3");
    enter("edtCh01_original_network_id", "fffe");
    enter("cbchBackupSetting", "Backup");
    pmt(1, 4, 2)->click();
    device.clearRequests();
    panel->btnSet->click();

    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 9u + 9u); // the writes, then a whole Get
    QByteArray out1 = D89OutBlock(0);
    out1[23] = 3; // layer C segments; every other byte as read
    QByteArray pmt2(kD89PmtCount, '\0');
    pmt2[4] = 3;
    const std::vector<QByteArray> expected{
        D89Req({0x31, 0}) + out1,
        D89Req({0x31, 1}) + D89OutBlock(1),
        D89Req({0x33}) + PanelBytes({1, 0, 0x5A, 0x5B}),
        D89Req({0x09, 0, 1}) + D89TsIdBlock(0),
        D89Req({0x09, 1, 1}) + PanelBytes({0xCD, 0xAB, 0xFE, 0xFF, 0, 0, 0, 0}),
        D89Req({0x0C, 1, 0}) + D89SiBlock(0),
        D89Req({0x0C, 1, 1}) + D89SiBlock(1),
        D89Req({0x35, 0}) + D89PmtTable(0),
        D89Req({0x35, 1}) + pmt2,
        D89Req({0x30, 0}),
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(Hex(sent[i]), Hex(expected[i])) << i;
}

TEST_F(D89Panel, SetRefusesAnIdPastSixteenBitsBeforeSendingAnything)
{
    scriptParameters();
    panel->btnGet->click();
    enter("edtCh00_transport_stream_id", "10000");
    device.clearRequests();
    panel->btnSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(panel->outParams(0), D89OutBlock(0));
}

// ---- Version check ------------------------------------------------------------------------------

TEST_F(D89Panel, VersionCodeDecidesTheBackupSettingOnlyWhenItChanges)
{
    device.reply(PanelBytes({0x47, 0x0F}), D89StatusWithVersion(6));
    panel->UpdateBackupVisibility();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->cbchBackupSetting->isHidden(); }));
    EXPECT_TRUE(panel->lblchBackupSetting->isHidden());

    device.reply(PanelBytes({0x47, 0x0F}), D89StatusWithVersion(7));
    panel->PollStatus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->cbchBackupSetting->isHidden(); }));
    EXPECT_FALSE(panel->lblchBackupSetting->isHidden());

    // The same code again: the controls are left as they are.
    panel->cbchBackupSetting->hide();
    const size_t asked = device.requestCount();
    panel->PollStatus();
    ASSERT_TRUE(device.waitForRequests(asked + 1));
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_TRUE(panel->cbchBackupSetting->isHidden());
}

// ---- Out and PMT pages --------------------------------------------------------------------------

TEST_F(D89Panel, SegmentTotalIsRedUnlessItIsThirteen)
{
    struct Case {
        const char *a, *b, *c, *total;
        bool red;
    };
    const QColor window = QApplication::palette().color(QPalette::Base);
    for (const Case &k : {Case{"1", "12", "0", "13", false}, Case{"13", "1", "0", "14", true}}) {
        SCOPED_TRACE(k.total);
        enter("cbLayerASegments_out2", k.a);
        enter("cbLayerBSegments_out2", k.b);
        enter("cbLayerCSegments_out2", k.c);
        EXPECT_EQ(shownText("editSegNumberTotal_out2"), k.total);
        const QColor expected = k.red ? QColor(Qt::red) : window;
        EXPECT_EQ(panel->segmentTotals[1]->palette().color(QPalette::Base), expected);
        for (QComboBox *list : panel->segmentLists[1])
            EXPECT_EQ(list->palette().color(QPalette::Base), expected);
    }
}

TEST_F(D89Panel, ChangingTheModeKeepsEachInterleavePosition)
{
    enter("cbchTransMode_out1", "4k(mode 2)");
    panel->interleaveLists[0][0]->setCurrentIndex(2);
    panel->interleaveLists[0][2]->setCurrentIndex(3);
    EXPECT_EQ(shownText("cbLayerAInterleave_out1"), "4");
    enter("cbchTransMode_out1", "8k(mode 3)");
    EXPECT_EQ(panel->interleaveLists[0][0]->currentIndex(), 2);
    EXPECT_EQ(shownText("cbLayerAInterleave_out1"), "2");
    EXPECT_EQ(shownText("cbLayerCInterleave_out1"), "4");
    EXPECT_EQ(shownText("cbLayerAInterleave_out2"), "0"); // the other output is not touched
}

TEST_F(D89Panel, CheckingAPmtLayerClearsTheOtherLayersOfThatRowOnly)
{
    for (int row : {3, 4, 5})
        for (int layer : {0, 2})
            pmt(0, row, layer)->setChecked(true);
    pmt(0, 4, 1)->click();
    EXPECT_EQ(pmtRow(0, 4), "010");
    EXPECT_EQ(pmtRow(0, 3), "101");
    EXPECT_EQ(pmtRow(0, 5), "101");
    EXPECT_EQ(pmt(0, 4, 1)->property("tag").toInt(), 4);
}

// ---- Table speeds -------------------------------------------------------------------------------

// Get reads twelve speeds, each waiting for its answer: a job with the progress form, whose Cancel
// ends it at once: nothing more is sent, every edit keeps its value and the Cancel is told once.
TEST_F(D89Panel, TableSpeedsGetIsAJobThatCancelEnds)
{
    device.silence(D89Req({0x22}));
    panel->speedEdits[0][0]->setValue(77);
    test::ReportRecorder reports;
    {
        test::CancelJobOnceFormShows cancel(device);
        panel->btnSpeedGet->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    EXPECT_LT(requestsStartingWith(D89Req({0x22})).size(), 12u);
    EXPECT_EQ(panel->speedEdits[0][0]->value(), 77);
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

TEST_F(D89Panel, TableSpeedsGetEachValueAndSetEachEdit)
{
    device.onPrefix(D89Req({0x22}), [](const QByteArray &request) {
        const int value = 10 * int(request[3]) + int(request[4]) + 1; // out, table
        return std::vector<FakeDatagram>{{request + PanelBytes({value, 0, 0, 0})}};
    });
    device.silence(D89Req({0x22, 1, 5})); // Out2's TOT/TDT speed does not answer
    panel->speedEdits[1][5]->setValue(77);
    panel->btnSpeedGet->click();
    EXPECT_EQ(panel->speedEdits[0][0]->value(), 1);
    EXPECT_EQ(panel->speedEdits[1][2]->value(), 13);
    EXPECT_EQ(panel->speedEdits[1][5]->value(), 77);
    const auto reads = requestsStartingWith(D89Req({0x22}));
    ASSERT_EQ(reads.size(), 12u);
    EXPECT_EQ(Hex(reads[1]), Hex(D89Req({0x22, 1, 0})));

    // Only the speeds read go back: the typed speed of the silent one is not the device's.
    device.clearRequests();
    device.reply(D89Req({0x23}), D89Req({0x23}));
    panel->btnSpeedSet->click();
    const auto writes = requestsStartingWith(D89Req({0x23}));
    ASSERT_EQ(writes.size(), 11u);
    EXPECT_EQ(Hex(writes[9]), Hex(D89Req({0x23, 1, 4, 15, 0, 0, 0})));
    EXPECT_EQ(Hex(writes[10]), Hex(D89Req({0x23, 0, 5, 6, 0, 0, 0})));

    // Speeds the edits cannot hold (0, 5000) show at their nearest end and go back as read; a speed
    // the operator moves goes as moved.
    device.clearScript();
    device.onPrefix(D89Req({0x22}), [](const QByteArray &request) {
        const int value = request[4] == 0 ? 0 : request[4] == 1 ? 5000 : 20;
        return std::vector<FakeDatagram>{{request + PanelBytes({value & 0xFF, value >> 8, 0, 0})}};
    });
    panel->btnSpeedGet->click();
    EXPECT_EQ(panel->speedEdits[0][0]->value(), 1);
    EXPECT_EQ(panel->speedEdits[0][1]->value(), 3000);
    panel->speedEdits[1][2]->setValue(21);
    device.clearRequests();
    device.reply(D89Req({0x23}), D89Req({0x23}));
    panel->btnSpeedSet->click();
    const auto asRead = requestsStartingWith(D89Req({0x23}));
    ASSERT_EQ(asRead.size(), 12u);
    EXPECT_EQ(Hex(asRead[0]), Hex(D89Req({0x23, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(Hex(asRead[2]), Hex(D89Req({0x23, 0, 1, 0x88, 0x13, 0, 0})));
    EXPECT_EQ(Hex(asRead[5]), Hex(D89Req({0x23, 1, 2, 21, 0, 0, 0})));
}

// ---- SFN ----------------------------------------------------------------------------------------

class D89Sfn : public D89Panel
{
protected:
    // The tab captions, comma-separated.
    std::string tabs(int output) const
    {
        QStringList captions;
        for (int i = 0; i < panel->siteTabs[output]->count(); ++i)
            captions << panel->siteTabs[output]->tabText(i);
        return captions.join(QLatin1Char(',')).toStdString();
    }
    std::vector<QByteArray> sentSites(int output) const
    {
        return requestsStartingWith(D89Req({0x0E, output, 0x01}));
    }
};

TEST_F(D89Sfn, GetShowsEachOutputAndAnOutputWithoutSitesSendsSiteZero)
{
    scriptSites(3);
    panel->sfnGet->click();
    EXPECT_EQ(tabs(0), "1,2,3");
    EXPECT_EQ(tabs(1), "1");
    EXPECT_EQ(shownText("edtMaxDelay_sfn_out1"), "1");
    EXPECT_EQ(shownText("chkchSynID_sfn_out1"), "1"); // flag 0: enabled
    EXPECT_EQ(shownText("edtnEquID_sfn_out1"), "100");

    device.clearRequests();
    panel->sfnSet->click();
    EXPECT_EQ(sentSites(0).size(), 3u);
    const auto out2 = sentSites(1);
    ASSERT_EQ(out2.size(), 1u);
    EXPECT_EQ(Hex(out2[0].left(9)), Hex(D89Req({0x0E, 1, 1, 0, 0, 1, 0})));
    EXPECT_EQ(requestsStartingWith(D89Req({0x0E, 1, 0})).size(), 1u);
}

// Get reads each output's common block and then its sites one by one, each waiting for its answer:
// a job with the progress form, whose Cancel ends it at once: nothing more is sent, both outputs keep
// what they show and the Cancel is told once.
TEST_F(D89Sfn, GetIsAJobThatCancelEnds)
{
    scriptSites(3);
    panel->sfnGet->click();
    ASSERT_EQ(tabs(0), "1,2,3");

    device.clearScript();
    device.silence(D89Req({0x0D}));
    device.echoWith(D89Req({0x0D, 0, 0x00}), PanelBytes({0, 0, 0, 0, 0x20, 0x4E, 0, 0}));
    device.clearRequests();
    test::ReportRecorder reports;
    {
        test::CancelJobOnceFormShows cancel(device);
        panel->sfnGet->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    const auto asked = requestsStartingWith(D89Req({0x0D}));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(Hex(asked[1].left(6)), Hex(D89Req({0x0D, 0, 0x01, 0}))) << "site 1 of Out1, unanswered";
    EXPECT_EQ(tabs(0), "1,2,3");
    EXPECT_EQ(shownText("edtMaxDelay_sfn_out1"), "1") << "Out1 keeps what it showed";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

TEST_F(D89Sfn, DeletingTabTwoOfFourMovesTheLaterSitesDown)
{
    scriptSites(4);
    panel->sfnGet->click();
    panel->siteTabs[0]->setCurrentIndex(1);
    panel->siteDelete[0]->click();
    EXPECT_EQ(tabs(0), "1,2,3");
    EXPECT_EQ(shownText("edtnEquID_sfn_out1"), "102"); // the old site 3 now in tab 2
    EXPECT_EQ(panel->sfn(0).count, 3);
    EXPECT_EQ(int(panel->sfn(0).sites[2][0]), 3);

    // "-" with a single tab does nothing.
    panel->siteDelete[1]->click();
    EXPECT_EQ(tabs(1), "1");
}

TEST_F(D89Sfn, TypedMillisecondsAreKeptInHundredNanosecondUnits)
{
    scriptSites(1);
    panel->sfnGet->click();
    enter("edtnTimeOffset_sfn_out1", "1");
    enter("edtMaxDelay_sfn_out2", "0.00015");
    device.clearRequests();
    panel->sfnSet->click();
    const auto out1 = sentSites(0);
    ASSERT_EQ(out1.size(), 1u);
    EXPECT_EQ(Hex(out1[0].mid(9 + 8, 4)), Hex(PanelBytes({0x10, 0x27, 0, 0})));
    const auto common2 = requestsStartingWith(D89Req({0x0E, 1, 0}));
    ASSERT_EQ(common2.size(), 1u);
    EXPECT_EQ(Hex(common2[0].mid(5 + 4, 4)), Hex(PanelBytes({1, 0, 0, 0})));
}

TEST_F(D89Sfn, PlusAddsASiteUpToThirtyTwo)
{
    scriptSites(0);
    panel->sfnGet->click();
    // The single tab of an output without sites is site 0: "+" makes two sites that Set sends.
    enter("edtnEquID_sfn_out1", "AB");
    panel->siteAdd[0]->click();
    EXPECT_EQ(tabs(0), "1,2");
    EXPECT_EQ(shownText("edtnEquID_sfn_out1"), "0");
    EXPECT_EQ(panel->sfn(0).count, 2);
    EXPECT_EQ(int(std::uint8_t(panel->sfn(0).sites[0][0])), 0xAB);

    for (int i = 2; i < kD89MaxSfnSites; ++i)
        panel->siteAdd[0]->click();
    EXPECT_EQ(panel->siteTabs[0]->count(), kD89MaxSfnSites);
    EXPECT_EQ(boxes.count(), 0);
    panel->siteAdd[0]->click();
    EXPECT_EQ(panel->siteTabs[0]->count(), kD89MaxSfnSites);
    EXPECT_EQ(panel->sfn(0).count, kD89MaxSfnSites);
    EXPECT_EQ(boxes.count(), 1);
}

// ---- Mux page -------------------------------------------------------------------------------------

class D89Mux : public D89Panel
{
protected:
    TfmD89Mul &mul() const { return *panel->fmD89Mul1; }

    // Input channel 1: "News" on output 2, layers A and C, and "Sport" on no layer. Every output
    // channel is empty; select, remove and modify are echoed.
    void scriptDevice()
    {
        device.reply(D89Req({0x04}), D89Req({0x04})); // the other input channels are empty
        device.onPrefix(D89Req({0x04, 0x00}), [](const QByteArray &request) {
            TD89PrgRecord program;
            program.serviceType = 1;
            program.serviceName = request[4] == 0 ? "News " : "Sport";
            QByteArray block = *WriteD89PrgTlv(program);
            if (request[4] == 0) {
                // The routing item the device adds: output 2, layers A and C.
                const QByteArray routing = PanelBytes({0x82, 0, 2, 0, 0, 0, 1, 5});
                block = PanelBytes({int(block.size() - 4 + routing.size()), 0, 0, 0}) + block.mid(4) + routing;
            }
            return std::vector<FakeDatagram>{{request.left(5) + char(2) + block}};
        });
        device.onPrefix(D89Req({0x05}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(7) + char(0)}};
        });
        for (int command : {0x06, 0x07, 0x08})
            device.reply(D89Req({command}), D89Req({command}));
    }
    QTreeWidgetItem *inputChannel(int channel) const
    {
        return mul().tvInputProgram->topLevelItem(0)->child(channel - 1);
    }
    void refreshInputChannel1()
    {
        mul().tvInputProgram->setCurrentItem(inputChannel(1));
        mul().btnRefreshInput->click();
    }
    void focus(QWidget *w)
    {
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel.get()));
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
    }
};

TEST_F(D89Mux, InputProgramsShowTheirRouting)
{
    scriptDevice();
    refreshInputChannel1();
    QTreeWidgetItem *channel = inputChannel(1);
    ASSERT_EQ(channel->childCount(), 2);
    EXPECT_TRUE(channel->child(0)->text(0).endsWith(QStringLiteral("News->2 A,C"))) << channel->child(0)->text(0).toStdString();
    EXPECT_EQ(ProgramTreeNode::from(channel->child(0))->image(), kImageRouted);
    EXPECT_TRUE(channel->child(1)->text(0).endsWith(QStringLiteral("Sport"))) << channel->child(1)->text(0).toStdString();
    EXPECT_EQ(ProgramTreeNode::from(channel->child(1))->image(), kImageNotRouted);
    EXPECT_TRUE(channel->text(0).startsWith(QStringLiteral("CH01 "))) << channel->text(0).toStdString();
    EXPECT_TRUE(channel->text(0).endsWith(QStringLiteral("2")));
}

// Refresh Input reads the channel program after program, each waiting for its answer: a job with the
// progress form, whose Cancel ends it at once: nothing more is sent, the program read before the
// Cancel is not taken, and the Cancel is told once.
TEST_F(D89Mux, RefreshInputIsAJobThatCancelEnds)
{
    scriptDevice();
    test::ReportRecorder reports;
    test::JobCancelled seen;
    {
        const test::HeldSilence held(device, D89Req({0x04, 0x00, 0x01}));
        seen = test::PressAndCancelTheJob(device, [&] { refreshInputChannel1(); }, {},
            [&held] { return held.holding(); });
    }
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(inputChannel(1)->childCount(), 0) << "program 1 is not taken";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

// Parse In waits up to the typed time-out for the unit's parse: a job whose Cancel ends it; nothing
// more is sent and the Cancel is told once.
TEST_F(D89Mux, ParseInIsAJobThatCancelEnds)
{
    mul().edtTimeout->setText(QStringLiteral("600"));
    mul().tvInputProgram->setCurrentItem(inputChannel(3));
    const QStringList shown = test::ShownState(panel.get());
    {
        const test::HeldSilence held(device, D89Req({0x03}));
        test::ExpectReadJobCancelled(device, [&] { mul().btnParseIn->click(); }, {}, [&held] { return held.holding(); });
    }
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.requests()[0]), Hex(D89Req({0x03, 0x02})));
    EXPECT_EQ(test::ShownState(panel.get()), shown);
}

TEST_F(D89Mux, ToLayerSendsTheSelectThenRefreshesBothSides)
{
    scriptDevice();
    // Nothing selected, or a channel node: nothing is sent.
    mul().btnToB->click();
    mul().tvInputProgram->setCurrentItem(inputChannel(1));
    mul().btnToB->click();
    EXPECT_EQ(device.requestCount(), 0u);

    refreshInputChannel1();
    mul().tvInputProgram->setCurrentItem(inputChannel(1)->child(1));
    device.clearRequests();
    mul().btnToB->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 1u + 2u + 72u);
    EXPECT_EQ(Hex(sent[0]), Hex(D89Req({0x07, 0x00, 0x01, 0x01, 0x01})));
    EXPECT_EQ(Hex(sent[1]), Hex(D89Req({0x04, 0x00, 0x00})));
    EXPECT_EQ(Hex(sent.back()), Hex(D89Req({0x05, 0x02, 0x0B, 0x01, 0x00})));
    // The last program of its channel stays selected.
    EXPECT_EQ(mul().tvInputProgram->currentItem(), inputChannel(1)->child(1));
}

// Modify and "<-", each on its own: on a program of A's output list they write to A; bound to B, which
// answers every output read but that channel's (no reply: a reply of its header alone would be the
// unit's word that the channel is empty), the same place sends B nothing.
TEST_F(D89Mux, OutputProgramWritersSendNothingOfAListReadFromAnotherUnit)
{
    struct Case
    {
        const char *writer;
        int write;
    };
    const Case cases[] = {{"btnModifPrg", 0x06}, {"btnUnSelect", 0x08}};
    mul().setEditRecord([](QByteArray &) { return true; });
    // Output 2, layer C, channel 12 carries one program when `channelAnswers`; the rest are empty.
    const auto answer = [](FakeDevice &unit, bool channelAnswers) {
        unit.clearScript();
        unit.reply(D89Req({0x04}), D89Req({0x04}));
        unit.onPrefix(D89Req({0x05}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(7) + char(0)}};
        });
        if (channelAnswers)
            unit.onPrefix(D89Req({0x05, 0x02, 0x0B, 0x01}), [](const QByteArray &request) {
                TD89PrgRecord program;
                program.serviceType = 1;
                program.serviceName = "Out";
                return std::vector<FakeDatagram>{{request.left(7) + char(1) + *WriteD89PrgTlv(program)}};
            });
        else
            unit.silence(D89Req({0x05, 0x02, 0x0B, 0x01}));
        for (int command : {0x06, 0x07, 0x08})
            unit.reply(D89Req({command}), D89Req({command}));
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.writer);
        auto *writer = mul().findChild<QPushButton *>(QLatin1String(c.writer));
        ASSERT_TRUE(writer);
        const auto readPickAndPress = [&](FakeDevice &unit) {
            mul().btnRefreshOut->click();
            QTreeWidgetItem *root = mul().tvOut2Program->topLevelItem(0);
            QTreeWidgetItem *channel = root ? root->child(2)->child(11) : nullptr;
            if (channel && channel->childCount() > 0)
                mul().tvOut2Program->setCurrentItem(channel->child(0));
            focus(mul().tvOut2Program);
            unit.clearRequests();
            writer->click();
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(D89Req({c.write})))
                    writes.push_back(r);
            return writes;
        };
        panel->SetDevice(device.ip(), device.port());
        answer(device, true);
        EXPECT_EQ(readPickAndPress(device).size(), 1u) << "no positive control on A";

        FakeDevice b(QStringLiteral("127.0.0.3"));
        answer(b, false);
        panel->SetDevice(b.ip(), b.port());
        EXPECT_TRUE(readPickAndPress(b).empty());
    }
}

// A channel whose list does not come keeps the programs it showed; bound to another unit, the
// page shows bare channels.
TEST_F(D89Mux, AChannelThatDoesNotAnswerKeepsItsProgramsUntilTheUnitChanges)
{
    scriptDevice();
    mul().edtTimeout->setText(QStringLiteral("1"));
    device.onPrefix(D89Req({0x05, 0x02, 0x0B, 0x01}), [](const QByteArray &request) {
        TD89PrgRecord program;
        program.serviceType = 1;
        program.serviceName = "Out";
        return std::vector<FakeDatagram>{{request.left(7) + char(1) + *WriteD89PrgTlv(program)}};
    });
    mul().btnRefreshOut->click();
    refreshInputChannel1();
    const auto outChannel = [this] { return mul().tvOut2Program->topLevelItem(0)->child(2)->child(11); };
    ASSERT_EQ(outChannel()->childCount(), 1);
    ASSERT_EQ(inputChannel(1)->childCount(), 2);

    device.silence(D89Req({0x05, 0x02, 0x0B, 0x01}));
    device.silence(D89Req({0x04, 0x00, 0x01})); // the second program of input channel 1
    mul().btnRefreshOut->click();
    refreshInputChannel1();
    EXPECT_EQ(outChannel()->childCount(), 1);
    EXPECT_EQ(inputChannel(1)->childCount(), 2);

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(inputChannel(1)->childCount(), 0);
    EXPECT_EQ(inputChannel(1)->text(0), QStringLiteral("CH01"));
    EXPECT_EQ(mul().tvOut2Program->topLevelItemCount(), 0);
}

// Refresh Output reads two outputs of three layers of twelve channels, each waiting for its answer:
// a job with the progress form, whose Cancel ends it at once: nothing more is sent, the output trees
// keep their programs and the Cancel is told once.
TEST_F(D89Mux, RefreshOutputIsAJobThatCancelEnds)
{
    scriptDevice();
    device.onPrefix(D89Req({0x05, 0x02, 0x0B, 0x01}), [](const QByteArray &request) {
        TD89PrgRecord program;
        program.serviceType = 1;
        program.serviceName = "Out";
        return std::vector<FakeDatagram>{{request.left(7) + char(1) + *WriteD89PrgTlv(program)}};
    });
    mul().btnRefreshOut->click();
    const auto outChannel = [this] { return mul().tvOut2Program->topLevelItem(0)->child(2)->child(11); };
    ASSERT_EQ(outChannel()->childCount(), 1);

    device.clearScript();
    device.silence(D89Req({0x05}));
    device.clearRequests();
    test::ReportRecorder reports;
    std::size_t sentAtCancel = 0;
    bool formUp = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (formUp || !view.form->isVisible())
            return;
        formUp = true;
        sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    mul().btnRefreshOut->click();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.requests().size(), sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(outChannel()->childCount(), 1) << "the output tree keeps its programs";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

// ---- NIT, pass-through and TOT/TDT pages ---------------------------------------------------------

class D89Pages : public D89Panel
{
protected:
    // Serves the NIT block of `selector` in 200-byte pieces and keeps the pieces a Set writes.
    void serveNit(int selector, const TIsdbNitBlock &raw) { serveNit(device, selector, raw); }
    static void serveNit(FakeDevice &unit, int selector, const TIsdbNitBlock &raw)
    {
        unit.onPrefix(D89Req({0x24, selector}), [raw](const QByteArray &request) {
            const int offset = std::uint8_t(request[4]) | (std::uint8_t(request[5]) << 8);
            const QByteArray all(reinterpret_cast<const char *>(raw.data()), int(raw.size()));
            return std::vector<FakeDatagram>{{request.left(12) + all.mid(offset, 200)}};
        });
        unit.onPrefix(D89Req({0x25, selector}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(12)}};
        });
    }
    static TIsdbNitBlock nitBlock(int selector)
    {
        TD89NitBlock nit;
        nit.inUse = true;
        nit.version = 3 + selector;
        nit.networkId = 0x7FE1;
        nit.name = "Net" + QByteArray::number(selector);
        TIsdbNitTsEntry entry;
        entry.transport_stream_id = quint16(0x20 + selector);
        entry.service_count = 3;
        entry.service_ids = {0x8000, 2, 3};
        nit.entries = {entry};
        return *EncodeD89NitBlock(nit, nullptr);
    }
    // The block a Set wrote, from its pieces in order.
    QByteArray writtenNit(int selector) const
    {
        QByteArray all;
        for (const QByteArray &piece : requestsStartingWith(D89Req({0x25, selector})))
            all += piece.mid(12);
        return all;
    }
};

TEST_F(D89Pages, EachNitMovesItsBlockInPiecesUnderItsSelector)
{
    for (int selector : {0, 1}) {
        SCOPED_TRACE(selector);
        TfmD89Nit *frame = panel->nitFrames[size_t(selector)];
        const TIsdbNitBlock raw = nitBlock(selector);
        serveNit(selector, raw);
        device.clearRequests();
        frame->btnNit1Get->click();
        EXPECT_EQ(requestsStartingWith(D89Req({0x24, selector})).size(), 22u);
        EXPECT_EQ(frame->edtNetworkName->text().toStdString(), "Net" + std::to_string(selector));
        EXPECT_EQ(frame->edtVersion_number->text().toInt(), 3 + selector);
        EXPECT_EQ(frame->edtNetwork_id->text().toStdString(), "7FE1");
        EXPECT_TRUE(frame->chkNit_enable->isChecked());
        ASSERT_EQ(frame->lvNit->topLevelItemCount(), 1);
        EXPECT_EQ(frame->lvNit->topLevelItem(0)->text(0).toStdString(), "0x" + std::to_string(20 + selector));
        EXPECT_EQ(frame->lvNit->topLevelItem(0)->text(5).toStdString(), "32768 2 3");

        frame->btnNit1Set->click();
        EXPECT_EQ(requestsStartingWith(D89Req({0x25, selector})).size(), 22u);
        EXPECT_EQ(Hex(writtenNit(selector)),
                  Hex(QByteArray(reinterpret_cast<const char *>(raw.data()), int(raw.size()))));
    }
}

// Get and Set move the block in 22 pieces, each waiting for its answer: jobs with the progress form
// whose Cancel ends them at once (nothing more is sent, the page keeps its rows, the Cancel is told
// once). A Set stops at the first piece the unit does not echo and is told once, naming the piece.
TEST_F(D89Pages, NitGetAndSetAreJobsThatCancelEndsAndASetStopsAtAPieceNotEchoed)
{
    struct Case
    {
        const char *name;
        int command;
        QPushButton *TfmD89Nit::*button;
        const char *told;
    };
    TfmD89Nit *frame = panel->nitFrames[0];
    test::ReportRecorder reports;
    for (const Case &c : {Case{"Get", 0x24, &TfmD89Nit::btnNit1Get, "cancelled; nothing was changed"},
                          Case{"Set", 0x25, &TfmD89Nit::btnNit1Set, "cancelled; the unit may hold part of the NIT"}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        serveNit(0, nitBlock(0));
        frame->btnNit1Get->click();
        ASSERT_EQ(frame->lvNit->topLevelItemCount(), 1);
        device.clearScript();
        device.silence(D89Req({c.command, 0}));
        device.clearRequests();
        reports.rows.clear();
        const test::JobCancelled seen = test::PressAndCancelTheJob(device, [&] { (frame->*c.button)->click(); });
        ASSERT_TRUE(seen.formUp);
        EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
        EXPECT_LT(device.requestCount(), 3u);
        EXPECT_EQ(frame->lvNit->topLevelItemCount(), 1) << "the page keeps its rows";
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QString::fromLatin1(c.told))) << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
    }

    device.clearScript();
    serveNit(0, nitBlock(0));
    device.silence(D89Req({0x25, 0x00, 0x90, 0x01})); // the piece at offset 400
    device.clearRequests();
    reports.rows.clear();
    frame->btnNit1Set->click();
    std::vector<int> offsets;
    for (const QByteArray &piece : requestsStartingWith(D89Req({0x25, 0})))
        if (const int offset = std::uint8_t(piece[4]) | (std::uint8_t(piece[5]) << 8); offsets.empty() || offsets.back() != offset)
            offsets.push_back(offset);
    EXPECT_EQ(offsets, (std::vector<int>{0, 200, 400})) << "nothing after the piece not echoed";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    for (const QString &part : {device.ip(), QStringLiteral("NIT bytes 400 to 599"), QStringLiteral("not sent: NIT bytes 600 to 799")})
        EXPECT_TRUE(reports.rows[0].contains(part)) << reports.rows[0].toStdString() << " lacks " << part.toStdString();
}

TEST_F(D89Pages, AnIncompleteNitChangesNothingAndALongNameIsRefused)
{
    TfmD89Nit *frame = panel->nitFrames[0];
    serveNit(0, nitBlock(0));
    device.silence(D89Req({0x24, 0x00, 0xD0, 0x07})); // the piece at offset 2000
    frame->btnNit1Get->click();
    EXPECT_EQ(frame->edtNetworkName->text().toStdString(), "DTV");
    EXPECT_EQ(frame->edtVersion_number->text().toStdString(), "1");
    EXPECT_EQ(frame->lvNit->topLevelItemCount(), 0);

    // Not read: Set says so. Read, a name past its field is refused.
    frame->btnNit1Set->click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
    serveNit(0, nitBlock(0));
    frame->btnNit1Get->click();
    frame->edtNetworkName->setText(QString(101, QLatin1Char('n')));
    frame->btnNit1Set->click();
    EXPECT_EQ(boxes.count(), 2);
    EXPECT_TRUE(requestsStartingWith(D89Req({0x25})).empty());
}

TEST_F(D89Pages, PassThroughGetStopsAtAShortReplyAndSetWritesEveryRow)
{
    device.onPrefix(D89Req({0x0A, 0x00}), [](const QByteArray &request) {
        if (request[4] == 2)
            return std::vector<FakeDatagram>{{request}}; // too short for an entry: the table ends
        return std::vector<FakeDatagram>{{request + PanelBytes({2, 3, request[4], 0x77, 0x00, 0x01, 0x00, 0x02})}};
    });
    device.reply(D89Req({0x0A, 0x01}), D89Req({0x0A, 0x01}));
    panel->fmD89TransparentTransmit1->btnGetTransparentTransmitTable->click();
    const QList<TTransparentTransmitItem> items = panel->fmD89TransparentTransmit1->Items();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].inputChannel, 3);
    EXPECT_EQ(items[0].outputLayer, 4u);
    EXPECT_EQ(items[1].outputChannel, 1);
    EXPECT_EQ(items[0].oldPid, 0x0100);
    EXPECT_EQ(requestsStartingWith(D89Req({0x0A, 0x00})).size(), 3u);

    device.clearRequests();
    panel->fmD89TransparentTransmit1->btnSetTransparentTransmitTable->click();
    const auto writes = requestsStartingWith(D89Req({0x0A, 0x01}));
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(Hex(writes[0]), Hex(D89Req({0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF})));
    EXPECT_EQ(Hex(writes[2]), Hex(D89Req({0x0A, 0x01, 1, 0, 0, 0, 2, 3, 1, 0, 0x00, 0x01, 0x00, 0x02})));

    // A table that does not come whole (entry 1 silent) changes no row.
    device.silence(D89Req({0x0A, 0x00, 0x01}));
    panel->fmD89TransparentTransmit1->lvTransparentTransmit->clear();
    panel->fmD89TransparentTransmit1->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(panel->fmD89TransparentTransmit1->Items().size(), 0);
}

TEST_F(D89Pages, TotGetFillsThePickersThenReadsBothOffsetLists)
{
    const QByteArray time = PanelBytes({0x3A, 0x3B, 0x17, 0x1F, 0x00, 0x0C, 0x19, 0x00});
    device.echoWith(D89Req({0x26}), time);
    // No local time offsets on either output: the index comes back as 0xFF.
    device.onPrefix(D89Req({0x2C}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{{request.left(4) + char(0xFF)}};
    });
    device.onPrefix(D89Req({0x2D}), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
    device.reply(D89Req({0x27}), D89Req({0x27}));
    panel->btnTotGet->click();
    EXPECT_EQ(panel->fmRegionAndDateTime1->dtpDate->date(), QDate(2025, 12, 31));
    EXPECT_EQ(panel->fmRegionAndDateTime1->dtpTime->time(), QTime(23, 59, 58));
    EXPECT_EQ(requestsStartingWith(D89Req({0x2C, 0x00})).size(), 1u);
    EXPECT_EQ(requestsStartingWith(D89Req({0x2C, 0x01})).size(), 1u);
    EXPECT_TRUE(requestsStartingWith(D89Req({0x27})).empty()) << "Get runs only the Get half";

    // Set sends the pickers' time as it came.
    device.clearRequests();
    panel->btnTotSet->click();
    const auto sets = requestsStartingWith(D89Req({0x27}));
    ASSERT_EQ(sets.size(), 1u);
    EXPECT_EQ(Hex(sets[0]), Hex(D89Req({0x27}) + time));
    EXPECT_TRUE(requestsStartingWith(D89Req({0x26})).empty());

    // A time that is not a real date is reported and changes nothing.
    device.echoWith(D89Req({0x26}), PanelBytes({0, 0, 0, 0, 0, 0, 0x19, 0}));
    device.clearRequests();
    panel->btnTotGet->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(panel->fmRegionAndDateTime1->dtpDate->date(), QDate(2025, 12, 31));
    EXPECT_TRUE(requestsStartingWith(D89Req({0x2C})).empty());

    // No reply leaves the pickers and still reads the lists.
    device.silence(D89Req({0x26}));
    device.clearRequests();
    panel->btnTotGet->click();
    EXPECT_EQ(panel->fmRegionAndDateTime1->dtpTime->time(), QTime(23, 59, 58));
    EXPECT_EQ(requestsStartingWith(D89Req({0x2C})).size(), 2u);
}

// The device time goes back only to the unit it was read from: bound to a unit whose offset lists
// came but whose time did not, the pickers show the last unit's time and Set sends nothing.
TEST_F(D89Pages, TotSetWaitsForTheTimeOfTheBoundUnit)
{
    const auto serveOffsets = [](FakeDevice &unit) {
        unit.onPrefix(D89Req({0x2C}), [](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(4) + char(0xFF)}};
        });
        unit.onPrefix(D89Req({0x2D}), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
        unit.reply(D89Req({0x27}), D89Req({0x27}));
    };
    device.echoWith(D89Req({0x26}), PanelBytes({0x3A, 0x3B, 0x17, 0x1F, 0x00, 0x0C, 0x19, 0x00}));
    serveOffsets(device);
    // An offset list cleared before any read is not sent: it would empty a table nobody saw.
    panel->fmLocal_time_offse_frame1->btnClear->click();
    panel->fmLocal_time_offse_frame1->btnNit1Set->click();
    EXPECT_TRUE(device.requests().empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first")));
    panel->btnTotGet->click();
    ASSERT_EQ(panel->fmRegionAndDateTime1->dtpDate->date(), QDate(2025, 12, 31));

    // The other unit answers the time and both offset lists but one, each case leaving out another (one
    // at a time, so that no check hides behind another): Set sends it nothing and says so. With every
    // read answered, its own time goes.
    const QByteArray timeOfB = PanelBytes({0x01, 0x02, 0x03, 0x04, 0x00, 0x05, 0x18, 0x00});
    const struct {
        const char *name;
        QByteArray silent; // empty: none
    } cases[] = {
        {"time silent", D89Req({0x26})},
        {"output 1's offsets silent", D89Req({0x2C, 0x00})},
        {"output 2's offsets silent", D89Req({0x2C, 0x01})},
        {"every read answered", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        panel->btnTotGet->click();
        ASSERT_EQ(panel->fmRegionAndDateTime1->dtpDate->date(), QDate(2025, 12, 31));

        FakeDevice other;
        serveOffsets(other);
        other.echoWith(D89Req({0x26}), timeOfB);
        other.reply(D89Req({0x27}), D89Req({0x27}));
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        panel->SetDevice(other.ip(), other.port());
        panel->btnTotGet->click();
        EXPECT_EQ(other.requests().size(), 3u); // the time and both offset lists
        other.clearRequests();
        device.clearRequests();
        boxes.clear();
        panel->btnTotSet->click();
        EXPECT_TRUE(device.requests().empty());
        std::vector<QByteArray> times;
        for (const QByteArray &r : other.requests())
            if (r.startsWith(D89Req({0x27})))
                times.push_back(r);
        if (!c.silent.isEmpty()) {
            EXPECT_TRUE(other.requests().empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
            if (c.silent == D89Req({0x26})) {
                EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("TOT time"))) << boxes.lastText().toStdString();
            }
        } else {
            ASSERT_EQ(times.size(), 1u);
            EXPECT_EQ(Hex(times[0]), Hex(D89Req({0x27}) + panels::EncodeD89TotTime(*panels::DecodeD89TotTime(timeOfB))));
            EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        }
    }
}

// The parameters' Set (nine blocks) and the TOT Set (the time, then every country of both outputs)
// each wait for the unit's echo of every datagram: jobs with the progress form. The unit silent to a
// later datagram, Cancel sends nothing more, reads nothing back and is told once, naming the unit and
// what it may hold.
TEST_F(D89Pages, ParametersAndTotSetsAreJobsThatCancelEnds)
{
    const QByteArray time = PanelBytes({0x3A, 0x3B, 0x17, 0x1F, 0x00, 0x0C, 0x19, 0x00});
    scriptParameters();
    device.echoWith(D89Req({0x26}), time);
    device.onPrefix(D89Req({0x2C}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{{request.left(4) + char(0xFF)}};
    });
    device.onPrefix(D89Req({0x2D}), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
    device.reply(D89Req({0x27}), D89Req({0x27}));
    panel->btnGet->click();
    panel->btnTotGet->click();
    ASSERT_TRUE(panel->btnSet->isEnabled());

    struct Case
    {
        const char *name;
        QPushButton *button;
        QByteArray silent;            // the datagram the unit does not echo
        std::vector<QByteArray> sent; // what went, by its head, up to and with the silent one
        const char *mayHold;
    };
    const Case cases[] = {
        {"Parameters", panel->btnSet, D89Req({0x09, 0, 1}),
         {D89Req({0x31, 0}), D89Req({0x31, 1}), D89Req({0x33}), D89Req({0x09, 0, 1})}, "part of the parameters"},
        {"TOT", panel->btnTotSet, D89Req({0x2D, 0x00}), {D89Req({0x27}), D89Req({0x2D, 0x00})},
         "part of the time and offsets"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.silence(c.silent);
        device.clearRequests();
        test::ReportRecorder reports;
        const test::JobCancelled seen = test::PressAndCancelTheJob(device, [&] { c.button->click(); });
        ASSERT_TRUE(seen.formUp) << "no progress form";
        EXPECT_FALSE(device.waitForRequests(seen.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        const std::vector<QByteArray> sent = device.requests();
        ASSERT_EQ(sent.size(), c.sent.size());
        for (std::size_t i = 0; i < sent.size(); ++i)
            EXPECT_TRUE(sent[i].startsWith(c.sent[i])) << i << ": " << Hex(sent[i]);
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; the unit may hold ") + QLatin1String(c.mayHold)))
            << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
        device.clearScript();
        scriptParameters();
        device.onPrefix(D89Req({0x2D}), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
        device.reply(D89Req({0x27}), D89Req({0x27}));
    }
}

// Bound to B after A's parameters were read, Set waits for every parameter read of B: B answers its
// Get but one read, each case leaving out another (one at a time, so that no check hides behind
// another), and Set stays off; with every read answered it writes B's own common block.
TEST_F(D89Pages, BoundToAnotherUnitTheParametersSetWaitsForEachOfItsReads)
{
    const struct {
        const char *name;
        QByteArray silent; // empty: none
    } cases[] = {
        {"output 1 block silent", D89Req({0x30, 0})},
        {"output 2 TS ids silent", D89Req({0x09, 1, 0x00})},
        {"output 1 SI layers silent", D89Req({0x0C, 0x00, 0})},
        {"common block silent", D89Req({0x32})},
        {"output 2 PMT layers silent", D89Req({0x34, 1})},
        {"every read answered", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        scriptParameters();
        panel->btnGet->click();
        ASSERT_TRUE(panel->btnSet->isEnabled());

        FakeDevice other;
        scriptParameters(other, PanelBytes({1, 1, 0x6A, 0x6B}));
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        panel->SetDevice(other.ip(), other.port());
        panel->btnGet->click();
        EXPECT_EQ(panel->btnSet->isEnabled(), c.silent.isEmpty());
        other.clearRequests();
        device.clearRequests();
        boxes.clear();
        panel->btnSet->click();
        EXPECT_EQ(device.requestCount(), 0u);
        std::vector<QByteArray> commons;
        for (const QByteArray &r : other.requests())
            if (r.startsWith(D89Req({0x33})))
                commons.push_back(r);
        if (!c.silent.isEmpty()) {
            QTest::qWait(20);
            EXPECT_TRUE(other.requests().empty());
        } else {
            ASSERT_EQ(commons.size(), 1u);
            EXPECT_TRUE(commons[0].endsWith(PanelBytes({0x6A, 0x6B}))) << Hex(commons[0]);
        }
    }
}

TEST_F(D89Pages, TheNitPageIsBuiltWithItsTabHidden)
{
    const int tab = panel->PageControl1->indexOf(panel->fmNIT1);
    ASSERT_GE(tab, 0);
    EXPECT_FALSE(panel->PageControl1->isTabVisible(tab));
    EXPECT_TRUE(panel->fmNIT1->rbToCh1->isHidden());
}

// Bound to another unit, the panel forgets every page it read: its controls show what a panel
// that never read shows, and each Set says to read first and sends nothing.
TEST_F(D89Pages, BoundToAnotherUnitEverySetWaitsForItsRead)
{
    scriptParameters();
    scriptSites(2);
    serveNit(0, nitBlock(0));
    device.onPrefix(D89Req({0x0A, 0x00}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{{request.left(8)}};
    });
    device.onPrefix(D89Req({0x22}), [](const QByteArray &request) {
        return std::vector<FakeDatagram>{{request + PanelBytes({9, 0, 0, 0})}};
    });
    panel->btnGet->click();
    panel->sfnGet->click();
    panel->nitFrames[0]->btnNit1Get->click();
    panel->fmD89TransparentTransmit1->btnGetTransparentTransmitTable->click();
    panel->btnSpeedGet->click();
    ASSERT_TRUE(panel->btnSet->isEnabled());
    ASSERT_EQ(panel->nitFrames[0]->lvNit->topLevelItemCount(), 1);

    std::unique_ptr<TfmD89> fresh(static_cast<TfmD89 *>(CreateTfmD89(nullptr)));
    fresh->InitUI();
    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_FALSE(panel->btnSet->isEnabled());
    for (const char *name : {"cbLayerAModulation_out1", "cbchBackupSetting", "cbRefenceClock"})
        EXPECT_EQ(shown(name), ShownText(fresh->findChild<QWidget *>(QLatin1String(name)))) << name;
    for (const char *name : {"edtCh00_transport_stream_id", "edtCh01_original_network_id", "edtnEquID_sfn_out1"})
        EXPECT_EQ(shownText(name), "0") << name;
    EXPECT_EQ(pmtRow(0, 0), "000");
    EXPECT_EQ(panel->speedEdits[0][0]->value(), 1);
    EXPECT_EQ(panel->siteTabs[0]->count(), 1);
    EXPECT_EQ(panel->nitFrames[0]->lvNit->topLevelItemCount(), 0);

    boxes.clear();
    for (QPushButton *set : {panel->sfnSet, panel->btnSpeedSet, panel->nitFrames[0]->btnNit1Set,
                             panel->fmD89TransparentTransmit1->btnSetTransparentTransmitTable, panel->btnTotSet})
        set->click();
    EXPECT_TRUE(other.requests().empty());
    ASSERT_EQ(boxes.count(), 5);
    for (const QString &text : boxes.texts())
        EXPECT_TRUE(text.startsWith(QStringLiteral("Read the device first"))) << text.toStdString();
}

// Bound to B after A's side pages were read, each Set waits for the reads it writes back: B answers
// every read of a page but one, each case leaving out another (one at a time, so that no check hides
// behind another). The SFN and the speeds go part by part, so the part whose read is silent is left
// out and the rest goes with B's own values; the NIT and the pass-through table go whole or not at
// all. With every read answered, B's own values go. Nothing goes to A.
TEST_F(D89Pages, BoundToAnotherUnitEachSideSetWaitsForEachOfItsReads)
{
    const auto echo = [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; };
    // The SFN data of unit A or B: one site per output.
    const auto sfnCommon = [](bool b) { return PanelBytes({0, 0, 0, 0, b ? 0x20 : 0x10, b ? 0x4E : 0x27, 0, 0}); };
    const auto sfnSite = [](bool b) {
        QByteArray site(kD89SfnSiteSize, '\0');
        site[1] = char(b ? 2 : 1); // equipment id 0x200 or 0x100
        site[4] = char(b ? 1 : 0);
        site.replace(8, 2, b ? PanelBytes({0x20, 0x4E}) : PanelBytes({0x10, 0x27})); // time offset 2 ms or 1 ms
        return site;
    };
    const auto serveSfn = [&](FakeDevice &unit, bool b) {
        unit.onPrefix(D89Req({0x0D}), [site = sfnSite(b)](const QByteArray &request) {
            return std::vector<FakeDatagram>{{request.left(9) + PanelBytes({1, 0, 0, 0}) + site}};
        });
        for (int out = 0; out < kD89Outputs; ++out)
            unit.echoWith(D89Req({0x0D, out, 0x00}), sfnCommon(b));
        unit.onPrefix(D89Req({0x0E}), echo);
    };
    const auto speedOf = [](bool b, int out, int table) { return (b ? 200 : 9) + 10 * out + table; };
    const auto serveSpeeds = [&](FakeDevice &unit, bool b) {
        unit.onPrefix(D89Req({0x22}), [speedOf, b](const QByteArray &request) {
            const int value = speedOf(b, request[3], request[4]);
            return std::vector<FakeDatagram>{{request + PanelBytes({value & 0xFF, value >> 8, 0, 0})}};
        });
        unit.onPrefix(D89Req({0x23}), echo);
    };
    const auto nitOf = [](bool b) {
        TD89NitBlock nit;
        nit.inUse = true;
        nit.version = b ? 9 : 3;
        nit.networkId = b ? 0x1234 : 0x7FE1;
        nit.name = b ? "NetB" : "NetA";
        TIsdbNitTsEntry entry;
        entry.transport_stream_id = quint16(b ? 0x40 : 0x20);
        entry.service_count = 1;
        entry.service_ids = {quint16(b ? 0x0102 : 0x0304)};
        nit.entries = {entry};
        const TIsdbNitBlock raw = *EncodeD89NitBlock(nit, nullptr);
        return QByteArray(reinterpret_cast<const char *>(raw.data()), int(raw.size()));
    };
    const auto serveNitOf = [&](FakeDevice &unit, bool b) {
        TIsdbNitBlock raw{};
        const QByteArray bytes = nitOf(b);
        std::copy(bytes.begin(), bytes.end(), reinterpret_cast<char *>(raw.data()));
        serveNit(unit, 0, raw);
    };
    // Two pass-through entries, then a reply too short for one.
    const auto passEntry = [](bool b, int index) {
        return b ? PanelBytes({4, 1, index, 0, 0x00, 0x03, 0x00, 0x04}) : PanelBytes({2, 3, index, 0, 0x00, 0x01, 0x00, 0x02});
    };
    const auto servePass = [&](FakeDevice &unit, bool b) {
        unit.onPrefix(D89Req({0x0A, 0x00}), [passEntry, b](const QByteArray &request) {
            if (request[4] >= 2)
                return std::vector<FakeDatagram>{{request.left(8)}};
            return std::vector<FakeDatagram>{{request.left(8) + passEntry(b, request[4])}};
        });
        unit.onPrefix(D89Req({0x0A, 0x01}), echo);
    };

    // What each Set writes to B, by the silent read (empty: none). A part whose read is silent is left out.
    const auto sfnWrites = [&](const QByteArray &silent) {
        QByteArray all;
        for (int out = 0; out < kD89Outputs; ++out)
            if (!silent.startsWith(D89Req({0x0D, out})))
                all += D89Req({0x0E, out, 0}) + sfnCommon(true) + D89Req({0x0E, out, 1, 0, 0, 1, 0}) + sfnSite(true);
        return all;
    };
    const auto speedWrites = [&](const QByteArray &silent) {
        QByteArray all;
        for (int table = 0; table < TfmD89::kTables; ++table)
            for (int out = 0; out < kD89Outputs; ++out)
                if (silent != D89Req({0x22, out, table})) {
                    const int value = speedOf(true, out, table);
                    all += D89Req({0x23, out, table, value & 0xFF, value >> 8, 0, 0});
                }
        return all;
    };
    const auto nitWrites = [&](const QByteArray &silent) { return silent.isEmpty() ? nitOf(true) : QByteArray(); };
    const auto passWrites = [&](const QByteArray &silent) {
        QByteArray all;
        if (silent.isEmpty()) {
            all += D89Req({0x0A, 0x01, 0xFF, 0xFF, 0xFF, 0xFF});
            for (int i = 0; i < 2; ++i)
                all += D89Req({0x0A, 0x01, i, 0, 0, 0}) + passEntry(true, i);
        }
        return all;
    };
    // What B received of a page's writes, each without its first `header` bytes (the NIT's pieces: their data).
    const auto written = [](const FakeDevice &unit, const QByteArray &prefix, int header) {
        QByteArray all;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(prefix))
                all += r.mid(header);
        return all;
    };

    TfmD89Nit *nitFrame = panel->nitFrames[0];
    auto *pass = panel->fmD89TransparentTransmit1;
    const struct Page {
        std::function<void(FakeDevice &, bool)> serve;
        QPushButton *get, *set;
        QByteArray writes;
        int header;
        std::function<QByteArray(const QByteArray &)> expected;
        QString whole; // the page named when a Set that goes whole or not at all refuses
    } sfn{serveSfn, panel->sfnGet, panel->sfnSet, D89Req({0x0E}), 0, sfnWrites, {}},
        speeds{serveSpeeds, panel->btnSpeedGet, panel->btnSpeedSet, D89Req({0x23}), 0, speedWrites, {}},
        nit{serveNitOf, nitFrame->btnNit1Get, nitFrame->btnNit1Set, D89Req({0x25, 0}), 12, nitWrites, QStringLiteral("NIT")},
        passThrough{servePass, pass->btnGetTransparentTransmitTable, pass->btnSetTransparentTransmitTable,
                    D89Req({0x0A, 0x01}), 0, passWrites, QStringLiteral("Transparent Transmit")};
    const struct {
        const char *name;
        const Page &page;
        QByteArray silent; // empty: none
    } cases[] = {
        {"SFN: output 1's common record silent", sfn, D89Req({0x0D, 0, 0x00})},
        {"SFN: output 1's sites silent", sfn, D89Req({0x0D, 0, 0x01})},
        {"SFN: output 2's common record silent", sfn, D89Req({0x0D, 1, 0x00})},
        {"SFN: output 2's sites silent", sfn, D89Req({0x0D, 1, 0x01})},
        {"SFN: every read answered", sfn, {}},
        {"speeds: output 1's PAT speed silent", speeds, D89Req({0x22, 0, 0})},
        {"speeds: output 2's TOT speed silent", speeds, D89Req({0x22, 1, 5})},
        {"speeds: every read answered", speeds, {}},
        {"NIT: first piece silent", nit, D89Req({0x24, 0, 0x00, 0x00, 0x00, 0x00})},
        {"NIT: last piece silent", nit, D89Req({0x24, 0, 0xD0, 0x07})},
        {"NIT: every read answered", nit, {}},
        {"pass-through: entry 1 silent", passThrough, D89Req({0x0A, 0x00, 0x00})},
        {"pass-through: entry 2 silent", passThrough, D89Req({0x0A, 0x00, 0x01})},
        {"pass-through: every read answered", passThrough, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        c.page.serve(device, false);
        c.page.get->click();

        FakeDevice other;
        c.page.serve(other, true);
        if (!c.silent.isEmpty())
            other.silence(c.silent);
        panel->SetDevice(other.ip(), other.port());
        c.page.get->click();
        if (!c.silent.isEmpty()) {
            ASSERT_TRUE(std::ranges::any_of(other.requests(), [&](const QByteArray &r) { return r.startsWith(c.silent); }));
        }
        other.clearRequests();
        device.clearRequests();
        boxes.clear();
        c.page.set->click();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(Hex(written(other, c.page.writes, c.page.header)), Hex(c.page.expected(c.silent)));
        if (!c.silent.isEmpty() && !c.page.whole.isEmpty()) {
            EXPECT_TRUE(other.requests().empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
            EXPECT_TRUE(boxes.lastText().contains(c.page.whole)) << boxes.lastText().toStdString();
        }
    }
}

TEST(D89Registry, TheRegistrationMakesTheRealPanel)
{
    for (const TPanelRegistration &row : PanelRegistrations()) {
        if (row.type != 0x89)
            continue;
        ASSERT_NE(row.factory, nullptr);
        std::unique_ptr<TfmDev> made(row.factory(nullptr));
        EXPECT_NE(dynamic_cast<TfmD89 *>(made.get()), nullptr);
        return;
    }
    FAIL() << "no registration of type 0x89";
}

} // namespace
