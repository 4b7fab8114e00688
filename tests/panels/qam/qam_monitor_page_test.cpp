#include "editors/frames/rate_chart.h"
#include "panels/qam/qam_card_page.h"
#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_monitor_page.h"
#include "panels/qam/qam_test_support.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"

#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::SameBytes;

namespace {

QByteArray QamMonHeader(int type, int command, int card)
{
    QByteArray h;
    for (int b : {0x47, type, command, card})
        h.append(char(b));
    return h;
}

// An input status record: locks, overflow, buffer, effective rate, total rate, jitter (kbit/s).
QByteArray QamMonInputRecord(quint32 effective, quint32 total)
{
    return QamWords({1, 1, 0, 50, effective, total, 3});
}

// An output status record: frequency, overflow, rate (kbit/s), spare.
QByteArray QamMonOutputRecord(quint32 rate)
{
    return QamWords({474000, 0, rate, 0});
}

class QamMonitorPage : public testing::Test
{
protected:
    void make(int type, int card = 2)
    {
        SetLanguage(kLanguageEnglish);
        page = std::make_unique<TfmQamMonitor>(nullptr, QamMonitorProfile(type));
        page->SetCard(card, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->resize(640, 420);
        page->show();
        page->Init();
    }
    // One tick, waited for when it reads (it runs off the GUI thread).
    void tick()
    {
        page->AddSample();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->sampleBusy(); }, 5000));
    }
    QList<QPointF> points(int series) const { return page->chart()->points(series); }
    QStringList channels() const
    {
        QStringList names;
        for (int i = 0; i < page->cbCh->count(); ++i)
            names << page->cbCh->itemText(i);
        return names;
    }

    FakeDevice device;
    std::unique_ptr<TfmQamMonitor> page;
};

TEST_F(QamMonitorPage, InitStartsOnTheFirstInputWithAnEmptyChart)
{
    make(0x91);
    EXPECT_EQ(page->cbDirection->currentText(), QStringLiteral("INPUT"));
    EXPECT_EQ(page->cbCh->currentText(), QStringLiteral("IN01"));
    EXPECT_EQ(channels().size(), 12);
    EXPECT_EQ(page->chart()->view()->chart()->title(), QStringLiteral("Realtime Monitor"));
    for (int s = 0; s < 2; ++s) {
        const auto pts = points(s);
        ASSERT_EQ(pts.size(), 25);
        for (int x = 0; x < 25; ++x)
            EXPECT_EQ(pts[x], QPointF(x, -100)) << s;
    }
    EXPECT_EQ(page->chart()->valueAxis()->max(), 100.0);
}

// The input rates come from the card's input status read: total at offset 20, effective at 16.
TEST_F(QamMonitorPage, InputTickPlotsTotalAndEffectiveRates)
{
    make(0x91);
    const QByteArray read = QamMonHeader(0x91, 0x05, 2);
    device.reply(read, read + QamMonInputRecord(30000, 38500) + QamMonInputRecord(1, 2));
    tick();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_TRUE(SameBytes(device.lastRequest(), read));
    EXPECT_EQ(points(0).size(), 25);
    EXPECT_EQ(points(0).first().x(), 1.0);
    EXPECT_EQ(points(0).last(), QPointF(25, 38.5));
    EXPECT_EQ(points(1).last(), QPointF(25, 30.0));
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Total bit rate:38.500000 Mbps"));
    EXPECT_EQ(page->Label2->text(), QStringLiteral("Effective bit rate:30.000000 Mbps"));
    EXPECT_FALSE(page->Label2->isHidden());

    // Another input plots its own record after the points already there.
    page->cbCh->setCurrentIndex(1);
    tick();
    EXPECT_EQ(points(0).size(), 25);
    EXPECT_EQ(points(0)[23], QPointF(25, 38.5));
    EXPECT_EQ(points(0).last(), QPointF(26, 0.002));
}

// Outputs plot only the effective rate: the total stays below the axis and Label2 is hidden.
TEST_F(QamMonitorPage, OutputTickPlotsTheChannelRecord)
{
    make(0x90);
    page->cbDirection->setCurrentIndex(1);
    EXPECT_EQ(page->direction(), 1);
    EXPECT_EQ(channels(), orvik::test::QamTexts({"CH01", "CH02", "CH03", "CH04", "CH05", "CH06", "CH07", "CH08"}));
    const QByteArray read = QamMonHeader(0x90, 0x06, 2);
    QByteArray records;
    for (quint32 rate = 1000; rate <= 8000; rate += 1000)
        records += QamMonOutputRecord(rate);
    device.reply(read, read + records);
    page->cbCh->setCurrentIndex(5); // part 2, channel 2: record 5
    tick();
    EXPECT_EQ(points(0).last(), QPointF(25, -100));
    EXPECT_EQ(points(1).last(), QPointF(25, 6.0));
    EXPECT_EQ(page->Label1->text(), QStringLiteral("Effective bit rate:6.000000 Mbps"));
    EXPECT_TRUE(page->Label2->isHidden());
}

