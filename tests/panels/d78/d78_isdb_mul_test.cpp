#include "editors/programs/program_tree.h"
#include "panels/d78/d78_decoder_panel.h"
#include "panels/d78/d78_isdb_mul.h"
#include "panels/d78/d78_test_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "support/tree_icons.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/psi/prg_info.h"
#include "toolbox/psi/prg_tlv.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::ShowDifferentIcons;
using orvik::test::D78Device;
using orvik::test::D78Entries;
using orvik::test::D78Program;
using orvik::test::FakeDatagram;
using orvik::test::Hex;

namespace {

// 0x52 in one datagram: 8-byte header, channel at 3, program count at 7.
QByteArray D78IsdbInputReply(const std::vector<TPrgInfo> &programs)
{
    return D78Device::Cmd(0x52) + char(1) + QByteArray(3, '\0') + char(programs.size()) + D78Entries(programs);
}

// 0x51 in one datagram: channel, layer, then the 4-byte header from byte 5 (count at its byte 3).
QByteArray D78IsdbLayerReply(int layer, const std::vector<TPrgInfo> &programs)
{
    return D78Device::Cmd(0x51) + char(1) + char(layer) + QByteArray(3, '\0') + char(programs.size())
           + D78Entries(programs);
}

QByteArray D78IsdbLayerRequest(int layer)
{
    return D78Device::Cmd(0x51) + char(1) + char(layer);
}

class D78IsdbMul : public orvik::test::D78PanelFixture
{
protected:
    TfmD78IsdbMul &frame() const { return *panel.fmD78IsdbMul1; }
    QTreeWidgetItem *inputChannel() const { return ChNodeByNumber(frame().tvInputProgram, 1); }
    QTreeWidgetItem *layerChannel(int layer) const
    {
        QTreeWidgetItem *root = frame().tvOut1Program->topLevelItem(0);
        return root ? root->child(layer)->child(0) : nullptr;
    }
    void click(QPushButton *b) { QTest::mouseClick(b, Qt::LeftButton); }

    void scriptLayers(const std::vector<TPrgInfo> &a, const std::vector<TPrgInfo> &b = {},
                      const std::vector<TPrgInfo> &c = {})
    {
        device.reply(D78IsdbLayerRequest(1), D78IsdbLayerReply(1, a));
        device.reply(D78IsdbLayerRequest(2), D78IsdbLayerReply(2, b));
        device.reply(D78IsdbLayerRequest(3), D78IsdbLayerReply(3, c));
    }
    void focus(QWidget *w)
    {
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
        panel.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
        w->setFocus();
        ASSERT_TRUE(w->hasFocus());
    }

    // Input News (routed) and Sport, layer A carrying News; the output tree refreshed.
    void scriptTwoPrograms()
    {
        device.reply(D78Device::Cmd(0x52) + char(1),
                     D78IsdbInputReply({D78Program(1, "News ", 1), D78Program(2, "Sport", 0)}));
        for (int command : {0x4F, 0x57, 0x4E})
            device.reply(D78Device::Cmd(command), D78Device::Cmd(command));
        scriptLayers({D78Program(1, "News", 1), D78Program(3, "Off", 0)});
    }
};

} // namespace

TEST_F(D78IsdbMul, InputRefreshParsesAnEmptyChannelOnceAndTakesOnlyTheDevicesParts)
{
    device.reply(D78Device::Cmd(0x52) + char(1), D78IsdbInputReply({}));
    device.reply(D78Device::Cmd(0x4E), D78Device::Cmd(0x4E) + char(0));
    frame().tvInputProgram->setCurrentItem(inputChannel());
    frame().edtTimeout->setText(QStringLiteral("7"));
    click(frame().btnRefreshInput);
    ASSERT_EQ(device.requestCount(), 3u);
    EXPECT_EQ(Hex(device.requests()[0]), "47 78 52 01");
    EXPECT_EQ(Hex(device.requests()[1]), "47 78 4e 01");
    EXPECT_EQ(Hex(device.requests()[2]), "47 78 52 01");
    EXPECT_EQ(inputChannel()->childCount(), 0);
    EXPECT_EQ(inputChannel()->text(0), QStringLiteral("CH01 Program Count0"));

    // A list in two parts (flag at byte 6, part count at 10, data from 11); a part from another
    // address and one of another exchange are passed over.
    std::vector<TPrgInfo> programs = {D78Program(1, "News", 1), D78Program(2, "Sport", 0),
                                      D78Program(3, "Movies", 0), D78Program(4, "Music", 2)};
    for (TPrgInfo &p : programs)
        p.setProvider(QByteArray(250, 'p'));
    const QByteArray entries = D78Entries(programs);
    ASSERT_GT(entries.size(), 1000);
    ASSERT_LE(entries.size(), 2000);
    const QByteArray head = D78Device::Cmd(0x52) + char(1) + QByteArray("\0\0\x01\x04\x00\x01\x02", 7);
    device.onPrefix(D78Device::Cmd(0x52) + char(1), [=](const QByteArray &) {
        return std::vector<FakeDatagram>{{head + entries.left(1000)},
                                         {D78Device::Cmd(0x51) + QByteArray(1100, '\x55')},
                                         {head + QByteArray(1000, '\x66'), 0, QStringLiteral("127.0.0.2")},
                                         {head + entries.mid(1000)}};
    });
    device.clearRequests();
    click(frame().btnRefreshInput);
    EXPECT_EQ(device.requestCount(), 1u); // not empty: no parse
    ASSERT_EQ(inputChannel()->childCount(), 4);
    EXPECT_EQ(inputChannel()->text(0), QStringLiteral("CH01 Program Count4"));
    EXPECT_TRUE(inputChannel()->child(3)->text(0).contains(QStringLiteral("Music")));
    const QList<int> images = {kImageRouted, kImageNotRouted, kImageNotRouted, kImageRouted};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ProgramTreeNode::from(inputChannel()->child(i))->image(), images[i]) << i;
    // The shell's image list draws the marks.
    EXPECT_TRUE(inputChannel()->child(0)->icon(0).isNull()) << "no list handed over yet";
    TImageList list;
    TfmDev::HandImageList(&panel, &list);
    EXPECT_TRUE(ShowDifferentIcons(inputChannel()->child(0), inputChannel()->child(1)));
}

