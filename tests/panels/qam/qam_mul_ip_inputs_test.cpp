/*
 * Drives a QAM multiplex page through its widgets and checks the exact bytes it sends to a fake
 * device. The fixture scripts the device's answers before it builds the page, binds the page to
 * card 1 and output channel 2, and replaces the address dialog with a recorder. A test sets the
 * device's state, lets the page read it, clears the request log, acts as the operator would and
 * compares the requests with a given command. Much of it turns on one rule: the page writes back
 * only what it has read for the unit and output channel now bound, and a failed read leaves what
 * was shown.
 */
#include "editors/nit/tfrm_usa.h"
#include "editors/programs/modal_helper.h"
#include "editors/programs/program_tree.h"
#include "panels/base/address_entry_seam.h"
#include "panels/core/d4f_mux_blocks.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_test_support.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QtEndian>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <memory>
#include <mutex>
#include <optional>

using namespace orvik;
using orvik::test::FakeDatagram;
using orvik::test::FakeDevice;
using orvik::test::programs::WhenModal;

namespace {

// Each int is cut to one byte, so callers can write values such as 0xFF without a cast.
QByteArray d4fMulBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// Multi-byte numbers travel high byte first: 1000 becomes 00 00 03 E8.
QByteArray d4fMulWord(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// One IP input as the fake device holds it. The port takes four bytes on the wire, hence quint32,
// although the address dialog handles it as 16 bits. The same struct also records what the dialog
// was offered and what it is to answer.
struct D4FMulTestEntry {
    quint32 address;
    quint32 port;
    quint8 multicast;
};

// The page of card 1, output channel 2, against a fake device that keeps a list of IP inputs
// (each without programs) and echoes anything else.
class D4FMulPage : public testing::Test
{
protected:
    // The device's answers are scripted first and the page is bound last, so whatever the page
    // asks from then on finds its answer ready. Tests that need other answers register the same
    // prefix again, and the newer handler then serves it.
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // "G" is 0x47, the first byte of every request built by h(), so this is the fallback echo.
        // A bare echo carries no value after the request, which a page that expects one has to
        // treat as nothing received.
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r}}; });
        // The count follows the echoed request as a single byte, so a list in these tests must
        // stay below 256 entries.
        device.onPrefix(h({0x2B}), [this](const QByteArray &r) {
            std::lock_guard lock(mutex);
            return std::vector<FakeDatagram>{{r + char(entries.size())}};
        });
        device.onPrefix(h({0x2A}), [this](const QByteArray &r) {
            std::lock_guard lock(mutex);
            // The input number is the sixth byte and counts from 1: in 47 4F 2A 01 02 03 it is 3,
            // which picks entries[2]. A request too short to hold one gives 0 and falls into the
            // short reply below.
            const int entry = r.size() > 5 ? quint8(r[5]) : 0;
            if (entry < 1 || entry > int(entries.size()) || unreadable.count(entry))
                return std::vector<FakeDatagram>{{r.left(2)}}; // short: no entry
            const D4FMulTestEntry &e = entries[size_t(entry - 1)];
            // A readable entry is the echoed request plus nine bytes: address, port and the
            // multicast flag.
            return std::vector<FakeDatagram>{{r + d4fMulWord(e.address) + d4fMulWord(e.port) + char(e.multicast)}};
        });
        // No programs under an input unless a test scripts otherwise, so a refresh stops at the
        // count and asks for no program records.
        device.onPrefix(h({0x16}), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r + '\0'}}; });
        device.onPrefix(h({0x13}), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r + '\0'}}; });
        device.onPrefix(h({0x66}), [this](const QByteArray &r) {
            std::lock_guard lock(mutex);
            return std::vector<FakeDatagram>{{r + char(passValue)}};
        });
        // Stands in for the modal address dialog, which would block the test. The proposal is
        // noted before the answer is looked at, so a cancelled dialog can be checked too; without
        // an answer it returns false and leaves the references untouched.
        SetIpAndPortEditor([this](std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *) {
            asked.push_back({address, port, quint8(multicast ? 1 : 0)});
            if (!answer)
                return false;
            address = answer->address;
            port = quint16(answer->port);
            multicast = answer->multicast != 0;
            return true;
        });
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(0x4F));
        page->InitUI(nullptr);
        // Address and port are handed over as callables, so they are looked up when the page calls
        // them and not fixed here.
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(1);
        page->SetOutCh(2);
    }
    // The editor is set outside the fixture object and its lambda holds this fixture, so it must
    // be taken out before the fixture goes; a later call would otherwise reach a destroyed object.
    void TearDown() override { SetIpAndPortEditor({}); }

    // Changes only the device's side. The page goes on showing its old inputs until it reads
    // again, which several tests rely on. The lock is the one the answering handlers take.
    void setEntries(std::vector<D4FMulTestEntry> list)
    {
        std::lock_guard lock(mutex);
        entries = std::move(list);
    }
    // Starts a request or a prefix: 0x47, then 0x4F as in the profile given to the page, then the
    // command. Where a command addresses an output channel, the card and the channel follow, as in
    // h({0x16, 1, 2, 1}) for input 1.
    static QByteArray h(std::initializer_list<int> tail) { return d4fMulBytes({0x47, 0x4F}) + d4fMulBytes(tail); }
    // Picks the logged requests whose third byte is the command, in the order sent. The size check
    // keeps shorter datagrams from being indexed past their end.
    std::vector<QByteArray> sentWith(int command) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.size() > 2 && quint8(r[2]) == command)
                found.push_back(r);
        return found;
    }
    QTreeWidgetItem *root() const { return page->TreeView1->topLevelItem(0); }
    // Yields an empty list when the tree has no root, so a comparison fails cleanly where a null
    // root would crash.
    QStringList inputCaptions() const
    {
        QStringList captions;
        for (int i = 0; root() && i < root()->childCount(); ++i)
            captions << root()->child(i)->text(0);
        return captions;
    }
    // The rates are read in the background, so the test waits up to 10 seconds for the pending
    // flag to drop. The flag alone is not enough: the event loop must run once more so that
    // results queued for the page reach its widgets. A time-out ends only this helper, not the
    // calling test.
    void waitForRates() const
    {
        ASSERT_TRUE(QTest::qWaitFor([] { return !TfmQamMul::RatesPending(); }, 10000));
        QCoreApplication::processEvents();
    }

    // Declared before page, so it is destroyed after it: the page's address callables use the
    // device.
    FakeDevice device;
    // Guards entries, unreadable and passValue in the device's handlers, and the test-local state
    // some tests add to them.
    std::mutex mutex;
    std::vector<D4FMulTestEntry> entries;
    // Input numbers, from 1, whose entry request gets a reply too short to hold an entry. The
    // count still includes them.
    std::set<int> unreadable;
    int passValue = 0;
    // What the page proposed at each opening of the address dialog, before any answer was applied.
    std::vector<D4FMulTestEntry> asked;
    // Empty means the operator cancels the dialog; otherwise these values are written into it and
    // accepted.
    std::optional<D4FMulTestEntry> answer;
    std::unique_ptr<TfmQamMul> page;
};

