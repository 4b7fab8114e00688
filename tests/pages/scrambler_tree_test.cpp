#include "pages/scrambler_page.h"

#include "editors/programs/frm_ca_section_form.h"
#include "editors/programs/frm_pmt_sec.h"
#include "editors/programs/modal_helper.h"
#include "pages/core/scrambler_program_records.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "support/fake_selection.h"
#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/scrambler_sections.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

namespace orvik::test {
namespace {

using pages::TScramblerPage;

const QByteArray kScrTreeList("\x47\x40\x02", 3);
const QByteArray kScrTreeParse("\x47\x40\x01", 3);
const QByteArray kScrTreeRead("\x47\x40\x03", 3);
const QByteArray kScrTreeVersions("\x47\x40\x0B\x00", 4);

// Programs with 3, 0, 8 and 2 streams.
QByteArray scrTreePrograms(int count = 4)
{
    QByteArray data = ScrProgramRecord(1, 0x0100, "First", {{0x02, 0x101}, {0x04, 0x102}, {0x06, 0x103}})
                      + ScrProgramRecord(2, 0x0200, "Empty", {})
                      + ScrProgramRecord(3, 0x0300, "Eight",
                                         {{2, 1}, {4, 2}, {4, 3}, {4, 4}, {6, 5}, {6, 6}, {6, 7}, {6, 8}})
                      + ScrProgramRecord(4, 0x0400, "Two", {{0x1B, 0x401}, {0x0F, 0x402}});
    for (int k = 4; k < count; ++k)
        data += ScrProgramRecord(std::uint16_t(k + 1), 0x0500, "More", {{2, 0x501}});
    return data;
}

// A four-channel configuration reply whose masks are given from slot 0 on.
QByteArray scrTreeConfig(const QByteArray &masks)
{
    BlockImage image(547);
    image.put(0, 1, 0x47).put(1, 1, 0x40).put(2, 1, 0x03);
    for (const int record : {0, 120, 280, 400})
        image.put(3 + record, 1, 10).put(3 + record + 21, 1, 1);
    for (int k = 0; k < masks.size(); ++k)
        image.put(3 + 240 + k, 1, std::uint8_t(masks[k]));
    image.put(3 + 272, 4, 50000).put(3 + 276, 4, 10);
    return image.bytes();
}

struct ScramblerTreeFixture : ::testing::Test
{
    FakeDevice device;
    PageTestHost host{device};
    TScramblerPage page{host};
    MessageBoxRecorder boxes;

