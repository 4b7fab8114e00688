#include "panels/base/t_main_interface.h"
#include "panels/d92/program_card_grid.h"
#include "panels/d92/d92_transcoder_panel.h"
#include "panels/panel_fixture.h"
#include "support/write_job_cancel.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/udp_socket.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QWheelEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <atomic>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeDevice;
using orvik::test::Hex;

namespace {

const QByteArray kD92Get11("\x47\x92\x11", 3);
const QByteArray kD92Set12("\x47\x92\x12", 3);
const QByteArray kD92Get13("\x47\x92\x13", 3);
const QByteArray kD92Get17("\x47\x92\x17", 3);
const QByteArray kD92Get18("\x47\x92\x18", 3);
const QByteArray kD92Set19("\x47\x92\x19", 3);

void D92Put(QByteArray &block, int offset, int width, quint32 value)
{
    for (int i = 0; i < width; ++i)
        block[offset + i] = char(value >> (8 * i));
}

// DVB-T tuner, SD hardware, 474 MHz, three programs, program 2 selected, card bytes 0x63..
QByteArray D92ParamBlock()
{
    QByteArray b(kD92ParamSize, '\0');
    b.replace(0, 4, QByteArray::fromHex("c0a80102")); // input 192.168.1.2
    b.replace(4, 4, QByteArray::fromHex("ef010101")); // output 239.1.1.1
    D92Put(b, 8, 2, 1234);
    D92Put(b, 10, 2, 5678);
    D92Put(b, 12, 2, 3);
    D92Put(b, 14, 2, 2);
    D92Put(b, 16, 4, 12000);
    D92Put(b, 24, 4, 27500);
    D92Put(b, 28, 4, 474000);
    b[32] = 2;
    b[33] = char(0x5A); // no control
    b[34] = 5;
    b[35] = 1;
    D92Put(b, 36, 4, 6875);
    D92Put(b, 40, 4, 474000);
    b[46] = 2;
    b[48] = 2;
    b[50] = char(kD92HardwareSd);
    b[51] = 7;
    b[52] = 9;
    b[54] = 40;
    b[55] = 3;
    b[56] = char(0x63); // programs 1..4: card A, card B, unselected, none
    b.replace(88, 4, QByteArray::fromHex("a1a2a3a4"));
    b[92] = 80;
    b[93] = 100;
    b[94] = char(0xB1);
    b[95] = char(0xB2);
    return b;
}

QByteArray D92TranscodeBlock()
{
    QByteArray b(kD92TranscodeSize, '\0');
    D92Put(b, 0, 4, 4000);
    D92Put(b, 4, 2, 0x100);
    D92Put(b, 6, 2, 0x1FF);
    D92Put(b, 16, 2, 12);
    b[18] = 1;
    b[19] = 2;
    b[21] = char(0xEE); // no control
    b.replace(22, 8, "Provider");
    b.replace(43, 20, "ABCDEFGHIJKLMNOPQRST"); // 20 characters, no terminator
    return b;
}

QByteArray D92Entry(const QByteArray &name, bool scrambled)
{
    QByteArray entry(kProgramListEntrySize, '\0');
    entry.replace(2, name.size(), name);
    entry[34] = scrambled ? 1 : 0;
    return entry;
}

class D92Panel : public orvik::test::SearchPanelFixture<TfmD92>
{
protected:
    void scriptDevice(const QByteArray &params, const QByteArray &transcode, const std::vector<QByteArray> &list)
    {
        device.echoWith(kD92Get11, params);
        device.echoWith(kD92Get18, transcode);
        device.replyMany(kD92Get13, list);
        device.reply(kD92Set12, kD92Set12);
        device.reply(kD92Set19, kD92Set19);
    }

    std::vector<QByteArray> threePrograms() const
    {
        const QByteArray data = D92Entry("News", false) + D92Entry("   ", true) + D92Entry("Sport", false);
        return {QByteArray("\x47\x92\x13\x01\x01\x01", 6) + data};
    }

