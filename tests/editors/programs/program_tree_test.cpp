/*
 * Checks how programs are shown below a channel node and how two dialogs edit a program's values.
 * The listing tests fill a TPrgInfoList or a mux record, call a listing or node function on the
 * fixture's channel, and read back texts, images and node data. The dialog tests first plant an
 * action with WhenModal and then start the modal call, because that call returns after the action
 * has closed the dialog. Where an edit is refused, the record must equal the copy taken before it.
 */
#include "editors/programs/about_box13.h"
#include "editors/programs/about_box3.h"
#include "editors/programs/program_info_edit.h"
#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/device_text.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <cstring>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

// Holds a tree with an input node and one channel node below it; the functions under test hang
// their program nodes on that channel.
class ProgramTreeTest : public ::testing::Test
{
protected:
    ProgramTreeTest()
    {
        SetLanguage(kLanguageEnglish);
        channel = AddTreeChild(&tree, AddTreeChild(&tree, nullptr, QStringLiteral("Input"), 0), QStringLiteral("CH"), 0, 1);
    }

    // Derives the program number from the index, so index 0 gives 0x100, the value the detail rows
    // show as 0x0100.
    static TPrgInfo program(int index, int routing, const char *name = "P")
    {
        TPrgInfo p;
        p.index = quint32(index);
        p.routing = quint8(routing);
        p.programNumber = quint32(0x100 + index);
        p.setName(name);
        return p;
    }

    QStringList children(const QTreeWidgetItem *node) const
    {
        QStringList out;
        for (int i = 0; i < node->childCount(); ++i)
            out << node->child(i)->text(0);
        return out;
    }

    QTreeWidget tree;
    ProgramTreeNode *channel = nullptr;
};

TEST_F(ProgramTreeTest, FilteredListingNumbersByPositionAmongAllPrograms)
{
    TPrgInfoList list;
    list.count = 4;
    const int routing[] = {0, 2, 3, 2};
    for (int i = 0; i < 4; ++i)
        list.prg[size_t(i)] = program(i, routing[i]);
    // The routing value is matched whole and not as a bit mask: the third program has routing 3,
    // which contains bit value 2, yet it is left out. The two matches keep their places in the
    // full list, so the titles say 2 and 4, while the node numbers count from zero and the second
    // one is 3.
    ListChannelPrograms(list, channel, 3, 2);
    EXPECT_EQ(children(channel), (QStringList{QStringLiteral("Program 2 P"), QStringLiteral("Program 4 P")}));
    EXPECT_EQ(ProgramTreeNode::from(channel->child(0))->image(), kImagePlain);
    EXPECT_EQ(ProgramTreeNode::from(channel->child(1))->number(), 3u);
    EXPECT_EQ(PrgNodeData(channel->child(1)), 3);
    EXPECT_EQ(channel->text(0), QStringLiteral("CH3 Program Count2"));

    // Removes the rows of the filtered listing first, so that the child indexes below refer to the
    // new rows.
    ClearNodeChildren(channel);
    ListChannelProgramsAll(list, channel, 3);
    EXPECT_EQ(ProgramTreeNode::from(channel->child(0))->image(), kImageNotRouted);
    EXPECT_EQ(ProgramTreeNode::from(channel->child(2))->image(), kImageRouted);
}

TEST_F(ProgramTreeTest, RoutingListingTrimsTheNameAndNumbersByIndex)
{
    TPrgInfoList list;
    list.count = 1;
    // Stored at position 0 with index 4, the program can get the title "Program 5" from its index
    // alone. Routing 3 has the two lowest bits set, shown as A,B.
    list.prg[0] = program(4, 3, "  News  ");
    ListChannelProgramsWithRouting(list, channel, 1);
    EXPECT_EQ(channel->child(0)->text(0), QStringLiteral("Program 5 News-->A,B"));
    EXPECT_EQ(ProgramTreeNode::from(channel->child(0))->image(), kImageRouted);
}

