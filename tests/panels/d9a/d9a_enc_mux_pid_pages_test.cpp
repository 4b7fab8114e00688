#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/fr_pid_filter.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d9a_status.h"
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"
#include "panels/d9b/d9b_one_channel_enc_mux_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/widgets/device_job.h"

#include <QtTest/QTest>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;
using orvik::test::PanelBytes;
namespace modal = orvik::test::programs;

namespace {

// The panel's own reports and the rows of its failed exchanges.
using EncMuxPidReports = test::ReportRecorder;

struct EncMuxPidKind {
    const char *name;
    int type;
    TfmDev *(*factory)(QWidget *);
};

class EncMuxPidPagesTest : public orvik::test::PanelFixture<TfmEncMux>,
                           public ::testing::WithParamInterface<EncMuxPidKind>
{
protected:
    void SetUp() override
    {
        makePanel(GetParam().factory);
        panel->SetMainInterface(&reports);
        panel->PidPassTimeoutMs = 1000; // the default: a loaded machine may answer late
        t = GetParam().type;
    }

    QByteArray head(std::initializer_list<int> rest) const
    {
        QByteArray bytes = PanelBytes({0x47, t});
        for (int b : rest)
            bytes.append(char(b));
        return bytes;
    }
    // A pass-through read reply: the echoed request, the count, then the pairs.
    QByteArray passReply(int c, std::initializer_list<std::pair<int, int>> pairs) const
    {
        QByteArray reply = head({0x13, c, int(pairs.size())});
        for (const auto &[from, to] : pairs)
            reply += PanelBytes({from >> 8, from & 0xFF, to >> 8, to & 0xFF});
        return reply;
    }
    std::vector<std::string> rowTexts() const
    {
        std::vector<std::string> texts;
        for (int i = 0; i < panel->lvTransparentTransmit->topLevelItemCount(); ++i) {
            const QTreeWidgetItem *row = panel->lvTransparentTransmit->topLevelItem(i);
            texts.push_back((row->text(0) + QLatin1Char(' ') + row->text(1) + QLatin1Char(' ') + row->text(2)).toStdString());
        }
        return texts;
    }
    std::vector<QByteArray> passWrites() const { return requestsStartingWith(head({0x12})); }

    int t = 0;
    EncMuxPidReports reports;
};

TEST_P(EncMuxPidPagesTest, PassThroughIsReadEditedAndWrittenPerInputChannel)
{
    device.reply(head({0x13, 1}), passReply(1, {{0x100, 0x101}, {0x102, 0x103}}));
    device.reply(head({0x13, 2}), head({0x13, 2})); // four bytes: no list
    device.reply(head({0x13, 3}), passReply(3, {{0x300, 0x301}}));
    device.reply(head({0x13, 4}), passReply(4, {}));
    device.reply(head({0x13, 5}), passReply(5, {}));
    device.reply(head({0x12}), head({0x12}));
    panel->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0x0001 0x0100 0x0101", "0x0001 0x0102 0x0103", "0x0003 0x0300 0x0301"}));
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(device.requests()[std::size_t(c - 1)], head({0x13, c})) << c;
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QLatin1String("channel 2"))) << reports.rows[0].toStdString();
    EXPECT_EQ(EncMuxStore(t).pidLists[0].count, 2u);

    // Modify the channel-3 row: only the PIDs can be typed, the channel stays.
    modal::WhenModal<TfrmTransparentTransmit2>([](TfrmTransparentTransmit2 *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->edtInChId->isEnabled());
        EXPECT_EQ(d->edtInChId->text(), QStringLiteral("3"));
        EXPECT_TRUE(d->edtOutChId->isHidden());
        EXPECT_TRUE(d->lblOutput->isHidden());
        d->edtNewPid->setText(QStringLiteral("1fff"));
        d->btnOk->click();
    });
    panel->lvTransparentTransmit->setCurrentItem(panel->lvTransparentTransmit->topLevelItem(2));
    panel->btnModify->click();
    // Add: a row of channel 5 with the typed PIDs.
    modal::WhenModal<TfrmTransparentTransmit2>([](TfrmTransparentTransmit2 *d) {
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->edtInChId->text(), QStringLiteral("5"));
        d->edtOldPid->setText(QStringLiteral("100"));
        d->edtNewPid->setText(QStringLiteral("0200"));
        d->btnOk->click();
    });
    panel->btnAdd->click();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0x0001 0x0100 0x0101", "0x0001 0x0102 0x0103", "0x0003 0x0300 0x1FFF",
                                       "0x0005 0x0100 0x0200"}));

    // Channel 2 gave no list: Transparent leaves it out (an empty list would erase the device's) and
    // says so.
    device.clearRequests();
    boxes.clear();
    panel->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(passWrites(), (std::vector<QByteArray>{
                                head({0x12, 1, 2, 0x01, 0x00, 0x01, 0x01, 0x01, 0x02, 0x01, 0x03}),
                                head({0x12, 3, 1, 0x03, 0x00, 0x1F, 0xFF}), head({0x12, 4, 0}),
                                head({0x12, 5, 1, 0x01, 0x00, 0x02, 0x00})}));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QLatin1String("channel 2 was not sent"))) << boxes.lastText().toStdString();
    EXPECT_EQ(reports.rows.size(), 1);

    // A channel that does not answer a later read keeps its rows.
    device.silence(head({0x13, 1}));
    reports.rows.clear();
    panel->btnGetTransparentTransmitTable->click();
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0x0001 0x0100 0x0101", "0x0001 0x0102 0x0103", "0x0003 0x0300 0x0301"}));
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QLatin1String("channel 1, 2"))) << reports.rows[0].toStdString();

    // Delete one row, then Clear: every channel the last Get read is written empty, the silent ones
    // are not.
    panel->lvTransparentTransmit->setCurrentItem(panel->lvTransparentTransmit->topLevelItem(0));
    panel->btnDel->click();
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 2);
    panel->btnClear->click();
    device.clearRequests();
    panel->btnSetTransparentTransmitTable->click();
    EXPECT_EQ(passWrites(), (std::vector<QByteArray>{head({0x12, 3, 0}), head({0x12, 4, 0}), head({0x12, 5, 0})}));
}