    void Get()
    {
        scriptDevice(D92ParamBlock(), D92TranscodeBlock(), threePrograms());
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        device.clearRequests();
    }
};

} // namespace

TEST_F(D92Panel, GetFillsControlsListAndGrid)
{
    Get();
    EXPECT_EQ(control<TIPEdit>("ipsrc_ip")->GetIP(), 0xC0A80102u);
    EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
    EXPECT_EQ(text("edtdvbtFreq"), QStringLiteral("474"));
    EXPECT_EQ(text("cbtunerType"), QStringLiteral("DVB-T"));
    EXPECT_EQ(text("cbresolution"), QStringLiteral("480I"));
    EXPECT_EQ(text("edtprg_cnt"), QStringLiteral("3"));
    EXPECT_EQ(text("edthardwareType"), QStringLiteral("SD"));
    EXPECT_EQ(panel.scbvolume->GetMax(), 64);
    EXPECT_EQ(panel.scbvolume->GetPosition(), 40);
    // Only the DVB-T group is enabled; the IP output check box enables the output address.
    EXPECT_TRUE(control<QWidget>("edtdvbtFreq")->isEnabled());
    EXPECT_FALSE(control<QWidget>("edtdvbcFreq")->isEnabled());
    EXPECT_FALSE(control<QWidget>("cbdvbsVolLNB")->isEnabled());
    EXPECT_TRUE(control<QWidget>("ipdest_ip")->isEnabled());
    // Lamp and gauges from the status read.
    EXPECT_EQ(panel.ggeSignalStrenth->value(), 80);
    EXPECT_EQ(panel.shaTsLock->brushColor(), QColor(Qt::green));

    // Program selection from the list; a blank name shows the index alone.
    ASSERT_EQ(panel.cbav_seq->count(), 3);
    EXPECT_EQ(panel.cbav_seq->itemText(0), QStringLiteral("1 News"));
    EXPECT_EQ(panel.cbav_seq->itemText(1), QStringLiteral("1"));
    EXPECT_EQ(panel.cbav_seq->itemData(1).toInt(), 2);
    EXPECT_EQ(panel.cbav_seq->currentData().toInt(), 2);
    ASSERT_EQ(panel.DrawGrid1->rowCount(), 3);
    EXPECT_EQ(panel.DrawGrid1->item(1, 1)->text(), QStringLiteral("Yes"));
    EXPECT_EQ(panel.DrawGrid1->choice(0), CardChoice::CardA);
    EXPECT_EQ(panel.DrawGrid1->choice(1), CardChoice::CardB);
    EXPECT_EQ(panel.DrawGrid1->choice(2), CardChoice::Unselected);

    EXPECT_EQ(text("edtVideoPID"), QStringLiteral("1FF"));
    EXPECT_EQ(text("edtprovider_name"), QStringLiteral("Provider"));
    EXPECT_EQ(text("edtprogram_name"), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));

    // The tuner groups, kind lists and gauges stay off the page; the rest is shown.
    for (const char *name : {"edtdvbtFreq", "cbtunerType", "cbprg_cnt", "ggeSignalQuality"})
        EXPECT_TRUE(control<QWidget>(name)->isHidden()) << name;
    for (const char *name : {"cbav_seq", "cbresolution", "edtprg_cnt", "edtsrc_port", "shaTsLock"})
        EXPECT_FALSE(control<QWidget>(name)->isHidden()) << name;
}

// The panel's line that it has not read the unit since it was selected follows Get: it names the
// transcoder settings while only their read fails, and goes once both blocks came.
TEST_F(D92Panel, GetEndsTheNotReadLine)
{
    QLabel *line = panel.ReadStateLabel();
    ASSERT_FALSE(line->isHidden());
    scriptDevice(D92ParamBlock(), D92TranscodeBlock(), threePrograms());
    device.silence(kD92Get18);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->text(), QStringLiteral("Not read from this device: transcoder settings."));

    Get();
    EXPECT_TRUE(line->isHidden()) << line->text().toStdString();
}

