#include "editors/frames/tfm_monitor1_out.h"
#include "editors/programs/modal_helper.h"
#include "panels/base/dev_mange.h"
#include "panels/base/t_main_interface.h"
#include "panels/d66/d66_encoder_channel_frame.h"
#include "panels/d66/d66_encoder_panel.h"
#include "panels/mul/encoder_mul_page_fixture.h"
#include "panels/mul/program_tables.h"
#include "panels/panel_fixture.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/shown_state.h"
#include "support/write_job_cancel.h"
#include "support/tree_icons.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QtEndian>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvik::test {
namespace {

using orvik::test::SameBytes;

QByteArray D66Cmd(int command)
{
    return QByteArray("G\x66", 2) + QByteArray(1, char(command));
}

void D66Put(QByteArray &block, int at, std::int64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        block[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A channel record the standard-definition controls hold exactly.
QByteArray D66Record(int ch, bool hd)
{
    QByteArray r(104, '\0');
    D66Put(r, 0, 3, 4);                 // SDI
    D66Put(r, 8, hd ? 13 : 3, 4);       // 320x240 / 480I
    D66Put(r, 12, 2, 4);                // NTSC
    D66Put(r, 16, hd ? 31 : 12, 1);     // gain
    D66Put(r, 17, 1, 1);                // AAC
    D66Put(r, 18, 100 + ch, 2);
    D66Put(r, 20, 1, 4);                // VBR
    D66Put(r, 24, hd ? 40000 : 8000 + ch, 4);
    D66Put(r, 28, 5, 4);                // 384 Kbps
    D66Put(r, 36, 1, 4);
    D66Put(r, 40, 3, 4);
    D66Put(r, 44, 128, 1);
    D66Put(r, 45, 100, 1);
    D66Put(r, 46, 255, 1);
    D66Put(r, 47, 0xF0, 1);             // hue -16
    r.replace(48, 5, QByteArray("Prov") + char('0' + ch));
    r.replace(69, 5, QByteArray("Name") + char('0' + ch));
    D66Put(r, 90, 0x100 + ch, 2);
    D66Put(r, 92, 0x1FFF, 2);
    D66Put(r, 94, 0x300 + ch, 2);
    D66Put(r, 96, 0x200, 2);
    D66Put(r, 98, 0xCDAB, 2);           // no control: goes back as read
    D66Put(r, 100, 1, 4);
    return r;
}

QByteArray D66Block(bool hd)
{
    QByteArray block;
    for (int ch = 1; ch <= 4; ++ch)
        block += D66Record(ch, hd);
    block += QByteArray(36, '\0');
    D66Put(block, 416, 30000, 4);
    D66Put(block, 420, 0, 4);                                   // IP output on
    block.replace(424, 4, QByteArray::fromHex("ef010203"));     // 239.1.2.3
    D66Put(block, 428, 1234, 2);
    D66Put(block, 430, 0x1234, 2);
    D66Put(block, 432, 0x42, 2);
    D66Put(block, 434, 1, 1);                                   // SDT insertion off
    D66Put(block, 435, 0x5A, 1);
    const int outResolutions[] = {0, 5, 13, 7};
    for (int k = 0; k < 4; ++k)
        D66Put(block, 436 + 4 * k, hd ? outResolutions[k] : -1, 4);
    return block;
}

const QByteArray kD66Profiles = QByteArray::fromHex("0000000005000000 0100000006000000 020000000a000000 0000000000000000");
const QByteArray kD66Service = QByteArray::fromHex("0a000005 0102030405060708090a0b0c0d0e0f10");

QByteArray D66Status(unsigned variant, int word12 = 0, int word14 = 0)
{
    TDevStatusReply status;
    status.hardwareVariant = std::uint16_t(variant);
    status.word12 = std::uint16_t(word12);
    status.word14 = std::uint16_t(word14);
    const auto bytes = status.encode();
    return QByteArray("G\x0F", 2) + QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

using D66Reports = orvik::test::ReportRecorder;

class D66Panel : public testing::Test
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        panel.reset(static_cast<TfmD66Encoder *>(CreateTfmD66Encoder(nullptr)));
        panel->InitUI();
        panel->SetDevice(device.ip(), device.port());
        panel->SetMainInterface(&reports);
        panel->edtTimeout->setText(QStringLiteral("1"));
    }

    TfmD66EncoderCh *frame(int k) const { return panel->channelFrame(k); }

    void ScriptGet(const QByteArray &block, int ttl = 64) { ScriptUnit(device, block, ttl, kD66Profiles, kD66Service); }
    static void ScriptUnit(FakeDevice &unit, const QByteArray &block, int ttl, const QByteArray &profiles,
                           const QByteArray &service)
    {
        unit.reply(D66Cmd(0x08), D66Cmd(0x08) + QByteArray(1, char(ttl)));
        unit.echoWith(D66Cmd(0x01), block);
        unit.echoWith(D66Cmd(0x60), profiles);
        unit.echoWith(D66Cmd(0x62), service);
    }
    void Get(const QByteArray &block)
    {
        ScriptGet(block);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        device.clearRequests();
    }
    // Presses Set with the device answering every write; the datagrams sent.
    std::vector<QByteArray> Set()
    {
        device.clearRequests();
        for (int command : {0x61, 0x63, 0x09, 0x02})
            device.reply(D66Cmd(command), D66Cmd(command));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        device.clearScript();
        return device.requests();
    }
    // A status poll runs off the GUI thread: waits until its result was applied.
    void Poll()
    {
        panel->PollStatus();
        ASSERT_TRUE(panel->pollBusy());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !panel->pollBusy(); }, 5000));
    }
    void SetVariant(unsigned variant)
    {
        device.reply(QByteArray("G\x0F", 2), D66Status(variant));
        panel->ApplyHardwareVariant();
        device.clearScript();
        device.clearRequests();
    }

    FakeDevice device;
    D66Reports reports;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmD66Encoder> panel;
};

