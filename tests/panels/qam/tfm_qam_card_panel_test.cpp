/*
 * Drives the card panels of types 0x91, 0x86 and 0x4C against a fake UDP-style unit and compares
 * the requests they send and the widgets they show. A test builds a panel with make(), registers
 * the unit with online() where the panel has to count as connected, scripts replies, then clicks,
 * switches tabs or polls. The fixture puts recording pages in place of the multiplex pages, so
 * requests reaching the unit come from the panel and its other pages. Registration lives in a
 * device list shared by the whole process, which is why it is cleared around each test.
 */
#include "panels/base/dev_mange.h"
#include "panels/base/t_dev_infos.h"
#include "panels/d4c/d4c_edgeqam_panel.h"
#include "panels/d86/d86_ipqam_panel.h"
#include "panels/d91/d91_multi_card_qam_panel.h"
#include "panels/qam/tfm_qam_card_panel.h"
#include "panels/qam/qam_test_support.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamTexts;
using orvik::test::QamWords;
using orvik::test::RecordingMuxPage;
using orvik::test::SameBytes;

namespace {

// Holds one panel and the unit it is bound to. The panel stays offline until online() is called,
// so a test picks the moment at which tab changes and activation begin to send.
class QamCardPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        // The tests compare tab titles, group titles and message texts literally, so the language
        // has to be fixed before make() builds the widgets.
        SetLanguage(kLanguageEnglish);
        GetDevMange()->Clear();
    }
    void TearDown() override { GetDevMange()->Clear(); }

    void make(TPanelFactory factory)
    {
        // The cast is unchecked: the factory must build a TfmQamCardPanel, as those for 0x91, 0x86
        // and 0x4C do here. A second make() in one test destroys the previous panel.
        panel.reset(static_cast<TfmQamCardPanel *>(factory(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        // The card page is under test here: its multiplex pages record what they are asked (the
        // real pages have tests of their own).
        for (int k = 1; k <= 3; ++k)
            if (TQamCardPage *card = panel->cardPage(k))
                card->SetMuxPage(new RecordingMuxPage);
    }
    // Registers the address under the type of the current panel. Call it after make(), and clear
    // the list before building a panel of another type, or the old type stays registered for the
    // same address.
    void online() { GetDevMange()->Add(device.ip(), panel->GetDeviceType()); }
    QByteArray header(std::initializer_list<int> bytes) const
    {
        // Bytes are appended one at a time, so a zero inside the list is kept and does not end the
        // array as it would in a C string.
        QByteArray h;
        for (int b : bytes)
            h.append(char(b));
        return h;
    }
    // Activates the panel with the device answering the variant query with `answer` (none: silent).
    void activate(const QByteArray &answer)
    {
        // The query is built from the panel's own type, so the same helper serves all the
        // factories. A reply under test need not begin with these bytes: one case answers 0x91
        // with 0x90.
        const QByteArray query = header({0x47, panel->GetDeviceType(), 0x1B});
        if (!answer.isNull())
            device.reply(query, answer);
        // Going inactive first makes the next line a real change to active, also when the test has
        // activated this panel before. The script is dropped afterwards, so the answer serves this
        // one activation.
        panel->SetActive(false);
        panel->SetActive(true);
        device.clearScript();
    }
    QStringList outTabs(int card) const
    {
        QStringList texts;
        QTabBar *tabs = panel->cardPage(card)->TabSet1;
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
        return texts;
    }
    QStringList groups(int card) const
    {
        // Asks isHidden() and not isVisible(): the fixture never shows the panel, and Qt reports
        // children of an unshown window as not visible even when nothing has hidden them.
        QStringList shown;
        for (int g = 0; g < 3; ++g) {
            QGroupBox *box = panel->cardPage(card)->outputPage()->group(g);
            if (!box->isHidden())
                shown << box->title();
        }
        return shown;
    }
    bool cardTabVisible(QWidget *tab) const { return panel->PageControl1->isTabVisible(panel->PageControl1->indexOf(tab)); }

    // Declared before the panel so that it is destroyed after it; the panel never outlives the
    // unit it is bound to.
    FakeDevice device;
    std::unique_ptr<TfmQamCardPanel> panel;
};

// Both patterns are a count followed by the words 2, 1, 1 for each card counted: one group here,
// three groups in the next, which makes 4 and 10 words.
const QByteArray kOneCardPattern = QamWords({1, 2, 1, 1});
const QByteArray kThreeCardPattern = QamWords({3, 2, 1, 1, 2, 1, 1, 2, 1, 1});

TEST_F(QamCardPanel, TheVariantAnswerLaysOutGroupsTabsAndCards)
{
    // All the cases run on this one panel, so each also checks the change from the layout the
    // previous case left behind.
    make(CreateTfmD91);
    online();
    // Serves both as the expected query and as the prefix a reply must carry before its words are
    // looked at.
    const QByteArray echo = header({0x47, 0x91, 0x1B});
    struct Case {
        const char *name;
        QByteArray answer;
        // Channel numbers run on from card to card. Two groups of four give 8 channels a card, so
        // card 3 starts at 2 * 8 + 1 = 17; three groups give 12, so it starts at 2 * 12 + 1 = 25.
        QStringList card1, card3;
        int tabs;
        bool moreCards;
    };
    const QStringList eight = QamTexts({"OUT01", "OUT02", "OUT03", "OUT04", "OUT05", "OUT06", "OUT07", "OUT08"});
    // The first case shows that trailing bytes do not spoil a match. The last carries a valid
    // pattern behind the wrong type byte and must end in the same layout as a pattern that matches
    // neither.
    const Case cases[] = {
        {"one-card pattern, anything after it", echo + kOneCardPattern + QByteArray(24, '\xEE'), QamTexts({"CH1-CH4", "CH5-CH8"}),
         QamTexts({"CH17-CH20", "CH21-CH24"}), 8, false},
        {"three-card pattern", echo + kThreeCardPattern, QamTexts({"CH1-CH4", "CH5-CH8"}), QamTexts({"CH17-CH20", "CH21-CH24"}), 8, true},
        {"neither", echo + QamWords({2, 2, 1, 1}), QamTexts({"CH1-CH4", "CH5-CH8", "CH9-CH12"}),
         QamTexts({"CH25-CH28", "CH29-CH32", "CH33-CH36"}), 4, true},
        {"no echo", header({0x47, 0x90, 0x1B}) + kOneCardPattern, QamTexts({"CH1-CH4", "CH5-CH8", "CH9-CH12"}),
         QamTexts({"CH25-CH28", "CH29-CH32", "CH33-CH36"}), 4, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearRequests();
        activate(c.answer);
        // One query per activation. This count can be exact because the recording multiplex pages
        // note their reads and send nothing to the unit.
        ASSERT_EQ(device.requestCount(), 1u);
        EXPECT_TRUE(SameBytes(device.lastRequest(), echo));
        EXPECT_EQ(groups(1), c.card1);
        EXPECT_EQ(groups(3), c.card3);
        for (int card = 1; card <= 3; ++card)
            EXPECT_EQ(outTabs(card), eight.mid(0, c.tabs)) << card;
        EXPECT_TRUE(cardTabVisible(panel->tabCard1));
        EXPECT_EQ(cardTabVisible(panel->tabCard2), c.moreCards);
        EXPECT_EQ(cardTabVisible(panel->tabCard3), c.moreCards);
        // Activation has to end on card 1, the one tab that stays visible in every layout; cards 2
        // and 3 may just have been hidden.
        EXPECT_EQ(panel->PageControl1->currentWidget(), panel->tabCard1);
    }
}

TEST_F(QamCardPanel, ActivatingOfflineSendsNothingAndKeepsTheLayout)
{
    make(CreateTfmD91);
    online();
    activate(header({0x47, 0x91, 0x1B}) + kOneCardPattern);
    // Taking the unit off the list is all that makes the panel offline; the unit itself still has
    // an answer scripted for the next activation.
    GetDevMange()->Clear();
    device.clearRequests();
    activate(header({0x47, 0x91, 0x1B}) + kThreeCardPattern);
    EXPECT_EQ(device.requestCount(), 0u);
    // Eight tabs rule out a fall back to the unmatched layout, which has four. The three-card
    // pattern also gives eight, so it is the hidden card 2 below that shows the new answer was not
    // used.
    EXPECT_EQ(outTabs(2).size(), 8);
    EXPECT_FALSE(cardTabVisible(panel->tabCard2));
    EXPECT_TRUE(panel->IsActive());
}

// Each card's first output tab hands card k and channel 1 to its multiplex page; online, the page
// is read again as the type says.
TEST_F(QamCardPanel, TheFirstOutputTabGoesToEachCardsMultiplexPage)
{
    struct Case {
        TPanelFactory factory;
        // The calls expected after SetOutCh and SetCard, in order. The whole list is compared, so
        // a missing, extra or repeated read fails; an empty list means the type reads nothing
        // here.
        QStringList reads;
    };
    const Case cases[] = {
        {CreateTfmD91, QamTexts({"Refresh", "RefreshScrambler", "GetParams", "GetPassThrough"})},
        {CreateTfmD86, QamTexts({"Refresh"})},
        {CreateTfmD4C, {}},
    };
    for (const Case &c : cases) {
        make(c.factory);
        SCOPED_TRACE(panel->GetDeviceType());
        online();
        RecordingMuxPage *pages[3];
        for (int k = 0; k < 3; ++k) {
            // Fresh pages replace those from make(), so the test keeps pointers to them and their
            // call lists hold nothing from building the panel.
            pages[k] = new RecordingMuxPage;
            panel->cardPage(k + 1)->SetMuxPage(pages[k]);
        }
        activate(header({0x47, panel->GetDeviceType(), 0x1B}) + kThreeCardPattern);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(pages[k]->calls, QStringList({QStringLiteral("SetOutCh 1"), QStringLiteral("SetCard %1").arg(k + 1)}) + c.reads);
        // Choosing "OUT03" on card 2 moves its page to channel 3.
        pages[1]->calls.clear();
        panel->cardPage(2)->TabSet1->setCurrentIndex(2);
        // Just the first two calls are compared, because the reads that follow differ from type to
        // type. Tab index 2 is channel 3: indexes count from 0, channels from 1.
        EXPECT_EQ(pages[1]->calls.mid(0, 2), QamTexts({"SetOutCh 3", "SetCard 2"}));
        // The next type is built on the same address, which must not still be registered under
        // this one.
        GetDevMange()->Clear();
    }
}

TEST_F(QamCardPanel, IsMyDeviceReadsTheTypeWordInTheTypesByteOrder)
{
    struct Case {
        TPanelFactory factory;
        // Each type is tried with its bytes both ways round: 0x86 is recognised as 00 86, high
        // byte first, and 0x91 as 91 00, low byte first. The swapped order must be refused.
        int byte4, byte5;
        bool mine;
    };
    const Case cases[] = {
        {CreateTfmD86, 0x00, 0x86, true}, {CreateTfmD86, 0x86, 0x00, false},
        {CreateTfmD91, 0x91, 0x00, true}, {CreateTfmD91, 0x00, 0x91, false},
    };
    for (const Case &c : cases) {
        make(c.factory);
        QByteArray record(36, '\0');
        record[4] = char(c.byte4);
        record[5] = char(c.byte5);
        // The record follows the two echoed bytes, so its bytes 4 and 5 sit at offsets 6 and 7 of
        // the datagram.
        device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
        EXPECT_EQ(panel->IsMyDevice(device.ip(), device.port()), c.mine) << panel->GetDeviceType() << " " << c.byte4;
        device.clearScript();
    }
    EXPECT_FALSE(panel->IsMyDevice(device.ip(), device.port())); // no reply
}

// The service address travels as two little-endian words.
TEST_F(QamCardPanel, ServiceAddressWordsAreLittleEndian)
{
    make(CreateTfmD91);
    // The first word, 01 00 00 0a, reads as 0x0A000001, and the second, 00 ff ff ff, as the mask
    // 0xFFFFFF00. Set must give back the same eight bytes.
    const QByteArray block = QByteArray::fromHex("0100000a00ffffff");
    device.reply(header({0x47, 0x91, 0x18}), header({0x47, 0x91, 0x18}) + block);
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    auto *ip = panel->tabParams->findChild<TIPEdit *>(QStringLiteral("editServiceIp"));
    auto *mask = panel->tabParams->findChild<TIPEdit *>(QStringLiteral("editServiceMask"));
    EXPECT_EQ(ip->GetIP(), 0x0A000001u);
    EXPECT_EQ(mask->GetIP(), 0xFFFFFF00u);
    device.clearRequests();
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_TRUE(SameBytes(device.lastRequest(), header({0x47, 0x91, 0x19}) + block));
    // A reply short of the block changes nothing.
    device.reply(header({0x47, 0x91, 0x18}), header({0x47, 0x91, 0x18}) + QByteArray::fromHex("02000000ff"));
    // Five of the eight bytes arrive. The first word is complete and would read as 0x00000002, yet
    // the address stays, since a block is taken whole or not at all.
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    EXPECT_EQ(ip->GetIP(), 0x0A000001u);
}

// The service address goes back only as read from the bound device: before any read, after a
// read of another device or after a silent read of this one, Set sends nothing and says why. The
// panel's Parameters tab and a card page's Params tab follow the same rule.
TEST_F(QamCardPanel, TheServiceAddressSetWaitsForARead)
{
    make(CreateTfmD91);
    // The two units hold different addresses, 0x0A000001 and 0xC0A80007, so the bytes written show
    // whose address was sent.
    const QByteArray blockA = QByteArray::fromHex("0100000a00ffffff");
    const QByteArray blockB = QByteArray::fromHex("0700a8c000ffffff");
    FakeDevice other;
    struct Where {
        const char *name;
        QPushButton *get, *set;
    };
    const Where wheres[] = {{"panel Parameters", panel->btnGet, panel->btnSet},
                            {"card 2 Params", panel->cardPage(2)->btnGet, panel->cardPage(2)->btnSet}};
    for (const Where &w : wheres) {
        SCOPED_TRACE(w.name);
        // Made anew for each place, so the box counts below start from 0 in both passes.
        MessageBoxRecorder boxes;
        panel->SetDevice(device.ip(), device.port());
        device.clearRequests();
        // Nothing read yet: the edits hold no address of the device.
        w.set->click();
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("read the device first")));

        device.reply(header({0x47, 0x91, 0x18}), header({0x47, 0x91, 0x18}) + blockA);
        w.get->click();
        // Bound to another device that stays silent: A's address is not written to it.
        panel->SetDevice(other.ip(), other.port());
        // The read goes unanswered while the edits may still show the first unit's address. A Set
        // that trusted the edits alone would now copy that address to the second unit.
        w.get->click();
        other.clearRequests();
        w.set->click();
        EXPECT_EQ(other.requestCount(), 0u);
        // One box more than before covers the silent Get and the refused Set together.
        EXPECT_EQ(boxes.count(), 2);

        // Once read from it, Set writes its own address back (edits included).
        other.reply(header({0x47, 0x91, 0x18}), header({0x47, 0x91, 0x18}) + blockB);
        w.get->click();
        other.clearRequests();
        w.set->click();
        ASSERT_TRUE(other.waitForRequests(1));
        EXPECT_TRUE(SameBytes(other.lastRequest(), header({0x47, 0x91, 0x19}) + blockB));
        // Still two: a read that is answered and the Set after it raise no box.
        EXPECT_EQ(boxes.count(), 2);
        // The second pass needs both units silent again. With its reply left in place, the other
        // unit would answer the Get that has to fail.
        device.clearScript();
        other.clearScript();
    }
}

TEST_F(QamCardPanel, TheGatewayTravelsInNetworkOrder)
{
    make(CreateTfmD91);
    TQamCardPage *card2 = panel->cardPage(2);
    // The request names the card in its fourth byte. The reply c0 a8 01 01 reads as 0xC0A80101,
    // high byte first, the reverse of the service address.
    device.reply(header({0x47, 0x91, 0x20, 2}), header({0x47, 0x91, 0x20, 2}) + QByteArray::fromHex("c0a80101"));
    QTest::mouseClick(card2->btnGetXX, Qt::LeftButton);
    auto *gateway = card2->tabParams->findChild<TIPEdit *>(QStringLiteral("editGateway"));
    EXPECT_EQ(gateway->GetIP(), 0xC0A80101u);
    gateway->SetIP(0x0A0000FE);
    device.clearRequests();
    QTest::mouseClick(card2->btnSetXX, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_TRUE(SameBytes(device.lastRequest(), header({0x47, 0x91, 0x21, 2}) + QByteArray::fromHex("0a0000fe")));
}

// Card 1's "System" tab reads both groups; while it is shown the tick reads nothing.
TEST_F(QamCardPanel, TheSystemTabReadsItsGroupsAndItsTickSendsNothing)
{
    make(CreateTfmD91);
    online();
    TQamCardPage *card1 = panel->cardPage(1);
    card1->PageControl1->setCurrentWidget(card1->tabParams);
    // No reply is scripted for either read, so two requests here also show that the second group
    // is still asked for when the first gets no answer.
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    // The service address request has no card byte, while the gateway request ends with the card
    // number, 1.
    EXPECT_TRUE(SameBytes(sent[0], header({0x47, 0x91, 0x18})));
    EXPECT_TRUE(SameBytes(sent[1], header({0x47, 0x91, 0x20, 1})));
    device.clearRequests();
    panel->PollStatus();
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(QamCardPanel, ShowingInputsOnlineReadsEveryInputAndOfflineNothing)
{
    make(CreateTfmD91);
    TQamCardPage *card1 = panel->cardPage(1);
    // Offline, none of the three tabs may send, whichever order they are entered in.
    card1->PageControl1->setCurrentWidget(card1->tabMul);
    card1->PageControl1->setCurrentWidget(card1->tabIp);
    card1->PageControl1->setCurrentWidget(card1->tabMonitor);
    EXPECT_EQ(device.requestCount(), 0u);

    online();
    // Moves off the last tab so that tabIp is entered anew once the replies are ready. The
    // requests are not cleared in between, so the 12 counted below also prove that this switch
    // sends nothing.
    card1->PageControl1->setCurrentWidget(card1->tabMul);
    for (int input = 1; input <= 12; ++input) {
        const QByteArray get = header({0x47, 0x91, 0x03, 1, input});
        device.reply(get, get + QamWords({1000u + input, 0xE0000001, 1, 0, 38500}));
    }
    card1->PageControl1->setCurrentWidget(card1->tabIp);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 12u);
    EXPECT_TRUE(SameBytes(sent[11], header({0x47, 0x91, 0x03, 1, 12})));
    // Rows count from 0 and inputs from 1, so row 11 shows input 12, whose scripted reply carries
    // the port 1000 + 12 = 1012.
    EXPECT_EQ(card1->inputPage()->row(11).port->text(), QStringLiteral("1012"));
}

// The tick refreshes the shown tab of the shown card: the input status on "In".
TEST_F(QamCardPanel, TheTickRefreshesTheShownTab)
{
    make(CreateTfmD86);
    online();
    panel->PageControl1->setCurrentWidget(panel->tabCard2);
    TQamCardPage *card2 = panel->cardPage(2);
    panel->PollStatus();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_TRUE(SameBytes(device.lastRequest(), header({0x47, 0x86, 0x05, 2})));
    // The status read gets no reply, so the page stays busy until the read gives up. Waiting keeps
    // it apart from the requests counted after the tab change.
    ASSERT_TRUE(QTest::qWaitFor([card2] { return !card2->inputPage()->statusBusy(); }, 5000));
    card2->PageControl1->setCurrentWidget(card2->tabCh);
    device.clearRequests();
    panel->PollStatus();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_TRUE(SameBytes(device.lastRequest(), header({0x47, 0x86, 0x06, 2})));
    ASSERT_TRUE(QTest::qWaitFor([card2] { return !card2->outputPage()->statusBusy(); }, 5000));
    // Checked after the read has ended, so a repeated send or a stray input status read would show
    // up in the count.
    EXPECT_EQ(device.requestCount(), 1u);
}

} // namespace

namespace {

// 0x4C: card 1 shows its outputs with no Mux tab; every tick reads the device status lamp, whose
// colour follows the status flags (and stays for a record whose first word is 0).
TEST_F(QamCardPanel, Type4CShowsOutputsAndItsStatusLamp)
{
    make(CreateTfmD4C);
    TQamCardPage *card1 = panel->cardPage(1);
    // With no Mux tab to show, the outputs tab must be the current one from the start, before the
    // unit is online.
    EXPECT_EQ(card1->PageControl1->currentWidget(), card1->tabCh);
    EXPECT_FALSE(card1->PageControl1->isTabVisible(card1->PageControl1->indexOf(card1->tabMul)));
    EXPECT_TRUE(card1->Panel1->isHidden());
    EXPECT_EQ(outTabs(2).first(), QStringLiteral("CH01"));
    online();
    struct Case {
        int word, byte24, byte25;
        QColor colour;
    };
    // Order matters: the loop waits for the lamp to change, so a case with a non-zero word needs a
    // colour other than the one before it. The last case relies on the red left by the case above.
    const Case cases[] = {
        {1, 0, 0, LampQColor(LampColour::Green)}, {1, 2, 0, QColor(Qt::gray)}, {1, 0, 2, LampQColor(LampColour::Yellow)},
        {1, 2, 2, LampQColor(LampColour::Red)},   {0, 2, 2, LampQColor(LampColour::Red)}, // stays
    };
    for (const Case &c : cases) {
        // A record of zeros with three bytes set. Byte 3 makes the first word non-zero, and bytes
        // 24 and 25 carry the flags: 2 in the first alone gives gray, in the second alone yellow,
        // in both red.
        QByteArray record(36, '\0');
        record[3] = char(c.word);
        record[24] = char(c.byte24);
        record[25] = char(c.byte25);
        device.reply(QByteArray("\x47\x0F", 2), QByteArray("\x47\x0F", 2) + record);
        const QColor before = card1->ShaStatus->brushColor();
        panel->PollStatus();
        // The lamp changes when the reply comes in, not within PollStatus(). For a first word of 0
        // no change is due, so the wait runs its full 1500 ms and the right-hand side lets the
        // assertion pass.
        ASSERT_TRUE(QTest::qWaitFor([&] { return card1->ShaStatus->brushColor() != before; }, 1500)
                    || c.word == 0);
        EXPECT_EQ(card1->ShaStatus->brushColor(), c.colour) << c.word << c.byte24 << c.byte25;
        // With the outputs tab shown, the tick also starts an output status read. It has to finish
        // before the script is cleared and the next tick begins.
        ASSERT_TRUE(QTest::qWaitFor([card1] { return !card1->outputPage()->statusBusy(); }, 5000));
        device.clearScript();
    }
}

} // namespace
