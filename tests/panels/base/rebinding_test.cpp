// Rebinding forgets: a block a panel read from one device never goes to the next one it is bound
// to. Each row names a panel and the Get/Set pair of a block that the panel's own handlers keep
// (the cases found without a rebinding rule) or that a binding keeps.

#include "panels/base/tfm_dev.h"
#include "panels/d4a/d4a_panel.h"
#include "panels/d4d/d4d_panel.h"
#include "panels/d4f/d4f_panel.h"
#include "panels/d88/d88_four_input_qam_panel.h"
#include "support/panel_walk.h"
#include "toolbox/texts/language.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace orvik {
namespace {

using test::WalkDevice;

struct RebindCase {
    const char *name;
    TPanelFactory factory;
    const char *get;
    const char *set;
    int blockSize; // what the Get reads after the echoed request
};

void PrintTo(const RebindCase &c, std::ostream *out)
{
    *out << c.name;
}

class RebindingForgets : public ::testing::TestWithParam<RebindCase>
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(GetParam().factory(nullptr));
        panel->InitUI();
    }
    void press(const char *name) const
    {
        auto *button = panel->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    test::WalkSeams seams;
    WalkDevice a{test::kWalkPatternA};
    WalkDevice b{test::kWalkPatternB};
    std::unique_ptr<TfmDev> panel;
};

TEST_P(RebindingForgets, SetAfterRebindingWaitsForTheNewDevicesBlock)
{
    const RebindCase &row = GetParam();
    a.SetPadLength(row.blockSize);
    b.SetPadLength(row.blockSize);
    panel->SetDevice(a.ip(), a.port());
    press(row.get);
    ASSERT_GT(a.device().requestCount(), 0u);
    EXPECT_TRUE(panel->HasReadDevice());
    EXPECT_TRUE(panel->ReadStateLabel()->isHidden());

    // Bound to B, which is silent: Set refuses and says why; nothing goes to B.
    b.BeSilent();
    panel->SetDevice(b.ip(), b.port());
    EXPECT_FALSE(panel->HasReadDevice());
    EXPECT_FALSE(panel->ReadStateLabel()->isHidden());
    b.device().clearRequests(); // what binding asks (a variant, a status) is no write
    press(row.set);
    EXPECT_EQ(b.device().requestCount(), 0u) << test::kWalkPatternA.Carriers(b.device().requests()).join(u'\n').toStdString();
    ASSERT_FALSE(seams.Messages().isEmpty());
    EXPECT_TRUE(seams.Messages().last().startsWith(QStringLiteral("Read the device first"))) << seams.Messages().last().toStdString();

    // A Get that fails changes nothing: still refused.
    press(row.get);
    b.device().clearRequests();
    press(row.set);
    EXPECT_EQ(b.device().requestCount(), 0u);

    // Once B answered, Set writes B's bytes back and nothing of A's.
    b.AnswerEverything();
    press(row.get);
    b.device().clearRequests();
    press(row.set);
    // A write the device does not answer (0x4F BAT) may reach it after the click returned.
    ASSERT_TRUE(b.device().waitForRequests(1)) << seams.Messages().join(u'\n').toStdString();
    EXPECT_TRUE(test::kWalkPatternA.Carriers(b.device().requests()).isEmpty())
        << test::kWalkPatternA.Carriers(b.device().requests()).join(u'\n').toStdString();
    QStringList sent;
    for (const QByteArray &request : b.device().requests())
        sent << QString::fromLatin1(request.toHex(' '));
    EXPECT_FALSE(test::kWalkPatternB.Carriers(b.device().requests()).isEmpty())
        << sent.join(u'\n').toStdString() << "\n" << seams.Messages().join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Panels, RebindingForgets,
    ::testing::Values(RebindCase{"D88Parameters", &CreateTfmD88, "btnGet", "btnSet", 224},
                      RebindCase{"D4ATuners", &CreateTfmD4A, "btnGetTuner", "btnSetTuner", 200},
                      RebindCase{"D4AFourQamOutputs", &CreateTfmD4A, "btnOut4QamGet", "btnOut4QamSet", 224},
                      RebindCase{"D4DTuners", &CreateTfmD4D, "btnTunerGet", "btnTunerSet", 142},
                      RebindCase{"D4FBat", &CreateTfmD4F, "btnBatGet", "btnBatSet", 40}),
    [](const ::testing::TestParamInfo<RebindCase> &info) { return std::string(info.param.name); });

} // namespace
} // namespace orvik