TEST_F(D66Panel, GetReadsInOrderAndSetSendsEveryBlockBackByteForByte)
{
    for (bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "HD" : "SD");
        SetUp();
        if (hd)
            SetVariant(0x2001);
        const QByteArray block = D66Block(hd);
        ScriptGet(block, 64);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        const std::vector<QByteArray> reads = device.requests();
        ASSERT_EQ(reads.size(), 4u);
        EXPECT_TRUE(SameBytes(reads[0], D66Cmd(0x08)));
        EXPECT_TRUE(SameBytes(reads[1], D66Cmd(0x01)));
        EXPECT_TRUE(SameBytes(reads[2], D66Cmd(0x60)));
        EXPECT_TRUE(SameBytes(reads[3], D66Cmd(0x62)));

        EXPECT_EQ(frame(1)->edtprogram_name->text(), QStringLiteral("Name2"));
        EXPECT_EQ(frame(0)->scbVideoHue->GetPosition(), -16);
        EXPECT_EQ(frame(2)->cbH264_level->currentText(), QStringLiteral("4.2"));
        EXPECT_EQ(frame(0)->edtVideoPID->text(), QStringLiteral("1FFF"));
        EXPECT_FALSE(frame(0)->rgResolution->isEnabled());
        EXPECT_EQ(panel->ipOutput->GetIP(), 0xEF010203u);
        EXPECT_EQ(panel->edtorg_network_id->text(), QStringLiteral("1234"));
        EXPECT_TRUE(panel->chkIp_out_enable->isChecked());
        EXPECT_FALSE(panel->chkSDT_insert->isChecked());
        EXPECT_EQ(panel->CsedtTTL->value(), 64);
        EXPECT_EQ(panel->ipService->GetIP(), 0x0A000005u);

        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_TRUE(SameBytes(sent[0], D66Cmd(0x61) + kD66Profiles));
        EXPECT_TRUE(SameBytes(sent[1], D66Cmd(0x63) + kD66Service));
        EXPECT_TRUE(SameBytes(sent[2], D66Cmd(0x09) + QByteArray(1, char(64))));
        EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + block));
        EXPECT_TRUE(reports.rows.isEmpty());
    }
}

// Selecting an online node reads the status and variant words, then Get; all to the bound port.
TEST_F(D66Panel, ActivatingAnOnlineNodeReadsTheDevice)
{
    ScriptGet(D66Block(false));
    device.reply(QByteArray("G\x0F", 2), D66Status(0x2001));
    panel->SetActive(true); // not online: nothing is read
    panel->SetActive(false);
    EXPECT_EQ(device.requestCount(), 0u);

    GetDevMange()->Add(device.ip(), 0x66);
    panel->SetActive(true);
    panel->SetActive(false);
    GetDevMange()->Clear();
    const std::vector<QByteArray> sent = device.requests();
    const QByteArray status("G\x0F", 2);
    const std::vector<QByteArray> expected{status, status, D66Cmd(0x08), D66Cmd(0x01), D66Cmd(0x60), D66Cmd(0x62)};
    ASSERT_EQ(sent.size(), expected.size());
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_TRUE(SameBytes(sent[i], expected[i])) << i;
    EXPECT_EQ(frame(0)->rgResolution->count(), 14);
    EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Name1"));

    device.clearRequests();
    panel->FactorySetting();
    EXPECT_TRUE(SameBytes(device.requests().at(1), D66Cmd(0x01)));
}