TEST_F(D92Panel, FailedOrShortReadsChangeNothing)
{
    Get();
    struct Case {
        const char *name;
        QByteArray params;
    };
    QByteArray other = D92ParamBlock();
    D92Put(other, 8, 2, 999);
    const Case cases[] = {{"short", other.left(90)}, {"silent", QByteArray()}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        if (!c.params.isEmpty())
            device.echoWith(kD92Get11, c.params);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
        EXPECT_EQ(panel.cbav_seq->count(), 3);
    }
    // Without the program list the grid and list keep what they had.
    device.clearScript();
    scriptDevice(D92ParamBlock(), D92TranscodeBlock(), {});
    device.silence(kD92Get13);
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    EXPECT_EQ(panel.DrawGrid1->rowCount(), 3);
}

// A tuner or hardware type no row holds shows no row (and no text in its shown edit), in the Get and
// in the status read after it; a Set with nothing edited sends both bytes as read.
TEST_F(D92Panel, KindsNoRowHoldsShowNoRowAndGoBackAsRead)
{
    QByteArray params = D92ParamBlock();
    params[kD92TunerTypeOffset] = 7;
    params[kD92HardwareTypeOffset] = 9;
    scriptDevice(params, D92TranscodeBlock(), threePrograms());
    QTest::mouseClick(panel.btnGet, Qt::LeftButton);
    for (const char *name : {"cbtunerType", "cbhardwareType"})
        EXPECT_EQ(control<QComboBox>(name)->currentIndex(), -1) << name;
    EXPECT_EQ(text("edttunerType"), QString());
    EXPECT_EQ(text("edthardwareType"), QString());

    device.clearRequests();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    const auto p = sent(kD92Set12);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(quint8(p[0][kD92TunerTypeOffset]), 7);
    EXPECT_EQ(quint8(p[0][kD92HardwareTypeOffset]), 9);
}

TEST_F(D92Panel, SetSendsKeptBlocksWithOnlyEditedFieldsThenReadsAgain)
{
    // Before any Get, Set says so and sends nothing.
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);

    Get();
    control<QLineEdit>("edtdest_port")->setText(QStringLiteral("6000"));
    control<QLineEdit>("edtdvbtFreq")->setText(QStringLiteral("474.2509"));
    panel.cbav_seq->setCurrentIndex(2);
    panel.edtprovider_name->setText(QStringLiteral("Longer than twenty chars"));
    panel.DrawGrid1->setCurrentCell(2, TProgramCardGrid::kChoiceColumn + 2);
    panel.DrawGrid1->ClickCurrent();
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);

    QByteArray params = D92ParamBlock();
    D92Put(params, 10, 2, 6000);
    D92Put(params, 40, 4, 474250); // finer digits dropped
    D92Put(params, 14, 2, 3);
    params[56] = char(0x6B); // A, B, B, and the fourth's pair of bits as read
    params[92] = 0;
    params[93] = 0;
    const auto p = sent(kD92Set12);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(Hex(p[0]), Hex(params));

    QByteArray transcode = D92TranscodeBlock();
    transcode.replace(22, 21, QByteArray("Longer than twenty c") + '\0');
    const auto t = sent(kD92Set19);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(Hex(t[0]), Hex(transcode));
    EXPECT_FALSE(sent(kD92Get18).empty()); // read again
    EXPECT_TRUE(reports.rows.isEmpty());

    // A value past its field is refused before the first datagram.
    device.clearRequests();
    control<QLineEdit>("edtProgram_Number")->setText(QStringLiteral("70000"));
    QTest::mouseClick(panel.btnSet, Qt::LeftButton);
    EXPECT_TRUE(sent(kD92Set12).empty());
}

