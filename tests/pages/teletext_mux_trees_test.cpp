#include "editors/programs/about_box13.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/program_tree.h"
#include "pages/core/mux_shared_state.h"
#include "pages/page_test_host.h"
#include "pages/teletext_mux_page.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/dialogs/frm_moodify_ca.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/exchange_notes.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>

namespace orvik::test {
namespace {

QByteArray tvBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

const QByteArray kTvStatus("\x47\x0F", 2);

QByteArray tvStatusReply(int format)
{
    TDevStatusReply status;
    status.programListFormat = std::uint32_t(format);
    const auto record = status.encode();
    return kTvStatus + QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size()));
}

TPrgInfo tvProgram(int number, const char *name, int routing, bool scrambled = false)
{
    TPrgInfo p;
    p.programNumber = quint32(number);
    p.pmtPid = quint16(0x100 + number);
    p.pcrPid = quint16(0x200 + number);
    p.routing = quint8(routing);
    p.esCount = 1;
    p.esTypes[0] = 2;
    p.esPids[0] = quint16(0x300 + number);
    p.setName(name);
    p.serviceType = 1;
    if (scrambled) {
        p.scrambled = 1;
        p.ecmCount = 1;
        p.ecmPids[0] = 0x1F00;
    }
    return p;
}

// The device's program table: 'G' 'C' command channel, three zero bytes and the count, the entries
// in the format's form and, when a program is scrambled, the CA list.
QByteArray tvTable(int command, int channel, const std::vector<TPrgInfo> &programs, int format,
                   const TCaList &ca = {})
{
    QByteArray block = tvBytes({0x47, 0x43, command, channel, 0, 0, 0, int(programs.size())});
    bool scrambled = false;
    for (const TPrgInfo &p : programs) {
        if (format == 2)
            WritePrgTlvFull(p, block);
        else
            WritePrgTlvEcm(p, block);
        scrambled = scrambled || p.scrambled;
    }
    if (scrambled)
        WriteCaListTlv(ca, block);
    return block;
}

// A block as the device sends it in fragments: its 8 header bytes, 0x01, index, count, 1000 data bytes.
std::vector<QByteArray> tvFragments(const QByteArray &block)
{
    const QByteArray head = block.left(8);
    const QByteArray data = block.mid(8);
    const int count = std::max<int>(1, int((data.size() + 999) / 1000));
    std::vector<QByteArray> out;
    for (int i = 0; i < count; ++i)
        out.push_back(head + tvBytes({1, i + 1, count}) + data.mid(i * 1000, 1000));
    return out;
}

class TeletextMuxTreesTest : public ::testing::Test {
protected:
    TeletextMuxTreesTest() : host(device), shared(timer, [] { return 12; }), page(host, shared)
    {
        SetLanguage(kLanguageEnglish);
        page.TeletextMuxTimeout = 500;
        page.OutputTimeoutMs = 300;
        page.Pause = [](int) {};
        page.IdleChanged = [this](bool idle) { idleLog.push_back(idle); };
        page.ProgramDialog = [this] { return &programDialog; };
    }

    QTreeWidgetItem *inCh(int c) const { return ChNodeByNumber(page.TreeView8, c); }
    QTreeWidgetItem *outCh(int c) const { return ChNodeByNumber(page.TreeView9, c); }
    static int image(QTreeWidgetItem *node) { return ProgramTreeNode::from(node)->image(); }

    // "Input Ch" on channel c; waits for its reply to be shown.
    void inputChannel(int c)
    {
        page.TreeView8->setCurrentItem(inCh(c));
        page.BitBtn58->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !page.InputReadRunning(); }, 5000));
    }
    void scriptOutputs(int format, const std::vector<TPrgInfo> &channel3)
    {
        for (int c = 1; c <= 8; ++c)
            device.reply(tvBytes({0x47, 0x43, 0x08, c, 0x00}), tvTable(0x08, c, c == 3 ? channel3 : std::vector<TPrgInfo>{}, format));
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    pages::TMuxSharedState shared;
    TAboutBox13 programDialog;
    pages::TTeletextMuxPage page;
    std::vector<bool> idleLog;
};