// ---- Multiplex page ------------------------------------------------------------------------------

TEST_F(D4FMulPage, SetUpShowsTwelveChannelsUntilTheFirstRebuild)
{
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->childCount(), 12);
    setEntries({{0x0A000001, 1234, 1}, {0xEF010203, 5000, 0}});
    // The refresh replaces the twelve starting nodes with one per input the device reports. The
    // address word is shown byte by byte from the top: 0xEF010203 gives 239.1.2.3.
    page->btnRefreashInput->click();
    EXPECT_EQ(inputCaptions(), QStringList({QStringLiteral("10.0.0.1:1234"), QStringLiteral("239.1.2.3:5000")}));
    // The program requests of an input carry the output channel before the input number.
    EXPECT_EQ(sentWith(0x16), std::vector<QByteArray>({h({0x16, 1, 2, 1}), h({0x16, 1, 2, 2})}));
    // Two inputs plus the leading "Disable" entry make three, so an item's index equals the input
    // number it stands for.
    EXPECT_EQ(page->cbMap_num->count(), 3);
    EXPECT_EQ(page->cbMap_num->itemText(2), QStringLiteral("IP2"));
}

TEST_F(D4FMulPage, BatFlagIsSentOnlyByTheOperatorsClick)
{
    // The read sets the box to checked from code, and that must not count as an operator's change.
    // Only the later click sends, and since it clears the box the value sent is 0.
    device.echoWith(h({0x3F}), d4fMulBytes({1}));
    page->Refresh();
    EXPECT_TRUE(page->chkIs_bat_channel->isChecked());
    EXPECT_TRUE(sentWith(0x3E).empty());
    device.clearRequests();
    page->chkIs_bat_channel->click();
    EXPECT_EQ(sentWith(0x3E), std::vector<QByteArray>({h({0x3E, 1, 2, 0})}));
}

// The BAT flag and the input selection go back only to the output channel they were read from:
// before a read, or after rebinding, a press sends nothing, takes the flag's change back and says why.
TEST_F(D4FMulPage, BatFlagAndInputSelectionWaitForAReadOfThisOutputChannel)
{
    MessageBoxRecorder boxes;
    // Nothing has been read yet, so both presses are refused with a message each, which makes the
    // two boxes counted below. The flag is also put back, as a changed box would show a state the
    // device never got.
    page->chkIs_bat_channel->click();
    page->btnInputSelectSet->click();
    EXPECT_TRUE(sentWith(0x3E).empty());
    EXPECT_TRUE(sentWith(0x25).empty());
    EXPECT_FALSE(page->chkIs_bat_channel->isChecked());
    ASSERT_EQ(boxes.count(), 2);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    // An input selection record is a four-byte count followed by one byte per input: here two
    // inputs, the first selected.
    QByteArray record = d4fMulWord(2) + d4fMulBytes({1, 0});
    device.onPrefix(h({0x26}), [record](const QByteArray &r) { return std::vector<FakeDatagram>{{r + record}}; });
    page->btnInputSelectGet->click();
    ASSERT_EQ(page->lstInSelect->count(), 2);
    device.clearRequests();
    page->btnInputSelectSet->click();
    ASSERT_EQ(sentWith(0x25).size(), 1u);
    // The eleven bytes compared are the five of the request head, the count word and the two input
    // bytes. The request goes on after them, so only its beginning is checked here.
    EXPECT_EQ(sentWith(0x25).front().left(11), h({0x25, 1, 2}) + d4fMulWord(2) + d4fMulBytes({1, 0}));

    // The flag is read first, so that at ForgetKeptState both the flag and the selection have been
    // read. The refusals that follow can then come only from the forgetting and not from a read
    // that was never made.
    device.echoWith(h({0x3F}), d4fMulBytes({0}));
    page->Refresh();
    ForgetKeptState(page.get());
    EXPECT_EQ(page->lstInSelect->count(), 0);
    device.clearRequests();
    page->chkIs_bat_channel->click();
    page->btnInputSelectSet->click();
    EXPECT_TRUE(sentWith(0x3E).empty());
    EXPECT_TRUE(sentWith(0x25).empty());
}

