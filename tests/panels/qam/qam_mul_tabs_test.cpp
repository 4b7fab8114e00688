#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "editors/programs/transparent_transmit_entry_dialog.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/base/dev_mange.h"
#include "panels/d91/d91_multi_card_qam_panel.h"
#include "panels/qam/qam_card_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/panel_fixture.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/tfm_qam_card_panel.h"
#include "panels/scrambler/scrambler_page.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>

#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::programs::Press;
using orvik::test::programs::WhenModal;

namespace {

QByteArray tabsBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

std::vector<int> tabsCommands(const std::vector<QByteArray> &requests)
{
    std::vector<int> commands;
    for (const QByteArray &r : requests)
        commands.push_back(r.size() > 2 ? quint8(r[2]) : -1);
    return commands;
}

// Anything the test does not script is echoed with nothing after it.
void tabsEchoEverything(FakeDevice &device)
{
    device.onPrefix(QByteArray("G", 1), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
}

// ---- The card page drives the real page --------------------------------------------------------

TEST(QamMulWiring, AnOutputChannelOfAnOnlineCardIsReadInItsOrder)
{
    SetLanguage(kLanguageEnglish);
    FakeDevice device;
    tabsEchoEverything(device);
    GetDevMange()->Clear();
    std::unique_ptr<TfmQamCardPanel> panel(static_cast<TfmQamCardPanel *>(CreateTfmD91(nullptr)));
    panel->InitUI();
    panel->SetDevice(device.ip(), device.port());
    TQamCardPage *card2 = panel->cardPage(2);
    card2->TabSet1->setCurrentIndex(2); // offline: nothing
    EXPECT_EQ(device.requestCount(), 0u);

    GetDevMange()->Add(device.ip(), panel->GetDeviceType());
    panel->SetActive(true);
    // Activation reads each card's page for output channel 1.
    const std::vector<QByteArray> atActivation = device.requests();
    for (int card = 1; card <= 3; ++card) {
        const QByteArray pidMap = tabsBytes({0x47, 0x91, 0x23, card, 1});
        EXPECT_NE(std::find(atActivation.begin(), atActivation.end(), pidMap), atActivation.end()) << card;
    }

    device.clearRequests();
    card2->TabSet1->setCurrentIndex(2); // "OUT03"
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_FALSE(sent.empty());
    const std::vector<int> commands = tabsCommands(sent);
    const auto at = [&commands](int command) {
        return int(std::find(commands.begin(), commands.end(), command) - commands.begin());
    };
    const auto lastAt = [&commands](int command) {
        return int(commands.rend() - std::find(commands.rbegin(), commands.rend(), command)) - 1;
    };
    EXPECT_EQ(sent[0], tabsBytes({0x47, 0x91, 0x23, 2, 3}));
    EXPECT_EQ(commands[1], 0x13);
    EXPECT_LT(at(0x13), at(0x16));
    EXPECT_LT(lastAt(0x16), at(0x1C)); // the scrambler page's refresh follows the input tree
    EXPECT_LT(at(0x1C), at(0x0B));
    EXPECT_LT(at(0x0B), at(0x10));
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x10), 12);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x16), 12);
    for (const QByteArray &r : sent) {
        EXPECT_EQ(r[3], 2) << r.toHex(' ').toStdString();
        if (quint8(r[2]) != 0x16 && quint8(r[2]) != 0x17 && quint8(r[2]) != 0x99) {
            EXPECT_EQ(r[4], 3) << r.toHex(' ').toStdString();
        }
    }
    EXPECT_EQ(sent.back(), tabsBytes({0x47, 0x91, 0x10, 2, 3, 12}));
    GetDevMange()->Clear();
}

