/*
 * Checks how a page reads channel program tables from a device, shows them in an input tree and an
 * output tree, and writes routing and program records back. The tests script replies on a fake
 * device, press the page's buttons and compare the requests sent with the tree rows, edits,
 * messages and failure reports. Input and output reads fill the same program list per channel, so
 * their order matters: a later output read replaces what an input read left. Requests start with
 * 0x47 and a command byte: 0x03 reads an input, 0x08 reads or applies an output, 0x06 writes the
 * selection table and 0x07 one program record.
 */
#include "editors/programs/about_box3.h"
#include "editors/programs/program_tree.h"
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/mux2_table_image.h"
#include "pages/page_test_host.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

// Takes ints so that channel numbers held in variables and values above 0x7F can stand in the
// braces without a narrowing error. Only the low eight bits of each are kept.
QByteArray mux2Bytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// An empty output view of channel c: no entries, an empty program-number block and, on channel 1,
// an empty CA block.
QByteArray mux2EmptyView(int c)
{
    // After the three echo bytes come the program count, then a two-byte length for the program
    // numbers. Channel 1 adds a two-byte length for its CA rows, so it is eight bytes long and the
    // others six.
    return c == 1 ? mux2Bytes({0x47, 0x08, c, 0, 0, 0, 0, 0}) : mux2Bytes({0x47, 0x08, c, 0, 0, 0});
}

// Channel 1 with two programs, the first routed and scrambled, and one CA row.
Mux2TableImage mux2GoldenTable(const QByteArray &echo)
{
    Mux2TableImage table;
    table.echo = echo;
    table.withCa = true;
    // The last list of every entry pairs up with these rows by position, so a test that adds a CA
    // row must also add one pair to each entry.
    table.caRows = {{0x0B00, 0x0050}};
    table.entries = {
        {0x0100, 0x0101, {0x2101, 0x6123}, "CCTV-1", 1, 0x0001, {{1, 0x0060}}},
        {0x0200, 0x0201, {0x2201}, "News", 0, 0x0002, {{0, 0x0000}}},
    };
    return table;
}

QStringList mux2TreeTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list << QString::fromUtf8(text);
    return list;
}

// Reads the mark from the node's data role, not from a drawn icon. A null node gives -1 instead of
// a crash.
int mux2Image(const QTreeWidgetItem *node)
{
    return node ? node->data(0, ProgramTreeNode::kImageRole).toInt() : -1;
}

// Takes the direct children only, first column. A null node gives an empty list, the same as a
// node without children, so a test that needs the node itself must check it separately.
QStringList mux2ChildTexts(const QTreeWidgetItem *node)
{
    QStringList texts;
    for (int i = 0; node && i < node->childCount(); ++i)
        texts << node->child(i)->text(0);
    return texts;
}

// Holds one page wired to a scripted device. The dialog, the pause and the time-outs are replaced
// so that a button press runs to its end inside the test, without an operator and with short waits
// on silent channels.
class Mux2OutTreesTest : public ::testing::Test {
protected:
    Mux2OutTreesTest() : host(device), shared(timer, [] { return 2; }), page(host, shared)
    {
        // The tests compare English captions and messages, so the language is fixed before any
        // button is pressed.
        SetLanguage(kLanguageEnglish);
        // The page gets the fixture's own dialog, which lets a test fill in its edits and press OK
        // from a timer.
        page.ProgramDialog = [this] { return &programDialog; };
        page.Pause = [](int) {};
        // Channels left without a reply run into this time-out, so it sets how long the
        // silent-channel tests take. MuxInputTimeout is not set here; the tests that read an input
        // set it themselves.
        page.OutputViewTimeoutMs = 300;
        page.SelectionTimeoutMs = 300;
    }

    // Makes all eight output views readable and empty. Tests call this first and then script the
    // channels they care about, relying on the later reply for the same request to take over.
    void scriptEmptyViews()
    {
        for (int c = 1; c <= 8; ++c)
            device.reply(mux2Bytes({0x47, 0x08, c, 0x00}), mux2EmptyView(c));
    }

    // Input of channel c with the table given.
    void readInput(int c, const Mux2TableImage &table)
    {
        // The table's own echo must already be 0x47, 0x03 and the channel, since the reply is sent
        // as given. The read asks for the channel whose node is current, so the node is selected
        // before the press.
        device.reply(mux2Bytes({0x47, 0x03, c}), table.bytes());
        page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, c));
        page.BitBtn3->click();
    }

    // Members are built in this order and destroyed in reverse. The host refers to the device, the
    // shared state to the timer, and the page to the host and the shared state, so the page stays
    // last and goes first.
    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    pages::TMuxSharedState shared;
    TAboutBox3 programDialog;
    pages::TMux2OutPage page;
};