// A tick without a usable rate plots -100 in both series (a gap) and leaves the labels alone.
TEST_F(QamMonitorPage, FailedTicksLeaveAGap)
{
    make(0x91);
    const QByteArray read = QamMonHeader(0x91, 0x05, 2);
    device.reply(read, read + QamMonInputRecord(30000, 38500));
    tick();
    const QString label = page->Label1->text();

    page->cbCh->setCurrentIndex(2); // IN03 lies beyond the one record of the reply
    tick();
    EXPECT_EQ(points(0).last(), QPointF(26, -100));
    EXPECT_EQ(points(1).last(), QPointF(26, -100));

    device.clearScript();
    device.silence(read);
    tick();
    EXPECT_EQ(points(0).last(), QPointF(27, -100));
    EXPECT_EQ(points(1).last(), QPointF(27, -100));
    EXPECT_EQ(points(0)[22], QPointF(25, 38.5));
    EXPECT_EQ(page->Label1->text(), label);
}

// The copies differ in their channel lists and axis.
TEST_F(QamMonitorPage, CopiesListTheirChannels)
{
    make(0x4F);
    QStringList in = channels();
    ASSERT_EQ(in.size(), 256);
    EXPECT_EQ(in[0], QStringLiteral("IN01"));
    EXPECT_EQ(in[98], QStringLiteral("IN99"));
    EXPECT_EQ(in[99], QStringLiteral("IN100"));
    EXPECT_EQ(in[255], QStringLiteral("IN256"));
    page->cbDirection->setCurrentIndex(1);
    EXPECT_EQ(page->cbCh->count(), 8);
    EXPECT_EQ(page->cbCh->itemData(7).toInt(), 0x108);

    make(0x86);
    EXPECT_EQ(page->cbCh->count(), 14);
    page->cbDirection->setCurrentIndex(1);
    EXPECT_EQ(page->cbCh->itemText(11), QStringLiteral("DA03_CH04"));
    EXPECT_EQ(page->cbCh->itemData(11).toInt(), 0x304);

    make(0x4D);
    EXPECT_EQ(page->cbDirection->itemText(0).trimmed(), QStringLiteral("IN"));
    EXPECT_EQ(page->chart()->valueAxis()->max(), 120.0);
    page->cbDirection->setCurrentIndex(1);
    EXPECT_EQ(channels(), orvik::test::QamTexts({"Output01", "Output02"}));
}

// 0x4A has no inputs until the panel tells their number; a tick then sends nothing and plots a gap.
TEST_F(QamMonitorPage, InputsOf4AWaitForTheirCount)
{
    make(0x4A);
    EXPECT_EQ(page->cbCh->count(), 0);
    tick();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(points(1).last(), QPointF(25, -100));
    page->SetInputCount(16);
    EXPECT_EQ(page->cbCh->count(), 16);
    EXPECT_EQ(page->cbCh->currentText(), QStringLiteral("IN01"));
}

// What the operator sees: the plotted rate is drawn in the total line's colour.
TEST_F(QamMonitorPage, ChartDrawsThePlottedLine)
{
    make(0x91);
    const auto yellowPixels = [this] {
        QCoreApplication::processEvents();
        const QImage image = page->chart()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() > 200 && c.green() > 200 && c.blue() < 80;
            }
        return count;
    };
    EXPECT_EQ(yellowPixels(), 0);
    const QByteArray read = QamMonHeader(0x91, 0x05, 2);
    device.reply(read, read + QamMonInputRecord(30000, 50000));
    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_GT(yellowPixels(), 20);
}

// The common card page hosts the real monitor page in its Monitor tab.
TEST(QamMonitorSlot, CardPageMakesTheMonitor)
{
    SetLanguage(kLanguageEnglish);
    TQamCardPage card(nullptr, QamCardPanelProfile(0x4C).card);
    auto *monitor = card.tabMonitor->findChild<TfmQamMonitor *>();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->cbCh->count(), 0); // nothing filled before set-up
}

} // namespace
