#include "toolbox/transport/device_job_state.h"
#include "shell/core/byte_compare.h"
#include "support/block_form_conformance_tests.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/kit_sample_blocks.h"
#include "support/typed_edit.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/extr_scroll_bar.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QThreadPool>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

bool RequireFilledPasses(std::initializer_list<const TBlockBinding *> blocks, const QWidget *control)
{
    try {
        RequireFilled(blocks, control, QStringLiteral("Page"));
        return true;
    } catch (const ConversionError &) {
        return false;
    }
}

// A form laid out from the sample rows, with Get and Set buttons, bound to the fake device.
class KitForm : public testing::Test
{
protected:
    void SetUp() override
    {
        auto *grid = new QGridLayout(&form);
        btnGet = new QPushButton(QStringLiteral("Get"), &form);
        btnSet = new QPushButton(QStringLiteral("Set"), &form);
        binding = new TBlockBinding(&form, kSampleLayout, Requests(),
                                    {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        binding->binder().LayOut(grid);
        missing = binding->binder().Bind();
        binding->Show(); // the kept zeros, as a panel shows them before its first Get
        binding->OwnButtons(btnGet, btnSet);
        form.show();
    }

    static TBlockRequests Requests()
    {
        TBlockRequests r;
        r.readRequest = QByteArray::fromHex("475503");
        r.writeHeader = QByteArray::fromHex("475504");
        r.readTimeoutMs = 2000; // waited in full only where the device is silent
        r.writeTimeoutMs = 2000;
        return r;
    }

    // A device block: delay 1.5 ms, depth 720, PID 1FFF, FFT "8k", RF 2.5 dB, on, 192.168.1.2,
    // 473 MHz, counter 1 (lamp silver), undeclared bytes 11 and 21..23 as a marker.
    static QByteArray DeviceBlock()
    {
        return QByteArray::fromHex("983a0000 d002 ff1f 01 19 01 ee 0201a8c0 4068311c 01 abcdef");
    }

    template <class W>
    W *Control(const char *name) const
    {
        return form.findChild<W *>(QString::fromLatin1(name));
    }

    QByteArray LastSetBlock() const { return device.lastRequest().mid(3); }

    FakeDevice device;
    QWidget form;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    TBlockBinding *binding = nullptr;
    QStringList missing;
};

TEST_F(KitForm, BindFindsEveryControlAndFillsTheChoices)
{
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    auto *mode = Control<QComboBox>("cbMode");
    ASSERT_EQ(mode->count(), 3);
    EXPECT_EQ(mode->currentText(), QStringLiteral("2k"));
    EXPECT_EQ(Control<QLabel>("lblcbMode")->text(), QStringLiteral("FFT"));

    // A control of the wrong kind is reported and skipped.
    QWidget other;
    new QCheckBox(&other);
    other.findChild<QCheckBox *>()->setObjectName(QStringLiteral("cbMode"));
    TBlockBinder binder(&other, kSampleLayout);
    EXPECT_TRUE(binder.Bind().contains(QStringLiteral("cbMode")));
    EXPECT_EQ(binder.control(QStringLiteral("cbMode")), nullptr);
}

TEST_F(KitForm, GetFillsTheControlsWithoutRunningTheirHandlers)
{
    auto *mode = Control<QComboBox>("cbMode");
    QSignalSpy changes(mode, &QComboBox::currentIndexChanged);
    device.echoWith(Requests().readRequest, DeviceBlock());
    QTest::mouseClick(btnGet, Qt::LeftButton);

    EXPECT_TRUE(SameBytes(device.lastRequest(), Requests().readRequest));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(mode->currentText(), QStringLiteral("8k"));
    EXPECT_EQ(Control<QLineEdit>("edtDelay")->text(), QStringLiteral("1.5"));
    EXPECT_EQ(Control<QComboBox>("cbDepth")->currentText(), QStringLiteral("720"));
    EXPECT_EQ(Control<QLineEdit>("edtPid")->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(Control<QLineEdit>("edtRf")->text(), QStringLiteral("2.5"));
    EXPECT_TRUE(Control<QCheckBox>("chkOn")->isChecked());
    EXPECT_EQ(Control<TIPEdit>("ipAddress")->GetIP(), 0xC0A80102u);
    EXPECT_EQ(Control<QLineEdit>("edtFrequency")->text(), QStringLiteral("473.000000"));
    EXPECT_EQ(Control<QLineEdit>("edtCount")->text(), QStringLiteral("1"));
    EXPECT_EQ(Control<TYesNoShape>("shpAlarm")->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_TRUE(SameBytes(binding->kept(), DeviceBlock()));
}

TEST_F(KitForm, SetSendsUndeclaredAndReadOnlyBytesAsLastRead)
{
    // Before any Get the undeclared bytes are not known: Set says so and sends nothing; so does
    // Collect, which handlers of a panel's own use.
    MessageBoxRecorder boxes;
    device.reply(Requests().writeHeader, Requests().writeHeader);
    Control<QLineEdit>("edtFrequency")->setText(QStringLiteral("474.5"));
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: ")));
    EXPECT_THROW(binding->Collect(), ConversionError);
    QByteArray expected;

    // After a Get: the device's own bytes come back, the edited ones changed.
    device.echoWith(Requests().readRequest, DeviceBlock());
    QTest::mouseClick(btnGet, Qt::LeftButton);
    Control<QComboBox>("cbDepth")->setCurrentIndex(0);
    TypeAndLeave(Control<QLineEdit>("edtRf"), QStringLiteral("17")); // clamped to 16 on leaving the edit
    Control<QComboBox>("cbMode")->setCurrentIndex(-1);          // no row shown: goes back as read
    Control<TIPEdit>("ipAddress")->SetIP(0x0A000001);
    QTest::mouseClick(btnSet, Qt::LeftButton);
    expected = DeviceBlock();
    expected.replace(4, 2, QByteArray::fromHex("f000"));
    expected[9] = char(160);
    expected.replace(12, 4, QByteArray::fromHex("0100000a"));
    EXPECT_TRUE(SameBytes(LastSetBlock(), expected));
    EXPECT_EQ(Control<QLineEdit>("edtRf")->text(), QStringLiteral("16"));
    EXPECT_TRUE(SameBytes(binding->kept(), expected));
}

TEST_F(KitForm, AFailedReadChangesNothingALaterSetWritesBack)
{
    device.echoWith(Requests().readRequest, DeviceBlock());
    QTest::mouseClick(btnGet, Qt::LeftButton);
    QByteArray other = DeviceBlock();
    other[11] = 0x11;
    other[22] = 0x22;
    other[8] = 0x02;
    const QByteArray replies[] = {
        Requests().readRequest + other.first(23),          // short
        QByteArray::fromHex("475603") + other,             // not an echo
    };
    for (const QByteArray &reply : replies) {
        device.clearScript();
        device.reply(Requests().readRequest, reply);
        EXPECT_EQ(binding->Get(), reply.startsWith(Requests().readRequest) ? BlockExchangeResult::Short
                                                                          : BlockExchangeResult::NotEcho);
        EXPECT_EQ(Control<QComboBox>("cbMode")->currentText(), QStringLiteral("8k"));
    }
    device.clearScript();
    device.reply(Requests().writeHeader, Requests().writeHeader);
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(LastSetBlock(), DeviceBlock()));
}

// A box left as the read showed it goes back as the unit gave it (0x18 shows on and stays 0x18); a
// box the operator moved sends the row's off or on value.
TEST_F(KitForm, ABoxNotMovedGoesBackAsRead)
{
    QByteArray block = DeviceBlock();
    block[10] = 0x18;
    device.echoWith(Requests().readRequest, block);
    QTest::mouseClick(btnGet, Qt::LeftButton);
    auto *on = Control<QCheckBox>("chkOn");
    ASSERT_TRUE(on->isChecked());
    device.reply(Requests().writeHeader, Requests().writeHeader);
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(LastSetBlock(), block));

    on->click();
    QTest::mouseClick(btnSet, Qt::LeftButton);
    block[10] = 0;
    EXPECT_TRUE(SameBytes(LastSetBlock(), block));
    on->click();
    QTest::mouseClick(btnSet, Qt::LeftButton);
    block[10] = 1;
    EXPECT_TRUE(SameBytes(LastSetBlock(), block));
}

// A Set the unit did not take leaves the kept block as read (a later Collect starts from the unit's
// bytes, not from what did not go); a Set it took is kept.
TEST_F(KitForm, ASetIsKeptOnlyOnceTheUnitTookIt)
{
    TBlockRequests requests = Requests();
    requests.writeTimeoutMs = 200;
    binding->setRequests(requests);
    device.echoWith(requests.readRequest, DeviceBlock());
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    Control<QComboBox>("cbDepth")->setCurrentIndex(0);
    struct Case {
        const char *name;
        QByteArray reply; // null: the unit stays silent
        BlockExchangeResult result;
    };
    for (const Case &c : {Case{"another command", QByteArray::fromHex("475604"), BlockExchangeResult::NotEcho},
                          Case{"silent", QByteArray(), BlockExchangeResult::NoReply}}) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        if (c.reply.isNull())
            device.silence(requests.writeHeader);
        else
            device.reply(requests.writeHeader, c.reply);
        EXPECT_EQ(binding->Set(), c.result);
        EXPECT_TRUE(SameBytes(binding->kept(), DeviceBlock()));
    }
    device.clearScript();
    device.reply(requests.writeHeader, requests.writeHeader);
    ASSERT_EQ(binding->Set(), BlockExchangeResult::Ok);
    EXPECT_TRUE(SameBytes(binding->kept(), LastSetBlock()));
    EXPECT_FALSE(SameBytes(binding->kept(), DeviceBlock()));
}

// The panel bound to another device: the kept block goes back to zeros and shows, Set waits for a
// read again, and a poll that was on its way from the device left behind is dropped.
TEST_F(KitForm, ForgettingDropsTheKeptBlockAndALatePoll)
{
    device.echoWith(Requests().readRequest, DeviceBlock());
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    EXPECT_TRUE(binding->readSinceBinding());
    device.clearScript();
    device.replyLate(Requests().readRequest, Requests().readRequest + DeviceBlock(), 200);
    ASSERT_TRUE(binding->Poll());
    // A depth no row holds says its value; the zeros shown once forgotten (no row holds 0 either)
    // are no unit's: no note.
    QByteArray unlisted = DeviceBlock();
    unlisted[4] = char(0x77);
    unlisted[5] = 0;
    binding->setKept(unlisted);
    binding->Show();
    EXPECT_EQ(Control<QComboBox>("cbDepth")->placeholderText(), QStringLiteral("119: not one of this list's values"));
    ForgetKeptState(&form);
    EXPECT_EQ(Control<QComboBox>("cbDepth")->currentIndex(), -1);
    EXPECT_EQ(Control<QComboBox>("cbDepth")->placeholderText(), QString());
    EXPECT_FALSE(binding->readSinceBinding());
    EXPECT_EQ(binding->kept(), QByteArray(24, '\0'));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !binding->pollBusy(); }, 5000));
    EXPECT_EQ(binding->kept(), QByteArray(24, '\0'));
    EXPECT_FALSE(binding->writable());
}