// Follows an input read from the refusal without a channel, through a full table, to a channel
// that stops answering. Unlike the output tree, the input tree shows unrouted programs too, told
// apart by their marks.
TEST_F(Mux2OutTreesTest, InputListsEveryProgramWithItsRowsAndCaEdits)
{
    // Without a channel node selected nothing is asked.
    page.TreeView2->setCurrentItem(page.TreeView2->topLevelItem(0));
    page.BitBtn3->click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Select Channel Number"));
    EXPECT_EQ(device.requestCount(), 0u);

    page.MuxInputTimeout = 300;
    readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})));
    EXPECT_EQ(device.lastRequest(), mux2Bytes({0x47, 0x03, 0x01}));
    // Reads replace the children of a channel node, not the node, so this pointer stays good for
    // the second read below. Pointers to program rows do not have that guarantee.
    QTreeWidgetItem *ch1 = ChNodeByNumber(page.TreeView2, 1);
    EXPECT_EQ(ch1->text(0), QStringLiteral("CH1 Program Count2"));
    ASSERT_EQ(ch1->childCount(), 2);
    // The name as the device pads it.
    const QString name = QStringLiteral("CCTV-1").leftJustified(15);
    EXPECT_EQ(ch1->child(0)->text(0), QStringLiteral("Program 1 ") + name);
    EXPECT_EQ(mux2Image(ch1->child(0)), kImageRouted);
    EXPECT_EQ(mux2Image(ch1->child(1)), kImageNotRouted);
    // The main window hands its image list to the pages' tab control; the marks are drawn from it.
    TImageList list;
    list.HandTo(&page);
    EXPECT_TRUE(ShowDifferentIcons(ch1->child(0), ch1->child(1)));
    // The stream PIDs are shown by their low 13 bits: 0x2101 in the table becomes 0x0101 as video,
    // and 0x6123 becomes 0x0123 as audio. The bits above tell the two kinds apart.
    EXPECT_EQ(mux2ChildTexts(ch1->child(0)),
              mux2TreeTexts({"Prg Num: 0x0001"}) + QStringList{QStringLiteral("Prg Name: ") + name}
                  + mux2TreeTexts({"PMT PID: 0x0100", "PCR PID: 0x0101",
                           "VideoPid 0x0101", "AudioPid 0x0123", "EcmPid 0x0060"}));
    EXPECT_EQ(page.Edit90->text(), QStringLiteral("0050"));
    EXPECT_EQ(page.Edit91->text(), QStringLiteral("0B00"));
    EXPECT_TRUE(page.Edit98->text().isEmpty());

    // A channel that does not answer keeps its nodes; the CA edits still show the list kept.
    device.clearScript();
    page.TreeView2->setCurrentItem(ch1);
    page.BitBtn3->click();
    EXPECT_EQ(ch1->childCount(), 2);
    // The tree still shows two programs while the list behind it is empty, so after a silent input
    // read the two no longer agree. A silent output read is different: it leaves the list as it
    // was.
    EXPECT_EQ(page.ChannelPrgLists().channel(1).count, 0u);
    EXPECT_EQ(page.Edit90->text(), QStringLiteral("0050"));
}

// An output read asks the channels in order and gives up at the first that does not answer.
// Channels from there on must keep both their tree rows and their lists.
TEST_F(Mux2OutTreesTest, OutputStopsAtTheFirstSilentChannel)
{
    // Marker rows in the channels that will not be read, so that any clearing of them shows up
    // below.
    for (int c = 3; c <= 8; ++c)
        ChNodeByNumber(page.TreeView3, c)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("old")}));
    page.ChannelPrgLists().channel(3).count = 4;
    // The selection table holds 32 bytes per channel. Channel 3 starts at byte 64, so its program
    // with index 1 is byte 65, the one checked after the read.
    page.ChannelPrgLists().channel(3).prg[1].routing = 1;
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes());
    device.reply(mux2Bytes({0x47, 0x08, 0x02, 0x00}), mux2EmptyView(2));

    page.BitBtn45->click();
    // Channels 1 and 2 answer, channel 3 is asked and stays silent, and channels 4 to 8 are never
    // asked.
    ASSERT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(device.requests()[2], mux2Bytes({0x47, 0x08, 0x03, 0x00}));
    QTreeWidgetItem *ch1 = ChNodeByNumber(page.TreeView3, 1);
    EXPECT_EQ(ch1->text(0), QStringLiteral("CH1 Program Count1"));
    ASSERT_EQ(ch1->childCount(), 1); // the routed program only
    EXPECT_EQ(mux2Image(ch1->child(0)), kImagePlain);
    EXPECT_EQ(ChNodeByNumber(page.TreeView3, 2)->childCount(), 0);
    EXPECT_EQ(page.ChannelPrgLists().channel(3).count, 4u) << "the silent channel keeps its list";
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("CH3"))) << "the silent channel is told";
    // What the silent channel routed stays in the next selection table.
    EXPECT_EQ(pages::BuildMux2SelectionTable(page.ChannelPrgLists())[64 + 1], 1);
    for (int c = 3; c <= 8; ++c)
        EXPECT_EQ(mux2ChildTexts(ChNodeByNumber(page.TreeView3, c)), QStringList{QStringLiteral("old")});
    // Channel 1's CA row reached the edits although the read ended early at channel 3.
    EXPECT_EQ(page.Edit88->text(), QStringLiteral("0050"));
    EXPECT_EQ(page.Edit89->text(), QStringLiteral("0B00"));
}

