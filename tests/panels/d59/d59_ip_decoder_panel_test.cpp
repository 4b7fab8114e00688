#include "panels/d59/d59_ip_decoder_panel.h"

#include "panels/base/dev_mange.h"
#include "panels/ipgw/ip_gateway_mul.h"
#include "panels/ipgw/ip_gateway_pages.h"
#include "panels/ipgw/ip_gateway_test_util.h"
#include "panels/panel_fixture.h"
#include "support/job_cancel.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/radio_group.h"

#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <functional>

using namespace orvik;
using namespace orvik::test;

namespace {

QByteArray D59Bytes(std::initializer_list<int> values)
{
    return PanelBytes(values);
}

class D59Panel : public PanelFixture<TfmIpDecoder> {
protected:
    void SetUp() override
    {
        IpgwQuickTables();
        makePanel(&CreateTfmIpDecoder);
        panel->SetActive(true); // builds the trees; the device is not online, so nothing is read
        panel->SetActive(false);
    }

    QTreeWidget *inputTree() const { return panel->tabMul->tvInputProgram; }
    QTreeWidget *outputTree() const { return panel->tabMul->tvOut1Program; }

    void readInputChannel(int n, const std::vector<TPrgInfo> &programs)
    {
        for (int command : {0x03, 0x04})
            device.reply(D59Bytes({'G', 0x59, command, n}), IpgwTableReply(D59Bytes({'G', 0x59, command, n}), programs));
        inputTree()->setCurrentItem(ChNodeByNumber(inputTree(), n));
        panel->tabMul->btnRefreshInput->click();
    }

    // Output channels answer with one program each, except the silent ones.
    void answerOutputTables(std::set<int> silent = {})
    {
        device.onPrefix(D59Bytes({'G', 0x59, 0x09}), [silent](const QByteArray &request) {
            if (silent.count(quint8(request[3])))
                return std::vector<FakeDatagram>{};
            return std::vector<FakeDatagram>{IpgwTableReply(request, {IpgwProgram("Out", 9)})};
        });
    }

    std::vector<QByteArray> mappingRequests() const
    {
        std::vector<QByteArray> found;
        for (const QByteArray &r : device.requests())
            if (r.startsWith(D59Bytes({'G', 0x59, 0x05})) || r.startsWith(D59Bytes({'G', 0x59, 0x06})))
                found.push_back(r);
        return found;
    }

    QByteArray settingsBlock() const
    {
        QByteArray block;
        for (int n = 1; n <= 12; ++n)
            block += panels::TDecoderChannelParams{quint8(n % 4), quint8(10 + n), quint8(20 + n), quint8(30 + n),
                                                   quint8(40 + n)}
                         .encode();
        return block;
    }

    void readSettings()
    {
        device.echoWith(D59Bytes({'G', 0x59, 0x07}), settingsBlock());
        device.echoWith(D59Bytes({'G', 0x59, 0x15}), D59Bytes({2, 0, 0, 0})); // NTSC everywhere
        panel->btnGet->click();
    }
};

TEST_F(D59Panel, SelectWritesTheChannelsEntryThenRefreshesOutputsAndInput)
{
    std::vector<TPrgInfo> programs;
    for (int i = 0; i < 5; ++i)
        programs.push_back(IpgwProgram("P", quint16(i + 1)));
    readInputChannel(2, programs);
    inputTree()->setCurrentItem(ChNodeByNumber(inputTree(), 2)->child(4));
    outputTree()->setCurrentItem(ChNodeByNumber(outputTree(), 7));
    device.echoWith(D59Bytes({'G', 0x59, 0x05}), QByteArray(36, '\0'));
    device.echoWith(D59Bytes({'G', 0x59, 0x06}), {});
    answerOutputTables();
    device.clearRequests();

    panel->tabMul->btnSelectPrg->click();
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u + 12u + 1u);
    EXPECT_EQ(Hex(sent[0]), Hex(D59Bytes({'G', 0x59, 0x05})));
    EXPECT_EQ(Hex(sent[1]), Hex(D59Bytes({'G', 0x59, 0x06, 2, 5, 7})));
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(Hex(sent[std::size_t(1 + n)]), Hex(D59Bytes({'G', 0x59, 0x09, n}))) << n;
    EXPECT_EQ(Hex(sent.back()), Hex(D59Bytes({'G', 0x59, 0x04, 2})));
    EXPECT_EQ(ChNodeByNumber(outputTree(), 7)->childCount(), 1);