// The reads of a chosen output channel are one request: Cancel of the job under way ends them all,
// told once; nothing of the later reads reaches the unit.
TEST(QamMulWiring, OneCancelEndsTheReadsOfAChosenOutputChannel)
{
    SetLanguage(kLanguageEnglish);
    FakeDevice device;
    tabsEchoEverything(device);
    GetDevMange()->Clear();
    std::unique_ptr<TfmQamCardPanel> panel(static_cast<TfmQamCardPanel *>(CreateTfmD91(nullptr)));
    panel->InitUI();
    panel->SetDevice(device.ip(), device.port());
    GetDevMange()->Add(device.ip(), panel->GetDeviceType());
    panel->SetActive(true);
    TQamCardPage *card2 = panel->cardPage(2);
    device.clearRequests();

    test::ExchangeFailureRecorder told;
    test::JobCancelled cancel;
    {
        // The output channel's program tree: the first job of the change.
        test::HeldSilence held(device, tabsBytes({0x47, 0x91, 0x13, 2, 3}));
        cancel = test::PressAndCancelTheJob(device, [&] { card2->TabSet1->setCurrentIndex(2); }, {},
                                            [&held] { return held.holding(); });
    }
    test::ExpectCancelToldOnce(cancel, device, told.rows, test::ReadJobCancelText());
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_EQ(sent.size(), 2u) << "the PID mapping switch and the held read, nothing after them";
    EXPECT_EQ(sent[0], tabsBytes({0x47, 0x91, 0x23, 2, 3}));
    EXPECT_TRUE(sent[1].startsWith(tabsBytes({0x47, 0x91, 0x13, 2, 3}))) << sent[1].toHex(' ').toStdString();
    GetDevMange()->Clear();
}

// ---- The page's own tabs --------------------------------------------------------------------------

class QamMulTabs : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        tabsEchoEverything(device);
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(0x91));
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(2);
        page->SetOutCh(3);
    }
    QByteArray h(std::initializer_list<int> tail) const { return tabsBytes({0x47, 0x91}) + tabsBytes(tail); }
    QTreeWidget *list() const { return page->fmTransparentTransmit1->lvTransparentTransmit; }
    std::vector<QByteArray> sentWith(int command) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.size() > 2 && quint8(r[2]) == command)
                found.push_back(r);
        return found;
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmQamMul> page;
};

// Get reads inputs 1..12; a bare echo adds nothing, and entries are read only as far as the reply
// reaches.
TEST_F(QamMulTabs, PassThroughGetReadsEveryInputWithinItsReply)
{
    device.reply(h({0x10, 2, 3, 2}), h({0x10, 2, 3, 2}) + tabsBytes({1, 0x01, 0x00, 0x02, 0x00}));
    device.reply(h({0x10, 2, 3, 5}), h({0x10, 2, 3, 5}) + tabsBytes({3, 0x00, 0x10, 0x00, 0x11, 0x00, 0x12}));
    page->GetPassThrough();
    EXPECT_EQ(sentWith(0x10).size(), 12u);
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("2"));
    EXPECT_EQ(list()->topLevelItem(0)->text(1), QStringLiteral("0x0100"));
    EXPECT_EQ(list()->topLevelItem(1)->text(2), QStringLiteral("0x0011"));
}

// An input that does not answer keeps the rows it showed (a later Clear still deletes them on the
// device); an answered input's rows are replaced. Bound to another device, the rows go.
TEST_F(QamMulTabs, PassThroughGetKeepsTheRowsOfASilentInput)
{
    device.reply(h({0x10, 2, 3, 2}), h({0x10, 2, 3, 2}) + tabsBytes({1, 0x01, 0x00, 0x02, 0x00}));
    device.reply(h({0x10, 2, 3, 5}), h({0x10, 2, 3, 5}) + tabsBytes({2, 0x00, 0x10, 0x00, 0x11, 0x00, 0x12, 0x00, 0x13}));
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 3);

    device.clearScript();
    tabsEchoEverything(device);
    device.reply(h({0x10, 2, 3, 2}), h({0x10, 2, 3, 2}) + tabsBytes({0})); // now empty
    device.silence(h({0x10, 2, 3, 5}));
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(list()->topLevelItem(i)->text(0), QStringLiteral("5")) << i;
    EXPECT_EQ(list()->topLevelItem(1)->text(2), QStringLiteral("0x0013"));

    ForgetKeptState(page.get());
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

