#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_test_support.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <QtCore/QElapsedTimer>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::SameBytes;

namespace {

QByteArray QamOutHeader(int type, int command, int card, int part = -1)
{
    QByteArray h;
    for (int b : {0x47, type, command, card})
        h.append(char(b));
    if (part >= 0)
        h.append(char(part));
    return h;
}

// 64QAM, 6.875 Msym/s, 474 MHz, 8 MHz, roll-off 0.15, switches on/2/off/on, gains -1, -16, 0, -0.5,
// all -2 dB, reserved word marked.
const QByteArray kQamPartBlock = QamWords({2, 6875, 474000, 8000, 2, 1, 2, 0, 1, 2, 32, 0, 1, 4, 0xABCDEF01});

class QamOutputPage : public testing::Test
{
protected:
    void make(int type, int card = 2)
    {
        SetLanguage(kLanguageEnglish);
        page = std::make_unique<TQamOutputPage>(nullptr, QamOutputPageProfile(type));
        page->SetCard(card, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->InitPage();
        page->EnsureParts();
        type_ = type;
        card_ = card;
    }
    template <class W>
    W *control(int part, const char *name) const
    {
        return page->part(part)->findChild<W *>(QLatin1String(name));
    }
    QString text(int part, const char *name) const
    {
        if (auto *edit = control<QLineEdit>(part, name))
            return edit->text();
        if (auto *combo = control<QComboBox>(part, name))
            return combo->currentText();
        return control<QCheckBox>(part, name)->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    }

    // One status read, waited for: it runs off the GUI thread.
    void refreshStatus()
    {
        page->RefreshStatus();
        ASSERT_TRUE(page->statusBusy());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->statusBusy(); }, 5000));
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TQamOutputPage> page;
    int type_ = 0x91;
    int card_ = 2;
};

TEST_F(QamOutputPage, GroupsAreCaptionedByCardAndPart)
{
    make(0x91, 2);
    EXPECT_EQ(page->group(2)->title(), QStringLiteral("CH21-CH24"));
    make(0x91, 3);
    EXPECT_EQ(page->group(2)->title(), QStringLiteral("CH33-CH36"));
}

// A part takes the block only from a reply that echoes its request and carries all 60 bytes; the
// page reads part 1, 2 and 3 and a failed part does not stop the next.
TEST_F(QamOutputPage, GetTakesOnlyAWholeBlock)
{
    make(0x91);
    const QByteArray get1 = QamOutHeader(0x91, 0x01, 2, 1);
    const QByteArray get3 = QamOutHeader(0x91, 0x01, 2, 3);
    device.reply(get1, (get1 + kQamPartBlock).left(60)); // exactly 60 bytes: short
    device.reply(get3, get3 + kQamPartBlock);
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_TRUE(SameBytes(sent[1], QamOutHeader(0x91, 0x01, 2, 2)));

    EXPECT_EQ(text(0, "cbCons"), QStringLiteral("16QAM"));
    EXPECT_EQ(text(0, "edtsymbol_rate"), QString());
    EXPECT_EQ(control<QComboBox>(0, "cbout_gain1")->currentIndex(), -1);
    const std::pair<const char *, const char *> shown[] = {
        {"cbCons", "64QAM"}, {"edtsymbol_rate", "6.875"}, {"edtfrequency", "474"}, {"cbbandwith", "8MHz"},
        {"cbsrrc", "0.15"}, {"chk_output_switch_1", "on"}, {"chk_output_switch_2", "off"},
        {"chk_output_switch_3", "off"}, {"chk_output_switch_4", "on"}, {"cbout_gain1", "-1"},
        {"cbout_gain2", "-16"}, {"cbout_gain3", "0"}, {"cbout_gain4", "-0.5"}, {"cbAllGain", "-2"},
    };
    for (const auto &[name, value] : shown)
        EXPECT_EQ(text(2, name), QLatin1String(value)) << name;
}

// Reads every part (the device's block, switch 2 of part 1 turned on).
void ReadParts(FakeDevice &device, QPushButton *get, int type, int card)
{
    for (int part = 1; part <= 3; ++part) {
        const QByteArray request = QamOutHeader(type, 0x01, card, part);
        device.reply(request, request + kQamPartBlock);
    }
    QTest::mouseClick(get, Qt::LeftButton);
    device.clearScript();
    device.clearRequests();
}