TEST_F(D92Panel, ResetAndSearchChangeOnlyTheirCounter)
{
    for (const auto &[button, offset] : {std::pair{panel.btnreset, kD92ResetCounterOffset},
                                         std::pair{panel.btnsearch, kD92SearchCounterOffset}}) {
        SCOPED_TRACE(offset);
        device.clearScript();
        device.clearRequests();
        QByteArray read = D92ParamBlock();
        read[offset] = char(0xFF);
        scriptDevice(read, D92TranscodeBlock(), threePrograms());
        device.echoWith(kD92Get17, QByteArray("\x04", 1) + QByteArray(14, '\0'));
        QTest::mouseClick(button, Qt::LeftButton);
        QByteArray expected = read;
        expected[offset] = 0; // wraps
        const auto p = sent(kD92Set12);
        ASSERT_EQ(p.size(), 1u);
        EXPECT_EQ(Hex(p[0]), Hex(expected));
        EXPECT_EQ(Hex(sent(kD92Set19).at(0)), Hex(D92TranscodeBlock()));
    }
}

// Reset and Search write both blocks back as the bound unit holds them now. After rebinding to a
// unit whose read fails, neither sends a block (none of the unit left behind stands in) and each
// is told once, naming the address, the page and the button; once the unit reads whole, its own
// bytes go back.
TEST_F(D92Panel, ResetAndSearchWriteNothingWithoutAWholeReadOfTheBoundUnit)
{
    Get(); // unit A, read whole
    FakeDevice unitB;
    panel.SetDevice(unitB.ip(), unitB.port());
    QByteArray paramsB = D92ParamBlock();
    D92Put(paramsB, 8, 2, 4321);
    QByteArray transcodeB = D92TranscodeBlock();
    transcodeB.replace(22, 8, "Second  ");
    const auto writesTo = [](const FakeDevice &unit) {
        std::vector<QByteArray> out;
        for (const QByteArray &r : unit.requests())
            if (r.startsWith(kD92Set12) || r.startsWith(kD92Set19))
                out.push_back(r);
        return out;
    };
    const struct {
        const char *name;
        QByteArray params, transcode; // empty: silent
        const char *told;
    } reads[] = {
        {"transcoder silent", paramsB, {}, "the transcoder settings were not read whole"},
        {"transcoder short", paramsB, transcodeB.left(40), "the transcoder settings were not read whole"},
        {"parameters silent", {}, transcodeB, "the parameters were not read whole"},
    };
    for (const auto &read : reads) {
        for (QPushButton *button : {panel.btnreset, panel.btnsearch}) {
            SCOPED_TRACE(std::string(read.name) + " / " + button->text().toStdString());
            unitB.clearScript();
            unitB.clearRequests();
            device.clearRequests();
            reports.rows.clear();
            if (!read.params.isEmpty())
                unitB.echoWith(kD92Get11, read.params);
            if (!read.transcode.isEmpty())
                unitB.echoWith(kD92Get18, read.transcode);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_TRUE(writesTo(unitB).empty());
            EXPECT_EQ(device.requestCount(), 0u);
            ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
            const QString row = reports.rows.front();
            for (const QString &part : {QStringLiteral("%1:%2").arg(unitB.ip()).arg(unitB.port()), QStringLiteral("Params"),
                                        button->text(), QString::fromLatin1(read.told), QStringLiteral("nothing was written")})
                EXPECT_TRUE(row.contains(part)) << row.toStdString() << " lacks " << part.toStdString();
        }
    }

    unitB.clearScript();
    unitB.clearRequests();
    unitB.echoWith(kD92Get11, paramsB);
    unitB.echoWith(kD92Get18, transcodeB);
    unitB.reply(kD92Set12, kD92Set12);
    unitB.reply(kD92Set19, kD92Set19);
    QTest::mouseClick(panel.btnreset, Qt::LeftButton);
    const auto written = writesTo(unitB);
    ASSERT_EQ(written.size(), 2u);
    QByteArray stepped = paramsB;
    stepped[kD92ResetCounterOffset] = char(std::uint8_t(stepped[kD92ResetCounterOffset]) + 1);
    EXPECT_EQ(Hex(written[0]), Hex(kD92Set12 + stepped));
    EXPECT_EQ(Hex(written[1]), Hex(kD92Set19 + transcodeB));
}

