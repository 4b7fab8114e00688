// The line that says a QAM card panel has not read its unit since the unit was selected.

#include "panels/base/dev_mange.h"
#include "panels/base/tfm_dev.h"
#include "panels/core/scrambler_blocks.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d4d/d4d_panel.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/d91/d91_multi_card_qam_panel.h"
#include "panels/panel_fixture.h"
#include "support/panel_walk.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::WalkDevice;

struct ReadStateCase {
    const char *name;
    TPanelFactory factory;
    int type;
};

void PrintTo(const ReadStateCase &c, std::ostream *out)
{
    *out << c.name;
}

class QamCardReadState : public ::testing::TestWithParam<ReadStateCase>
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        sheet = new QWidget(&pages);
        pages.addTab(sheet, QStringLiteral("Card panel"));
        panel = test::MakePanelOnSheet(GetParam().factory, sheet);
        panel->SetMainInterface(&reports);
        pages.show();
    }
    void TearDown() override
    {
        for (const WalkDevice *d : {&a, &b})
            GetDevMange()->Remove(d->ip(), GetParam().type);
    }
    void select(const WalkDevice &device)
    {
        panel->SetDevice(device.ip(), device.port());
        panel->SetActive(true);
        settle();
    }
    static void settle()
    {
        QString pending;
        EXPECT_TRUE(test::WaitUntilSettled(test::kConditionWaitMs, &pending)) << pending.toStdString();
    }
    bool lineShown() const { return !panel->ReadStateLabel()->isHidden(); }

    test::WalkSeams seams;
    WalkDevice a{test::kWalkPatternA};
    WalkDevice b{test::kWalkPatternB};
    QTabWidget pages;
    QWidget *sheet = nullptr;
    TfmDev *panel = nullptr;
    test::ReportRecorder reports;
};

// The line shows while nothing was read from the selected unit: after its activation reads, the
// tabs built or read when first shown and every read button failed against a silent unit, also when
// the unit before it was read; it goes once the unit's reads came (a part whose read failed would
// keep it, naming the part).
TEST_P(QamCardReadState, TheNotReadLineShowsAfterFailedReadsAndGoesAfterAGoodOne)
{
    test::ControlPresser presser(seams, {&a, &b});
    presser.SetTabRounds(1);
    const auto failEveryRead = [&] {
        presser.ShowEveryTab({panel});
        EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(panel, DeviceButtonRole::Reads)));
        panel->PollStatus();
        settle();
    };
    // Listed online, so the activation reads too.
    GetDevMange()->Add(a.ip(), GetParam().type);
    GetDevMange()->Add(b.ip(), GetParam().type);
    b.BeSilent();
    select(b);
    EXPECT_TRUE(lineShown()) << "a silent unit selected";
    failEveryRead();
    EXPECT_TRUE(lineShown()) << "every read of the silent unit failed";

    a.AnswerEverything();
    // The scrambler page takes its configuration only as a whole block: A answers it so.
    for (int card = 1; card <= 3; ++card)
        for (int output = 1; output <= 12; ++output) {
            QByteArray request(5, '\0');
            request[0] = char(0x47);
            request[1] = char(GetParam().type);
            request[2] = char(panels::kScramblerConfigGet);
            request[3] = char(card);
            request[4] = char(output);
            a.LearnReply(test::WalkReply{request, panels::kScramblerBlockSize});
        }
    select(a);
    a.ReadRounds([&] { EXPECT_TRUE(test::PressButtons(test::DeviceButtonsUnder(panel, DeviceButtonRole::Reads))); });
    EXPECT_FALSE(lineShown()) << "the unit was read: " << panel->ReadStateLabel()->text().toStdString();

    b.BeSilent(); // the receive cap of a silent unit again
    select(b);
    EXPECT_TRUE(lineShown()) << "the silent unit selected after a unit that was read";
    failEveryRead();
    EXPECT_TRUE(lineShown()) << "every read of the silent unit failed after a unit that was read";
}

INSTANTIATE_TEST_SUITE_P(Panels, QamCardReadState,
                         ::testing::Values(ReadStateCase{"D4A", &CreateTfmD4A, 0x4A},
                                           ReadStateCase{"D4D", &CreateTfmD4D, 0x4D},
                                           ReadStateCase{"D4F", &CreateTfmD4F, 0x4F},
                                           ReadStateCase{"D91", &CreateTfmD91, 0x91}),
                         [](const ::testing::TestParamInfo<ReadStateCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvik

