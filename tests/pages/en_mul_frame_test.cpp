#include "pages/en_mul_frame.h"

#include "editors/nit/tfrm_prg_editing.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/program_tree.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "pages/en_params_frame.h"
#include "toolbox/transport/exchange_notes.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_selection.h"
#include "support/test_env.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_tlv.h"
#include "pages/page_job_cancel.h"
#include "pages/page_test_host.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/table_cut_cases.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QTimer>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::EncGeneralBlock;
using pages::IpOutBlock;
using pages::TfmEn_Mul;

const QByteArray kEnMulHead("\x47\x48", 2);

class EnMulFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.Init();
        frame.SetDeviceIp(device.ip());
        device.silence(QByteArray("\x47\x0F", 2)); // no hardware variant
        // A general block the controls can hold: the channel defaults and chosen general fields.
        frame.edtbOutput_stream->setText(QStringLiteral("0"));
        frame.edtIpOutPort->setText(QStringLiteral("0"));
        for (pages::TfmEnParams *channel : frame.fmEnParams)
            channel->ipOutPort()->setText(QStringLiteral("0"));
        ASSERT_TRUE(frame.BuildBlocks(general, ipOut)) << boxes.lastText().toStdString();
        general.outputBitrate = 38001;
        general.orgNetworkId = 0x2A1F;
        general.tsId = 0x0003;
        general.nitInsert = 1;
        general.serviceIp = 0xC0A80102;
        general.outputIp = 0xEF010101;
        general.outputPort = 1234;
        general.ipOutEnable = 1;
        general.filterNullPkt = 1;
        ipOut.records[1] = {0x1234, 0x0056, 0x0A000009, 5000, 1};
        ipOut.mode = 2;
        ipOut.asiChannel = 3;
    }

    // The blocks as encoded, or as the bytes given.
    void scriptDevice(const QByteArray &generalBytes = {}, const QByteArray &ipOutBytes = {})
    {
        device.reply(kEnMulHead + char(0x04),
                     kEnMulHead + char(0x04) + (generalBytes.isEmpty() ? general.encode() : generalBytes));
        device.reply(kEnMulHead + char(0x15), kEnMulHead + QByteArray("\x15\x00\x01\x00\x01", 5));
        device.reply(kEnMulHead + char(0x16),
                     kEnMulHead + char(0x16) + (ipOutBytes.isEmpty() ? ipOut.encode() : ipOutBytes));
        device.reply(kEnMulHead + char(0x05), kEnMulHead + char(0x05));
        device.reply(kEnMulHead + char(0x17), kEnMulHead + char(0x17));
        device.reply(kEnMulHead + char(0x14), kEnMulHead + char(0x14));
    }

    QByteArray sentStarting(const QByteArray &prefix) const
    {
        QByteArray last;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(prefix))
                last = r;
        return last;
    }

    FakeDevice device;
    PageTestHost host{device};
    TfmEn_Mul frame{host};
    MessageBoxRecorder boxes;
    EncGeneralBlock general;
    IpOutBlock ipOut;
};

TEST_F(EnMulFrameTest, GetAndSetCarryBothBlocksByteForByte)
{
    scriptDevice();
    frame.btnGet->click();
    EXPECT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("38.001"));
    EXPECT_EQ(frame.edtOrgNetworkId->text(), QStringLiteral("2A1F"));
    EXPECT_TRUE(frame.rbNitEnable->isChecked());
    EXPECT_EQ(frame.edtIpOutPort->text(), QStringLiteral("1234"));
    EXPECT_EQ(frame.fmEnParams[1]->transportStreamId()->text(), QStringLiteral("56"));
    EXPECT_EQ(frame.cbIp_out_mode->currentText(), QStringLiteral("5IP"));
    EXPECT_EQ(frame.cbAsi_out_channel->currentText(), QStringLiteral("Channel 3"));
    const std::array<bool, 4> autos{false, true, false, true};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.fmEnParams[std::size_t(i)]->autoCheck()->isChecked(), autos[std::size_t(i)]);

    device.clearRequests();
    frame.btnSet->click();
    const QByteArray generalSent = sentStarting(kEnMulHead + char(0x05));
    ASSERT_EQ(generalSent.size(), 271);
    EXPECT_EQ(generalSent.mid(3), general.encode()) << FirstDifference(generalSent.mid(3), general.encode());
    EXPECT_EQ(generalSent.mid(3 + 240, 4), QByteArray("\x71\x94\x00\x00", 4));
    EXPECT_EQ(generalSent.mid(3 + 252, 4), QByteArray("\xC0\xA8\x01\x02", 4)); // network order
    const QByteArray ipOutSent = sentStarting(kEnMulHead + char(0x17));
    ASSERT_EQ(ipOutSent.size(), 191);
    EXPECT_EQ(ipOutSent.mid(3), ipOut.encode()) << FirstDifference(ipOutSent.mid(3), ipOut.encode());

    // A mode combo without a selection sends the mode read.
    frame.cbIp_out_mode->setCurrentIndex(-1);
    frame.btnSet->click();
    EXPECT_EQ(quint8(sentStarting(kEnMulHead + char(0x17))[3 + 160]), 2);
    EXPECT_EQ(boxes.count(), 0);
}

// Values read that no item of their list or group carries show no choice, and a Set with nothing
// edited sends them back as read: a list's first item never stands in for one.
TEST_F(EnMulFrameTest, ValuesReadThatNoChoiceCarriesGoBackAsRead)
{
    pages::EncChannelRecord &c = general.channels[2];
    c.tvStandard = 0x77;
    c.aspectRatio = 0x66;
    c.frameRate = 0x55;
    c.videoBitrate = 12345;
    c.maxVideoBitrate = 54321;
    c.displayWidth = 999;
    c.displayHeight = 888;
    for (std::uint8_t *choice : {&c.sharpness, &c.audioBitrate, &c.gopBFrames, &c.encStandard, &c.mpeg4Profile,
                                 &c.bitrateMode, &c.sampleRate, &c.audioFormat})
        *choice = 0x44;
    ipOut.mode = 7;
    ipOut.asiChannel = 9;
    scriptDevice();
    frame.btnGet->click();
    const pages::TfmEnParams *channel = frame.fmEnParams[2];
    for (const QComboBox *list : {channel->tvStandard(), channel->aspectRatio(), channel->frameRate(),
                                  channel->videoBitrate(), channel->maxVideoBitrate(), channel->displaySize(),
                                  frame.cbIp_out_mode, frame.cbAsi_out_channel})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    for (const QButtonGroup *group : {channel->bitrateMode(), channel->encStandard(), channel->mpeg4Profile(),
                                      channel->audioFormat()})
        EXPECT_EQ(group->checkedButton(), nullptr);

    device.clearRequests();
    frame.btnSet->click();
    const QByteArray generalSent = sentStarting(kEnMulHead + char(0x05));
    ASSERT_EQ(generalSent.size(), 271);
    EXPECT_EQ(generalSent.mid(3), general.encode()) << FirstDifference(generalSent.mid(3), general.encode());
    const QByteArray ipOutSent = sentStarting(kEnMulHead + char(0x17));
    ASSERT_EQ(ipOutSent.size(), 191);
    EXPECT_EQ(ipOutSent.mid(3), ipOut.encode()) << FirstDifference(ipOutSent.mid(3), ipOut.encode());
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

// What the operator did not touch goes back as the unit gave it: the bytes no control holds (the
// general block's spare bytes, byte 35 of a channel record, the provider's bytes past its end, the IP
// output block's spare bytes), a gain past its bar and flags of 5 shown as on. Only what the operator
// changed goes over them.
TEST_F(EnMulFrameTest, WhatNoControlHoldsOrWasNotTouchedGoesBackAsRead)
{
    general.channels[1].audioGain = 20; // the bar ends at 16
    general.channels[1].filterNullPkt = 5;
    general.pictures[1].provider = "Kept";
    general.nitInsert = 5;
    general.ipOutEnable = 5;
    general.filterNullPkt = 5;
    ipOut.records[1].enable = 5;
    QByteArray generalRead = general.encode();
    // Spare bytes 249..251 and 266..267, byte 35 of channel 2's record, picture 2's provider past "Kept".
    for (int at : {249, 250, 251, 266, 267, 4 * 24 + 36 + 35, 24 + 4 + 6})
        generalRead[at] = char(0xA5);
    QByteArray ipOutRead = ipOut.encode();
    for (int at : {13, 40 + 39, 162, 187})
        ipOutRead[at] = char(0x5A);
    scriptDevice(generalRead, ipOutRead);
    frame.btnGet->click();
    ASSERT_TRUE(frame.rbNitEnable->isChecked());

    device.clearRequests();
    frame.btnSet->click();
    QByteArray generalSent = sentStarting(kEnMulHead + char(0x05)).mid(3);
    EXPECT_EQ(generalSent, generalRead) << FirstDifference(generalSent, generalRead);
    QByteArray ipOutSent = sentStarting(kEnMulHead + char(0x17)).mid(3);
    EXPECT_EQ(ipOutSent, ipOutRead) << FirstDifference(ipOutSent, ipOutRead);

    // The operator's changes, and nothing else: the box cleared, the gain moved, the provider typed.
    frame.chkFilterNullPkt->click();
    frame.fmEnParams[1]->outEnable()->click();
    auto *gain = frame.fmEnParams[1]->findChild<QScrollBar *>(QStringLiteral("scbAudio_gain"));
    ASSERT_NE(gain, nullptr);
    gain->setValue(3);
    frame.fmEnParams[1]->providerEdit()->setText(QStringLiteral("New"));
    device.clearRequests();
    frame.btnSet->click();
    QByteArray generalWanted = generalRead;
    generalWanted[265] = 0;
    generalWanted[4 * 24 + 36 + 33] = 3;
    generalWanted.replace(24 + 4, 20, QByteArray("New").leftJustified(20, '\0'));
    QByteArray ipOutWanted = ipOutRead;
    ipOutWanted[40 + 12] = 0;
    generalSent = sentStarting(kEnMulHead + char(0x05)).mid(3);
    EXPECT_EQ(generalSent, generalWanted) << FirstDifference(generalSent, generalWanted);
    ipOutSent = sentStarting(kEnMulHead + char(0x17)).mid(3);
    EXPECT_EQ(ipOutSent, ipOutWanted) << FirstDifference(ipOutSent, ipOutWanted);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
}

// The IP output block goes only once the unit answered the general block; a Set that stopped is
// told once, naming what went and what did not.
TEST_F(EnMulFrameTest, SetStopsWhereTheUnitDoesNotAnswer)
{
    scriptDevice();
    frame.btnGet->click();
    orvik::test::ExchangeFailureRecorder told;
    device.replyOnce(kEnMulHead + char(0x05), QByteArray("G\x00\x00\x00", 4));
    device.clearRequests();
    frame.btnSet->click();
    EXPECT_FALSE(sentStarting(kEnMulHead + char(0x05)).isEmpty());
    EXPECT_TRUE(sentStarting(kEnMulHead + char(0x17)).isEmpty()) << "the write went on past the general block";
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().detail,
              QStringLiteral("general block: not echoed; nothing written; not sent: IP output block"));

    told.rows.clear();
    device.clearRequests();
    frame.btnSet->click();
    EXPECT_FALSE(sentStarting(kEnMulHead + char(0x17)).isEmpty());
    EXPECT_TRUE(told.rows.empty());
}

// Set's two blocks each wait for their answer: a job with the progress form. The unit silent to the
// IP output block, Cancel sends nothing more and is told once, naming the unit and what it may hold.
TEST_F(EnMulFrameTest, SetIsAJobThatCancelEnds)
{
    scriptDevice();
    frame.btnGet->click();
    device.silence(kEnMulHead + char(0x17));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder told;
    const orvik::test::JobCancelled seen = orvik::test::PressAndCancelTheJob(device, [&] { frame.btnSet->click(); });
    ASSERT_TRUE(seen.formUp) << "no progress form";
    EXPECT_FALSE(device.waitForRequests(seen.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
    ASSERT_EQ(device.requestCount(), 2u);
    EXPECT_TRUE(device.requests()[0].startsWith(kEnMulHead + char(0x05)));
    EXPECT_TRUE(device.requests()[1].startsWith(kEnMulHead + char(0x17)));
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, orvik::ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; the unit may hold part of the blocks"));
}

// Get's variant and three block reads each wait for their answer: one job with the progress form.
// The unit holding back the IP output block, Cancel sends nothing more and is told once, and a job
// that ends for another node than it began with shows nothing: no block read before the end is taken.
TEST_F(EnMulFrameTest, GetIsAJobThatTakesItsReadsOnlyWhenDone)
{
    scriptDevice();
    frame.btnGet->click();
    ASSERT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("38.001"));
    general.outputBitrate = 40000; // what a later read would show
    scriptDevice();
    device.reply(kEnMulHead + char(0x15), kEnMulHead + QByteArray("\x15\x00\x00\x00\x00", 5));
    const auto expectNothingTaken = [&] {
        EXPECT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("38.001"));
        EXPECT_TRUE(frame.fmEnParams[1]->autoCheck()->isChecked());
        EXPECT_EQ(frame.fmEnParams[1]->ipOutPort()->text(), QStringLiteral("5000"));
    };
    const QByteArray ipOutRead = kEnMulHead + char(0x16);
    const std::vector<QByteArray> heads{QByteArray("\x47\x0F", 2), kEnMulHead + char(0x04), kEnMulHead + char(0x15),
                                        ipOutRead};
    // Get with the unit holding back the IP output block; once the form is up and the unit has that
    // read, `atHeldRead` runs (given the hold, to release). What was told.
    const auto getHeld = [&](const std::function<void(const TDeviceJobView &, HeldSilence &)> &atHeldRead) {
        ExchangeFailureRecorder told;
        bool seen = false;
        {
            HeldSilence held(device, ipOutRead);
            const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
                if (seen || !view.form || !view.form->isVisible() || device.requestCount() < heads.size())
                    return;
                seen = true;
                atHeldRead(view, held);
            });
            device.clearRequests();
            frame.btnGet->click();
            InstallDeviceJobWatcher(previous);
        }
        EXPECT_TRUE(seen) << "no progress form while the unit held its answer";
        EXPECT_FALSE(device.waitForRequests(heads.size() + 1, 300)) << "nothing more after the job's end";
        const std::vector<QByteArray> sent = device.requests();
        EXPECT_EQ(sent.size(), heads.size()) << "the reads up to the one held, and no more";
        for (std::size_t i = 0; i < sent.size() && i < heads.size(); ++i)
            EXPECT_TRUE(sent[i].startsWith(heads[i])) << i;
        expectNothingTaken();
        return told.rows;
    };

    const std::vector<TExchangeFailure> cancelled =
        getHeld([](const TDeviceJobView &view, HeldSilence &) { QTest::mouseClick(view.cancelButton, Qt::LeftButton); });
    ASSERT_EQ(cancelled.size(), 1u) << "the Cancel is told once, and nothing else";
    EXPECT_EQ(cancelled.front().kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(cancelled.front().detail, QStringLiteral("cancelled; nothing was changed"));

    // The page goes to another node while the job waits for the unit, which then answers nothing.
    const std::vector<TExchangeFailure> moved = getHeld([&](const TDeviceJobView &, HeldSilence &held) {
        frame.SetDeviceIp(QStringLiteral("127.0.0.9"));
        held.release();
    });
    EXPECT_EQ(moved.size(), 1u) << "the dropped result is told once";
    frame.SetDeviceIp(device.ip());
    expectNothingTaken();
}