// The program list and its card choices are the unit's they were read from: after a rebinding, a Set
// to a unit whose list did not come writes the card bytes and the selected program its parameters
// brought, not the choices shown for the unit read before; with its list read, the card choices shown
// on it go.
TEST_F(D92Panel, ASetAfterRebindingWritesNoCardChoiceOrSelectionOfTheUnitReadBefore)
{
    Get(); // unit A: three programs, card byte 0x63, program 2 selected
    QByteArray paramsB = D92ParamBlock();
    paramsB[56] = char(0x9C); // none, unselected, card B, (none)
    D92Put(paramsB, 14, 2, 5); // program 5: none of A's three
    const struct {
        const char *name;
        std::vector<QByteArray> list; // empty: silent
        char cardByte;
    } cases[] = {
        {"list silent", {}, char(0x9C)},
        // two programs, shown with B's own choices; no row was clicked, so the byte goes as read, the
        // rows past the list's included
        {"list read", {QByteArray("\x47\x92\x13\x01\x01\x01", 6) + D92Entry("One", false) + D92Entry("Two", false)},
         char(0x9C)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel.SetDevice(device.ip(), device.port()); // bound again: A's reads are forgotten
        FakeDevice unitB;
        panel.SetDevice(unitB.ip(), unitB.port());
        unitB.echoWith(kD92Get11, paramsB);
        unitB.echoWith(kD92Get18, D92TranscodeBlock());
        if (!c.list.empty())
            unitB.replyMany(kD92Get13, c.list);
        unitB.reply(kD92Set12, kD92Set12);
        unitB.reply(kD92Set19, kD92Set19);
        QTest::mouseClick(panel.btnGet, Qt::LeftButton);
        QTest::mouseClick(panel.btnSet, Qt::LeftButton);
        std::vector<QByteArray> written;
        for (const QByteArray &r : unitB.requests())
            if (r.startsWith(kD92Set12))
                written.push_back(r.mid(3));
        ASSERT_EQ(written.size(), 1u);
        QByteArray expected = paramsB;
        expected[56] = c.cardByte;
        expected[92] = 0; // the hidden signal bars
        expected[93] = 0;
        EXPECT_EQ(Hex(written[0]), Hex(expected));
        panel.SetDevice(device.ip(), device.port());
        Get(); // A again for the next case
    }
}

TEST_F(D92Panel, SearchShowsTotalAndAStuckDeviceEndsAfterFifteenSeconds)
{
    scriptDevice(D92ParamBlock(), D92TranscodeBlock(), threePrograms());
    QByteArray done(kSearchStatusSize, '\0');
    done[0] = 3;
    done[2] = 55;
    done[4] = 5;
    device.echoWith(kD92Get17, done);
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Total: 5 Program")});
    EXPECT_EQ(panel.ggeSignalStrenth->value(), 55);
    EXPECT_EQ(text("cbprg_cnt"), QStringLiteral("5"));

    boxes.clear();
    QByteArray busy(kSearchStatusSize, '\0');
    busy[0] = 2;
    device.echoWith(kD92Get17, busy);
    const qint64 start = now;
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_GE(now - start, kSearchTimeoutMs);
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(panel.shpLine->isHidden());
    for (auto *shape : panel.shpSearchState)
        EXPECT_TRUE(shape->isHidden());
    EXPECT_TRUE(panel.btnsearch->isEnabled());
}

// The search runs as a device job: the window's timers keep still while it polls, Cancel ends it
// with nothing told or applied, and it polls only the unit it began on. A rebinding that came in
// meanwhile (the job's watcher stands in for it) drops its result: no total for the new unit, its
// count is not put into cbprg_cnt, and the drop is told once naming the unit searched.
TEST_F(D92Panel, SearchIsAJobOnTheUnitItBeganOn)
{
    std::atomic<int> waits{0};
    std::atomic<bool> released{false};
    // The search's wait holds the worker until the test lets it go (or the job is cancelled).
    panel.setSearchClock([this] { return now; }, [&](int ms) {
        now += ms;
        ++waits;
        QElapsedTimer held;
        held.start();
        while (!released && !ThreadExchangeCancelled() && held.elapsed() < orvik::test::kConditionWaitMs)
            QThread::msleep(1);
    });
    int ticks = 0;
    QTimer other;
    other.setInterval(5);
    QObject::connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
    QByteArray done(kSearchStatusSize, '\0');
    done[0] = 3;
    done[4] = 5;

    // Cancel: the wait under way ends, nothing more is asked and nothing is told.
    scriptDevice(D92ParamBlock(), D92TranscodeBlock(), threePrograms());
    device.echoWith(kD92Get17, done);
    const QString countBefore = text("cbprg_cnt");
    int calls = 0;
    int ticksAtStart = -1;
    int ticksAtEnd = -1;
    // The search's job only (the read and the Set before it are jobs of their own).
    DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (view.caption != QStringLiteral("Search"))
            return;
        EXPECT_EQ(view.total, kSearchSteps);
        if (++calls == 1)
            ticksAtStart = ticks;
        ticksAtEnd = ticks;
        if (calls == 4) // the window's timers had 150 ms to tick meanwhile
            view.cancel();
    });
    other.start();
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    EXPECT_GE(calls, 4);
    EXPECT_EQ(ticksAtEnd, ticksAtStart);
    DeviceWorkPool().waitForDone(orvik::test::kConditionWaitMs);
    EXPECT_TRUE(sent(kD92Get17).empty());
    EXPECT_EQ(boxes.count(), 0);
    // The Cancel is told once, as a cancel, and nothing else.
    // The Set went before the search: the row says the unit holds it and only the waiting stopped.
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(sent(kD92Set12).empty());
    EXPECT_TRUE(reports.rows.front().endsWith(
        QStringLiteral("Search: cancelled; the settings went to the unit and its search goes on; only the waiting stopped")))
        << reports.rows.front().toStdString();
    reports.rows.clear();
    EXPECT_EQ(text("cbprg_cnt"), countBefore);
    EXPECT_TRUE(panel.shpLine->isHidden());
    EXPECT_TRUE(panel.btnsearch->isEnabled());

    // Rebound to B while A is searched: only A is polled and nothing of A's reaches B's controls.
    FakeDevice unitB;
    device.clearRequests();
    calls = 0;
    waits = 0;
    InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (view.caption != QStringLiteral("Search"))
            return;
        if (++calls == 1) {
            ticksAtStart = ticks;
            panel.SetDevice(unitB.ip(), unitB.port());
        }
        ticksAtEnd = ticks;
        if (calls == 4)
            released = true;
    });
    QTest::mouseClick(panel.btnsearch, Qt::LeftButton);
    InstallDeviceJobWatcher(previous);
    EXPECT_EQ(sent(kD92Get17).size(), 1u);
    EXPECT_TRUE(unitB.requests().empty());
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_NE(text("cbprg_cnt"), QStringLiteral("5"));
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(reports.rows.front().contains(QStringLiteral("%1:%2").arg(device.ip()).arg(device.port())))
        << reports.rows.front().toStdString();
    EXPECT_GE(calls, 4);
    EXPECT_EQ(ticksAtEnd, ticksAtStart);
}

