#include "panels/base/t_main_interface.h"
#include "panels/core/da_readings.h"
#include "panels/da/da_analog_modulator_panel.h"
#include "support/fake_serial_modulator.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <thread>

using namespace orvik;
using namespace orvik::panels;
using orvik::test::FakeSerialChunk;
using orvik::test::FakeSerialModulator;
using orvik::test::FakeSerialRequest;

namespace {

class DaInfoBox : public TMainInterface
{
public:
    void SetInfoBoxIp(const QString &text) override { shown = text; }
    void Notify(TfmDev *, int, int) override {}
    void AppendReport(int, const QString &, int, quint16, const QString &) override {}
    QString shown;
};

// 471.25 MHz, 5.5 dB, low output, A/V code 9, 50 kHz, depth 80 %.
const QByteArray kDaStatusData = QByteArray::fromHex("0000b815 0b 01 09 32 0320");

class AnalogModulatorPanel : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(fake.isOpen());
        SetLanguage(kLanguageEnglish);
        TfmAnalogModulator::SetPortResolver([this](const QString &name) {
            return name == QLatin1String("COM1") ? fake.slavePath() : QString();
        });
        panel = std::make_unique<TfmAnalogModulator>();
        panel->InitUI();
        panel->SetMainInterface(&infoBox);
        panel->SetDevice(QStringLiteral("1"), 5000);
        panel->edtAttLo->setValue(0);
        panel->edtAttHi->setValue(16);
    }
    void TearDown() override
    {
        panel.reset();
        TfmAnalogModulator::SetPortResolver({});
    }

    void answerEverything(int address = 1)
    {
        fake.reply(kDaStatus, FakeSerialModulator::DataReply(address, kDaStatus, kDaStatusData));
        fake.reply(kDaCarriers, FakeSerialModulator::DataReply(address, kDaCarriers,
                                                               QByteArray(6, '\0') + "38.90" + QByteArray::fromHex("0000b815 0000ba9f")));
        fake.reply(kDaVersion, FakeSerialModulator::DataReply(address, kDaVersion, QByteArray(1, '\0') + "V1.02.03"));
        fake.reply(kDaEquipment, FakeSerialModulator::DataReply(address, kDaEquipment,
                                                                QByteArray(1, '\0') + "AM-860 MODULATR" + QByteArray(1, '\0')));
        fake.reply(kDaSmcType, FakeSerialModulator::DataReply(address, kDaSmcType, QByteArray::fromHex("000002")));
        fake.reply(kDaSerialNumber, FakeSerialModulator::DataReply(address, kDaSerialNumber,
                                                                   QByteArray(1, '\0') + "1234567890123456"));
        fake.reply(kDaDateCode, FakeSerialModulator::DataReply(address, kDaDateCode, QByteArray(1, '\0') + "2004-11-14"));
    }

    void readAll()
    {
        QSignalSpy applied(panel.get(), &TfmAnalogModulator::readApplied);
        panel->ReadAll();
        ASSERT_TRUE(applied.wait(10000));
    }

    // Presses a set button with the answer typed into its dialog; waits until the set is applied.
    void pressSet(const char *button, const QString &answer)
    {
        panel->askValue = [answer](const DaSetRow &) { return std::optional<QString>(answer); };
        QSignalSpy applied(panel.get(), &TfmAnalogModulator::setApplied);
        panel->SetButton(button)->click();
        if (panel->Busy()) // a refused value never reaches the line
            applied.wait(10000);
    }

    QString text(const char *label) const { return panel->ValueLabel(label)->text(); }

    FakeSerialModulator fake;
    DaInfoBox infoBox;
    MessageBoxRecorder boxes;
    std::unique_ptr<TfmAnalogModulator> panel;
};