TEST_F(EnMulFrameTest, ASilentOrShortDeviceChangesNoControl)
{
    scriptDevice();
    frame.btnGet->click();
    device.clearScript();
    device.reply(kEnMulHead + char(0x15), kEnMulHead + QByteArray("\x15\x01", 2)); // too short for four flags
    device.reply(kEnMulHead + char(0x16), kEnMulHead + char(0x16) + QByteArray(40, '\0'));
    frame.btnGet->click();
    EXPECT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("38.001"));
    EXPECT_TRUE(frame.fmEnParams[1]->autoCheck()->isChecked());
    EXPECT_EQ(frame.fmEnParams[1]->ipOutPort()->text(), QStringLiteral("5000"));
    EXPECT_EQ(frame.cbIp_out_mode->currentText(), QStringLiteral("5IP"));
}

TEST_F(EnMulFrameTest, AutomaticFlagWriteIsFollowedByAGet)
{
    scriptDevice();
    frame.btnGet->click();
    device.clearRequests();
    frame.fmEnParams[2]->autoCheck()->click();
    const auto requests = device.requests();
    ASSERT_GE(requests.size(), 2u);
    // The flags read (0 1 0 1) with the one clicked.
    EXPECT_EQ(requests[0], kEnMulHead + QByteArray("\x14\x00\x01\x01\x01", 5));
    EXPECT_EQ(sentStarting(kEnMulHead + char(0x04)), kEnMulHead + char(0x04));
    // The Get showed the device's flags again.
    EXPECT_FALSE(frame.fmEnParams[2]->autoCheck()->isChecked());
}

// Set and the automatic flags write the node's blocks and flags only as read from it: before a Get
// (or after another node was selected, which empties the controls) they are refused, told, and the
// flag clicked goes back.
TEST_F(EnMulFrameTest, SetAndAutomaticFlagsWaitForAGetOfTheNode)
{
    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        device.clearRequests();
        boxes.clear();
        frame.btnSet->click();
        QCheckBox *automatic = frame.fmEnParams[1]->autoCheck();
        const bool checked = automatic->isChecked();
        automatic->click();
        QTest::qWait(50);
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(automatic->isChecked(), checked);
        ASSERT_EQ(boxes.count(), 2);
        for (const QString &text : boxes.texts())
            EXPECT_TRUE(text.startsWith(QStringLiteral("Read the device first"))) << text.toStdString();
    };
    refused("never read");
    scriptDevice();
    frame.btnGet->click();
    ForgetKeptState(&frame);
    EXPECT_TRUE(frame.edtIpOutPort->text() == QStringLiteral("0") || frame.edtIpOutPort->text().isEmpty());
    EXPECT_TRUE(frame.fmEnParams[1]->transportStreamId()->text().isEmpty());
    EXPECT_EQ(frame.cbIp_out_mode->currentIndex(), -1);
    device.clearScript();
    refused("another node selected");
}

// Another unit B, with blocks of its own: every value differs from A's (the fixture's).
struct EnMulUnitB {
    FakeDevice device{QStringLiteral("127.0.0.3")};
    EncGeneralBlock general;
    IpOutBlock ipOut;
    explicit EnMulUnitB(const EncGeneralBlock &ofA, const IpOutBlock &ipOutOfA) : general(ofA), ipOut(ipOutOfA)
    {
        general.outputBitrate = 27002;
        general.orgNetworkId = 0x3B5E;
        general.tsId = 0x0009;
        general.nitInsert = 0;
        general.serviceIp = 0xC0A80907;
        general.outputIp = 0xEF090909;
        general.outputPort = 2345;
        general.filterNullPkt = 0;
        ipOut.records[1] = {};
        ipOut.records[2] = {0x4321, 0x0065, 0x0A00000B, 6000, 1};
        ipOut.mode = 1;
        ipOut.asiChannel = 2;
        device.silence(QByteArray("\x47\x0F", 2));
        device.reply(kEnMulHead + char(0x04), kEnMulHead + char(0x04) + general.encode());
        device.reply(kEnMulHead + char(0x15), kEnMulHead + QByteArray("\x15\x01\x00\x01\x00", 5));
        device.reply(kEnMulHead + char(0x16), kEnMulHead + char(0x16) + ipOut.encode());
        for (char command : {char(0x05), char(0x17)})
            device.reply(kEnMulHead + command, kEnMulHead + command);
    }
};

// A's values as the blocks carry them, none of them B's: the general fields and the IP output record.
std::vector<QByteArray> EnMulValuesOfA()
{
    return {QByteArray("\x71\x94\x00\x00", 4), QByteArray("\x1F\x2A", 2),   QByteArray("\xC0\xA8\x01\x02", 4),
            QByteArray("\xEF\x01\x01\x01", 4), QByteArray("\xD2\x04", 2),   QByteArray("\x34\x12\x56\x00", 4),
            QByteArray("\x0A\x00\x00\x09", 4), QByteArray("\x88\x13", 2)};
}

// Confirm writes both blocks only as read from the unit bound: after A's Get it writes A's to A, after
// B's whole Get B's own to B; bound to B with one of B's reads silent, it sends B nothing of A (nothing
// at all) and says which part to read.
TEST_F(EnMulFrameTest, ConfirmSendsNothingOfABlockReadFromAnotherUnit)
{
    const auto bindAndGet = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&frame);
        frame.SetDeviceIp(unit.ip());
        frame.btnGet->click();
    };
    const auto confirm = [&](FakeDevice &unit) {
        unit.clearRequests();
        boxes.clear();
        frame.btnSet->click();
        return unit.requests();
    };
    const auto writes = [](const std::vector<QByteArray> &sent) {
        std::vector<QByteArray> out;
        for (const QByteArray &r : sent)
            if (r.startsWith(kEnMulHead + char(0x05)) || r.startsWith(kEnMulHead + char(0x17)))
                out.push_back(r);
        return out;
    };
    const char *silentReads[] = {"\x04", "\x16"}; // the general block, the IP output block
    for (const char *silent : silentReads) {
        SCOPED_TRACE(QByteArray(silent).toHex().toStdString());
        EnMulUnitB b(general, ipOut);
        scriptDevice();
        bindAndGet(device);
        EXPECT_EQ(writes(confirm(device)).size(), 2u) << "no positive control on A";
        bindAndGet(b.device);
        EXPECT_EQ(writes(confirm(b.device)),
                  (std::vector<QByteArray>{kEnMulHead + char(0x05) + b.general.encode(),
                                           kEnMulHead + char(0x17) + b.ipOut.encode()}))
            << "no positive control on B";

        bindAndGet(device);
        b.device.silence(kEnMulHead + silent);
        bindAndGet(b.device);
        const std::vector<QByteArray> sent = confirm(b.device);
        EXPECT_EQ(ValuesOfAIn(sent, EnMulValuesOfA()), "");
        EXPECT_TRUE(writes(sent).empty());
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }
}

