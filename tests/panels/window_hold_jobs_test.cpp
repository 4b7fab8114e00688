// The reads and writes of a press that could hold the window past a second, as jobs, across the
// panels that share the shape: with the unit holding one request (every request before it answered),
// the job's progress form comes up, Cancel ends it, nothing more goes, the Cancel is told once, and
// nothing the job read before the Cancel is taken: every control shows what it showed.

#include "panels/d59/d59_ip_decoder_panel.h"
#include "panels/d66/d66_encoder_panel.h"
#include "panels/d67/d67_ip_gateway_rx_panel.h"
#include "panels/d69/d69_ip_gateway_mux_panel.h"
#include "panels/d76/d76_dvb_s2_modulator_panel.h"
#include "panels/d78/d78_test_device.h"
#include "panels/d92/d92_transcoder_panel.h"
#include "panels/d93/d93_tuner_mux_panel.h"
#include "panels/da0/da0_transcoder_panel.h"
#include "panels/d94/d94_atsc_t_dpd_modulator_panel.h"
#include "panels/da2/da2_tuner_gateway_panel.h"
#include "panels/core/ip_gateway_blocks.h"
#include "panels/mul/program_tables.h"
#include "panels/panel_fixture.h"
#include "support/exchange_failure_recorder.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/settings_store.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

using namespace orvik;
using namespace orvik::test;

namespace {

QByteArray Bytes(std::initializer_list<int> values)
{
    return PanelBytes(values);
}

// The bytes a read takes after the request's echo: `size` of them that show (no zeros).
QByteArray Payload(int size)
{
    QByteArray payload;
    for (int i = 0; i < size; ++i)
        payload.append(char(1 + i % 7));
    return payload;
}

struct HoldCase
{
    const char *name;
    TPanelFactory make;
    const char *button;            // the button pressed
    std::vector<std::pair<QByteArray, int>> answered; // the requests answered (echoed with so many bytes)
    QByteArray held;               // the request the unit holds
    QString caption;               // the job's caption
    QString told;                  // what its Cancel tells
    std::function<void(FakeDevice &, TfmDev &)> prepare = {};
};

// The input tree's channel 1 current, the trees built first by activating the panel offline.
void PickInputChannel1(FakeDevice &, TfmDev &panel)
{
    panel.SetActive(true);
    panel.SetActive(false);
    auto *tree = panel.findChild<QTreeWidget *>(QStringLiteral("tvInputProgram"));
    ASSERT_TRUE(tree);
    QTreeWidgetItem *channel = ChNodeByNumber(tree, 1);
    ASSERT_TRUE(channel);
    tree->setCurrentItem(channel);
}

// The IP gateways' table time-out at a minute, channel 1 picked.
void IpGatewayChannel1(FakeDevice &device, TfmDev &panel)
{
    WriteRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName), 60000);
    PickInputChannel1(device, panel);
}

// The transcoder's settings read whole once (the parameters, the bit rates, the network settings).
void DA0ReadWhole(FakeDevice &device, TfmDev &panel)
{
    for (const auto &[command, size] : {std::pair{0x11, 96}, std::pair{0x4D, 12}, std::pair{0x1A, 24}})
        device.echoWith(Bytes({'G', 0xA0, command}), Payload(size));
    panel.findChild<QAbstractButton *>(QStringLiteral("btnGet"))->click();
    device.clearScript();
}

// The modulator's program selection page shown (it is made when first shown).
void ShowBissProgramPage(FakeDevice &, TfmDev &panel)
{
    auto *pages = panel.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    ASSERT_TRUE(pages);
    pages->setCurrentWidget(panel.findChild<QWidget *>(QStringLiteral("tabBissPrgSel")));
}

// The decoder answering every request, its settings read once.
void D78ReadWhole(FakeDevice &device, TfmDev &panel)
{
    D78PanelFixture::scriptUnit(device);
    panel.findChild<QAbstractButton *>(QStringLiteral("btnGet"))->click();
}

// The modulator's parameters read once.
void D94ReadWhole(FakeDevice &device, TfmDev &panel)
{
    device.echoWith(Bytes({'G', 0x94, 0x03}), Payload(24));
    panel.findChild<QAbstractButton *>(QStringLiteral("btnGet"))->click();
    device.clearScript();
}