// Get asks input after input, each waiting up to a second: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_F(QamMulTabs, PassThroughGetIsAJobThatCancelEnds)
{
    device.reply(h({0x10, 2, 3, 2}), h({0x10, 2, 3, 2}) + tabsBytes({1, 0x01, 0x00, 0x02, 0x00}));
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 1);

    device.clearScript();
    tabsEchoEverything(device);
    device.silence(h({0x10, 2, 3}));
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
    page->GetPassThrough();
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_EQ(sentWith(0x10).size(), 1u);
    EXPECT_EQ(device.requests().size(), sentAtCancel) << "nothing more after the Cancel";
    ASSERT_EQ(list()->topLevelItemCount(), 1) << "the list keeps its rows";
    EXPECT_EQ(list()->topLevelItem(0)->text(0), QStringLiteral("2"));
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

TEST_F(QamMulTabs, PassThroughEditsReachTheDeviceOnlyWhenConfirmed)
{
    // Every input answers: the list is the output channel's whole.
    for (int input = 1; input <= 12; ++input)
        if (input != 4)
            device.reply(h({0x10, 2, 3, input}), h({0x10, 2, 3, input}) + tabsBytes({0}));
    device.reply(h({0x10, 2, 3, 4}), h({0x10, 2, 3, 4}) + tabsBytes({2, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00}));
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 2);
    device.clearRequests();

    // Without a selected row: no dialog, nothing sent.
    list()->setCurrentItem(nullptr);
    page->fmTransparentTransmit1->btnDel->click();
    page->fmTransparentTransmit1->btnModify->click();
    EXPECT_EQ(device.requestCount(), 0u);

    list()->setCurrentItem(list()->topLevelItem(0));
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) { Press(d->btnCancel); });
    page->fmTransparentTransmit1->btnModify->click();
    EXPECT_EQ(device.requestCount(), 0u);

    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        d->edtNewPid->setText(QStringLiteral("0300"));
        Press(d->btnOk);
    });
    page->fmTransparentTransmit1->btnModify->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], h({0x12, 2, 3, 4, 0x01, 0x00, 0x02, 0x00}));
    EXPECT_EQ(sent[1], h({0x11, 2, 3, 4, 0x01, 0x00, 0x03, 0x00}));

    device.clearRequests();
    page->fmTransparentTransmit1->btnClear->click();
    EXPECT_EQ(tabsCommands(device.requests()), (std::vector<int>{0x12, 0x12}));
    EXPECT_EQ(list()->topLevelItemCount(), 0);
}

// Delete, Modify and a deleting Clear send an entry only to the unit and output channel whose list
// was read whole: before that (never read, an input silent, another output channel, rebinding)
// nothing is sent and the operator is told why.
TEST_F(QamMulTabs, PassThroughEntriesGoOnlyWhereTheListWasReadWhole)
{
    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        if (list()->topLevelItemCount() > 0)
            list()->setCurrentItem(list()->topLevelItem(0));
        boxes.clear();
        device.clearRequests();
        WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) { Press(d->btnOk); });
        page->fmTransparentTransmit1->btnModify->click();
        page->fmTransparentTransmit1->btnDel->click();
        page->fmTransparentTransmit1->btnClear->click();
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_GE(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    };
    // Rows typed by the operator into a list never read.
    TTransparentTransmitItem item;
    item.inputChannel = 1;
    item.outputChannel = 3;
    item.oldPid = 0x100;
    item.newPid = 0x200;
    page->fmTransparentTransmit1->AddItem(item);
    refused("never read");

    device.echoWith(h({0x10}), tabsBytes({0}));
    device.reply(h({0x10, 2, 3, 4}), h({0x10, 2, 3, 4}) + tabsBytes({1, 0x01, 0x00, 0x02, 0x00}));
    device.silence(h({0x10, 2, 3, 7}));
    page->GetPassThrough();
    ASSERT_GE(list()->topLevelItemCount(), 1);
    refused("input 7 silent");

    device.reply(h({0x10, 2, 3, 7}), h({0x10, 2, 3, 7}) + tabsBytes({0}));
    page->GetPassThrough();
    page->SetOutCh(4);
    refused("read for another output");
    page->SetOutCh(3);
    list()->setCurrentItem(list()->topLevelItem(0));
    device.clearRequests();
    page->fmTransparentTransmit1->btnDel->click();
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{h({0x12, 2, 3, 4, 0x01, 0x00, 0x02, 0x00})}));

    page->fmTransparentTransmit1->AddItem(item);
    ForgetKeptState(page.get());
    page->fmTransparentTransmit1->AddItem(item);
    refused("read before rebinding");
}