// A block goes back only where it was read: the same address and read request (a frame whose card
// or output channel chooses the block changes the request). A block loaded from a file goes anywhere.
TEST_F(KitForm, ABlockReadForOneOutputOrDeviceIsNotWrittenToAnother)
{
    MessageBoxRecorder boxes;
    device.echoWith(Requests().readRequest, DeviceBlock());
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    TBlockRequests output2 = Requests();
    output2.readRequest += '\x02';
    output2.writeHeader += '\x02';
    binding->setRequests(output2);
    EXPECT_FALSE(binding->writable());
    EXPECT_THROW(binding->Collect(), ConversionError);
    binding->setRequests(Requests());
    EXPECT_TRUE(binding->writable());

    FakeDevice other;
    binding->setAddress({[&other] { return other.ip(); }, [&other] { return int(other.port()); }});
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_EQ(other.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: ")));

    ASSERT_TRUE(binding->setKept(DeviceBlock(), TBlockBinding::KeptFrom::File));
    EXPECT_TRUE(binding->writable());
    other.reply(Requests().writeHeader, Requests().writeHeader);
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_TRUE(SameBytes(other.lastRequest().mid(3), DeviceBlock()));
}

// 8 bytes from zeros: an attenuation 0..16 dB at 0, a frequency 110..870 MHz at 4; 1..3 undeclared.
constexpr TFieldRow kZeroStartRows[] = {
    DecimalRow("edtZeroRf", 0, 1, 1).Limits({0, 16, 0.5}),
    DecimalRow("edtZeroFrequency", 4, 4, 6).Limits({110, 870, 0.000001}),
};
constexpr TBlockLayout kZeroStartLayout{"ZeroStart", 8, kZeroStartRows, SetStart::Zeros};

// A block that starts a Set from zeros: with a read request it is written only once read from the
// bound device (its controls show zeros before that, and after rebinding); what the device holds
// past a row's limits goes back as read, while the zero it starts from is no value read.
TEST(KitZeroStart, WrittenOnlyOnceReadAndValuesGoBackAsRead)
{
    FakeDevice device;
    MessageBoxRecorder boxes;
    QWidget form;
    auto *grid = new QGridLayout(&form);
    auto *btnSet = new QPushButton(QStringLiteral("Set"), &form);
    TBlockRequests requests;
    requests.readRequest = QByteArray::fromHex("475703");
    requests.writeHeader = QByteArray::fromHex("475704");
    requests.readTimeoutMs = 500; // waited in full once, where the device is silent
    requests.writeTimeoutMs = 2000;
    auto *binding = new TBlockBinding(&form, kZeroStartLayout, requests,
                                      {[&] { return device.ip(); }, [&] { return int(device.port()); }});
    binding->binder().LayOut(grid);
    ASSERT_TRUE(binding->binder().Bind().isEmpty());
    binding->Show();
    binding->OwnButtons(nullptr, btnSet);
    device.reply(requests.writeHeader, requests.writeHeader);

    const auto refused = [&](const char *when) {
        SCOPED_TRACE(when);
        boxes.clear();
        device.clearRequests();
        EXPECT_FALSE(binding->writable());
        QTest::mouseClick(btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: ")));
    };
    refused("before a read");
    device.silence(requests.readRequest);
    EXPECT_NE(binding->Get(), BlockExchangeResult::Ok);
    refused("after a failed read");

    // 17 dB and 50 MHz: both past their limits, as the device holds them.
    const QByteArray held = QByteArray::fromHex("aa 010203 80f0fa02");
    device.echoWith(requests.readRequest, held);
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    EXPECT_TRUE(RequireFilledPasses({binding}, btnSet));
    device.clearRequests();
    QTest::mouseClick(btnSet, Qt::LeftButton);
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), requests.writeHeader + QByteArray::fromHex("aa 000000 80f0fa02")));

    // A typed value past the limits is refused, as is the zero a rebinding shows.
    auto *rf = form.findChild<QLineEdit *>(QStringLiteral("edtZeroRf"));
    rf->setText(QStringLiteral("18"));
    boxes.clear();
    EXPECT_THROW(binding->Collect(), ConversionError);
    rf->setText(QStringLiteral("17"));
    EXPECT_NO_THROW(binding->Collect());
    ForgetKeptState(&form);
    EXPECT_EQ(binding->kept(), QByteArray(8, '\0'));
    refused("after rebinding");
    EXPECT_FALSE(RequireFilledPasses({binding}, btnSet));
}

