#include "editors/frames/rate_chart.h"
#include "editors/programs/about_box5.h"
#include "pages/core/mux_shared_state.h"
#include "pages/page_job_cancel.h"
#include "pages/page_test_host.h"
#include "pages/teletext_mux_page.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::test {
namespace {

QByteArray teleBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Types into an edit as the operator does, without leaving it.
void teleType(QLineEdit *edit, const char *text)
{
    edit->clear();
    QTest::keyClicks(edit, QString::fromLatin1(text));
}

// Chooses a row of a list as the operator does.
void teleChoose(QComboBox *combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

const QByteArray kTeleStream = teleBytes({0x47, 0x43, 0x01});
const QByteArray kTeleSdtRead = teleBytes({0x47, 0x43, 0x09, 0x00});

class TeletextMuxPageTest : public ::testing::Test {
protected:
    TeletextMuxPageTest() : host(device), shared(timer, [this] { return selectedType; }), page(host, shared)
    {
        timer.setInterval(500);
        page.PidPassDialog = [this] { return &pidPass; };
        page.InitTeletextMuxPortLists();
        host.online = true;
    }

    // Presses `button` and returns the one datagram it sent.
    QByteArray sentBy(QPushButton *button)
    {
        device.clearRequests();
        button->click();
        if (!device.waitForRequests(1, 3000))
            return {};
        return device.lastRequest();
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    int selectedType = 12;
    pages::TMuxSharedState shared;
    TAboutBox5 pidPass;
    pages::TTeletextMuxPage page;
};

TEST_F(TeletextMuxPageTest, StreamReadsTakeOnlyRepliesWithTheirHeadAndTheSheetThenReadsSdt)
{
    // bitrate 0x00D2F0 = 54000 kbit/s, TS id 0x1234
    device.reply(kTeleStream, teleBytes({0x47, 0x43, 0x01, 0x00, 0xD2, 0xF0, 0x12, 0x34}));
    device.reply(kTeleSdtRead, teleBytes({0x47, 0x43, 0x09, 0x00, 0x00}));
    page.Edit115->setText(QStringLiteral("1.000"));
    page.Edit114->setText(QStringLiteral("1"));
    page.BitBtn64->click();
    EXPECT_EQ(device.lastRequest(), kTeleStream);
    EXPECT_EQ(page.Edit115->text(), QStringLiteral("54.000"));
    EXPECT_EQ(page.Edit114->text(), QStringLiteral("1"));
    page.BitBtn62->click();
    EXPECT_EQ(page.Edit114->text(), QStringLiteral("4660"));

    // Another command's reply is no answer: it changes neither edit, and the sheet's read stops there
    // as at silence.
    device.reply(kTeleStream, teleBytes({0x47, 0x43, 0x02, 0x00, 0x00, 0x01, 0x00, 0x01}));
    page.Edit115->setText(QStringLiteral("1.000"));
    page.Edit114->setText(QStringLiteral("1"));
    page.BitBtn64->click();
    page.BitBtn62->click();
    device.clearRequests();
    page.TabSheet48Show();
    EXPECT_EQ(page.Edit115->text(), QStringLiteral("1.000"));
    EXPECT_EQ(page.Edit114->text(), QStringLiteral("1"));
    EXPECT_EQ(device.requests(), std::vector{kTeleStream});

    // An offline node is not asked.
    host.online = false;
    device.clearRequests();
    page.TabSheet48Show();
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(TeletextMuxPageTest, SdtReadCountsOnlyFiveByteReplies)
{
    struct Case {
        QByteArray reply;
        bool enabledAfter; // starting from "Enable " checked
    };
    const Case cases[] = {
        {teleBytes({0x47, 0x43, 0x09, 0x00}), true},
        {teleBytes({0x47, 0x43, 0x09, 0x00, 0x02}), false},
        {teleBytes({0x47, 0x43, 0x09, 0x00, 0x00, 0x00}), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply.size());
        page.RadioButton91->setChecked(true);
        device.reply(kTeleSdtRead, c.reply);
        page.BitBtn66->click();
        EXPECT_EQ(page.RadioButton91->isChecked(), c.enabledAfter);
    }
    page.RadioButton92->setChecked(true);
    device.reply(kTeleSdtRead, teleBytes({0x47, 0x43, 0x09, 0x00, 0x01}));
    page.BitBtn66->click();
    EXPECT_TRUE(page.RadioButton91->isChecked());

    // A Setting that gets no reply says so.
    page.BitBtn67->click();
    EXPECT_EQ(device.lastRequest(), teleBytes({0x47, 0x43, 0x09, 0x01, 0x01, 0x00}));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Setting SDT Failed"));
}

// A pair left as the read showed it sends the byte read (5 shows SDT off, 7 shows no PID mapping, 9
// shows "Reserved 1": each stays); moved, it sends the operator's 1 or 0.
TEST_F(TeletextMuxPageTest, PairsNotMovedSendTheByteRead)
{
    for (int command : {0x0A, 0x0B})
        device.echoWith(teleBytes({0x47, 0x43, command, 0x01}), QByteArray());
    device.reply(kTeleSdtRead, teleBytes({0x47, 0x43, 0x09, 0x00, 0x05}));
    device.echoWith(teleBytes({0x47, 0x43, 0x0A, 0x00}), teleBytes({0x07}));
    device.echoWith(teleBytes({0x47, 0x43, 0x0B, 0x00}), teleBytes({0x09}));
    struct Case {
        QPushButton *get;
        QPushButton *set;
        QRadioButton *other;
        QByteArray asRead;
        QByteArray moved;
    };
    const Case cases[] = {
        {page.BitBtn66, page.BitBtn67, page.RadioButton91, teleBytes({0x47, 0x43, 0x09, 0x01, 0x05, 0x00}),
         teleBytes({0x47, 0x43, 0x09, 0x01, 0x01, 0x00})},
        {page.btnPidMappingGet, page.btnPidMappingSet, page.rbPidMap, teleBytes({0x47, 0x43, 0x0A, 0x01, 0x07}),
         teleBytes({0x47, 0x43, 0x0A, 0x01, 0x00})},
        {page.btnForceVideoOptGet, page.btnForceVideoOptSet, page.rbForceVideoOptP0,
         teleBytes({0x47, 0x43, 0x0B, 0x01, 0x09}), teleBytes({0x47, 0x43, 0x0B, 0x01, 0x01})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set->objectName().toStdString());
        c.get->click();
        ASSERT_FALSE(c.other->isChecked());
        EXPECT_EQ(sentBy(c.set), c.asRead);
        c.other->click();
        EXPECT_EQ(sentBy(c.set), c.moved);
    }
}

TEST_F(TeletextMuxPageTest, SettingsAreWrittenByteForByte)
{
    // The echoed Settings get their echo, so that none waits out its time-out.
    for (int command : {0x0A, 0x0B, 0x0D, 0x15, 0x18})
        device.echoWith(teleBytes({0x47, 0x43, command, 0x01}), QByteArray());

    teleType(page.Edit114, "4660");
    EXPECT_EQ(sentBy(page.BitBtn63), teleBytes({0x47, 0x43, 0x05, 0x12, 0x34}));
    teleType(page.Edit115, "54.001");
    EXPECT_EQ(sentBy(page.BitBtn65), teleBytes({0x47, 0x43, 0x02, 0x00, 0xD2, 0xF1}));
    // A radio choice goes back once a read of the unit showed its setting, and as the operator chose it.
    device.reply(kTeleSdtRead, teleBytes({0x47, 0x43, 0x09, 0x00, 0x01}));
    page.BitBtn66->click();
    page.RadioButton92->click();
    EXPECT_EQ(sentBy(page.BitBtn67), teleBytes({0x47, 0x43, 0x09, 0x01, 0x00, 0x00}));
    device.echoWith(teleBytes({0x47, 0x43, 0x0A, 0x00}), teleBytes({0x00}));
    page.btnPidMappingGet->click();
    page.rbPidNotMap->click();
    EXPECT_EQ(sentBy(page.btnPidMappingSet), teleBytes({0x47, 0x43, 0x0A, 0x01, 0x01}));
    page.rbPidMap->click();
    EXPECT_EQ(sentBy(page.btnPidMappingSet), teleBytes({0x47, 0x43, 0x0A, 0x01, 0x00}));
    device.echoWith(teleBytes({0x47, 0x43, 0x0B, 0x00}), teleBytes({0x00}));
    page.btnForceVideoOptGet->click();
    page.rbForceVideoOptP0->click();
    EXPECT_EQ(sentBy(page.btnForceVideoOptSet), teleBytes({0x47, 0x43, 0x0B, 0x01, 0x01}));
    teleType(page.edtTeleOrgNetworkId, "258");
    EXPECT_EQ(sentBy(page.btnTeleOrgNetworkIdSet), teleBytes({0x47, 0x43, 0x0D, 0x01, 0x01, 0x02}));

    // Ports and intervals carry the four rows the operator chose and nothing read: they go, read or
    // not, once a row of each of the four lists was chosen. While one list shows only its start row
    // (or none), nothing goes and the operator is told.
    for (QComboBox *list : {page.cbDataBroadcastPort, page.cbEPGPorts, page.cbNitSrcPort, page.cbBasicTimeUnit,
                            page.cbPatInterval, page.cbPmtInterval})
        teleChoose(list, 1);
    const std::pair<QPushButton *, const char *> unchosen[] = {{page.btnDataServicePorts, "data service ports"},
                                                               {page.btnTeleMuxIntervalSet, "intervals"}};
    for (const auto &[set, what] : unchosen) {
        messages.clear();
        device.clearRequests();
        set->click();
        EXPECT_EQ(device.requestCount(), 0u) << what << " " << device.lastRequest().toHex(' ').toStdString();
        EXPECT_TRUE(messages.lastText().endsWith(QStringLiteral("Not read: %1.").arg(QLatin1String(what))))
            << messages.lastText().toStdString();
    }
    teleChoose(page.cbBatPort, 2);
    teleChoose(page.cbSdtInterval, 3);
    EXPECT_EQ(sentBy(page.btnDataServicePorts), teleBytes({0x47, 0x43, 0x15, 0x01, 0x01, 0x01, 0x01, 0x02}));
    EXPECT_EQ(sentBy(page.btnTeleMuxIntervalSet), teleBytes({0x47, 0x43, 0x18, 0x01, 0x02, 0x02, 0x02, 0x04}));
    device.echoWith(teleBytes({0x47, 0x43, 0x15, 0x00}), teleBytes({0x01, 0x00, 0x08, 0x06}));
    page.btnTeleTextDataServicePorts->click();
    teleChoose(page.cbDataBroadcastPort, 3);
    EXPECT_EQ(sentBy(page.btnDataServicePorts), teleBytes({0x47, 0x43, 0x15, 0x01, 0x03, 0x00, 0x08, 0x06}));
    device.echoWith(teleBytes({0x47, 0x43, 0x18, 0x00}), teleBytes({0x05, 0x10, 0x01, 0x02}));
    page.btnTeleMuxIntervalGet->click();
    teleChoose(page.cbBasicTimeUnit, 9); // "100ms"
    teleChoose(page.cbPmtInterval, 254);
    EXPECT_EQ(page.cbBasicTimeUnit->currentText(), QStringLiteral("100ms"));
    EXPECT_EQ(sentBy(page.btnTeleMuxIntervalSet), teleBytes({0x47, 0x43, 0x18, 0x01, 0x0A, 0x10, 0xFF, 0x02}));
}

// Selecting the node reads each input channel's whole program table, and Local Save reads the unit's
// configuration backup: both are reads the page declares, never writes.
TEST_F(TeletextMuxPageTest, SelectionAndLocalSaveSendOnlyDeclaredReads)
{
    const std::vector<TReadRequest> reads = DeclaredReadRequestsUnder(&page);
    for (const QByteArray &read : {teleBytes({0x47, 0x43, 0x23, 0x01, 0x00}), teleBytes({0x47, 0xB0, 0x00, 0x00})})
        EXPECT_TRUE(IsReadOrDataFree(read, reads)) << read.toHex(' ').toStdString();
    EXPECT_FALSE(IsReadOrDataFree(teleBytes({0x47, 0x43, 0x23, 0x01, 0x00, 0x01}), reads));
}

// The tree selects B after A was read: nothing A gave stays on screen or reaches B. A Setting sends
// B's own value, read from B or typed or chosen for it; without one it sends nothing and says why.
TEST_F(TeletextMuxPageTest, SettingAfterSelectingAnotherNodeSendsOnlyThatNodesValues)
{
    device.reply(kTeleStream, teleBytes({0x47, 0x43, 0x01, 0x00, 0xD2, 0xF0, 0x12, 0x34}));
    device.reply(kTeleSdtRead, teleBytes({0x47, 0x43, 0x09, 0x00, 0x01}));
    const std::pair<int, QByteArray> reads[] = {
        {0x0A, teleBytes({0x01})}, {0x0B, teleBytes({0x01})}, {0x0D, teleBytes({0x12, 0x34})},
        {0x15, teleBytes({0x02, 0x03, 0x04, 0x05})}, {0x18, teleBytes({0x05, 0x10, 0x01, 0x02})}};
    for (const auto &[command, payload] : reads)
        device.echoWith(teleBytes({0x47, 0x43, command, 0x00}), payload);
    for (QPushButton *read : {page.BitBtn62, page.BitBtn64, page.BitBtn66, page.btnForceVideoOptGet,
                              page.btnPidMappingGet, page.btnTeleOrgNetworkIdGet, page.btnTeleTextDataServicePorts,
                              page.btnTeleMuxIntervalGet})
        read->click();
    ASSERT_EQ(page.edtTeleOrgNetworkId->text(), QStringLiteral("4660"));

    FakeDevice b;
    for (int command : {0x09, 0x0A, 0x0B, 0x0D, 0x15, 0x18})
        b.echoWith(teleBytes({0x47, 0x43, command, 0x01}), QByteArray());
    host.select(b);
    host.online = false;
    page.RefreshTeletextMuxTab();
    EXPECT_TRUE(page.Edit114->text().isEmpty());
    EXPECT_TRUE(page.Edit115->text().isEmpty());
    EXPECT_TRUE(page.edtTeleOrgNetworkId->text().isEmpty());
    EXPECT_FALSE(page.RadioButton91->isChecked() || page.RadioButton92->isChecked());
    EXPECT_FALSE(page.rbPidMap->isChecked() || page.rbPidNotMap->isChecked());
    EXPECT_EQ(page.cbDataBroadcastPort->currentIndex(), -1);
    EXPECT_EQ(page.cbPatInterval->currentIndex(), -1);
    page.BitBtn62->click(); // B does not answer: still nothing to send
    EXPECT_TRUE(page.Edit114->text().isEmpty());
    // Nothing read from B, typed or chosen for it: every Setting is refused.
    const std::pair<QPushButton *, const char *> refused[] = {
        {page.BitBtn63, "TS ID"},
        {page.BitBtn65, "bitrate"},
        {page.BitBtn67, "SDT"},
        {page.btnForceVideoOptSet, "force video option"},
        {page.btnPidMappingSet, "PID mapping"},
        {page.btnTeleOrgNetworkIdSet, "original network id"},
        {page.btnDataServicePorts, "data service ports"},
        {page.btnTeleMuxIntervalSet, "intervals"},
    };
    for (const auto &[set, what] : refused) {
        SCOPED_TRACE(what);
        device.clearRequests();
        b.clearRequests();
        messages.clear();
        set->click();
        QTest::qWait(20);
        EXPECT_EQ(device.requestCount() + b.requestCount(), 0u);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Read the device first: Remote Setting")));
        EXPECT_TRUE(messages.lastText().endsWith(QStringLiteral("Not read: %1.").arg(QLatin1String(what))))
            << messages.lastText().toStdString();
    }

    struct Written {
        const char *name;
        std::function<void()> onB;
        QPushButton *set;
        QByteArray sent;
    };
    const Written written[] = {
        {"TS id read from B",
         [&] {
             b.reply(kTeleStream, teleBytes({0x47, 0x43, 0x01, 0x00, 0x75, 0x30, 0x0B, 0xCD}));
             page.BitBtn62->click();
         },
         page.BitBtn63, teleBytes({0x47, 0x43, 0x05, 0x0B, 0xCD})},
        {"original network id typed for B", [&] { teleType(page.edtTeleOrgNetworkId, "258"); },
         page.btnTeleOrgNetworkIdSet, teleBytes({0x47, 0x43, 0x0D, 0x01, 0x01, 0x02})},
        {"ports read from B",
         [&] {
             b.echoWith(teleBytes({0x47, 0x43, 0x15, 0x00}), teleBytes({0x01, 0x00, 0x08, 0x06}));
             page.btnTeleTextDataServicePorts->click();
         },
         page.btnDataServicePorts, teleBytes({0x47, 0x43, 0x15, 0x01, 0x01, 0x00, 0x08, 0x06})},
        {"PID mapping read from B, then chosen",
         [&] {
             b.echoWith(teleBytes({0x47, 0x43, 0x0A, 0x00}), teleBytes({0x00}));
             page.btnPidMappingGet->click();
             page.rbPidNotMap->click();
         },
         page.btnPidMappingSet, teleBytes({0x47, 0x43, 0x0A, 0x01, 0x01})},
        // A Setting that carries the operator's choice alone goes to B never read, as he chose it.
        {"SDT chosen for B, never read", [&] { page.RadioButton92->click(); }, page.BitBtn67,
         teleBytes({0x47, 0x43, 0x09, 0x01, 0x00, 0x00})},
        {"force video chosen for B, never read", [&] { page.rbForceVideoOptP0->click(); }, page.btnForceVideoOptSet,
         teleBytes({0x47, 0x43, 0x0B, 0x01, 0x01})},
        {"intervals chosen for B, never read",
         [&] {
             for (QComboBox *list : {page.cbBasicTimeUnit, page.cbPatInterval, page.cbPmtInterval, page.cbSdtInterval})
                 teleChoose(list, 4);
         },
         page.btnTeleMuxIntervalSet, teleBytes({0x47, 0x43, 0x18, 0x01, 0x05, 0x05, 0x05, 0x05})},
    };
    for (const Written &w : written) {
        SCOPED_TRACE(w.name);
        w.onB();
        device.clearRequests();
        b.clearRequests();
        messages.clear();
        w.set->click();
        ASSERT_TRUE(b.waitForRequests(1, 3000));
        EXPECT_EQ(b.requests(), std::vector<QByteArray>{w.sent});
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    }
}

TEST_F(TeletextMuxPageTest, ValuesPastTheirFieldAreRefusedOrWarned)
{
    struct Case {
        QLineEdit *edit;
        QPushButton *button;
        const char *text;
        const char *message;
    };
    const Case cases[] = {
        {page.Edit114, page.BitBtn63, "70000", "Input Value Max=65535,Min=0"},
        {page.edtTeleOrgNetworkId, page.btnTeleOrgNetworkIdSet, "65536", "Input Value Max=65535,Min=0"},
        {page.Edit115, page.BitBtn65, "54.0005", nullptr}, // finer than kbit/s: conversion error
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        messages.clear();
        device.clearRequests();
        teleType(c.edit, c.text);
        c.button->click();
        QTest::qWait(50);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(messages.count(), 1);
        if (c.message) {
            EXPECT_EQ(messages.lastText(), QString::fromLatin1(c.message));
        }
    }

    // The bitrate's range stays a warning on leaving the edit; the Setting still sends.
    messages.clear();
    page.Edit115->setText(QStringLiteral("121"));
    page.Edit115Exit();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Input Value Max=120Mbps,Min=0Mbps"));
    EXPECT_EQ(sentBy(page.BitBtn65), teleBytes({0x47, 0x43, 0x02, 0x01, 0xD8, 0xA8}));
}

// The settings that wait up to three seconds on their answer (the PID mapping, the force video
// option, the data service ports), read and written, are device jobs: with the unit gone silent the
// progress form comes up, Cancel ends the job, nothing more goes, the Cancel is told once, and the
// controls show what was read before.
TEST_F(TeletextMuxPageTest, SettingsWaitingOnASilentUnitAreJobsThatCancelEnds)
{
    const auto read = [&] {
        device.clearScript();
        device.echoWith(teleBytes({0x47, 0x43, 0x0A, 0x00}), teleBytes({0x05}));
        device.echoWith(teleBytes({0x47, 0x43, 0x0B, 0x00}), teleBytes({0x01}));
        device.echoWith(teleBytes({0x47, 0x43, 0x15, 0x00}), teleBytes({0x02, 0x09, 0x07, 0x08}));
        for (QPushButton *get : {page.btnPidMappingGet, page.btnForceVideoOptGet, page.btnTeleTextDataServicePorts})
            get->click();
        ASSERT_TRUE(page.rbPidNotMap->isChecked());
        ASSERT_TRUE(page.rbForceVideoOptP0->isChecked());
        ASSERT_EQ(page.cbNitSrcPort->currentText(), QStringLiteral("7"));
    };
    struct Case {
        QPushButton *button;
        QByteArray silent;
        QString told;
    };
    const QString reads = ReadJobCancelText();
    const Case cases[] = {
        {page.btnPidMappingGet, teleBytes({0x47, 0x43, 0x0A, 0x00}), reads},
        {page.btnForceVideoOptGet, teleBytes({0x47, 0x43, 0x0B, 0x00}), reads},
        {page.btnTeleTextDataServicePorts, teleBytes({0x47, 0x43, 0x15, 0x00}), reads},
        {page.btnPidMappingSet, teleBytes({0x47, 0x43, 0x0A, 0x01}),
         QStringLiteral("cancelled; the unit may hold the new PID mapping")},
        {page.btnForceVideoOptSet, teleBytes({0x47, 0x43, 0x0B, 0x01}),
         QStringLiteral("cancelled; the unit may hold the new force video option")},
        {page.btnDataServicePorts, teleBytes({0x47, 0x43, 0x15, 0x01}),
         QStringLiteral("cancelled; the unit may hold the new data service ports")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        read();
        device.clearScript();
        device.clearRequests();
        const HeldAnswer held(device, c.silent, {});
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(
            device, [&] { c.button->click(); }, {}, [&] { return held.holding(); });
        ExpectCancelToldOnce(cancel, device, told.rows, c.told);
        EXPECT_EQ(device.requestCount(), 1u);
        EXPECT_TRUE(page.rbPidNotMap->isChecked());
        EXPECT_TRUE(page.rbForceVideoOptP0->isChecked());
        EXPECT_EQ(page.cbNitSrcPort->currentText(), QStringLiteral("7"));
    }
}

TEST_F(TeletextMuxPageTest, ReadsSelectTheirControlsAndKeepThemWithoutReply)
{
    device.echoWith(teleBytes({0x47, 0x43, 0x0A, 0x00}), teleBytes({0x05}));
    page.btnPidMappingGet->click();
    EXPECT_TRUE(page.rbPidNotMap->isChecked());
    device.echoWith(teleBytes({0x47, 0x43, 0x0B, 0x00}), teleBytes({0x01}));
    page.btnForceVideoOptGet->click();
    EXPECT_TRUE(page.rbForceVideoOptP0->isChecked());

    device.echoWith(teleBytes({0x47, 0x43, 0x0D, 0x00}), teleBytes({0x12, 0x34}));
    page.btnTeleOrgNetworkIdGet->click();
    EXPECT_EQ(page.edtTeleOrgNetworkId->text(), QStringLiteral("4660"));

    // A value no row has shows no row, and a Setting with nothing chosen sends it back as read: the
    // list's first row never stands in for it.
    device.echoWith(teleBytes({0x47, 0x43, 0x15, 0x00}), teleBytes({0x02, 0x09, 0x07, 0x08}));
    page.btnTeleTextDataServicePorts->click();
    EXPECT_EQ(page.cbDataBroadcastPort->currentText(), QStringLiteral("2"));
    EXPECT_EQ(page.cbEPGPorts->currentIndex(), -1);
    EXPECT_EQ(page.cbNitSrcPort->currentText(), QStringLiteral("7"));
    EXPECT_EQ(page.cbBatPort->currentText(), QStringLiteral("8"));
    EXPECT_EQ(sentBy(page.btnDataServicePorts), teleBytes({0x47, 0x43, 0x15, 0x01, 0x02, 0x09, 0x07, 0x08}));

    device.echoWith(teleBytes({0x47, 0x43, 0x18, 0x00}), teleBytes({0x05, 0x10, 0x00, 0xFF}));
    page.btnTeleMuxIntervalGet->click();
    EXPECT_EQ(page.cbBasicTimeUnit->currentText(), QStringLiteral("50ms"));
    EXPECT_EQ(page.cbPatInterval->currentText(), QStringLiteral("16"));
    EXPECT_EQ(page.cbPmtInterval->currentIndex(), -1);
    EXPECT_EQ(page.cbSdtInterval->currentText(), QStringLiteral("255"));
    EXPECT_EQ(sentBy(page.btnTeleMuxIntervalSet), teleBytes({0x47, 0x43, 0x18, 0x01, 0x05, 0x10, 0x00, 0xFF}));

    // Without a reply the original network id stays, so that a Setting does not write 0 back.
    device.silence(teleBytes({0x47, 0x43, 0x0D, 0x00}));
    page.btnTeleOrgNetworkIdGet->click();
    EXPECT_EQ(page.edtTeleOrgNetworkId->text(), QStringLiteral("4660"));
}

TEST_F(TeletextMuxPageTest, MonitorShowsTheGoldenReplyWhileItsSheetShows)
{
    page.show();
    page.PageControl13->setCurrentWidget(page.TabSheet49);
    ASSERT_TRUE(timer.isActive());
    // bytes 3..6 = 05 01 00 02: 2 * 65536 + 1 * 256 + 0 packets = 192888 kbit/s
    device.reply(QByteArray("\x47\x43\x10", 3), teleBytes({0x47, 0x43, 0x10, 0x05, 0x01, 0x00, 0x02, 0x00}));
    page.Timer2Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.Edit117->text() == QLatin1String("PrgNum:5"); }, 10000));
    EXPECT_EQ(device.lastRequest(), QByteArray("\x47\x43\x10", 3));
    EXPECT_EQ(page.Edit116->text(), QStringLiteral("BitRate:192.888 Mbps"));
    EXPECT_EQ(page.Edit118->text(), QStringLiteral("MaxBitRate:192.888 Mbps"));
    ASSERT_FALSE(page.Chart2->series(0)->points().isEmpty());
    EXPECT_DOUBLE_EQ(page.Chart2->series(0)->points().last().y(), 192.888);

    page.PageControl13->setCurrentWidget(page.TabSheet51);
    EXPECT_FALSE(timer.isActive());
}

TEST_F(TeletextMuxPageTest, PidPassListsReadAtMost34PairsAndSendEveryChannel)
{
    // Channel 2 announces 40 pairs in a 141-byte datagram; channel 5 one pair; the rest none.
    device.reply(teleBytes({0x47, 0x43, 0x13}), teleBytes({0x47, 0x43, 0x13, 0x00, 0x00}));
    QByteArray full = teleBytes({0x47, 0x43, 0x13, 0x02, 40});
    for (int i = 0; i < 34; ++i)
        full.append(teleBytes({0x00, i, 0x01, i}));
    device.reply(teleBytes({0x47, 0x43, 0x13, 0x02}), full);
    device.reply(teleBytes({0x47, 0x43, 0x13, 0x05}), teleBytes({0x47, 0x43, 0x13, 0x05, 0x01, 0x1F, 0xFE, 0x00, 0x21}));
    page.BitBtn79->click();
    ASSERT_EQ(page.ListView9->topLevelItemCount(), 35);
    EXPECT_EQ(page.ListView9->topLevelItem(33)->text(2), QStringLiteral("0x0121"));
    const QTreeWidgetItem *last = page.ListView9->topLevelItem(34);
    EXPECT_EQ(last->text(0), QStringLiteral("5"));
    EXPECT_EQ(last->text(1), QStringLiteral("0x1FFE"));

    // Send: one 1500-byte datagram a channel, the empty ones with n = 0.
    page.SetPidRows({{3, 0x100, 0x200}, {9, 1, 2}, {3, 0x101, 0x201}});
    device.clearRequests();
    page.BitBtn77->click();
    ASSERT_TRUE(device.waitForRequests(8, 10000));
    const auto sent = device.requests();
    for (int c = 1; c <= 8; ++c) {
        SCOPED_TRACE(c);
        const QByteArray &datagram = sent[std::size_t(c - 1)];
        ASSERT_EQ(datagram.size(), 1500);
        EXPECT_EQ(datagram.left(5), teleBytes({0x47, 0x43, 0x12, c, c == 3 ? 2 : 0}));
    }
    EXPECT_EQ(sent[2].mid(5, 9), teleBytes({0x01, 0x00, 0x02, 0x00, 0x01, 0x01, 0x02, 0x01, 0x00}));

    // Delete without a selection says so; the last row deleted turns Delete off.
    page.SetPidRows({{1, 1, 2}});
    page.ListView9->clearSelection();
    page.BitBtn76->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Selected Program Number"));
    page.ListView9->setCurrentItem(page.ListView9->topLevelItem(0));
    page.BitBtn76->click();
    EXPECT_EQ(page.ListView9->topLevelItemCount(), 0);
    EXPECT_FALSE(page.BitBtn76->isEnabled());
}

// A channel that does not answer keeps its rows and is left out of Send until a Refresh reads it.
TEST_F(TeletextMuxPageTest, ASilentRemapChannelKeepsItsRowsAndIsNotSent)
{
    device.reply(teleBytes({0x47, 0x43, 0x13}), teleBytes({0x47, 0x43, 0x13, 0x00, 0x00}));
    device.reply(teleBytes({0x47, 0x43, 0x13, 0x04}), teleBytes({0x47, 0x43, 0x13, 0x04, 0x01, 0x00, 0x40, 0x00, 0x41}));
    page.BitBtn79->click();
    ASSERT_EQ(page.ListView9->topLevelItemCount(), 1);

    device.silence(teleBytes({0x47, 0x43, 0x13, 0x04}));
    page.BitBtn79->click();
    ASSERT_EQ(page.ListView9->topLevelItemCount(), 1);
    EXPECT_EQ(page.ListView9->topLevelItem(0)->text(1), QStringLiteral("0x0040"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("channel 4 did not answer")));

    device.clearRequests();
    page.BitBtn77->click();
    ASSERT_TRUE(device.waitForRequests(7, 3000));
    QTest::qWait(50);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 7u);
    for (const QByteArray &datagram : sent)
        EXPECT_NE(int(datagram[3]), 4);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("channel 4 was not sent")));
}

// Refresh asks channel after channel, each waiting for its answer: a job with the progress form,
// whose Cancel ends it: nothing more is sent, the list keeps every row and no box tells of silent
// channels.
TEST_F(TeletextMuxPageTest, PidListRefreshIsAJobThatCancelEnds)
{
    page.SetPidRows({{4, 0x40, 0x41}});
    device.clearRequests(); // silent to every list read
    const PageJobCancel seen =
        ExpectPageJobCancelEnds(device, teleBytes({0x47, 0x43, 0x13}), 8, [&] { page.BitBtn79->click(); });
    EXPECT_EQ(seen.caption, QStringLiteral("Reading the PID remapping lists"));
    ASSERT_EQ(page.ListView9->topLevelItemCount(), 1);
    EXPECT_EQ(page.ListView9->topLevelItem(0)->text(1), QStringLiteral("0x0040"));
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
} // namespace orvik::test