TEST_F(TeletextMuxTreesTest, InputChReadsInTheFormatOfTheStatusBesideTheProgressForm)
{
    TCaList ca;
    ca.count = 1;
    ca.caSystemId[0] = 0x0B00;
    ca.emmPid[0] = 0x0101;
    const std::vector<TPrgInfo> programs{tvProgram(1, "One", 1), tvProgram(2, "Two", 0, true)};
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        device.clearScript();
        device.clearRequests();
        idleLog.clear();
        inCh(1)->setText(0, QStringLiteral("CH1 Program Count12"));
        device.reply(kTvStatus, tvStatusReply(format));
        const QByteArray block = tvTable(0x03, 1, programs, format, ca);
        const QByteArray request = format == 0 ? tvBytes({0x47, 0x43, 0x03, 0x01}) : tvBytes({0x47, 0x43, 0x03, 0x01, 0x00});
        if (format == 0)
            device.reply(request, block);
        else
            device.replyMany(request, tvFragments(block));

        inputChannel(1);
        ASSERT_EQ(device.requestCount(), 2u); // the status in the job, then the channel
        EXPECT_EQ(device.requests()[0], kTvStatus);
        EXPECT_EQ(device.requests()[1], request);
        EXPECT_EQ(page.TeletextListFormat, format);
        EXPECT_EQ(idleLog, (std::vector<bool>{false, true}));
        EXPECT_TRUE(page.TeletextMuxIdle());
        ASSERT_EQ(inCh(1)->childCount(), 2);
        EXPECT_EQ(inCh(1)->text(0), QStringLiteral("CH1 Program Count2"));
        EXPECT_EQ(image(inCh(1)->child(0)), kImageRouted);
        EXPECT_EQ(image(inCh(1)->child(1)), kImageNotRouted);
        EXPECT_EQ(PrgNodeData(inCh(1)->child(1)), 1);
        ASSERT_EQ(page.lvInCa->topLevelItemCount(), 1);
        EXPECT_EQ(page.lvInCa->topLevelItem(0)->text(0), QStringLiteral("0101"));
        EXPECT_EQ(page.lvInCa->topLevelItem(0)->text(1), QStringLiteral("0B00"));

        // A read without a reply keeps the channel's nodes and list in every format.
        device.clearScript();
        device.reply(kTvStatus, tvStatusReply(format));
        inputChannel(1);
        EXPECT_EQ(inCh(1)->childCount(), 2);
        EXPECT_EQ(page.Programs().input(1).count, 2u);
        EXPECT_EQ(idleLog, (std::vector<bool>{false, true, false, true}));
    }

    // Without a channel node nothing is asked.
    device.clearRequests();
    page.TreeView8->setCurrentItem(page.TreeView8->topLevelItem(0));
    page.BitBtn58Click();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Please Select Channel Number"));
    EXPECT_TRUE(device.requests().empty());
}

TEST_F(TeletextMuxTreesTest, InputReadsEveryChannelInTurn)
{
    device.reply(kTvStatus, tvStatusReply(2));
    for (int c = 1; c <= 8; ++c)
        device.replyMany(tvBytes({0x47, 0x43, 0x03, c, 0x00}), tvFragments(tvTable(0x03, c, {tvProgram(c, "P", 0)}, 2)));
    page.btnD47WholeRefresh->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inCh(8)->childCount() == 1 && !page.InputReadRunning(); }, 8000));
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(inCh(c)->childCount(), 1) << c;
}

TEST_F(TeletextMuxTreesTest, SelectAndDeleteSendTableApplyOutputsAndNoticeInOrder)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 6; ++i)
        programs.push_back(tvProgram(i + 1, "Prg", 0));
    device.reply(kTvStatus, tvStatusReply(0));
    device.reply(tvBytes({0x47, 0x43, 0x03, 0x03}), tvTable(0x03, 3, programs, 0));
    device.reply(tvBytes({0x47, 0x43, 0x06}), tvBytes({0x47, 0x43, 0x06}));
    device.reply(tvBytes({0x47, 0x43, 0x08, 0x03, 0x01}), tvBytes({0x47, 0x43, 0x08}));
    scriptOutputs(0, programs);
    page.BitBtn61Click();
    inputChannel(3);

    auto expectOrder = [&](int tableByte69, const QByteArray &notice) {
        const auto &sent = device.requests();
        ASSERT_EQ(sent.size(), 12u);
        ASSERT_EQ(sent[0].size(), 259);
        EXPECT_EQ(sent[0].left(3), tvBytes({0x47, 0x43, 0x06}));
        EXPECT_EQ(int(sent[0][3 + 69]), tableByte69); // channel 3, program index 5
        EXPECT_EQ(sent[0].count(char(1)), tableByte69);
        EXPECT_EQ(sent[1], tvBytes({0x47, 0x43, 0x08, 0x03, 0x01}));
        EXPECT_EQ(sent[2], kTvStatus);
        for (int c = 1; c <= 8; ++c)
            EXPECT_EQ(sent[2 + std::size_t(c)], tvBytes({0x47, 0x43, 0x08, c, 0x00}));
        EXPECT_EQ(sent[11], notice);
    };

    // The last program: its previous sibling is named and selected afterwards.
    device.clearRequests();
    page.TreeView8->setCurrentItem(inCh(3)->child(5));
    page.BitBtn57->click();
    ASSERT_TRUE(device.waitForRequests(12));
    expectOrder(1, tvBytes({0x43, 0x1A, 0x03, 0x00, 0x04}));
    EXPECT_EQ(image(inCh(3)->child(5)), kImageRouted);
    EXPECT_EQ(PrgNodeData(page.TreeView8->currentItem()), 4);

    // Delete the only output program: nothing follows it, so the notice carries 0xFFFF.
    programs[5].routing = 1;
    scriptOutputs(0, programs);
    page.BitBtn61Click();
    ASSERT_EQ(outCh(3)->childCount(), 1);
    device.clearRequests();
    page.TreeView9->setCurrentItem(outCh(3)->child(0));
    page.BitBtn60->click();
    ASSERT_TRUE(device.waitForRequests(12));
    expectOrder(0, tvBytes({0x43, 0x1B, 0x03, 0xFF, 0xFF}));
    EXPECT_EQ(image(inCh(3)->child(5)), kImageNotRouted);

}