// Right after set-up, or after a Get that one part did not answer, Set says the page was not read
// (not which of a dozen empty edits to fill) and sends nothing.
TEST_F(QamOutputPage, SetAfterAFailedGetSaysReadTheDeviceFirst)
{
    make(0x91);
    const QByteArray get1 = QamOutHeader(0x91, 0x01, 2, 1);
    const QByteArray get3 = QamOutHeader(0x91, 0x01, 2, 3);
    const std::function<void()> before[] = {[] {},
                                            [&] {
                                                device.reply(get1, get1 + kQamPartBlock);
                                                device.reply(get3, get3 + kQamPartBlock);
                                                QTest::mouseClick(page->btnGet, Qt::LeftButton);
                                            }};
    for (const auto &step : before) {
        step();
        device.clearRequests();
        boxes.clear();
        QTest::mouseClick(page->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: "))) << boxes.lastText().toStdString();
    }
}

// Set converts all three parts first, then writes parts 1, 2, 3, 1, 2, 3.
TEST_F(QamOutputPage, SetWritesThePartsTwiceOnceAllConvert)
{
    make(0x91);
    ReadParts(device, page->btnGet, 0x91, 2);
    const std::pair<const char *, const char *> typed[] = {{"6.875", "474.5"}, {"-1", "0.0019"}, {"5.057", "1e3"}};
    for (int p = 0; p < 3; ++p) {
        control<QLineEdit>(p, "edtsymbol_rate")->setText(QLatin1String(typed[p].first));
        control<QLineEdit>(p, "edtfrequency")->setText(QLatin1String(typed[p].second));
    }
    control<QCheckBox>(1, "chk_output_switch_2")->setChecked(true);
    boxes.clear();
    device.reply(QamOutHeader(0x91, 0x02, 2), QamOutHeader(0x91, 0x02, 2)); // answered: no waiting
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(6));
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 6u);
    // The device's values where nothing was typed; switch 2 (2), not moved on parts 1 and 3, goes
    // back as read, the reserved word as 0.
    const QByteArray blocks[] = {
        QamWords({2, 6875, 474500, 8000, 2, 1, 2, 0, 1, 2, 32, 0, 1, 4, 0}),
        QamWords({2, 0xFFFFFC18, 1, 8000, 2, 1, 1, 0, 1, 2, 32, 0, 1, 4, 0}),
        QamWords({2, 5057, 1000000, 8000, 2, 1, 2, 0, 1, 2, 32, 0, 1, 4, 0}),
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(SameBytes(sent[std::size_t(i)], QamOutHeader(0x91, 0x02, 2, i % 3 + 1) + blocks[i % 3])) << i;
    EXPECT_EQ(boxes.count(), 0);

    // A value past the 32-bit word is refused, never cut; nothing is sent.
    device.clearRequests();
    control<QLineEdit>(2, "edtfrequency")->setText(QStringLiteral("4294968"));
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Start Freq: "))) << boxes.lastText().toStdString();
}

// A device may drop writes that come in a burst: each part's write waits for its reply before the
// next part goes out, and a part the unit does not answer within 500 ms ends the write.
TEST_F(QamOutputPage, SetWaitsForEachPartsReplyAndStopsAtSilence)
{
    make(0x91);
    ReadParts(device, page->btnGet, 0x91, 2);
    for (int p = 0; p < 3; ++p) {
        control<QLineEdit>(p, "edtsymbol_rate")->setText(QStringLiteral("6.875"));
        control<QLineEdit>(p, "edtfrequency")->setText(QStringLiteral("474"));
    }
    // Part 1 is answered late, part 2 at once, part 3 never.
    std::mutex lock;
    std::vector<qint64> arrived;
    QElapsedTimer clock;
    clock.start();
    device.onPrefix(QamOutHeader(0x91, 0x02, 2), [&](const QByteArray &request) {
        {
            const std::lock_guard<std::mutex> guard(lock);
            arrived.push_back(clock.elapsed());
        }
        const int part = request.size() > 4 ? request.at(4) : 0;
        std::vector<test::FakeDatagram> answer;
        if (part == 1)
            answer.emplace_back(request.left(5), 150);
        else if (part == 2)
            answer.emplace_back(request.left(5));
        return answer;
    });
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    const std::lock_guard<std::mutex> guard(lock);
    ASSERT_EQ(arrived.size(), 3u) << "the write went on past part 3's silence";
    EXPECT_GE(arrived[1] - arrived[0], 150) << "part 2 went out before part 1's reply";
    EXPECT_LT(arrived[1] - arrived[0], 450) << "part 1's reply did not end the wait";
    EXPECT_EQ(boxes.count(), 0);
}

