#include "editors/programs/about_box13.h"
#include "editors/programs/modal_helper.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_test_support.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::programs::Press;
using orvik::test::programs::WhenModal;

namespace {

QByteArray mulBytes(std::initializer_list<int> values)
{
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A program record on the wire: source input, service type and number, PMT and PCR PIDs, a name
// and `streams` video streams.
QByteArray mulRecord(quint32 source, quint32 number, const QByteArray &name, int streams = 1)
{
    QByteArray r = QamWords({source, 0, (1u << 16) | number, 0x100 + number, 0x101 + number});
    r += name.leftJustified(32, '\0', true);
    r += QByteArray("Svc").leftJustified(32, '\0');
    r += QamWords({quint32(streams)});
    for (int s = 0; s < streams; ++s)
        r += QamWords({0x200u + quint32(s), 2});
    return r.leftJustified(TMuxPrgRecord::kSize, '\0');
}

class QamMulPage : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        // Anything not scripted is echoed with nothing after it: counts of 0, no map.
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{{request}};
        });
        page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(0x91));
        page->InitUI(nullptr);
        page->SetAddress({[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->SetCard(2);
        page->SetOutCh(3);
    }

    QByteArray h(std::initializer_list<int> tail) const { return mulBytes({0x47, 0x91}) + mulBytes(tail); }
    // The output channel 3 of card 2 holds these records.
    void outputs(const std::vector<QByteArray> &records)
    {
        device.echoWith(h({0x13, 2, 3}), mulBytes({int(records.size())}));
        for (size_t i = 0; i < records.size(); ++i)
            device.echoWith(h({0x14, 2, 3, int(i) + 1}), records[i]);
    }
    void inputs(int input, const std::vector<QByteArray> &records)
    {
        device.echoWith(h({0x16, 2, input}), mulBytes({int(records.size())}));
        for (size_t i = 0; i < records.size(); ++i)
            device.echoWith(h({0x17, 2, input, int(i) + 1}), records[i]);
    }
    std::vector<QByteArray> sentWith(int command) const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.size() > 2 && quint8(r[2]) == command)
                found.push_back(r);
        return found;
    }
    QTreeWidgetItem *channel(int n) const { return page->TreeView1->topLevelItem(0)->child(n - 1); }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmQamMul> page;
};

TEST_F(QamMulPage, SetUpBuildsTheInputChannelsOfItsType)
{
    EXPECT_EQ(page->TreeView1->topLevelItem(0)->text(0), QStringLiteral("Input Program Information"));
    EXPECT_EQ(page->TreeView1->topLevelItem(0)->childCount(), 12);
    EXPECT_EQ(channel(12)->text(0), QStringLiteral("CH12"));
    TfmQamMul d4d(nullptr, QamMulProfile(0x4D));
    d4d.InitUI(nullptr);
    EXPECT_EQ(d4d.TreeView1->topLevelItem(0)->childCount(), 8);
    EXPECT_EQ(device.requestCount(), 0u);
}

// Refresh reads the switch, the output channel, then every input; names, sources and maps show in
// the captions, and showing the switch sends nothing.
TEST_F(QamMulPage, RefreshShowsBothTreesAndTheSwitchWithoutWritingIt)
{
    device.echoWith(h({0x23, 2, 3}), mulBytes({1}));
    outputs({mulRecord(2, 42, "News"), mulRecord(0, 7, QByteArray(32, 'L'))});
    inputs(1, {mulRecord(0, 5, "Sport"), mulRecord(0, 6, "Film")});
    QByteArray map = QamWords({2, 3, 4});
    device.reply(h({0x99, 2, 1, 1}), h({0x99, 2, 1, 1}) + map);
    page->Refresh();

    std::vector<int> commands;
    for (const QByteArray &r : device.requests())
        commands.push_back(quint8(r[2]));
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 4), (std::vector<int>{0x23, 0x13, 0x14, 0x14}));
    EXPECT_EQ(commands[4], 0x16);
    EXPECT_EQ(sentWith(0x16).size(), 12u);
    EXPECT_TRUE(sentWith(0x24).empty());
    EXPECT_TRUE(page->rbPidMap->isChecked());

    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0), QStringLiteral("Program 42 News <-3"));
    // A 32-character name stored without a terminator shows whole.
    EXPECT_EQ(page->tvOut->topLevelItem(1)->text(0), QStringLiteral("Program 7 ") + QString(32, u'L') + QStringLiteral(" <-1"));
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total:2"));
    ASSERT_EQ(channel(1)->childCount(), 2);
    EXPECT_EQ(channel(1)->child(0)->text(0), QStringLiteral("Program 5 Sport ->3,4"));
    EXPECT_EQ(channel(1)->child(1)->text(0), QStringLiteral("Program 6 Film")); // in no output
    EXPECT_EQ(channel(1)->child(0)->child(0)->text(0), QStringLiteral("service type: 0x0001"));

    // Choosing the option already checked sends nothing; the other one sends the switch once.
    device.clearRequests();
    page->rbPidMap->click();
    EXPECT_EQ(device.requestCount(), 0u);
    page->rbPidNotMap->click();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), h({0x24, 2, 3, 0}));
}