    // A program node in the output tree is no channel node: select does nothing.
    outputTree()->setCurrentItem(ChNodeByNumber(outputTree(), 7)->child(0));
    device.clearRequests();
    panel->tabMul->btnSelectPrg->click();
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(D59Panel, CancelClearsTheOutputByteOfTheChannelsEntryAsTheUnitHoldsIt)
{
    answerOutputTables();
    panel->tabMul->btnRefreshOut->click();
    outputTree()->setCurrentItem(ChNodeByNumber(outputTree(), 7)->child(0));
    QByteArray map(36, '\0');
    map[18] = 3, map[19] = 9, map[20] = 7; // entry 7: program 9 of input channel 3
    device.echoWith(D59Bytes({'G', 0x59, 0x05}), map);
    device.echoWith(D59Bytes({'G', 0x59, 0x06}), {});
    device.clearRequests();
    panel->tabMul->btnUnSelect->click();
    auto sent = mappingRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Hex(sent[1]), Hex(D59Bytes({'G', 0x59, 0x06, 3, 9, 0})));
}

// Select and Cancel write one entry of the unit's program map over a fresh read of the whole map.
// When that read does not bring the whole map back from the bound unit, nothing more goes out, not
// even an entry from the copy an earlier read left, and the operator is told once why.
TEST_F(D59Panel, SelectAndCancelWriteNothingWithoutTheWholeMapOfTheUnit)
{
    ReportRecorder reports;
    readInputChannel(2, {IpgwProgram("P", 1)});
    answerOutputTables();
    panel->tabMul->btnRefreshOut->click();
    QByteArray earlier(36, '\0');
    earlier[18] = 3, earlier[19] = 9, earlier[20] = 7;
    device.echoWith(D59Bytes({'G', 0x59, 0x05}), earlier);
    device.echoWith(D59Bytes({'G', 0x59, 0x06}), {});
    outputTree()->setCurrentItem(ChNodeByNumber(outputTree(), 7)->child(0));
    panel->tabMul->btnUnSelect->click(); // a whole read: the copy now holds entry 7
    ASSERT_EQ(mappingRequests().size(), 2u);

    const QByteArray mapRead = D59Bytes({'G', 0x59, 0x05});
    const struct {
        const char *name;
        std::function<void(FakeDevice &)> answer;
        const char *told;
    } replies[] = {
        {"silent", [&](FakeDevice &d) { d.silence(mapRead); }, "no reply"},
        {"short", [&](FakeDevice &d) { d.echoWith(mapRead, QByteArray(35, '\x01')); }, "short (35 of 36 bytes)"},
        {"not echoed", [&](FakeDevice &d) { d.reply(mapRead, D59Bytes({'G', 0x59, 0x04}) + QByteArray(36, '\x01')); },
         "not echoed"},
    };
    for (const auto &reply : replies) {
        for (QPushButton *button : {panel->tabMul->btnSelectPrg, panel->tabMul->btnUnSelect}) {
            SCOPED_TRACE(std::string(reply.name) + " / " + button->text().toStdString());
            reply.answer(device);
            inputTree()->setCurrentItem(ChNodeByNumber(inputTree(), 2)->child(0));
            outputTree()->setCurrentItem(button == panel->tabMul->btnSelectPrg ? ChNodeByNumber(outputTree(), 7)
                                                                               : ChNodeByNumber(outputTree(), 7)->child(0));
            device.clearRequests();
            reports.rows.clear();
            button->click();
            const auto sent = device.requests();
            ASSERT_EQ(sent.size(), 1u) << "only the map read goes out";
            EXPECT_EQ(Hex(sent[0]), Hex(mapRead));
            ASSERT_EQ(reports.rows.size(), 1);
            const QString row = reports.rows.front();
            for (const QString &part : {QStringLiteral("%1:%2").arg(device.ip()).arg(device.port()), QStringLiteral("Mux"),
                                        button->text().trimmed(), QStringLiteral("nothing was written"),
                                        QString::fromLatin1(reply.told)})
                EXPECT_TRUE(row.contains(part)) << row.toStdString() << " lacks " << part.toStdString();
        }
    }
}

