// The writes of several datagrams of the QAM card pages, one table: with every datagram answered
// the whole write goes; when the unit answers one of them with another command, nothing after it is
// sent, what the page keeps as the unit's holds only what went, and one report row says what went
// and what did not.

#include "panels/panel_fixture.h"
#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_input_page.h"
#include "panels/qam/qam_mul_page.h"
#include "panels/qam/qam_output_page.h"
#include "panels/qam/qam_test_support.h"
#include "panels/qam/qam_v2_output_page.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/block_binding.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace orvik::test {
namespace {

QByteArray QamBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

struct QamMultiWriteCase
{
    const char *name;
    // Builds the page bound to `unit`; the unit's answers to its reads are set up here too.
    std::function<std::unique_ptr<QWidget>(FakeDevice &unit)> make;
    QPushButton *(*getButton)(QWidget *page);
    QPushButton *(*setButton)(QWidget *page);
    std::vector<QByteArray> writes; // the heads of the write's datagrams, in order
    int failAt;                     // the datagram the unit answers with another command
    // What the operator types after the read, and what the page keeps afterwards, once `went`
    // datagrams went.
    std::function<void(QWidget *page)> type = {};
    std::function<void(QWidget *page, int went)> checkKept = {};
};

void PrintTo(const QamMultiWriteCase &c, std::ostream *os)
{
    *os << c.name;
}

template <class Page>
Page *As(QWidget *page)
{
    return static_cast<Page *>(page);
}

// The kept block of the block binding under `widget` (of the layout named `layout`, if given).
QByteArray KeptUnder(const QWidget *widget, const char *layout = nullptr)
{
    for (const TBlockBinding *binding : widget->findChildren<TBlockBinding *>())
        if (!layout || QByteArrayView(binding->layout().name) == QByteArrayView(layout))
            return binding->kept();
    ADD_FAILURE() << "no block binding";
    return {};
}

std::vector<QByteArray> QamInputWrites(int type, int card, int inputs, int passes)
{
    std::vector<QByteArray> heads;
    for (int pass = 0; pass < passes; ++pass)
        for (int i = 1; i <= inputs; ++i)
            heads.push_back(QamBytes({0x47, type, 0x04, card, i}));
    return heads;
}

std::unique_ptr<QWidget> MakeInputPage(FakeDevice &unit, int type, int blockSize)
{
    auto page = std::make_unique<TQamInputPage>(nullptr, QamInputPageProfile(type));
    page->SetCard(2, {[&unit] { return unit.ip(); }, [&unit] { return int(unit.port()); }});
    page->InitUI();
    page->EnsureRows();
    for (int i = 1; i <= page->rowCount(); ++i) {
        const QByteArray get = QamBytes({0x47, type, 0x03, 2, i});
        unit.reply(get, get + QByteArray(blockSize, '\0'));
    }
    return page;
}

// Inputs 1 and 5 get a port typed; an input keeps it as read from the unit only once its datagram
// went (0x86 writes every input twice: the first pass is what counts).
void TypeInputPorts(QWidget *widget)
{
    auto *page = As<TQamInputPage>(widget);
    for (int i : {0, 4})
        page->row(i).port->setText(QStringLiteral("1234"));
}

void CheckInputPorts(QWidget *widget, int went)
{
    auto *page = As<TQamInputPage>(widget);
    EXPECT_NE(page->row(0).read, QByteArray(page->row(0).read.size(), '\0'));
    EXPECT_EQ(page->row(4).read == QByteArray(page->row(4).read.size(), '\0'), went <= 4);
}

// 64QAM, 6.875 Msym/s, 474 MHz, 8 MHz, roll-off 0.15, switches, gains.
const QByteArray kQamPart = QamWords({2, 6875, 474000, 8000, 2, 1, 2, 0, 1, 2, 32, 0, 1, 4, 0});

std::unique_ptr<QWidget> MakeOutputPage(FakeDevice &unit)
{
    auto page = std::make_unique<TQamOutputPage>(nullptr, QamOutputPageProfile(0x91));
    page->SetCard(2, {[&unit] { return unit.ip(); }, [&unit] { return int(unit.port()); }});
    page->InitPage();
    page->EnsureParts();
    for (int part = 1; part <= 3; ++part) {
        const QByteArray get = QamBytes({0x47, 0x91, 0x01, 2, part});
        unit.reply(get, get + kQamPart);
    }
    return page;
}

std::unique_ptr<QWidget> MakeV2OutputPage(FakeDevice &unit)
{
    auto page = std::make_unique<TQamV2OutputPage>();
    page->SetCard(1, {[&unit] { return unit.ip(); }, [&unit] { return int(unit.port()); }});
    page->InitPage();
    page->EnsureParts();
    QByteArray status(36, '\0');
    status[6] = char(4);
    unit.reply(QByteArray("G\x0F", 2), QByteArray("G\x0F", 2) + status);
    const QByteArray block = QamWords({6, 6875, 474000, 6000, 0, 1, 0, 1, 0, 20, 21, 22, 23, 12, 2, 474000, 482000,
                                       490000, 498000});
    for (int part = 1; part <= 2; ++part) {
        const QByteArray get = QamBytes({0x47, 0x4F, 0x3A, 1, part});
        unit.reply(get, get + block);
    }
    return page;
}

// Each part gets its own start frequency typed; a part keeps it as the unit's only once its block
// went.
template <class Page, int Parts>
void TypeFrequencies(QWidget *widget)
{
    for (int p = 0; p < Parts; ++p)
        if (auto *edit = As<Page>(widget)->part(p)->template findChild<QLineEdit *>(QStringLiteral("edtfrequency")))
            edit->setText(QStringLiteral("50%1").arg(p));
}

std::unique_ptr<QWidget> MakeMuxParams(FakeDevice &unit)
{
    auto page = std::make_unique<TfmQamMul>(nullptr, QamMulProfile(0x4D));
    page->InitUI(nullptr);
    page->SetAddress({[&unit] { return unit.ip(); }, [&unit] { return int(unit.port()); }});
    page->SetCard(1);
    page->SetOutCh(3);
    const QByteArray ts = QamBytes({0x47, 0x4D, 0x0B, 1, 3});
    unit.reply(ts, ts + QByteArray(24, '\0'));
    const QByteArray rate = QamBytes({0x47, 0x4D, 0x30, 3});
    unit.reply(rate, rate + QamWords({38500}));
    const QByteArray service = QamBytes({0x47, 0x4D, 0x27, 1, 3});
    unit.reply(service, service + QamWords({0xC0A80102, 0xFFFFFF00, 0xC0A80101}) + QByteArray(8, '\0'));
    return page;
}

const QamMultiWriteCase kQamMultiWriteCases[] = {
    {"qam_input_rows", [](FakeDevice &unit) { return MakeInputPage(unit, 0x91, 20); },
     [](QWidget *p) { return As<TQamInputPage>(p)->btnGet; }, [](QWidget *p) { return As<TQamInputPage>(p)->btnSet; },
     QamInputWrites(0x91, 2, 12, 1), 3, TypeInputPorts, CheckInputPorts},
    // 0x86 writes every input twice: a silent input in the first pass leaves the second unsent.
    {"qam_input_rows_twice", [](FakeDevice &unit) { return MakeInputPage(unit, 0x86, 16); },
     [](QWidget *p) { return As<TQamInputPage>(p)->btnGet; }, [](QWidget *p) { return As<TQamInputPage>(p)->btnSet; },
     QamInputWrites(0x86, 2, 14, 2), 2, TypeInputPorts, CheckInputPorts},
    {"qam_output_parts_twice", MakeOutputPage, [](QWidget *p) { return As<TQamOutputPage>(p)->btnGet; },
     [](QWidget *p) { return As<TQamOutputPage>(p)->btnSet; },
     {QamBytes({0x47, 0x91, 0x02, 2, 1}), QamBytes({0x47, 0x91, 0x02, 2, 2}), QamBytes({0x47, 0x91, 0x02, 2, 3}),
      QamBytes({0x47, 0x91, 0x02, 2, 1}), QamBytes({0x47, 0x91, 0x02, 2, 2}), QamBytes({0x47, 0x91, 0x02, 2, 3})},
     1, TypeFrequencies<TQamOutputPage, 3>,
     [](QWidget *widget, int went) {
         auto *page = As<TQamOutputPage>(widget);
         EXPECT_EQ(KeptUnder(page->part(0)).mid(8, 4), QamWords({500000}));
         EXPECT_EQ(KeptUnder(page->part(1)).mid(8, 4), QamWords({went > 1 ? 501000u : 474000u}));
         EXPECT_EQ(KeptUnder(page->part(2)).mid(8, 4), QamWords({went > 2 ? 502000u : 474000u}));
     }},
    {"qam_v2_output_parts_twice", MakeV2OutputPage, [](QWidget *p) { return As<TQamV2OutputPage>(p)->btnGet; },
     [](QWidget *p) { return As<TQamV2OutputPage>(p)->btnSet; },
     {QamBytes({0x47, 0x4F, 0x3B, 1, 1}), QamBytes({0x47, 0x4F, 0x3B, 1, 2}), QamBytes({0x47, 0x4F, 0x3B, 1, 1}),
      QamBytes({0x47, 0x4F, 0x3B, 1, 2})},
     0},
    {"qam_mux_parameters", MakeMuxParams, [](QWidget *p) { return As<TfmQamMul>(p)->btnGetParams; },
     [](QWidget *p) { return As<TfmQamMul>(p)->btnSetParams; },
     {QamBytes({0x47, 0x4D, 0x0F, 1, 3}), QamBytes({0x47, 0x4D, 0x31, 3}), QamBytes({0x47, 0x4D, 0x28, 1, 3})}, 1,
     [](QWidget *widget) { As<TfmQamMul>(widget)->edtStreamId->setText(QStringLiteral("2B")); },
     [](QWidget *widget, int) {
         // The TS parameters went first in either case: their block is kept as sent.
         EXPECT_EQ(KeptUnder(widget, "MuxTsParams").mid(0, 4), QamWords({0x2B}));
     }},
};

class QamMultiDatagramWrite : public ::testing::TestWithParam<QamMultiWriteCase>
{
protected:
    void SetUp() override
    {
        SetLanguage(kLanguageEnglish);
        const QamMultiWriteCase &c = GetParam();
        // Every write is answered as it came; the page's reads are answered by the case.
        const std::vector<QByteArray> writes = c.writes;
        device.onPrefix(QByteArray(), [writes](const QByteArray &request) {
            for (const QByteArray &head : writes)
                if (request.startsWith(head))
                    return std::vector<FakeDatagram>{{request}};
            return std::vector<FakeDatagram>{{request}};
        });
        page = c.make(device);
        page->show();
    }