TEST_F(D78IsdbMul, OutputRefreshListsRoutedProgramsPerLayerAndClampsTheSelection)
{
    scriptLayers({D78Program(1, "News", 1), D78Program(2, "Off", 0), D78Program(3, "Sport", 1)}, {},
                 {D78Program(4, "Music", 1)});
    click(frame().btnRefreshOut);
    EXPECT_EQ(Hex(device.requests()[0]), "47 78 51 01 01");
    EXPECT_EQ(Hex(device.requests()[2]), "47 78 51 01 03");
    ASSERT_EQ(layerChannel(0)->childCount(), 2);
    EXPECT_EQ(layerChannel(0)->text(0), QStringLiteral("CH1 Program Count2"));
    EXPECT_EQ(layerChannel(1)->text(0), QStringLiteral("CH1 Program Count0"));
    EXPECT_EQ(layerChannel(2)->childCount(), 1);
    EXPECT_EQ(ProgramTreeNode::from(layerChannel(0)->child(1))->copy()->programNumber, 3u);

    // The remembered program index is clamped to the last program; with none nothing is selected.
    frame().tvOut1Program->setCurrentItem(layerChannel(0)->child(1));
    scriptLayers({D78Program(1, "News", 1)});
    click(frame().btnRefreshOut);
    EXPECT_EQ(frame().tvOut1Program->currentItem(), layerChannel(0)->child(0));
    scriptLayers({});
    click(frame().btnRefreshOut);
    EXPECT_EQ(NodeLevel(frame().tvOut1Program->currentItem()), -1);

    // A silent layer keeps what it listed and adds a report row.
    scriptLayers({}, {D78Program(5, "Film", 1)});
    click(frame().btnRefreshOut);
    ASSERT_EQ(layerChannel(1)->childCount(), 1);
    device.silence(D78IsdbLayerRequest(2));
    reports.rows.clear();
    click(frame().btnRefreshOut);
    EXPECT_EQ(layerChannel(1)->childCount(), 1);
    EXPECT_EQ(reports.rows.size(), 1);
}

// Refresh Output reads three layers, each waiting for its table: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the layers keep their programs and the Cancel is told
// once, naming the unit.
TEST_F(D78IsdbMul, OutputRefreshIsAJobThatCancelEnds)
{
    scriptLayers({D78Program(1, "News", 1)});
    click(frame().btnRefreshOut);
    ASSERT_EQ(layerChannel(0)->childCount(), 1);

    device.clearScript();
    device.clearRequests();
    reports.rows.clear();
    test::JobCancelled seen;
    {
        const test::HeldSilence held(device, D78Device::Cmd(0x51));
        seen = test::PressAndCancelTheJob(device, [&] { click(frame().btnRefreshOut); }, {},
            [&held] { return held.holding(); });
    }
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_EQ(device.requestCount(), 1u) << "the first layer's read only";
    EXPECT_EQ(layerChannel(0)->childCount(), 1) << "the layer keeps its programs";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

TEST_F(D78IsdbMul, MoveToALayerSendsTheProgramAndSelectsTheNext)
{
    scriptTwoPrograms();
    frame().tvInputProgram->setCurrentItem(inputChannel());
    click(frame().btnRefreshInput);
    frame().tvInputProgram->setCurrentItem(inputChannel()->child(0));
    device.clearRequests();
    click(frame().btnToB);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 4f 01 01 01 02");
    EXPECT_EQ(commands().mid(1), QByteArray("\x52\x51\x51\x51", 4));
    EXPECT_EQ(frame().tvInputProgram->currentItem(), inputChannel()->child(1));
    EXPECT_EQ(layerChannel(0)->childCount(), 1);

    // The last program keeps the selection.
    device.clearRequests();
    click(frame().btnToC);
    EXPECT_EQ(Hex(device.requests().at(0)), "47 78 4f 01 02 01 03");
    EXPECT_EQ(frame().tvInputProgram->currentItem(), inputChannel()->child(1));

    // No answer: one report row; a time-out that is not a number: a message, nothing sent.
    device.silence(D78Device::Cmd(0x4F));
    reports.rows.clear();
    click(frame().btnToA);
    EXPECT_EQ(reports.rows.size(), 1);
    frame().edtTimeout->setText(QStringLiteral("six"));
    device.clearRequests();
    click(frame().btnToA);
    click(frame().btnParseIn);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);
}