TEST_F(AnalogModulatorPanel, PeriodicReadAsksInOrderAndShowsEveryReading)
{
    answerEverything();
    readAll();
    EXPECT_EQ(fake.commands(), (std::vector<std::uint8_t>{0x04, 0x9F, 0x17, 0x9E, 0x1E, 0x18, 0x1A}));
    const std::pair<const char *, const char *> shown[] = {
        {"Label117", "471.25 MHz"}, {"Label120", "5.5 dB"}, {"Label121", "Low"}, {"Label123", "-12.5 dB"},
        {"Label125", "50 KHz"}, {"Label127", "80 %"}, {"Label132", "IF_Str   38.90 MHz"},
        {"Label131", "VideoCarrier   471.25 MHz"}, {"Label133", "AudioCarrier   477.75 MHz"}, {"Label128", "V1.02.03"},
        {"Label130", "AM-860 MODULATR"}, {"Label129", "2"}, {"Label146", "1234567890123456"},
        {"Label148", "2004/11/14"},
        // The set row repeats the readings, and the port and address are shown.
        {"Label55", "471.25 MHz"}, {"Label107", "5.5 dB"}, {"Label110", "-12.5 dB"}, {"Label109", "50 KHz"},
        {"Label143", "1234567890123456"}, {"Label144", "2004/11/14"}, {"Label49", "COM1"}, {"Label48", "1"},
    };
    for (const auto &[label, expected] : shown)
        EXPECT_EQ(text(label), QString::fromLatin1(expected)) << label;
    EXPECT_FALSE(panel->LabelRed("Label120"));
    EXPECT_TRUE(panel->LabelRed("Label121"));
    EXPECT_TRUE(panel->LabelRed("Label125")); // 50 kHz is above the default 16
    EXPECT_FALSE(panel->LabelRed("Label127"));

    // A low limit above the high one makes every attenuation red.
    panel->edtAttLo->setValue(10);
    panel->edtAttHi->setValue(2);
    readAll();
    EXPECT_TRUE(panel->LabelRed("Label120"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(AnalogModulatorPanel, FailedTicksClearTheReadingsOnceAndACompleteReadBringsThemBack)
{
    answerEverything();
    readAll();
    fake.clearScript();
    QByteArray badCrc = FakeSerialModulator::DataReply(1, kDaStatus, kDaStatusData);
    badCrc[17] = char(badCrc[17] ^ 0x01);
    fake.reply(kDaStatus, badCrc);
    readAll();
    EXPECT_EQ(panel->FailCount(), 1);
    EXPECT_TRUE(text("Label117").isEmpty());
    EXPECT_TRUE(text("Label49").isEmpty());
    EXPECT_EQ(text("Label131"), QStringLiteral("VideoCarrier"));
    // A later failure does not clear again.
    panel->ValueLabel("Label117")->setText(QStringLiteral("kept"));
    fake.clearScript(); // silence now
    readAll();
    EXPECT_EQ(panel->FailCount(), 2);
    EXPECT_EQ(text("Label117"), QStringLiteral("kept"));

    answerEverything();
    readAll();
    EXPECT_EQ(panel->FailCount(), 0);
    EXPECT_EQ(text("Label117"), QStringLiteral("471.25 MHz"));
    EXPECT_EQ(text("Label131"), QStringLiteral("VideoCarrier   471.25 MHz"));
}

TEST_F(AnalogModulatorPanel, LaterStepsFailAloneAndStrayBytesEndTheRead)
{
    answerEverything();
    // The carriers come from another modulator, the version with a bad frame: both are skipped.
    fake.reply(kDaCarriers, FakeSerialModulator::DataReply(2, kDaCarriers, QByteArray(19, '1')));
    fake.reply(kDaVersion, QByteArray::fromHex("1001"));
    readAll();
    EXPECT_EQ(text("Label131"), QStringLiteral("VideoCarrier  "));
    EXPECT_EQ(text("Label128"), QString());
    EXPECT_EQ(text("Label148"), QStringLiteral("2004/11/14"));
    EXPECT_EQ(text("Label49"), QStringLiteral("COM1"));

    // Stray bytes after the status reply: the next step purges and the read ends there. A step
    // looks at the queue once its request is out, so the burst comes a little later than that,
    // well within the status read's time-out; at once, it could land before the status step looks.
    fake.clearRequests();
    panel->ValueLabel("Label49")->clear();
    const QByteArray burst = FakeSerialModulator::DataReply(1, kDaStatus, kDaStatusData) + QByteArray(60, '\x55');
    fake.onCommand(kDaStatus, [burst](const FakeSerialRequest &) { return std::vector<FakeSerialChunk>{{burst, 100}}; });
    readAll();
    // The fake reads the line on its own thread: the purging step's request may reach it later.
    EXPECT_TRUE(fake.waitForRequests(2));
    EXPECT_EQ(fake.commands(), (std::vector<std::uint8_t>{0x04, 0x9F}));
    EXPECT_TRUE(text("Label49").isEmpty());
    EXPECT_EQ(panel->FailCount(), 0);
}

TEST_F(AnalogModulatorPanel, SetButtonsSendTheirValueAndRefreshAsTheRowSays)
{
    answerEverything();
    for (std::uint8_t command : {kDaSetFrequency, kDaSetAttenuation, kDaSetAudioDeviation, kDaSetAvRatio,
                                 kDaSetSerialNumber, kDaSetDateCode})
        fake.reply(command, FakeSerialModulator::Ack());
    struct Case {
        const char *button;
        const char *entered;
        const char *data;
        const char *label;
        const char *shown;
        std::vector<std::uint8_t> commands;
    };
    const Case cases[] = {
        {"SpeedButton12", "471.25", "0000b815", "Label55", "471.25 MHz", {0x91, 0x04, 0x9F}},
        {"SpeedButton13", "16", "20", "Label107", "16 dB", {0x92, 0x04, 0x9F}},
        {"SpeedButton13", "5.5", "0b", "Label107", "5.5 dB", {0x92, 0x04, 0x9F}},
        {"SpeedButton15", "100", "64", "Label109", "100 KHz", {0x94, 0x04, 0x9F}},
        {"SpeedButton16", "8", "00", "Label110", "-8 dB", {0x95, 0x04, 0x9F}},
        {"SpeedButton16", "22", "1c", "Label110", "-22 dB", {0x95, 0x04, 0x9F}},
        {"SpeedButton16", "12.5", "09", "Label110", "-12.5 dB", {0x95, 0x04, 0x9F}},
        {"SpeedButton18", "123", "31323330303030303030303030303030", "Label143", "123", {0x19, 0x18, 0x1A}},
        {"SpeedButton19", "2004-11-14", "323030342d31312d3134", "Label144", "2004-11-14", {0x1B, 0x18, 0x1A}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        SCOPED_TRACE(c.entered);
        fake.clearRequests();
        pressSet(c.button, QString::fromLatin1(c.entered));
        const auto requests = fake.requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests[0].bytes.mid(5, requests[0].bytes.size() - 9).toHex(), QByteArray(c.data));
        EXPECT_EQ(fake.commands(), c.commands);
        EXPECT_EQ(text(c.label), QString::fromLatin1(c.shown));
    }
    // The refresh showed the status without copying it into the set row.
    EXPECT_EQ(text("Label117"), QStringLiteral("471.25 MHz"));
    EXPECT_EQ(boxes.count(), 0);

    // Not acknowledged: the label is emptied; too large: refused before anything is sent.
    fake.reply(kDaSetFrequency, QByteArray::fromHex("1015"));
    pressSet("SpeedButton12", QStringLiteral("474"));
    EXPECT_TRUE(text("Label55").isEmpty());
    fake.clearRequests();
    pressSet("SpeedButton12", QStringLiteral("99999999999"));
    EXPECT_EQ(fake.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    // A wrong status CRC in the refresh warns.
    fake.reply(kDaSetFrequency, FakeSerialModulator::Ack());
    fake.reply(kDaStatus, QByteArray::fromHex("10010100"));
    boxes.clear();
    pressSet("SpeedButton12", QStringLiteral("474"));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("To Read False.")});
}

// A typed P/N or date code goes through the device-text codec: what the code page cannot hold, or
// what takes more bytes than the field, is refused with a message and nothing is sent; ASCII goes as
// typed.
TEST_F(AnalogModulatorPanel, TypedSerialNumberTheCodecCannotHoldIsRefused)
{
    answerEverything();
    fake.reply(kDaSetSerialNumber, FakeSerialModulator::Ack());
    fake.reply(kDaSetDateCode, FakeSerialModulator::Ack());
    struct Case {
        const char *codec;
        const char *button;
        const char16_t *entered;
        const char *message; // a part of the message; nullptr when sent
    };
    const Case cases[] = {
        {"ISO-8859-1", "SpeedButton18", u"12\u53F0", "U+53F0"},
        {"GB18030", "SpeedButton18", u"12\xD800", "U+D800"},
        {"GB18030", "SpeedButton18", u"123456789012345\u53F0", "16 bytes"},
        {"ISO-8859-1", "SpeedButton19", u"2004\u5E7411-14", "U+5E74"},
        {"ISO-8859-1", "SpeedButton18", u"12", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        SetProgramDeviceTextCodec(QLatin1String(c.codec));
        fake.clearRequests();
        boxes.clear();
        pressSet(c.button, QString::fromUtf16(c.entered));
        if (!c.message) {
            ASSERT_GE(fake.requestCount(), 1u);
            EXPECT_EQ(fake.requests()[0].bytes.mid(5, 16), QByteArray("1200000000000000"));
            EXPECT_EQ(boxes.count(), 0);
            continue;
        }
        EXPECT_EQ(fake.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QLatin1String(c.message))) << boxes.lastText().toStdString();
    }
    SetProgramDeviceTextCodec(QStringLiteral("GB18030"));
}

// The video data dialog starts with the value last set; the other set dialogs start empty.
TEST_F(AnalogModulatorPanel, VideoDataDialogStartsWithTheValueLastSet)
{
    answerEverything();
    fake.reply(kDaSetVideo, FakeSerialModulator::Ack());
    const auto rowOf = [](DaConvert convert) {
        for (const DaSetRow &row : DaSets())
            if (row.convert == convert)
                return row;
        return DaSetRow{};
    };
    EXPECT_EQ(panel->InitialValue(rowOf(DaConvert::Video)), QString());
    pressSet("SpeedButton14", QStringLiteral("120"));
    EXPECT_EQ(text("Label108"), QStringLiteral("120 KHz"));
    EXPECT_EQ(panel->InitialValue(rowOf(DaConvert::Video)), QStringLiteral("120"));
    EXPECT_EQ(panel->InitialValue(rowOf(DaConvert::Frequency)), QString());
}

TEST_F(AnalogModulatorPanel, AddressCommandMovesThePanelButNotTheProbe)
{
    fake.replyOnce(kDaSetAddress, QByteArray::fromHex("1015"));
    pressSet("SpeedButton9", QStringLiteral("7"));
    EXPECT_EQ(boxes.lastText(), QStringLiteral("Setting Error"));
    EXPECT_TRUE(text("Label48").isEmpty());
    EXPECT_EQ(panel->Address(), 1);

    fake.reply(kDaSetAddress, FakeSerialModulator::Ack());
    fake.clearRequests();
    pressSet("SpeedButton9", QStringLiteral("5"));
    ASSERT_EQ(fake.requestCount(), 1u);
    EXPECT_EQ(fake.requests()[0].bytes.toHex(' '), QByteArray("10 01 01 00 48 05 00 10 03 be 86"));
    EXPECT_EQ(panel->Address(), 5);
    EXPECT_EQ(text("Label48"), QStringLiteral("5"));
    EXPECT_EQ(infoBox.shown, QStringLiteral("5"));

    answerEverything(5);
    fake.clearRequests();
    readAll();
    EXPECT_EQ(quint8(fake.requests()[0].bytes[2]), 5);
    EXPECT_EQ(text("Label48"), QStringLiteral("5"));
    // The probe asks the node's own address.
    fake.reply(kDaStatus, FakeSerialModulator::DataReply(1, kDaStatus, kDaStatusData));
    EXPECT_TRUE(panel->IsMyDevice(QStringLiteral("1"), 0));
    EXPECT_EQ(panel->Address(), 5);
}

TEST_F(AnalogModulatorPanel, PortThatDoesNotOpenIsReportedOnlyBySets)
{
    panel->SetPortName(QStringLiteral("COM2"));
    readAll();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_FALSE(panel->IsMyDevice(QStringLiteral("1"), 0));
    pressSet("SpeedButton13", QStringLiteral("3"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("communication port error!"));
    EXPECT_EQ(boxes.requests()[0].caption, QStringLiteral("Comm Error"));
    EXPECT_EQ(fake.requestCount(), 0u);
}

TEST_F(AnalogModulatorPanel, ProbeWaitsForAReadAndNeverInterleaves)
{
    answerEverything();
    // Each reply comes late, so a probe that did not wait would cut in.
    fake.onCommand(kDaCarriers, [](const FakeSerialRequest &) {
        return std::vector<FakeSerialChunk>{
            {FakeSerialModulator::DataReply(1, kDaCarriers, QByteArray(19, '1')), 50}};
    });
    QSignalSpy applied(panel.get(), &TfmAnalogModulator::readApplied);
    panel->ReadAll();
    ASSERT_TRUE(fake.waitForRequests(1));
    bool answered = false;
    std::thread monitor([&] { answered = panel->IsMyDevice(QStringLiteral("1"), 0); });
    ASSERT_TRUE(applied.wait(10000));
    monitor.join();
    EXPECT_TRUE(answered);
    EXPECT_EQ(fake.commands(), (std::vector<std::uint8_t>{0x04, 0x9F, 0x17, 0x9E, 0x1E, 0x18, 0x1A, 0x04}));
    EXPECT_EQ(fake.droppedBytes(), 0u);
}

TEST(DaReadings, ConversionsOfTheSetValues)
{
    struct Case {
        DaConvert convert;
        const char *text;
        const char *data; // hex, or nullptr when refused
    };
    const Case cases[] = {
        {DaConvert::Frequency, "471.25", "0000b815"}, {DaConvert::Frequency, "1.2.3", nullptr},
        {DaConvert::Frequency, "42949672.96", nullptr}, {DaConvert::Attenuation, "5.5", "0b"},
        {DaConvert::Attenuation, "5.74", "0b"},        {DaConvert::AvRatio, "12.5", "09"},
        {DaConvert::Video, "255", "ff"},               {DaConvert::Video, "256", nullptr},
        {DaConvert::Address, "255", "ff00"},           {DaConvert::Address, "256", nullptr},
        {DaConvert::PartNumber, "1234567890123456", "31323334353637383930313233343536"},
    };
    for (const Case &c : cases) {
        const DaConverted converted = DaConvertValue(c.convert, QString::fromLatin1(c.text));
        if (!c.data) {
            EXPECT_FALSE(converted.error.isEmpty()) << c.text;
            continue;
        }
        EXPECT_TRUE(converted.error.isEmpty()) << c.text;
        EXPECT_EQ(converted.data.toHex(), QByteArray(c.data)) << c.text;
    }
}

} // namespace

// Bound to a node whose text is no bus address, the panel addresses nothing: the unit left behind
// gets neither a Set nor the periodic read, its readings go, and a Set says why. A node with an
// address gets both at its own address.
TEST_F(AnalogModulatorPanel, ANodeWithoutABusAddressIsAddressedByNothing)
{
    answerEverything(1);
    readAll();
    ASSERT_EQ(text("Label117"), QStringLiteral("471.25 MHz"));
    struct Case {
        const char *node;
        int address; // -1: none
    };
    const Case cases[] = {{"x", -1}, {"256", -1}, {"3", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.node);
        panel->SetDevice(QStringLiteral("1"), 5000);
        boxes.clear();
        panel->SetDevice(QString::fromLatin1(c.node), 5000);
        EXPECT_EQ(panel->Address(), c.address);
        fake.clearScript();
        fake.clearRequests();
        fake.reply(kDaSetFrequency, FakeSerialModulator::Ack());
        answerEverything(c.address < 0 ? 1 : c.address);
        if (c.address < 0) {
            EXPECT_TRUE(text("Label117").isEmpty()); // nothing of the unit left behind shows
            EXPECT_EQ(boxes.count(), 1); // the bind warned
            panel->ReadAll();
            EXPECT_FALSE(panel->Busy());
            pressSet("SpeedButton12", QStringLiteral("474"));
            EXPECT_EQ(fake.requestCount(), 0u);
            ASSERT_EQ(boxes.count(), 2);
            EXPECT_TRUE(boxes.lastText().contains(QStringLiteral("Nothing was sent"))) << boxes.lastText().toStdString();
        } else {
            EXPECT_EQ(boxes.count(), 0);
            pressSet("SpeedButton12", QStringLiteral("474"));
            readAll();
            ASSERT_FALSE(fake.requests().empty());
            for (const FakeSerialRequest &request : fake.requests())
                EXPECT_EQ(quint8(request.bytes[2]), c.address) << request.bytes.toHex(' ').toStdString();
        }
    }
}