// What the panel changes on the way, or writes for an empty choice.
TEST_F(D66Panel, ValuesTheControlsCannotHoldAndEmptyChoices)
{
    struct Case {
        const char *name;
        bool hd;
        std::function<void(QByteArray &)> device;     // the block as the device sends it
        std::function<void(TfmD66Encoder &)> edit;    // what the operator does before Set
        std::function<void(QByteArray &)> expected;   // the block Set sends, from the device's
        std::function<void(TfmD66Encoder &)> shown = nullptr;
    };
    const Case cases[] = {
        {"a choice value no item has shows no row and goes back as read", false,
         [](QByteArray &b) { D66Put(b, 104 + 28, 9, 4); }, [](TfmD66Encoder &) {}, [](QByteArray &) {},
         [](TfmD66Encoder &p) { EXPECT_EQ(p.channelFrame(1)->cbAudioBitRate->currentIndex(), -1); }},
        {"a stored 21-byte name without NUL shows whole and goes back as read", false,
         [](QByteArray &b) { b.replace(69, 21, QByteArray(21, 'x')); }, [](TfmD66Encoder &) {}, [](QByteArray &) {},
         [](TfmD66Encoder &p) { EXPECT_EQ(p.channelFrame(0)->edtprogram_name->text(), QString(21, QLatin1Char('x'))); }},
        {"a typed name of 25 characters is cut to 21 bytes", false, [](QByteArray &) {},
         [](TfmD66Encoder &p) { p.channelFrame(3)->edtprovider_name->setText(QStringLiteral("abcdefghijklmnopqrstuvwxy")); },
         [](QByteArray &b) { b.replace(312 + 48, 21, "abcdefghijklmnopqrstu"); }},
        {"a hue typed below its range goes as the bar's minimum", false, [](QByteArray &) {},
         [](TfmD66Encoder &p) {
             QLineEdit *typed = p.channelFrame(0)->scbVideoHue->edit();
             typed->setText(QStringLiteral("-500"));
             QTest::keyClick(typed, Qt::Key_Return);
         },
         [](QByteArray &b) { D66Put(b, 47, 0x80, 1); }},
        {"an audio format list emptied after a read goes back as read", false, [](QByteArray &) {},
         [](TfmD66Encoder &p) { p.channelFrame(2)->cbAudio_format->setCurrentIndex(-1); }, [](QByteArray &) {}},
        {"a bit-rate mode emptied after a read goes back as read", false, [](QByteArray &) {},
         [](TfmD66Encoder &p) { p.channelFrame(2)->rgBitrateCtrlMode->setItemIndex(-1); }, [](QByteArray &) {}},
        {"an output resolution of -1 shows no row and goes back as read", true,
         [](QByteArray &b) { D66Put(b, 436 + 4, -1, 4); }, [](TfmD66Encoder &) {}, [](QByteArray &) {},
         [](TfmD66Encoder &p) { EXPECT_EQ(p.channelFrame(1)->cbOUTresolution->currentIndex(), -1); }},
        {"an output resolution of 14 shows no row and goes back as read", true,
         [](QByteArray &b) { D66Put(b, 436 + 12, 14, 4); }, [](TfmD66Encoder &) {}, [](QByteArray &) {},
         [](TfmD66Encoder &p) { EXPECT_EQ(p.channelFrame(3)->cbOUTresolution->currentIndex(), -1); }},
        {"an output resolution the operator picks goes as its value", true,
         [](QByteArray &b) { D66Put(b, 436 + 4, -1, 4); },
         [](TfmD66Encoder &p) { p.channelFrame(1)->cbOUTresolution->setCurrentIndex(2); },
         [](QByteArray &b) { D66Put(b, 436 + 4, 2, 4); }},
        {"without the high-definition variant the output resolution goes back as read", false,
         [](QByteArray &b) { D66Put(b, 436, 5, 4); }, [](TfmD66Encoder &) {}, [](QByteArray &) {},
         [](TfmD66Encoder &p) { EXPECT_EQ(p.channelFrame(0)->cbOUTresolution->count(), 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.hd)
            SetVariant(0x2001);
        QByteArray fromDevice = D66Block(c.hd);
        c.device(fromDevice);
        Get(fromDevice);
        if (c.shown)
            c.shown(*panel);
        c.edit(*panel);
        QByteArray expected = fromDevice;
        c.expected(expected);
        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + expected));
    }

    // An input mode no row holds, read again: the resolution stays shown only, and both go back.
    SetUp();
    QByteArray unknownInput = D66Block(false);
    D66Put(unknownInput, 104, 9, 4);
    Get(unknownInput);
    Get(unknownInput);
    EXPECT_EQ(frame(1)->rgVideoInputMode->itemIndex(), -1);
    EXPECT_FALSE(frame(1)->rgResolution->isEnabled());
    const std::vector<QByteArray> sent = Set();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + unknownInput));
}