// A program list that did not come whole (its count or any record unanswered) keeps what the tree
// showed; rebinding empties both trees.
// Refresh Input reads input after input, each list and map waiting for its answer: a job with the
// progress form, whose Cancel ends it at once: nothing more is sent, a list read before the Cancel
// is not taken, and the Cancel is told once.
TEST_F(QamMulPage, RefreshInputIsAJobThatCancelEnds)
{
    inputs(1, {mulRecord(0, 5, "Sport")});
    orvik::test::ExchangeFailureRecorder told;
    const orvik::test::QamShowsUnit host(device, page.get());
    orvik::test::JobCancelled seen;
    {
        const orvik::test::HeldSilence held(device, h({0x16, 2, 2}));
        seen = orvik::test::PressAndCancelTheJob(device, [&] { page->btnRefreashInput->click(); }, {},
                                                 [&held] { return held.holding(); });
    }
    orvik::test::ExpectCancelToldOnce(seen, device, told.rows, orvik::test::ReadJobCancelText());
    const std::vector<QByteArray> sent = device.requests();
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [&](const QByteArray &r) { return r.startsWith(h({0x16, 2, 3})); }));
    EXPECT_EQ(channel(1)->childCount(), 0) << "input 1's list is not taken";
}

TEST_F(QamMulPage, AListReadInPartKeepsTheProgramsShown)
{
    outputs({mulRecord(2, 42, "News"), mulRecord(0, 7, "Film")});
    inputs(1, {mulRecord(0, 5, "Sport")});
    page->Refresh();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    ASSERT_EQ(channel(1)->childCount(), 1);

    device.clearScript();
    device.onPrefix(QByteArray("G", 1), [](const QByteArray &request) { return std::vector<orvik::test::FakeDatagram>{{request}}; });
    device.echoWith(h({0x13, 2, 3}), mulBytes({2}));
    device.echoWith(h({0x14, 2, 3, 1}), mulRecord(2, 43, "Other"));
    device.silence(h({0x14, 2, 3, 2}));
    device.silence(h({0x16, 2, 1}));
    page->Refresh();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0), QStringLiteral("Program 42 News <-3"));
    ASSERT_EQ(channel(1)->childCount(), 1);
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total:2"));

    ForgetKeptState(page.get());
    EXPECT_EQ(page->tvOut->topLevelItemCount(), 0);
    EXPECT_EQ(channel(1)->childCount(), 0);
    EXPECT_EQ(page->TreeView1->topLevelItem(0)->childCount(), 12);
}