// A selection table the unit does not echo (silence, or another command's reply) routes nothing:
// the trees show what they showed, nothing is read and the unit hears no notice.
TEST_F(TeletextMuxTreesTest, ASelectionTableNotEchoedLeavesTheTreesAndSendsNoNotice)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 3; ++i)
        programs.push_back(tvProgram(i + 1, "Prg", i == 1 ? 1 : 0));
    device.reply(kTvStatus, tvStatusReply(0));
    device.reply(tvBytes({0x47, 0x43, 0x03, 0x03}), tvTable(0x03, 3, programs, 0));
    scriptOutputs(0, programs);
    page.BitBtn61Click();
    inputChannel(3);
    ASSERT_EQ(outCh(3)->childCount(), 1);
    page.SelectionTimeoutMs = 200;
    ExchangeNotes notes;
    struct Case
    {
        const char *what;
        QByteArray reply; // empty: silence
        ExchangeFailureKind noted;
    };
    const Case cases[] = {
        {"silence", QByteArray(), ExchangeFailureKind::NoReply},
        {"another command's reply", tvBytes({0x47, 0x43, 0x07}), ExchangeFailureKind::NotEchoed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.reply.isEmpty())
            device.silence(tvBytes({0x47, 0x43, 0x06}));
        else
            device.reply(tvBytes({0x47, 0x43, 0x06}), c.reply);
        notes.clear();
        device.clearRequests();
        page.TreeView8->setCurrentItem(inCh(3)->child(2)); // Select
        page.BitBtn57->click();
        page.TreeView9->setCurrentItem(outCh(3)->child(0)); // Delete
        page.BitBtn60->click();
        ASSERT_EQ(device.requests().size(), 2u);
        for (const QByteArray &sent : device.requests())
            EXPECT_EQ(sent.left(3), tvBytes({0x47, 0x43, 0x06}));
        EXPECT_EQ(image(inCh(3)->child(2)), kImageNotRouted);
        EXPECT_EQ(image(inCh(3)->child(1)), kImageRouted);
        EXPECT_EQ(outCh(3)->childCount(), 1);
        EXPECT_EQ(notes.failures, (std::vector{c.noted, c.noted}));
    }
}

// Select and Delete write the table and apply the channel's output, each waiting up to its time-out:
// a job that writes, whose Cancel sends nothing more (no read, no notice) and is told once. Cancelled
// at the table, the program keeps its routing; cancelled at the apply, the table went and its routing
// is the unit's.
TEST_F(TeletextMuxTreesTest, SelectAndDeleteAreJobsThatCancelEnds)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 3; ++i)
        programs.push_back(tvProgram(i + 1, "Prg", i == 1 ? 1 : 0));
    const QByteArray table = tvBytes({0x47, 0x43, 0x06});
    const QByteArray apply = tvBytes({0x47, 0x43, 0x08, 0x03, 0x01});
    struct Case {
        const char *name;
        bool select; // Select on CH3's program 3, else Delete of its program 2
        QByteArray held;
        bool routedAfter;
    };
    for (const Case &c : {Case{"Select, cancelled at the table", true, table, false},
                          Case{"Delete, cancelled at the apply", false, apply, false}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.reply(kTvStatus, tvStatusReply(0));
        device.reply(tvBytes({0x47, 0x43, 0x03, 0x03}), tvTable(0x03, 3, programs, 0));
        scriptOutputs(0, programs);
        page.BitBtn61Click();
        inputChannel(3);
        ASSERT_EQ(outCh(3)->childCount(), 1);
        const int program = c.select ? 2 : 1;
        QTreeWidget *tree = c.select ? page.TreeView8 : page.TreeView9;
        tree->setCurrentItem(c.select ? inCh(3)->child(2) : outCh(3)->child(0));

        device.clearScript();
        if (c.held == apply)
            device.reply(table, table);
        const HeldAnswer held(device, c.held, {});
        device.clearRequests();
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(
            device, [&] { (c.select ? page.BitBtn57 : page.BitBtn60)->click(); }, {}, [&] { return held.holding(); });
        ExpectCancelToldOnce(cancel, device, told.rows,
                             QStringLiteral("cancelled; the unit may hold the routing of program %1 of CH3").arg(program + 1));
        ASSERT_FALSE(device.requests().empty());
        EXPECT_TRUE(device.lastRequest().startsWith(c.held));
        EXPECT_EQ(device.requestCount(), c.held == apply ? 2u : 1u) << "no read and no notice after a Cancel";
        EXPECT_EQ(image(inCh(3)->child(program)), c.routedAfter ? kImageRouted : kImageNotRouted);
        EXPECT_EQ(outCh(3)->childCount(), 1);
    }
}