// One panel serves every unit: bound to B after A was read, the pass-through list, the PID filter
// table and an output program record read from A go nowhere, each refusal told; A's rows are gone.
// Get asks channel after channel, each waiting up to a second: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_P(EncMuxPidPagesTest, PassThroughGetIsAJobThatCancelEnds)
{
    device.reply(head({0x13, 1}), passReply(1, {{0x100, 0x101}}));
    for (int c = 2; c <= 5; ++c)
        device.reply(head({0x13, c}), passReply(c, {}));
    panel->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(rowTexts(), (std::vector<std::string>{"0x0001 0x0100 0x0101"}));

    device.clearScript();
    device.silence(head({0x13}));
    device.clearRequests();
    reports.rows.clear();
    std::size_t sentAtCancel = 0;
    bool formUp = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (formUp || !view.form->isVisible())
            return;
        formUp = true;
        sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    panel->btnGetTransparentTransmitTable->click();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.requests().size(), sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{"0x0001 0x0100 0x0101"})) << "the list keeps its rows";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

// Transparent writes channel after channel, each waiting up to a second: a job with the progress
// form, whose Cancel ends it at once: nothing more is sent, the lists are not taken as the unit's
// and the Cancel is told once, saying what the unit may hold.
TEST_P(EncMuxPidPagesTest, PassThroughSetIsAJobThatCancelEnds)
{
    device.reply(head({0x13, 1}), passReply(1, {{0x100, 0x101}}));
    for (int c = 2; c <= 5; ++c)
        device.reply(head({0x13, c}), passReply(c, {}));
    panel->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(EncMuxStore(t).pidLists[0].count, 1u);
    panel->btnClear->click();

    device.clearScript();
    device.silence(head({0x12}));
    device.clearRequests();
    reports.rows.clear();
    {
        test::CancelJobOnceFormShows cancel(device);
        panel->btnSetTransparentTransmitTable->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    EXPECT_EQ(passWrites(), (std::vector<QByteArray>{head({0x12, 1, 0})}));
    EXPECT_EQ(EncMuxStore(t).pidLists[0].count, 1u) << "nothing of a cancelled write is taken";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; the unit may hold part of the PID pass-through lists")))
        << reports.rows[0].toStdString();
}

// Transparent writes the lists in turn: the first the unit does not echo stops the write, the lists
// after it are not sent, only those that went are kept as the unit's, and one row names the unit's
// address, the page, the action and the list, with what went and what did not.
TEST_P(EncMuxPidPagesTest, PassThroughSetStopsAtTheFirstListNotEchoedAndTellsItOnce)
{
    for (int c = 1; c <= 5; ++c)
        device.reply(head({0x13, c}), passReply(c, {{0x100 + c, 0x200 + c}}));
    panel->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 5);
    const QString address = QStringLiteral("%1:%2").arg(device.ip()).arg(device.port());
    struct Case {
        const char *name;
        int failing;            // the channel whose list is not echoed
        QByteArray answer;      // what it answers instead of its echo (empty: nothing)
        const char *what;       // what befell it
        const char *written;
    };
    for (const Case &c : {Case{"the first, silent", 1, {}, "no reply", "nothing written"},
                          Case{"the third, answered wrongly", 3, QByteArray::fromHex("47ff12"), "not echoed",
                               "written: list of input channel 1, list of input channel 2"}}) {
        SCOPED_TRACE(c.name);
        for (auto &list : EncMuxStore(t).pidLists)
            list = {};
        device.clearScript();
        for (int k = 1; k <= 5; ++k) {
            if (k != c.failing)
                device.reply(head({0x12, k}), head({0x12, k}));
            else if (c.answer.isEmpty())
                device.silence(head({0x12, k}));
            else
                device.reply(head({0x12, k}), c.answer);
        }
        device.clearRequests();
        reports.rows.clear();
        panel->btnSetTransparentTransmitTable->click();
        const std::vector<QByteArray> writes = passWrites();
        ASSERT_EQ(writes.size(), std::size_t(c.failing)) << "nothing after the list not echoed";
        for (int k = 1; k <= c.failing; ++k)
            EXPECT_EQ(writes[std::size_t(k - 1)].left(4), head({0x12, k})) << k;
        for (int k = 1; k <= 5; ++k)
            EXPECT_EQ(EncMuxStore(t).pidLists[std::size_t(k - 1)].count, k < c.failing ? 1u : 0u) << k;
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        const QString row = reports.rows[0];
        QStringList notSent;
        for (int k = c.failing + 1; k <= 5; ++k)
            notSent << QStringLiteral("list of input channel %1").arg(k);
        EXPECT_EQ(row, QStringLiteral("%1, PID Pass, Transparent: list of input channel %2: %3; %4; not sent: %5")
                           .arg(address)
                           .arg(c.failing)
                           .arg(QLatin1String(c.what), QLatin1String(c.written), notSent.join(QStringLiteral(", "))));
    }
}