// Get and Set each go as one job. The unit holds its answer to part 2 until Cancel is pressed: then
// nothing more goes, the Cancel is told once, and every part keeps what it held (the Get takes
// nothing of part 1's new block, the Set keeps part 1's read block though its write went).
TEST_F(QamOutputPage, GetAndSetAreJobsThatCancelEnds)
{
    make(0x91);
    const test::QamShowsUnit host(device, page.get());
    ReadParts(device, page->btnGet, 0x91, 2);
    const QString rate = text(0, "edtsymbol_rate");
    const QByteArray get1 = QamOutHeader(0x91, 0x01, 2, 1);
    device.reply(get1, get1 + QamWords({2, 5057, 474000, 8000, 2, 1, 2, 0, 1, 2, 32, 0, 1, 4, 0}));
    {
        test::HeldSilence held(device, QamOutHeader(0x91, 0x01, 2, 2));
        test::ExpectReadJobCancelled(
            device, [&] { QTest::mouseClick(page->btnGet, Qt::LeftButton); }, {}, [&held] { return held.holding(); });
    }
    EXPECT_EQ(device.requestCount(), 2u) << "part 3 is not asked";
    EXPECT_EQ(text(0, "edtsymbol_rate"), rate) << "part 1's block is not taken";

    device.clearScript();
    device.clearRequests();
    const QByteArray write1 = QamOutHeader(0x91, 0x02, 2, 1);
    device.reply(write1, write1);
    control<QLineEdit>(0, "edtsymbol_rate")->setText(QStringLiteral("5.057"));
    test::ExpectWriteJobCancelled(
        device, QamOutHeader(0x91, 0x02, 2, 2), [&] { QTest::mouseClick(page->btnSet, Qt::LeftButton); },
        QStringLiteral("Writing the output parts"), {write1, QamOutHeader(0x91, 0x02, 2, 2)},
        QStringLiteral("part of the output parts"));
    // Part 1 went before the Cancel: it keeps the block that went.
    QByteArray went;
    for (const QByteArray &request : device.requests())
        if (request.startsWith(write1))
            went = request.mid(write1.size());
    ASSERT_FALSE(went.isEmpty());
    EXPECT_NE(went, kQamPartBlock);
    EXPECT_EQ(page->part(0)->binding()->kept(), went) << "part 1 keeps the block that went";
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(QamOutputPage, StatusShowsFrequencyOverflowAndRate)
{
    make(0x91);
    const QByteArray status = QamOutHeader(0x91, 0x06, 2);
    QByteArray records;
    for (int i = 0; i < 12; ++i)
        records += QamWords({474000u + quint32(i), i == 5 ? 1u : 0u, 38123, 0});
    device.reply(status, status + records);
    refreshStatus();
    EXPECT_TRUE(SameBytes(device.lastRequest(), status));
    EXPECT_EQ(page->part(0)->frequencyLabel(0)->text(), QStringLiteral("474MHz"));
    EXPECT_EQ(page->part(0)->rateLabel(0)->text(), QStringLiteral("38.123Mbps"));
    EXPECT_EQ(page->part(2)->frequencyLabel(3)->text(), QStringLiteral("474.011MHz"));
    EXPECT_EQ(page->part(1)->overflowLamp(1)->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(page->part(1)->overflowLamp(0)->brushColor(), LampQColor(LampColour::Silver));

    // A reply of 4 bytes changes nothing; a short one only the records it carried.
    device.reply(status, status);
    refreshStatus();
    EXPECT_EQ(page->part(1)->overflowLamp(1)->brushColor(), LampQColor(LampColour::Red));
    device.reply(status, status + QamWords({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 0, 0}));
    refreshStatus();
    EXPECT_EQ(page->part(0)->frequencyLabel(0)->text(), QStringLiteral("0MHz"));
    EXPECT_EQ(page->part(1)->frequencyLabel(0)->text(), QStringLiteral("0MHz")); // record 5, the last whole one
    EXPECT_EQ(page->part(1)->overflowLamp(1)->brushColor(), LampQColor(LampColour::Red)); // record 6 cut short
    EXPECT_EQ(page->part(1)->frequencyLabel(1)->text(), QStringLiteral("474.005MHz"));
    // The next whole record with overflow 0 turns the lamp silver again.
    records.replace(5 * 16 + 4, 4, QamWords({0}));
    device.reply(status, status + records);
    refreshStatus();
    EXPECT_EQ(page->part(1)->overflowLamp(1)->brushColor(), LampQColor(LampColour::Silver));
}

// 0x86: the 52-byte block, no all-channel gain.
TEST_F(QamOutputPage, Type86UsesTheShortBlock)
{
    make(0x86, 1);
    EXPECT_EQ(control<QComboBox>(0, "cbAllGain"), nullptr);
    for (int part = 1; part <= 3; ++part) {
        const QByteArray get = QamOutHeader(0x86, 0x01, 1, part);
        device.reply(get, get + kQamPartBlock.left(52));
    }
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    EXPECT_EQ(text(0, "edtfrequency"), QStringLiteral("474"));
    for (int p = 1; p < 3; ++p) {
        control<QLineEdit>(p, "edtsymbol_rate")->setText(QStringLiteral("1"));
        control<QLineEdit>(p, "edtfrequency")->setText(QStringLiteral("1"));
    }
    device.clearRequests();
    device.reply(QamOutHeader(0x86, 0x02, 1), QamOutHeader(0x86, 0x02, 1));
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    ASSERT_TRUE(device.waitForRequests(6));
    const QByteArray expected = kQamPartBlock.left(52); // the switch word 2, not moved, goes back as read
    EXPECT_TRUE(SameBytes(device.requests()[0], QamOutHeader(0x86, 0x02, 1, 1) + expected));
}

} // namespace