// An input left as the read showed it goes back as read (only 1 shows checked: a 5 stays 5); only the
// inputs the operator clicked take 1 or 0.
TEST_F(D4FMulPage, InputsNotClickedGoBackAsRead)
{
    const QByteArray record = d4fMulWord(3) + d4fMulBytes({1, 5, 5});
    device.onPrefix(h({0x26}), [record](const QByteArray &r) { return std::vector<FakeDatagram>{{r + record}}; });
    page->btnInputSelectGet->click();
    ASSERT_EQ(page->lstInSelect->count(), 3);
    ASSERT_EQ(page->lstInSelect->item(1)->checkState(), Qt::Unchecked);
    device.clearRequests();
    page->btnInputSelectSet->click();
    ASSERT_EQ(sentWith(0x25).size(), 1u);
    // From offset 5, after the request head, come seven bytes: the count word and the three
    // inputs. The 5 at the unchecked rows must survive, since writing back the check state alone
    // would turn it into 0.
    EXPECT_EQ(sentWith(0x25).front().mid(5, 7), record);

    // Row 0 goes from 1 to 0 and row 2 from 5 to 1, while row 1 is left alone and keeps its 5.
    page->lstInSelect->item(0)->setCheckState(Qt::Unchecked);
    page->lstInSelect->item(2)->setCheckState(Qt::Checked);
    device.clearRequests();
    page->btnInputSelectSet->click();
    ASSERT_EQ(sentWith(0x25).size(), 1u);
    EXPECT_EQ(sentWith(0x25).front().mid(5, 7), d4fMulWord(3) + d4fMulBytes({0, 5, 1}));
}

// Variant controls and time-out are handed to the page as values, so the request log cleared at
// the start must still be empty at the end. The time-out field holds seconds and is parsed to
// milliseconds: 45 gives 45000.
TEST_F(D4FMulPage, VariantControlsAndTimeoutComeFromTheCardPageWithoutARequest)
{
    device.clearRequests();
    TQamMuxPage::TVariantControls shown;
    shown.tvct = true;
    shown.ipScrambled = false;
    shown.transparentIp = false;
    shown.outputStream2 = true;
    shown.nitTab = false;
    shown.scramblerTab = false;
    TQamMuxPage &mux = *page;
    mux.ShowVariantControls(shown);
    mux.ShowTimeout(QStringLiteral("45"));
    // isHidden reports a widget's own hidden state, whereas isVisible would also depend on whether
    // its parents are on screen.
    EXPECT_FALSE(page->btnTvct->isHidden());
    EXPECT_TRUE(page->chkIPScrambled->isHidden());
    EXPECT_TRUE(page->rbTransparentIP->isHidden());
    EXPECT_FALSE(page->edtScramblerOutputStream2->isHidden());
    EXPECT_FALSE(page->findChild<QLabel *>(QStringLiteral("lblOutputStream_Mbps"))->isHidden());
    EXPECT_FALSE(page->PageControl1->isTabVisible(page->PageControl1->indexOf(page->tabNit)));
    EXPECT_FALSE(page->PageControl1->isTabVisible(page->PageControl1->indexOf(page->tabScrambler)));
    EXPECT_TRUE(page->PageControl1->isTabVisible(page->PageControl1->indexOf(page->tabParams)));
    EXPECT_EQ(page->edtTimeout->text(), QStringLiteral("45"));
    EXPECT_EQ(page->parseTimeoutMs(), 45000);
    EXPECT_TRUE(device.requests().empty());
}

// The device's choice shows as its row; an input past the list shows no row (never "Disable").
TEST_F(D4FMulPage, PassThroughChoiceShowsTheDeviceAndSendsTheOperators)
{
    setEntries({{0x0A000001, 1, 0}, {0x0A000002, 2, 0}});
    // With two inputs the list has indexes 0 to 2. The 9 lies past it and must leave the box
    // without a choice: showing "Disable" would claim a setting the device does not have.
    for (const auto &[device_value, shown] : std::vector<std::pair<int, const char *>>{{2, "IP2"}, {0, "Disable"}, {9, ""}}) {
        passValue = device_value;
        page->btnRefreashInput->click();
        EXPECT_EQ(page->cbMap_num->currentText(), QString::fromLatin1(shown)) << device_value;
    }
    EXPECT_TRUE(sentWith(0x67).empty());
    // Setting the index from code does not emit activated, which Qt keeps for the user's choice,
    // so the test emits it by hand. The request carries the index chosen, here 0.
    page->cbMap_num->setCurrentIndex(0); // the operator picks "Disable"
    emit page->cbMap_num->activated(0);
    EXPECT_EQ(sentWith(0x67), std::vector<QByteArray>({h({0x67, 1, 2, 0})}));
}