    void listAndRead(const QByteArray &programs, const QByteArray &masks)
    {
        device.replyMany(kScrTreeList, ScrProgramPages(programs, 1000, 0x02));
        device.reply(kScrTreeRead, scrTreeConfig(masks));
        page.ReadScramblerProgramList();
        page.GetScramblerConfig();
    }
    QTreeWidgetItem *row(int program, int r) const { return page.ProgramNode(program)->child(r); }
    // The mask bytes of the datagram Confirm sends.
    QByteArray confirmedMasks()
    {
        device.clearRequests();
        page.BitBtn21->click();
        if (!device.waitForRequests(1, 10000))
            return {};
        return device.requests().front().mid(3 + 240, 32);
    }
};

TEST_F(ScramblerTreeFixture, ListReadBuildsTheTreeAndTheBlockReadMarksTheStreams)
{
    listAndRead(scrTreePrograms(), QByteArray("\x05\x00\xF0", 3));
    ASSERT_EQ(page.ScramblerRoot->childCount(), 4);
    QTreeWidgetItem *first = page.ProgramNode(0);
    EXPECT_EQ(first->text(0), QLatin1String("Prg Name: First"));
    EXPECT_EQ(row(0, 0)->text(0), QLatin1String("Program Number:0001"));
    EXPECT_EQ(row(0, 1)->text(0), QLatin1String("PMT PID: 0x0100"));
    EXPECT_EQ(row(0, 2)->text(0), QLatin1String("PCR PID:0x0101"));
    EXPECT_EQ(row(0, 3)->text(0), StreamTypeName(2) + QLatin1String(": 0x101"));
    EXPECT_EQ(page.ProgramNode(1)->childCount(), 3); // no stream rows
    EXPECT_EQ(page.Edit45->text(), QLatin1String("First"));

    // Mask 0x05: streams 0 and 2 scrambled; mask 0xF0 of the eight-stream program: streams 4..7.
    EXPECT_TRUE(TScramblerPage::IsStreamScrambled(row(0, 3)));
    EXPECT_FALSE(TScramblerPage::IsStreamScrambled(row(0, 4)));
    EXPECT_TRUE(TScramblerPage::IsStreamScrambled(row(0, 5)));
    EXPECT_TRUE(TScramblerPage::IsNodeChecked(first));
    EXPECT_FALSE(TScramblerPage::IsNodeChecked(page.ProgramNode(3)));
    EXPECT_TRUE(TScramblerPage::IsStreamScrambled(row(2, 3 + 7)));

    // A failed list read leaves only the root.
    device.clearScript();
    device.reply(kScrTreeList, QByteArray("\x47\x40\x02\x00\x00\x00", 6));
    page.ReadScramblerProgramList();
    EXPECT_EQ(page.ScramblerRoot->childCount(), 0);
}

TEST_F(ScramblerTreeFixture, ClicksKeysAndCheckBoxesLandInTheMaskBytes)
{
    QByteArray masks(32, '\0');
    masks[20] = char(0x3C); // a slot without a program node
    listAndRead(scrTreePrograms(), masks);

    // A stream row clicked twice is back where it started; once, it sets its bit.
    page.TreeView4Click(row(0, 4));
    page.TreeView4Click(row(0, 4));
    page.TreeView4Click(row(0, 5));
    EXPECT_EQ(page.TreeView4->currentItem(), page.ProgramNode(0));
    page.TreeView4Click(row(0, 1)); // rows 0..2 change nothing
    EXPECT_TRUE(TScramblerPage::IsNodeChecked(page.ProgramNode(0)));

    // The check box of the eight-stream program scrambles all of them.
    page.ProgramNode(2)->setCheckState(0, Qt::Checked);
    // Space on a selected program flips its streams: on, then off again for the two-stream one.
    QTreeWidgetItem *two = page.ProgramNode(3);
    page.TreeView4->setFocus();
    page.TreeView4->setCurrentItem(two);
    QTest::keyClick(page.TreeView4, Qt::Key_Space);
    EXPECT_TRUE(TScramblerPage::IsStreamScrambled(two->child(4)));

    QByteArray expected(32, '\0');
    expected[0] = char(0x04);
    expected[2] = char(0xFF);
    expected[3] = char(0x03);
    expected[20] = char(0x3C);
    EXPECT_EQ(confirmedMasks().toHex(' '), expected.toHex(' '));

    QTest::keyClick(page.TreeView4, Qt::Key_Space);
    EXPECT_FALSE(TScramblerPage::IsNodeChecked(two));
    expected[3] = 0;
    EXPECT_EQ(confirmedMasks().toHex(' '), expected.toHex(' '));
}

// A mask goes back as read with only the streams the operator clicked put over it: bits past a
// program's streams, a program without streams and a tree listed again (its marks not shown from the
// block) keep what the unit gave.
TEST_F(ScramblerTreeFixture, AMaskGoesBackAsReadWithOnlyTheStreamsClickedPutOverIt)
{
    QByteArray masks(32, '\0');
    masks[0] = char(0xE5); // streams 0 and 2 of three, bits 5..7 past them
    masks[1] = char(0x3C); // the program without streams
    masks[3] = char(0x81); // stream 0 of two, bit 7 past them
    listAndRead(scrTreePrograms(), masks);
    EXPECT_EQ(confirmedMasks().toHex(' '), masks.toHex(' '));

    page.TreeView4Click(row(0, 4));
    page.TreeView4Click(row(3, 3));
    QByteArray expected = masks;
    expected[0] = char(0xE7);
    expected[3] = char(0x80);
    EXPECT_EQ(confirmedMasks().toHex(' '), expected.toHex(' '));

    page.ReadScramblerProgramList();
    ASSERT_EQ(page.ScramblerRoot->childCount(), 4);
    EXPECT_EQ(confirmedMasks().toHex(' '), expected.toHex(' '));
}

TEST_F(ScramblerTreeFixture, ProgramClickSelectsItsSlotUpToTheLastOne)
{
    QByteArray config = scrTreeConfig({});
    config[3 + 22 + 2 * 3] = char(0x34); // channel 1, slot 3: ECM PID 0x1234
    config[3 + 22 + 2 * 3 + 1] = char(0x12);
    device.replyMany(kScrTreeList, ScrProgramPages(scrTreePrograms(34), 1000, 0x02));
    device.reply(kScrTreeRead, config);
    page.ReadScramblerProgramList();
    page.GetScramblerConfig();
    ASSERT_EQ(page.ScramblerRoot->childCount(), 34);

    page.TreeView4Click(page.ProgramNode(3));
    EXPECT_EQ(page.ScramblerSelectedProgram(), 3);
    EXPECT_EQ(page.Channels[0].EcmPid->text(), QLatin1String("1234"));
    EXPECT_EQ(page.Edit45->text(), QLatin1String("Two"));

    page.TreeView4Click(page.ProgramNode(32));
    EXPECT_EQ(page.ScramblerSelectedProgram(), 3);
    EXPECT_EQ(boxes.count(), 1);
    page.TreeView4Click(row(33, 3));
    EXPECT_FALSE(TScramblerPage::IsStreamScrambled(row(33, 3)));
}

TEST_F(ScramblerTreeFixture, ParseRunsBesideTheProgressFormThenReadsTheBlock)
{
    page.SetScramblerParseTimeout(4000);
    device.replyMany(kScrTreeParse, ScrProgramPages(scrTreePrograms()));
    device.reply(kScrTreeRead, scrTreeConfig(QByteArray("\x01", 1)));
    device.reply(kScrTreeVersions, QByteArray("\x47\x40\x0B\x00\x03\x03\x02\x02", 8));

    bool enabledInJob = true;
    InstallDeviceJobWatcher([&](const TDeviceJobView &) { enabledInJob = page.BitBtn22->isEnabled(); });
    page.BitBtn22->click();
    InstallDeviceJobWatcher({});
    EXPECT_FALSE(enabledInJob) << "the parse runs as a device job with its buttons off";
    EXPECT_TRUE(page.BitBtn22->isEnabled());
    ASSERT_EQ(page.ScramblerRoot->childCount(), 4);
    EXPECT_EQ(page.ProgramNode(0)->text(0), QLatin1String("Prg Name:First"));
    EXPECT_EQ(row(0, 1)->text(0), QLatin1String("PMT PID:0x0100"));
    EXPECT_TRUE(TScramblerPage::IsStreamScrambled(row(0, 3)));
    EXPECT_EQ(page.ScramblerChannelCount(), 4);
    EXPECT_EQ(page.Channels[0].ProtocolVersion->currentText(), QLatin1String("3"));

    // A parse that finds nothing reads no block, only the versions.
    device.clearScript();
    device.clearRequests();
    device.reply(kScrTreeParse, QByteArray("\x47\x40\x01\x00\x00\x00", 6));
    page.BitBtn22->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn22->isEnabled(); }, 5000));
    EXPECT_EQ(page.ScramblerRoot->childCount(), 0);
    ASSERT_EQ(device.requests().size(), 2u);
    EXPECT_EQ(device.requests()[1], kScrTreeVersions);
}