// Select and Cancel on their own: after A's program tables each writes A. Bound to B, which answers
// every read with values of its own but one, each case leaving out another (one at a time, so that
// no check hides behind another), the operator picks the same rows where they are still shown and
// presses: a writer whose pick came from the silent read sends nothing (the map read silent: it says
// so), one whose reads B answered writes B's own entry, and nothing of A reaches B.
TEST_F(D59Panel, SelectAndCancelSendNothingOfAProgramTableReadFromAnotherUnit)
{
    const QByteArray mapRead = D59Bytes({'G', 0x59, 0x05});
    QByteArray mapOfB(36, '\0');
    mapOfB[18] = 5, mapOfB[19] = 4, mapOfB[20] = 7; // output 7 carries input 5's fourth program
    const auto scriptUnit = [](FakeDevice &unit, const QByteArray &map, const std::vector<TPrgInfo> &inputPrograms,
                               const char *outputProgram) {
        unit.echoWith(D59Bytes({'G', 0x59, 0x05}), map);
        unit.echoWith(D59Bytes({'G', 0x59, 0x06}), {});
        for (int command : {0x03, 0x04})
            unit.reply(D59Bytes({'G', 0x59, command, 2}),
                       IpgwTableReply(D59Bytes({'G', 0x59, command, 2}), inputPrograms));
        unit.onPrefix(D59Bytes({'G', 0x59, 0x09}), [outputProgram](const QByteArray &request) {
            return std::vector<FakeDatagram>{IpgwTableReply(request, {IpgwProgram(outputProgram, 9)})};
        });
    };
    const struct {
        const char *silentRead;
        QByteArray silent;
        QByteArray selectWrites, cancelWrites; // the entry each writes to B; empty: none
    } cases[] = {
        {"input table", D59Bytes({'G', 0x59, 0x03, 2}), {}, D59Bytes({5, 4, 0})},
        {"output table of channel 7", D59Bytes({'G', 0x59, 0x09, 7}), D59Bytes({2, 1, 7}), {}},
        {"program map", mapRead, {}, {}},
        {"none", {}, D59Bytes({2, 1, 7}), D59Bytes({5, 4, 0})},
    };
    ReportRecorder reports;
    for (const auto &c : cases) {
        for (QPushButton *writer : {panel->tabMul->btnSelectPrg, panel->tabMul->btnUnSelect}) {
            const bool select = writer == panel->tabMul->btnSelectPrg;
            SCOPED_TRACE(std::string(c.silentRead) + " silent / " + writer->objectName().toStdString());
            const auto pickAndPress = [&](FakeDevice &unit) {
                if (QTreeWidgetItem *channel = ChNodeByNumber(inputTree(), 2); channel->childCount() > 0)
                    inputTree()->setCurrentItem(channel->child(0));
                QTreeWidgetItem *output = ChNodeByNumber(outputTree(), 7);
                if (select)
                    outputTree()->setCurrentItem(output);
                else if (output->childCount() > 0)
                    outputTree()->setCurrentItem(output->child(0));
                unit.clearRequests();
                reports.rows.clear();
                writer->click();
                std::vector<QByteArray> writes;
                for (const QByteArray &r : unit.requests())
                    if (r.startsWith(D59Bytes({'G', 0x59, 0x06})))
                        writes.push_back(r.mid(3));
                return writes;
            };

            panel->SetDevice(device.ip(), device.port());
            device.clearScript();
            scriptUnit(device, QByteArray(36, '\0'), {IpgwProgram("P", 1)}, "Out");
            inputTree()->setCurrentItem(ChNodeByNumber(inputTree(), 2));
            panel->tabMul->btnRefreshInput->click();
            panel->tabMul->btnRefreshOut->click();
            EXPECT_EQ(pickAndPress(device).size(), 1u) << "no positive control on A";

            FakeDevice b(QStringLiteral("127.0.0.3"));
            scriptUnit(b, mapOfB, {IpgwProgram("Q", 6), IpgwProgram("R", 7)}, "Bout");
            if (!c.silent.isEmpty())
                b.silence(c.silent);
            panel->SetDevice(b.ip(), b.port());
            inputTree()->setCurrentItem(ChNodeByNumber(inputTree(), 2));
            panel->tabMul->btnRefreshInput->click();
            panel->tabMul->btnRefreshOut->click();
            const QByteArray expected = select ? c.selectWrites : c.cancelWrites;
            const std::vector<QByteArray> writes = pickAndPress(b);
            ExpectOnlyWrite(writes, expected);
            if (c.silent == mapRead) {
                EXPECT_EQ(reports.rows.size(), 1);
                if (!reports.rows.isEmpty()) {
                    EXPECT_TRUE(reports.rows.front().contains(QStringLiteral("nothing was written")))
                        << reports.rows.front().toStdString();
                }
            }
        }
    }
}