// A pass-through choice and the time-out's exit write only over what the bound unit gave (the input
// list of this output channel, the time-out the panel read): after rebinding, or on another output
// channel, they send nothing and say why once; after B's own read, B's value goes.
TEST_F(D4FMulPage, PassThroughChoiceAndTimeoutWriteOnlyWhatTheBoundUnitGave)
{
    setEntries({{0x0A000001, 1, 0}, {0x0A000002, 2, 0}});
    TQamMuxPage &mux = *page;
    // One setting under test: how the page gets its value, how the operator writes it, and the
    // single request expected once the write is allowed.
    struct Row {
        const char *name;
        int command;
        std::function<void()> read, write;
        QByteArray sent;
    };
    // The two rows differ in scope: the pass-through request names card 1 and output channel 2,
    // while the time-out request has neither and carries 30 seconds as 30000 ms.
    const std::vector<Row> rows{
        {"pass-through input", 0x67, [&] { page->btnRefreashInput->click(); },
         [&] {
             page->cbMap_num->setCurrentIndex(1);
             emit page->cbMap_num->activated(1);
         },
         h({0x67, 1, 2, 1})},
        {"multiplex time-out", 0x32, [&] { mux.ShowTimeout(QStringLiteral("30")); },
         [&] { emit page->edtTimeout->editingFinished(); }, h({0x32}) + d4fMulWord(30000)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        row.read();                  // unit A
        // Drops what was read from the first unit while the widgets can still be operated. A write
        // now has no read behind it and must end in one message and no request.
        ForgetKeptState(page.get()); // bound to unit B, not read yet
        MessageBoxRecorder boxes;
        device.clearRequests();
        row.write();
        EXPECT_TRUE(sentWith(row.command).empty());
        EXPECT_EQ(boxes.count(), 1);
        row.read(); // B's own
        device.clearRequests();
        row.write();
        EXPECT_EQ(sentWith(row.command), std::vector<QByteArray>{row.sent});
    }
    // The list of output channel 2 says nothing of output channel 3.
    EXPECT_EQ(page->edtTimeout->text(), QStringLiteral("30"));
    // Forgetting also resets the time-out field, from the 30 last shown to 60, so the old unit's
    // value is not left standing as if it were the new one's.
    ForgetKeptState(page.get());
    EXPECT_EQ(page->edtTimeout->text(), QStringLiteral("60"));
    page->btnRefreashInput->click();
    // The input list just read belongs to output channel 2. Moving to channel 3 without another
    // read makes it stale, so the choice is refused although the unit itself has not changed.
    page->SetOutCh(3);
    device.clearRequests();
    MessageBoxRecorder boxes;
    emit page->cbMap_num->activated(0);
    EXPECT_TRUE(sentWith(0x67).empty());
    EXPECT_EQ(boxes.count(), 1);
}

// Set needs an earlier read of the block and the five settings, so all are scripted and GetParams
// runs first. An unreadable bit rate must then stop Set before its first request, as a later stop
// would leave the device with half of the parameters written.
TEST_F(D4FMulPage, ParametersSetParsesTheBitRateBeforeSendingAnything)
{
    device.echoWith(h({0x0B}), QByteArray(24, '\0')); // the block Set starts from
    // The five output settings the Set writes back, read from this output channel.
    for (int command : {0x2F, 0x68, 0x52})
        device.echoWith(h({command}), d4fMulBytes({0}));
    device.echoWith(h({0x36}), d4fMulWord(0));
    device.reply(h({0x3C}), h({0x3C, 0}));
    page->GetParams();
    device.clearRequests();
    MessageBoxRecorder boxes;
    page->edtScramblerOutputStream2->setText(QStringLiteral("x"));
    page->btnSetParams->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    // The field is in Mbps and the device takes thousandths. The fourth decimal is cut and not
    // rounded: 12.3456 goes out as 12345, where rounding would give 12346.
    page->edtScramblerOutputStream2->setText(QStringLiteral("12.3456"));
    page->chkIPScrambled->setChecked(true);
    page->rbATSCC->setChecked(true);
    page->btnSetParams->click();
    EXPECT_EQ(sentWith(0x37), std::vector<QByteArray>({h({0x37, 1, 2}) + d4fMulWord(12345)}));
    EXPECT_EQ(sentWith(0x2E), std::vector<QByteArray>({h({0x2E, 1, 2, 1})}));
    // The VCT kind request carries no card or channel, only the kind: 0 for cable here, and 1 for
    // the other button in the next test.
    EXPECT_EQ(sentWith(0x3D), std::vector<QByteArray>({h({0x3D, 0})}));
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_FALSE(sent.empty());
    // The parameter block, command 0x0F, goes out ahead of the separate output settings.
    EXPECT_EQ(quint8(sent.front()[2]), 0x0F);
}

// The output settings' switches left as the read showed them send the words read (5 shows on and
// stays 5; a VCT kind of 3 shows cable and stays 3); a switch the operator moved sends 1 or 0.
TEST_F(D4FMulPage, ParametersSetSendsTheSwitchesNotMovedAsRead)
{
    device.echoWith(h({0x0B}), QByteArray(24, '\0'));
    for (int command : {0x2F, 0x68, 0x52})
        device.echoWith(h({command}), d4fMulBytes({5}));
    device.echoWith(h({0x36}), d4fMulWord(38500));
    device.reply(h({0x3C}), h({0x3C, 3}));
    page->GetParams();
    ASSERT_TRUE(page->chkFilterNullPkt->isChecked());
    ASSERT_TRUE(page->rbATSCC->isChecked());
    device.clearRequests();
    page->btnSetParams->click();
    EXPECT_EQ(sentWith(0x2E), std::vector<QByteArray>({h({0x2E, 1, 2, 5})}));
    EXPECT_EQ(sentWith(0x69), std::vector<QByteArray>({h({0x69, 1, 2, 5})}));
    EXPECT_EQ(sentWith(0x53), std::vector<QByteArray>({h({0x53, 1, 2, 5})}));
    EXPECT_EQ(sentWith(0x3D), std::vector<QByteArray>({h({0x3D, 3})}));

    // Two switches are moved and one is left alone. The moved ones send plain values, 0 for the
    // cleared filter and 1 for the VCT kind, and the untouched IP scrambling still sends the 5 it
    // was read with.
    page->chkFilterNullPkt->setChecked(false);
    page->rbATSC_T->setChecked(true);
    device.clearRequests();
    page->btnSetParams->click();
    EXPECT_EQ(sentWith(0x53), std::vector<QByteArray>({h({0x53, 1, 2, 0})}));
    EXPECT_EQ(sentWith(0x3D), std::vector<QByteArray>({h({0x3D, 1})}));
    EXPECT_EQ(sentWith(0x2E), std::vector<QByteArray>({h({0x2E, 1, 2, 5})}));
}

// Each setting is judged by its own reply. 0x36, 0x68 and 0x3C bring values and replace what is
// shown. 0x2F is refused with four 0xFF bytes, and 0x52 gets only the fixture's bare echo, so
// those two boxes keep the state set beforehand.
TEST_F(D4FMulPage, ParametersGetShowsWhatCameAndKeepsWhatDidNot)
{
    device.echoWith(h({0x36}), d4fMulWord(38500));
    device.echoWith(h({0x68}), d4fMulBytes({1}));
    device.reply(h({0x3C}), h({0x3C, 1}));
    device.reply(h({0x2F}), d4fMulBytes({0xFF, 0xFF, 0xFF, 0xFF}));
    page->chkIPScrambled->setChecked(true);
    page->chkFilterNullPkt->setChecked(true);
    page->rbATSCC->setChecked(true);
    page->btnGetParams->click();
    // 38500 is shown in Mbps without trailing zeros.
    EXPECT_EQ(page->edtScramblerOutputStream2->text(), QStringLiteral("38.5"));
    EXPECT_TRUE(page->chkPCR_Correction->isChecked());
    EXPECT_TRUE(page->rbATSC_T->isChecked());
    EXPECT_TRUE(page->chkIPScrambled->isChecked()); // refused
    EXPECT_TRUE(page->chkFilterNullPkt->isChecked()); // only echoed
}

TEST_F(D4FMulPage, TimeoutIsSentWhenLeftNotByParse)
{
    page->edtTimeout->clear();
    // Real key presses mark the text as the operator's own entry, which may be sent without an
    // earlier read. The field is never left in this test, so editingFinished is emitted by hand. 7
    // seconds go out as 7000 ms.
    QTest::keyClicks(page->edtTimeout, QStringLiteral("7")); // typed for the unit bound now
    emit page->edtTimeout->editingFinished();
    EXPECT_EQ(sentWith(0x32), std::vector<QByteArray>({h({0x32}) + d4fMulWord(7000)}));
    setEntries({{0x0A000001, 1, 0}});
    page->btnRefreashInput->click();
    // Parse works on the selected input, so one has to be current; its position becomes the last
    // byte of the request.
    page->TreeView1->setCurrentItem(root()->child(0));
    device.clearRequests();
    page->btnParse->click();
    EXPECT_EQ(sentWith(0x15), std::vector<QByteArray>({h({0x15, 1, 2, 1})}));
    EXPECT_TRUE(sentWith(0x32).empty());
}

// The tree has not been refreshed and still shows its twelve starting channels, so three requests
// prove that the number comes from the device's list and not from the nodes on screen.
TEST_F(D4FMulPage, PassThroughGetReadsEveryIpInputOfTheChannel)
{
    setEntries({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    page->GetPassThrough();
    EXPECT_EQ(sentWith(0x10), std::vector<QByteArray>({h({0x10, 1, 2, 1}), h({0x10, 1, 2, 2}), h({0x10, 1, 2, 3})}));
}

// ---- IP input tree -------------------------------------------------------------------------------

TEST_F(D4FMulPage, WithoutInputsAddProposesAnEmptyMulticastEntryAndCancelSendsNothing)
{
    // With an empty device list the tree loses its twelve starting nodes and the pass-through box
    // keeps only "Disable". Add then has no last entry to build on and proposes address 0 and port
    // 0.
    page->btnRefreashInput->click();
    EXPECT_EQ(root()->childCount(), 0);
    ASSERT_EQ(page->cbMap_num->count(), 1);
    EXPECT_EQ(page->cbMap_num->itemText(0), QStringLiteral("Disable"));
    device.clearRequests();
    page->btnAddIpAndPort->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].address, 0u);
    EXPECT_EQ(asked[0].port, 0u);
    EXPECT_EQ(asked[0].multicast, 1);
    EXPECT_TRUE(sentWith(0x27).empty());
    EXPECT_EQ(sentWith(0x2B).size(), 1u); // rebuilt all the same
}

// The proposal is taken from the last entry: same address, port 2000 plus 1. Multicast is offered
// as 1 although that entry has 0, so it is not copied. Only the operator's answer is sent, as
// address, port and flag.
TEST_F(D4FMulPage, AddProposesThePortAboveTheLastAndSendsTheAnswer)
{
    setEntries({{0x0A000001, 1000, 0}, {0x0A000002, 2000, 0}});
    page->btnRefreashInput->click();
    answer = D4FMulTestEntry{0xC0A80105, 4321, 0};
    device.clearRequests();
    page->btnAddIpAndPort->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].address, 0x0A000002u);
    EXPECT_EQ(asked[0].port, 2001u);
    EXPECT_EQ(asked[0].multicast, 1);
    EXPECT_EQ(sentWith(0x27), std::vector<QByteArray>({h({0x27, 1, 2}) + d4fMulWord(0xC0A80105) + d4fMulWord(4321) + '\0'}));
}