// A table reply the parse cannot read whole is not taken: the channel keeps its list (what it
// routes in the next selection table, what the tree shows), the operator is told once, and the
// channel counts as not read, so Modify refuses to send a record of it.
TEST_F(Mux2OutTreesTest, ATableNotReadWholeIsKeptAndRefusesTheWrite)
{
    ExchangeFailureRecorder reports;
    // The empty replies come first because the next reply replaces channel 1's view with the full
    // table.
    scriptEmptyViews();
    const QByteArray golden = mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes();
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), golden);
    device.reply(mux2Bytes({0x47, 0x07}), mux2Bytes({0x47, 0x07}));
    page.BitBtn45->click();
    ASSERT_EQ(page.ChannelPrgLists().channel(1).count, 2u);
    ASSERT_EQ(pages::BuildMux2SelectionTable(page.ChannelPrgLists())[0], 1);
    ASSERT_TRUE(reports.rows.empty());
    // Taken from the whole read, this is what the tree must still show after every cut reply.
    const QStringList shown = mux2ChildTexts(ChNodeByNumber(page.TreeView3, 1));
    // The record Modify sends for the first program, unchanged in the dialog: its program number
    // (AB 02 00 01) and channel 1's CA row with the program's ECM PID.
    const auto modifyFirstProgram = [&] {
        // The press on Modify stays inside the dialog until it is closed, so the press on OK has
        // to be queued beforehand and runs from the dialog's event loop.
        QTimer::singleShot(0, &programDialog, [&] { programDialog.btnOK->click(); });
        device.clearRequests();
        page.TreeView3->setCurrentItem(ChNodeByNumber(page.TreeView3, 1)->child(0));
        page.BitBtn11->click();
        // When Modify is refused no dialog opens and the queued press is still waiting. Running it
        // here keeps it from closing a dialog that a later call opens.
        QCoreApplication::processEvents();
        // The record is the first request; the output views read back after it are left out. An
        // empty array means that nothing was sent.
        return device.requestCount() > 0 ? device.requests()[0] : QByteArray();
    };
    const QByteArray record = modifyFirstProgram();
    // 40 bytes of header and program entry, 4 for the program number block (AB, length 2, number)
    // and 9 for the CA block (CA, length 7, seven bytes of row) make 53.
    ASSERT_EQ(record.size(), 53);
    ASSERT_EQ(record.mid(40), mux2Bytes({0xAB, 0x02, 0x00, 0x01, 0xCA, 7, 0x0B, 0x00, 0x00, 0x50, 1, 0x00, 0x60}));

    // Three echo bytes and the count make 4, and two entries of 36 bytes end at 76. The cuts below
    // are measured from here.
    const qsizetype entriesEnd = 4 + 2 * 36;
    QByteArray countPastEntries = golden;
    // Byte 3 is the program count. With 3 in it the entries would run to byte 112, over the
    // program numbers that start at 76.
    countPastEntries[3] = char(3);
    // The program number block gives length 2, room for one number, while the table has two
    // entries. The CA block after it is complete, so only the numbers are short.
    const QByteArray numbersShort = golden.left(entriesEnd) + mux2Bytes({0, 2, 0, 1})
                                    + mux2Bytes({0, 7, 0x0B, 0x00, 0x00, 0x50, 1, 0x00, 0x60});
    struct Case {
        const char *name;
        QByteArray reply;
    };
    // Each reply breaks off or contradicts itself at a different place. For example, 4 + 36 + 20
    // leaves 20 of the second entry's 36 bytes, and entriesEnd + 4 keeps the length and one of two
    // program numbers. The last case would be a whole empty view on channels 2 to 8; only channel
    // 1 needs the CA block.
    const Case cases[] = {
        {"echo only", golden.left(3)},
        {"cut inside the second entry", golden.left(4 + 36 + 20)},
        {"cut after the entries", golden.left(entriesEnd)},
        {"cut inside the program numbers", golden.left(entriesEnd + 4)},
        {"without channel 1's CA block", golden.left(entriesEnd + 6)},
        {"count larger than the entries", countPastEntries},
        {"fewer program numbers than entries", numbersShort},
        {"no programs, cut after the count", golden.left(3) + char(0)},
        {"no programs, without the CA block", golden.left(3) + mux2Bytes({0, 0, 0})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Read whole again first: the write goes, so its refusal below is the cut table's doing.
        device.clearScript();
        scriptEmptyViews();
        device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), golden);
        device.reply(mux2Bytes({0x47, 0x07}), mux2Bytes({0x47, 0x07}));
        page.BitBtn45->click();
        ASSERT_EQ(modifyFirstProgram(), record);

        device.clearScript();
        scriptEmptyViews();
        device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), c.reply);
        device.reply(mux2Bytes({0x47, 0x07}), mux2Bytes({0x47, 0x07}));
        // Cleared so that the single row expected below belongs to this read alone.
        reports.rows.clear();
        page.BitBtn45->click();
        // Two programs remain because a cut reply is dropped as a whole, not taken as far as it
        // goes. A partial list would change the routing in the next selection table.
        EXPECT_EQ(page.ChannelPrgLists().channel(1).count, 2u);
        EXPECT_EQ(pages::BuildMux2SelectionTable(page.ChannelPrgLists())[0], 1);
        EXPECT_EQ(mux2ChildTexts(ChNodeByNumber(page.TreeView3, 1)), shown);
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].ip, device.ip());
        EXPECT_EQ(reports.rows[0].page, QStringLiteral("CH Parameters"));
        EXPECT_EQ(reports.rows[0].action, QStringLiteral("Output"));
        EXPECT_TRUE(reports.rows[0].part.contains(QStringLiteral("CH1"))) << reports.rows[0].part.toStdString();
        EXPECT_EQ(page.Edit88->text(), QStringLiteral("0050"));
        // The count is taken before the press, so exactly one new message proves that the refusal
        // is told once.
        const qsizetype boxes = messages.count();
        EXPECT_TRUE(modifyFirstProgram().isEmpty()) << "a record of a channel not read whole is not sent";
        ASSERT_EQ(messages.count(), boxes + 1);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("CH1 programs"))) << messages.lastText().toStdString();

        // The input read of the channel takes the same reply as not whole: the records stay.
        device.reply(mux2Bytes({0x47, 0x03, 0x01}), mux2Bytes({0x47, 0x03, 0x01}) + c.reply.mid(3));
        page.MuxInputTimeout = 300;
        page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, 1));
        // The input read must report its own failure, so the row from the output read is dropped
        // first.
        reports.rows.clear();
        page.BitBtn3->click();
        EXPECT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(page.ChannelPrgLists().channel(1).count, 2u);
        EXPECT_EQ(pages::BuildMux2SelectionTable(page.ChannelPrgLists())[0], 1);
        // Keeping the old list does not make the channel count as read: Modify still refuses after
        // the failed input read.
        EXPECT_TRUE(modifyFirstProgram().isEmpty());
    }
}