// A count reply of only the echo, or a record shorter than its layout, is a short reply: the list
// keeps what it showed (never emptied, never padded with zeros), and a Modify afterwards sends the
// record as it was read.
TEST_F(QamMulPage, AShortCountOrRecordKeepsTheListAModifyWritesBack)
{
    outputs({mulRecord(2, 42, "News"), mulRecord(0, 7, "Film")});
    inputs(1, {mulRecord(0, 5, "Sport")});
    page->Refresh();
    ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
    ASSERT_EQ(channel(1)->childCount(), 1);

    struct Case {
        const char *name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"echo-only counts",
         [&] {
             device.echoWith(h({0x13, 2, 3}), QByteArray());
             device.echoWith(h({0x16, 2, 1}), QByteArray());
         }},
        {"short records",
         [&] {
             outputs({mulRecord(2, 43, "Other"), mulRecord(0, 8, "Cut").left(100)});
             inputs(1, {mulRecord(0, 6, "Cut").left(TMuxPrgRecord::kSize - 1)});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        device.onPrefix(QByteArray("G", 1), [](const QByteArray &request) { return std::vector<orvik::test::FakeDatagram>{{request}}; });
        c.arrange();
        page->Refresh();
        ASSERT_EQ(page->tvOut->topLevelItemCount(), 2);
        EXPECT_EQ(page->tvOut->topLevelItem(0)->text(0), QStringLiteral("Program 42 News <-3"));
        EXPECT_EQ(page->tvOut->topLevelItem(1)->text(0), QStringLiteral("Program 7 Film <-1"));
        EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total:2"));
        ASSERT_EQ(channel(1)->childCount(), 1);
        EXPECT_EQ(channel(1)->child(0)->text(0), QStringLiteral("Program 5 Sport"));
    }

    // The second program, confirmed unchanged, goes back byte for byte as the device gave it.
    device.clearRequests();
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1));
    WhenModal<TAboutBox13>([](TAboutBox13 *d) { Press(d->BitBtn1); });
    page->btnModifPrg->click();
    const auto sent = sentWith(0x0E);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].left(6), h({0x0E, 2, 3, 2}));
    EXPECT_EQ(sent[0].mid(6).toHex(' '), mulRecord(0, 7, "Film").toHex(' '));
}

// The PID mapping switch goes back only to the output channel it was read from: before a read, after
// a failed one, for another output channel or after rebinding, a press sends nothing and says why.
TEST_F(QamMulPage, TheSwitchStaysAfterAFailedReadAndElsewhere)
{
    const auto press = [&](QRadioButton *option) {
        device.clearRequests();
        boxes.clear();
        option->click();
        return sentWith(0x24);
    };
    EXPECT_TRUE(press(page->rbPidMap).empty());
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("PID mapping"))) << boxes.lastText().toStdString();

    device.silence(h({0x23}));
    page->Refresh();
    EXPECT_TRUE(press(page->rbPidNotMap).empty());

    device.clearScript();
    device.onPrefix(QByteArray("G", 1), [](const QByteArray &request) { return std::vector<orvik::test::FakeDatagram>{{request}}; });
    device.echoWith(h({0x23, 2, 3}), mulBytes({1}));
    page->Refresh();
    EXPECT_EQ(press(page->rbPidNotMap), (std::vector<QByteArray>{h({0x24, 2, 3, 0})}));

    // A refused choice shows neither option: nothing was sent, and nothing was read for this channel.
    page->SetOutCh(4);
    EXPECT_TRUE(press(page->rbPidMap).empty());
    EXPECT_FALSE(page->rbPidMap->isChecked());
    EXPECT_FALSE(page->rbPidNotMap->isChecked());
    page->SetOutCh(3);
    ForgetKeptState(page.get());
    EXPECT_TRUE(press(page->rbPidMap).empty());
    EXPECT_EQ(boxes.count(), 1);
}

TEST_F(QamMulPage, AFailedSwitchReadChangesNoControl)
{
    device.echoWith(h({0x23, 2, 3}), mulBytes({1}));
    page->Refresh();
    ASSERT_TRUE(page->rbPidMap->isChecked());
    device.clearScript();
    device.clearRequests();
    device.silence(h({0x23}));
    page->Refresh();
    EXPECT_TRUE(page->rbPidMap->isChecked());
    EXPECT_TRUE(sentWith(0x24).empty());
    EXPECT_EQ(page->lblTotal->text(), QStringLiteral("Total:0"));
}

// The switch goes back only to the output channel of the unit it was read from: pressed before a
// read, on another output channel, or after rebinding, it sends nothing, shows neither value and
// says why.
TEST_F(QamMulPage, TheSwitchGoesOnlyToTheOutputChannelItWasReadFrom)
{
    page->rbPidNotMap->click();
    EXPECT_TRUE(sentWith(0x24).empty());
    EXPECT_FALSE(page->rbPidMap->isChecked() || page->rbPidNotMap->isChecked());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    device.echoWith(h({0x23, 2, 3}), mulBytes({1}));
    page->Refresh();
    device.clearRequests();
    page->rbPidNotMap->click();
    EXPECT_EQ(sentWith(0x24), (std::vector<QByteArray>{h({0x24, 2, 3, 0})}));

    for (const std::function<void()> &away : std::vector<std::function<void()>>{
             [this] { page->SetOutCh(4); }, [this] { ForgetKeptState(page.get()); }}) {
        page->SetOutCh(3);
        page->Refresh();
        away();
        device.clearRequests();
        page->rbPidMap->click();
        EXPECT_TRUE(sentWith(0x24).empty());
    }
}