TEST_P(EncMuxPidPagesTest, BoundToAnotherUnitNothingReadFromTheFirstIsWritten)
{
    device.reply(head({0x13}), passReply(1, {{0x100, 0x101}}));
    device.reply(head({0x11, 0x00}), head({0x11, 0x00, 1, 0, 0x80, 0x01, 0x00}));
    panel->btnGetTransparentTransmitTable->click();
    panel->frPidFilter1->btnGetPidFilterTable->click();
    ASSERT_GT(panel->lvTransparentTransmit->topLevelItemCount(), 0);
    ASSERT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 1);

    orvik::test::FakeDevice b; // answers everything it is asked for writes
    b.reply(head({0x12}), head({0x12}));
    b.reply(head({0x11, 0x01}), head({0x11, 0x01}));
    panel->SetDevice(b.ip(), b.port());
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 0);
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 0);

    // Rows typed for B do not make its lists read.
    modal::WhenModal<TfrmTransparentTransmit2>([](TfrmTransparentTransmit2 *d) {
        d->edtOldPid->setText(QStringLiteral("100"));
        d->edtNewPid->setText(QStringLiteral("200"));
        d->btnOk->click();
    });
    panel->btnAdd->click();
    ASSERT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 1);
    for (QPushButton *write : {panel->btnSetTransparentTransmitTable, panel->frPidFilter1->btnWritePidFilterTable}) {
        boxes.clear();
        write->click();
        EXPECT_EQ(b.requestCount(), 0u) << write->objectName().toStdString();
        ASSERT_EQ(boxes.count(), 1) << write->objectName().toStdString();
        EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String("Read the device first"))) << boxes.lastText().toStdString();
    }
    EXPECT_TRUE(requestsStartingWith(head({0x12})).empty());
    EXPECT_TRUE(requestsStartingWith(head({0x11, 0x01})).empty());
}