// Select sends the whole table with the new choice added, applies the channel's output and then
// reads all eight views. The table is built from the lists, so programs already routed on any
// channel must appear in it.
TEST_F(Mux2OutTreesTest, SelectWritesTheTableAppliesAndReadsTheOutputBack)
{
    // Channel 1 routes programs 0 and 5; channel 2 routes program 1.
    Mux2TableImage table;
    table.echo = mux2Bytes({0x47, 0x03, 0x01});
    table.withCa = true; // channel 1's CA block, empty
    for (int i = 0; i < 6; ++i)
        table.entries.push_back({std::uint16_t(0x100 + i), 0x101, {0x2101}, "P", std::uint8_t(i == 0 || i == 5), 1, {}});
    page.MuxInputTimeout = 300;
    scriptEmptyViews();
    // The output read comes first because it makes every channel count as read, but it also leaves
    // channel 1's list empty. The input read after it puts the six programs in place.
    page.BitBtn45->click();
    readInput(1, table);
    page.ChannelPrgLists().channel(2).prg[1].routing = 1;
    // The reply is keyed by the first two bytes of the request, which in full carries 256 table
    // bytes more.
    device.reply(mux2Bytes({0x47, 0x06}), mux2Bytes({0x47, 0x06}));
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x01}), mux2Bytes({0x47, 0x08, 0x01, 0x01}));
    device.clearRequests();

    QTreeWidgetItem *ch1 = ChNodeByNumber(page.TreeView2, 1);
    page.TreeView2->setCurrentItem(ch1->child(2));
    page.BitBtn4->click();
    const auto requests = device.requests();
    // One table, one apply and eight output views.
    ASSERT_EQ(requests.size(), 10u);
    QByteArray expected = mux2Bytes({0x47, 0x06}) + QByteArray(256, '\0');
    // The table starts after two command bytes, at 32 bytes per channel. Programs 0, 2 and 5 of
    // channel 1 are bytes 2, 4 and 7, and program 1 of channel 2 is byte 2 + 32 + 1 = 35.
    expected[2 + 0] = expected[2 + 2] = expected[2 + 5] = 1;
    expected[2 + 32 + 1] = 1;
    EXPECT_EQ(requests[0], expected);
    EXPECT_EQ(requests[1], mux2Bytes({0x47, 0x08, 0x01, 0x01}));
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(requests[std::size_t(1 + c)], mux2Bytes({0x47, 0x08, c, 0x00}));
    EXPECT_EQ(mux2Image(ch1->child(2)), kImageRouted);
    // After a successful Select the next program becomes current, so repeated presses walk down
    // the channel.
    EXPECT_EQ(page.TreeView2->currentItem(), ch1->child(3));

    // Programs past the table's 32 are refused.
    Mux2TableImage many;
    many.echo = mux2Bytes({0x47, 0x03, 0x01});
    many.withCa = true;
    many.entries.assign(33, {0x100, 0x101, {0x2101}, "P", 0, 1, {}});
    readInput(1, many);
    device.clearRequests();
    // Index 32 is the 33rd program. Its byte in the table would be the first one of channel 2,
    // which is why nothing may be sent for it.
    page.TreeView2->setCurrentItem(ch1->child(32));
    page.BitBtn4->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Program 33")));
}