// The encoder's multiplexer page with input channel 2 (News, Sport) and the output read, the on/off
// table answered; the first program of CH2 in `tree` current.
void D66MulProgramPicked(FakeDevice &device, TfmDev &panel, const char *tree)
{
    device.reply(Bytes({'G', 0x66, 0x56, 0x02}), ProgramTable(0x66, 0x56, 2, {{"News", 1, 0}, {"Sport", 2, 1}}));
    for (int ch = 1; ch <= 5; ++ch)
        device.reply(Bytes({'G', 0x66, 0x58, ch, 0x00}),
                     ch == 2 ? ProgramTable(0x66, 0x58, ch, {{"Sport", 2, 1}}) : ProgramTable(0x66, 0x58, ch, {}));
    auto *input = panel.findChild<QTreeWidget *>(QStringLiteral("tvInputProgram"));
    ASSERT_TRUE(input);
    input->setCurrentItem(ChNodeByNumber(input, 2));
    panel.findChild<QAbstractButton *>(QStringLiteral("btnRefreshInput"))->click();
    panel.findChild<QAbstractButton *>(QStringLiteral("btnRefreshOut"))->click();
    device.reply(Bytes({'G', 0x66, 0x51}), Bytes({'G', 0x66, 0x51, 0x02, 0x00, 0, 0, 0, 0}) + QByteArray(160, '\0'));
    device.reply(Bytes({'G', 0x66, 0x52}), Bytes({'G', 0x66, 0x52}));
    auto *picked = panel.findChild<QTreeWidget *>(QLatin1String(tree));
    ASSERT_TRUE(picked);
    QTreeWidgetItem *channel = ChNodeByNumber(picked, 2);
    ASSERT_TRUE(channel && channel->childCount() > 0) << tree;
    picked->setCurrentItem(channel->child(0));
}

const QString kRead = ReadJobCancelText();

std::vector<HoldCase> HoldCases()
{
    return {
        {"D59Get", &CreateTfmIpDecoder, "btnGet", {}, Bytes({'G', 0x59, 0x07}),
         QStringLiteral("Reading the decoder settings"), kRead},
        {"D67Get", &CreateTfmD67, "btnGet", {}, Bytes({'G', 0x67, 0x07}), QStringLiteral("Reading the settings"), kRead},
        {"D59RefreshInput", &CreateTfmIpDecoder, "btnRefreshInput", {}, Bytes({'G', 0x59, 0x03, 0x01}),
         QStringLiteral("Reading the programs of input channel 1"), kRead, IpGatewayChannel1},
        {"D69RefreshInput", &CreateTfmD69, "btnRefreshInput", {}, Bytes({'G', 0x69, 0x03, 0x01}),
         QStringLiteral("Reading the programs of input channel 1"), kRead, IpGatewayChannel1},
        {"D93RefreshInput", &CreateTfmD93, "btnRefreshInput", {}, Bytes({'G', 0x93, 0x03, 0x01}),
         QStringLiteral("Reading the programs of input channel 1"), kRead, PickInputChannel1},
        {"D93Get", &CreateTfmD93, "btnGet", {{Bytes({'G', 0x93, 0x01}), 142}}, Bytes({'G', 0x93, 0x0A, 0x01}),
         QStringLiteral("Reading the parameters"), kRead},
        {"D66Get", &CreateTfmD66Encoder, "btnGet",
         {{Bytes({'G', 0x66, 0x08}), 1}, {Bytes({'G', 0x66, 0x01}), 452}, {Bytes({'G', 0x66, 0x60}), 32}}, Bytes({'G', 0x66, 0x62}),
         QStringLiteral("Reading the general parameters"), kRead},
        {"D76Get", &CreateTfmD76, "btnGet", {{Bytes({'G', 0x0F}), 30}, {Bytes({'G', 0x76, 0x03}), 72}}, Bytes({'G', 0x76, 0x36}),
         QStringLiteral("Reading the parameters"), kRead},
        {"D76ParseIn", &CreateTfmD76, "btnParseIn", {}, Bytes({'G', 0x76, 0x30}), QStringLiteral("Parsing the input"),
         kRead, ShowBissProgramPage},
        {"DA0Get", &CreateTfmDA0, "btnGet", {{Bytes({'G', 0xA0, 0x11}), 96}, {Bytes({'G', 0xA0, 0x4D}), 12}},
         Bytes({'G', 0xA0, 0x47}), QStringLiteral("Reading the parameters"), kRead},
        {"DA0RefreshInput", &CreateTfmDA0, "btnRefreshInput", {}, Bytes({'G', 0xA0, 0x21, 0x01}),
         QStringLiteral("Starting the parse of input channel 1"), kRead, PickInputChannel1},
        {"DA2Get", &CreateTfmDA2, "btnGet", {{Bytes({'G', 0xA2, 0x03}), 676}}, Bytes({'G', 0xA2, 0x08}),
         QStringLiteral("Reading the parameters"), kRead},
        {"DA0Set", &CreateTfmDA0, "btnSet", {}, Bytes({'G', 0xA0, 0x1B}), QStringLiteral("Writing the settings"),
         QStringLiteral("cancelled; the unit may hold part of the settings"), DA0ReadWhole},
        // Get reads the program list after the parameters: what came before is dropped with it. Set,
        // Reset and Search, their writes echoed, read everything back the same way.
        {"D78Get", &CreateTfmD78, "btnGet", {}, D78Device::Cmd(0x13), QStringLiteral("Reading the settings"), kRead,
         [](FakeDevice &device, TfmDev &) { D78PanelFixture::scriptUnit(device); }},
        {"D78Set", &CreateTfmD78, "btnSet", {}, D78Device::Cmd(0x13), QStringLiteral("Reading the settings"), kRead,
         D78ReadWhole},
        {"D78Reset", &CreateTfmD78, "btnreset", {}, D78Device::Cmd(0x13), QStringLiteral("Reading the settings"),
         kRead, D78ReadWhole},
        {"D78Search", &CreateTfmD78, "btnsearch", {}, D78Device::Cmd(0x13), QStringLiteral("Reading the settings"),
         kRead, D78ReadWhole},
        {"D94Set", &CreateTfmD94, "btnSet", {}, Bytes({'G', 0x94, 0x04}), QStringLiteral("Writing the parameters"),
         QStringLiteral("cancelled; the unit may hold the parameters"), D94ReadWhole},
        // Select and Cancel Program: the on/off table read and written, the channel's notice held.
        {"D66SelectProgram", &CreateTfmD66Encoder, "btnSelectPrg", {}, Bytes({'G', 0x66, 0x58, 0x02, 0x01}),
         QStringLiteral("Writing the program selection"),
         QStringLiteral("cancelled; the unit may hold the program on/off table"),
         [](FakeDevice &device, TfmDev &panel) { D66MulProgramPicked(device, panel, "tvInputProgram"); }},
        {"D66CancelProgram", &CreateTfmD66Encoder, "btnUnSelect", {}, Bytes({'G', 0x66, 0x58, 0x02, 0x01}),
         QStringLiteral("Writing the program selection"),
         QStringLiteral("cancelled; the unit may hold the program on/off table"),
         [](FakeDevice &device, TfmDev &panel) { D66MulProgramPicked(device, panel, "tvOut1Program"); }},
        {"D92Save", &CreateTfmD92, "btnSave", {}, Bytes({'G', 0x09}), QStringLiteral("Save"),
         QStringLiteral("cancelled; the unit may hold the settings saved")},
        {"DA0Save", &CreateTfmDA0, "btnSave", {}, Bytes({'G', 0x09}), QStringLiteral("Save"),
         QStringLiteral("cancelled; the unit may hold the settings saved")},
    };
}

