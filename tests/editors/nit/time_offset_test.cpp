#include "nit_test_util.h"

#include "editors/core/nit_time_offset.h"
#include "editors/nit/local_time_offset_frame.h"
#include "editors/nit/tfm_region_and_date_time.h"
#include "editors/nit/tfrm_country_region.h"
#include "support/job_cancel.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "toolbox/psi/country_tables.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik {
namespace {

TCountryOffsetRecord country(const char *code, int regions)
{
    TCountryOffsetRecord r;
    std::memcpy(r.country_code.data(), code, 3);
    r.region_count = static_cast<quint8>(regions);
    for (int j = 0; j < regions; ++j)
        r.regions[static_cast<size_t>(j)] = TRegionOffsetEntry::make(static_cast<quint8>(j + 1), 27, 330);
    return r;
}

class TimeOffsetFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame.Target = {0x100, 0x5B};
        frame.OnGetIp = [this] { return device.ip(); };
        frame.OnGetPort = [this] { return int(device.port()); };
    }
    // The device's reply to the Get of `index` out of `count` countries.
    static QByteArray getReply(int index, int count, const TCountryOffsetRecord &r)
    {
        QByteArray reply = test::Hex("475B2C00");
        reply += static_cast<char>(index);
        reply += static_cast<char>(count);
        return reply + r.encode();
    }

    test::FakeDevice device;
    MessageBoxRecorder boxes;
    TfmLocal_time_offse_frame frame;
};

TEST_F(TimeOffsetFrameTest, GetReadsCountryByCountry)
{
    device.reply(test::Hex("475B2C0000"), getReply(0, 3, country("IND", 1)));
    device.reply(test::Hex("475B2C0001"), getReply(1, 3, country("XYZ", 0)));
    device.reply(test::Hex("475B2C0002"), getReply(2, 3, country("FRA", 2)));
    frame.btnNit1Get->click();
    EXPECT_EQ(device.requestCount(), 3u);
    ASSERT_EQ(frame.lvNit->topLevelItemCount(), 3);
    EXPECT_EQ(frame.lvNit->topLevelItem(0)->text(0), QStringLiteral("INDIA"));
    EXPECT_EQ(frame.lvNit->topLevelItem(1)->text(0), QStringLiteral("XYZ")); // a code of no country shows itself
    EXPECT_EQ(frame.recordOf(frame.lvNit->topLevelItem(0)), country("IND", 1));
    EXPECT_EQ(boxes.count(), 0);
}