TEST_F(ProgramTreeTest, DetailRowsAndTheBriefFormSkippingStreamTypeZero)
{
    TPrgInfo p = program(0, 0, "Movies");
    p.pmtPid = 0x100;
    p.pcrPid = 0x101;
    p.esCount = 2;
    // The second stream has type zero: the full form lists it as row 7, just before the ECM row,
    // and the brief form leaves it out. The forms also differ in width, 0x000A padded to four
    // digits against 0x101.
    p.esTypes = {0x02, 0x00};
    p.esPids = {0x101, 0x0A};
    p.ecmCount = 1;
    p.ecmPids[0] = 0x1FF;
    ProgramTreeNode *full = AddProgramNode(channel, 0, p, QStringLiteral("Movies"), 1);
    const QStringList rows = children(full);
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows.mid(0, 4), (QStringList{QStringLiteral("Prg Num: 0x0100"), QStringLiteral("Prg Name: Movies"),
                                           QStringLiteral("PMT PID: 0x0100"), QStringLiteral("PCR PID: 0x0101")}));
    EXPECT_TRUE(rows[7].endsWith(QStringLiteral(" 0x000A")));
    EXPECT_EQ(rows[8], QStringLiteral("ECM PID 0x01FF"));
    ProgramTreeNode *brief = AddProgramNodeBrief(channel, 0, p, QStringLiteral("Movies"), 1);
    EXPECT_EQ(brief->childCount(), 5);
    EXPECT_TRUE(brief->child(4)->text(0).endsWith(QStringLiteral(": 0x101")));
}

TEST_F(ProgramTreeTest, NodeDataNumbersStayAndCopiesAreReleased)
{
    ProgramTreeNode *plain = AddTreeChild(&tree, channel, QStringLiteral("x"), 0, 500);
    ProgramTreeNode *copy = AddProgramNodeCopy(channel, 0, program(7, 1), QStringLiteral("P"), 8);
    ASSERT_NE(copy->copy(), nullptr);
    EXPECT_EQ(copy->copy()->index, 7u);
    // Releases the record copies below the channel but keeps the nodes and their plain numbers, so
    // both pointers can still be read afterwards.
    FreeNodeData(channel);
    EXPECT_EQ(plain->number(), 500u);
    EXPECT_EQ(copy->copy(), nullptr);

    TPrgInfoList list;
    list.count = 2;
    list.prg[0] = program(0, 1);
    list.prg[1] = program(1, 0);
    // Replaces the two earlier children, so plain and copy are not used from here on. Program 1
    // has routing 0 and gets no node, which leaves one.
    RefreshChannelProgramsRoutedCopy(list, channel, 2);
    ASSERT_EQ(channel->childCount(), 1);
    EXPECT_NE(ProgramTreeNode::from(channel->child(0))->copy(), nullptr);
    RefreshChannelProgramsRoutedCopy(list, channel->child(0), 2); // not a channel node: nothing
    EXPECT_EQ(channel->childCount(), 1);

    SetTreeNodeCheckState(channel, true);
    EXPECT_EQ(GetTreeNodeCheckState(channel), 1);
    SetTreeNodeCheckState(channel, false);
    EXPECT_EQ(GetTreeNodeCheckState(channel), 0);
}

TEST_F(ProgramTreeTest, MuxNodesReadTheThirtyTwoByteNameOnly)
{
    TMuxPrgNode data;
    TMuxPrgRecord &record = data.record;
    record.serviceType = 1;
    record.programNumber = 12;
    record.pmtPid = 0x30;
    // With these 32 bytes filled, no zero byte among them ends the name, so the reader has to stop
    // by the field's width.
    std::memset(record.programName.data(), 'A', 32);
    std::memcpy(record.serviceName.data(), "Service", 7);
    record.streamCount = 1;
    record.streams[0] = {0x31, 0x1B};
    // The node gets its own copy of the data through the unique_ptr, so the local record can be
    // changed later for the second node.
    ProgramTreeNode *in = AddMuxInProgramNode(channel, std::make_unique<TMuxPrgNode>(data));
    EXPECT_EQ(in->text(0), QStringLiteral("Program 12 ") + QString(32, QLatin1Char('A')));
    ASSERT_NE(in->muxNode(), nullptr);
    EXPECT_EQ(*in->muxNode(), data);
    EXPECT_EQ(in->child(0)->text(0), QStringLiteral("service type: 0x0001"));
    EXPECT_EQ(in->child(2)->text(0), QStringLiteral("Prg Name: ") + QString(32, QLatin1Char('A')));
    EXPECT_EQ(in->childCount(), 6);
    // The first layout's program number is 32 bits wide.
    record.programNumber = 65578;
    // 65578 is 65536 + 42. Cut to 16 bits it would show as 42 and 0x2A, whereas the full value is
    // 0x1002A.
    ProgramTreeNode *out = AddMuxOutProgramNode(channel, std::make_unique<TMuxPrgNode>(data));
    EXPECT_TRUE(out->text(0).startsWith(QStringLiteral("Program 65578 ")));
    EXPECT_EQ(out->child(0)->text(0), QStringLiteral("Prg Num: 0x1002A"));
}

