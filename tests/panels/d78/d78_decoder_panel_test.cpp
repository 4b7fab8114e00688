#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_test_device.h"
#include "panels/d92/program_card_grid.h"
#include "panels/panel_fixture.h"
#include "panels/panel_registry.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtGui/qpa/qwindowsysteminterface.h>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::D78Device;
using orvik::test::Hex;

namespace {

class D78PanelTest : public orvik::test::D78PanelFixture
{
};

} // namespace

TEST_F(D78PanelTest, RegistryMakesThePanelWithoutTouchingTheDevice)
{
    const TPanelRegistration *row = nullptr;
    for (const TPanelRegistration &r : PanelRegistrations())
        if (r.type == 0x78)
            row = &r;
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->lazy);
    ASSERT_NE(row->factory, nullptr);
    std::unique_ptr<TfmDev> made(row->factory(nullptr));
    made->SetDevice(device.ip(), device.port());
    made->InitUI();
    made->SetActive(false);
    EXPECT_EQ(made->GetDeviceType(), 0x78);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D78PanelTest, ActivatingAnOnlineNodeReadsTheDevice)
{
    script();
    panel.SetActive(true); // not online: nothing read
    panel.SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);
    GetDevMange()->Add(device.ip(), 0x78);
    panel.SetActive(true);
    GetDevMange()->Clear();
    panel.SetActive(false);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
}

TEST_F(D78PanelTest, GetShowsTheBlockTracksCardsAndPrograms)
{
    Get();
    EXPECT_EQ(control<TIPEdit>("ipsrc_ip")->GetIP(), 0xC0A80102u);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
    EXPECT_EQ(text("edtdvbtFreq"), QStringLiteral("474.25"));
    // Byte 34: resolution below, TV standard above (held apart).
    EXPECT_EQ(text("cbresolution"), QStringLiteral("720P"));
    EXPECT_EQ(text("cbtv_standard"), QStringLiteral("PALM"));
    EXPECT_EQ(panel.tvStandard(), 5);
    EXPECT_EQ(text("cbAudioESMode"), QStringLiteral("right Channel"));
    EXPECT_EQ(text("edthardwareType"), QStringLiteral("HD"));
    EXPECT_EQ(text("edttunerType"), QStringLiteral("DVB-T(ISDB-T)"));
    EXPECT_EQ(text("edtprg_cnt"), QStringLiteral("3"));
    EXPECT_EQ(panel.scbvolume->GetMax(), 25);
    EXPECT_EQ(panel.scbvolume->GetPosition(), 20);

    // Tracks: count from the block, names from the name reply, selection from bits 3-0.
    ASSERT_EQ(panel.cbaudioSelect->count(), 2);
    EXPECT_EQ(panel.cbaudioSelect->itemText(0), QStringLiteral("1 English"));
    EXPECT_EQ(panel.cbaudioSelect->currentText(), QStringLiteral("2 Deutsch"));
    EXPECT_EQ(panel.lblA_card_status->text(), QStringLiteral("Init Ok Irdeto"));
    EXPECT_EQ(panel.lblB_card_status->text(), QStringLiteral("Empty Conax"));
    EXPECT_EQ(panel.ggeSignalStrenth->value(), 80);

    // Decoded program list (a blank name shows the number alone) and the card grid.
    ASSERT_EQ(panel.cbav_seq->count(), 3);
    EXPECT_EQ(panel.cbav_seq->itemText(0), QStringLiteral("1 News"));
    EXPECT_EQ(panel.cbav_seq->itemText(1), QStringLiteral("2"));
    EXPECT_EQ(panel.cbav_seq->currentData().toInt(), 2);
    EXPECT_EQ(panel.DrawGrid1->choice(0), CardChoice::CardA);
    EXPECT_EQ(panel.DrawGrid1->choice(1), CardChoice::CardB);
    EXPECT_EQ(panel.DrawGrid1->choice(2), CardChoice::Unselected);
}

TEST_F(D78PanelTest, GetThenSetSendsTheBlockAsReadAndEndsWithAGet)
{
    Get();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    QByteArray expected = D78Device::ParamBlock();
    expected[92] = 0; // the hidden signal bars
    expected[93] = 0;
    const auto p = sent(D78Device::Cmd(0x12));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Hex(p[0]), Hex(expected));
    EXPECT_FALSE(sent(D78Device::Cmd(0x13)).empty()); // read again
    EXPECT_TRUE(reports.rows.isEmpty());
}