// A block without a read request is a command: written without a read, its rows checked in full.
TEST(KitZeroStart, ACommandBlockIsWrittenWithoutARead)
{
    FakeDevice device;
    QWidget form;
    auto *grid = new QGridLayout(&form);
    TBlockRequests requests;
    requests.writeHeader = QByteArray::fromHex("475804");
    requests.writeTimeoutMs = 2000;
    auto *binding = new TBlockBinding(&form, kZeroStartLayout, requests,
                                      {[&] { return device.ip(); }, [&] { return int(device.port()); }});
    binding->binder().LayOut(grid);
    binding->binder().Bind();
    binding->Show();
    EXPECT_TRUE(binding->writable());
    EXPECT_TRUE(RequireFilledPasses({binding}, nullptr));
    EXPECT_THROW(binding->Collect(), ConversionError); // 0 MHz shown: below the limits, and never read
    form.findChild<QLineEdit *>(QStringLiteral("edtZeroFrequency"))->setText(QStringLiteral("474"));
    device.reply(requests.writeHeader, requests.writeHeader);
    EXPECT_EQ(binding->Set(), BlockExchangeResult::Ok);
    EXPECT_TRUE(SameBytes(device.lastRequest(), requests.writeHeader + QByteArray::fromHex("00 000000 80aa401c")));
}