TEST_F(D59Panel, OutputRefreshStopsAtTheFirstSilentChannel)
{
    answerOutputTables({3});
    panel->tabMul->btnRefreshOut->click();
    EXPECT_EQ(requestsStartingWith(D59Bytes({'G', 0x59, 0x09})).size(), 3u);
    EXPECT_EQ(ChNodeByNumber(outputTree(), 2)->childCount(), 1);
    EXPECT_EQ(ChNodeByNumber(outputTree(), 3)->childCount(), 0);
    EXPECT_EQ(ChNodeByNumber(outputTree(), 4)->childCount(), 0);
}

// The output refresh asks channel after channel, each waiting for its answer: a job with the
// progress form, whose Cancel ends it at once: nothing more is sent, every output node keeps its
// programs, the input is not re-read and the Cancel is told once.
TEST_F(D59Panel, OutputRefreshIsAJobThatCancelEnds)
{
    answerOutputTables();
    panel->tabMul->btnRefreshOut->click();
    ASSERT_EQ(ChNodeByNumber(outputTree(), 1)->childCount(), 1);

    device.clearScript();
    IpgwAnswerTablesLate(device, D59Bytes({'G', 0x59, 0x09}), 400);
    device.clearRequests();
    ExpectReadJobCancelled(device, [this] { panel->tabMul->btnRefreshOut->click(); });
    EXPECT_LT(requestsStartingWith(D59Bytes({'G', 0x59, 0x09})).size(), 12u);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(ChNodeByNumber(outputTree(), n)->childCount(), 1) << n;
}

// Get reads a video format a channel, each waiting for its answer: a job with the progress form,
// whose Cancel ends it at once: nothing more is sent, every page shows the settings read and each
// format list keeps what it showed, and the Cancel is told once.
TEST_F(D59Panel, VideoFormatReadsAreAJobThatCancelEnds)
{
    readSettings();
    ASSERT_EQ(panel->channels[11].videoFormat->currentData().toInt(), 2);

    device.clearScript();
    device.echoWith(D59Bytes({'G', 0x59, 0x07}), settingsBlock());
    device.echoWith(D59Bytes({'G', 0x59, 0x01}), QByteArray(96, '\0'));
    device.silence(D59Bytes({'G', 0x59, 0x15}));
    device.clearRequests();
    ExpectReadJobCancelled(device, [this] { panel->btnGet->click(); }, QStringLiteral("Reading the video formats"));
    EXPECT_EQ(requestsStartingWith(D59Bytes({'G', 0x59, 0x15})).size(), 1u);
    for (const TfmIpDecoder::Channel &ch : panel->channels)
        EXPECT_EQ(ch.videoFormat->currentData().toInt(), 2) << "NTSC as before";
}