// A value read that its list does not hold shows no item, and a Set with nothing edited sends it back
// as read: the list's first item never stands in for it. A hardware type without a resolution list
// shows none, neither the list of the type read before nor the one the panel starts with.
TEST_F(D78PanelTest, AValueReadThatNoItemHoldsGoesBackAsRead)
{
    const struct {
        const char *name;
        int offset;
        char byte;
        QComboBox *TfmD78::*list;
    } cases[] = {
        {"resolution", 34, char(0x5E), &TfmD78::cbresolution},
        {"TV standard", 34, char(0xE2), &TfmD78::cbtv_standard},
        {"audio mode", 33, char(0xE3), &TfmD78::cbAudioESMode},
        {"hardware type", 50, char(0x44), &TfmD78::cbhardwareType},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Get(); // the HD unit as the fixture holds it first
        QByteArray block = D78Device::ParamBlock();
        block[c.offset] = c.byte;
        device.clearScript();
        script(block);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        EXPECT_EQ((panel.*c.list)->currentIndex(), -1);
        if (c.offset == 50) {
            EXPECT_EQ(panel.cbresolution->count(), 0);
        }
        device.clearRequests();
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        block[92] = 0; // the hidden signal bars
        block[93] = 0;
        const auto p = sent(D78Device::Cmd(0x12));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(Hex(p[0]), Hex(block));
        device.clearScript();
    }
}

