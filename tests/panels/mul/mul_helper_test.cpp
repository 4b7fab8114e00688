#include "editors/programs/modal_helper.h"
#include "editors/programs/about_box13.h"
#include "editors/programs/program_tree.h"
#include "panels/mul/mul_helper.h"
#include "toolbox/widgets/device_job.h"
#include "panels/mul/mul_interface.h"
#include "panels/mul/program_tables.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"

#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <map>

namespace orvik::test {
namespace {

// A multiplexer owner without a panel: canned tables per channel, a log of the calls.
class CannedMulOwner : public MulInterface
{
public:
    explicit CannedMulOwner(MulHelper &helper, QTreeWidget &input, QTreeWidget &output)
        : m_helper(helper), m_input(input), m_output(output)
    {
    }

    int NotifyChannelChanged(std::uint8_t ch) override
    {
        log << QStringLiteral("notify %1").arg(ch);
        return 0;
    }
    int RefreshOutput() override
    {
        log << QStringLiteral("refresh");
        imageAtRefresh = -1;
        if (auto *node = ProgramTreeNode::from(PrgNodeAt(&m_input, watchedCh, watchedPrg)))
            imageAtRefresh = node->image();
        for (int ch = 1; ch <= m_helper.ChannelCount(); ++ch)
            m_helper.RefreshOutputChannel(ChNodeByNumber(&m_output, ch), 1);
        return 0;
    }
    QTreeWidgetItem *FindInputPrgNode(int ch, int prg) override { return PrgNodeAt(&m_input, ch, prg); }
    bool ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override
    {
        log << QStringLiteral("input %1 %2").arg(ch).arg(capacity);
        const auto found = inputTables.find(ch);
        if (found == inputTables.end())
            return false;
        table = found->second;
        return true;
    }
    bool ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity) override
    {
        static_cast<void>(capacity);
        const auto found = outputTables.find(ch);
        if (found == outputTables.end())
            return false;
        table = found->second;
        return true;
    }
    bool ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length) override
    {
        log << QStringLiteral("read on/off %1").arg(length);
        if (onOff.isEmpty())
            return false;
        std::copy(onOff.begin(), onOff.end(), buffer.begin());
        length = int(onOff.size());
        return true;
    }
    bool WritePrgOnOff(std::span<const std::uint8_t> table) override
    {
        log << QStringLiteral("write on/off");
        written = QByteArray(reinterpret_cast<const char *>(table.data()), qsizetype(table.size()));
        return taken;
    }
    int SendPrgRecord(const TPrgInfo &program) override
    {
        log << QStringLiteral("record");
        sent = program;
        return taken ? 0 : -1;
    }
    void AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name,
                    int number) override
    {
        AddProgramNodeBrief(parent, image, program, name, number);
    }
    void ReportMulFault(const QString &message) override { faults << message; }

    std::map<int, QByteArray> inputTables;
    std::map<int, QByteArray> outputTables;
    QByteArray onOff;
    QByteArray written;
    TPrgInfo sent;
    QStringList log;
    QStringList faults;
    bool taken = true; // the device echoes the writes
    int watchedCh = 0, watchedPrg = 0, imageAtRefresh = -1;

private:
    MulHelper &m_helper;
    QTreeWidget &m_input;
    QTreeWidget &m_output;
};

// The panel the trees live in: it shows one unit, which the helper's read marks name.
class MulShownHost : public QWidget, public TShowsUnit
{
public:
    TShownUnit ShownUnit() const override { return {QStringLiteral("10.0.0.9"), 5000, 0}; }
};