// The waits of a channel page on a unit gone silent are jobs: its audio read when the page is shown
// (the selections, then the PID list) and the write of its record (an audio mode picked). The form
// comes up, Cancel ends the job, nothing more goes, the Cancel is told once, and nothing of a read
// ended part way is taken: the page shows what it showed.
TEST_F(D59Panel, ChannelPageWaitsAreJobsThatCancelEnds)
{
    struct Case {
        const char *name;
        QByteArray silent; // the request the unit holds when Cancel is pressed
        QString caption;
        QString told;
        std::function<void(TfmIpDecoder &)> act;
    };
    const Case cases[] = {
        {"page shown", D59Bytes({'G', 0x59, 0x13, 3}), QStringLiteral("Reading the audio of channel 3"),
         ReadJobCancelText(), [](TfmIpDecoder &p) { p.pgcMain->setCurrentWidget(p.channels[2].page); }},
        {"audio mode", D59Bytes({'G', 0x59, 0x08, 3}), QStringLiteral("Writing the settings of channel 3"),
         QStringLiteral("cancelled; the unit may hold the settings of channel 3"),
         [](TfmIpDecoder &p) { p.channels[2].audioChannel->button(1)->click(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        readSettings();
        // The page read whole once: two PIDs, the second selected.
        device.echoWith(D59Bytes({'G', 0x59, 0x11}), D59Bytes({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        device.echoWith(D59Bytes({'G', 0x59, 0x13, 3}), D59Bytes({2, 0x01, 0x01, 0x01, 0x02}));
        panel->pgcMain->setCurrentIndex(0);
        panel->pgcMain->setCurrentWidget(panel->channels[2].page);
        QComboBox *combo = panel->channels[2].audioSelect;
        ASSERT_EQ(combo->count(), 2);
        ASSERT_EQ(combo->currentIndex(), 1);
        panel->pgcMain->setCurrentIndex(0);

        // The selections now name the first PID; the list, or the write, stays silent.
        device.echoWith(D59Bytes({'G', 0x59, 0x11}), D59Bytes({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
        device.silence(c.silent);
        device.clearRequests();
        ExchangeFailureRecorder told;
        const JobCancelled cancel = PressAndCancelTheJob(
            device, [&] { c.act(*panel); }, c.caption, [&] { return !requestsStartingWith(c.silent).empty(); });
        ExpectCancelToldOnce(cancel, device, told.rows, c.told);
        EXPECT_EQ(requestsStartingWith(c.silent).size(), 1u);
        EXPECT_EQ(combo->count(), 2) << "the PID list as it was";
        EXPECT_EQ(combo->currentIndex(), 1) << "the selection as it was";
        panel->pgcMain->setCurrentIndex(0);
    }
}

TEST_F(D59Panel, DraggingAnInputProgramOntoAnOutputChannelSelectsItThere)
{
    panel->resize(1200, 800);
    panel->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    readInputChannel(1, {IpgwProgram("Drag me", 1)});
    device.echoWith(D59Bytes({'G', 0x59, 0x05}), QByteArray(36, '\0'));
    device.echoWith(D59Bytes({'G', 0x59, 0x06}), {});
    answerOutputTables();
    device.clearRequests();

    QWidget *from = inputTree()->viewport();
    QTreeWidgetItem *program = ChNodeByNumber(inputTree(), 1)->child(0);
    const QPoint start = inputTree()->visualItemRect(program).center();
    QTreeWidgetItem *channel = ChNodeByNumber(outputTree(), 4);
    const QPoint global = outputTree()->viewport()->mapToGlobal(outputTree()->visualItemRect(channel).center());
    const QPoint over = from->mapFromGlobal(global);
    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, from->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(from, &event);
    };

    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(5, 5), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(panel->tabMul->dragging()); // under the 6-pixel threshold
    send(QEvent::MouseMove, start + QPoint(0, 6), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(panel->tabMul->dragging());
    send(QEvent::MouseMove, over, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, over, Qt::LeftButton, Qt::NoButton);
    EXPECT_FALSE(panel->tabMul->dragging());
    EXPECT_EQ(outputTree()->currentItem(), ChNodeByNumber(outputTree(), 4));
    const auto sent = mappingRequests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Hex(sent[1]), Hex(D59Bytes({'G', 0x59, 0x06, 1, 1, 4})));

    // Moving without the left button held starts no drag.
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(20, 20), Qt::NoButton, Qt::NoButton);
    EXPECT_FALSE(panel->tabMul->dragging());
    send(QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
}

TEST_F(D59Panel, DecodeChangesGoOutAsTheChannelsRecordOnlyAfterARead)
{
    TfmIpDecoder::Channel &ch3 = panel->channels[2];
    ch3.brightness->SetPosition(40); // nothing read yet
    EXPECT_EQ(device.requestCount(), 0u);

    device.echoWith(D59Bytes({'G', 0x59, 0x01}), QByteArray(96, '\0'));
    readSettings();
    ASSERT_TRUE(panel->settingsRead());
    // Showing sent nothing back: only reads went out.
    for (int command : {0x08, 0x12, 0x14})
        EXPECT_TRUE(requestsStartingWith(D59Bytes({'G', 0x59, command})).empty()) << command;
    EXPECT_EQ(requestsStartingWith(D59Bytes({'G', 0x59, 0x15})).size(), 12u);
    EXPECT_EQ(ch3.brightness->GetPosition(), 23);
    EXPECT_EQ(ch3.contrast->GetPosition(), 43);
    EXPECT_EQ(ch3.saturation->GetPosition(), 33);
    EXPECT_EQ(ch3.volume->GetPosition(), 13);
    EXPECT_EQ(ch3.audioChannel->itemIndex(), 3);
    EXPECT_EQ(ch3.videoFormat->currentText(), QStringLiteral("NTSC"));

    device.echoWith(D59Bytes({'G', 0x59, 0x08}), {});
    device.clearRequests();
    ch3.brightness->SetPosition(40);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x08, 3, 3, 13, 40, 33, 43})));

    device.clearRequests();
    ch3.audioChannel->button(1)->click(); // "Left"
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x08, 3, 1, 13, 40, 33, 43})));

    device.clearRequests();
    panel->channels[0].videoFormat->setCurrentIndex(1); // PAL on channel 1: channels counted from 0
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x14, 0, 1})));

    // Bound to another device: nothing goes out until that device was read.
    panel->SetDevice(device.ip(), device.port() + 1);
    EXPECT_FALSE(panel->settingsRead());
}