// The selection table carries the routing of all eight output channels: after the tree selects B it
// goes to B only once B's outputs were read, and then carries B's routing, never A's.
TEST_F(TeletextMuxTreesTest, SelectAfterSelectingAnotherNodeCarriesOnlyThatNodesRouting)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 6; ++i)
        programs.push_back(tvProgram(i + 1, "Prg", i == 1 ? 1 : 0)); // A routes CH3 program 1
    device.reply(kTvStatus, tvStatusReply(0));
    scriptOutputs(0, programs);
    page.BitBtn61Click();
    ASSERT_EQ(outCh(3)->childCount(), 1);

    FakeDevice b;
    host.select(b);
    host.online = false;
    page.RefreshTeletextMuxTab();
    EXPECT_EQ(outCh(3)->childCount(), 0);
    EXPECT_EQ(page.Programs().output(3).prg[1].routing, 0);

    std::vector<TPrgInfo> bPrograms;
    for (int i = 0; i < 6; ++i)
        bPrograms.push_back(tvProgram(i + 1, "Prg", i == 4 ? 1 : 0)); // B routes CH3 program 4
    b.reply(kTvStatus, tvStatusReply(0));
    b.reply(tvBytes({0x47, 0x43, 0x03, 0x03}), tvTable(0x03, 3, bPrograms, 0));
    b.reply(tvBytes({0x47, 0x43, 0x06}), tvBytes({0x47, 0x43, 0x06}));
    b.reply(tvBytes({0x47, 0x43, 0x08, 0x03, 0x01}), tvBytes({0x47, 0x43, 0x08}));
    page.TreeView8->setCurrentItem(inCh(3));
    page.BitBtn58->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page.InputReadRunning(); }, 5000));
    ASSERT_EQ(inCh(3)->childCount(), 6);

    for (const bool outputsRead : {false, true}) {
        SCOPED_TRACE(outputsRead ? "B's outputs read" : "B's outputs not read");
        if (outputsRead) {
            for (int c = 1; c <= 8; ++c)
                b.reply(tvBytes({0x47, 0x43, 0x08, c, 0x00}),
                        tvTable(0x08, c, c == 3 ? bPrograms : std::vector<TPrgInfo>{}, 0));
            page.BitBtn61Click();
        }
        device.clearRequests();
        b.clearRequests();
        messages.clear();
        page.TreeView8->setCurrentItem(inCh(3)->child(0));
        page.BitBtn57->click();
        EXPECT_EQ(device.requestCount(), 0u);
        if (!outputsRead) {
            EXPECT_EQ(b.requestCount(), 0u);
            ASSERT_EQ(messages.count(), 1);
            EXPECT_TRUE(messages.lastText().contains(QStringLiteral("CH1 output programs")))
                << messages.lastText().toStdString();
            continue;
        }
        ASSERT_TRUE(b.waitForRequests(1));
        const QByteArray table = b.requests()[0];
        ASSERT_EQ(table.size(), 259);
        EXPECT_EQ(int(table[3 + 64 + 0]), 1); // the choice
        EXPECT_EQ(int(table[3 + 64 + 4]), 1); // B's own routed program
        EXPECT_EQ(table.count(char(1)), 2);   // nothing of A's
    }
}

TEST_F(TeletextMuxTreesTest, SelectionRefusesProgramsPastItsTableAndUnknownFormats)
{
    struct Case {
        int format;
        int program;
    };
    for (const Case &c : {Case{0, 32}, Case{1, 128}, Case{7, 0}}) {
        SCOPED_TRACE(c.format);
        auto *node = new ProgramTreeNode(QStringLiteral("Program"), kImageNotRouted, quint32(c.program));
        inCh(1)->addChild(node);
        page.TeletextListFormat = c.format;
        const auto before = messages.count();
        device.clearRequests();
        page.TreeView8->setCurrentItem(node);
        page.BitBtn57->click();
        EXPECT_EQ(messages.count(), before + 1);
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(image(node), kImageNotRouted);
    }
}