TEST(D92CardGrid, ClicksWheelAndRowsPastTheBlock)
{
    TProgramCardGrid grid;
    std::vector<ProgramListEntry> programs(130, ProgramListEntry{QStringLiteral("p"), false});
    grid.ShowPrograms(programs, QByteArray(kCardBytes, '\x55')); // every program card A
    grid.resize(500, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // A click on CARD B leaves only CARD B.
    const int cardB = TProgramCardGrid::kChoiceColumn + 2;
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(0, cardB)).center());
    EXPECT_EQ(grid.choice(0), CardChoice::CardB);

    // A wheel step moves the current row and the click it fires changes nothing.
    QWheelEvent down(QPointF(50, 50), grid.mapToGlobal(QPointF(50, 50)), {}, QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.viewport(), &down);
    EXPECT_EQ(grid.currentRow(), 1);
    EXPECT_EQ(grid.choice(1), CardChoice::CardA);
    EXPECT_FALSE(grid.wheelFlag());

    // Rows past 128 carry no choice to the device: their choice cells are disabled.
    EXPECT_FALSE(grid.item(128, cardB)->flags() & Qt::ItemIsEnabled);
    EXPECT_FALSE(grid.item(128, cardB)->toolTip().isEmpty());
    grid.scrollToItem(grid.item(128, cardB));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.visualItemRect(grid.item(128, cardB)).center());
    EXPECT_EQ(grid.choice(128), CardChoice::None);
    EXPECT_EQ(grid.choice(1), CardChoice::CardA); // the click did not fall on the current row
    QByteArray expected(kCardBytes, '\x55');
    expected[0] = char(0x95); // B, A, A, A
    EXPECT_EQ(Hex(grid.CardBytes()), Hex(expected));
}