// "-->" selects the program into the output channel and walks down the input, wrapping at its end;
// "<--" keeps the same position selected in the output tree, or the last one.
TEST_F(QamMulPage, SelectWalksDownTheInputAndUnselectKeepsThePosition)
{
    inputs(2, {mulRecord(0, 5, "A"), mulRecord(0, 6, "B")});
    outputs({mulRecord(1, 5, "A"), mulRecord(1, 6, "B")});
    page->btnRefreashInput->click();
    page->btnRefreshOut->click();

    page->btnSel->click(); // nothing selected
    page->TreeView1->setCurrentItem(channel(2));
    page->btnSel->click(); // a channel node carries no record
    EXPECT_TRUE(sentWith(0x0C).empty());

    page->TreeView1->setCurrentItem(channel(2)->child(1));
    page->btnSel->click();
    ASSERT_EQ(sentWith(0x0C).size(), 1u);
    EXPECT_EQ(sentWith(0x0C)[0], h({0x0C, 2, 3, 2, 2}));
    EXPECT_EQ(page->TreeView1->currentItem(), channel(2)->child(0));

    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1)->child(0));
    page->btnUnSel->click(); // a detail line carries no record
    EXPECT_TRUE(sentWith(0x0D).empty());
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(1));
    outputs({mulRecord(1, 5, "A")}); // the device drops the second program
    page->btnUnSel->click();
    ASSERT_EQ(sentWith(0x0D).size(), 1u);
    EXPECT_EQ(sentWith(0x0D)[0], h({0x0D, 2, 3, 2}));
    EXPECT_EQ(page->tvOut->currentItem(), page->tvOut->topLevelItem(0));
    EXPECT_EQ(page->TreeView1->currentItem(), channel(2)); // the source input stays chosen
}

TEST_F(QamMulPage, ParseNeedsAChannelNodeAndANumber)
{
    page->TreeView1->setCurrentItem(page->TreeView1->topLevelItem(0));
    page->btnParse->click();
    EXPECT_TRUE(sentWith(0x15).empty());

    page->TreeView1->setCurrentItem(channel(4));
    page->edtTimeout->setText(QStringLiteral("5x"));
    page->btnParse->click();
    EXPECT_TRUE(sentWith(0x15).empty());
    EXPECT_EQ(boxes.count(), 1);

    page->edtTimeout->setText(QStringLiteral("-3"));
    page->btnParse->click();
    ASSERT_EQ(sentWith(0x15).size(), 1u);
    EXPECT_EQ(sentWith(0x15)[0], h({0x15, 2, 4}));
    EXPECT_EQ(page->parseTimeoutMs(), 0); // the socket waits its own 60 s
    EXPECT_EQ(sentWith(0x16).size(), 12u); // the echo came: the inputs are read again
}

// A channel picked for one unit is no pick for the next: once the page is bound to another unit,
// Parse sends nothing until a channel of it is picked.
TEST_F(QamMulPage, AChannelPickedBeforeRebindingIsNoPickForTheNextUnit)
{
    page->edtTimeout->setText(QStringLiteral("1"));
    page->TreeView1->setCurrentItem(channel(4));
    ForgetKeptState(page.get());
    page->btnParse->click();
    EXPECT_TRUE(sentWith(0x15).empty());

    page->TreeView1->setCurrentItem(channel(4));
    page->btnParse->click();
    ASSERT_EQ(sentWith(0x15).size(), 1u);
    EXPECT_EQ(sentWith(0x15)[0], h({0x15, 2, 4}));
}