TEST_F(KitForm, ABadValueSendsNothingChangesNothingAndFocusesItsControl)
{
    auto *rf = Control<QLineEdit>("edtRf");
    auto *delay = Control<QLineEdit>("edtDelay");
    rf->setText(QStringLiteral("7.3"));     // not typed, so not repaired; left as it is
    delay->setText(QStringLiteral("1.5x"));
    MessageBoxRecorder boxes;
    ASSERT_TRUE(binding->setKept(QByteArray(24, '\0'), TBlockBinding::KeptFrom::File));
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("'1.5x' is not a valid floating point value"));
    EXPECT_EQ(binding->binder().failedControl(), QStringLiteral("edtDelay"));
    EXPECT_EQ(form.focusWidget(), delay);
    EXPECT_EQ(rf->text(), QStringLiteral("7.3"));
    EXPECT_EQ(binding->kept(), QByteArray(24, '\0'));

    delay->setText(QStringLiteral("429497")); // 4294970000 units: past 4 bytes
    QTest::mouseClick(btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.lastText(), QStringLiteral("'429497' is out of range (0 to 429496.7295)"));
}

TEST_F(KitForm, SetReReadsWhenAsked)
{
    TBlockRequests requests = Requests();
    requests.reReadAfterSet = true;
    binding->setRequests(requests);
    device.reply(requests.writeHeader, requests.writeHeader);
    device.echoWith(requests.readRequest, DeviceBlock());
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    device.clearRequests();
    QSignalSpy done(binding, &TBlockBinding::setDone);
    EXPECT_EQ(binding->Set(), BlockExchangeResult::Ok);
    ASSERT_EQ(device.requestCount(), 2u);
    EXPECT_TRUE(SameBytes(device.requests()[1], requests.readRequest));
    EXPECT_EQ(Control<QLineEdit>("edtDelay")->text(), QStringLiteral("1.5"));
    EXPECT_EQ(done.count(), 1);
}