TEST_F(EnMulFrameTest, BadFieldsSendNothing)
{
    scriptDevice();
    frame.btnGet->click();
    for (QLineEdit *edit : {frame.edtStreamId, frame.edtbOutput_stream, frame.fmEnParams[3]->ipOutPort()}) {
        SCOPED_TRACE(edit->objectName().toStdString());
        const QString good = edit->text();
        edit->setText(edit == frame.edtStreamId ? QStringLiteral("10000") : QStringLiteral("x1"));
        device.clearRequests();
        boxes.clear();
        frame.btnSet->click();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 1);
        edit->setText(good);
    }
}

TEST_F(EnMulFrameTest, AlarmLampsFollowTheCodesAndGoRedOffline)
{
    const QByteArray reply("\x47\x95\x48\x03\x05\x00\x00\x00\x07\x00", 10);
    frame.ShowAlarms(reply, QStringLiteral("10.9.9.9")); // another device: nothing
    EXPECT_EQ(frame.Lamps[0]->brushColor(), LampQColor(LampColour::Red));
    frame.ShowAlarms(reply, device.ip());
    const std::array<LampColour, 4> expected{LampColour::Green, LampColour::Red, LampColour::Green, LampColour::Green};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(frame.Lamps[std::size_t(i)]->brushColor(), LampQColor(expected[std::size_t(i)]));

    frame.DevOnline(device.ip(), 13);
    EXPECT_TRUE(frame.Online());
    frame.DevOffline(device.ip(), 13);
    EXPECT_FALSE(frame.Online());
    for (TYesNoShape *lamp : frame.Lamps)
        EXPECT_EQ(lamp->brushColor(), LampQColor(LampColour::Red));
}

// A list reply of channel 2 with one entry per routing byte.
QByteArray enMulList(int command, const std::vector<int> &routings)
{
    QByteArray out = kEnMulHead + char(command) + QByteArray("\x02\x00\x00\x00", 4) + char(routings.size());
    for (std::size_t i = 0; i < routings.size(); ++i) {
        TPrgInfo p;
        p.routing = quint8(routings[i]);
        p.programNumber = quint16(i + 1);
        p.pmtPid = quint16(0x100 + i);
        p.setName(QByteArray("Prg") + QByteArray::number(int(i)));
        WritePrgTlv(p, out);
    }
    return out;
}

// A channel picked for one node is no pick for the next: bound to another node, Refresh Input sends
// nothing until a channel of it is picked (the channel a departed program left current is none).
TEST_F(EnMulFrameTest, AfterRebindingRefreshInputWaitsForAChannelPickedForTheNewNode)
{
    frame.edtTimeout->setText(QStringLiteral("1"));
    device.reply(kEnMulHead + QByteArray("\x03\x02", 2), enMulList(0x03, {0, 0, 0}));
    QTreeWidgetItem *input = ChNodeByNumber(frame.tvInputProgram, 2);
    frame.tvInputProgram->setCurrentItem(input);
    frame.btnRefreshInput->click();
    ASSERT_EQ(input->childCount(), 3);
    frame.tvInputProgram->setCurrentItem(input->child(1));
    ForgetKeptState(&frame);
    ASSERT_EQ(input->childCount(), 0);
    device.clearRequests();
    frame.btnRefreshInput->click();
    EXPECT_EQ(device.requestCount(), 0u);

    frame.tvInputProgram->setCurrentItem(input);
    frame.btnRefreshInput->click();
    EXPECT_FALSE(sentStarting(kEnMulHead + QByteArray("\x03\x02", 2)).isEmpty());
}

TEST_F(EnMulFrameTest, SelectionAndCancelGoThroughTheOnOffTable)
{
    frame.edtTimeout->setText(QStringLiteral("1"));
    device.reply(kEnMulHead + QByteArray("\x03\x02", 2), enMulList(0x03, {0, 0, 0}));
    device.reply(kEnMulHead + QByteArray("\x01\x02", 2),
                 kEnMulHead + QByteArray("\x01\x02\x00\x00\x00\x80\x02", 7) + QByteArray(640, '\0'));
    device.reply(kEnMulHead + QByteArray("\x02\x02", 2), kEnMulHead + char(0x02));
    device.reply(kEnMulHead + QByteArray("\x08\x02", 2), enMulList(0x08, {0, 1, 0}));
    QTreeWidgetItem *input = ChNodeByNumber(frame.tvInputProgram, 2);
    frame.RefreshInputChannel(input);
    ASSERT_EQ(input->childCount(), 3);

    frame.tvInputProgram->setCurrentItem(input->child(1));
    device.clearRequests();
    frame.btnSelectPrg->click();
    QByteArray written;
    for (const QByteArray &r : device.requests())
        if (r.startsWith(kEnMulHead + QByteArray("\x02\x02", 2)))
            written = r;
    ASSERT_EQ(written.size(), 649);
    EXPECT_EQ(written.mid(7, 2), QByteArray("\x80\x02", 2)); // the device's length, echoed
    EXPECT_EQ(written.mid(9).indexOf(char(1)), 128 + 1);
    EXPECT_EQ(ProgramTreeNode::from(input->child(1))->image(), kImageRouted);
    EXPECT_EQ(frame.tvInputProgram->currentItem(), input->child(2));
    QTreeWidgetItem *output = ChNodeByNumber(frame.tvOut1Program, 2);
    ASSERT_EQ(output->childCount(), 1);
    EXPECT_EQ(PrgNodeData(output->child(0)), 1);

    // Cancelling the last output program lands on the one before it.
    device.reply(kEnMulHead + QByteArray("\x08\x02", 2), enMulList(0x08, {1, 1, 1}));
    frame.btnRefreshOut->click();
    ASSERT_EQ(output->childCount(), 3);
    device.reply(kEnMulHead + QByteArray("\x08\x02", 2), enMulList(0x08, {1, 1, 0}));
    frame.tvOut1Program->setCurrentItem(output->child(2));
    frame.btnUnSelect->click();
    ASSERT_EQ(output->childCount(), 2);
    EXPECT_EQ(frame.tvOut1Program->currentItem(), output->child(1));
    EXPECT_EQ(ProgramTreeNode::from(input->child(2))->image(), kImageNotRouted);

    // Without a valid table nothing changes.
    device.silence(kEnMulHead + QByteArray("\x01\x02", 2));
    device.clearRequests();
    frame.tvInputProgram->setCurrentItem(input->child(0));
    frame.btnSelectPrg->click();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(frame.tvInputProgram->currentItem(), input->child(0));
}