// A failed main-block read changes no control and no kept byte; missing side blocks leave their
// values, which a later Set sends as they were.
TEST_F(D66Panel, FailedReadsChangeNothingASetWritesBack)
{
    const QByteArray good = D66Block(false);
    Get(good);
    QByteArray other = good;
    other.replace(69, 5, "Other");
    struct Case {
        const char *name;
        std::function<void()> script;
    };
    const Case cases[] = {
        {"silence", [] {}},
        {"no echo", [&] { device.reply(D66Cmd(0x01), D66Cmd(0x03) + other); }},
        {"short reply", [&] { device.echoWith(D66Cmd(0x01), other.first(451)); }},
        {"reply from another address", [&] { device.replyFrom(D66Cmd(0x01), D66Cmd(0x01) + other, QStringLiteral("127.0.0.2")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.script();
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        device.clearScript();
        EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Name1"));
        EXPECT_TRUE(SameBytes(panel->params()->kept(), good));
    }

    // The block comes, the TTL, profile and service-IP reads do not (one short, one from elsewhere).
    frame(0)->cbH264_profile->setCurrentIndex(2);
    device.echoWith(D66Cmd(0x01), other);
    device.reply(D66Cmd(0x08), D66Cmd(0x08));
    device.replyFrom(D66Cmd(0x60), D66Cmd(0x60) + QByteArray(32, '\0'), QStringLiteral("127.0.0.2"));
    device.echoWith(D66Cmd(0x62), kD66Service.first(19));
    QTest::mouseClick(panel->btnGet, Qt::LeftButton);
    device.clearScript();
    EXPECT_EQ(frame(0)->edtprogram_name->text(), QStringLiteral("Other"));
    EXPECT_EQ(frame(0)->cbH264_profile->currentText(), QStringLiteral("MAIN")); // not "AUTO"
    EXPECT_EQ(panel->CsedtTTL->value(), 64);
    const std::vector<QByteArray> sent = Set();
    ASSERT_EQ(sent.size(), 4u);
    QByteArray profiles = kD66Profiles;
    D66Put(profiles, 0, 2, 4);
    EXPECT_TRUE(SameBytes(sent[0], D66Cmd(0x61) + profiles));
    EXPECT_TRUE(SameBytes(sent[1], D66Cmd(0x63) + kD66Service));
    EXPECT_TRUE(SameBytes(sent[2], D66Cmd(0x09) + QByteArray(1, char(64))));
}

// One panel serves every unit: bound to B after A was read whole, Set sends B only what B gave. Each
// case leaves one of B's reads silent (one at a time, so that no check hides behind another): Set
// then sends B nothing and names what was not read; with every read answered, B's own TTL, profile
// table and service block go.
TEST_F(D66Panel, BoundToAnotherUnitSetSendsOnlyWhatThatUnitGave)
{
    FakeDevice unitB;
    QByteArray blockB = D66Block(false);
    blockB.replace(69, 5, "Bbbbb");
    const QByteArray profilesB = QByteArray::fromHex("0200000003000000 0000000001000000 0100000004000000 0200000002000000");
    const QByteArray serviceB = QByteArray::fromHex("0a0000ff 1112131415161718191a1b1c1d1e1f20");
    const struct {
        const char *name;
        QByteArray silent;
        const char *notRead; // nullptr: everything answered
    } cases[] = {
        {"TTL silent", D66Cmd(0x08), "IP TTL"},
        {"profile table silent", D66Cmd(0x60), "H.264 profiles and levels"},
        {"service block silent", D66Cmd(0x62), "service IP"},
        {"main block silent", D66Cmd(0x01), "Read the device first"},
        {"every read answered", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel->SetDevice(device.ip(), device.port());
        Get(D66Block(false));
        ASSERT_EQ(frame(2)->cbH264_level->currentText(), QStringLiteral("4.2"));

        unitB.clearScript();
        ScriptUnit(unitB, blockB, 0x21, profilesB, serviceB);
        if (!c.silent.isEmpty())
            unitB.silence(c.silent);
        panel->SetDevice(unitB.ip(), unitB.port());
        // Nothing of A is shown once B is bound.
        EXPECT_EQ(panel->CsedtTTL->value(), 0);
        EXPECT_EQ(frame(2)->cbH264_profile->currentText(), QStringLiteral("AUTO"));
        EXPECT_EQ(frame(2)->cbH264_level->currentText(), QStringLiteral("1.2"));
        EXPECT_EQ(frame(1)->edtprogram_name->text(), QString());
        EXPECT_EQ(panel->ipService->GetIP(), 0u);
        QTest::mouseClick(panel->btnGet, Qt::LeftButton);
        unitB.clearRequests();
        device.clearRequests();
        boxes.clear();
        for (int command : {0x61, 0x63, 0x09, 0x02})
            unitB.reply(D66Cmd(command), D66Cmd(command));
        QTest::mouseClick(panel->btnSet, Qt::LeftButton);
        if (c.notRead) {
            ExpectRefusedAsNotRead(boxes, unitB, c.notRead);
        } else {
            const std::vector<QByteArray> sent = unitB.requests();
            ASSERT_EQ(sent.size(), 4u);
            EXPECT_TRUE(SameBytes(sent[0], D66Cmd(0x61) + profilesB));
            EXPECT_TRUE(SameBytes(sent[1], D66Cmd(0x63) + serviceB));
            EXPECT_TRUE(SameBytes(sent[2], D66Cmd(0x09) + QByteArray(1, '\x21')));
            EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + blockB));
        }
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

TEST_F(D66Panel, ABadFieldAnywhereSendsNothingAndShowsOneMessage)
{
    const QByteArray good = D66Block(false);
    struct Case {
        const char *name;
        std::function<void(TfmD66Encoder &)> edit;
    };
    const Case cases[] = {
        {"port past 16 bits", [](TfmD66Encoder &p) { p.edtPort->setText(QStringLiteral("70000")); }},
        {"network id not hexadecimal", [](TfmD66Encoder &p) { p.edtorg_network_id->setText(QStringLiteral("12G")); }},
        {"PID above 0x1FFF in channel 3", [](TfmD66Encoder &p) { p.channelFrame(2)->edtAudioPID->setText(QStringLiteral("2000")); }},
        {"program number not a number", [](TfmD66Encoder &p) { p.channelFrame(3)->edtPrg_number->setText(QStringLiteral("1x")); }},
        {"program number past 16 bits", [](TfmD66Encoder &p) { p.channelFrame(0)->edtPrg_number->setText(QStringLiteral("65536")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Get(good);
        boxes.clear();
        c.edit(*panel);
        EXPECT_TRUE(Set().empty());
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(SameBytes(panel->params()->kept(), good));
    }
}

TEST_F(D66Panel, WritesTheDeviceDoesNotAnswerAreReported)
{
    const QByteArray read = D66Block(false);
    Get(read);
    device.reply(D66Cmd(0x61), D66Cmd(0x61));
    device.reply(D66Cmd(0x63), D66Cmd(0x63));
    device.reply(D66Cmd(0x09), D66Cmd(0x07)); // not an answer to the TTL
    device.reply(D66Cmd(0x02), D66Cmd(0x02));
    panel->edtPort->setText(QStringLiteral("4321"));
    QTest::mouseClick(panel->btnSet, Qt::LeftButton);
    // The write stops at the TTL: the main block is never sent and stays as read.
    EXPECT_EQ(device.requestCount(), 3u);
    EXPECT_TRUE(SameBytes(panel->params()->kept(), read));
    // One row for the press, naming what went and what did not.
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("IP TTL: not echoed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: parameters"))) << reports.rows[0].toStdString();
}

// Set's writes each wait for their echo: a job with the progress form. The unit not answering the TTL,
// Cancel sends nothing more (not the main block) and is told once; the block stays as read.
TEST_F(D66Panel, SetIsAJobThatCancelEnds)
{
    const QByteArray read = D66Block(false);
    Get(read);
    for (int command : {0x61, 0x63, 0x02})
        device.reply(D66Cmd(command), D66Cmd(command));
    panel->edtPort->setText(QStringLiteral("4321"));
    ExpectWriteJobCancelled(
        device, D66Cmd(0x09), [this] { QTest::mouseClick(panel->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the general parameters"), {D66Cmd(0x61), D66Cmd(0x63), D66Cmd(0x09)},
        QStringLiteral("part of the general parameters"));
    EXPECT_TRUE(SameBytes(panel->params()->kept(), read));
}

// The hardware variant shapes what a channel page offers: the output resolution rows (none before
// the high-definition variant is known), the resolution rows and the gain and video bit-rate ranges.
// Whether its answer comes before the Get, after it (the query at activation lost, a poll brings it)
// or never, a Set with nothing edited sends every block as read, byte for byte: gain 31, 40000 Kbps
// and the output resolutions 0, 5, 13, 7, which the standard-definition ranges and the empty list
// do not hold.
TEST_F(D66Panel, ALateOrLostVariantLeavesEveryValueReadAsRead)
{
    enum class Variant { BeforeGet, AfterGet, NeverAnswered };
    const struct {
        Variant when;
        const char *name;
    } cases[] = {{Variant::BeforeGet, "variant before the Get"},
                 {Variant::AfterGet, "variant after the Get"},
                 {Variant::NeverAnswered, "variant never answered"}};
    const int outResolutions[] = {0, 5, 13, 7};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The status query at activation: answered, or lost (the unit offline then).
        if (c.when == Variant::BeforeGet)
            device.reply(QByteArray("G\x0F", 2), D66Status(0x2001));
        panel->ApplyHardwareVariant();
        device.clearScript();
        const QByteArray block = D66Block(true);
        Get(block);
        if (c.when == Variant::AfterGet) {
            device.reply(QByteArray("G\x0F", 2), D66Status(0x2001));
            Poll();
            device.clearScript();
        }
        const bool hd = c.when != Variant::NeverAnswered;
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(frame(k)->scbAudio_gain->GetPosition(), 31);
            EXPECT_EQ(frame(k)->scbVideo_stream->GetPosition(), 40000);
            EXPECT_EQ(frame(k)->scbAudio_gain->edit()->text(), QStringLiteral("31"));
            EXPECT_EQ(frame(k)->scbAudio_gain->GetMax(), hd ? 31 : 16);
            // The output resolution read shows where the variant's rows hold it, else no row.
            EXPECT_EQ(frame(k)->cbOUTresolution->count(), hd ? 14 : 0);
            EXPECT_EQ(frame(k)->cbOUTresolution->currentIndex() < 0 ? -1 : frame(k)->cbOUTresolution->currentData().toInt(),
                      hd ? outResolutions[k] : -1);
        }

        const std::vector<QByteArray> sent = Set();
        ASSERT_EQ(sent.size(), 4u);
        EXPECT_TRUE(SameBytes(sent[0], D66Cmd(0x61) + kD66Profiles));
        EXPECT_TRUE(SameBytes(sent[1], D66Cmd(0x63) + kD66Service));
        EXPECT_TRUE(SameBytes(sent[2], D66Cmd(0x09) + QByteArray(1, char(64))));
        EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + block));
    }

    // The operator's own move counts: a gain moved on the bar goes as moved, also past the range the
    // bar had when the record was shown.
    SetUp();
    Get(D66Block(true));
    SetVariant(0x2001);
    frame(1)->scbAudio_gain->edit()->setText(QStringLiteral("20"));
    frame(1)->scbAudio_gain->edit()->setFocus();
    QTest::keyClick(frame(1)->scbAudio_gain->edit(), Qt::Key_Return);
    // The bar's step back, as its arrow, a key or the wheel triggers it (the page is not on screen).
    frame(2)->scbAudio_gain->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    const std::vector<QByteArray> sent = Set();
    ASSERT_EQ(sent.size(), 4u);
    QByteArray expected = D66Block(true);
    expected[104 + 16] = char(20);
    expected[208 + 16] = char(30);
    EXPECT_TRUE(SameBytes(sent[3], D66Cmd(0x02) + expected));
}

// The status words hide the multiplexer tab and the output bit-rate control; the variant word
// switches the frames' lists and ranges once per change.
TEST_F(D66Panel, StatusAndVariantWordsSwitchThePagesOncePerChange)
{
    const int mul = panel->pgc->indexOf(panel->tabMul);
    struct Case {
        int word12, word14;
        bool shown;
    };
    for (const Case &c : {Case{0x20, 0x81, false}, Case{0x20, 0x80, true}, Case{0x20, 0x81, false}}) {
        device.reply(QByteArray("G\x0F", 2), D66Status(1, c.word12, c.word14));
        Poll();
        device.clearScript();
        EXPECT_EQ(panel->pgc->isTabVisible(mul), c.shown);
        EXPECT_EQ(panel->pnlOutput_stream->isVisibleTo(panel.get()), c.shown);
    }
    Poll(); // no reply: shown
    EXPECT_TRUE(panel->pgc->isTabVisible(mul));

    SetVariant(1);
    EXPECT_EQ(frame(0)->rgResolution->count(), 2);
    frame(0)->rgResolution->setItemIndex(1);
    SetVariant(1); // the same word again: no refill
    EXPECT_EQ(frame(0)->rgResolution->itemIndex(), 1);
    EXPECT_FALSE(frame(0)->cbOUTresolution->isEnabled());

    SetVariant(0x2001);
    EXPECT_EQ(frame(3)->rgResolution->count(), 14);
    EXPECT_EQ(frame(3)->cbOUTresolution->count(), 14);
    EXPECT_TRUE(frame(3)->cbOUTresolution->isEnabled());
    EXPECT_EQ(frame(3)->scbAudio_gain->GetMax(), 31);
    EXPECT_EQ(frame(3)->scbVideo_stream->GetMin(), 800);
    frame(3)->cbOUTresolution->setCurrentIndex(4);

    SetVariant(1); // keeps the fourteen output rows, disabled, and their selection is collected
    EXPECT_EQ(frame(3)->rgResolution->count(), 2);
    EXPECT_EQ(frame(3)->cbOUTresolution->count(), 14);
    EXPECT_FALSE(frame(3)->cbOUTresolution->isEnabled());
    EXPECT_EQ(frame(3)->scbVideo_stream->GetMax(), 20000);
    QByteArray record = D66Record(4, false);
    frame(3)->ShowRecord(record, 6, std::nullopt);
    EXPECT_EQ(frame(3)->cbOUTresolution->currentText(), QStringLiteral("(720x576)I"));
    std::int32_t outResolution = 0;
    panels::EncoderProfileLevel pair;
    frame(3)->CollectRecord(record, outResolution, pair);
    EXPECT_EQ(outResolution, 6);

    // A variant word that changes after a read refills the resolution lists: they keep the values
    // read (or show no row), and the record goes back as read, never with another row's value.
    SetVariant(0x2001);
    record = D66Record(4, false); // 480I
    frame(3)->ShowRecord(record, 9, std::nullopt);
    for (const unsigned variant : {1u, 0x2001u}) {
        SetVariant(variant);
        QByteArray back = record;
        frame(3)->CollectRecord(back, outResolution, pair);
        EXPECT_EQ(back.mid(8, 4).toHex().toStdString(), record.mid(8, 4).toHex().toStdString()) << variant;
        EXPECT_EQ(outResolution, 9) << variant;
    }
}

TEST_F(D66Panel, InputModeRulesAndTheMonitorSample)
{
    Get(D66Block(false));
    EXPECT_FALSE(frame(0)->rgResolution->isEnabled());
    EXPECT_EQ(frame(0)->rgVideoFieldMode->itemText(frame(0)->rgVideoFieldMode->itemIndex()), QStringLiteral("NTSC"));
    frame(0)->rgVideoInputMode->setItemIndex(0); // the operator picks CVBS
    EXPECT_FALSE(frame(0)->rgResolution->isEnabled());
    EXPECT_EQ(frame(0)->rgVideoFieldMode->itemText(frame(0)->rgVideoFieldMode->itemIndex()), QStringLiteral("AUTO"));

    // The monitor query runs only while the monitor page shows.
    Poll();
    for (const QByteArray &request : device.requests())
        EXPECT_FALSE(request.startsWith(D66Cmd(0x03)));
    panel->pgc->setCurrentWidget(panel->tabMonitor);
    device.reply(D66Cmd(0x03), D66Cmd(0x03) + QByteArray::fromHex("0501f4"));
    device.clearRequests();
    Poll();
    EXPECT_TRUE(SameBytes(device.lastRequest(), D66Cmd(0x03)));
    EXPECT_EQ(panel->fmMonitor->plottedPoints().back().y(), 0.752); // (1 x 256 + 244) x 188 / 125 kbit/s
    EXPECT_TRUE(panel->fmMonitor->edtCurPrgCount->text().contains(QStringLiteral("5")));
}

class D66MulPage : public EncoderMulPageFixture<D66Panel>
{
protected:
    void SetUp() override
    {
        EncoderMulPageFixture::SetUp();
        ScriptMulTables(0x66, {});
    }
};

TEST_F(D66MulPage, RefreshesSelectAndCancelSendTheirRequestsInOrder)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ExpectRequests({D66Cmd(0x56) + char(2)});
    ASSERT_EQ(inputChannel(2)->childCount(), 2);
    // Sport is on, News off: the shell's image list draws the two marks.
    TImageList list;
    TfmDev::HandImageList(panel.get(), &list);
    EXPECT_TRUE(orvik::test::ShowDifferentIcons(inputChannel(2)->child(1), inputChannel(2)->child(0)));

    device.clearRequests();
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    ExpectRequests(OutputReads());
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);

    // Select News: read the table, write it back whole with News on, notify, refresh the output.
    QByteArray table(160, '\0');
    table[33] = 1;
    device.reply(D66Cmd(0x51), QByteArray::fromHex("4766510200") + QByteArray(4, '\0') + table);
    device.clearRequests();
    panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
    QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
    QByteArray written = table;
    written[32] = 1;
    std::vector<QByteArray> expected{QByteArray::fromHex("4766510200"),
                                     QByteArray::fromHex("47665202000100a000") + written, D66Cmd(0x58) + char(2) + char(1)};
    for (const QByteArray &read : OutputReads())
        expected.push_back(read);
    ExpectRequests(expected);
    EXPECT_EQ(panel->tvInputProgram->currentItem(), inputChannel(2)->child(1));
    EXPECT_TRUE(reports.rows.isEmpty());

    // Cancel Sport from the output tree.
    device.clearRequests();
    panel->tvOut1Program->setCurrentItem(ChNodeByNumber(panel->tvOut1Program, 2)->child(0));
    QTest::mouseClick(panel->btnUnSelect, Qt::LeftButton);
    ASSERT_GE(device.requests().size(), 2u);
    QByteArray cancelled = table; // Sport is program 0 of the output table
    cancelled[32] = 0;
    EXPECT_TRUE(SameBytes(device.requests()[1], QByteArray::fromHex("47665202000100a000") + cancelled));
}

// A channel picked for one unit is no pick for the next: once another unit is bound, Refresh Input
// sends nothing until a channel of it is picked.
TEST_F(D66MulPage, AfterRebindingRefreshInputWaitsForAChannelPickedForTheNewUnit)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ASSERT_EQ(inputChannel(2)->childCount(), 2);
    panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(1));
    ForgetKeptState(panel.get());
    ASSERT_EQ(inputChannel(2)->childCount(), 0);
    device.clearRequests();
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);

    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ExpectRequests({D66Cmd(0x56) + char(2)});
}