// The poll runs off the GUI thread: Poll returns while a silent device is still being waited for,
// and no usable reply changes nothing. An answer lights the lamp on the GUI thread.
TEST_F(KitForm, PollNeverWaitsOnTheGuiThread)
{
    auto *lamp = Control<TYesNoShape>("shpAlarm");
    device.echoWith(Requests().readRequest, DeviceBlock());
    binding->Get();
    ASSERT_EQ(lamp->brushColor(), LampQColor(LampColour::Silver));
    QSignalSpy polled(binding, &TBlockBinding::polled);
    device.clearScript();
    device.silence(Requests().readRequest);
    ASSERT_TRUE(binding->Poll());
    EXPECT_TRUE(binding->pollBusy());
    EXPECT_FALSE(binding->Poll()); // one at a time
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_EQ(polled.at(0).at(0).value<BlockExchangeResult>(), BlockExchangeResult::NoReply);
    EXPECT_FALSE(binding->pollBusy());
    EXPECT_TRUE(SameBytes(binding->kept(), DeviceBlock()));
    EXPECT_EQ(lamp->brushColor(), LampQColor(LampColour::Silver));

    QByteArray alarm = DeviceBlock();
    alarm[20] = 0;
    device.clearScript();
    device.echoWith(Requests().readRequest, alarm);
    ASSERT_TRUE(binding->Poll());
    ASSERT_TRUE(polled.wait(5000));
    EXPECT_EQ(lamp->brushColor(), LampQColor(LampColour::Red));
    EXPECT_TRUE(SameBytes(binding->kept(), alarm));
}

TEST(KitBinding, APollOutlivedByItsBindingIsDropped)
{
    FakeDevice device;
    device.replyLate(QByteArray::fromHex("475503"), QByteArray::fromHex("475503") + QByteArray(24, '\1'), 200);
    auto form = std::make_unique<QWidget>();
    auto *binding = new TBlockBinding(form.get(), kSampleLayout, {QByteArray::fromHex("475503"), {}},
                                      {[&] { return device.ip(); }, [&] { return int(device.port()); }});
    ASSERT_TRUE(binding->Poll());
    form.reset();
    // The worker finishes and posts its result, which the event loop then drops.
    ASSERT_TRUE(DeviceWorkPool().waitForDone(5000));
    QCoreApplication::processEvents();
    EXPECT_EQ(device.requestCount(), 1u);
}

