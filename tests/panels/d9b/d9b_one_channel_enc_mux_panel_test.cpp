/*
 * Checks the 0x9B panel, which has a single channel frame and a 168-byte block, against a scripted
 * fake device. Get fills the controls and the kept block, and Set must send that block back with
 * only the edited fields changed. Values no control can show go back as read, while bad fields
 * stop the Set and bad replies change nothing. The last test runs a 0x9A and a 0x9B panel together
 * and polls them in turn, to show that requests and highest rates stay with their own type.
 */
#include "editors/frames/rate_chart.h"
#include "panels/base/dev_mange.h"
#include "panels/core/d9a_blocks.h"
#include "panels/core/d9a_programs.h"
#include "panels/core/d9a_status.h"
#include "panels/d9a/d9a_four_channel_enc_mux_panel.h"
#include "panels/d9b/d9b_one_channel_enc_mux_panel.h"
#include "panels/panel_fixture.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::Hex;
using orvik::test::PanelBytes;

namespace {

// Writes value lowest byte first: 38500 is 0x9664 and fills four bytes as 64 96 00 00. The caller
// sees to it that at + width stays inside the block.
void d9bPut(QByteArray &block, int at, int width, qint64 value)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A 168-byte block every control can hold; the bytes no control shows are patterned.
QByteArray d9bBlock()
{
    // The fill runs from 0x40 to 0x6F and repeats every 48 bytes, so bytes moved by a few places
    // or zeroed show up when the sent block is compared. The fields are written over it
    // afterwards, so the order matters.
    QByteArray b(kD9BBlockSize, '\0');
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(0x40 + i % 48);
    const std::initializer_list<std::pair<int, int>> bytes{
        {0, 4},   {1, 10},  {2, 20}, {3, 30},  {4, 40},  {5, 1},   {6, 2},   {7, 13},  {20, 1},  {21, 3},
        {22, 7},  {23, 1},  {24, 1}, {52, 11}, {53, 1},  {54, 3},  {60, 10}, {61, 2},  {62, 4},  {68, 2},
        {114, 1}, {120, 1}, {121, 2}, {148, 1}, {149, 1}, {156, 1}, {157, 1}, {158, 1}, {159, 1}};
    for (auto [at, value] : bytes)
        b[at] = char(value);
    // The rates and other wide fields go through d9bPut; the two four-byte groups below are placed
    // in the order they stand.
    d9bPut(b, 8, 4, 4000);
    d9bPut(b, 12, 4, 6000);
    d9bPut(b, 16, 4, 2000);
    d9bPut(b, 56, 4, -40);
    d9bPut(b, 64, 4, 120);
    d9bPut(b, 96, 2, 301);
    d9bPut(b, 98, 2, 0x100);
    d9bPut(b, 100, 2, 0x21);
    d9bPut(b, 102, 2, 0x23);
    d9bPut(b, 104, 2, 0x22);
    d9bPut(b, 106, 2, 0x1FFF);
    b.replace(108, 4, PanelBytes({0xEF, 0x01, 0x01, 0x01}));
    d9bPut(b, 112, 2, 1234);
    d9bPut(b, 116, 2, 0x0001);
    d9bPut(b, 118, 2, 0xABCD);
    d9bPut(b, 140, 4, 38500);
    d9bPut(b, 144, 2, 0x0011);
    d9bPut(b, 146, 2, 0x2233);
    d9bPut(b, 150, 2, 40000);
    b.replace(152, 4, PanelBytes({0xC0, 0xA8, 0x01, 0x64}));
    return b;
}

// Same layout as the 0x9A headers, with 0x9B as the type byte, so a request meant for the other
// type matches none of these scripts.
const QByteArray kD9BRead("\x47\x9B\x04", 3);
const QByteArray kD9BWrite("\x47\x9B\x05", 3);
const QByteArray kD9BAuto("\x47\x9B\x15", 3);

class TfmD9BTest : public orvik::test::PanelFixture<TfmD9B> {
protected:
    void SetUp() override
    {
        makePanel(&CreateTfmD9B);
        // A copy is changed and handed back; without setRequests the panel would keep its longer
        // wait. Both reads are cut to 300 ms because one test lets each of them run out.
        TBlockRequests requests = panel->params()->requests();
        requests.readTimeoutMs = 300;
        panel->params()->setRequests(requests);
        panel->AutoFlagsTimeoutMs = 300;
    }
    void TearDown() override { GetDevMange()->Clear(); }