class MulHelperTest : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        helper.Init(&input, &output, 5);
        helper.SetOwner(&owner);
        owner.inputTables[2] = ProgramTable(0x66, 0x56, 2, {{"News", 1, 0}, {"Sport", 2, 1}, {"Film", 3, 0}});
        owner.outputTables[2] = ProgramTable(0x66, 0x58, 2, {{"News", 1, 0}, {"Sport", 2, 1}, {"Film", 3, 1}});
        owner.onOff = QByteArray(160, '\0');
        owner.onOff[32 + 1] = 1;
        owner.onOff[32 + 2] = 1;
    }

    QTreeWidgetItem *inputChannel(int ch) const { return ChNodeByNumber(&input, ch); }
    QTreeWidgetItem *outputChannel(int ch) const { return ChNodeByNumber(&output, ch); }
    QStringList childTexts(QTreeWidgetItem *node) const
    {
        QStringList texts;
        for (int i = 0; i < node->childCount(); ++i)
            texts << node->child(i)->text(0);
        return texts;
    }
    int image(QTreeWidgetItem *node) const { return ProgramTreeNode::from(node)->image(); }

    MulShownHost host;
    QTreeWidget input{&host};
    QTreeWidget output{&host};
    MulHelper helper;
    CannedMulOwner owner{helper, input, output};
    MessageBoxRecorder boxes;
};

TEST_F(MulHelperTest, InitBuildsTheTwoTreesWithEmptyChannels)
{
    ASSERT_EQ(input.topLevelItemCount(), 1);
    EXPECT_EQ(input.topLevelItem(0)->text(0), QStringLiteral("Input Program Information"));
    EXPECT_EQ(output.topLevelItem(0)->text(0), QStringLiteral("Output Program Information"));
    ASSERT_EQ(output.topLevelItem(0)->childCount(), 5);
    EXPECT_EQ(outputChannel(5)->text(0), QStringLiteral("CH5"));
    EXPECT_EQ(ProgramTreeNode::from(inputChannel(1))->image(), MulHelper::kChannelImage);
    EXPECT_EQ(helper.ChannelList(inputChannel(3))->count, 0u);
    EXPECT_EQ(helper.ChannelList(input.topLevelItem(0)), nullptr);
}

// Input channels list every program (image by the on flag), output channels the programs that are
// on; both keep the last good read when a read fails.
TEST_F(MulHelperTest, RefreshesFillTheChannelsAndFailuresFollowEachSidesRule)
{
    helper.RefreshInputChannel(inputChannel(2));
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("input 2 65536")});
    EXPECT_EQ(inputChannel(2)->text(0), QStringLiteral("CH2 Program Count3"));
    ASSERT_EQ(inputChannel(2)->childCount(), 3);
    EXPECT_EQ(image(inputChannel(2)->child(0)), MulHelper::kProgramOffImage);
    EXPECT_EQ(image(inputChannel(2)->child(1)), MulHelper::kProgramOnImage);
    TImageList list; // as a panel hands the shell's list to its trees
    list.HandTo(&input);
    EXPECT_TRUE(orvik::test::ShowDifferentIcons(inputChannel(2)->child(1), inputChannel(2)->child(0)));
    EXPECT_EQ(PrgNodeData(inputChannel(2)->child(2)), 2);
    EXPECT_TRUE(inputChannel(2)->child(1)->text(0).contains(QStringLiteral("Sport")));

    owner.inputTables.erase(2);
    helper.RefreshInputChannel(inputChannel(2));
    EXPECT_EQ(inputChannel(2)->childCount(), 3);
    EXPECT_EQ(inputChannel(2)->text(0), QStringLiteral("CH2 Program Count3"));
    EXPECT_EQ(helper.ChannelList(inputChannel(2))->count, 3u);

    helper.RefreshOutputChannel(outputChannel(2), 1);
    EXPECT_EQ(childTexts(outputChannel(2)).size(), 2);
    EXPECT_EQ(outputChannel(2)->text(0), QStringLiteral("CH2 Program Count2"));
    owner.outputTables.erase(2);
    helper.RefreshOutputChannel(outputChannel(2), 1);
    EXPECT_EQ(childTexts(outputChannel(2)).size(), 2);
    // A garbled table (the count promises more than it holds) also keeps the last good read.
    owner.outputTables[2] = ProgramTable(0x66, 0x58, 2, {{"Solo", 9, 1}});
    owner.outputTables[2][7] = 3;
    helper.RefreshOutputChannel(outputChannel(2), 1);
    EXPECT_EQ(outputChannel(2)->childCount(), 2);

    // Nodes other than a channel node of the right tree do nothing.
    owner.log.clear();
    helper.RefreshInputChannel(input.topLevelItem(0));
    helper.RefreshInputChannel(outputChannel(1));
    helper.RefreshOutputChannel(nullptr, 1);
    EXPECT_TRUE(owner.log.isEmpty());
}