// One Set of several blocks and other kept items checks them all before its first datagram: a block
// or an item not read from the unit refuses the whole Set, told once; else the collected blocks (with
// the panel's own fields put over them) go out and are kept.
TEST_F(KitForm, SetBlocksChecksEveryBlockAndItemBeforeTheFirstDatagram)
{
    MessageBoxRecorder boxes;
    TBlockRequests command; // a command block: writable without a read
    command.writeHeader = QByteArray::fromHex("475704");
    command.writeTimeoutMs = 2000;
    auto *commandBlock = new TBlockBinding(&form, kZeroStartLayout, command,
                                           {[this] { return device.ip(); }, [this] { return int(device.port()); }});
    commandBlock->binder().LayOut(static_cast<QGridLayout *>(form.layout()));
    ASSERT_TRUE(commandBlock->binder().Bind().isEmpty());
    Control<QLineEdit>("edtZeroRf")->setText(QStringLiteral("0"));
    Control<QLineEdit>("edtZeroFrequency")->setText(QStringLiteral("474"));
    auto *flags = new TKeptItem(&form, QStringLiteral("flags"));
    const TUnitPart unit{device.ip(), int(device.port()), {}};
    device.reply(Requests().writeHeader, Requests().writeHeader);
    device.reply(command.writeHeader, command.writeHeader);

    bool composeRefuses = false;
    std::optional<char> ownByte; // a byte of the panel's own in the first block
    const auto press = [&] {
        boxes.clear();
        device.clearRequests();
        return SetBlocks(
            {{binding, commandBlock}, {{flags, unit}}}, btnSet, QStringLiteral("Outputs"),
            [&](TCollectedBlocks &blocks) {
                if (composeRefuses)
                    throw ConversionError(QStringLiteral("Port: not a number"));
                blocks[1][1] = 0x44; // a field of the panel's own
                if (ownByte)
                    blocks[0][11] = *ownByte;
            },
            [&](const TCollectedBlocks &blocks) {
                const auto write = [&](const TBlockRequests &requests, const QByteArray &block) {
                    return [&, requests, block] {
                        return WriteDeviceBlock(device.ip(), device.port(), requests, block) == BlockExchangeResult::Ok;
                    };
                };
                return TWriteSteps{{QStringLiteral("block"), write(binding->requests(), blocks[0]), {}, 0},
                                   {QStringLiteral("command"), write(command, blocks[1]), {}, 1}};
            });
    };
    const auto refused = [&](const char *when, const char *told) {
        SCOPED_TRACE(when);
        EXPECT_FALSE(press());
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().contains(QString::fromLatin1(told))) << boxes.lastText().toStdString();
    };
    const QString sentNothing = QStringLiteral("Set sent nothing to %1:%2.").arg(device.ip()).arg(device.port());

    refused("nothing read", "Not read: flags.");
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Outputs "))) << boxes.lastText().toStdString();
    EXPECT_TRUE(boxes.lastText().endsWith(sentNothing)) << boxes.lastText().toStdString();
    flags->Filled(unit);
    refused("the block not read", "Read the device first");
    device.echoWith(Requests().readRequest, DeviceBlock());
    ASSERT_EQ(binding->Get(), BlockExchangeResult::Ok);
    flags->Filled({device.ip(), int(device.port()) + 1, {}});
    refused("the flags read from another unit", "Not read: flags.");
    flags->Filled(unit);
    composeRefuses = true;
    refused("a field of the panel's own refused", "Port: not a number");

    composeRefuses = false;
    ASSERT_TRUE(press());
    EXPECT_EQ(boxes.count(), 0);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(SameBytes(sent[0], Requests().writeHeader + DeviceBlock()));
    const QByteArray commandSent = QByteArray::fromHex("00440000 80aa401c"); // 474 MHz
    EXPECT_TRUE(SameBytes(sent[1], command.writeHeader + commandSent));
    EXPECT_TRUE(SameBytes(binding->kept(), DeviceBlock()));
    EXPECT_TRUE(SameBytes(commandBlock->kept(), commandSent));

    // A Cancel while the unit holds the second datagram: the first block went and is kept as sent;
    // the second keeps what it held.
    ownByte = char(0x5A);
    Control<QLineEdit>("edtZeroFrequency")->setText(QStringLiteral("475"));
    device.silence(command.writeHeader);
    command.writeTimeoutMs = 60000; // the Cancel ends the wait
    {
        const CancelJobOnceFormShows cancel(device, {}, {}, [&] { return device.requestCount() >= 2; });
        EXPECT_FALSE(press());
        EXPECT_TRUE(cancel.formUp);
    }
    QByteArray went = DeviceBlock();
    went[11] = char(0x5A);
    EXPECT_TRUE(SameBytes(binding->kept(), went));
    EXPECT_TRUE(SameBytes(commandBlock->kept(), commandSent));
}

} // namespace