TEST_F(ProgramTreeTest, EditProgramInfoReadsEveryRowBack)
{
    TAboutBox13 box;
    TPrgInfo p = program(0, 0, "Old");
    p.esCount = 1;
    p.esTypes[0] = 2;
    p.esPids[0] = 0x101;
    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        // Six fixed rows and one for the single stream. Values are in column 2, except that a
        // stream's type is edited in column 1; PIDs and types are read as hex.
        ASSERT_EQ(d->lvPrgInfo->topLevelItemCount(), 7);
        d->lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("New name"));
        d->lvPrgInfo->topLevelItem(2)->setText(2, QStringLiteral("1ff"));
        d->lvPrgInfo->topLevelItem(5)->setText(2, QString(300, QLatin1Char('p')));
        d->lvPrgInfo->topLevelItem(6)->setText(1, QStringLiteral("1B"));
        Press(d->BitBtn1);
    });
    ASSERT_TRUE(EditProgramInfo(box, p));
    EXPECT_EQ(p.nameText(), QByteArray("New name"));
    EXPECT_EQ(p.pmtPid, 0x1FF);
    // Of the 300 typed characters 254 are kept.
    EXPECT_EQ(p.providerText(), QByteArray(254, 'p'));
    EXPECT_EQ(p.esTypes[0], 0x1B);
}

// Names are device texts: 8-bit names the operator leaves alone go back byte for byte, typed names
// are encoded in the device's code page and cut between characters, and a character the code page
// cannot hold is refused with a message.
TEST_F(ProgramTreeTest, EditProgramInfoKeepsDeviceNamesAndEncodesTypedOnes)
{
    TAboutBox13 box;
    TPrgInfo p = program(0, 0, "\xD6\xD0\xCE\xC4");
    // 0xFF begins no character in GB18030, so decoding and encoding again could not give these
    // bytes back. Equality after OK shows that untouched text is returned as the stored bytes.
    p.setProvider("\x80\xFF\x41");
    const TPrgInfo before = p;
    QString shownName;
    WhenModal<TAboutBox13>([&](TAboutBox13 *d) {
        shownName = d->lvPrgInfo->topLevelItem(0)->text(2);
        Press(d->BitBtn1);
    });
    ASSERT_TRUE(EditProgramInfo(box, p));
    EXPECT_EQ(shownName, QString::fromUtf8("中文"));
    EXPECT_EQ(p, before);

    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(0)->setText(2, QString(17, QChar(0x4E2D))); // 34 bytes for 32 of room
        d->lvPrgInfo->topLevelItem(5)->setText(2, QString::fromUtf8("台"));
        Press(d->BitBtn1);
    });
    ASSERT_TRUE(EditProgramInfo(box, p));
    // Each character takes two bytes, so sixteen fill the 32 bytes exactly and the seventeenth is
    // dropped whole.
    QByteArray sixteen;
    for (int i = 0; i < 16; ++i)
        sixteen += "\xD6\xD0";
    EXPECT_EQ(p.nameText().toHex(), sixteen.toHex());
    EXPECT_EQ(p.providerText().toHex(), QByteArray("cca8"));

    MessageBoxRecorder boxes;
    // Latin-1 can hold the "A" but not U+53F0; one such character is enough to refuse the whole
    // edit.
    SetProgramDeviceTextCodec(QStringLiteral("ISO-8859-1"));
    const TPrgInfo held = p;
    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(0)->setText(2, QString::fromUtf8("A台"));
        Press(d->BitBtn1);
    });
    EXPECT_FALSE(EditProgramInfo(box, p));
    // The codec is set outside the fixture and would outlast this test, so it is put back before
    // the checks.
    SetProgramDeviceTextCodec(QStringLiteral("GB18030"));
    EXPECT_EQ(p, held);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("U+53F0"))) << boxes.lastText().toStdString();
}