// The main window as the page sees it, with a tree that can move to another node.
class MovingPageHost : public pages::TPageHost {
public:
    explicit MovingPageHost(const FakeDevice *selected) : selected(selected) {}
    QString SelectedIp() const override { return selected->ip(); }
    int SelectedPort() const override { return selected->port(); }
    bool SelectedOnline() const override { return true; }
    void ShowDeviceVersion() override {}
    const FakeDevice *selected;
};

TEST(ScramblerJobUnit, ARefreshThatEndsAfterTheTreeMovedShowsNothingAndConfirmSendsNothingToTheNewNode)
{
    FakeDevice nodeA;
    FakeDevice nodeB;
    MovingPageHost host(&nodeA);
    TScramblerPage page{host};
    MessageBoxRecorder boxes;
    std::vector<TExchangeFailure> rows;
    const ExchangeFailureReporter previous =
        SetExchangeFailureReporter([&](const TExchangeFailure &failure) { rows.push_back(failure); });
    nodeA.replyMany(kScrTreeList, ScrProgramPages(scrTreePrograms(), 1000, 0x02));
    nodeA.reply(kScrTreeRead, scrTreeConfig(QByteArray("\x01", 1)));
    nodeA.reply(kScrTreeVersions, QByteArray("\x47\x40\x0B\x00\x03\x03\x02\x02", 8));
    // The tree moves to node B while the refresh still reads node A.
    InstallDeviceJobWatcher([&](const TDeviceJobView &) {
        if (nodeA.requestCount() > 0)
            host.selected = &nodeB;
    });
    page.BitBtn24->click();
    InstallDeviceJobWatcher({});
    SetExchangeFailureReporter(previous);
    ASSERT_GE(nodeA.requestCount(), 2u);
    EXPECT_TRUE(page.BitBtn24->isEnabled());
    EXPECT_EQ(page.ScramblerRoot->childCount(), 0) << "node A's programs shown for node B";
    EXPECT_EQ(page.ScramblerChannelCount(), 0) << "node A's configuration kept for node B";
    const auto notApplied = std::count_if(rows.begin(), rows.end(), [&](const TExchangeFailure &row) {
        return row.kind == ExchangeFailureKind::NotApplied && row.ip == nodeA.ip() && row.port == nodeA.port();
    });
    EXPECT_EQ(notApplied, 1);

    // Confirm has nothing of node B to send.
    page.BitBtn21->click();
    EXPECT_FALSE(nodeB.waitForRequests(1, 300)) << "node A's configuration went to node B";
    EXPECT_EQ(boxes.count(), 1);
}