// An entry the operator types goes to the device at once; Delete, Modify and Clear send entries of
// the list only once every input of this output channel was read from the bound unit.
TEST_F(QamMulTabs, PassThroughEntriesAreDeletedOnlyFromTheListReadForThisOutputChannel)
{
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        d->edtOldPid->setText(QStringLiteral("0100"));
        d->edtNewPid->setText(QStringLiteral("0200"));
        Press(d->btnOk);
    });
    page->fmTransparentTransmit1->btnAdd->click();
    ASSERT_EQ(sentWith(0x11).size(), 1u);
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    device.clearRequests();
    list()->setCurrentItem(list()->topLevelItem(0));
    page->fmTransparentTransmit1->btnDel->click();
    page->fmTransparentTransmit1->btnClear->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(list()->topLevelItemCount(), 1);
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    // Every input answers (input 4 with one entry), so the list is this output channel's whole.
    const auto answerAll = [this] {
        for (int input = 1; input <= 12; ++input)
            device.reply(h({0x10, 2, 3, input}),
                         h({0x10, 2, 3, input}) + (input == 4 ? tabsBytes({1, 0x01, 0x00, 0x02, 0x00}) : tabsBytes({0})));
    };
    answerAll();
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    list()->setCurrentItem(list()->topLevelItem(0));
    device.clearRequests();
    page->fmTransparentTransmit1->btnDel->click();
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{h({0x12, 2, 3, 4, 0x01, 0x00, 0x02, 0x00})}));

    // Read for output channel 3, the list says nothing of channel 4.
    page->GetPassThrough();
    ASSERT_EQ(list()->topLevelItemCount(), 1);
    page->SetOutCh(4);
    list()->setCurrentItem(list()->topLevelItem(0));
    device.clearRequests();
    page->fmTransparentTransmit1->btnDel->click();
    page->fmTransparentTransmit1->btnClear->click();
    EXPECT_EQ(device.requestCount(), 0u);
}

// A row is deleted or replaced on the device only from a list every input of that very output
// channel answered: before a read, after a read some input left unanswered, for another output
// channel and after rebinding, Delete, Modify and Clear send nothing and say why. Add sends the
// entry the operator typed, read or not.
TEST_F(QamMulTabs, PassThroughRowsGoOnlyFromAWholeReadOfThisOutputChannel)
{
    const auto answerAll = [&](int silentInput) {
        device.clearScript();
        tabsEchoEverything(device);
        for (int input = 1; input <= 12; ++input)
            device.reply(h({0x10, 2, 3, input}), h({0x10, 2, 3, input}) + tabsBytes({0}));
        device.reply(h({0x10, 2, 3, 4}), h({0x10, 2, 3, 4}) + tabsBytes({1, 0x01, 0x00, 0x02, 0x00}));
        if (silentInput > 0)
            device.silence(h({0x10, 2, 3, silentInput}));
        page->GetPassThrough();
    };
    const auto deleteFirst = [&] {
        device.clearRequests();
        boxes.clear();
        list()->setCurrentItem(list()->topLevelItem(0));
        page->fmTransparentTransmit1->btnDel->click();
        page->fmTransparentTransmit1->btnClear->click();
        return sentWith(0x12);
    };
    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case refused[] = {
        {"a read some input left unanswered", [&] { answerAll(7); }},
        {"another output channel", [&] {
             answerAll(0);
             page->SetOutCh(4);
         }},
        {"rebound", [&] {
             answerAll(0);
             ForgetKeptState(page.get());
             TTransparentTransmitItem item;
             item.inputChannel = 4;
             item.outputChannel = 3;
             item.oldPid = 0x0100;
             item.newPid = 0x0200;
             page->fmTransparentTransmit1->AddItem(item); // as an unread Add leaves it
         }},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        page->SetOutCh(3);
        c.arrange();
        ASSERT_GT(list()->topLevelItemCount(), 0);
        EXPECT_TRUE(deleteFirst().empty());
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }

    page->SetOutCh(3);
    answerAll(0);
    EXPECT_EQ(deleteFirst(), (std::vector<QByteArray>{h({0x12, 2, 3, 4, 0x01, 0x00, 0x02, 0x00})}));

    // Add: only what the operator typed, with nothing read.
    ForgetKeptState(page.get());
    device.clearRequests();
    WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
        d->edtOldPid->setText(QStringLiteral("0101"));
        d->edtNewPid->setText(QStringLiteral("0202"));
        Press(d->btnOk);
    });
    page->fmTransparentTransmit1->btnAdd->click();
    ASSERT_EQ(sentWith(0x11).size(), 1u);
    EXPECT_EQ(sentWith(0x11)[0].left(10), h({0x11, 2, 3, 1, 0x01, 0x01, 0x02, 0x02}));
}