// The request names the entry by its old address and port and then gives the new address, port and
// multicast flag. The old values must therefore be known before anything can be sent.
TEST_F(D4FMulPage, ModifySendsOldAndNewOnlyForAnEntryItCouldRead)
{
    setEntries({{0x0A000001, 1000, 1}, {0x0A000002, 2000, 0}});
    page->btnRefreashInput->click();
    answer = D4FMulTestEntry{0x0A000009, 9, 1};
    page->TreeView1->setCurrentItem(root()->child(1));
    ASSERT_TRUE(page->btnModifIp->isEnabled());
    device.clearRequests();
    page->btnModifIp->click();
    EXPECT_EQ(sentWith(0x28), std::vector<QByteArray>({h({0x28, 1, 2}) + d4fMulWord(0x0A000002) + d4fMulWord(2000)
                                                       + d4fMulWord(0x0A000009) + d4fMulWord(9) + '\1'}));

    {
        std::lock_guard lock(mutex);
        // The input stays in the tree but its entry no longer comes when Modify asks for it.
        // Modify must then neither open the dialog nor send, and only reads the list anew.
        unreadable.insert(1);
    }
    page->TreeView1->setCurrentItem(root()->child(0));
    asked.clear();
    device.clearRequests();
    page->btnModifIp->click();
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(sentWith(0x28).empty());
    EXPECT_EQ(sentWith(0x2B).size(), 1u);
}