struct ScramblerSectionEditFixture : ScramblerTreeFixture
{
    FakeSelection selection{device.ip(), device.port()};
    void SetUp() override { KeptScramblerHeaders() = {}; }
    void TearDown() override { KeptScramblerHeaders() = {}; }
    const QByteArray header = QByteArray::fromHex("4740080001aabbccddee");
};

TEST_F(ScramblerSectionEditFixture, EditPmtReadsTheProgramsPmtAndSendsTheEditedOne)
{
    device.replyMany(kScrTreeParse, ScrProgramPages(scrTreePrograms()));
    device.reply(kScrTreeRead, scrTreeConfig({}));
    page.BitBtn22->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn22->isEnabled(); }, 5000));

    CPmt pmt;
    pmt.programNumber = 1;
    pmt.pcrPid = 0x0101;
    QByteArray section;
    pmt.Write(section);
    AppendCrc32Mpeg2(section);
    device.clearRequests();
    device.reply(QByteArray("\x47\x40\x08\x01\x00", 5), header + section);

    // A stream row selected: nothing happens.
    page.TreeView4->setCurrentItem(row(0, 3));
    page.pmiScramblerPmtClick();
    EXPECT_EQ(device.requestCount(), 0u);

    page.TreeView4->setCurrentItem(page.ProgramNode(0));
    programs::WhenModal<TfrmPmtSec>([](TfrmPmtSec *editor) {
        ASSERT_TRUE(editor);
        editor->Pmt.pcrPid = 0x0105;
        editor->btnOk->click();
    });
    page.pmiScramblerPmtClick();
    ASSERT_TRUE(device.waitForRequests(2, 10000));
    EXPECT_EQ(page.PmtEditor->windowTitle(), QLatin1String("PMT 0x0100"));
    const QByteArray sent = device.requests()[1];
    EXPECT_EQ(sent.left(3), QByteArray("\x47\x40\x09", 3));
    CPmt back;
    ASSERT_TRUE(back.Read(sent.mid(10, 3 + (((quint8(sent[11]) & 0x0F) << 8) | quint8(sent[12])))));
    EXPECT_EQ(back.pcrPid, 0x0105);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(ScramblerSectionEditFixture, EditCatSendsTheAcceptedSectionAndReportsASilentDevice)
{
    page.pmiScramblerCatClick();
    EXPECT_EQ(boxes.lastText(), QString::fromUtf8("\xE9\x80\x9A\xE8\xAE\xAF\xE9\x94\x99\xE8\xAF\xAF"));

    TCA_section cat;
    TCA_desc d;
    d.caSystemId = 0x0B00;
    d.caPid = 0x0123;
    cat.descriptors.append(d);
    cat.sectionLength = 15;
    QByteArray section;
    ASSERT_TRUE(cat.encodeSection(section));
    AppendCrc32Mpeg2(section);
    device.reply(QByteArray("\x47\x40\x08\x00\x01", 5), header + section);
    device.clearRequests();
    programs::WhenModal<TfrmCA_SectionForm>([](TfrmCA_SectionForm *editor) {
        ASSERT_TRUE(editor);
        editor->btnOk->click();
    });
    page.pmiScramblerCatClick();
    ASSERT_TRUE(device.waitForRequests(2, 10000));
    const QByteArray sent = device.requests()[1];
    EXPECT_EQ(sent.left(10), QByteArray::fromHex("4740090001aabbccddee"));
    EXPECT_EQ(sent.mid(10, section.size() - 4), section.left(section.size() - 4));
}