// Modify sends the whole record once, after every row parsed; a PID past 13 bits is refused.
TEST_F(QamMulPage, ModifySendsTheEditedRecordOnlyWhenEveryRowFits)
{
    outputs({mulRecord(0, 42, "News", 2)});
    page->btnRefreshOut->click();
    page->tvOut->setCurrentItem(page->tvOut->topLevelItem(0));

    WhenModal<TAboutBox13>([](TAboutBox13 *d) { Press(d->BitBtn2); });
    page->btnModifPrg->click();
    EXPECT_TRUE(sentWith(0x0E).empty());

    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        d->lvPrgInfo->topLevelItem(3)->setText(2, QStringLiteral("2000"));
        Press(d->BitBtn1);
    });
    page->btnModifPrg->click();
    EXPECT_TRUE(sentWith(0x0E).empty());
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("PMT PID"))) << boxes.lastText().toStdString();

    WhenModal<TAboutBox13>([](TAboutBox13 *d) {
        ASSERT_EQ(d->lvPrgInfo->topLevelItemCount(), 8);
        EXPECT_EQ(d->lvPrgInfo->topLevelItem(6)->text(0), QStringLiteral("VideoPid"));
        d->lvPrgInfo->topLevelItem(0)->setText(2, QStringLiteral("Movies"));
        d->lvPrgInfo->topLevelItem(3)->setText(2, QStringLiteral("1FF"));
        d->lvPrgInfo->topLevelItem(7)->setText(1, QStringLiteral("1B"));
        Press(d->BitBtn1);
    });
    page->btnModifPrg->click();
    const auto sent = sentWith(0x0E);
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 6 + TMuxPrgRecord::kSize);
    EXPECT_EQ(sent[0].left(6), h({0x0E, 2, 3, 1}));
    QByteArray expected = mulRecord(0, 42, "Movies", 2);
    expected.replace(12, 4, QamWords({0x1FF}));
    expected.replace(88 + 8 + 4, 4, QamWords({0x1B}));
    EXPECT_EQ(sent[0].mid(6).toHex(' '), expected.toHex(' '));
}

} // namespace

namespace {

// Each writer of a switch read from the output channel, on its own: read from A and pressed, it
// writes A; bound to B whose read of that switch is silent, a press sends B nothing; once B answered,
// it writes B. (The edit of the multiplex time-out takes the value the card page hands over.)
TEST(QamMulRebinding, ASwitchReadFromOneUnitReachesNoOther)
{
    SetLanguage(kLanguageEnglish);
    MessageBoxRecorder boxes;
    struct Case
    {
        int type;
        const char *writer;
        int read, value, write; // read -1: handed over by the card page
    };
    const Case cases[] = {
        {0x4A, "rbPidMap", 0x23, 0, 0x24},   {0x4A, "rbPidNotMap", 0x23, 1, 0x24}, {0x4A, "chkMul_", 0x23, 1, 0x24},
        {0x4D, "rbPidMap", 0x23, 0, 0x24},   {0x4D, "rbPidNotMap", 0x23, 1, 0x24}, {0x4D, "chkMul_", 0x23, 1, 0x24},
        {0x91, "rbPidMap", 0x23, 0, 0x24},   {0x91, "rbPidNotMap", 0x23, 1, 0x24}, {0x91, "chkMul_", 0x23, 1, 0x24},
        {0x4F, "rbPidMap", 0x23, 0, 0x24},   {0x4F, "rbPidNotMap", 0x23, 1, 0x24}, {0x4F, "chkMul_", 0x23, 1, 0x24},
        {0x4F, "chkIs_bat_channel", 0x3F, 1, 0x3E}, {0x4F, "edtTimeout", -1, 45, 0x32},
        {0x86, "rbPassthrough", 0x07, 1, 0x08}, {0x86, "rbMultiplexing", 0x07, 0, 0x08},
        {0x90, "rbPassthrough", 0x07, 1, 0x08}, {0x90, "rbMultiplexing", 0x07, 0, 0x08},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.writer);
        const auto header = [&c](int command) { return mulBytes({0x47, c.type, command}); };
        FakeDevice a, b;
        for (FakeDevice *unit : {&a, &b})
            unit->onPrefix(QByteArray("G", 1), [](const QByteArray &request) {
                return std::vector<orvik::test::FakeDatagram>{{request}};
            });
        const FakeDevice *bound = &a;
        TfmQamMul page(nullptr, QamMulProfile(c.type));
        page.InitUI(nullptr);
        page.SetAddress({[&bound] { return bound->ip(); }, [&bound] { return int(bound->port()); }});
        page.SetCard(1);
        page.SetOutCh(2);
        // The unit's read of the switch, answered or silent, then the page's reads.
        const auto read = [&](FakeDevice &unit, bool answered) {
            if (c.read < 0) {
                if (answered)
                    page.ShowTimeout(QString::number(c.value));
                return;
            }
            if (answered)
                unit.echoWith(header(c.read) + mulBytes({1, 2}), mulBytes({c.value}));
            else
                unit.silence(header(c.read));
            page.Refresh();
        };
        const auto press = [&](FakeDevice &unit) {
            unit.clearRequests();
            QObject *writer = page.findChild<QObject *>(QLatin1String(c.writer));
            if (auto *edit = qobject_cast<QLineEdit *>(writer))
                emit edit->editingFinished();
            else
                static_cast<QAbstractButton *>(writer)->click();
            std::vector<QByteArray> writes;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(header(c.write)))
                    writes.push_back(r);
            return writes;
        };