// Bound to B after A's pass-through tables were read, B answers its Get but for one input channel,
// each case leaving out another (one at a time: a channel that kept A's rows would hide behind a Get
// that failed whole): Transparent writes B's own rows to the channels B gave and nothing to the silent
// one, which it names; no row of A reaches B.
TEST_P(EncMuxPidPagesTest, BoundToAnotherUnitAChannelItLeftSilentGetsNoneOfTheFirstUnitsRows)
{
    for (int silent : {1, 3, 5, 0}) {
        SCOPED_TRACE(silent == 0 ? std::string("every channel answered") : "channel " + std::to_string(silent) + " silent");
        panel->SetDevice(device.ip(), device.port());
        device.clearScript();
        for (int c = 1; c <= 5; ++c)
            device.reply(head({0x13, c}), passReply(c, {{0x100 + c, 0x200 + c}}));
        panel->btnGetTransparentTransmitTable->click();
        ASSERT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 5);

        orvik::test::FakeDevice b;
        for (int c = 1; c <= 5; ++c)
            b.reply(head({0x13, c}), passReply(c, {{0x700 + c, 0x800 + c}}));
        if (silent != 0)
            b.silence(head({0x13, silent}));
        b.reply(head({0x12}), head({0x12}));
        panel->SetDevice(b.ip(), b.port());
        panel->btnGetTransparentTransmitTable->click();
        b.clearRequests();
        device.clearRequests();
        boxes.clear();
        panel->btnSetTransparentTransmitTable->click();
        std::vector<QByteArray> expected;
        for (int c = 1; c <= 5; ++c)
            if (c != silent)
                expected.push_back(head({0x12, c, 1, 0x07, c, 0x08, c}));
        std::vector<QByteArray> writes;
        for (const QByteArray &r : b.requests())
            if (r.startsWith(head({0x12})))
                writes.push_back(r);
        EXPECT_EQ(writes, expected);
        EXPECT_EQ(device.requestCount(), 0u);
        if (silent != 0) {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("channel %1 was not sent").arg(silent)))
                << boxes.lastText().toStdString();
        }
    }
}

TEST_P(EncMuxPidPagesTest, ASixtyFifthRowIsRefusedAndUnansweredWritesLeaveOneReport)
{
    QByteArray full = head({0x13, 5, 64});
    for (int i = 0; i < 64; ++i)
        full += PanelBytes({0x00, i, 0x00, i});
    device.reply(head({0x13}), head({0x13, 0, 0}));
    device.reply(head({0x13, 5}), full);
    panel->btnGetTransparentTransmitTable->click();
    ASSERT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 64);
    EXPECT_TRUE(reports.rows.isEmpty());
    panel->btnAdd->click(); // refused before the dialog opens
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(panel->lvTransparentTransmit->topLevelItemCount(), 64);

    device.clearRequests();
    for (int c = 1; c <= 4; ++c)
        device.reply(head({0x12, c}), head({0x12, c}));
    panel->btnSetTransparentTransmitTable->click(); // the device says nothing to the full list
    ASSERT_EQ(passWrites().size(), 5u);
    EXPECT_EQ(passWrites()[4].size(), 5 + 4 * 64);
    EXPECT_EQ(reports.rows.size(), 1);
}