// The tree's selection as the section edits see it, moved from one unit to another.
class MovingSelection : public SelectionProvider {
public:
    explicit MovingSelection(const FakeDevice *selected) : selected(selected) { InstallSelectionProvider(this); }
    ~MovingSelection() override { InstallSelectionProvider(nullptr); }
    QString selectedIp() const override { return selected->ip(); }
    int selectedPort() const override { return selected->port(); }
    int selectedType() const override { return 8; }
    int selectedSubtype() const override { return 0; }
    int selectedTypeKey() const override { return 8; }
    const FakeDevice *selected;
};

// A PMT or CAT read reply: the 10-byte header (the request echoed, then the unit's own bytes) and
// the section with its CRC.
QByteArray scrSectionReply(const QByteArray &request, const QByteArray &own, QByteArray section)
{
    AppendCrc32Mpeg2(section);
    return request + own + section;
}

// Two units for the section edits, each with a program of its own (A's PMT at 0x0100, B's at 0x0300),
// its own PMT and CAT, and the reads of a refresh answered; `show` is the window's selection of one.
struct ScramblerSectionRebindFixture : ScramblerSectionEditFixture
{
    FakeDevice b{QStringLiteral("127.0.0.3")};
    MovingSelection moving{&device};
    QByteArray pmtOfA, catOfA;
    const QByteArray ownOfA = QByteArray::fromHex("aabbccddee");

    void SetUp() override
    {
        ScramblerSectionEditFixture::SetUp();
        host.online = true;
        for (FakeDevice *unit : {&device, &b}) {
            const bool ofA = unit == &device;
            const std::uint16_t pmtPid = ofA ? 0x0100 : 0x0300;
            unit->replyMany(kScrTreeList, ScrProgramPages(ScrProgramRecord(ofA ? 1 : 2, pmtPid, ofA ? "First" : "Other",
                                                                           {{2, ofA ? 0x101 : 0x301}}),
                                                          1000, 0x02));
            unit->reply(kScrTreeRead, scrTreeConfig({}));
            unit->reply(kScrTreeVersions, QByteArray("\x47\x40\x0B\x00\x03\x03\x02\x02", 8));
            unit->replyMany(QByteArray("\x47\x40\x05", 3), {QByteArray("\x47\x40\x05\x00\x00\x01", 6)});
            unit->reply(QByteArray("\x47\x40\x07", 3), QByteArray("\x47\x40\x07\x00\x00\x00", 6));
            CPmt pmt;
            pmt.programNumber = ofA ? 1 : 2;
            pmt.pcrPid = ofA ? 0x0101 : 0x0301;
            QByteArray pmtSection;
            pmt.Write(pmtSection);
            TCA_section cat;
            TCA_desc d;
            d.caSystemId = ofA ? 0x0B00 : 0x0C00;
            d.caPid = ofA ? 0x0123 : 0x0456;
            cat.descriptors.append(d);
            cat.sectionLength = 15;
            QByteArray catSection;
            ASSERT_TRUE(cat.encodeSection(catSection));
            const QByteArray own = ofA ? ownOfA : QByteArray::fromHex("1122334455");
            unit->reply(ScramblerPmtReadRequest(pmtPid), scrSectionReply(ScramblerPmtReadRequest(pmtPid), own, pmtSection));
            unit->reply(ScramblerCatReadRequest(), scrSectionReply(ScramblerCatReadRequest(), own, catSection));
            if (ofA) {
                pmtOfA = pmtSection;
                catOfA = catSection.left(catSection.size());
            }
        }
    }
    void show(FakeDevice &unit)
    {
        host.select(unit);
        moving.selected = &unit;
        page.ShowScramblerNode(unit.ip());
        page.StopScramblerLinkPoll();
    }
    // A's values a datagram to B could carry: the unit's own header bytes, A's sections, and the read
    // of A's PMT (its PID is A's).
    std::vector<QByteArray> valuesOfA() const
    {
        return {ownOfA, pmtOfA.mid(3, 6), catOfA.mid(3), ScramblerPmtReadRequest(0x0100)};
    }
    // The edit's menu item pressed, its editor confirmed as the unit gave it: the section writes sent.
    template <typename Editor>
    std::vector<QByteArray> edit(FakeDevice &unit, void (TScramblerPage::*press)(), bool written)
    {
        unit.clearRequests();
        boxes.clear();
        programs::WhenModal<Editor>([](Editor *editor) { editor->btnOk->click(); });
        (page.*press)();
        // The read, then the write, which awaits no reply.
        unit.waitForRequests(2, written ? kConditionWaitMs : 300);
        std::vector<QByteArray> writes;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(QByteArray("\x47\x40\x09", 3)))
                writes.push_back(r);
        return writes;
    }
};