// The entry editor's input caption: "Source" on 0x4A, "IP" on 0x4F, the editor's own elsewhere.
TEST(QamMulPassEditor, InputCaptionFollowsTheType)
{
    SetLanguage(kLanguageEnglish);
    TfrmTransparentTransmitTpl plain;
    plain.InitTexts();
    const std::pair<int, QString> cases[] = {
        {0x4A, QStringLiteral("Source")}, {0x4F, QStringLiteral("IP")}, {0x91, plain.lblInput->text()}};
    for (const auto &[type, caption] : cases) {
        TfmQamMul page(nullptr, QamMulProfile(type));
        page.InitUI(nullptr);
        QString shown;
        WhenModal<TransparentTransmitEntryDialog>([&shown](TransparentTransmitEntryDialog *d) {
            shown = d->lblInput->text();
            Press(d->btnCancel);
        });
        TTransparentTransmitItem item;
        EXPECT_FALSE(page.fmTransparentTransmit1->OnEditItem(item));
        EXPECT_EQ(shown, caption) << type;
    }
}

// Only 1 shows "send" and "enable": a pair the operator did not move sends the word read (7 stays 7).
TEST_F(QamMulTabs, ParametersShowWhatCameAndSendNothingForABadNumber)
{
    const QByteArray block = QamWords({0x1234, 0x22, 5, 7, 0xE0010203}) + tabsBytes({0x04, 0xD2, 1, 0});
    device.echoWith(h({0x0B, 2, 3}), block);
    page->GetParams();
    EXPECT_EQ(page->edtStreamId->text(), QStringLiteral("1234"));
    EXPECT_TRUE(page->rbSDT_Not_Send->isChecked());
    EXPECT_TRUE(page->rbNitInsertDi->isChecked());
    EXPECT_EQ(page->edtOut_port->text(), QStringLiteral("1234"));
    EXPECT_EQ(page->edtOut_ip_addr->GetIP(), 0xE0010203u);
    EXPECT_TRUE(page->chkout_ip_enable->isChecked());

    // A failed read changes no control.
    device.silence(h({0x0B}));
    page->GetParams();
    EXPECT_EQ(page->edtStreamId->text(), QStringLiteral("1234"));

    page->rbSDT_Send->setChecked(true);
    page->btnSetParams->click();
    const auto sets = sentWith(0x0F);
    ASSERT_EQ(sets.size(), 1u);
    QByteArray expected = block;
    expected.replace(8, 4, QamWords({1}));
    EXPECT_EQ(sets[0], h({0x0F, 2, 3}) + expected);

    page->edtStreamId->setText(QStringLiteral("xyz"));
    page->btnSetParams->click();
    EXPECT_EQ(sentWith(0x0F).size(), 1u);
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(QamMulTabs, TheNitOutcomeComesThroughTheMessageSeam)
{
    page->PageControl1->setCurrentWidget(page->tabNit);
    TfmNIT *nit = page->nitFrame();
    ASSERT_NE(nit, nullptr);
    EXPECT_TRUE(nit->rbToCh1->isHidden());
    nit->cbReplaceNitTable->click(); // the send button works with the table replaced
    nit->edtNetworkId->setText(QStringLiteral("1"));
    Q_EMIT nit->edtNetworkId->textEdited(QStringLiteral("1")); // typed for the bound unit
    nit->btnSend->click();
    ASSERT_GE(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("NIT Table send success"));
    const QByteArray sent = device.lastRequest();
    EXPECT_EQ(sent.left(4), tabsBytes({0x47, 0x04, 2, 3}));
    EXPECT_EQ((sent.size() - 4) % 188, 0);
}

// ---- What types 0x4A and 0x4D add ----------------------------------------------------------------

class QamMulTypeTabs : public testing::Test
{
protected:
    void make(int type)
    {
        SetLanguage(kLanguageEnglish);
        tabsEchoEverything(device);
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(type));
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(1);
        page->SetOutCh(3);
    }
    std::vector<int> commands() const { return tabsCommands(device.requests()); }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmQamMul> page;
};