// Tree rows count from 0 and positions on the device from 1, so child 2 is deleted as 3. The
// delete has to go out before the count is read, or the rebuilt tree would still hold the removed
// input.
TEST_F(D4FMulPage, DeleteSendsThePositionAndRebuilds)
{
    setEntries({{1, 1, 0}, {2, 2, 0}, {3, 3, 0}});
    page->btnRefreashInput->click();
    page->TreeView1->setCurrentItem(root()->child(2));
    device.clearRequests();
    page->btnDelIp->click();
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], h({0x29, 1, 2, 3}));
    EXPECT_EQ(sent[1], h({0x2B, 1, 2}));
}

TEST_F(D4FMulPage, ProgramNodesOfferOnlyAdd)
{
    setEntries({{0x0A000001, 1, 0}});
    // One program under the input.
    device.onPrefix(h({0x16}), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r + '\1'}}; });
    // A program record is 328 bytes after the echoed request. All zeros are enough here, as the
    // test needs only a node under the input.
    device.onPrefix(h({0x17}), [](const QByteArray &r) { return std::vector<FakeDatagram>{{r + QByteArray(328, '\0')}}; });
    page->btnRefreashInput->click();
    ASSERT_EQ(root()->child(0)->childCount(), 1);
    QTreeWidgetItem *program = root()->child(0)->child(0);
    // A program node has no input position. The -1 tells it apart from an input, and Modify and
    // Delete are disabled for it.
    EXPECT_EQ(TfmQamMul::IpInputPosition(program), -1);
    page->TreeView1->setCurrentItem(program);
    EXPECT_FALSE(page->btnDelIp->isEnabled());
    EXPECT_FALSE(page->btnModifIp->isEnabled());
    // The menu is asked for at the same point with a program and then with an input selected. The
    // different entries show that it follows the current item and not the place clicked.
    emit page->TreeView1->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(page->muiAddIpAndPort->isVisible());
    EXPECT_FALSE(page->muiModifIp->isVisible());
    EXPECT_FALSE(page->muiDel->isVisible());
    page->PopupMenu2->close();

    page->TreeView1->setCurrentItem(root()->child(0));
    emit page->TreeView1->customContextMenuRequested(QPoint(2, 2));
    EXPECT_TRUE(page->muiDel->isVisible());
    page->PopupMenu2->close();
}

// A read that did not come replaces nothing: the input selection keeps its rows (a Set would
// otherwise write an empty selection), the input tree its inputs.
TEST_F(D4FMulPage, AFailedReadKeepsTheInputSelectionAndTheInputs)
{
    // 40 inputs, of which the first 32 are selected, so row 31 is the last checked one and shows
    // whether the whole selection survived.
    QByteArray record = d4fMulWord(40);
    for (int i = 0; i < 40; ++i)
        record.append(char(i < 32 ? 1 : 0));
    device.onPrefix(h({0x26}), [record](const QByteArray &r) { return std::vector<FakeDatagram>{{r + record}}; });
    page->btnInputSelectGet->click();
    ASSERT_EQ(page->lstInSelect->count(), 40);
    // From here on the device leaves this request unanswered, so the second Get fails and the rows
    // of the first must stay.
    device.silence(h({0x26}));
    page->btnInputSelectGet->click();
    EXPECT_EQ(page->lstInSelect->count(), 40);
    EXPECT_EQ(page->lstInSelect->item(31)->checkState(), Qt::Checked);

    setEntries({{0x0A000001, 1234, 1}, {0xEF010203, 5000, 0}});
    page->btnRefreashInput->click();
    const QStringList shown = inputCaptions();
    ASSERT_EQ(shown.size(), 2);
    device.silence(h({0x2B}));
    page->btnRefreashInput->click();
    EXPECT_EQ(inputCaptions(), shown);
}