TEST_F(D66MulPage, AFailedOnOffReadWritesNothingAndLeavesOneReportRow)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    struct Case {
        const char *name;
        QByteArray reply;
    };
    const Case cases[] = {
        {"no table bytes", QByteArray::fromHex("476651020000000000")},
        {"not an answer to the request", QByteArray::fromHex("476652020000000000") + QByteArray(10, '\1')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reports.rows.clear();
        device.replyOnce(D66Cmd(0x51), c.reply);
        device.clearRequests();
        panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
        QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
        ExpectRequests({QByteArray::fromHex("4766510200")});
        EXPECT_EQ(reports.rows.size(), 1);
    }
}

// The table write waits for its echo; one that does not come is reported and the unit is told no
// change of the channel that did not happen.
TEST_F(D66MulPage, UnansweredSelectionWritesAreReported)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    device.reply(D66Cmd(0x51), QByteArray::fromHex("476651020000000000") + QByteArray(160, '\0'));
    device.reply(D66Cmd(0x52), D66Cmd(0x53));
    device.reply(D66Cmd(0x58) + char(2) + char(1), D66Cmd(0x59));
    panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));
    reports.rows.clear();
    QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
    // One row for the press, naming the table; no channel notice follows.
    ASSERT_EQ(reports.rows.size(), 1);
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("program on/off table: "))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("not sent: change of channel 2"))) << reports.rows[0].toStdString();
    for (const QByteArray &sent : device.requests())
        EXPECT_FALSE(sent.startsWith(D66Cmd(0x58) + char(2) + char(1))) << sent.toHex().constData();
}