// The selection table carries the routing of all eight channels: after the tree selects B it goes to
// B only once every channel was read from B, and then carries B's routing, never A's.
TEST_F(Mux2OutTreesTest, SelectAfterSelectingAnotherNodeCarriesOnlyThatNodesRouting)
{
    page.MuxInputTimeout = 300;
    scriptEmptyViews();
    page.BitBtn45->click();
    readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01}))); // A routes CH1 program 0
    page.ChannelPrgLists().channel(3).prg[4].routing = 1;          // and CH3 program 4

    FakeDevice b;
    host.select(b);
    // The test tells the page itself that another node was selected; the checks that follow show
    // that this empties the input tree and the lists of all that came from the first device.
    page.NodeSelected();
    EXPECT_EQ(ChNodeByNumber(page.TreeView2, 1)->childCount(), 0);
    EXPECT_EQ(page.ChannelPrgLists().channel(3).prg[4].routing, 0);

    Mux2TableImage bTable;
    bTable.echo = mux2Bytes({0x47, 0x03, 0x01});
    bTable.withCa = true;
    for (int i = 0; i < 3; ++i)
        bTable.entries.push_back({std::uint16_t(0x100 + i), 0x101, {0x2101}, "P", std::uint8_t(i == 2), 1, {}});
    b.reply(mux2Bytes({0x47, 0x03, 0x01}), bTable.bytes());
    page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, 1));
    page.BitBtn3->click();
    ASSERT_EQ(ChNodeByNumber(page.TreeView2, 1)->childCount(), 3);

    struct Case {
        const char *name;
        bool outputsRead;
    };
    // The cases build on each other: the first runs with only channel 1's input read from B, and
    // the second then reads the remaining channels.
    for (const Case &c : {Case{"CH2..CH8 not read from B", false}, Case{"every channel read from B", true}}) {
        SCOPED_TRACE(c.name);
        if (c.outputsRead) {
            for (int ch = 2; ch <= 8; ++ch)
                b.reply(mux2Bytes({0x47, 0x08, ch, 0x00}), mux2EmptyView(ch));
            b.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2EmptyView(1));
            // All eight views must answer here, as the read stops at the first silent channel and
            // later ones would still count as not read.
            page.BitBtn45->click();
            page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, 1));
            page.BitBtn3->click(); // CH1's input again: the output view read its list empty
            b.reply(mux2Bytes({0x47, 0x06}), mux2Bytes({0x47, 0x06}));
            b.reply(mux2Bytes({0x47, 0x08, 0x01, 0x01}), mux2Bytes({0x47, 0x08, 0x01, 0x01}));
        }
        device.clearRequests();
        b.clearRequests();
        messages.clear();
        page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, 1)->child(0));
        page.BitBtn4->click();
        // The first device must get nothing in either case, whether B is written or not.
        EXPECT_EQ(device.requestCount(), 0u);
        if (!c.outputsRead) {
            EXPECT_EQ(b.requestCount(), 0u);
            ASSERT_EQ(messages.count(), 1);
            // Channel 1 was read through its input, so channel 2 is the first that is missing and
            // the one named.
            EXPECT_TRUE(messages.lastText().contains(QStringLiteral("CH2 programs"))) << messages.lastText().toStdString();
            continue;
        }
        ASSERT_GE(b.requestCount(), 1u);
        QByteArray expected = mux2Bytes({0x47, 0x06}) + QByteArray(256, '\0');
        // The comparison covers all 258 bytes, so channel 3's byte for program 4 must be zero
        // although the first device's list had it set.
        expected[2 + 0] = expected[2 + 2] = 1; // the new choice and B's own routed program
        EXPECT_EQ(b.requests()[0], expected) << FirstDifference(b.requests()[0], expected);
    }
}

// Take out writes the selection table with the program's byte cleared. The routing in the list and
// the mark in the input tree may change only once the device has answered the table.
TEST_F(Mux2OutTreesTest, TakeOutClearsTheByteAndStopsWithoutAReply)
{
    page.MuxInputTimeout = 300;
    readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})));
    scriptEmptyViews();
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes());
    page.BitBtn45->click();
    QTreeWidgetItem *out1 = ChNodeByNumber(page.TreeView3, 1);
    // The table has two programs, but the output tree shows only the routed one.
    ASSERT_EQ(out1->childCount(), 1);
    QTreeWidgetItem *in0 = ChNodeByNumber(page.TreeView2, 1)->child(0);

    // No reply to the table: nothing else is sent and nothing changes.
    device.clearRequests();
    page.TreeView3->setCurrentItem(out1->child(0));
    page.BitBtn5->click();
    // No reply to 0x47 0x06 is scripted yet, so the table is sent and times out, and neither the
    // apply nor the views follow.
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest().size(), 258);
    // Byte 2 is program 0 of channel 1. The request already carries the cleared value while the
    // list below still says routed.
    EXPECT_EQ(device.lastRequest()[2], 0);
    EXPECT_EQ(mux2Image(in0), kImageRouted);
    EXPECT_EQ(page.ChannelPrgLists().channel(1).prg[0].routing, 1);

    device.reply(mux2Bytes({0x47, 0x06}), mux2Bytes({0x47, 0x06}));
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x01}), mux2Bytes({0x47, 0x08, 0x01, 0x01}));
    device.clearRequests();
    page.TreeView3->setCurrentItem(out1->child(0));
    page.BitBtn5->click();
    ASSERT_EQ(device.requestCount(), 10u);
    EXPECT_EQ(device.requests()[1], mux2Bytes({0x47, 0x08, 0x01, 0x01}));
    // The scripted output view still lists this program as routed, so the changed mark comes from
    // the accepted Take out and not from the views read back.
    EXPECT_EQ(mux2Image(in0), kImageNotRouted);
}