// Select Program writes the on/off table the unit gave in the same press, with the program picked in
// the input list read from that unit. After A's reads it writes to A, after B's whole reads B's own
// table; bound to B with one of those reads silent (channel 2's input list, the on/off table) it sends
// B no table, whatever row of A's input list was picked before.
TEST_F(EnMulFrameTest, SelectProgramSendsNothingOfAListReadFromAnotherUnit)
{
    frame.edtTimeout->setText(QStringLiteral("1"));
    const QByteArray onOffRead = kEnMulHead + QByteArray("\x01\x02", 2);
    const QByteArray inputList = kEnMulHead + QByteArray("\x03\x02", 2);
    const auto script = [&](FakeDevice &unit, const std::vector<int> &marks) {
        QByteArray table(640, '\0');
        for (int at : marks)
            table[at] = 1;
        unit.silence(QByteArray("\x47\x0F", 2));
        unit.reply(kEnMulHead + char(0x03), enMulList(0x03, {}));
        unit.reply(inputList, enMulList(0x03, {0, 0, 0}));
        unit.reply(kEnMulHead + char(0x08), enMulList(0x08, {}));
        unit.reply(onOffRead, kEnMulHead + QByteArray("\x01\x02\x00\x00\x00\x80\x02", 7) + table);
        unit.reply(kEnMulHead + QByteArray("\x02\x02", 2), kEnMulHead + char(0x02));
        return table;
    };
    // The window's selection of a unit: what was kept is forgotten, then the program lists are read.
    const auto bindAndRead = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&frame);
        frame.SetDeviceIp(unit.ip());
        frame.RefreshInputTree();
        frame.btnRefreshOutClick();
    };
    const auto selectSecond = [&](FakeDevice &unit) {
        if (QTreeWidgetItem *input = ChNodeByNumber(frame.tvInputProgram, 2); input && input->childCount() > 1)
            frame.tvInputProgram->setCurrentItem(input->child(1));
        unit.clearRequests();
        frame.btnSelectPrg->click();
        std::vector<QByteArray> tables;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(kEnMulHead + QByteArray("\x02\x02", 2)))
                tables.push_back(r.mid(9));
        return tables;
    };
    const QByteArray silentReads[] = {inputList, onOffRead};
    for (const QByteArray &silent : silentReads) {
        SCOPED_TRACE(silent.toHex(' ').toStdString());
        FakeDevice b(QStringLiteral("127.0.0.3"));
        QByteArray ofA = script(device, {5, 128 + 2});
        bindAndRead(device);
        ofA[128 + 1] = 1;
        EXPECT_EQ(selectSecond(device), std::vector<QByteArray>{ofA}) << "no positive control on A";
        QByteArray ofB = script(b, {7, 128});
        bindAndRead(b);
        ofB[128 + 1] = 1;
        EXPECT_EQ(selectSecond(b), std::vector<QByteArray>{ofB}) << "no positive control on B";

        bindAndRead(device);
        frame.tvInputProgram->setCurrentItem(ChNodeByNumber(frame.tvInputProgram, 2)->child(1));
        b.silence(silent);
        bindAndRead(b);
        EXPECT_TRUE(selectSecond(b).empty());
    }
}

TEST_F(EnMulFrameTest, ModifyProgramSendsTheRecordOnlyWhenEveryFieldConverts)
{
    device.reply(kEnMulHead + QByteArray("\x08\x02", 2), enMulList(0x08, {1, 1}));
    frame.btnRefreshOut->click();
    QTreeWidgetItem *output = ChNodeByNumber(frame.tvOut1Program, 2);
    ASSERT_EQ(output->childCount(), 2);
    frame.tvOut1Program->setCurrentItem(output->child(1));

    programs::WhenModal<TfrmPrgEditing>([](TfrmPrgEditing *d) {
        EXPECT_EQ(d->edtPmtPid->text(), QStringLiteral("101"));
        d->edtPmtPid->setText(QStringLiteral("XYZ"));
        d->OKBtn->click();
    });
    device.clearRequests();
    frame.btnModifPrg->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    programs::WhenModal<TfrmPrgEditing>([](TfrmPrgEditing *d) {
        d->edtPmtPid->setText(QStringLiteral("1ABC"));
        d->OKBtn->click();
    });
    // The unit echoes the record a while after it came: that is no failure.
    ExchangeNotes notes;
    device.replyLate(kEnMulHead + char(0x07), kEnMulHead + char(0x07), 20);
    frame.btnModifPrg->click();
    EXPECT_TRUE(notes.failures.empty());
    ASSERT_GE(device.requestCount(), 2u);
    const QByteArray record = device.requests()[0];
    EXPECT_TRUE(record.startsWith(kEnMulHead + QByteArray("\x07\x02", 2)));
    EXPECT_EQ(quint8(record[7]), 2); // index 1 + 1
    EXPECT_TRUE(record.contains(QByteArray("\x1A\xBC", 2)));
    EXPECT_EQ(record.right(4), QByteArray(4, '\xFF'));
    EXPECT_EQ(device.requests()[1], kEnMulHead + QByteArray("\x08\x02\x00", 3));

    // A record the unit does not echo is noted once, and the channel is not read as if it were taken.
    device.silence(kEnMulHead + char(0x07));
    programs::WhenModal<TfrmPrgEditing>([](TfrmPrgEditing *d) { d->OKBtn->click(); });
    frame.tvOut1Program->setCurrentItem(ChNodeByNumber(frame.tvOut1Program, 2)->child(1));
    device.clearRequests();
    notes.clear();
    frame.btnModifPrg->click();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(notes.failures, std::vector{ExchangeFailureKind::NoReply});
}

TEST_F(EnMulFrameTest, PassThroughRowsAreReadEditedAndWritten)
{
    FakeSelection selection(device.ip(), device.port());
    device.reply(kEnMulHead + char(0x13), kEnMulHead + QByteArray("\x13\x00\x00", 3));
    device.reply(kEnMulHead + QByteArray("\x13\x02", 2), kEnMulHead + QByteArray("\x13\x02\x01\x01\x00\x01\x01", 7));
    device.reply(kEnMulHead + char(0x12), kEnMulHead + char(0x12));
    frame.btnGetTransparentTransmitTable->click();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(0), QStringLiteral("0x0002"));
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(2), QStringLiteral("0x0101"));

    programs::WhenModal<TfrmTransparentTransmit2>([](TfrmTransparentTransmit2 *d) {
        EXPECT_FALSE(d->edtInChId->isEnabled());
        d->edtOldPid->setText(QStringLiteral("20"));
        d->edtNewPid->setText(QStringLiteral("21"));
        d->btnOk->click();
    });
    frame.btnAdd->click();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 2);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(1)->text(0), QStringLiteral("0x0005"));

    device.clearRequests();
    frame.btnSetTransparentTransmitTable->click();
    std::vector<QByteArray> writes;
    for (const QByteArray &r : device.requests())
        if (r.startsWith(kEnMulHead + char(0x12)))
            writes.push_back(r);
    ASSERT_EQ(writes.size(), 5u);
    EXPECT_EQ(writes[1], kEnMulHead + QByteArray("\x12\x02\x01\x01\x00\x01\x01", 7));
    EXPECT_EQ(writes[0], kEnMulHead + QByteArray("\x12\x01\x00", 3));
    EXPECT_EQ(writes[4], kEnMulHead + QByteArray("\x12\x05\x01\x00\x20\x00\x21", 7));
}