// Set, Reset and Search write both blocks in turn, each waiting for its echo: a job with the progress
// form. The unit silent to the transcoder settings, Cancel sends nothing more (no read-back, no
// search) and is told once.
TEST_F(D92Panel, WritesAreJobsThatCancelEnds)
{
    const QByteArray readParams("\x47\x92\x11", 3);
    const QByteArray readTranscode("\x47\x92\x18", 3);
    const struct {
        const char *name;
        QPushButton *button;
        std::vector<QByteArray> sent;
    } cases[] = {
        {"Set", panel.btnSet, {kD92Set12, kD92Set19}},
        {"Reset", panel.btnreset, {readTranscode, readParams, kD92Set12, kD92Set19}},
        {"Search", panel.btnsearch, {readTranscode, readParams, kD92Set12, kD92Set19}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        Get();
        device.echoWith(kD92Get17, QByteArray("\x04", 1) + QByteArray(14, '\0'));
        orvik::test::ExpectWriteJobCancelled(
            device, kD92Set19, [&] { QTest::mouseClick(c.button, Qt::LeftButton); }, QStringLiteral("Writing the parameters"),
            c.sent, QStringLiteral("part of the parameters"));
    }
}

// Get, Reset and Search read the transcoder settings and then the parameters, each waiting for its
// answer: a job with the progress form. The unit holding its answer to the transcoder settings,
// Cancel reads nothing more and writes nothing (no counter stepped, no search), the panel keeps what
// it showed and the Cancel is told once.
TEST_F(D92Panel, ReadsAreAJobThatCancelEnds)
{
    const std::pair<const char *, QPushButton *> presses[] = {
        {"Get", panel.btnGet}, {"Reset", panel.btnreset}, {"Search", panel.btnsearch}};
    for (const auto &[name, button] : presses) {
        SCOPED_TRACE(name);
        device.clearScript();
        Get();
        orvik::test::ExchangeFailureRecorder told;
        orvik::test::JobCancelled cancel;
        {
            orvik::test::HeldSilence held(device, kD92Get18);
            cancel = orvik::test::PressAndCancelTheJob(
                device, [button] { QTest::mouseClick(button, Qt::LeftButton); }, QStringLiteral("Reading the parameters"));
        }
        EXPECT_TRUE(cancel.formUp);
        EXPECT_FALSE(device.waitForRequests(cancel.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        const std::vector<QByteArray> sent = device.requests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(sent[0].startsWith(kD92Get18));
        ASSERT_EQ(told.rows.size(), 1u) << "the Cancel is told once, and nothing else";
        EXPECT_EQ(told.rows[0].kind, ExchangeFailureKind::Cancelled);
        EXPECT_EQ(told.rows[0].detail, QStringLiteral("cancelled; nothing was changed"));
        EXPECT_EQ(text("edtsrc_port"), QStringLiteral("1234"));
    }
}
