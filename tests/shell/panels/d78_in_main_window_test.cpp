// The 0x78 decoder's program buttons where the operator uses them: the panel selected in the main
// window, in its sheet's scroll area, each button clicked as the platform delivers the click. The
// buttons act on the output tree the operator picked in last; the click itself moves the focus to the
// scroll area (the buttons refuse it), so a button that looked for the focused tree did nothing.

#include "editors/programs/program_tree.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_isdb_mul.h"
#include "panels/d78/d78_mux_trees.h"
#include "panels/d78/d78_test_device.h"
#include "support/panel_in_main_window.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

using test::D78Device;
using test::D78Entries;
using test::D78Program;
using test::Hex;

class D78InMainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::D78PanelFixture::scriptUnit(device);
        panel = console.Select<TfmD78>(0x78, device.ip(), device.port());
        ASSERT_NE(panel, nullptr);
    }
    QByteArray commands() const
    {
        QByteArray out;
        for (const QByteArray &r : device.requests())
            out += r.size() > 2 ? r[2] : '\0';
        return out;
    }

    MessageBoxRecorder boxes;
    test::FakeDevice device;
    test::PanelInMainWindow console;
    TfmD78 *panel = nullptr;
};

// ISDB Mul: "<<" and "Modify Program" on a program of layer A.
TEST_F(D78InMainWindow, IsdbMulRemoveAndModifyActOnTheOutputTreePickedLast)
{
    TfmD78IsdbMul &mul = *panel->fmD78IsdbMul1;
    // Input News (routed) and Sport; layer A carries News.
    device.reply(D78Device::Cmd(0x52) + char(1),
                 D78Device::Cmd(0x52) + char(1) + QByteArray(3, '\0') + char(2)
                     + D78Entries({D78Program(1, "News ", 1), D78Program(2, "Sport", 0)}));
    for (int command : {0x4F, 0x57, 0x4E})
        device.reply(D78Device::Cmd(command), D78Device::Cmd(command));
    const auto layer = [](int n, const std::vector<TPrgInfo> &programs) {
        return D78Device::Cmd(0x51) + char(1) + char(n) + QByteArray(3, '\0') + char(programs.size())
               + D78Entries(programs);
    };
    device.reply(D78Device::Cmd(0x51) + char(1) + char(1), layer(1, {D78Program(1, "News", 1)}));
    device.reply(D78Device::Cmd(0x51) + char(1) + char(2), layer(2, {}));
    device.reply(D78Device::Cmd(0x51) + char(1) + char(3), layer(3, {}));
    bool edited = false;
    mul.setEditRecord([&](QByteArray &record) {
        TPrgInfo p;
        CopyPrgInfoFromD78Layout(p, record);
        p.setName("Renamed");
        CopyPrgInfoToD78Layout(reinterpret_cast<quint8 *>(record.data()), p);
        edited = true;
        return true;
    });
    console.Click(mul.btnRefreshOut);
    const auto layerA = [&] { return mul.tvOut1Program->topLevelItem(0)->child(0)->child(0); };
    ASSERT_EQ(layerA()->childCount(), 1);

    // The input tree picked after the program: neither button acts.
    console.Pick(mul.tvOut1Program, layerA()->child(0));
    console.Pick(mul.tvInputProgram, ChNodeByNumber(mul.tvInputProgram, 1));
    device.clearRequests();
    console.Click(mul.btnUnSelect);
    console.Click(mul.btnModifPrg);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_FALSE(edited);

    // "<<": 0x57 with the record's channel, position + 1 and output 1, then both trees read again.
    console.Pick(mul.tvOut1Program, layerA()->child(0));
    console.Click(mul.btnUnSelect);
    ASSERT_GE(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 57 01 01 01");
    EXPECT_EQ(commands().mid(1), QByteArray("\x52\x51\x51\x51", 4));

    // Modify Program: the edited record, then the output read again.
    console.Pick(mul.tvOut1Program, layerA()->child(0));
    device.clearRequests();
    console.Click(mul.btnModifPrg);
    EXPECT_TRUE(edited);
    ASSERT_EQ(device.requestCount(), 4u);
    TPrgInfo expected = D78Program(1, "Renamed", 1);
    expected.channel = 1;
    QByteArray entry;
    const int length = WritePrgTlvFull(expected, entry);
    EXPECT_EQ(Hex(device.requests().at(0)), Hex(QByteArray::fromHex("4778500101") + char(length >> 8) + char(length & 0xFF)
                                                 + QByteArray::fromHex("0101") + entry + char(0xFF)));
    EXPECT_EQ(commands().mid(1), QByteArray("\x51\x51\x51", 3));
}

// Mux: "< Cancel Program" and "Modify Program" on a program of output A.
TEST_F(D78InMainWindow, MuxCancelAndModifyActOnTheOutputTreePickedLast)
{
    const auto output = [](int channel, const std::vector<TPrgInfo> &programs) {
        return D78Device::Cmd(0x24) + char(channel) + char(1) + QByteArray(3, '\0') + char(programs.size())
               + D78Entries(programs);
    };
    device.reply(D78Device::Cmd(0x24) + char(1), output(1, {D78Program(1, "News", 1)}));
    device.reply(D78Device::Cmd(0x24) + char(2), output(2, {}));
    device.reply(D78Device::Cmd(0x24) + char(3), output(3, {}));
    device.reply(D78Device::Cmd(0x26), D78Device::Cmd(0x26));
    for (int n = 1; n <= 3; ++n)
        device.reply(D78Device::Cmd(0x28) + char(n), D78Device::Cmd(0x28) + char(n) + QByteArray(3, '\0') + char(0));
    console.Click(panel->btnRefreshCha);
    const auto channel1 = [&] { return ChNodeByNumber(panel->tvOut1Program, 1); };
    ASSERT_EQ(channel1()->childCount(), 1);
    bool edited = false;
    panel->muxTrees()->setEditProgram([&](TPrgInfo &p) {
        p.setName("Renamed");
        edited = true;
        return true;
    });

    // The input tree picked after the program: Cancel does nothing, Modify says what is missing.
    console.Pick(panel->tvOut1Program, channel1()->child(0));
    console.Pick(panel->tvInputProgram, ChNodeByNumber(panel->tvInputProgram, 1));
    device.clearRequests();
    boxes.clear();
    console.Click(panel->btnUnSelect);
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_FALSE(edited);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please Select Program Number")});

    // Cancel: 0x26 for output A, every input read again, output A refreshed, the pick kept.
    console.Pick(panel->tvOut1Program, channel1()->child(0));
    console.Click(panel->btnUnSelect);
    ASSERT_GE(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 26 01 01 01");
    EXPECT_EQ(commands().mid(1), QByteArray("\x28\x28\x28\x24\x24\x24", 6));
    EXPECT_EQ(panel->tvOut1Program->currentItem(), channel1()->child(0));

    // Modify, with no other pick since Cancel: the edited record, then the channel read again.
    device.clearRequests();
    console.Click(panel->btnModifPrg);
    EXPECT_TRUE(edited);
    ASSERT_EQ(device.requestCount(), 2u);
    TPrgInfo expected = D78Program(1, "Renamed", 1);
    expected.channel = 1;
    QByteArray entry;
    const int length = WritePrgTlvFull(expected, entry);
    const QByteArray record = device.requests().at(0);
    EXPECT_EQ(Hex(record.left(9)), Hex(QByteArray::fromHex("4778220101") + char(length >> 8) + char(length & 0xFF)
                                       + QByteArray::fromHex("0101")));
    EXPECT_EQ(Hex(record.mid(9)), Hex(entry));
    EXPECT_EQ(Hex(device.requests().at(1)), "47 78 24 01 01");

    // Modify with a channel node picked says what is missing.
    console.Pick(panel->tvOut1Program, ChNodeByNumber(panel->tvOut1Program, 2));
    device.clearRequests();
    boxes.clear();
    console.Click(panel->btnModifPrg);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Please Select Program Number")});
    EXPECT_EQ(device.requestCount(), 0u);
}

} // namespace
} // namespace orvik
