// The waits of the QAM multiplex page that could hold the window past a second run as device jobs:
// with the unit silent at the datagram each waits on, the progress form comes up, Cancel ends the
// job, nothing more goes to the unit, the Cancel is told once, and nothing the job read or wrote
// before it is taken: the page shows what it showed.

#include "editors/programs/modal_helper.h"
#include "editors/programs/transparent_transmit_entry_dialog.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d51/d51_cofdm_modulator_panel.h"
#include "panels/d5b/d5b_qam_modulator_panel.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "panels/d91/d91_multi_card_qam_panel.h"
#include "panels/panel_fixture.h"
#include "panels/qam/qam_card_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/tfm_qam_card_panel.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::programs::Press;
using orvik::test::programs::WhenModal;

namespace {

QByteArray jobBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// The page of one type for card 2, output channel 3, on a unit that echoes what is not scripted.
class QamWaitsAsJobs : public testing::Test
{
protected:
    void make(int type)
    {
        SetLanguage(kLanguageEnglish);
        m_type = type;
        device.clearScript();
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
        host.reset();
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(type));
        host = std::make_unique<test::QamShowsUnit>(device, page.get());
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(2);
        page->SetOutCh(3);
    }
    QByteArray h(std::initializer_list<int> tail) const { return jobBytes({0x47, m_type}) + jobBytes(tail); }
    QTreeWidget *passList() const { return page->fmTransparentTransmit1->lvTransparentTransmit; }
    std::size_t sentWith(int command) const
    {
        std::size_t n = 0;
        for (const QByteArray &r : device.requests())
            n += r.size() > 2 && quint8(r[2]) == command ? 1 : 0;
        return n;
    }
    // The pass-through list read whole: input 4 holds two entries, every other input none.
    void readPassList()
    {
        for (int input = 1; input <= 12; ++input)
            device.reply(h({0x10, 2, 3, input}),
                         h({0x10, 2, 3, input})
                             + (input == 4 ? jobBytes({2, 0x01, 0x00, 0x02, 0x00, 0x01, 0x10, 0x02, 0x10}) : jobBytes({0})));
        page->GetPassThrough();
        ASSERT_EQ(passList()->topLevelItemCount(), 2);
        passList()->setCurrentItem(passList()->topLevelItem(0));
    }
    QStringList passTexts() const
    {
        QStringList texts;
        for (int i = 0; i < passList()->topLevelItemCount(); ++i)
            texts << passList()->topLevelItem(i)->text(1) + QLatin1Char('>') + passList()->topLevelItem(i)->text(2);
        return texts;
    }

    FakeDevice device;
    std::unique_ptr<TfmQamMul> page;
    std::unique_ptr<test::QamShowsUnit> host; // the panel the page lives on
    int m_type = 0x91;
};