// Select and Take out write the table and apply the channel's output, each waiting up to its
// time-out: a job that writes, whose Cancel sends nothing more and is told once. Cancelled at the
// table, the program keeps its routing; cancelled at the apply, the table went and its routing is
// the unit's. Either way the output views are not read again.
TEST_F(Mux2OutTreesTest, SelectAndTakeOutAreJobsThatCancelEnds)
{
    page.MuxInputTimeout = 300;
    struct Case {
        const char *name;
        bool select; // Select on CH1's program 2, else Take out of its program 1
        // The request whose answer is held back, so that the Cancel arrives while the job waits
        // for it.
        QByteArray held;
        int routingAfter;
    };
    const QByteArray table = mux2Bytes({0x47, 0x06});
    const QByteArray apply = mux2Bytes({0x47, 0x08, 0x01, 0x01});
    for (const Case &c : {Case{"Select, cancelled at the table", true, table, 0},
                          Case{"Select, cancelled at the apply", true, apply, 1},
                          Case{"Take out, cancelled at the table", false, table, 1},
                          Case{"Take out, cancelled at the apply", false, apply, 0}}) {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh read with program 0 routed and program 1 not, since the
        // case before may have changed the routing.
        device.clearScript();
        scriptEmptyViews();
        device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes());
        page.BitBtn45->click();
        readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})));
        // Select works on the unrouted program 1 and Take out on the routed program 0, which is
        // also the only row of the output tree.
        const int program = c.select ? 1 : 0;
        QTreeWidget *tree = c.select ? page.TreeView2 : page.TreeView3;
        QTreeWidgetItem *row = ChNodeByNumber(tree, 1)->child(program);
        ASSERT_TRUE(row);
        tree->setCurrentItem(row);
        const QStringList outputBefore = mux2ChildTexts(ChNodeByNumber(page.TreeView3, 1));

        device.clearScript();
        // The job reaches the apply only if the table is answered. In the other cases the table
        // itself is the held request.
        if (c.held == apply)
            device.reply(table, table);
        const HeldAnswer held(device, c.held, {});
        device.clearRequests();
        messages.clear();
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(
            device, [&] { (c.select ? page.BitBtn4 : page.BitBtn5)->click(); }, {}, [&] { return held.holding(); });
        ExpectCancelToldOnce(cancel, device, told.rows,
                             QStringLiteral("cancelled; the unit may hold the routing of program %1 of CH1").arg(program + 1));
        ASSERT_FALSE(device.requests().empty());
        EXPECT_TRUE(device.lastRequest().startsWith(c.held));
        // Cancelled at the apply, the table and the apply were sent, which makes 2; cancelled at
        // the table, only 1.
        EXPECT_EQ(device.requestCount(), c.held == apply ? 2u : 1u) << "the output views are not read after a Cancel";
        // An unanswered table leaves the old value: 0 for Select, 1 for Take out. An answered
        // table has taken effect even if the apply was cancelled, so the values are then 1 and 0.
        EXPECT_EQ(page.ChannelPrgLists().channel(1).prg[std::size_t(program)].routing, c.routingAfter);
        EXPECT_EQ(mux2Image(PrgNodeAt(page.TreeView2, 1, program)), c.routingAfter ? kImageRouted : kImageNotRouted);
        // The current row stays where it was; the move to the next program belongs to a completed
        // Select.
        EXPECT_EQ(tree->currentItem(), row);
        EXPECT_EQ(mux2ChildTexts(ChNodeByNumber(page.TreeView3, 1)), outputBefore);
        EXPECT_EQ(messages.count(), 0);
    }
}

// Changes a program in the dialog and checks the record byte by byte, once on a channel whose
// record has no CA block and once with two CA rows.
TEST_F(Mux2OutTreesTest, EditSendsTheProgramRecordWithTheOutputCaRows)
{
    // Channel 1 with two CA rows, channel 2 without.
    Mux2TableImage ch1 = mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01}));
    ch1.caRows.push_back({0x0B01, 0x0051});
    // Each entry gets a second pair to match the second CA row; the unscrambled program gets a
    // zero pair.
    ch1.entries[0].ca.push_back({1, 0x0061});
    ch1.entries[1].ca.push_back({0, 0});
    Mux2TableImage ch2 = mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x02}));
    scriptEmptyViews();
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), ch1.bytes());
    device.reply(mux2Bytes({0x47, 0x08, 0x02, 0x00}), ch2.bytes());
    device.reply(mux2Bytes({0x47, 0x07}), mux2Bytes({0x47, 0x07}));
    page.BitBtn45->click();

    struct Case {
        int channel;
        int size;
    };
    // 40 bytes of header and entry plus 4 of program number make 44. Channel 1 adds a CA block of
    // 2 + 2 * 7 = 16 bytes, which gives 60.
    for (const Case &c : {Case{2, 44}, Case{1, 60}}) {
        SCOPED_TRACE(c.channel);
        // Looked up anew for each case, because the output read after a write rebuilds the program
        // rows.
        QTreeWidgetItem *program = ChNodeByNumber(page.TreeView3, c.channel)->child(0);
        QStringList shown;
        QTimer::singleShot(0, &programDialog, [&] {
            // The texts are copied before the edits are changed, so they show what the dialog was
            // filled with.
            shown = {programDialog.edtPrgNum->text(), programDialog.edtPmt_Pid->text(),
                     programDialog.edtAudioPid[0]->text(), programDialog.edtEcm1Pid->text()};
            programDialog.edtPcr_Pid->setText(QStringLiteral("1FF"));
            programDialog.edtAudioPid[0]->setText(QStringLiteral("124"));
            programDialog.edtPrgName->setText(QStringLiteral("Sport"));
            programDialog.btnOK->click();
        });
        device.clearRequests();
        page.TreeView3->setCurrentItem(program);
        page.BitBtn11->click();
        EXPECT_EQ(shown, mux2TreeTexts({"0001", "0100", "0123", c.channel == 1 ? "0060" : ""}));
        ASSERT_GE(device.requestCount(), 1u);
        const QByteArray record = device.requests()[0];
        ASSERT_EQ(record.size(), c.size);
        EXPECT_EQ(record.left(4), mux2Bytes({0x47, 0x07, c.channel, 0x01}));
        // PIDs go low byte first: PMT 0x0100 is 00 01 and the edited PCR 0x01FF is FF 01. The
        // audio PID typed as 124 is sent as 0x6124, keeping the upper bits of the original 0x6123.
        EXPECT_EQ(record.mid(4, 12), mux2Bytes({0x00, 0x01, 0xFF, 0x01, 0x01, 0x21, 0x24, 0x61, 0, 0, 0, 0}));
        // The name is padded with spaces to 15 characters, and one more byte completes the 36-byte
        // entry.
        EXPECT_EQ(record.mid(24, 16), QByteArray("Sport          \x01", 16));
        EXPECT_EQ(record.mid(40, 4), mux2Bytes({0xAB, 0x02, 0x00, 0x01}));
        if (c.channel == 1) {
            // Length 14 covers two rows of seven bytes, each with the channel's four bytes, a flag
            // and the program's ECM PID. Unlike the PIDs in the entry, these values go high byte
            // first.
            EXPECT_EQ(record.mid(44), mux2Bytes({0xCA, 14, 0x0B, 0x00, 0x00, 0x50, 1, 0x00, 0x60, 0x0B, 0x01, 0x00,
                                                 0x51, 1, 0x00, 0x61}));
        }
        // The reply reads the output back.
        EXPECT_EQ(device.requestCount(), 9u);
    }

    // A PID past 13 bits is refused before anything is sent.
    QTimer::singleShot(0, &programDialog, [&] {
        // 0x2000 is the smallest value that does not fit in 13 bits; 0x1FFF would be the largest
        // that does.
        programDialog.edtPcr_Pid->setText(QStringLiteral("2000"));
        programDialog.btnOK->click();
    });
    device.clearRequests();
    page.TreeView3->setCurrentItem(ChNodeByNumber(page.TreeView3, 2)->child(0));
    page.BitBtn11->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("PCR PID")));
}