TEST_P(EncMuxPidPagesTest, PidFilterAndNitGoThroughTheFramesToTheBoundDevice)
{
    // Refresh shows the device's table; an unanswered refresh leaves it.
    device.reply(head({0x11, 0x00}), head({0x11, 0x00, 2, 0, 0x80, 0x01, 0x00, 0x00, 0x00, 0x21}));
    panel->frPidFilter1->btnGetPidFilterTable->click();
    ASSERT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 2);
    EXPECT_EQ(device.lastRequest(), head({0x11, 0x00}));
    device.silence(head({0x11, 0x00}));
    panel->frPidFilter1->btnGetPidFilterTable->click();
    EXPECT_EQ(panel->frPidFilter1->cklbPidFilter->count(), 2);

    // Setting sends the whole 1024-byte buffer; without an answer, one report row.
    device.clearRequests();
    panel->frPidFilter1->btnWritePidFilterTable->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const QByteArray written = device.lastRequest();
    EXPECT_EQ(written.size(), 1024);
    EXPECT_EQ(Hex(written.left(12)), Hex(head({0x11, 0x01, 2, 0, 0x80, 0x01, 0x00, 0x00, 0x00, 0x21})));
    EXPECT_EQ(reports.rows.size(), 1);

    // The NIT: 'G' 0x04, the frame's packets, seven zeros.
    device.clearRequests();
    reports.rows.clear();
    device.reply(PanelBytes({0x47, 0x04}), PanelBytes({0x47, 0x04}));
    panel->fmNIT1->cbReplaceNitTable->click(); // the frame's send is offered once "Replace NIT" is ticked
    // the NIT as typed for the bound unit (its texts unchanged): only such a NIT is sent
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());
    panel->fmNIT1->btnSend->click();
    ASSERT_EQ(device.requestCount(), 1u);
    const QByteArray nit = device.lastRequest();
    EXPECT_EQ((nit.size() - 9) % 188, 0);
    EXPECT_GE(nit.size(), 188 + 9);
    EXPECT_EQ(Hex(nit.left(5)), Hex(PanelBytes({0x47, 0x04, 0x47, 0x40, 0x10})));
    EXPECT_EQ(nit.right(7), QByteArray(7, '\0'));
    EXPECT_TRUE(reports.rows.isEmpty());
    EXPECT_TRUE(panel->fmNIT1->rbToCh1->isHidden());
}

// The NIT is the operator's, typed for the unit bound: bound to B after a NIT was typed for A, the
// frame holds nothing, and its Set (offered, B answering) sends B nothing of A and says why.
TEST_P(EncMuxPidPagesTest, ANitTypedForOneUnitIsNotSentToTheNext)
{
    panel->fmNIT1->cbReplaceNitTable->click();
    panel->fmNIT1->edtNetworkName->setText(QStringLiteral("NETA"));
    Q_EMIT panel->fmNIT1->edtNetworkName->textEdited(panel->fmNIT1->edtNetworkName->text());

    orvik::test::FakeDevice b;
    b.reply(PanelBytes({0x47, 0x04}), PanelBytes({0x47, 0x04}));
    panel->SetDevice(b.ip(), b.port());
    EXPECT_TRUE(panel->fmNIT1->edtNetworkName->text().isEmpty());
    ASSERT_TRUE(panel->fmNIT1->btnSend->isEnabled());
    boxes.clear();
    panel->fmNIT1->btnSend->click();
    EXPECT_EQ(b.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(EncMux, EncMuxPidPagesTest, ::testing::Values(EncMuxPidKind{"D9A", 0x9A, &CreateTfmD99},
                                                                     EncMuxPidKind{"D9B", 0x9B, &CreateTfmD9B}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