// An audio mode or a video format read that no item carries shows no item; a change of the channel's
// record sends the mode back as read, and the operator's pick goes as picked.
TEST_F(D59Panel, ValuesNoItemCarriesShowNoItemAndTheRecordSendsThemAsRead)
{
    QByteArray block = settingsBlock();
    block[2 * panels::TDecoderChannelParams::kSize] = 9; // channel 3's audio mode
    device.echoWith(D59Bytes({'G', 0x59, 0x07}), block);
    device.echoWith(D59Bytes({'G', 0x59, 0x15}), D59Bytes({7, 0, 0, 0})); // a format no item carries
    panel->btnGet->click();
    ASSERT_TRUE(panel->settingsRead());
    TfmIpDecoder::Channel &ch3 = panel->channels[2];
    EXPECT_EQ(ch3.audioChannel->itemIndex(), -1);
    EXPECT_EQ(ch3.videoFormat->currentIndex(), -1);
    EXPECT_EQ(panel->channels[1].audioChannel->itemIndex(), 2); // a mode an item carries

    device.echoWith(D59Bytes({'G', 0x59, 0x08}), {});
    device.clearRequests();
    ch3.brightness->SetPosition(40);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x08, 3, 9, 13, 40, 33, 43})));
    device.clearRequests();
    ch3.audioChannel->button(1)->click(); // "Left"
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x08, 3, 1, 13, 40, 33, 43})));
}

TEST_F(D59Panel, ChannelPageShowsItsAudioPidsAndSendsTheChosenPosition)
{
    device.echoWith(D59Bytes({'G', 0x59, 0x11}), D59Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    device.echoWith(D59Bytes({'G', 0x59, 0x13, 1}), D59Bytes({2, 0x01, 0x01, 0x01, 0x02}));
    panel->pgcMain->setCurrentWidget(panel->channels[0].page);
    QComboBox *combo = panel->channels[0].audioSelect;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->itemText(0), QStringLiteral("0101"));
    EXPECT_EQ(combo->itemText(1), QStringLiteral("0102"));
    EXPECT_EQ(combo->currentIndex(), -1); // no selection byte matches: no item
    EXPECT_TRUE(requestsStartingWith(D59Bytes({'G', 0x59, 0x12})).empty());

    device.echoWith(D59Bytes({'G', 0x59, 0x12}), D59Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    device.clearRequests();
    combo->setCurrentIndex(1);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(Hex(device.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x12, 2})));

    // The device's selection (byte 0 = 2) picks the item when the page is shown again.
    panel->pgcMain->setCurrentIndex(0);
    device.echoWith(D59Bytes({'G', 0x59, 0x11}), D59Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    panel->pgcMain->setCurrentWidget(panel->channels[0].page);
    EXPECT_EQ(combo->currentIndex(), 1);

    // A silent list read leaves the channel without PIDs.
    device.silence(D59Bytes({'G', 0x59, 0x13, 2}));
    panel->pgcMain->setCurrentWidget(panel->channels[1].page);
    EXPECT_EQ(panel->channels[1].audioSelect->count(), 0);
}