// A level bar serves a whole-number row: Show moves it (as far as the bar's own limits let it)
// without its change signal, a signed byte keeps its sign, and Collect takes the value shown until
// the operator moves the bar: a value past the limits (a range a variant read later widens) goes
// back as read.
TEST(KitBinder, ALevelBarShowsAndCollectsAWholeRow)
{
    static constexpr TFieldRow kBarRows[] = {
        WholeRow("scbGain", 0, 1),
        WholeRow("scbHue", 1, 1).Signed(),
    };
    static const TBlockLayout kBarLayout{"level bars", 2, kBarRows, SetStart::LastRead};
    QWidget form;
    auto *gain = new TExtrScrollBar(&form);
    gain->setObjectName(QStringLiteral("scbGain"));
    gain->SetMin(0);
    gain->SetMax(16);
    auto *hue = new TExtrScrollBar(&form);
    hue->setObjectName(QStringLiteral("scbHue"));
    hue->SetMin(-128);
    hue->SetMax(127);
    TBlockBinder binder(&form, kBarLayout);
    ASSERT_EQ(binder.Bind(), QStringList());
    QSignalSpy changed(gain, &TExtrScrollBar::changed);

    binder.Show(QByteArray::fromHex("05f0"));
    EXPECT_EQ(gain->GetPosition(), 5);
    EXPECT_EQ(hue->GetPosition(), -16);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(binder.Collect(QByteArray(2, 0), QByteArray(2, 0)), QByteArray::fromHex("05f0"));

    binder.Show(QByteArray::fromHex("1f80")); // 31 past the bar's 16
    EXPECT_EQ(gain->scrollBar()->value(), 16);
    EXPECT_EQ(gain->edit()->text(), QStringLiteral("31"));
    EXPECT_EQ(binder.Collect(QByteArray(2, 0), QByteArray(2, 0)), QByteArray::fromHex("1f80"));
    gain->SetMax(31);
    EXPECT_EQ(gain->scrollBar()->value(), 31);
    EXPECT_EQ(binder.Collect(QByteArray(2, 0), QByteArray(2, 0)), QByteArray::fromHex("1f80"));

    // The operator's move: the position.
    gain->SetMax(16);
    gain->scrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    EXPECT_EQ(binder.Collect(QByteArray(2, 0), QByteArray(2, 0)), QByteArray::fromHex("0f80"));
}

// An edit's length limit never cuts a value shown: a hex edit holds every digit of its field, and an
// edit too short for a value read widens to hold it, so the value goes back as read.
TEST(KitBinder, AnEditNeverCutsAValueShown)
{
    static constexpr TFieldRow kRows[] = {
        HexRow("edtId", 0, 4).BigEndian(),
        WholeRow("edtCount", 4, 4).BigEndian(),
    };
    static const TBlockLayout kLayout{"short edits", 8, kRows, SetStart::LastRead};
    QWidget form;
    QLineEdit *edits[2] = {new QLineEdit(&form), new QLineEdit(&form)};
    edits[0]->setObjectName(QStringLiteral("edtId"));
    edits[1]->setObjectName(QStringLiteral("edtCount"));
    for (QLineEdit *edit : edits)
        edit->setMaxLength(5);
    TBlockBinder binder(&form, kLayout);
    ASSERT_EQ(binder.Bind(), QStringList());
    EXPECT_EQ(edits[0]->maxLength(), 8);

    const QByteArray block = QByteArray::fromHex("12345678ffffffff");
    binder.Show(block);
    EXPECT_EQ(edits[0]->text(), QStringLiteral("12345678"));
    EXPECT_EQ(edits[1]->text(), QStringLiteral("4294967295"));
    EXPECT_EQ(binder.Collect(QByteArray(8, 0), QByteArray(8, 0)), block);
}