TEST_F(QamMulTypeTabs, Type4AModeAndEitOnlyShowWhatTheDeviceSent)
{
    make(0x4A);
    device.echoWith(tabsBytes({0x47, 0x4A, 0x0B}), QByteArray(24, '\0')); // the block Set starts from
    device.reply(tabsBytes({0x47, 0x4A, 0x2F, 1, 3}), tabsBytes({0x47, 0x4A, 0x2F, 1, 3, 2}));
    page->GetParams();
    EXPECT_EQ(commands(), (std::vector<int>{0x0B, 0x2F, 0x67}));
    EXPECT_TRUE(page->chkMultiplexing->isChecked());
    EXPECT_TRUE(page->rbEitOpen->isChecked()); // a bare echo carries no value: unchanged

    // A bad number sends nothing at all; a good Set sends the block and the mode that was read;
    // the EIT switch, never read, is held back and named until the operator chooses it.
    device.clearRequests();
    page->edtOrgNetworkId->setText(QStringLiteral("xyz"));
    page->btnSetParams->click();
    EXPECT_EQ(device.requestCount(), 0u);
    page->edtOrgNetworkId->setText(QStringLiteral("22"));
    boxes.clear();
    page->btnSetParams->click();
    auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(quint8(sent[0][2]), 0x0F);
    EXPECT_EQ(sent[1], tabsBytes({0x47, 0x4A, 0x2E, 1, 3, 1}));
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("EIT switch"))) << boxes.lastText().toStdString();

    device.clearRequests();
    page->rbEitClose->click();
    page->btnSetParams->click();
    sent = device.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[1], tabsBytes({0x47, 0x4A, 0x2E, 1, 3, 1}));
    EXPECT_EQ(sent[2], tabsBytes({0x47, 0x4A, 0x66, 1, 3, 0}));

    // The tick's EIT progress.
    device.reply(tabsBytes({0x47, 0x4A, 0x68}), tabsBytes({0x47, 0x4A, 0x68, 1, 255}));
    page->RefreshScramblerStatus();
    EXPECT_EQ(page->lblEIT_Info->text(), QStringLiteral("EIT Update Off"));
    device.reply(tabsBytes({0x47, 0x4A, 0x68}), tabsBytes({0x47, 0x4A, 0x68, 1, 40}));
    page->RefreshScramblerStatus();
    EXPECT_EQ(page->lblEIT_Info->text(), QStringLiteral("EIT Updating 40%"));
}

// The TS ID word shows whole, however many digits it has, and goes back as read.
TEST_F(QamMulTypeTabs, TsIdShowsWholeAndGoesBackAsRead)
{
    for (const int type : {0x4A, 0x4D}) {
        SCOPED_TRACE(type);
        make(type);
        const QByteArray block = QamWords({0x12345678, 0x22, 0, 1}) + QByteArray(8, '\0');
        device.clearScript();
        tabsEchoEverything(device);
        device.echoWith(tabsBytes({0x47, type, 0x0B}), block);
        device.echoWith(tabsBytes({0x47, type, 0x30}), QamWords({38500})); // 0x4D's output bit rate
        page->GetParams();
        EXPECT_EQ(page->edtStreamId->text(), QStringLiteral("12345678"));
        device.clearRequests();
        page->btnSetParams->click();
        const auto sent = device.requests();
        ASSERT_FALSE(sent.empty()) << boxes.lastText().toStdString();
        EXPECT_EQ(sent[0].left(9), tabsBytes({0x47, type, 0x0F, 1, 3, 0x12, 0x34, 0x56, 0x78}));
    }
}