void PrintTo(const HoldCase &c, std::ostream *out)
{
    *out << c.name;
}

class WindowHoldJobs : public ::testing::TestWithParam<HoldCase>
{
};

TEST_P(WindowHoldJobs, TheFormComesUpCancelEndsTheJobAndNothingReadBeforeIsTaken)
{
    const HoldCase &c = GetParam();
    SetLanguage(kLanguageEnglish);
    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmDev> panel(c.make(nullptr));
    panel->InitUI();
    panel->SetDevice(device.ip(), device.port());
    if (c.prepare)
        c.prepare(device, *panel);
    for (const auto &[request, size] : c.answered)
        device.echoWith(request, Payload(size));
    device.silence(c.held);
    auto *button = panel->findChild<QAbstractButton *>(QLatin1String(c.button));
    ASSERT_TRUE(button) << c.button;
    const QStringList before = ShownLines(panel.get());
    device.clearRequests();

    const auto held = [&] {
        std::size_t found = 0;
        for (const QByteArray &request : device.requests())
            found += request.startsWith(c.held) ? 1 : 0;
        return found;
    };
    ExchangeFailureRecorder told;
    const JobCancelled cancel = PressAndCancelTheJob(device, [&] { button->click(); }, c.caption, [&] { return held() > 0; });
    ExpectCancelToldOnce(cancel, device, told.rows, c.told);
    EXPECT_EQ(held(), 1u);
    EXPECT_EQ(ShownLines(panel.get()).join(QLatin1Char('\n')).toStdString(), before.join(QLatin1Char('\n')).toStdString())
        << "nothing read before the Cancel is shown";
    EXPECT_EQ(boxes.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Presses, WindowHoldJobs, ::testing::ValuesIn(HoldCases()),
                         [](const ::testing::TestParamInfo<HoldCase> &info) { return std::string(info.param.name); });

} // namespace