    QWidget *frameControl(const char *name) const
    {
        return panel->Frames[0]->findChild<QWidget *>(QLatin1String(name));
    }
    QString general(const char *name) const
    {
        return test::ShownText(panel->tabGeneralParams->findChild<QWidget *>(QLatin1String(name)));
    }
    // Presses Set and gives the block that went out, without its 3-byte header. The result is
    // empty unless exactly one write was sent, so callers check its size before they index into
    // it.
    QByteArray setBlock()
    {
        device.clearRequests();
        panel->btnSet->click();
        const auto writes = requestsStartingWith(kD9BWrite);
        return writes.size() == 1 ? writes[0].mid(3) : QByteArray();
    }
};

TEST_F(TfmD9BTest, GetThenSetSendsThe168ByteBlockBackByteForByte)
{
    // An assertion that stops the test, because frameControl and the lines below index Frames[0].
    ASSERT_EQ(panel->Frames.size(), 1u);
    EXPECT_EQ(panel->Frames[0]->objectName(), QStringLiteral("fmEnParams1"));
    EXPECT_EQ(panel->Frames[0]->scbAudio_gain, nullptr);
    EXPECT_EQ(panel->PageControl3->widget(0)->objectName(), QStringLiteral("TabSheet7"));
    // isHidden looks at the group box's own state. isVisible would also be false just because the
    // panel around it is not on screen.
    EXPECT_TRUE(panel->findChild<QGroupBox *>(QStringLiteral("GroupBox40"))->isHidden());

    const QByteArray block = d9bBlock();
    device.reply(kD9BRead, kD9BRead + block);
    device.reply(kD9BAuto, kD9BAuto + PanelBytes({1}));
    device.reply(kD9BWrite, kD9BWrite);
    panel->btnGet->click();
    // Get asks for the block first and for the auto flag last, so the block read is the second
    // request from the end. It is the bare 3-byte header with nothing after it.
    EXPECT_EQ(device.requests()[device.requestCount() - 2], kD9BRead);
    EXPECT_EQ(general("edtbOutput_stream"), QStringLiteral("38.5"));
    EXPECT_EQ(general("cbDevice_mode"), QStringLiteral("Encoder"));
    EXPECT_EQ(general("cbAsi_out_channel"), QStringLiteral("Encoder"));
    EXPECT_EQ(test::ShownText(frameControl("rgAUDIO_BITRATE2")), QStringLiteral("32Kbps"));
    EXPECT_EQ(test::ShownText(frameControl("cbAudio_output_select")), QStringLiteral("Output2"));
    EXPECT_EQ(test::ShownText(frameControl("cbAudio_input_interface")), QStringLiteral("SD-SDI"));
    EXPECT_EQ(test::ShownText(frameControl("edtOUT_AUDIO_PID2")), QStringLiteral("1FFF"));
    EXPECT_EQ(test::ShownText(frameControl("edtPmt_pid")), QStringLiteral("100"));
    EXPECT_TRUE(panel->Frames[0]->chkAuto->isChecked());

    EXPECT_EQ(Hex(setBlock()), Hex(block));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(TfmD9BTest, ValuesNoItemHasAndEmptySelectionsAndBadFields)
{
    // Byte 158 is the one behind cbAsi_out_channel; 1 shows as Encoder.
    QByteArray block = d9bBlock();
    block[158] = 3; // no row holds it: shows no row, goes back as read
    device.reply(kD9BRead, kD9BRead + block);
    device.reply(kD9BWrite, kD9BWrite);
    panel->btnGet->click();
    EXPECT_EQ(general("cbAsi_out_channel"), QString());
    QByteArray sent = setBlock();
    ASSERT_EQ(sent.size(), kD9BBlockSize);
    EXPECT_EQ(sent[158], 3);

    // A choice emptied by code after a read goes out as read, never as 255.
    qobject_cast<QComboBox *>(frameControl("cbAudio_output_select"))->setCurrentIndex(-1);
    sent = setBlock();
    ASSERT_EQ(sent.size(), kD9BBlockSize);
    // Byte 121 belongs to cbAudio_output_select, and 2 is what d9bBlock put there. An index of -1
    // cast to a byte would have been 255.
    EXPECT_EQ(std::uint8_t(sent[121]), 2);

    // Hexadecimal edits with and without leading zeros; a PID past 13 bits and a program number
    // past 16 bits are refused and nothing is sent.
    struct Case {
        const char *control;
        const char *text;
        int at;   // -1: refused
        int value;
    };
    // PIDs and the network id are read as hexadecimal, so 2000 is 8192, one past the 13-bit limit
    // of 8191. The program number is decimal: 70000 is over 65535, and cutting it to 16 bits would
    // send 4464.
    const Case cases[] = {{"edtOUT_VIDEO_PID", "0031", 100, 0x31}, {"edtOUT_VIDEO_PID", "31", 100, 0x31},
                          {"edtOriginal_network_id", "00FF", 116, 0xFF}, {"edtOUT_AUDIO_PID2", "2000", -1, 0},
                          {"edtProgram_number", "70000", -1, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.text);
        // A fresh Get puts each field back, so a text refused in one case cannot stop the Set of
        // the next.
        panel->btnGet->click();
        const QByteArray kept = panel->params()->kept();
        qobject_cast<QLineEdit *>(frameControl(c.control))->setText(QLatin1String(c.text));
        // Cleared here so that the count below belongs to this case alone.
        boxes.clear();
        sent = setBlock();
        if (c.at < 0) {
            EXPECT_TRUE(sent.isEmpty());
            EXPECT_EQ(boxes.count(), 1);
            EXPECT_EQ(panel->params()->kept(), kept);
            continue;
        }
        ASSERT_EQ(sent.size(), kD9BBlockSize);
        // Joins the two bytes low first. The casts matter because char may be signed: FF 00 has to
        // give 255, and a signed FF would turn into -1.
        EXPECT_EQ(std::uint8_t(sent[c.at]) | (std::uint8_t(sent[c.at + 1]) << 8), c.value);
    }
}

TEST_F(TfmD9BTest, SilentShortAndForeignRepliesChangeNothing)
{
    const QByteArray block = d9bBlock();
    device.reply(kD9BRead, kD9BRead + block);
    device.reply(kD9BAuto, kD9BAuto + PanelBytes({1}));
    panel->btnGet->click();
    ASSERT_EQ(panel->params()->kept(), block);
    // The cases are no answer, an answer cut short (100 of 168 bytes, and a flags header with no
    // flag), and full-length zeros from another sender. The zeros would empty the fields and
    // untick chkAuto if they were taken.
    const std::function<void()> scripts[] = {
        [&] { device.silence(kD9BRead); device.silence(kD9BAuto); },
        [&] { device.reply(kD9BRead, kD9BRead + block.left(100)); device.reply(kD9BAuto, kD9BAuto); },
        [&] { device.replyFrom(kD9BRead, kD9BRead + QByteArray(kD9BBlockSize, '\0'), QStringLiteral("127.0.0.2"));
              device.replyFrom(kD9BAuto, kD9BAuto + PanelBytes({0}), QStringLiteral("127.0.0.2")); },
    };
    for (const auto &script : scripts) {
        device.clearScript();
        script();
        panel->btnGet->click();
        EXPECT_EQ(panel->params()->kept(), block);
        EXPECT_EQ(general("edtbOutput_stream"), QStringLiteral("38.5"));
        EXPECT_TRUE(panel->Frames[0]->chkAuto->isChecked());
    }
}

// A 0x9A and a 0x9B panel side by side: each keeps its own type store, and 0x9B's requests and
// channel nodes are its own.
TEST(TfmD9BSideBySide, EachTypeKeepsItsOwnStore)
{
    // No fixture stands behind this test, so it picks the language its expected texts are in.
    SetLanguage(kLanguageEnglish);
    // Declared before the panels, so the devices are destroyed after them.
    test::FakeDevice d9a, d9b;
    std::unique_ptr<TfmDev> a(CreateTfmD99(nullptr)), b(CreateTfmD9B(nullptr));
    a->InitUI();
    b->InitUI();
    a->SetDevice(d9a.ip(), d9a.port());
    b->SetDevice(d9b.ip(), d9b.port());
    auto *one = static_cast<TfmD9B *>(b.get());
    EXPECT_EQ(EncMuxStore(0x9B).ip, d9b.ip());

    // These scripts are keyed by four bytes, yet they answer the five-byte requests expected
    // below, which end in 00. The last key byte is the channel number.
    QByteArray list = PanelBytes({0x47, 0x9B, 0x08, 0x01, 0, 0, 0, 0});
    d9b.reply(PanelBytes({0x47, 0x9B, 0x08, 0x01}), list);
    d9b.reply(PanelBytes({0x47, 0x9B, 0x08, 0x02}), PanelBytes({0x47, 0x9B, 0x08, 0x02, 0, 0, 0, 0}));
    EXPECT_EQ(ChNodeByNumber(one->tvOut1Program, 1)->text(0), QStringLiteral("Encode"));
    EXPECT_EQ(ChNodeByNumber(one->tvOut1Program, 2)->text(0), QStringLiteral("ASI"));
    one->btnRefreshOut->click();
    EXPECT_EQ(d9b.requests(), (std::vector<QByteArray>{PanelBytes({0x47, 0x9B, 0x08, 0x01, 0x00}),
                                                       PanelBytes({0x47, 0x9B, 0x08, 0x02, 0x00})}));
    EXPECT_EQ(ChNodeByNumber(one->tvOut1Program, 2)->text(0), QStringLiteral("CH2 Program Count0"));
    // Counted from the start, so neither binding the 0x9A panel nor the other panel's refresh sent
    // it anything.
    EXPECT_EQ(d9a.requestCount(), 0u);

    // The monitor of each type keeps its own highest rate.
    EncMuxStore(0x9A).maxRateKbits = 0;
    EncMuxStore(0x9B).maxRateKbits = 0;
    auto *four = static_cast<TfmD99 *>(a.get());
    // Both panels are cast to their common base so that the two tuples have one type, which the
    // braced list needs. The last item is the high byte of the rate word.
    for (auto [panel, device, word] : {std::tuple{static_cast<TfmEncMux *>(four), &d9a, 0x10},
                                       std::tuple{static_cast<TfmEncMux *>(one), &d9b, 0x20}}) {
        const int type = panel->shape().type;
        TDevStatusReply status;
        status.typeCode = std::uint16_t(type);
        const auto record = status.encode();
        // Each device must report its own panel's type, since a poll that finds another type
        // changes nothing.
        device->reply(QByteArray("\x47\x0F", 2),
                      QByteArray("\x47\x0F", 2) + QByteArray(reinterpret_cast<const char *>(record.data()), qsizetype(record.size())));
        device->reply(PanelBytes({0x47, type, 0x10, 0x00}), PanelBytes({0x47, type, 0x10, 1, word, 0x00}));
        GetDevMange()->Add(device->ip(), type);
        panel->pgcMul->setCurrentWidget(panel->tabMonitor);
        panel->PollStatus();
        // The text is empty until the first sample arrives. Waiting for the poll to end as well
        // keeps it from running on while the device list is cleared.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !panel->edtCurStream->text().isEmpty() && !panel->PollBusy(); }, 10000));
        GetDevMange()->Clear();
    }
    // That is 6016 for 0x9A and 12032 for 0x9B. With one shared store the later, higher rate would
    // show up in both.
    EXPECT_EQ(EncMuxStore(0x9A).maxRateKbits, 0x1000 * 188 / 128);
    EXPECT_EQ(EncMuxStore(0x9B).maxRateKbits, 0x2000 * 188 / 128);
}

} // namespace