    // The write datagrams sent, by their heads.
    std::vector<QByteArray> writesSent() const
    {
        std::vector<QByteArray> sent;
        for (const QByteArray &request : device.requests())
            for (const QByteArray &head : GetParam().writes)
                if (request.startsWith(head)) {
                    sent.push_back(head);
                    break;
                }
        return sent;
    }
    std::vector<QByteArray> firstWrites(int count) const
    {
        const auto &heads = GetParam().writes;
        return {heads.begin(), heads.begin() + count};
    }

    FakeDevice device;
    ReportRecorder reports;
    MessageBoxRecorder boxes;
    std::unique_ptr<QWidget> page;
};

TEST_P(QamMultiDatagramWrite, StopsAtTheFirstDatagramNotAnsweredAndKeepsOnlyWhatWent)
{
    const QamMultiWriteCase &c = GetParam();
    const int count = int(c.writes.size());
    QTest::mouseClick(c.getButton(page.get()), Qt::LeftButton);
    if (c.type)
        c.type(page.get());

    // The unit answers one datagram with another command: nothing after it goes.
    device.replyOnce(c.writes[std::size_t(c.failAt)], QByteArray("G\x00\x00\x00", 4));
    device.clearRequests();
    reports.rows.clear();
    QTest::mouseClick(c.setButton(page.get()), Qt::LeftButton);
    EXPECT_EQ(boxes.count(), 0) << boxes.lastText().toStdString();
    EXPECT_EQ(writesSent(), firstWrites(c.failAt + 1));
    if (c.checkKept)
        c.checkKept(page.get(), c.failAt);
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    const QString row = reports.rows.front();
    EXPECT_TRUE(row.contains(QStringLiteral("not echoed"))) << row.toStdString();
    EXPECT_EQ(row.contains(QStringLiteral("nothing written")), c.failAt == 0) << row.toStdString();
    EXPECT_EQ(row.contains(QStringLiteral("not sent: ")), c.failAt + 1 < count) << row.toStdString();

    // Every datagram answered: the whole write goes, nothing is told.
    device.clearRequests();
    reports.rows.clear();
    QTest::mouseClick(c.setButton(page.get()), Qt::LeftButton);
    EXPECT_EQ(writesSent(), firstWrites(count));
    if (c.checkKept)
        c.checkKept(page.get(), count);
    EXPECT_TRUE(reports.rows.isEmpty()) << reports.rows.join(QLatin1Char('\n')).toStdString();
}

// The writes that run as jobs: each datagram waits for its answer, so the unit silent to a later one
// brings up the progress form; Cancel sends nothing more and is told once, naming the unit and what
// it may hold.
TEST(QamMultiDatagramWriteJob, ASilentDatagramIsAJobThatCancelEnds)
{
    SetLanguage(kLanguageEnglish);
    for (const QamMultiWriteCase &c : kQamMultiWriteCases) {
        const QByteArray name(c.name);
        if (name != "qam_input_rows" && name != "qam_mux_parameters")
            continue;
        SCOPED_TRACE(c.name);
        FakeDevice device;
        device.onPrefix(QByteArray(), [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; });
        const std::unique_ptr<QWidget> page = c.make(device);
        page->show();
        QTest::mouseClick(c.getButton(page.get()), Qt::LeftButton);
        device.clearRequests();
        ReportRecorder reports;
        JobCancelled seen;
        {
            // Cancel only once the unit holds its answer to the datagram that fails: a loaded
            // machine may show the form before the write got there.
            HeldSilence held(device, c.writes[std::size_t(c.failAt)]);
            seen = PressAndCancelTheJob(
                device, [&] { QTest::mouseClick(c.setButton(page.get()), Qt::LeftButton); }, {},
                [&held] { return held.holding(); });
        }
        ASSERT_TRUE(seen.formUp) << "no progress form";
        EXPECT_FALSE(device.waitForRequests(seen.sentAtCancel + 1, 300)) << "nothing more after the Cancel";
        std::vector<QByteArray> sent;
        for (const QByteArray &request : device.requests())
            for (const QByteArray &head : c.writes)
                if (request.startsWith(head)) {
                    sent.push_back(head);
                    break;
                }
        EXPECT_EQ(sent, std::vector<QByteArray>(c.writes.begin(), c.writes.begin() + c.failAt + 1));
        ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; the unit may hold part of the")))
            << reports.rows[0].toStdString();
        EXPECT_TRUE(reports.rows[0].contains(device.ip())) << reports.rows[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(QamPages, QamMultiDatagramWrite, ::testing::ValuesIn(kQamMultiWriteCases),
                         [](const ::testing::TestParamInfo<QamMultiWriteCase> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace orvik::test