TEST_F(QamWaitsAsJobs, EachWaitIsAJobThatCancelEndsTakingNothing)
{
    struct Case {
        const char *name;
        int type;
        std::function<void()> arrange;        // what was read whole before
        QByteArray silent;                    // the datagram the unit holds when Cancel is pressed (after 'G' and the type)
        std::function<void()> act;            // the operator's press
        QString caption;                      // the job's progress form
        QString mayHold;                      // empty: a job that only reads
        std::function<void()> nothingTaken;   // the page as it was
    };
    const Case cases[] = {
        {"Parse", 0x91, [] {}, jobBytes({0x15, 2, 4}),
         [&] {
             page->TreeView1->setCurrentItem(page->TreeView1->topLevelItem(0)->child(3));
             page->edtTimeout->setText(QStringLiteral("60"));
             page->btnParse->click();
         },
         QStringLiteral("Parsing input 4"), QString(),
         [&] { EXPECT_EQ(sentWith(0x16), 0u) << "the inputs are not read again"; }},
        {"Delete All", 0x91, [&] { readPassList(); }, jobBytes({0x12, 2, 3, 4}),
         [&] { page->fmTransparentTransmit1->btnClear->click(); }, QStringLiteral("Deleting the pass-through list"),
         QStringLiteral("the pass-through list with part of it deleted"),
         [&] {
             EXPECT_EQ(sentWith(0x12), 1u) << "one delete, the one not answered";
             EXPECT_EQ(passList()->topLevelItemCount(), 2) << "every row kept";
         }},
        {"Modify", 0x91, [&] { readPassList(); }, jobBytes({0x12, 2, 3, 4}),
         [&] {
             WhenModal<TransparentTransmitEntryDialog>([](TransparentTransmitEntryDialog *d) {
                 d->edtNewPid->setText(QStringLiteral("0300"));
                 Press(d->btnOk);
             });
             page->fmTransparentTransmit1->btnModify->click();
         },
         QStringLiteral("Modifying a pass-through entry"), QStringLiteral("the pass-through entry deleted"),
         [&] {
             EXPECT_EQ(sentWith(0x11), 0u) << "the edited entry does not go";
             EXPECT_EQ(passTexts(), (QStringList{QStringLiteral("0x0100>0x0200"), QStringLiteral("0x0110>0x0210")}));
         }},
        {"Get parameters", 0x90,
         [&] {
             device.echoWith(h({0x23, 2, 3}), jobBytes({0}));
             page->btnGetParams->click();
             ASSERT_TRUE(page->rbPidNotMap->isChecked());
             device.echoWith(h({0x23, 2, 3}), jobBytes({1})); // now mapped: read, not taken
         },
         jobBytes({0x0B, 2, 3}), [&] { page->btnGetParams->click(); }, QStringLiteral("Reading the parameters"), QString(),
         [&] { EXPECT_TRUE(page->rbPidNotMap->isChecked()) << "the PID mapping read before the Cancel is not taken"; }},
        {"Output mode", 0x4C, [] {}, jobBytes({0x08, 2, 3}), [&] { page->rbMultiplexing->click(); },
         QStringLiteral("Writing the output mode"), QStringLiteral("the output mode of output 3"), [] {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(c.type);
        c.arrange();
        if (testing::Test::HasFatalFailure())
            return;
        device.clearRequests();
        test::ExchangeFailureRecorder told;
        test::JobCancelled cancel;
        {
            test::HeldSilence held(device, jobBytes({0x47, c.type}) + c.silent);
            cancel = test::PressAndCancelTheJob(device, c.act, c.caption, [&held] { return held.holding(); });
        }
        test::ExpectCancelToldOnce(cancel, device, told.rows,
                                   c.mayHold.isEmpty() ? test::ReadJobCancelText()
                                                       : QStringLiteral("cancelled; the unit may hold ") + c.mayHold);
        c.nothingTaken();
    }
}

// The panels of the family whose own presses wait on one or two reads, or a write that waits
// seconds for its echo: each a job that Cancel ends, after which nothing more goes and nothing of it
// is taken.
class QamPanelWaitsAsJobs : public test::PanelFixture<TfmDev>
{
};

TEST_F(QamPanelWaitsAsJobs, EachWaitIsAJobThatCancelEnds)
{
    const QByteArray d51Get("\x47\x51\x03", 3);
    const auto button = [this](const char *name) {
        auto *found = panel->findChild<QAbstractButton *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    };
    struct Case {
        const char *name;
        Factory factory;
        std::function<void()> arrange;
        QByteArray silent;
        std::function<void()> act;
        QString caption;
        QString mayHold; // empty: a job that only reads
        QByteArray notAfter; // a request that must not go once the job is cancelled
    };
    const auto readD51 = [&] {
        device.echoWith(d51Get, QByteArray::fromHex("01 02 02 02 01 02 01 01 7d 01 01 01 01 aabb 01 00 02 ccdd"
                                                    "983a0000 1a00 eeff 80aa401c 48392702 23000000"));
        button("btnGet")->click();
    };
    const Case cases[] = {
        {"0x51 Set", &CreateTfmD51, readD51, QByteArray("\x47\x51\x04", 3), [&] { button("btnSet")->click(); },
         QStringLiteral("Writing the parameters"), QStringLiteral("the parameters"), d51Get},
        {"0x51 RF up", &CreateTfmD51, readD51, QByteArray("\x47\x51\x04", 3), [&] { button("sbtnRfUp")->click(); },
         QStringLiteral("Writing the parameters"), QStringLiteral("the parameters"), d51Get},
        {"0x5B Get PID", &CreateTfmD5B, [] {}, QByteArray("\x47\x5B\x05", 3), [&] { button("BitBtn42")->click(); },
         QStringLiteral("Reading the PID filter"), QString(), QByteArray("\x47\x5B\x06", 3)},
        {"0x88 Get", &CreateTfmD88, [] {}, QByteArray("\x47\x88\x03", 3), [&] { button("btnGet")->click(); },
         QStringLiteral("Reading the parameters"), QString(), QByteArray("\x47\x88\x30", 3)},
        {"0x4A output Get", &CreateTfmD4A, [] {}, QByteArray("\x47\x4A\x53", 3),
         [&] { button("btnOut4QamGet")->click(); }, QStringLiteral("Reading the output parameters"), QString(),
         QByteArray("\x47\x4A\x80", 3)},
        {"0x91 System", &CreateTfmD91, [] {}, QByteArray("\x47\x91\x18", 3),
         [&] {
             TQamCardPage *card = static_cast<TfmQamCardPanel *>(panel.get())->cardPage(1);
             card->PageControl1->setCurrentWidget(card->tabParams);
         },
         QStringLiteral("Reading the system settings"), QString(), QByteArray("\x47\x91\x20", 3)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
        makePanel(c.factory);
        c.arrange();
        device.clearRequests();
        test::ExchangeFailureRecorder told;
        test::JobCancelled cancel;
        {
            test::HeldSilence held(device, c.silent);
            cancel = test::PressAndCancelTheJob(device, c.act, c.caption, [&held] { return held.holding(); });
        }
        test::ExpectCancelToldOnce(cancel, device, told.rows,
                                   c.mayHold.isEmpty() ? test::ReadJobCancelText()
                                                       : QStringLiteral("cancelled; the unit may hold ") + c.mayHold);
        EXPECT_EQ(requestsStartingWith(c.silent).size(), 1u);
        EXPECT_TRUE(requestsStartingWith(c.notAfter).empty()) << "nothing more after the Cancel";
        EXPECT_EQ(boxes.count(), 0) << "told once, by the runner";
        panel.reset();
    }
}

} // namespace
