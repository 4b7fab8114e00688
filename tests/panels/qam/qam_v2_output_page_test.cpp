#include "panels/qam/qam_large_output_part.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/qam_v2_output_page.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "support/write_job_cancel.h"
#include "toolbox/tables/lamp_colour.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamTexts;
using orvik::test::QamWords;
using orvik::test::SameBytes;

namespace {

QByteArray QamV2Header(int command, int card, int part)
{
    QByteArray h;
    for (int b : {0x47, 0x4F, command, card, part})
        h.append(char(b));
    return h;
}

QByteArray QamV2Status(std::uint8_t variant)
{
    QByteArray record(36, '\0');
    record[6] = char(variant);
    return QByteArray("G\x0F", 2) + record;
}

// constellation, symbol rate, centre frequency, bandwidth, roll-off, switches, gains, all gain,
// frequency mode, four output frequencies.
QByteArray QamV2Block(quint32 cons, quint32 rollOff, quint32 bandwidth = 6000)
{
    return QamWords({cons, 6875, 474000, bandwidth, rollOff, 1, 0, 1, 0, 20, 21, 22, 23, 12, 2, 474000, 482000,
                     490000, 498000});
}

class QamV2OutputPage : public testing::Test
{
protected:
    void make(int card = 1)
    {
        SetLanguage(kLanguageEnglish);
        page = std::make_unique<TQamV2OutputPage>();
        page->SetCard(card, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->InitPage();
        page->EnsureParts();
        // Writes are answered, so that a Set does not wait out each part's time-out.
        const QByteArray write = QamV2Header(0x3B, card, 0).left(4);
        device.reply(write, write);
    }
    template <class W>
    W *control(int part, const char *name)
    {
        return page->part(part)->findChild<W *>(QLatin1String(name));
    }
    QStringList items(int part, const char *name)
    {
        QStringList texts;
        auto *combo = control<QComboBox>(part, name);
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i);
        return texts;
    }
    void answer(std::uint8_t variant, const QByteArray &block1, const QByteArray &block2)
    {
        device.reply(QByteArray("G\x0F", 2), QamV2Status(variant));
        device.reply(QamV2Header(0x3A, card_, 1), QamV2Header(0x3A, card_, 1) + block1);
        device.reply(QamV2Header(0x3A, card_, 2), QamV2Header(0x3A, card_, 2) + block2);
    }
    // The QAM card requests sent since the last clear (the status queries left out).
    std::vector<QByteArray> cardRequests()
    {
        std::vector<QByteArray> sent;
        for (const QByteArray &r : device.requests())
            if (!r.startsWith(QByteArray("G\x0F", 2)))
                sent.push_back(r);
        return sent;
    }
    static quint32 word(const QByteArray &request, int offset)
    {
        const QByteArray block = request.mid(5);
        return quint32(quint8(block[offset])) << 24 | quint32(quint8(block[offset + 1])) << 16
             | quint32(quint8(block[offset + 2])) << 8 | quint32(quint8(block[offset + 3]));
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TQamV2OutputPage> page;
    int card_ = 1;
};

// Variant 0: the roll-off is shown and the DVB-C lists stand; the output frequencies show in MHz.
TEST_F(QamV2OutputPage, Variant0ShowsTheRollOff)
{
    make();
    EXPECT_EQ(page->group(0)->title(), QStringLiteral("CH1-CH4"));
    EXPECT_EQ(page->group(1)->title(), QStringLiteral("CH5-CH8"));
    EXPECT_TRUE(control<QComboBox>(0, "cbsrrc")->isHidden());
    answer(0, QamV2Block(2, 2, 8000), QamV2Block(2, 2, 8000));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    EXPECT_FALSE(control<QComboBox>(0, "cbsrrc")->isHidden());
    EXPECT_EQ(control<QComboBox>(0, "cbsrrc")->currentText(), QStringLiteral("0.15"));
    EXPECT_EQ(items(0, "cbbandwith"), QamTexts({"6MHz", "8MHz"}));
    EXPECT_EQ(items(0, "cbCons"), QamTexts({"16QAM", "32QAM", "64QAM", "128QAM", "256QAM"}));
    EXPECT_TRUE(control<QComboBox>(0, "cbCons")->isHidden());
    EXPECT_EQ(control<QLineEdit>(1, "edtOut_freq1")->text(), QStringLiteral("474"));
    EXPECT_EQ(control<QLineEdit>(1, "edtout_gain2")->text(), QStringLiteral("0.1"));
    EXPECT_EQ(control<QLineEdit>(1, "edtfrequency")->text(), QStringLiteral("474"));

    // Card 2 captions its groups from the card/part table.
    make(2);
    EXPECT_EQ(page->group(0)->title(), QStringLiteral("CH13-CH16"));
    EXPECT_EQ(page->group(1)->title(), QStringLiteral("CH17-CH20"));
}

// Variant 4: neither roll-off nor annex is seen; the Set maps the hidden annex J.83 B with the
// constellation to the roll-off (6: 0, 5: 3). The page Set writes each part twice, each write read
// back, and typed output frequencies go out in kHz.
TEST_F(QamV2OutputPage, Variant4MapsTheHiddenAnnexAndSetsTwice)
{
    make();
    // Before any Get the hidden symbol rate is empty: nothing is sent.
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);