TEST_F(MulHelperTest, SelectSwitchesTheProgramOnAndMovesToTheNextInputProgram)
{
    helper.RefreshInputChannel(inputChannel(2));
    owner.log.clear();
    owner.watchedCh = 2;
    owner.watchedPrg = 0;
    input.setCurrentItem(inputChannel(2)->child(0));
    helper.SetPrgOnOff(input.currentItem(), 32, 1);

    EXPECT_EQ(owner.log, (QStringList{QStringLiteral("read on/off 2048"), QStringLiteral("write on/off"),
                                      QStringLiteral("notify 2"), QStringLiteral("refresh")}));
    QByteArray expected = owner.onOff;
    expected[32] = 1;
    EXPECT_EQ(owner.written, expected); // the whole table as read, one byte changed
    EXPECT_EQ(owner.imageAtRefresh, MulHelper::kProgramOnImage); // before the output refresh
    EXPECT_EQ(input.currentItem(), inputChannel(2)->child(1));

    // The last program of a channel: the selection stays.
    input.setCurrentItem(inputChannel(2)->child(2));
    helper.SetPrgOnOff(input.currentItem(), 32, 1);
    EXPECT_EQ(input.currentItem(), inputChannel(2)->child(2));
}

TEST_F(MulHelperTest, CancelSelectsTheSiblingAgainAfterTheRefresh)
{
    helper.RefreshInputChannel(inputChannel(2));
    owner.RefreshOutput();
    ASSERT_EQ(outputChannel(2)->childCount(), 2); // Sport (index 1), Film (index 2)

    // Cancelling Sport remembers Film (index 2); the refreshed tree lists Sport and Film, so the
    // node at position 2 does not exist and nothing is selected.
    output.setCurrentItem(outputChannel(2)->child(0));
    owner.log.clear();
    helper.SetPrgOnOff(output.currentItem(), 32, 0);
    EXPECT_EQ(owner.written[33], 0);
    EXPECT_EQ(image(inputChannel(2)->child(1)), MulHelper::kProgramOffImage);
    EXPECT_EQ(owner.log.last(), QStringLiteral("refresh"));
    EXPECT_EQ(output.currentItem(), nullptr);

    // With the device listing every output program, the program index is the node's position.
    owner.outputTables[3] = ProgramTable(0x66, 0x58, 3, {{"A", 1, 1}, {"B", 2, 1}, {"C", 3, 1}});
    owner.RefreshOutput();
    output.setCurrentItem(outputChannel(3)->child(2)); // C: no next sibling, B is remembered
    helper.SetPrgOnOff(output.currentItem(), 32, 0);
    EXPECT_EQ(owner.written[64 + 2], 0);
    ASSERT_NE(output.currentItem(), nullptr);
    EXPECT_EQ(output.currentItem(), outputChannel(3)->child(1));

    // The only program of a channel: nothing is selected after the refresh.
    owner.outputTables[4] = ProgramTable(0x66, 0x58, 4, {{"Only", 1, 1}});
    owner.RefreshOutput();
    output.setCurrentItem(outputChannel(4)->child(0));
    helper.SetPrgOnOff(output.currentItem(), 32, 0);
    EXPECT_EQ(output.currentItem(), nullptr);
}