// A layer table not read whole (cut inside an entry, the count past the entries, the header alone)
// keeps the layer's programs, is told once, and leaves the layer
// not read: Modify refuses to send a record of it until a read brings it whole.
TEST_F(D78IsdbMul, ALayerNotReadWholeIsKeptToldAndRefusesModify)
{
    scriptTwoPrograms();
    bool edited = false;
    frame().setEditRecord([&](QByteArray &) {
        edited = true;
        return true;
    });
    const std::vector<TPrgInfo> layerA{D78Program(1, "News", 1), D78Program(4, "Film", 1)};
    const QByteArray whole = D78IsdbLayerReply(1, layerA);
    QByteArray countPastEntries = whole;
    countPastEntries[8] = char(3);
    struct Case {
        const char *name;
        QByteArray reply;
    };
    const Case cases[] = {
        {"cut inside an entry", whole.left(whole.size() - 7)},
        {"count larger than the entries", countPastEntries},
        // (A reply shorter than the table header is no reply of this read at all: it is passed over.)
        {"empty: the header alone, announcing two programs", whole.left(9)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.reply(D78IsdbLayerRequest(1), whole);
        click(frame().btnRefreshOut);
        ASSERT_EQ(layerChannel(0)->childCount(), 2);
        focus(frame().tvOut1Program);
        frame().tvOut1Program->setCurrentItem(layerChannel(0)->child(0));
        edited = false;
        click(frame().btnModifPrg);
        ASSERT_TRUE(edited) << "read whole, Modify edits";

        device.reply(D78IsdbLayerRequest(1), c.reply);
        reports.rows.clear();
        click(frame().btnRefreshOut);
        EXPECT_EQ(layerChannel(0)->childCount(), 2);
        ASSERT_EQ(reports.rows.size(), 1);
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("(programs of Layer A)"))) << reports.rows[0].toStdString();
        focus(frame().tvOut1Program);
        frame().tvOut1Program->setCurrentItem(layerChannel(0)->child(0));
        edited = false;
        device.clearRequests();
        boxes.clear();
        click(frame().btnModifPrg);
        EXPECT_FALSE(edited) << "a layer not read whole is not edited";
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    }
}

// A program picked on one unit is gone once another unit is bound, and so is the pick: Parse sends
// the new unit nothing until the operator picks a channel of it (the channel the departed program
// showed is no pick of the operator's for this unit), then that channel's number.
TEST_F(D78IsdbMul, AfterRebindingParseWaitsForAChannelPickedForTheNewUnit)
{
    scriptTwoPrograms();
    frame().edtTimeout->setText(QStringLiteral("7"));
    frame().tvInputProgram->setCurrentItem(inputChannel());
    click(frame().btnRefreshInput);
    ASSERT_EQ(inputChannel()->childCount(), 2);
    frame().tvInputProgram->setCurrentItem(inputChannel()->child(1));

    const std::size_t askedFirst = device.requestCount();
    orvik::test::FakeDevice other;
    other.reply(D78Device::Cmd(0x4E), D78Device::Cmd(0x4E));
    panel.SetDevice(other.ip(), other.port());
    EXPECT_EQ(inputChannel()->childCount(), 0);
    other.clearRequests();
    click(frame().btnParseIn);
    click(frame().btnRefreshInput);
    EXPECT_EQ(other.requestCount(), 0u) << Hex(other.requests().empty() ? QByteArray() : other.requests()[0]);

    frame().tvInputProgram->setCurrentItem(inputChannel());
    click(frame().btnParseIn);
    ASSERT_EQ(other.requestCount(), 1u);
    EXPECT_EQ(Hex(other.requests()[0]), "47 78 4e 01");
    EXPECT_EQ(device.requestCount(), askedFirst);
}