// Take out and Edit, each on its own: on a program of A's output they write to A; after the tree
// selects B, which answers its input but leaves CH1's output view unanswered, the same row and press
// send B nothing.
TEST_F(Mux2OutTreesTest, OutputWritersSendNothingOfAnOutputReadFromAnotherNode)
{
    page.MuxInputTimeout = 300;
    struct Case {
        const char *writer;
        // The command byte of the request that counts as this button's write: 0x06 for the
        // selection table, 0x07 for the program record.
        int write;
    };
    const auto answer = [](FakeDevice &unit, bool outputAnswers) {
        unit.clearScript();
        unit.reply(mux2Bytes({0x47, 0x03, 0x01}), mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})).bytes());
        for (int c = 2; c <= 8; ++c)
            unit.reply(mux2Bytes({0x47, 0x08, c, 0x00}), mux2EmptyView(c));
        // With channel 1's view unanswered the output read ends at its first request, so the
        // replies for channels 2 to 8 are not reached.
        if (outputAnswers)
            unit.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes());
        for (int command : {0x06, 0x07})
            unit.reply(mux2Bytes({0x47, command}), mux2Bytes({0x47, command}));
        unit.reply(mux2Bytes({0x47, 0x08, 0x01, 0x01}), mux2Bytes({0x47, 0x08, 0x01, 0x01}));
    };
    for (const Case &c : {Case{"BitBtn5", 0x06}, Case{"BitBtn11", 0x07}}) {
        SCOPED_TRACE(c.writer);
        auto *writer = page.findChild<QPushButton *>(QLatin1String(c.writer));
        ASSERT_TRUE(writer);
        const auto readPickAndPress = [&](FakeDevice &unit) {
            page.TreeView2->setCurrentItem(ChNodeByNumber(page.TreeView2, 1));
            page.BitBtn3->click();
            page.BitBtn45->click();
            QTreeWidgetItem *out1 = ChNodeByNumber(page.TreeView3, 1);
            if (out1 && out1->childCount() > 0)
                page.TreeView3->setCurrentItem(out1->child(0));
            // The reads above are dropped so that only what the press sends is looked at.
            unit.clearRequests();
            QTimer::singleShot(0, &programDialog, [&] {
                // Take out opens no dialog, and neither does a refused Edit, so OK is pressed only
                // if the dialog is on screen.
                if (programDialog.isVisible())
                    programDialog.btnOK->click();
            });
            writer->click();
            std::vector<QByteArray> writes;
            // Only requests with this button's command count; an apply or the views read back
            // after a write are passed over.
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(mux2Bytes({0x47, c.write})))
                    writes.push_back(r);
            return writes;
        };
        host.select(device);
        page.NodeSelected();
        answer(device, true);
        // Exactly one write on the first device proves that the row and the press work, so silence
        // on B means a refusal and not a press that missed.
        EXPECT_EQ(readPickAndPress(device).size(), 1u) << "no positive control on A";

        FakeDevice b;
        answer(b, false);
        host.select(b);
        page.NodeSelected();
        EXPECT_TRUE(readPickAndPress(b).empty());
    }
}