// Find takes the controls over without refilling them: a second profile of a layout shows and
// collects through lists another binder filled.
TEST(KitBinder, FindTakesControlsOverAsTheyAre)
{
    static constexpr TTextValue kNarrow[] = {{"576I", 2}, {"480I", 3}};
    static constexpr TTextValue kWide[] = {{"1080P", 0}, {"576I", 2}, {"480I", 3}};
    static constexpr TFieldRow kNarrowRows[] = {ChoiceRow("cbMode", 0, 1, kNarrow)};
    static constexpr TFieldRow kWideRows[] = {ChoiceRow("cbMode", 0, 1, kWide)};
    static const TBlockLayout kNarrowLayout{"narrow", 1, kNarrowRows, SetStart::LastRead};
    static const TBlockLayout kWideLayout{"wide", 1, kWideRows, SetStart::LastRead};
    QWidget form;
    auto *combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("cbMode"));
    TBlockBinder narrow(&form, kNarrowLayout);
    narrow.Bind();
    combo->setCurrentIndex(1);
    TBlockBinder wide(&form, kWideLayout);
    EXPECT_EQ(wide.Find(), QStringList());
    EXPECT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(wide.Collect(QByteArray(1, 0), QByteArray(1, 0)), QByteArray(1, 3));
}

// A value no row holds shows no row in every kind of list, and goes back as read: a Set with nothing
// edited never sends another row's value. An operator's pick goes; with nothing read at all (a fresh
// base) the field's none value goes. A "none selected" value is a sound value of its field.
TEST(KitBinder, AChoiceNoRowHoldsShowsNoRowAndGoesBackAsRead)
{
    static constexpr TTextValue kStandards[] = {{"A", 0}, {"B", 1}};
    static constexpr TFieldRow kRows[] = {
        ChoiceRow("cbStandard", 0, 1, kStandards),
        ChoiceRow("lstStandard", 1, 1, kStandards),
        ChoiceRow("rgStandard", 2, 1, kStandards),
        ChoiceRow("cbBandwidth", 3, 4, kStandards).Signed().NoneWhenAbsent(),
    };
    static const TBlockLayout kLayout{"no row holds", 7, kRows, SetStart::LastRead};
    QWidget form;
    auto *combo = new QComboBox(&form);
    combo->setObjectName(QStringLiteral("cbStandard"));
    auto *list = new QListWidget(&form);
    list->setObjectName(QStringLiteral("lstStandard"));
    auto *group = new RadioGroup(&form);
    group->setObjectName(QStringLiteral("rgStandard"));
    (new QComboBox(&form))->setObjectName(QStringLiteral("cbBandwidth"));
    TBlockBinder binder(&form, kLayout);
    ASSERT_EQ(binder.Bind(), QStringList());
    ASSERT_EQ(combo->currentIndex(), 0); // a first fill shows row 0

    const QByteArray read = QByteArray::fromHex("07 09 ff 05000000");
    binder.Show(read);
    EXPECT_EQ(combo->currentIndex(), -1);
    EXPECT_EQ(list->currentRow(), -1);
    EXPECT_EQ(group->itemIndex(), -1);
    // Nothing edited: every byte goes back as read, from `read` whatever `base` holds.
    EXPECT_EQ(binder.Collect(QByteArray(7, 0), read), read);
    EXPECT_EQ(binder.Collect(read, read), read);

    // The operator's pick goes; the lists still showing no row go back as read.
    combo->setCurrentIndex(1);
    group->setItemIndex(0);
    EXPECT_EQ(binder.Collect(read, read), QByteArray::fromHex("01 09 00 05000000"));

    // Nothing read and a fresh base: a list showing no row sends its none value.
    EXPECT_EQ(binder.Collect(QByteArray(), QByteArray()), QByteArray::fromHex("01 ff 00 ffffffff"));

    // A value a row holds shows that row.
    binder.Show(QByteArray::fromHex("01 00 01 00000000"));
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(group->itemIndex(), 1);
    EXPECT_EQ(binder.Collect(QByteArray(7, 0), QByteArray()), QByteArray::fromHex("01 00 01 00000000"));

    // The none value is a sound value of the field (a loaded file may hold it).
    const QByteArray sound = QByteArray::fromHex("00 00 00 ffffffff");
    EXPECT_EQ(CheckBlock(kLayout, std::span(reinterpret_cast<const std::uint8_t *>(sound.constData()), 7)), QString());
}

} // namespace orvik::test

ORVIK_BLOCK_FORM_CONFORMANCE(Kit, orvik::test::kKitSampleBlocks)