// A channel that does not answer keeps its rows and is left out of Set until a Get reads it.
TEST_F(EnMulFrameTest, ASilentPassChannelKeepsItsRowsAndIsNotWritten)
{
    FakeSelection selection(device.ip(), device.port());
    device.reply(kEnMulHead + char(0x13), kEnMulHead + QByteArray("\x13\x00\x00", 3));
    device.reply(kEnMulHead + QByteArray("\x13\x04", 2), kEnMulHead + QByteArray("\x13\x04\x01\x00\x44\x00\x45", 7));
    device.reply(kEnMulHead + char(0x12), kEnMulHead + char(0x12));
    frame.btnGetTransparentTransmitTable->click();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);

    device.clearScript();
    device.silence(QByteArray("\x47\x0F", 2));
    device.reply(kEnMulHead + char(0x13), kEnMulHead + QByteArray("\x13\x00\x00", 3));
    device.reply(kEnMulHead + QByteArray("\x13\x04", 2), kEnMulHead + QByteArray("\x13\x04\x02\x00\x00", 5)); // cut
    device.reply(kEnMulHead + char(0x12), kEnMulHead + char(0x12));
    frame.btnGetTransparentTransmitTable->click();
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(1), QStringLiteral("0x0044"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel 4 did not answer")));

    device.clearRequests();
    frame.btnSetTransparentTransmitTable->click();
    std::vector<QByteArray> writes;
    for (const QByteArray &r : device.requests())
        if (r.startsWith(kEnMulHead + char(0x12)))
            writes.push_back(r);
    EXPECT_EQ(writes, (std::vector<QByteArray>{kEnMulHead + QByteArray("\x12\x01\x00", 3),
                                               kEnMulHead + QByteArray("\x12\x02\x00", 3),
                                               kEnMulHead + QByteArray("\x12\x03\x00", 3),
                                               kEnMulHead + QByteArray("\x12\x05\x00", 3)}));
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel 4 was not sent")));
}

// The selection's tree reads, each tree's refresh and the pass-through Get ask channel after
// channel, each waiting for its answer: each is a job with the progress form, whose Cancel ends it:
// nothing more is sent, and the trees and the list keep what they showed.
TEST_F(EnMulFrameTest, ChannelReadsAreJobsThatCancelEnds)
{
    frame.edtTimeout->setText(QStringLiteral("1"));
    device.reply(kEnMulHead + char(0x03), enMulList(0x03, {0, 1}));
    device.reply(kEnMulHead + char(0x08), enMulList(0x08, {1, 1}));
    frame.RefreshTrees();
    QTreeWidgetItem *input = ChNodeByNumber(frame.tvInputProgram, 2);
    QTreeWidgetItem *output = ChNodeByNumber(frame.tvOut1Program, 2);
    ASSERT_EQ(input->childCount(), 2);
    ASSERT_EQ(output->childCount(), 2);

    device.clearScript(); // silent to every read from here on
    device.silence(QByteArray("\x47\x0F", 2));
    struct Case {
        const char *what;
        QByteArray items;
        int count;
        std::function<void()> press;
        const char *caption;
    };
    for (const Case &c : {Case{"selection", kEnMulHead, 10, [&] { frame.RefreshTrees(); }, "Reading the program trees"},
                          Case{"Refresh Input", kEnMulHead + char(0x03), 5, [&] { frame.RefreshInputTree(); },
                               "Reading the program trees"},
                          Case{"Refresh Output", kEnMulHead + char(0x08), 5, [&] { frame.btnRefreshOut->click(); },
                               "Reading the program trees"}}) {
        SCOPED_TRACE(c.what);
        device.clearRequests();
        const PageJobCancel seen = ExpectPageJobCancelEnds(device, c.items, c.count, c.press);
        EXPECT_EQ(seen.caption, QString::fromLatin1(c.caption));
        EXPECT_EQ(input->childCount(), 2);
        EXPECT_EQ(output->childCount(), 2);
    }

    auto *row = new QTreeWidgetItem(frame.lvTransparentTransmit);
    row->setText(1, QStringLiteral("0x0044"));
    device.clearRequests();
    const PageJobCancel seen = ExpectPageJobCancelEnds(device, kEnMulHead + char(0x13), 5,
                                                       [&] { frame.btnGetTransparentTransmitTable->click(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the PID pass-through tables"));
    ASSERT_EQ(frame.lvTransparentTransmit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.lvTransparentTransmit->topLevelItem(0)->text(1), QStringLiteral("0x0044"));
    EXPECT_EQ(boxes.count(), 0);
}

class EnMulConfigFileTest : public EnMulFrameTest {
protected:
    void SetUp() override
    {
        EnMulFrameTest::SetUp();
        QDir().mkpath(testRoot() + QStringLiteral("/enmul"));
        path = testRoot() + QStringLiteral("/enmul/config.bin");
        QFile::remove(path);
        // The general block is read from the device: a Local Save stores only what was read.
        scriptDevice();
        frame.btnGetClick();
        scriptConfig();
    }

    // Channel 2 outputs two programs, the first of them multiplexed; channel 3 passes one PID.
    void scriptConfig() { scriptConfig(device); }
    void scriptConfig(FakeDevice &device)
    {
        device.reply(kEnMulHead + char(0x08), enMulList(0x08, {}));
        device.reply(kEnMulHead + QByteArray("\x08\x02", 2), enMulList(0x08, {1, 0}));
        device.reply(kEnMulHead + char(0x03), enMulList(0x03, {}));
        QByteArray table(640, '\0');
        table[128] = 1;
        device.reply(kEnMulHead + QByteArray("\x01\x02", 2),
                     kEnMulHead + QByteArray("\x01\x02\x00\x00\x00\x80\x02", 7) + table);
        device.reply(kEnMulHead + QByteArray("\x02\x02", 2), kEnMulHead + char(0x02));
        device.reply(kEnMulHead + char(0x13), kEnMulHead + QByteArray("\x13\x00\x00", 3));
        device.reply(kEnMulHead + QByteArray("\x13\x03", 2),
                     kEnMulHead + QByteArray("\x13\x03\x01\x01\x00\x01\x01", 7));
        for (char command : {char(0x05), char(0x07), char(0x12), char(0x17), char(0x04), char(0x15), char(0x16)})
            device.reply(kEnMulHead + command, kEnMulHead + command);
    }

    // The requests that change the device, in order.
    std::vector<QByteArray> writes() const
    {
        std::vector<QByteArray> out;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(kEnMulHead + char(0x02)) || r.startsWith(kEnMulHead + char(0x05))
                || r.startsWith(kEnMulHead + char(0x07)) || r.startsWith(kEnMulHead + char(0x12))
                || r.startsWith(kEnMulHead + char(0x17)) || r.startsWith(kEnMulHead + QByteArray("\x08\x02\x01", 3)))
                out.push_back(r.left(4));
        return out;
    }

    FakeSelection selection{device.ip(), device.port()};
    QString path;
};

TEST_F(EnMulConfigFileTest, ASavedFileLoadsBackInTheDevicesOrder)
{
    ASSERT_TRUE(frame.SaveConfigFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray image = saved.readAll();
    ASSERT_EQ(image.size(), 483148);
    EXPECT_EQ(image.left(4), QByteArray("\x45\x4E\x4D\x04", 4));
    EXPECT_EQ(image.mid(480292, 268), general.encode());
    EXPECT_EQ(image.mid(480560, 2), QByteArray("\x80\x02", 2));
    EXPECT_EQ(image.mid(4 + 5 * 60036, 3 * 60036), QByteArray(3 * 60036, '\0')); // lists 6..8
    EXPECT_EQ(image.right(2), QByteArray(2, '\0'));

    frame.edtbOutput_stream->setText(QStringLiteral("1"));
    device.clearRequests();
    ASSERT_TRUE(frame.LoadConfigFile(path));
    EXPECT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("38.001"));
    const auto sent = writes();
    const std::vector<QByteArray> expected{
        kEnMulHead + QByteArray("\x02\x02", 2),                        // the on/off table
        kEnMulHead + QByteArray("\x08\x02\x01", 3),                   // the channel with a routed program
        kEnMulHead + QByteArray("\x07\x02", 2), kEnMulHead + QByteArray("\x07\x02", 2), // its two records
        kEnMulHead + QByteArray("\x12\x01", 2), kEnMulHead + QByteArray("\x12\x02", 2),
        kEnMulHead + QByteArray("\x12\x03", 2), kEnMulHead + QByteArray("\x12\x04", 2),
        kEnMulHead + QByteArray("\x12\x05", 2),
        kEnMulHead + QByteArray("\x05", 1) + general.encode().left(1), // the general block from the file
        kEnMulHead + QByteArray("\x17", 1) + ipOut.encode().left(1)};
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], expected[i].left(4)) << i;
    for (const QByteArray &r : device.requests()) {
        if (r.startsWith(kEnMulHead + QByteArray("\x12\x03", 2))) {
            EXPECT_EQ(r, kEnMulHead + QByteArray("\x12\x03\x01\x01\x00\x01\x01", 7));
        }
        if (r.startsWith(kEnMulHead + QByteArray("\x02\x02", 2))) {
            EXPECT_EQ(r.mid(7, 2), QByteArray("\x80\x02", 2));
        }
    }
    EXPECT_EQ(boxes.count(), 0);
}