    answer(4, QamV2Block(6, 0), QamV2Block(5, 0));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    EXPECT_TRUE(control<QComboBox>(0, "cbsrrc")->isHidden());
    EXPECT_TRUE(control<QComboBox>(0, "cbItu_t_j_83_")->isHidden());
    EXPECT_EQ(control<QComboBox>(0, "cbItu_t_j_83_")->currentText(), QStringLiteral("J.83 B"));
    EXPECT_EQ(items(0, "cbbandwith"), QamTexts({"6MHz"}));
    EXPECT_EQ(control<QComboBox>(1, "cbCons")->currentData().toInt(), 5);

    control<QLineEdit>(0, "edtOut_freq2")->setText(QStringLiteral("474.5"));
    device.clearRequests();
    boxes.clear();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0);
    const auto sent = cardRequests();
    ASSERT_EQ(sent.size(), 8u);
    const int order[][2] = {{0x3B, 1}, {0x3A, 1}, {0x3B, 2}, {0x3A, 2}};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_TRUE(sent[i].startsWith(QamV2Header(order[i % 4][0], 1, order[i % 4][1]))) << i;
    EXPECT_EQ(sent[0].size(), 5 + 76);
    EXPECT_EQ(word(sent[0], 16), 0u);
    EXPECT_EQ(word(sent[0], 0), 6u);
    EXPECT_EQ(word(sent[0], 64), 474500u);
    EXPECT_EQ(word(sent[0], 56), 2u);
    EXPECT_EQ(word(sent[2], 16), 3u);
    EXPECT_EQ(word(sent[2], 0), 5u);
}

// Get and Set each go as one job: each part's block, the variant after it, and on a Set each write's
// read-back inside it. The unit holds its answer to one read until Cancel is pressed: then nothing
// more goes, the Cancel is told once, and both parts keep what they held.
TEST_F(QamV2OutputPage, GetAndSetAreJobsThatCancelEnds)
{
    make();
    const test::QamShowsUnit host(device, page.get());
    const QByteArray read = QamV2Block(2, 2, 8000);
    answer(0, read, read);
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    ASSERT_EQ(control<QLineEdit>(0, "edtOut_freq1")->text(), QStringLiteral("474"));
    device.clearScript();
    const QByteArray write = QamV2Header(0x3B, card_, 0).left(4);
    device.reply(write, write);
    device.reply(QByteArray("G\x0F", 2), QamV2Status(0));
    const QByteArray get1 = QamV2Header(0x3A, card_, 1);
    QByteArray other = read;
    other[60 + 3] = char(0x10); // output frequency 1 other than read
    device.reply(get1, get1 + other);
    device.clearRequests();
    {
        test::HeldSilence held(device, QamV2Header(0x3A, card_, 2));
        test::ExpectReadJobCancelled(
            device, [&] { QTest::mouseClick(page->btnGet, Qt::LeftButton); }, {}, [&held] { return held.holding(); });
    }
    const std::vector<QByteArray> got = device.requests();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_TRUE(got[0].startsWith(get1));
    EXPECT_TRUE(got[1].startsWith(QByteArray("G\x0F", 2))) << "the variant after a block that came";
    EXPECT_EQ(control<QLineEdit>(0, "edtOut_freq1")->text(), QStringLiteral("474")) << "part 1's block is not taken";

    device.clearRequests();
    control<QLineEdit>(0, "edtOut_freq2")->setText(QStringLiteral("474.5"));
    test::ExpectWriteJobCancelled(
        device, get1, [&] { QTest::mouseClick(page->btnSet, Qt::LeftButton); }, QStringLiteral("Writing the output parts"),
        {QamV2Header(0x3B, card_, 1), get1}, QStringLiteral("part of the output parts"));
    // The block went (the Cancel cut its read-back): the part keeps it, and still shows what the
    // operator typed.
    const QByteArray writeHeader = QamV2Header(0x3B, card_, 1);
    QByteArray went;
    for (const QByteArray &request : device.requests())
        if (request.startsWith(writeHeader))
            went = request.mid(writeHeader.size());
    ASSERT_FALSE(went.isEmpty());
    EXPECT_NE(went, read);
    EXPECT_EQ(page->part(0)->binding()->kept(), went);
    EXPECT_TRUE(page->part(0)->binding()->writable());
    EXPECT_EQ(control<QLineEdit>(0, "edtOut_freq2")->text(), QStringLiteral("474.5"));
    EXPECT_EQ(boxes.count(), 0);
}

// The status read shows the overflow lamp and the rate of each of the eight channels.
TEST_F(QamV2OutputPage, StatusShowsLampsAndRates)
{
    make();
    const QByteArray status("G\x4F\x06\x01", 4);
    QByteArray records;
    for (int i = 0; i < 8; ++i)
        records += QamWords({474000, i == 5 ? 1u : 0u, 38123u + quint32(i), 0});
    device.reply(QByteArray("G\x0F", 2), QamV2Status(0));
    device.reply(status, status + records);
    page->RefreshStatus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !page->statusBusy(); }, 5000));
    EXPECT_EQ(page->part(0)->rateLabel(0)->text(), QStringLiteral("38.123Mbps"));
    EXPECT_EQ(page->part(1)->rateLabel(3)->text(), QStringLiteral("38.13Mbps"));
    EXPECT_EQ(page->part(1)->overflowLamp(1)->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(page->part(1)->overflowLamp(0)->brushColor(), LampQColor(LampColour::Silver));
}

} // namespace