// A table that cannot be read stops the change: nothing is written (a zeroed table would switch
// every program off), the operator gets one report row. Nodes that are not programs do nothing.
TEST_F(MulHelperTest, AnUnreadableTableWritesNothingAndNonProgramNodesDoNothing)
{
    helper.RefreshInputChannel(inputChannel(2));
    owner.onOff.clear();
    owner.log.clear();
    helper.SetPrgOnOff(inputChannel(2)->child(0), 32, 1);
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("read on/off 2048")});
    EXPECT_EQ(owner.faults.size(), 1);
    EXPECT_EQ(image(inputChannel(2)->child(0)), MulHelper::kProgramOffImage);

    // A table too short for the program's byte is refused the same way.
    owner.onOff = QByteArray(20, '\0');
    owner.log.clear();
    helper.SetPrgOnOff(inputChannel(2)->child(0), 32, 1);
    EXPECT_FALSE(owner.log.contains(QStringLiteral("write on/off")));
    EXPECT_EQ(owner.faults.size(), 2);

    owner.log.clear();
    for (QTreeWidgetItem *node : {inputChannel(2), input.topLevelItem(0), static_cast<QTreeWidgetItem *>(nullptr)})
        helper.SetPrgOnOff(node, 32, 1);
    EXPECT_TRUE(owner.log.isEmpty());
}

// A write the device did not take (the owner told it) changes nothing the trees show: no image,
// no notice to the device, no refresh as if it had been taken.
TEST_F(MulHelperTest, AWriteTheDeviceDidNotTakeChangesNothingShown)
{
    helper.RefreshInputChannel(inputChannel(2));
    owner.RefreshOutput();
    owner.taken = false;
    owner.log.clear();
    input.setCurrentItem(inputChannel(2)->child(0));
    helper.SetPrgOnOff(input.currentItem(), 32, 1);
    EXPECT_EQ(owner.log, (QStringList{QStringLiteral("read on/off 2048"), QStringLiteral("write on/off")}));
    EXPECT_EQ(image(inputChannel(2)->child(0)), MulHelper::kProgramOffImage);
    EXPECT_EQ(input.currentItem(), inputChannel(2)->child(0));

    programs::WhenModal<TAboutBox13>([](TAboutBox13 *d) { programs::Press(d->BitBtn1); });
    owner.log.clear();
    helper.ModifyPrg(outputChannel(2)->child(1));
    EXPECT_EQ(owner.log, QStringList{QStringLiteral("record")});
}

TEST_F(MulHelperTest, ModifySendsTheEditedCopyAndWarnsOnOtherNodes)
{
    owner.RefreshOutput();
    helper.ModifyPrg(outputChannel(2));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Please Select Program Number"));

    const TPrgInfo before = helper.ChannelList(outputChannel(2))->prg[2];
    programs::WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("Renamed"));
        d->lvPrgInfo->topLevelItem(2)->setText(2, QStringLiteral("1ABC"));
        programs::Press(d->BitBtn1);
    });
    owner.log.clear();
    helper.ModifyPrg(outputChannel(2)->child(1)); // Film, index 2
    EXPECT_EQ(owner.log, (QStringList{QStringLiteral("record"), QStringLiteral("refresh")}));
    EXPECT_EQ(owner.sent.nameText(), QByteArray("Renamed"));
    EXPECT_EQ(owner.sent.pmtPid, 0x1ABC);
    EXPECT_EQ(owner.sent.index, 2u);
    EXPECT_EQ(helper.ChannelList(outputChannel(2))->prg[2], before); // the list's copy stays

    programs::WhenModal<TAboutBox13>([](TAboutBox13 *d) { programs::Press(d->BitBtn2); });
    owner.log.clear();
    helper.ModifyPrg(outputChannel(2)->child(0));
    EXPECT_TRUE(owner.log.isEmpty());

    // A table not read whole keeps the rows but leaves the channel not read: Modify refuses it
    // before any dialog.
    owner.outputTables[2][7] = 9; // the count promises more than the table holds
    helper.RefreshOutputChannel(outputChannel(2), 1);
    ASSERT_EQ(outputChannel(2)->childCount(), 2);
    boxes.clear();
    owner.log.clear();
    helper.ModifyPrg(outputChannel(2)->child(1));
    EXPECT_TRUE(owner.log.isEmpty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
}

} // namespace
} // namespace orvik::test