// A status that gives no program-list format (no reply, or one too short to carry bytes 8..11) is no
// format: the output read asks no list in a format the unit did not give, and Select routes nothing
// and says why.
TEST_F(TeletextMuxTreesTest, AStatusWithoutTheFormatReadsNoListAndRoutesNothing)
{
    const QByteArray statuses[] = {QByteArray(), tvStatusReply(2).left(2 + 8)};
    for (const QByteArray &status : statuses) {
        SCOPED_TRACE(status.toHex().toStdString());
        device.clearScript();
        if (!status.isEmpty())
            device.reply(kTvStatus, status);
        scriptOutputs(0, {tvProgram(1, "One", 0)});
        device.clearRequests();
        page.BitBtn61Click();
        EXPECT_EQ(page.TeletextListFormat, pages::kTeleFormatNotRead);
        EXPECT_EQ(device.requests(), (std::vector<QByteArray>{kTvStatus}));

        auto *node = new ProgramTreeNode(QStringLiteral("Program"), kImageNotRouted, 0);
        inCh(1)->addChild(node);
        device.clearRequests();
        page.TreeView8->setCurrentItem(node);
        page.BitBtn57->click();
        EXPECT_EQ(messages.lastText(),
                  QStringLiteral("The program-list format was not read: the device's status query got no whole reply."));
        EXPECT_EQ(device.requestCount(), 0u);
        EXPECT_EQ(image(node), kImageNotRouted);
    }
}

TEST_F(TeletextMuxTreesTest, OutputStopsAtASilentChannelAndTakesAFragmentedReplyWhole)
{
    // Channel 1 answers with more than 2024 bytes in fragments: every program of it is listed.
    std::vector<TPrgInfo> big;
    QByteArray entries;
    for (int i = 0; i < 8; ++i) {
        TPrgInfo p = tvProgram(i + 1, "Big", 1);
        p.provider.fill('p');
        p.provider[TPrgInfo::kProviderRoom - 1] = 0;
        big.push_back(p);
        WritePrgTlvFull(p, entries);
    }
    ASSERT_GT(8 + entries.size(), pages::kTeleOutputReadBytes);
    device.reply(kTvStatus, tvStatusReply(2));
    device.replyMany(tvBytes({0x47, 0x43, 0x08, 0x01, 0x00}), tvFragments(tvTable(0x08, 1, big, 2)));
    for (int c = 2; c <= 3; ++c)
        device.replyMany(tvBytes({0x47, 0x43, 0x08, c, 0x00}), tvFragments(tvTable(0x08, c, {tvProgram(c, "S", 1)}, 2)));
    outCh(5)->addChild(new QTreeWidgetItem(QStringList{QStringLiteral("kept")}));
    page.lvOutCa->addTopLevelItem(new QTreeWidgetItem(QStringList{QStringLiteral("1234"), QStringLiteral("0B00")}));

    device.clearRequests();
    page.BitBtn61->click();
    EXPECT_EQ(outCh(1)->childCount(), 8);
    EXPECT_EQ(page.Programs().output(1).count, 8u);
    EXPECT_EQ(outCh(2)->childCount(), 1);
    EXPECT_EQ(outCh(5)->childCount(), 1);
    EXPECT_EQ(outCh(5)->child(0)->text(0), QStringLiteral("kept"));
    EXPECT_EQ(page.lvOutCa->topLevelItemCount(), 1);
    EXPECT_EQ(device.requests().back(), tvBytes({0x47, 0x43, 0x08, 0x04, 0x00}));
}

// A silent output channel ends the Output read and is told once, in one datagram (format 0) as in
// fragments (formats 1 and 2): the channels it did not reach are not taken for read.
TEST_F(TeletextMuxTreesTest, ASilentOutputChannelIsToldInEveryListFormat)
{
    ExchangeFailureRecorder reports;
    for (int format : {0, 1, 2}) {
        SCOPED_TRACE(format);
        device.clearScript();
        device.reply(kTvStatus, tvStatusReply(format));
        for (int c = 1; c <= 3; ++c) {
            const QByteArray request = tvBytes({0x47, 0x43, 0x08, c, 0x00});
            const QByteArray table = tvTable(0x08, c, {tvProgram(c, "S", 1)}, format);
            if (format == 0)
                device.reply(request, table);
            else
                device.replyMany(request, tvFragments(table));
        }
        reports.rows.clear();
        device.clearRequests();
        QTest::mouseClick(page.BitBtn61, Qt::LeftButton); // the operator's press tells what failed
        EXPECT_EQ(outCh(3)->childCount(), 1);
        EXPECT_EQ(device.requests().back(), tvBytes({0x47, 0x43, 0x08, 0x04, 0x00}));
        ASSERT_EQ(reports.rows.size(), 1u);
        EXPECT_EQ(reports.rows[0].ip, device.ip());
        EXPECT_EQ(reports.rows[0].kind, ExchangeFailureKind::NoReply);
        EXPECT_EQ(reports.rows[0].action, QStringLiteral("Output"));
    }
}