        read(a, true);
        EXPECT_EQ(press(a).size(), 1u) << "no positive control on A";
        bound = &b;
        ForgetKeptState(&page);
        read(b, false);
        boxes.clear();
        EXPECT_TRUE(press(b).empty());
        EXPECT_EQ(boxes.count(), 1) << "a refused press says why";
        b.clearScript();
        b.onPrefix(QByteArray("G", 1), [](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{{request}};
        });
        read(b, true);
        EXPECT_EQ(press(b).size(), 1u) << "no positive control on B";
    }
}

// The IP multiplexer's "-->" selects a program of an input list into the output channel. Read from A,
// it writes A; bound to B, whose every read answers but the one named (that one gives the echo alone,
// a failed read), the program picked where it is still shown sends nothing to B.
TEST(QamMulRebinding, AnInputProgramReadFromOneUnitIsSelectedIntoNoOther)
{
    SetLanguage(kLanguageEnglish);
    MessageBoxRecorder boxes;
    const auto header = [](std::initializer_list<int> tail) { return mulBytes({0x47, 0x4F}) + mulBytes(tail); };
    // Card 1, output channel 2: one IP input whose list holds two programs.
    const auto answer = [&](FakeDevice &unit, int failed) {
        unit.clearScript();
        unit.onPrefix(QByteArray("G", 1), [](const QByteArray &request) {
            return std::vector<orvik::test::FakeDatagram>{{request}};
        });
        if (failed != 0x2B)
            unit.echoWith(header({0x2B, 1, 2}), mulBytes({1}));
        if (failed != 0x16)
            unit.echoWith(header({0x16, 1, 2, 1}), mulBytes({2}));
        if (failed != 0x17)
            for (int i = 1; i <= 2; ++i)
                unit.echoWith(header({0x17, 1, 2, 1, i}), mulRecord(0, quint32(10 + i), "P"));
    };
    for (int failed : {0x2B, 0x16, 0x17}) {
        SCOPED_TRACE(failed);
        FakeDevice a, b;
        const FakeDevice *bound = &a;
        TfmQamMul page(nullptr, QamMulProfile(0x4F));
        page.InitUI(nullptr);
        page.SetAddress({[&bound] { return bound->ip(); }, [&bound] { return int(bound->port()); }});
        page.SetCard(1);
        page.SetOutCh(2);
        const auto readAndPress = [&](FakeDevice &unit) {
            page.btnRefreashInput->click();
            QTreeWidgetItem *root = page.TreeView1->topLevelItem(0);
            if (root && root->childCount() > 0 && root->child(0)->childCount() > 1)
                page.TreeView1->setCurrentItem(root->child(0)->child(1));
            unit.clearRequests();
            page.btnSel->click();
            std::vector<QByteArray> selects;
            for (const QByteArray &r : unit.requests())
                if (r.startsWith(header({0x0C})))
                    selects.push_back(r);
            return selects;
        };

        answer(a, -1);
        const std::vector<QByteArray> onA = readAndPress(a);
        ASSERT_EQ(onA.size(), 1u) << "no positive control on A";
        EXPECT_EQ(onA[0], header({0x0C, 1, 2, 1, 2}));
        bound = &b;
        ForgetKeptState(&page);
        answer(b, failed);
        EXPECT_TRUE(readAndPress(b).empty());
    }
}

} // namespace