// Refresh Input replaces an input's programs only with a list read whole: an input whose count or
// one of whose records did not come keeps its programs and its caption; an input past a count that
// came is gone.
TEST_F(D4FMulPage, RefreshInputKeepsTheProgramsOfAnInputThatDidNotAnswer)
{
    setEntries({{0x0A000001, 1, 0}, {0x0A000002, 2, 0}, {0x0A000003, 3, 0}});
    // Holds whole requests, not commands, so that one input or one record can fail while the
    // others answer.
    std::set<QByteArray> silent; // program requests left unanswered
    const auto silentOr = [&](const QByteArray &r, const QByteArray &tail) {
        std::lock_guard lock(mutex);
        return silent.count(r) ? std::vector<FakeDatagram>{} : std::vector<FakeDatagram>{{r + tail}};
    };
    // Every input reports two programs, and each program's record is then asked for on its own.
    device.onPrefix(h({0x16}), [&](const QByteArray &r) { return silentOr(r, QByteArray(1, '\2')); });
    device.onPrefix(h({0x17}), [&](const QByteArray &r) { return silentOr(r, QByteArray(328, '\0')); });
    const auto programs = [this] {
        std::vector<int> counts;
        for (int i = 0; i < root()->childCount(); ++i)
            counts.push_back(root()->child(i)->childCount());
        return counts;
    };
    page->btnRefreashInput->click();
    ASSERT_EQ(programs(), (std::vector<int>{2, 2, 2}));
    const QStringList captions = inputCaptions();

    {
        std::lock_guard lock(mutex);
        // Input 2 fails at its count and input 3 only at its second record, after its first one
        // came. The entry of input 2 is made unreadable too, so its caption also has to come from
        // the earlier read.
        silent = {h({0x16, 1, 2, 2}), h({0x17, 1, 2, 3, 2})}; // input 2's count, input 3's second record
        unreadable = {2};
    }
    page->btnRefreashInput->click();
    EXPECT_EQ(programs(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(inputCaptions(), captions);

    // The failures stay in force, so input 2 still keeps its old programs. Input 3 lies past the
    // new count of 2, which did come, and is removed instead of kept.
    setEntries({{0x0A000001, 1, 0}, {0x0A000002, 2, 0}});
    page->btnRefreashInput->click();
    EXPECT_EQ(programs(), (std::vector<int>{2, 2}));
    EXPECT_EQ(inputCaptions(), captions.mid(0, 2));

    // Bound to another device, the inputs of this one go with their programs.
    ForgetKeptState(page.get());
    EXPECT_EQ(root()->childCount(), 0);
    // The handlers refer to locals of this test, and the device outlives the test body, so they
    // are removed before those locals go.
    device.clearScript();
}

// Refresh Input reads the count, the pass-through choice and input after input its entry and its
// programs, each waiting for its answer: a job with the progress form, whose Cancel ends it at once:
// nothing more is sent, an entry read before the Cancel is not taken, and the Cancel is told once.
TEST_F(D4FMulPage, RefreshInputIsAJobThatCancelEnds)
{
    setEntries({{0x0A000001, 1, 0}, {0x0A000002, 2, 0}, {0x0A000003, 3, 0}});
    page->btnRefreashInput->click();
    const QStringList captions = inputCaptions();
    ASSERT_EQ(captions.size(), 3);

    // New addresses on the device make it visible whether the cancelled job took anything: an
    // accepted entry would change its caption from 10.0.0.x to 11.0.0.x.
    setEntries({{0x0B000001, 1, 0}, {0x0B000002, 2, 0}, {0x0B000003, 3, 0}});
    orvik::test::ExchangeFailureRecorder told;
    const orvik::test::QamShowsUnit host(device, page.get());
    device.clearRequests();
    orvik::test::JobCancelled seen;
    {
        // The job is caught while it waits for input 2's program count, by which time input 1 has
        // been read. Cancel is pressed once the request is really being held, which keeps the test
        // independent of timing. The scope ends the silence before the checks.
        const orvik::test::HeldSilence held(device, h({0x16, 1, 2, 2})); // input 2's program count
        seen = orvik::test::PressAndCancelTheJob(device, [&] { page->btnRefreashInput->click(); }, {},
                                                 [&held] { return held.holding(); });
    }
    orvik::test::ExpectCancelToldOnce(seen, device, told.rows, orvik::test::ReadJobCancelText());
    for (const QByteArray &r : sentWith(0x2A))
        EXPECT_NE(quint8(r[5]), 3) << "input 3's entry is not asked";
    EXPECT_EQ(inputCaptions(), captions) << "input 1's new entry is not taken";
}

TEST_F(D4FMulPage, AtMostThirtyTwoInputsAreSelected)
{
    // The device keeps what it was sent.
    auto record = std::make_shared<QByteArray>(d4fMulWord(40));
    for (int i = 0; i < 40; ++i)
        record->append(char(i < 32 ? 1 : 0));
    device.onPrefix(h({0x26}), [record](const QByteArray &r) { return std::vector<FakeDatagram>{{r + *record}}; });
    device.onPrefix(h({0x25}), [record](const QByteArray &r) {
        *record = r.mid(5);
        return std::vector<FakeDatagram>{{r.left(5)}};
    });
    page->btnInputSelectGet->click();
    ASSERT_EQ(page->lstInSelect->count(), 40);
    // Rows are labelled from 1 with two digits, so row 5 is IN06.
    EXPECT_EQ(page->lstInSelect->item(5)->text(), QStringLiteral("IN06"));
    // With 32 inputs already selected, a 33rd is unchecked again at once. Clearing row 0 below
    // makes room, and the same row is then accepted.
    page->lstInSelect->item(35)->setCheckState(Qt::Checked);
    EXPECT_EQ(page->lstInSelect->item(35)->checkState(), Qt::Unchecked);

    page->lstInSelect->item(0)->setCheckState(Qt::Unchecked);
    page->lstInSelect->item(35)->setCheckState(Qt::Checked);
    device.clearRequests();
    page->btnInputSelectSet->click();
    const std::vector<QByteArray> sets = sentWith(0x25);
    ASSERT_EQ(sets.size(), 1u);
    // The request has a fixed size: 516 bytes follow the head although 40 inputs fill only 44 of
    // them.
    ASSERT_EQ(sets[0].size(), 5 + 516);
    EXPECT_EQ(sets[0].mid(5, 4), d4fMulWord(40));
    EXPECT_EQ(sets[0][5 + 4 + 0], '\0');
    EXPECT_EQ(sets[0][5 + 4 + 35], '\1');
    // The tree then shows the selection.
    ASSERT_EQ(root()->childCount(), 32);
    // Channels are numbered along the selected inputs. IN01 was cleared, so the first channel is
    // IN02.
    EXPECT_EQ(root()->child(0)->text(0), QStringLiteral("CH1  ( IN02 )"));
}

TEST_F(D4FMulPage, RateRefreshStopsAtTheFirstFailedReadThenShowsEveryRate)
{
    setEntries({{0x0A000001, 1234, 0}, {0x0A000002, 1235, 0}});
    page->btnRefreashInput->click();
    const QStringList built = inputCaptions();
    const QString rootCaption = root()->text(0);
    std::atomic<bool> secondAnswers{false};
    // Command 0x2D comes in two lengths: five bytes ask for a whole block of status records, six
    // bytes name a single input.
    device.onPrefix(h({0x2D}), [&secondAnswers](const QByteArray &r) {
        if (r.size() == 5) { // the card's status blocks: the record of output channel 2 overflows
            QByteArray records(448, '\0');
            // Records are 28 bytes long, so output channel 2 has the second one, at offset 28. A
            // nonzero byte 11 in it is the overflow that turns the lamp red.
            if (quint8(r[4]) == 1)
                records[28 + 11] = 1;
            return std::vector<FakeDatagram>{{r + records}};
        }
        const int entry = quint8(r[5]);
        // Until the flag is set, input 2 gets a reply cut to three bytes, which counts as a failed
        // read.
        if (entry == 2 && !secondAnswers)
            return std::vector<FakeDatagram>{{r.left(3)}};
        QByteArray status(28, '\0');
        // The current rate is at offset 16 and the highest one at offset 20, in thousandths of a
        // Mbps. Input 1 gives 1500 and 2000, shown as 1.50/ 2.00, and input 2 gives 3000, shown as
        // 3.00.
        qToBigEndian<quint32>(entry * 1500, status.data() + 16);
        qToBigEndian<quint32>(2000, status.data() + 20);
        return std::vector<FakeDatagram>{{r + status}};
    });
    device.echoWith(h({0x22}), QByteArray(8, '\0') + d4fMulWord(12345) + QByteArray(20, '\0'));

    page->RefreshStatus();
    waitForRates();
    // Input 1's rate did arrive, yet no caption changes: the rates are shown together or not at
    // all. The reading also ends there, so the total, command 0x22, is never asked. The lamp has
    // its own request and is updated all the same.
    EXPECT_EQ(inputCaptions(), built);
    EXPECT_EQ(root()->text(0), rootCaption);
    EXPECT_EQ(page->lblOutTotal->text(), QStringLiteral("Total "));
    EXPECT_TRUE(sentWith(0x22).empty());
    EXPECT_EQ(page->shpOverflow->brushColor(), LampQColor(LampColour::Red));

    secondAnswers = true;
    page->RefreshStatus();
    waitForRates();
    EXPECT_EQ(inputCaptions(), QStringList({QStringLiteral("IP01 10.0.0.1:1234    1.50/ 2.00Mbps"),
                                             QStringLiteral("IP02 10.0.0.2:1235    3.00/ 2.00Mbps")}));
    // The root shows the sums of its inputs: 1.50 + 3.00 = 4.50 and 2.00 + 2.00 = 4.00. The total
    // label cuts 12345 to whole Mbps, 12.
    EXPECT_TRUE(root()->text(0).endsWith(QStringLiteral(" 4.50/ 4.00Mbps")));
    EXPECT_EQ(page->lblOutTotal->text(), QStringLiteral("Total:0 And 12 Mbps"));
}

// ---- Virtual channel tables ----------------------------------------------------------------------

TEST_F(D4FMulPage, EmptyTableTakesNewRowsAndKeepsTheBytesItDoesNotShow)
{
    // The table has a 16-byte head with the row count at offset 2, and the first row starts at
    // offset 16. The values planted at offsets 4 and 23 have no cell in the dialog, so they show
    // whether a Set starts from the table received or from an empty one.
    QByteArray table(1040, '\0');
    qToBigEndian<quint32>(0xDEADBEEF, table.data() + 4);
    table[16 + 7] = char(0x5A); // beyond the count: goes back as received too
    device.echoWith(h({0x38}), table);
    bool opened = false;
    // Registered before the click, because the modal dialog keeps the click from returning until
    // it is closed. The ASSERT inside leaves only the lambda, so opened carries the result out to
    // the test.
    WhenModal<Tfrm_USA>([&opened](Tfrm_USA *dialog) {
        opened = dialog != nullptr;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("TVCT"));
        // A table without rows still offers one blank line to type into.
        EXPECT_EQ(dialog->sgDevNameManage->rowCount(), 1);
        const char *cells[] = {"0x21", "NEWS", "7", "1", "99"};
        for (int c = 0; c < 5; ++c)
            dialog->sgDevNameManage->setItem(0, c, new QTableWidgetItem(QString::fromLatin1(cells[c])));
        dialog->OKBtn->click();
    });
    page->btnTvct->click();
    ASSERT_TRUE(opened);
    const std::vector<QByteArray> sets = sentWith(0x39);
    ASSERT_EQ(sets.size(), 1u);
    const QByteArray sent = sets[0];
    ASSERT_EQ(sent.size(), 5 + 1040);
    EXPECT_EQ(sent.left(5), h({0x39, 1, 2}));
    EXPECT_EQ(sent.mid(5 + 2, 2), d4fMulBytes({0, 1}));
    EXPECT_EQ(sent.mid(5 + 4, 4), d4fMulWord(0xDEADBEEF));
    // The name fills seven bytes padded with zeros. The length is given explicitly, since the
    // literal would otherwise end at its first zero.
    EXPECT_EQ(sent.mid(5 + 16, 7), QByteArray("NEWS\0\0\0", 7));
    EXPECT_EQ(quint8(sent[5 + 16 + 7]), 0x5A);
    // Four 16-bit numbers follow the name, in another order than the cells: third, fourth, first
    // and fifth cell, so 7, 1, 0x21, 99.
    EXPECT_EQ(sent.mid(5 + 16 + 8, 8), d4fMulBytes({0, 7, 0, 1, 0, 0x21, 0, 99}));
}

// The cable table uses its own pair of commands, 0x40 to read and 0x41 to write. An all-zero table
// is a valid empty one, so the dialog opens, and Cancel must send no write.
TEST_F(D4FMulPage, CancelSendsNothingAndAFailedReadOpensNothing)
{
    MessageBoxRecorder boxes;
    device.echoWith(h({0x40}), QByteArray(1040, '\0'));
    bool opened = false;
    WhenModal<Tfrm_USA>([&opened](Tfrm_USA *dialog) {
        opened = dialog != nullptr;
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("CVCT"));
        dialog->CancelBtn->click();
    });
    page->btnCvct->click();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(sentWith(0x41).empty());

    // Four 0xFF bytes are a refusal, not a table. It is told in one message, and nothing is
    // written, as a write would have no received table to start from.
    device.reply(h({0x38}), d4fMulBytes({0xFF, 0xFF, 0xFF, 0xFF}));
    page->btnTvct->click();
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_TRUE(sentWith(0x39).empty());
}

} // namespace