// Edit PMT reads the PMT of the program picked in the tree read from the unit bound, and sends it back
// as the operator confirmed it. After A's refresh it writes A's PMT to A, after B's B's own to B; bound
// to B with B's program list or B's PMT read failing, B receives nothing of A and no PMT.
TEST_F(ScramblerSectionRebindFixture, EditPmtSendsNothingOfAUnitReadBefore)
{
    const auto pickFirstProgram = [&] {
        if (QTreeWidgetItem *program = page.ProgramNode(0))
            page.TreeView4->setCurrentItem(program);
    };
    show(device);
    pickFirstProgram();
    const std::vector<QByteArray> toA = edit<TfrmPmtSec>(device, &TScramblerPage::pmiScramblerPmtClick, true);
    ASSERT_EQ(toA.size(), 1u) << "no positive control on A";
    EXPECT_NE(ValuesOfAIn(toA, valuesOfA()), "");
    show(b);
    pickFirstProgram();
    const std::vector<QByteArray> toB = edit<TfrmPmtSec>(b, &TScramblerPage::pmiScramblerPmtClick, true);
    ASSERT_EQ(toB.size(), 1u) << "no positive control on B";
    EXPECT_EQ(toB.front().left(10), QByteArray::fromHex("4740090300") + QByteArray::fromHex("1122334455"));
    EXPECT_EQ(ValuesOfAIn(toB, valuesOfA()), "");

    for (const QByteArray &failing : {kScrTreeList, ScramblerPmtReadRequest(0x0300)}) {
        SCOPED_TRACE(failing.toHex(' ').toStdString());
        show(device);
        pickFirstProgram();
        ASSERT_EQ(edit<TfrmPmtSec>(device, &TScramblerPage::pmiScramblerPmtClick, true).size(), 1u);
        b.reply(failing, QByteArray("\x47\x40\x07\x00\x00\x00", 6)); // another command's reply
        show(b);
        pickFirstProgram();
        const std::vector<QByteArray> sent = edit<TfrmPmtSec>(b, &TScramblerPage::pmiScramblerPmtClick, false);
        EXPECT_EQ(ValuesOfAIn(b.requests(), valuesOfA()), "");
        EXPECT_TRUE(sent.empty());
        b.clearScript();
        SetUp();
    }
}

// Edit CAT reads the unit's CAT in the same press and sends it back as confirmed: A's to A, B's to B;
// with B's CAT read failing, B receives nothing of A (no CAT) and the operator is told.
TEST_F(ScramblerSectionRebindFixture, EditCatSendsNothingOfAUnitReadBefore)
{
    show(device);
    const std::vector<QByteArray> toA = edit<TfrmCA_SectionForm>(device, &TScramblerPage::pmiScramblerCatClick, true);
    ASSERT_EQ(toA.size(), 1u) << "no positive control on A";
    EXPECT_NE(ValuesOfAIn(toA, valuesOfA()), "");
    show(b);
    const std::vector<QByteArray> toB = edit<TfrmCA_SectionForm>(b, &TScramblerPage::pmiScramblerCatClick, true);
    ASSERT_EQ(toB.size(), 1u) << "no positive control on B";
    EXPECT_EQ(ValuesOfAIn(toB, valuesOfA()), "");

    show(device);
    ASSERT_EQ(edit<TfrmCA_SectionForm>(device, &TScramblerPage::pmiScramblerCatClick, true).size(), 1u);
    b.reply(ScramblerCatReadRequest(), QByteArray("\x47\x40\x07\x00\x00\x00", 6));
    show(b);
    const std::vector<QByteArray> sent = edit<TfrmCA_SectionForm>(b, &TScramblerPage::pmiScramblerCatClick, false);
    EXPECT_EQ(ValuesOfAIn(b.requests(), valuesOfA()), "");
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes.count(), 1);
}

} // namespace
} // namespace orvik::test