// An output table not read whole, in one datagram (format 0) or in fragments (format 2): the
// channel keeps its list and its nodes, the operator is told once, and every write that carries
// the channel's table (Select, Delete, Edit, ModifCA) is refused until a read brings it whole.
TEST_F(TeletextMuxTreesTest, AnOutputTableNotReadWholeIsKeptToldAndRefusesItsWrites)
{
    ExchangeFailureRecorder reports;
    const std::vector<TPrgInfo> programs{tvProgram(1, "One", 1, true), tvProgram(2, "Two", 1)};
    TCaList ca;
    ca.count = 1;
    ca.caSystemId[0] = 0x0B00;
    ca.emmPid[0] = 0x0050;
    struct Case {
        const char *name;
        std::function<QByteArray(const QByteArray &whole, qsizetype entriesEnd)> cut;
        bool fragmentsToo = true;
    };
    const Case cases[] = {
        {"cut inside an entry", [](const QByteArray &whole, qsizetype end) { return whole.left(end - 6); }},
        {"cut after the entries", [](const QByteArray &whole, qsizetype end) { return whole.left(end); }},
        {"count larger than the entries",
         [](const QByteArray &whole, qsizetype) {
             QByteArray more = whole;
             more[7] = char(3);
             return more;
         }},
        {"empty: the echo only", [](const QByteArray &whole, qsizetype) { return whole.left(5); }, false},
    };
    for (int format : {0, 2}) {
        // Channel 1: the channel whose scrambled programs carry ECM PIDs in every format.
        const QByteArray whole = tvTable(0x08, 1, programs, format, ca);
        QByteArray entries;
        for (const TPrgInfo &p : programs)
            format == 2 ? WritePrgTlvFull(p, entries) : WritePrgTlvEcm(p, entries);
        const qsizetype entriesEnd = 8 + entries.size();
        auto scriptChannel1 = [&](const QByteArray &block) {
            device.clearScript();
            device.reply(kTvStatus, tvStatusReply(format));
            device.reply(tvBytes({0x47, 0x43, 0x06}), tvBytes({0x47, 0x43, 0x06}));
            for (int c = 1; c <= 8; ++c) {
                const QByteArray table = c == 1 ? block : tvTable(0x08, c, {}, format);
                const QByteArray request = tvBytes({0x47, 0x43, 0x08, c, 0x00});
                if (format == 0)
                    device.reply(request, table);
                else
                    device.replyMany(request, tvFragments(table));
            }
        };
        for (const Case &c : cases) {
            if (format != 0 && !c.fragmentsToo)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", format " + std::to_string(format));
            scriptChannel1(whole);
            page.BitBtn61->click();
            ASSERT_EQ(page.Programs().output(1).count, 2u);
            ASSERT_EQ(outCh(1)->childCount(), 2);
            const TPrgInfoList kept = page.Programs().output(1);
            const TCaList keptCa = page.Programs().outCa(1);

            scriptChannel1(c.cut(whole, entriesEnd));
            reports.rows.clear();
            page.BitBtn61->click();
            EXPECT_TRUE(page.Programs().output(1) == kept);
            EXPECT_TRUE(page.Programs().outCa(1) == keptCa);
            EXPECT_EQ(outCh(1)->childCount(), 2);
            ASSERT_EQ(reports.rows.size(), 1u);
            EXPECT_EQ(reports.rows[0].ip, device.ip());
            EXPECT_EQ(reports.rows[0].page, QStringLiteral("CH Parameters"));
            EXPECT_EQ(reports.rows[0].action, QStringLiteral("Output"));
            EXPECT_EQ(reports.rows[0].part, QStringLiteral("output programs of channel 1"));

            // Select carries every channel's routing: refused, nothing sent.
            const qsizetype boxes = messages.count();
            device.clearRequests();
            page.TreeView9->setCurrentItem(outCh(1)->child(0));
            page.BitBtn60->click();
            page.BitBtn59->click();
            page.btnModifCA->click();
            EXPECT_EQ(device.requestCount(), 0u);
            EXPECT_EQ(messages.count(), boxes + 3);
            EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Read the device first")))
                << messages.lastText().toStdString();
        }
    }
}