// Refresh Output reads the output channels in turn, each waiting up to the typed time-out: a job with
// the progress form whose Cancel ends it at once: nothing more is sent, the output tree keeps its
// programs and the Cancel is told once, naming the unit.
TEST_F(D66MulPage, RefreshOutputIsAJobThatCancelEnds)
{
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    ASSERT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1);

    device.clearScript();
    device.clearRequests();
    reports.rows.clear();
    test::JobCancelled seen;
    {
        const test::HeldSilence held(device, OutputReads()[0].left(3));
        seen = test::PressAndCancelTheJob(device, [&] { QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton); }, {},
            [&held] { return held.holding(); });
    }
    ASSERT_TRUE(seen.formUp);
    EXPECT_EQ(device.requests().size(), seen.sentAtCancel) << "nothing more after the Cancel";
    EXPECT_LT(device.requestCount(), 3u) << "the first channel's read, nothing after it";
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 1) << "the tree keeps its programs";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
    EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
}

// Refresh Input waits up to the typed time-out: a job whose Cancel ends it. Nothing more is sent, the
// Cancel is told once, and the channel keeps the programs it showed.
TEST_F(D66MulPage, RefreshInputIsAJobWhoseCancelEndsItAndTakesNoTable)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    ASSERT_EQ(inputChannel(2)->childCount(), 2);
    panel->edtTimeout->setText(QStringLiteral("60"));
    const QStringList shown = test::ShownState(panel.get());
    device.clearRequests();
    {
        const test::HeldSilence held(device, D66Cmd(0x56) + char(2));
        test::ExpectReadJobCancelled(device, [&] { QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton); }, {},
                                     [&held] { return held.holding(); });
    }
    ExpectRequests({D66Cmd(0x56) + char(2)});
    EXPECT_EQ(test::ShownState(panel.get()), shown) << "a cancelled read takes no table";
}