TEST_F(QamMulTypeTabs, Type4DBitrateIsExactAndTheRefusedServiceBlockHides)
{
    make(0x4D);
    device.echoWith(tabsBytes({0x47, 0x4D, 0x0B}), QByteArray(24, '\0')); // the block Set starts from
    device.reply(tabsBytes({0x47, 0x4D, 0x30, 3}), tabsBytes({0x47, 0x4D, 0x30, 3}) + QamWords({38500}));
    device.reply(tabsBytes({0x47, 0x4D, 0x27, 1, 3}), QamWords({0xFFFFFFFF}));
    page->GetParams();
    EXPECT_EQ(commands(), (std::vector<int>{0x0B, 0x30, 0x27}));
    EXPECT_EQ(page->edtScramblerOutputStream->text(), QStringLiteral("38.5"));
    EXPECT_TRUE(page->GroupBox3->isHidden());

    const QByteArray service = QamWords({0xC0A80102, 0xFFFFFF00, 0xC0A80101}) + tabsBytes({0, 0x11, 0x22, 0x33, 0x44, 0x55, 7, 8});
    device.reply(tabsBytes({0x47, 0x4D, 0x27, 1, 3}), tabsBytes({0x47, 0x4D, 0x27, 1, 3}) + service);
    page->GetParams();
    EXPECT_FALSE(page->GroupBox3->isHidden());
    EXPECT_EQ(page->edtMacs[5]->text(), QStringLiteral("55"));

    device.clearRequests();
    page->edtScramblerOutputStream->setText(QStringLiteral("abc"));
    page->btnSetParams->click();
    EXPECT_EQ(device.requestCount(), 0u);
    page->edtScramblerOutputStream->setText(QStringLiteral("38.5559"));
    page->btnSetParams->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(quint8(sent[0][2]), 0x0F);
    EXPECT_EQ(sent[1], tabsBytes({0x47, 0x4D, 0x31, 3}) + QamWords({38555})); // finer digits dropped
    EXPECT_EQ(sent[2], tabsBytes({0x47, 0x4D, 0x28, 1, 3}) + service);
}