// The list changes only after a whole read: a read that ends without a reply, or with a short
// one, keeps the list, so the next Set writes back what was there and never erases the device's
// table. A device without countries answers index 0 with 0xFF and empties the list.
TEST_F(TimeOffsetFrameTest, FailedOrShortGetKeepsTheList)
{
    struct Case {
        const char *what;
        std::function<void(test::FakeDevice &)> script;
        int rows;
        bool message;
    };
    const Case cases[] = {
        {"no reply", [](test::FakeDevice &) {}, 1, true},
        {"third country missing",
         [](test::FakeDevice &d) {
             d.reply(test::Hex("475B2C0000"), getReply(0, 3, country("IND", 1)));
             d.reply(test::Hex("475B2C0001"), getReply(1, 3, country("XYZ", 0)));
         },
         1, true},
        {"reply cut short",
         [](test::FakeDevice &d) { d.reply(test::Hex("475B2C0000"), getReply(0, 1, country("IND", 1)).left(100)); },
         1, true},
        {"no country on the device",
         [](test::FakeDevice &d) { d.reply(test::Hex("475B2C0000"), test::Hex("475B2C00FF00")); }, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The list shown was read whole from this unit before.
        device.clearScript();
        device.reply(test::Hex("475B2C0000"), getReply(0, 1, country("FRA", 2)));
        frame.btnNit1Get->click();
        ASSERT_EQ(frame.lvNit->topLevelItemCount(), 1);
        device.clearScript();
        const int before = boxes.count();
        c.script(device);
        frame.btnNit1Get->click();
        ASSERT_EQ(frame.lvNit->topLevelItemCount(), c.rows);
        EXPECT_EQ(boxes.count() - before, c.message ? 1 : 0);
        if (c.rows == 1) {
            EXPECT_EQ(frame.recordOf(frame.lvNit->topLevelItem(0)), country("FRA", 2));
            device.clearRequests();
            frame.btnNit1Set->click();
            ASSERT_EQ(device.requestCount(), 1u);
            EXPECT_EQ(device.lastRequest(), test::Hex("475B2D000001") + country("FRA", 2).encode());
        }
    }
}

TEST_F(TimeOffsetFrameTest, GetStopsAtTheCountTheDeviceGives)
{
    device.reply(test::Hex("475B2C0000"), getReply(0, 1, country("IND", 1)));
    device.reply(test::Hex("475B2C0001"), getReply(1, 1, country("FRA", 1)));
    frame.btnNit1Get->click();
    EXPECT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(frame.lvNit->topLevelItemCount(), 1);
}

// Get asks country after country, each waiting for its answer: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, the list keeps its rows and the Cancel is told once.
TEST_F(TimeOffsetFrameTest, GetIsAJobThatCancelEnds)
{
    device.reply(test::Hex("475B2C0000"), getReply(0, 1, country("FRA", 2)));
    frame.btnNit1Get->click();
    ASSERT_EQ(frame.lvNit->topLevelItemCount(), 1);

    device.clearScript();
    device.reply(test::Hex("475B2C0000"), getReply(0, 3, country("IND", 1)));
    device.silence(test::Hex("475B2C0001"));
    device.clearRequests();
    test::ExchangeFailureRecorder reports;
    {
        test::CancelJobOnceFormShows cancel(device);
        frame.btnNit1Get->click();
        ASSERT_TRUE(cancel.formUp);
        EXPECT_EQ(device.requests().size(), cancel.sentAtCancel) << "nothing more after the Cancel";
    }
    EXPECT_EQ(device.requestCount(), 2u);
    ASSERT_EQ(frame.lvNit->topLevelItemCount(), 1);
    EXPECT_EQ(frame.recordOf(frame.lvNit->topLevelItem(0)), country("FRA", 2)) << "the list keeps its rows";
    EXPECT_EQ(boxes.count(), 0);
    ASSERT_EQ(reports.rows.size(), 1u);
    EXPECT_EQ(reports.rows[0].kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(reports.rows[0].detail, QStringLiteral("cancelled; nothing was changed"));
}

TEST_F(TimeOffsetFrameTest, SetSendsOneDatagramPerCountryOrOneEmpty)
{
    device.onPrefix(test::Hex("475B2D"), [](const QByteArray &request) {
        return std::vector<test::FakeDatagram>{test::FakeDatagram(request)};
    });
    // Nothing read from the unit yet: the Set refuses and sends nothing, also once the operator
    // cleared the list (that would empty a table nobody saw).
    frame.btnNit1Set->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 1);
    frame.btnClear->click();
    frame.btnNit1Set->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_EQ(boxes.count(), 2);

    // The unit has no country: its empty list goes back as one empty datagram.
    device.reply(test::Hex("475B2C0000"), test::Hex("475B2C00FF00"));
    frame.btnNit1Get->click();
    device.clearRequests();
    frame.btnNit1Set->click();
    ASSERT_EQ(device.requestCount(), 1u);
    EXPECT_EQ(device.lastRequest(), test::Hex("475B2D000000") + QByteArray(484, '\0'));

    device.clearRequests();
    frame.ShowCountryRow(new QTreeWidgetItem(frame.lvNit), country("IND", 1));
    frame.ShowCountryRow(new QTreeWidgetItem(frame.lvNit), country("FRA", 2));
    frame.btnNit1Set->click();
    ASSERT_EQ(device.requestCount(), 2u);
    EXPECT_EQ(device.requests()[1].left(6), test::Hex("475B2D000102"));
    EXPECT_EQ(device.requests()[1].mid(6), country("FRA", 2).encode());
}

TEST_F(TimeOffsetFrameTest, CountryDialogEditsRegionsAndKeepsAnUnknownCode)
{
    frame.ShowCountryRow(new QTreeWidgetItem(frame.lvNit), country("ZZZ", 1));
    frame.lvNit->setCurrentItem(frame.lvNit->topLevelItem(0));
    ASSERT_TRUE(test::WithModal<TfrmCountry_region>(
        [](TfrmCountry_region *d) {
            EXPECT_EQ(d->cbCountryCode->currentText(), QStringLiteral("ZZZ"));
            EXPECT_EQ(d->lvNit->topLevelItemCount(), 1);
            // (GMT-03:30) Newfoundland: polarity 1, 03:30.
            d->cbTimeZone->setCurrentIndex(d->cbTimeZone->findText(QStringLiteral("(GMT-03:30) Newfoundland")));
            d->edtCountry_region_id->setText(QStringLiteral("9"));
            d->btnAdd->click();
            d->OKBtn->click();
        },
        [&] { frame.btnModify->click(); }));
    const TCountryOffsetRecord r = frame.recordOf(frame.lvNit->topLevelItem(0));
    EXPECT_EQ(QByteArray(r.country_code.data(), 3), QByteArray("ZZZ"));
    ASSERT_EQ(r.region_count, 2);
    EXPECT_EQ(r.regions[1].country_region_id, 9);
    EXPECT_EQ(r.regions[1].local_time_offset_polarity, 1);
    EXPECT_EQ(r.regions[1].hours_bcd, 0x03);
    EXPECT_EQ(r.regions[1].minutes_bcd, 0x30);
    EXPECT_EQ(QString::fromLatin1(TimeZoneAt(static_cast<int>(r.regions[1].time_zone_index)).text),
              QStringLiteral("(GMT-03:30) Newfoundland"));

    // Add starts from an empty record and stores the chosen country.
    ASSERT_TRUE(test::WithModal<TfrmCountry_region>(
        [](TfrmCountry_region *d) {
            EXPECT_EQ(d->cbCountryCode->findText(QStringLiteral("ZZZ")), -1);
            d->cbCountryCode->setCurrentIndex(d->cbCountryCode->findText(QStringLiteral("FRANCE")));
            d->OKBtn->click();
        },
        [&] { frame.btnAdd->click(); }));
    ASSERT_EQ(frame.lvNit->topLevelItemCount(), 2);
    EXPECT_EQ(frame.lvNit->topLevelItem(1)->text(0), QStringLiteral("FRANCE"));
}

TEST_F(TimeOffsetFrameTest, CountryDialogShowsNoCountryForARecordWithoutACode)
{
    // A record with no code, opened after the dialog showed FRANCE: no country shows, and OK
    // without a pick keeps the code empty; a pick stores the pick.
    frame.ShowCountryRow(new QTreeWidgetItem(frame.lvNit), country("FRA", 1));
    frame.ShowCountryRow(new QTreeWidgetItem(frame.lvNit), TCountryOffsetRecord{});
    const struct {
        int row;
        const char *pick; // nullptr: none
        int shown;        // -1: no row
        QByteArray code;
    } cases[] = {{0, nullptr, 0, QByteArray("FRA")}, {1, nullptr, -1, QByteArray(3, '\0')}, {1, "INDIA", -1, QByteArray("IND")}};
    for (const auto &c : cases) {
        frame.lvNit->setCurrentItem(frame.lvNit->topLevelItem(c.row));
        int shown = -2;
        QString shownText;
        ASSERT_TRUE(test::WithModal<TfrmCountry_region>(
            [&](TfrmCountry_region *d) {
                shown = d->cbCountryCode->currentIndex();
                shownText = d->cbCountryCode->currentText();
                if (c.pick)
                    d->cbCountryCode->setCurrentIndex(d->cbCountryCode->findText(QString::fromLatin1(c.pick)));
                d->OKBtn->click();
            },
            [&] { frame.btnModify->click(); }));
        if (c.shown < 0)
            EXPECT_EQ(shown, -1) << c.row;
        else
            EXPECT_EQ(shownText, QStringLiteral("FRANCE")) << c.row;
        const TCountryOffsetRecord r = frame.recordOf(frame.lvNit->topLevelItem(c.row));
        EXPECT_EQ(QByteArray(r.country_code.data(), 3), c.code) << c.row;
    }
}

TEST(RegionAndDateTimeTest, InitFillsTheLists)
{
    TfmRegionAndDateTime frame;
    frame.InitUI();
    EXPECT_EQ(frame.cbCountryCode->count(), 241);
    EXPECT_EQ(frame.cbTimeZone->count(), 78);
    const int kathmandu = frame.cbTimeZone->findText(QStringLiteral("(GMT+05:45) Kathmandu, Nepal"));
    EXPECT_EQ(frame.cbTimeZone->itemData(kathmandu).toInt(), 345);
}

} // namespace
} // namespace orvik