TEST_F(D66MulPage, BindingAnotherUnitForgetsTheProgramsReadFromTheOneLeft)
{
    panel->tvInputProgram->setCurrentItem(inputChannel(2));
    QTest::mouseClick(panel->btnRefreshInput, Qt::LeftButton);
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    ASSERT_EQ(inputChannel(2)->childCount(), 2);
    panel->tvInputProgram->setCurrentItem(inputChannel(2)->child(0));

    FakeDevice other;
    panel->SetDevice(other.ip(), other.port());
    EXPECT_EQ(inputChannel(2)->childCount(), 0);
    EXPECT_EQ(ChNodeByNumber(panel->tvOut1Program, 2)->childCount(), 0);
    // Nothing of the first unit's selection reaches the unit bound now.
    QTest::mouseClick(panel->btnSelectPrg, Qt::LeftButton);
    QTest::mouseClick(panel->btnUnSelect, Qt::LeftButton);
    EXPECT_TRUE(other.requests().empty());
}

TEST_F(D66MulPage, ModifySendsTheRecordThenRefreshesAndReads)
{
    QTest::mouseClick(panel->btnRefreshOut, Qt::LeftButton);
    panel->tvOut1Program->setCurrentItem(ChNodeByNumber(panel->tvOut1Program, 2)->child(0));
    device.clearRequests();
    test::programs::WhenModal<QWidget>([](QWidget *modal) {
        if (auto *ok = modal->findChild<QPushButton *>(QStringLiteral("BitBtn1")))
            ok->click();
    });
    // The unit echoes the record a while after it came: that is no failure.
    device.replyLate(D66Cmd(0x57), D66Cmd(0x57), 20);
    QTest::mouseClick(panel->btnModifPrg, Qt::LeftButton);
    const std::vector<QByteArray> sent = device.requests();
    ASSERT_GE(sent.size(), 7u);
    // 'G' 0x66 0x57, channel 2, entry length + 2, 0, index + 1, the entry, four 0xFF bytes.
    const QByteArray record = sent[0];
    EXPECT_TRUE(record.startsWith(QByteArray::fromHex("47665702")));
    const int entry = (std::uint8_t(record[4]) << 8 | std::uint8_t(record[5])) - 2;
    EXPECT_EQ(record.size(), entry + 12);
    EXPECT_EQ(record[6], 0);
    EXPECT_EQ(record[7], 1);
    EXPECT_TRUE(record.endsWith(QByteArray(4, char(0xFF))));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(SameBytes(sent[std::size_t(1 + i)], OutputReads()[std::size_t(i)]));
    EXPECT_TRUE(SameBytes(sent[6], D66Cmd(0x08))); // then Get
}

} // namespace
} // namespace orvik::test