// Enter confirms the program dialog (its OK is the default button), with the rows as they stand:
// not "Modify", which only copies the edits into the selected row.
TEST_F(ProgramTreeTest, EnterConfirmsTheProgramDialog)
{
    TAboutBox13 box;
    TPrgInfo p = program(0, 0, "Old");
    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("New"));
        TypeInto(d->edtValue, QStringLiteral("typed, not applied"));
        QTest::keyClick(d->edtValue, Qt::Key_Return);
        if (d->isVisible())
            d->done(2); // Enter did not confirm: cancel rather than wait
    });
    ASSERT_TRUE(EditProgramInfo(box, p));
    EXPECT_EQ(p.nameText(), QByteArray("New"));
}

TEST_F(ProgramTreeTest, EditProgramInfoRefusesABadRowAndKeepsTheRecord)
{
    TAboutBox13 box;
    TPrgInfo p = program(0, 0, "Old");
    const TPrgInfo before = p;
    MessageBoxRecorder boxes;
    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("Changed"));
        // 0x2000 is one past the largest 13-bit PID, 0x1FFF. The name in row 0 is valid, but it
        // must not reach the record either: the rows are taken over together or not at all.
        d->lvPrgInfo->topLevelItem(3)->setText(2, QStringLiteral("2000"));
        Press(d->BitBtn1);
    });
    EXPECT_FALSE(EditProgramInfoPids(box, p));
    EXPECT_EQ(p, before);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("PcrPid")));
    // A stream type without a caption of its own falls back to its hex value.
    EXPECT_EQ(PidRowCaption(0x1B), QStringLiteral("type:0x1B"));
    EXPECT_EQ(PidRowCaption(3), QStringLiteral("AudioPid"));
}

TEST_F(ProgramTreeTest, ModifyProgramDialogChecksPmtAndPcrPids)
{
    TAboutBox3 box;
    MessageBoxRecorder boxes;
    WhenModal<TAboutBox3>([&boxes](TAboutBox3 *d) {
        // The PMT field is still empty here, so a single press on OK reports both fields, one box
        // each, and leaves the dialog open for the second attempt.
        d->edtPcr_Pid->setText(QStringLiteral("0"));
        Press(d->btnOK);
        EXPECT_EQ(boxes.texts(), (QStringList{QString::fromUtf8("PmdPid值不能为空"), QString::fromUtf8("PcrPid值不能为0")}));
        // Typed key by key, the "g" is not accepted and "1" remains. On OK both values are padded
        // to four digits with their letter case kept, giving 0001 and 01fF.
        TypeInto(d->edtPmt_Pid, QStringLiteral("1g"));
        TypeInto(d->edtPcr_Pid, QStringLiteral("1fF"));
        Press(d->btnOK);
    });
    EXPECT_EQ(box.exec(), 1);
    EXPECT_TRUE(box.Confirmed());
    EXPECT_EQ(box.edtPmt_Pid->text(), QStringLiteral("0001"));
    EXPECT_EQ(box.edtPcr_Pid->text(), QStringLiteral("01fF"));

    WhenModal<TAboutBox3>([](TAboutBox3 *d) {
        EXPECT_FALSE(d->edtAudioPid[2]->isVisible());
        Press(d->btnDisplayAll);
        EXPECT_TRUE(d->edtAudioPid[2]->isVisible());
        // The second press hides the field at index 1 while the one at index 4 still shows, so the
        // button does not treat all audio fields alike.
        Press(d->btnDisplayAll);
        EXPECT_FALSE(d->edtAudioPid[1]->isVisible());
        EXPECT_TRUE(d->edtAudioPid[4]->isVisible());
        Press(d->btnCancel);
    });
    EXPECT_EQ(box.exec(), 2);
    // The same dialog object was confirmed in its first run, so this also shows that the flag does
    // not carry over to the next one.
    EXPECT_FALSE(box.Confirmed());
    // The dialog is closed by now and isVisible would be false for any child; isVisibleTo asks
    // whether the button would show if the dialog did.
    EXPECT_TRUE(box.btnCancel->isVisibleTo(&box));
}

} // namespace