TEST_F(D78PanelTest, SetTakesTheHandFieldsAndRefusesABadFieldBeforeSending)
{
    // Before any Get, Set says so and sends nothing.
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    Get();
    orvik::test::EnterText(control<QWidget>("cbresolution"), QStringLiteral("576I"));
    orvik::test::EnterText(control<QWidget>("cbtv_standard"), QStringLiteral("SECAM"));
    orvik::test::EnterText(control<QWidget>("cbAudioESMode"), QStringLiteral("Stereo"));
    panel.cbaudioSelect->setCurrentIndex(0);
    panel.cbav_seq->setCurrentIndex(2);
    emit panel.cbav_seq->activated(2);
    panel.DrawGrid1->setCurrentCell(2, TProgramCardGrid::kChoiceColumn + 1);
    panel.DrawGrid1->ClickCurrent();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);

    QByteArray expected = D78Device::ParamBlock();
    expected[33] = char(0x03);  // mode 0 over the card states as read
    expected[34] = char(0x84);  // SECAM, 576I
    expected[55] = char(0x20);  // track 0 below the count as read
    expected[14] = 3;           // the operator's decoded program
    expected[56] = char(0x67);  // A, B, A, then program 4's bits as read
    expected[92] = 0;
    expected[93] = 0;
    const auto p = sent(D78Device::Cmd(0x12));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Hex(p[0]), Hex(expected));

    // With no audio track selected the track byte goes back as read.
    device.clearRequests();
    panel.cbaudioSelect->setCurrentIndex(-1);
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(std::uint8_t(sent(D78Device::Cmd(0x12)).at(0)[55]), 0x21);

    // A value past its field is refused before the first datagram.
    device.clearRequests();
    boxes.clear();
    control<QLineEdit>("edtdvbsSatFreq")->setText(QStringLiteral("5000000000"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(D78PanelTest, FailedParameterReadEndsGetAndChangesNothing)
{
    // Bound and not read: the panel says so; a Get whose parameter read fails leaves the line.
    ASSERT_FALSE(panel.ReadStateLabel()->isHidden());
    device.silence(D78Device::Cmd(0x11));
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_FALSE(panel.ReadStateLabel()->isHidden());
    device.clearScript();
    Get();
    EXPECT_TRUE(panel.ReadStateLabel()->isHidden()); // the page was read
    device.clearScript();
    script(D78Device::ParamBlock().left(90)); // short reply
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
    EXPECT_EQ(Hex(panel.paramBlock().left(12)), Hex(D78Device::ParamBlock().left(12)));
    EXPECT_TRUE(sent(D78Device::Cmd(0x13)).empty());
}

// Hardware types choose the resolution list and the pages; tuner types the enabled groups.
TEST_F(D78PanelTest, HardwareAndTunerTypes)
{
    struct HardwareCase {
        int type;
        const char *firstResolution;
        bool tvStandard;
        bool selection;
        int volumeMax;
    };
    const HardwareCase hardware[] = {
        {17, "PAL-BDGHI", false, true, 64}, {97, "1080I@50", true, true, 25}, {113, "1080I@50", true, false, 25}};
    for (const HardwareCase &c : hardware) {
        SCOPED_TRACE(c.type);
        QByteArray block = D78Device::ParamBlock();
        block[50] = char(c.type);
        device.clearScript();
        script(block);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        EXPECT_EQ(panel.cbresolution->itemText(0), QLatin1String(c.firstResolution));
        EXPECT_EQ(!panel.cbtv_standard->isHidden(), c.tvStandard);
        EXPECT_EQ(panel.PageControl1->isTabVisible(panel.PageControl1->indexOf(panel.tabPrgSel)), c.selection);
        EXPECT_EQ(!control<QWidget>("cbsrc_interface")->isHidden(), c.selection);
        EXPECT_EQ(panel.scbvolume->GetMax(), c.volumeMax);
    }

    struct TunerCase {
        int type;
        bool dvbs, dvbc, dvbt, frequency;
    };
    const TunerCase tuners[] = {{0, true, false, false, false},
                                {1, false, true, false, true},
                                {2, false, false, true, false},
                                {3, false, false, false, true}};
    for (const TunerCase &c : tuners) {
        SCOPED_TRACE(c.type);
        QByteArray block = D78Device::ParamBlock();
        block[48] = char(c.type);
        device.clearScript();
        script(block);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        EXPECT_EQ(control<QWidget>("edtdvbsSymbolRate")->isEnabled(), c.dvbs);
        EXPECT_EQ(control<QWidget>("cbdvbs22KHz")->isEnabled(), c.dvbs);
        EXPECT_EQ(control<QWidget>("edtdvbcSymbolRate")->isEnabled(), c.dvbc);
        EXPECT_EQ(control<QWidget>("cbdvbcConstellation")->isEnabled(), c.dvbc);
        EXPECT_EQ(control<QWidget>("edtdvbtFreq")->isEnabled(), c.dvbt);
        EXPECT_EQ(control<QWidget>("edtdvbcFreq")->isEnabled(), c.frequency);
        EXPECT_EQ(control<QWidget>("lbledtdvbcFreq")->isEnabled(), c.frequency);
    }
}

TEST_F(D78PanelTest, StatusPollFillsGaugesListsAndCardLabels)
{
    Get();
    QByteArray status = D78Device::ParamBlock();
    status[92] = 33;
    status[93] = 44;
    status[50] = char(17);
    status[48] = 1;
    status[12] = 7;
    status[33] = char(0x06); // A "Unknown", B "Init ..."
    device.clearScript();
    device.echoWith(D78Device::Cmd(0x11), status);
    device.reply(D78Device::Cmd(0x47), D78Device::Names({"English"}, "Viaccess", "Nagra"));
    // One poll, waited for: the status is read off the window's thread.
    const auto poll = [&] {
        panel.PollStatus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel.statusBusy(); }, 5000));
    };
    poll();
    EXPECT_EQ(panel.ggeSignalStrenth->value(), 33);
    EXPECT_EQ(panel.ggeSignalQuality->value(), 44);
    EXPECT_EQ(text("cbhardwareType"), QStringLiteral("SD"));
    EXPECT_EQ(text("cbtunerType"), QStringLiteral("DVB-C"));
    EXPECT_EQ(text("cbprg_cnt"), QStringLiteral("7"));
    EXPECT_EQ(panel.lblA_card_status->text(), QStringLiteral("Unknown Viaccess"));
    EXPECT_EQ(panel.lblB_card_status->text(), QStringLiteral("Init ... Nagra"));

    // A missing name reply, or a track count that places the card names past the reply, leaves
    // the labels.
    const QByteArray cut = D78Device::Names({"English"}, "X", "Y").left(3 + 1 + 32 + 1 + 20);
    for (const QByteArray &names : {QByteArray(), cut}) {
        device.clearScript();
        device.echoWith(D78Device::Cmd(0x11), D78Device::ParamBlock());
        if (!names.isEmpty())
            device.reply(D78Device::Cmd(0x47), names);
        poll();
        EXPECT_EQ(panel.lblA_card_status->text(), QStringLiteral("Unknown Viaccess"));
        EXPECT_EQ(panel.ggeSignalStrenth->value(), 80);
    }
}