// A save whose reads did not all succeed writes no file and names what could not be read.
// A Local Save stores the general parameters only as read from the unit bound: after A's Get the file
// holds A's, after B's whole Get B's own; bound to B with B's Get silent, nothing is saved (nothing of
// A as B's) and the operator is told what was not read.
TEST_F(EnMulConfigFileTest, LocalSaveStoresNothingOfAUnitReadBefore)
{
    const auto saved = [](const QString &file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    ASSERT_TRUE(frame.SaveConfigFile(path)) << "no positive control on A";
    EXPECT_TRUE(saved(path).contains(general.encode()));

    EnMulUnitB b(general, ipOut);
    scriptConfig(b.device);
    b.device.reply(kEnMulHead + char(0x04), kEnMulHead + char(0x04) + b.general.encode());
    b.device.reply(kEnMulHead + char(0x16), kEnMulHead + char(0x16) + b.ipOut.encode());
    FakeSelection onB(b.device.ip(), b.device.port());
    const auto bindAndGet = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&frame);
        frame.SetDeviceIp(unit.ip());
        frame.btnGet->click();
    };
    const QString pathB = testRoot() + QStringLiteral("/enmul/b.bin");
    QFile::remove(pathB);
    bindAndGet(b.device);
    ASSERT_TRUE(frame.SaveConfigFile(pathB)) << "no positive control on B";
    EXPECT_TRUE(saved(pathB).contains(b.general.encode()));
    EXPECT_FALSE(saved(pathB).contains(general.encode()));

    QFile::remove(pathB);
    FakeSelection onA(device.ip(), device.port());
    scriptDevice();
    bindAndGet(device);
    b.device.silence(kEnMulHead + char(0x04));
    FakeSelection onBAgain(b.device.ip(), b.device.port());
    bindAndGet(b.device);
    boxes.clear();
    EXPECT_FALSE(frame.SaveConfigFile(pathB));
    EXPECT_FALSE(QFile::exists(pathB)) << "a file was saved for B after B's Get went unanswered";
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("the general parameters"))) << boxes.lastText().toStdString();
}

TEST_F(EnMulConfigFileTest, ASaveWithAFailedReadIsRefused)
{
    struct Case {
        const char *name;
        QByteArray silent; // the request that gets no answer
        const char *named;
    };
    const Case cases[] = {
        {"an output list", kEnMulHead + QByteArray("\x08\x03", 2), "the output programs of channel 3"},
        {"the on/off table", kEnMulHead + QByteArray("\x01\x02", 2), "the program on/off table"},
        {"a pass-through channel", kEnMulHead + QByteArray("\x13\x02", 2), "the PID pass-through list of channel 2"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        device.clearScript();
        scriptConfig();
        device.silence(c.silent);
        EXPECT_FALSE(frame.SaveConfigFile(path));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QString::fromLatin1(c.named))) << boxes.lastText().toStdString();
    }
    device.clearScript();
    scriptDevice();
    scriptConfig();

    // Controls never read from the device: their general block is not saved.
    TfmEn_Mul unread{host};
    unread.Init();
    unread.SetDeviceIp(device.ip());
    unread.edtbOutput_stream->setText(QStringLiteral("0"));
    unread.edtIpOutPort->setText(QStringLiteral("0"));
    for (pages::TfmEnParams *channel : unread.fmEnParams)
        channel->ipOutPort()->setText(QStringLiteral("0"));
    boxes.clear();
    EXPECT_FALSE(unread.SaveConfigFile(path));
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("the general parameters")));
}