// ReadMuxProgramLists reads all eight output views, writes its own captions into the output tree
// and marks programs in both trees. The device version is read only when no channel was silent.
TEST_F(Mux2OutTreesTest, RemoteReadMarksBothTreesAndLayersFoldThem)
{
    page.MuxInputTimeout = 300;
    readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})));
    scriptEmptyViews();
    device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes());
    device.clearRequests();
    QTreeWidgetItem *in1 = ChNodeByNumber(page.TreeView2, 1);
    // The mark is set wrong on purpose, so that the routed mark checked later must come from the
    // read.
    ProgramTreeNode::from(in1->child(0))->setImage(kImageNotRouted);

    page.ReadMuxProgramLists();
    EXPECT_EQ(device.requestCount(), 8u);
    QTreeWidgetItem *out1 = ChNodeByNumber(page.TreeView3, 1);
    // Channel 1 has an output program and its node carries 7 in both trees; channel 2 has none and
    // carries 3.
    EXPECT_EQ(mux2Image(in1), 7);
    EXPECT_EQ(mux2Image(out1), 7);
    EXPECT_EQ(mux2Image(ChNodeByNumber(page.TreeView3, 2)), 3);
    // The number counts routed programs, 1 of the 2 in the table.
    EXPECT_EQ(out1->text(0), QStringLiteral("CH1  PrgNum1"));
    EXPECT_EQ(ChNodeByNumber(page.TreeView3, 2)->text(0), QStringLiteral("CH2  PrgNum0"));
    ASSERT_EQ(out1->childCount(), 1);
    // The name is padded to 14 characters in this caption but to 15 in the name row below it.
    EXPECT_EQ(out1->child(0)->text(0), QStringLiteral("Prg1   ") + QStringLiteral("CCTV-1").leftJustified(14));
    EXPECT_EQ(mux2ChildTexts(out1->child(0)),
              QStringList{QStringLiteral("PrgName:") + QStringLiteral("CCTV-1").leftJustified(15)}
                  + mux2TreeTexts({"PrgNumber:0x0001", "PMT PID: 0x0100", "PcrPid: 0x0101", "EcmPid1: 0x0060",
                                   "VideoPid: 0x0101", "AudioPid: 0x0123"}));
    EXPECT_EQ(mux2Image(in1->child(0)), kImageRouted);
    EXPECT_EQ(page.Edit89->text(), QStringLiteral("0B00"));
    EXPECT_EQ(page.Edit88->text(), QStringLiteral("0050"));
    EXPECT_TRUE(page.Edit101->text().isEmpty());
    EXPECT_EQ(host.versionReads, 1);

    page.RadioButton25->click(); // Layer1: channels folded
    EXPECT_TRUE(page.TreeView3->topLevelItem(0)->isExpanded());
    EXPECT_FALSE(out1->isExpanded());
    page.RadioButton27->click(); // Layer2: programs shown, folded
    EXPECT_TRUE(out1->isExpanded());
    EXPECT_FALSE(out1->child(0)->isExpanded());
    page.RadioButton28->click(); // Layer3: everything open
    EXPECT_TRUE(out1->child(0)->isExpanded());

    // A view not read whole shows nothing of its channel and is told; the read goes on.
    {
        ExchangeFailureRecorder reports;
        // The old rows are removed first, so an empty node afterwards shows that the cut view
        // added nothing.
        page.ClearOutputChannelNodes();
        const QByteArray golden = mux2GoldenTable(mux2Bytes({0x47, 0x08, 0x01})).bytes();
        device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), golden.left(4 + 36 + 20));
        page.ReadMuxProgramLists();
        EXPECT_EQ(out1->childCount(), 0);
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].part, QStringLiteral("output programs of channel 1"));
        // A cut view does not end the read as silence does, so the version is still asked for, the
        // second time in this test.
        EXPECT_EQ(host.versionReads, 2);
        device.reply(mux2Bytes({0x47, 0x08, 0x01, 0x00}), golden);
        page.ReadMuxProgramLists();
        EXPECT_EQ(host.versionReads, 3);
    }

    // A silent channel ends the read: no version read.
    page.ClearOutputChannelNodes();
    EXPECT_EQ(out1->childCount(), 0);
    device.silence(mux2Bytes({0x47, 0x08, 0x03, 0x00}));
    page.ReadMuxProgramLists();
    EXPECT_EQ(host.versionReads, 3);
    // Channel 1 was read before channel 3 fell silent, so its program is shown although the read
    // did not finish.
    EXPECT_EQ(out1->childCount(), 1);
}

// Reset clears the selection table and the input tree, then reads the outputs again.
TEST_F(Mux2OutTreesTest, ResetEmptiesTheInputTreeAndReadsTheOutput)
{
    page.MuxInputTimeout = 300;
    readInput(1, mux2GoldenTable(mux2Bytes({0x47, 0x03, 0x01})));
    // Filled with ones so that the comparison with a zeroed table cannot pass unless the reset
    // clears it.
    page.PrgSelectionTable.fill(1);
    scriptEmptyViews();
    device.clearRequests();
    page.ResetMuxProgramSelection();
    EXPECT_EQ(page.PrgSelectionTable, pages::Mux2SelectionTable{});
    // Eight requests match one output view per channel; the input read was cleared from the count
    // beforehand.
    EXPECT_EQ(device.requestCount(), 8u);
    EXPECT_EQ(ChNodeByNumber(page.TreeView2, 1)->childCount(), 0);
}

} // namespace
} // namespace orvik::test