// The per-output service block (0x28) goes back only to the device and output channel it was read
// from; when only it was not read, the rest of the Set goes out and a message says what was held
// back. The TS parameters block, too, is written only to the device and output it was read from:
// before any read, after binding to another device or choosing another output the whole Set is
// refused.
TEST_F(QamMulTypeTabs, Type4DServiceBlockWaitsForAReadOfThisOutput)
{
    const QByteArray service = QamWords({0xC0A80102, 0xFFFFFF00, 0xC0A80101}) + tabsBytes({0, 0x11, 0x22, 0x33, 0x44, 0x55, 7, 8});
    const QByteArray tsParams = tabsBytes({0, 0, 0x21, 0x22, 0, 0, 0x23, 0x24, 0, 0, 0, 1, 0, 0, 0, 0, 0x31, 0x32, 0x33,
                                           0x34, 0x35, 0x36, 1, 0x38});
    FakeDevice other;
    tabsEchoEverything(other);
    FakeDevice *bound = &device;
    const auto readOutput3 = [&](bool serviceAnswers) {
        page->SetOutCh(3);
        device.reply(tabsBytes({0x47, 0x4D, 0x0B, 1, 3}), tabsBytes({0x47, 0x4D, 0x0B, 1, 3}) + tsParams);
        if (serviceAnswers)
            device.reply(tabsBytes({0x47, 0x4D, 0x27, 1, 3}), tabsBytes({0x47, 0x4D, 0x27, 1, 3}) + service);
        page->GetParams();
        device.clearScript();
        tabsEchoEverything(device);
    };
    struct Case {
        const char *name;
        std::function<void()> before;
        bool sent;
        bool refused = false; // the whole Set waits for a read
    };
    const Case cases[] = {
        {"nothing read", [] {}, false, true},
        {"read, then a silent read of output 4",
         [&] {
             readOutput3(true);
             page->SetOutCh(4);
             page->GetParams();
         },
         false, true},
        {"read, then bound to another device", [&] {
             readOutput3(true);
             bound = &other;
         },
         false, true},
        {"read, then a silent read of the same output",
         [&] {
             readOutput3(true);
             device.silence(tabsBytes({0x47, 0x4D, 0x0B}));
             device.silence(tabsBytes({0x47, 0x4D, 0x27}));
             page->GetParams();
         },
         true},
        {"read, but not the service address", [&] { readOutput3(false); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(0x4D);
        bound = &device;
        page->SetAddress({[&bound] { return bound->ip(); }, [&bound] { return int(bound->port()); }});
        c.before();
        page->edtScramblerOutputStream->clear();
        QTest::keyClicks(page->edtScramblerOutputStream, QStringLiteral("38.5")); // the operator's rate
        page->edtService_ip->SetIP(0x0A000009);
        device.clearRequests();
        other.clearRequests();
        boxes.clear();
        page->btnSetParams->click();
        const auto sent = bound->requests();
        if (c.refused) {
            EXPECT_TRUE(sent.empty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("read the device first"), Qt::CaseInsensitive));
            continue;
        }
        ASSERT_EQ(sent.size(), c.sent ? 3u : 2u);
        EXPECT_EQ(sent[0], tabsBytes({0x47, 0x4D, 0x0F, 1, 3}) + tsParams); // byte 23, no control's, as read
        EXPECT_EQ(quint8(sent[1][2]), 0x31);
        if (c.sent) {
            QByteArray edited = service;
            edited.replace(0, 4, QamWords({0x0A000009}));
            EXPECT_EQ(sent[2], tabsBytes({0x47, 0x4D, 0x28, 1, 3}) + edited);
            EXPECT_EQ(boxes.count(), 0);
        } else {
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("read the device first")));
        }
    }
}

} // namespace

// ---- The scrambler tab, made when first shown ----------------------------------------------------

// Its Refresh reads the configuration block, the program list and the AC table of the card and
// output channel; every request is a read the page declares, under the type byte of each type.
TEST(QamMulScramblerTab, RefreshSendsOnlyDeclaredReads)
{
    SetLanguage(kLanguageEnglish);
    GetDevMange()->Clear();
    FakeDevice device;
    tabsEchoEverything(device);
    std::unique_ptr<TfmDev> owner(CreateTfmD91(nullptr));
    owner->SetDevice(device.ip(), device.port());
    for (const int type : {0x4A, 0x4D, 0x4F, 0x91}) {
        SCOPED_TRACE(type);
        TfmQamMul page(nullptr, QamMulProfile(type));
        page.InitUI(owner.get());
        page.SetAddress({[&device] { return device.ip(); }, [&device] { return int(device.port()); }});
        page.SetCard(1);
        page.SetOutCh(1);
        TfmScramblerPage *scrambler = page.scramblerPage();
        ASSERT_NE(scrambler, nullptr);
        EXPECT_EQ(DeclaredRoleOf(scrambler->btnRefresh), std::optional(DeviceButtonRole::Reads));
        device.clearRequests();
        QTest::mouseClick(scrambler->btnRefresh, Qt::LeftButton);
        const std::vector<int> sent = tabsCommands(device.requests());
        for (const int command : {0x1C, 0x1E})
            EXPECT_NE(std::find(sent.begin(), sent.end(), command), sent.end()) << command;
        const std::vector<TReadRequest> declared = DeclaredReadRequestsUnder(&page);
        for (const QByteArray &request : device.requests())
            EXPECT_TRUE(IsReadOrDataFree(request, declared)) << request.toHex(' ').toStdString();
    }
}