// An output list not read whole keeps the channel's rows, is told once and leaves the channel not
// read: Modify Program refuses to send a record of it, and a Local Save refuses to store it as whole.
TEST_F(EnMulConfigFileTest, AnOutputListNotReadWholeIsKeptToldAndRefusesModifyAndSave)
{
    ExchangeFailureRecorder reports;
    // Channel 1: two routed programs, the first scrambled (its ECM PIDs and then the CA list follow).
    QByteArray entries;
    for (int i = 0; i < 2; ++i) {
        TPrgInfo p;
        p.routing = 1;
        p.programNumber = quint16(i + 1);
        p.pmtPid = quint16(0x100 + i);
        p.setName(QByteArray("Prg") + QByteArray::number(i));
        if (i == 0) {
            p.scrambled = 1;
            p.ecmCount = 1;
            p.ecmPids[0] = 0x1F00;
        }
        WritePrgTlvEcm(p, entries);
    }
    const QByteArray head = kEnMulHead + QByteArray("\x08\x01\x00\x00\x00\x02", 6);
    const QByteArray whole = head + entries + QByteArray("\xA4\x04\x0B\x00\x00\x50", 6);
    const std::vector<TableCutCase> cases = TableCutCases(head, entries, QByteArray("\xA4\x04\x0B\x00\x00\x50", 6), 7);
    const QByteArray request = kEnMulHead + QByteArray("\x08\x01", 2);
    QTreeWidgetItem *ch1 = ChNodeByNumber(frame.tvOut1Program, 1);
    const auto modifySends = [&](bool accept) {
        if (accept)
            programs::WhenModal<TfrmPrgEditing>([](TfrmPrgEditing *d) { d->OKBtn->click(); });
        else
            QTimer::singleShot(0, [] {
                if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    dialog->reject();
            });
        device.clearRequests();
        frame.tvOut1Program->setCurrentItem(ch1->child(0));
        frame.btnModifPrg->click();
        QCoreApplication::processEvents();
        return !sentStarting(kEnMulHead + QByteArray("\x07\x01", 2)).isEmpty();
    };
    for (const TableCutCase &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        scriptConfig();
        device.reply(request, whole);
        frame.btnRefreshOut->click();
        ASSERT_EQ(ch1->childCount(), 2);
        ASSERT_TRUE(modifySends(true)) << "read whole, Modify sends";

        device.reply(request, c.reply);
        reports.rows.clear();
        frame.btnRefreshOut->click();
        EXPECT_EQ(ch1->childCount(), 2);
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].ip, device.ip());
        EXPECT_EQ(reports.rows[0].page, QStringLiteral("Program Control"));
        EXPECT_EQ(reports.rows[0].action, QStringLiteral("Refresh Output"));
        EXPECT_EQ(reports.rows[0].part, QStringLiteral("output programs of channel 1"));
        boxes.clear();
        EXPECT_FALSE(modifySends(false)) << "a record of a channel not read whole is not sent";
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

        boxes.clear();
        EXPECT_FALSE(frame.SaveConfigFile(path));
        EXPECT_FALSE(QFile::exists(path));
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("the output programs of channel 1")))
            << boxes.lastText().toStdString();
    }
}

TEST_F(EnMulConfigFileTest, ARefusedFileChangesNothing)
{
    ASSERT_TRUE(frame.SaveConfigFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray good = saved.readAll();
    saved.close();
    struct Case {
        const char *what;
        int offset;
        QByteArray bytes;
    };
    for (const Case &c : {Case{"magic", 0, QByteArray("XXXX")}, Case{"list count", 4, QByteArray("\x81\x00", 2)},
                          Case{"pass count", 481202 + 324, QByteArray("\x41", 1)},
                          Case{"on/off length", 480560, QByteArray("\x81\x02", 2)}}) {
        SCOPED_TRACE(c.what);
        QFile bad(path);
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        bad.write(QByteArray(good).replace(c.offset, c.bytes.size(), c.bytes));
        bad.close();
        frame.edtbOutput_stream->setText(QStringLiteral("7"));
        device.clearRequests();
        boxes.clear();
        EXPECT_FALSE(frame.LoadConfigFile(path));
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(writes().empty());
        for (const QByteArray &r : device.requests())
            EXPECT_FALSE(r.startsWith(kEnMulHead)) << r.toHex().toStdString();
        EXPECT_EQ(frame.edtbOutput_stream->text(), QStringLiteral("7"));
    }
}

// Save and Load wait on the unit datagram by datagram: each runs as a job with the progress form,
// and a Cancel ends it there, changes no file, sends nothing more and says what the unit may hold.
TEST_F(EnMulConfigFileTest, SaveAndLoadShowProgressAndCancel)
{
    ASSERT_TRUE(frame.SaveConfigFile(path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray image = saved.readAll();
    saved.close();

    MessageBoxRecorder boxes;
    orvik::test::ExchangeFailureRecorder told;
    QStringList seen;
    // The answer the unit holds while the transfer is cancelled.
    const orvik::test::HeldAnswer *held = nullptr;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        // The hardware variant's question runs first, without steps; the transfer has them.
        if (view.total > 0 && held && held->holding()) {
            seen << view.caption;
            view.cancel();
        }
    });
    {
        const orvik::test::HeldSilence save(device, kEnMulHead + QByteArray("\x08\x01", 2)); // channel 1's list
        held = &save;
        EXPECT_FALSE(frame.SaveConfigFile(path));
        held = nullptr;
    }
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), image);
    saved.close();
    // Each cancel is one row saying what it leaves, and no box.
    const auto cancels = [&] {
        QStringList rows;
        for (const TExchangeFailure &row : told.rows)
            if (row.kind == ExchangeFailureKind::Cancelled)
                rows << row.detail;
        return rows;
    };
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(cancels(), QStringList{QStringLiteral("cancelled; nothing was changed")});

    device.clearRequests();
    {
        const orvik::test::HeldSilence load(device, kEnMulHead + QByteArray("\x02\x02", 2)); // the on/off table
        held = &load;
        EXPECT_FALSE(frame.LoadConfigFile(path));
        held = nullptr;
    }
    InstallDeviceJobWatcher(previous);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(cancels(), (QStringList{QStringLiteral("cancelled; nothing was changed"),
                                      QStringLiteral("cancelled; the unit may hold part of the file")}));
    EXPECT_EQ(writes(), std::vector<QByteArray>{kEnMulHead + QByteArray("\x02\x02", 2)});
    seen.removeDuplicates();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("Reading the configuration"), QStringLiteral("Sending the configuration file")}));
}

TEST_F(EnMulConfigFileTest, HardwareVariant256UsesTheConfigurationTransfer)
{
    QByteArray record(36, '\0');
    record[7] = 0x01; // variant word 256
    device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
    device.clearRequests();
    frame.SaveConfigFile(path);
    frame.LoadConfigFile(path);
    bool transfer = false;
    for (const QByteArray &r : device.requests()) {
        EXPECT_FALSE(r.startsWith(kEnMulHead)) << r.toHex().toStdString();
        transfer = transfer || !r.startsWith(QByteArray("\x47\x0F", 2));
    }
    EXPECT_TRUE(transfer);
}

TEST_F(EnMulConfigFileTest, ALoadStopsAtTheFirstRecordNotEchoedAndTellsWhatWent)
{
    ASSERT_TRUE(frame.SaveConfigFile(path));
    // The first program record is answered with another command: nothing after it goes.
    device.replyOnce(kEnMulHead + QByteArray("\x07\x02", 2), QByteArray("\x47\x00\x00\x00", 4));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder told;
    EXPECT_FALSE(frame.LoadConfigFile(path));
    EXPECT_EQ(writes(), (std::vector<QByteArray>{kEnMulHead + QByteArray("\x02\x02", 2),
                                                 kEnMulHead + QByteArray("\x08\x02", 2),
                                                 kEnMulHead + QByteArray("\x07\x02", 2)}));
    QStringList rows;
    for (const TExchangeFailure &row : told.rows)
        rows << row.detail;
    EXPECT_EQ(rows, QStringList{QStringLiteral("program 1 of channel 2: not echoed; written: program on/off table; not sent: "
                                               "program 2 of channel 2, PID pass-through table of channel 1, "
                                               "PID pass-through table of channel 2, PID pass-through table of channel 3, "
                                               "PID pass-through table of channel 4, PID pass-through table of channel 5, "
                                               "general block, IP output block")})
        << rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(boxes.count(), 0);
}

} // namespace
} // namespace orvik::test