TEST_F(D78PanelTest, ResetAndSearchBumpTheirCounterThroughTheWholeSet)
{
    for (const auto &[button, offset] : {std::pair{panel.btnreset, kD78ResetCounterOffset},
                                         std::pair{panel.btnsearch, kD78SearchCounterOffset}}) {
        SCOPED_TRACE(offset);
        device.clearScript();
        QByteArray read = D78Device::ParamBlock();
        read[offset] = char(0xFF);
        script(read);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearRequests();
        device.echoWith(D78Device::Cmd(0x17), QByteArray("\x04", 1) + QByteArray(14, '\0'));
        QTest::mouseClick(button, Qt::LeftButton);
        QByteArray expected = read;
        expected[offset] = 0; // wraps
        expected[92] = 0;
        expected[93] = 0;
        const auto p = sent(D78Device::Cmd(0x12));
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(Hex(p[0]), Hex(expected));
    }
}

// Reset and Search add one to their counter in the block they send. A Cancel once the unit took the
// block (during the program ticks, which it never answers) keeps that block as the unit's: the next
// Reset, with nothing read in between, carries the counter one further, so it reaches the unit.
TEST_F(D78PanelTest, AfterACancelTheNextResetOrSearchBuildsOnTheBlockThatWent)
{
    for (const auto &[button, offset] : {std::pair{panel.btnreset, kD78ResetCounterOffset},
                                         std::pair{panel.btnsearch, kD78SearchCounterOffset}}) {
        SCOPED_TRACE(offset);
        // A unit that stores the parameter block it takes and gives it to the next Get.
        struct Stored
        {
            std::mutex lock;
            QByteArray block;
        };
        auto stored = std::make_shared<Stored>();
        stored->block = D78Device::ParamBlock();
        stored->block[offset] = char(5);
        const auto storedCounter = [stored, offset] {
            const std::lock_guard guard(stored->lock);
            return int(std::uint8_t(stored->block[offset]));
        };
        device.clearScript();
        script();
        device.onPrefix(D78Device::Cmd(0x11), [stored](const QByteArray &request) {
            const std::lock_guard guard(stored->lock);
            return std::vector<orvik::test::FakeDatagram>{request + stored->block};
        });
        device.onPrefix(D78Device::Cmd(0x12), [stored](const QByteArray &request) {
            const std::lock_guard guard(stored->lock);
            stored->block = request.mid(3);
            return std::vector<orvik::test::FakeDatagram>{D78Device::Cmd(0x12)};
        });
        device.echoWith(D78Device::Cmd(0x17), QByteArray("\x04", 1) + QByteArray(14, '\0')); // the search ends
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);

        // The unit answers no tick: Cancel once it holds the first, the block having gone before.
        const QByteArray tick = D78Device::Cmd(0x25);
        device.silence(tick);
        device.silence(D78Device::Cmd(0x26));
        device.clearRequests();
        const auto tickCame = [&] {
            for (const QByteArray &request : device.requests())
                if (request.startsWith(tick))
                    return true;
            return false;
        };
        const orvik::test::JobCancelled cancelled = orvik::test::PressAndCancelTheJob(
            device, [&] { QTest::mouseClick(button, Qt::LeftButton); }, {}, tickCame);
        ASSERT_TRUE(cancelled.formUp);
        const std::vector<QByteArray> first = sent(D78Device::Cmd(0x12));
        ASSERT_EQ(first.size(), 1u);
        EXPECT_EQ(int(std::uint8_t(first[0][offset])), 6);
        EXPECT_EQ(storedCounter(), 6);
        EXPECT_TRUE(sent(D78Device::Cmd(0x11)).empty()) << "a cancelled write reads nothing back";

        // Again, the ticks answered: the block carries 7, and the unit takes it.
        device.reply(tick, tick);
        device.reply(D78Device::Cmd(0x26), D78Device::Cmd(0x26));
        device.clearRequests();
        QTest::mouseClick(button, Qt::LeftButton);
        const std::vector<QByteArray> blocks = sent(D78Device::Cmd(0x12));
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(int(std::uint8_t(blocks[0][offset])), 7);
        EXPECT_EQ(storedCounter(), 7);
    }
}

TEST_F(D78PanelTest, SearchFollowsTheSharedLoop)
{
    Get();
    QByteArray done(kSearchStatusSize, '\0');
    done[0] = 3;
    done[4] = 5;
    device.echoWith(D78Device::Cmd(0x17), done);
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Total: 5 Program")});

    boxes.clear();
    QByteArray busy(kSearchStatusSize, '\0');
    busy[0] = 2;
    device.echoWith(D78Device::Cmd(0x17), busy);
    const qint64 start = now;
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_GE(now - start, kSearchTimeoutMs);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(panel.shpLine->isHidden());
    EXPECT_TRUE(panel.btnsearch->isEnabled());
}