// Delete, Edit and ModifCA, each on its own: on a program of A's CH1 output they write to A; after the
// tree selects B, which answers every output read but CH1's (its echo alone), the same row and press
// send B nothing.
TEST_F(TeletextMuxTreesTest, OutputWritersSendNothingOfAnOutputReadFromAnotherNode)
{
    const std::vector<TPrgInfo> programs{tvProgram(1, "One", 1, true), tvProgram(2, "Two", 1)};
    TCaList ca;
    ca.count = 1;
    ca.caSystemId[0] = 0x0B00;
    ca.emmPid[0] = 0x0050;
    const QByteArray channel1 = tvTable(0x08, 1, programs, 0, ca);
    const auto answer = [&](FakeDevice &unit, bool channel1Answers) {
        unit.clearScript();
        unit.reply(kTvStatus, tvStatusReply(0));
        for (int command : {0x06, 0x07})
            unit.reply(tvBytes({0x47, 0x43, command}), tvBytes({0x47, 0x43, command}));
        for (int c = 1; c <= 8; ++c)
            unit.reply(tvBytes({0x47, 0x43, 0x08, c, 0x00}),
                       c != 1 ? tvTable(0x08, c, {}, 0) : channel1Answers ? channel1 : channel1.left(5));
    };
    struct Case {
        const char *writer;
        int write;
    };
    for (const Case &c : {Case{"BitBtn60", 0x06}, Case{"BitBtn59", 0x07}, Case{"btnModifCA", 0x07}}) {
        SCOPED_TRACE(c.writer);
        auto *writer = page.findChild<QPushButton *>(QLatin1String(c.writer));
        ASSERT_TRUE(writer);
        const auto readPickAndPress = [&](FakeDevice &unit) {
            page.BitBtn61Click();
            if (outCh(1)->childCount() > 0)
                page.TreeView9->setCurrentItem(outCh(1)->child(0));
            else
                page.TreeView9->setCurrentItem(outCh(1));
            unit.clearRequests();
            QTimer::singleShot(0, &programDialog, [&] {
                if (programDialog.isVisible())
                    programDialog.accept();
            });
            programs::WhenModal<TfrmMoodifyCA>([](TfrmMoodifyCA *d) { d->btnOk->click(); });
            writer->click();
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(tvBytes({0x47, 0x43, c.write})))
                    writes.push_back(r);
            return writes;
        };
        host.select(device);
        page.RefreshTeletextMuxTab();
        answer(device, true);
        EXPECT_FALSE(readPickAndPress(device).empty()) << "no positive control on A";

        FakeDevice b;
        answer(b, false);
        host.select(b);
        page.RefreshTeletextMuxTab();
        EXPECT_TRUE(readPickAndPress(b).empty());
    }
}

// The refresh after a Remote Load runs as device jobs with a step a channel: the outputs (the
// format read and eight channels), then the version, then the eight whole inputs. A Cancel during the
// inputs ends them at once: no further input is asked for and the input lists stay as they were.
TEST_F(TeletextMuxTreesTest, TheRefreshAfterALoadIsAJobWithAStepAChannel)
{
    device.reply(kTvStatus, tvStatusReply(2));
    const auto outputTable = [](int c) {
        return tvTable(0x08, c, c == 3 ? std::vector<TPrgInfo>{tvProgram(1, "One", 1)} : std::vector<TPrgInfo>{}, 2);
    };
    for (int c = 1; c <= 8; ++c)
        if (c != 4)
            device.replyMany(tvBytes({0x47, 0x43, 0x08, c, 0x00}), tvFragments(outputTable(c)));
    // The unit holds channel 4's answer until the outputs' progress form was seen at a step, and its
    // answer to the first input until that job is cancelled: neither job can end before it is seen.
    HeldAnswer channel4(device, tvBytes({0x47, 0x43, 0x08, 4, 0x00}), {tvFragments(outputTable(4)).front()});
    const QByteArray inputRead = tvBytes({0x47, 0x43, 0x23});
    HeldSilence inputs(device, inputRead);
    const auto inputsAsked = [&] {
        for (const QByteArray &request : device.requests())
            if (request.startsWith(inputRead))
                return true;
        return false;
    };
    std::map<QString, std::set<std::pair<int, int>>> steps;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (view.total == 0)
            return; // a tick before the job's first step
        steps[view.caption].insert({view.done, view.total});
        if (view.caption == QStringLiteral("Reading the output programs"))
            channel4.release();
        if (view.caption == QStringLiteral("Reading the input programs") && inputsAsked())
            view.cancel();
    });
    page.ReadTeletextMuxPrograms();
    InstallDeviceJobWatcher(previous);
    inputs.release();
    DeviceWorkPool().waitForDone(kConditionWaitMs);

    ASSERT_EQ(steps.count(QStringLiteral("Reading the output programs")), 1u);
    for (const auto &[done, total] : steps[QStringLiteral("Reading the output programs")])
        EXPECT_EQ(total, 9);
    ASSERT_EQ(steps.count(QStringLiteral("Reading the input programs")), 1u);
    for (const auto &[done, total] : steps[QStringLiteral("Reading the input programs")])
        EXPECT_EQ(total, 8);
    EXPECT_EQ(outCh(3)->childCount(), 1);
    EXPECT_EQ(host.versionReads, 1);
    int inputReads = 0;
    for (const QByteArray &request : device.requests())
        inputReads += request.startsWith(tvBytes({0x47, 0x43, 0x23})) ? 1 : 0;
    EXPECT_EQ(inputReads, 1);
    for (int c = 1; c <= 8; ++c)
        EXPECT_EQ(inCh(c)->childCount(), 0);
}