// A video format choice carries only the channel and the operator's choice: it goes at once to the
// unit bound now, read or not, and to no other. An audio choice picks a row of the channel's PID list
// read from the unit: on a unit never read, or after rebinding, there is none to pick.
TEST_F(D59Panel, VideoFormatGoesAtOnceToTheBoundUnitAndAudioNeedsItsList)
{
    FakeDevice other;
    struct Case {
        const char *name;
        std::function<void()> before;
    };
    const Case cases[] = {
        {"never read", [] {}},
        {"rebound after a read of another unit",
         [&] {
             readSettings();
             device.echoWith(D59Bytes({'G', 0x59, 0x11}), D59Bytes({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
             device.echoWith(D59Bytes({'G', 0x59, 0x13, 1}), D59Bytes({2, 0x01, 0x01, 0x01, 0x02}));
             panel->pgcMain->setCurrentWidget(panel->channels[0].page);
             ASSERT_EQ(panel->channels[0].audioSelect->count(), 2);
             panel->pgcMain->setCurrentIndex(0);
             panel->SetDevice(other.ip(), other.port());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        c.before();
        FakeDevice &unit = std::string(c.name) == "never read" ? device : other;
        const FakeDevice &away = &unit == &device ? other : device;
        QComboBox *format = panel->channels[0].videoFormat;
        EXPECT_EQ(format->currentIndex(), 0);
        EXPECT_EQ(panel->channels[0].audioSelect->count(), 0);
        device.clearRequests();
        other.clearRequests();
        boxes.clear();
        format->setCurrentIndex(2);
        ASSERT_TRUE(unit.waitForRequests(1));
        EXPECT_EQ(Hex(unit.lastRequest()), Hex(D59Bytes({'G', 0x59, 0x14, 0, 2})));
        EXPECT_EQ(away.requestCount(), 0u);
        EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
        EXPECT_EQ(format->currentIndex(), 2);
    }
}

// Showing a channel tab reads the audio selection and that channel's PID list: reads the panel
// declares, so a walk over it tells them from writes.
TEST_F(D59Panel, ChannelTabsShownSendOnlyDeclaredReads)
{
    device.echoWith(D59Bytes({'G', 0x59, 0x11}), QByteArray(12, '\0'));
    device.onPrefix(D59Bytes({'G', 0x59, 0x13}), [](const QByteArray &request) {
        return std::vector<orvik::test::FakeDatagram>{{request + D59Bytes({1, 0x01, 0x01})}};
    });
    const std::vector<TReadRequest> declared = DeclaredReadRequestsUnder(panel.get());
    for (int n = 1; n <= panels::kDecoderChannels; ++n) {
        SCOPED_TRACE(n);
        panel->pgcMain->setCurrentIndex(0);
        device.clearRequests();
        panel->pgcMain->setCurrentWidget(panel->channels[std::size_t(n - 1)].page);
        ASSERT_EQ(requestsStartingWith(D59Bytes({'G', 0x59, 0x13, n})).size(), 1u);
        for (const QByteArray &request : device.requests())
            EXPECT_TRUE(IsReadOrDataFree(request, declared)) << Hex(request);
    }
}

TEST_F(D59Panel, ActivationOfAnOnlineDeviceReadsSettingsAddressesServiceAddressAndOutputs)
{
    device.echoWith(D59Bytes({'G', 0x59, 0x07}), settingsBlock());
    device.echoWith(D59Bytes({'G', 0x59, 0x15}), D59Bytes({0, 0, 0, 0}));
    device.echoWith(D59Bytes({'G', 0x59, 0x01}), QByteArray(96, '\0'));
    answerOutputTables();
    GetDevMange()->Add(device.ip(), 0x59);
    panel->SetActive(true);
    panel->SetActive(false);
    GetDevMange()->Clear();

    std::vector<int> commands;
    for (const QByteArray &r : device.requests())
        if (commands.empty() || commands.back() != quint8(r[2]))
            commands.push_back(quint8(r[2]));
    EXPECT_EQ(commands, (std::vector<int>{0x07, 0x01, 0x15, 0x01, 0x0A, 0x09}));
    EXPECT_EQ(requestsStartingWith(D59Bytes({'G', 0x59, 0x09})).size(), 12u);
}

} // namespace