// A read of Get that fails is told as what it is, naming its block: a program list cut to one of its
// two datagrams, a list that answers another request, a parameter block cut short.
TEST_F(D78PanelTest, AFailedReadIsToldAsWhatItIsAndNamesItsBlock)
{
    const QByteArray data(1000, ' ');
    const struct {
        const char *name;
        std::function<void()> plant;
        const char *told;
    } cases[] = {
        {"list cut",
         [&] { device.replyMany(D78Device::Cmd(0x13), {D78Device::Cmd(0x13) + QByteArray("\x01\x01\x02", 3) + data}); },
         "Get (program list): reply cut"},
        {"list not echoed",
         [&] { device.replyMany(D78Device::Cmd(0x13), {D78Device::Cmd(0x14) + QByteArray("\x01\x01\x01", 3) + data}); },
         "Get (program list): not echoed"},
        {"parameters short", [&] { device.echoWith(D78Device::Cmd(0x11), D78Device::ParamBlock().left(90)); },
         "Get (parameters): short reply"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        script();
        c.plant();
        reports.rows.clear();
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(reports.rows.front().endsWith(QStringLiteral(", ") + QString::fromLatin1(c.told)))
            << reports.rows.front().toStdString();
    }
}

// A Set to a unit that answers none of its program ticks (it need not: each counts once it left, its
// time-out waited as ever) runs as a job: the progress form comes up with a step a datagram, and
// the window stays the operator's. Cancel sends nothing more, is told once and reads nothing back;
// the platform's close of the window during the job closes it once the write went whole.
TEST_F(D78PanelTest, ASetToAUnitSilentToTheProgramTicksIsAJobThatCancelAndCloseEnd)
{
    const QByteArray ticks[] = {D78Device::Cmd(0x25), D78Device::Cmd(0x26)};
    const auto tickCount = [&] {
        int n = 0;
        for (const QByteArray &r : device.requests())
            n += (r.startsWith(ticks[0]) || r.startsWith(ticks[1])) ? 1 : 0;
        return n;
    };
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "Cancel" : "Close");
        device.clearScript();
        Get();
        for (const QByteArray &tick : ticks)
            device.silence(tick);
        reports.rows.clear();
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        int formSteps = 0;
        int sentAtCancel = -1;
        int requestsAtCancel = -1;
        bool upWhileRunning = false;
        QString said;
        const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
            if (!view.form->isVisible() || sentAtCancel >= 0 || !said.isEmpty())
                return;
            formSteps = view.bar->maximum();
            if (cancel) {
                sentAtCancel = tickCount();
                requestsAtCancel = int(device.requests().size());
                QTest::mouseClick(view.cancelButton, Qt::LeftButton);
                return;
            }
            QWindowSystemInterface::handleCloseEvent(panel.windowHandle());
            QCoreApplication::processEvents();
            said = view.form->findChild<QLabel *>()->text();
            upWhileRunning = panel.isVisible();
        });
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        InstallDeviceJobWatcher(previous);
        // Three programs: a tick each, the selection block, the parameters and the side blocks.
        EXPECT_GT(formSteps, 3) << "the progress form was up with a step a datagram";
        if (cancel) {
            EXPECT_GE(sentAtCancel, 1);
            // The runner returned once the work had: the tick under way when Cancel came may have
            // left, nothing went after it.
            EXPECT_LE(int(device.requests().size()), requestsAtCancel + 1);
            EXPECT_LE(tickCount(), sentAtCancel + 1);
            EXPECT_LT(tickCount(), 3);
            EXPECT_TRUE(sent(D78Device::Cmd(0x13)).empty()) << "a cancelled Set reads nothing back";
            ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(reports.rows.front().contains(QStringLiteral("cancelled; the unit may hold part of the settings")))
                << reports.rows.front().toStdString();
            panel.hide();
        } else {
            EXPECT_TRUE(upWhileRunning) << "the window stays while the job runs";
            EXPECT_TRUE(said.contains(QStringLiteral("closes once this is over"))) << said.toStdString();
            EXPECT_EQ(tickCount(), 3) << "the write went whole";
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, test::kConditionWaitMs));
            EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QStringLiteral(" | ")).toStdString();
        }
    }
}