TEST_F(TeletextMuxTreesTest, EditSendsTheRecordWithItsIndexPlusOneThenReadsTheOutput)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 10; ++i)
        programs.push_back(tvProgram(i + 1, "Prg", i == 9 ? 1 : 0));
    device.reply(kTvStatus, tvStatusReply(2));
    for (int c = 1; c <= 8; ++c)
        device.replyMany(tvBytes({0x47, 0x43, 0x08, c, 0x00}),
                         tvFragments(tvTable(0x08, c, c == 2 ? programs : std::vector<TPrgInfo>{}, 2)));
    page.BitBtn61Click();
    ASSERT_EQ(outCh(2)->childCount(), 1);

    QStringList shown;
    QTimer::singleShot(0, &programDialog, [&] {
        for (int row = 0; row < programDialog.lvPrgInfo->topLevelItemCount(); ++row)
            shown << programDialog.lvPrgInfo->topLevelItem(row)->text(2);
        programDialog.lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("News"));
        programDialog.lvPrgInfo->topLevelItem(3)->setText(2, QStringLiteral("1FF"));
        programDialog.accept();
    });
    // The unit echoes the record a while after it came: that is no failure.
    ExchangeNotes notes;
    device.replyLate(tvBytes({0x47, 0x43, 0x07}), tvBytes({0x47, 0x43, 0x07}), 20);
    device.clearRequests();
    page.TreeView9->setCurrentItem(outCh(2)->child(0));
    page.BitBtn59->click();
    EXPECT_TRUE(notes.failures.empty());
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Prg"), QStringLiteral("000A"), QStringLiteral("010A"),
                                  QStringLiteral("020A"), QStringLiteral("0001"), QStringLiteral("030A")}));
    ASSERT_GE(device.requestCount(), 10u); // the record, the status and the eight outputs
    TPrgInfo expected = programs[9];
    expected.channel = 2;
    expected.index = 9;
    expected.pcrPid = 0x1FF;
    expected.setName("News");
    QByteArray entry;
    WritePrgTlvFull(expected, entry);
    const QByteArray record = device.requests()[0];
    EXPECT_EQ(record.left(8), tvBytes({0x47, 0x43, 0x07, 0x02, 0x00, int(entry.size() + 2), 0x00, 10}));
    EXPECT_EQ(record.mid(8), entry);
    EXPECT_EQ(device.requests()[1], kTvStatus);

    // A PID past 13 bits is refused before anything is sent.
    QTimer::singleShot(0, &programDialog, [&] {
        programDialog.lvPrgInfo->topLevelItem(2)->setText(2, QStringLiteral("2000"));
        programDialog.accept();
    });
    device.clearRequests();
    page.TreeView9->setCurrentItem(outCh(2)->child(0));
    page.BitBtn59->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("PMT PID")));

    // A record the unit does not echo is told once, and the outputs are not read as if it were taken.
    device.silence(tvBytes({0x47, 0x43, 0x07}));
    QTimer::singleShot(0, &programDialog, [&] { programDialog.accept(); });
    device.clearRequests();
    notes.clear();
    page.TreeView9->setCurrentItem(outCh(2)->child(0));
    page.BitBtn59->click();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(notes.failures, std::vector{ExchangeFailureKind::NoReply});
}

TEST_F(TeletextMuxTreesTest, RemoteReadTakesOutputsThenEveryInputWithTheFullReader)
{
    host.online = true;
    device.reply(kTvStatus, tvStatusReply(0));
    scriptOutputs(0, {});
    for (int c = 1; c <= 2; ++c)
        device.replyMany(tvBytes({0x47, 0x43, 0x23, c, 0x00}), tvFragments(tvTable(0x23, c, {tvProgram(c, "In", 0)}, 2)));
    page.RefreshTeletextMuxTab();
    EXPECT_EQ(host.versionReads, 1);
    EXPECT_EQ(page.TeletextListFormat, 0);
    EXPECT_EQ(inCh(1)->childCount(), 1);
    EXPECT_EQ(inCh(2)->childCount(), 1);
    EXPECT_EQ(inCh(3)->childCount(), 0); // channel 3 is silent: the read stops there
    EXPECT_EQ(inCh(1)->text(0), QStringLiteral("CH1 Program Count1"));
    EXPECT_EQ(outCh(3)->text(0), QStringLiteral("CH3 Program Count0"));
    EXPECT_EQ(inCh(5)->text(0), QStringLiteral("CH5"));
}

} // namespace
} // namespace orvik::test
