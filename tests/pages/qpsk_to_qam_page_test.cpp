#include "pages/qpsk_to_qam_page.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <functional>

namespace orvik::test {
namespace {

using pages::TQpskToQamPage;

const QByteArray kQamParamsRequest("\x47\x42\x01", 3);
const QByteArray kQamListRequest("\x47\x42\x06", 3);
const QByteArray kQamParseRequest("\x47\x42\x05", 3);
const QByteArray kQamSelectionRequest("\x47\x42\x07", 3);

// A program record: number, PCR, PMT, stream types and PIDs, name.
QByteArray qamRecord(int number, std::initializer_list<int> types, const QByteArray &name)
{
    BlockImage record(46);
    record.put(0, 2, number).put(2, 2, 0x100 + number).put(4, 2, 0x20 + number);
    int s = 0;
    for (int type : types) {
        record.put(6 + s, 1, type).put(14 + 2 * s, 2, 0xE000 | (0x200 + 16 * number + s));
        ++s;
    }
    QByteArray bytes = record.bytes();
    bytes.replace(30, name.size(), name);
    return bytes;
}

// The records split over `datagrams` list datagrams, each with its 6-byte head (byte 5: the count).
// The datagrams of a list reply; each echoes the request (the list 0x06, the parse 0x05).
std::vector<QByteArray> qamList(const QByteArray &records, int datagrams, const QByteArray &request = kQamListRequest)
{
    std::vector<QByteArray> out;
    const qsizetype chunk = (records.size() + datagrams - 1) / datagrams;
    for (int i = 0; i < datagrams; ++i)
        out.push_back(request + QByteArray(2, '\0') + char(datagrams) + records.mid(i * chunk, chunk));
    return out;
}

QByteArray qamRecords(int count)
{
    QByteArray records;
    for (int j = 0; j < count; ++j)
        records += qamRecord(j + 1, {2, 3, 0, 4}, "Program " + QByteArray::number(j + 1));
    return records;
}

QByteArray qamParamsReply()
{
    return BlockImage(19).put(0, 1, 0x47).put(1, 1, 0x42).put(2, 1, 0x01).put(3, 4, 47425).put(7, 2, 6875)
        .put(9, 2, 1200).put(11, 2, 27500).put(13, 1, 0xA5).put(14, 1, 35).put(15, 1, 2).put(16, 1, 1)
        .put(17, 1, 1).put(18, 1, 0x5A).bytes();
}

class QpskToQamPageTest : public ::testing::Test {
protected:
    QpskToQamPageTest() : host(device), page(host) { host.online = true; }

    void answerAll(int programs, int datagrams)
    {
        device.replyMany(kQamListRequest, qamList(qamRecords(programs), datagrams));
        device.reply(kQamParamsRequest, qamParamsReply());
        QByteArray selection("\x47\x42\x07", 3);
        selection += QByteArray(32, 0);
        selection[3 + 1] = 1; // program 1 (0-based) goes out
        device.reply(kQamSelectionRequest, selection);
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    TQpskToQamPage page;
};

TEST_F(QpskToQamPageTest, RefreshListsProgramsShowsParametersAndChecksTheSelection)
{
    answerAll(15, 3); // three datagrams, 690 bytes of records
    page.RefreshQpskToQamTab();
    EXPECT_EQ(page.ProgramCount(), 15);
    ASSERT_EQ(page.Root()->childCount(), 15);
    EXPECT_EQ(host.versionReads, 1);

    QTreeWidgetItem *first = page.Root()->child(0);
    EXPECT_EQ(first->text(0).left(17), QStringLiteral("Prg Name  Program"));
    QStringList rows;
    for (int i = 0; i < first->childCount(); ++i)
        rows << first->child(i)->text(0);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Prg Number  0001"), QStringLiteral("PMT PID 0x0021"),
                                 QStringLiteral("PCR PID 0x0101"), QStringLiteral("VID PID 0x0210"),
                                 QStringLiteral("AUD PID 0x0211")}));
    EXPECT_EQ(page.Root()->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(page.Root()->child(2)->checkState(0), Qt::Unchecked);

    struct Shown { int edit; const char *text; };
    for (const Shown s : {Shown{83, "1200"}, Shown{84, "27500"}, Shown{85, "474.25"}, Shown{86, "6.875"},
                          Shown{87, "3.5"}})
        EXPECT_EQ(page.Edits[std::size_t(s.edit - 83)]->text(), QLatin1String(s.text)) << s.edit;
    EXPECT_EQ(page.ComboBox13->currentText(), QStringLiteral("64QAM"));
    EXPECT_EQ(page.ComboBox14->currentText(), QStringLiteral("Tuner Mode"));
    EXPECT_TRUE(page.RadioButton65->isChecked());
}

TEST_F(QpskToQamPageTest, ConfirmSendsTheParametersAsReadThenTheSelection)
{
    answerAll(15, 3);
    page.RefreshQpskToQamTab();
    page.Root()->child(3)->setCheckState(0, Qt::Checked);
    device.clearRequests();
    page.BitBtn40->click();
    ASSERT_TRUE(device.waitForRequests(2));
    // Unedited, the block goes back as read (the output frequency keeps its hundredths).
    QByteArray params = qamParamsReply();
    params[2] = 0x02;
    EXPECT_EQ(device.requests()[0], params) << FirstDifference(device.requests()[0], params);
    const QByteArray selection = device.requests()[1];
    ASSERT_EQ(selection.size(), 35);
    EXPECT_EQ(selection.left(3), QByteArray("\x47\x42\x08", 3));
    EXPECT_EQ(selection[4], 1);
    EXPECT_EQ(selection[6], 1);
    EXPECT_FALSE(page.BitBtn40->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.requestCount() >= 3; }, 10000));
    EXPECT_EQ(device.requests()[2], kQamSelectionRequest);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn40->isEnabled(); }, 10000));

    // Typed values are converted exactly; finer digits than the unit are refused, nothing sent.
    page.Edits[2]->setText(QStringLiteral("858.5"));
    page.Edits[3]->setText(QStringLiteral("6.9"));
    device.clearRequests();
    page.BitBtn40Click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.requests()[0].mid(3, 6), BlockImage(6).put(0, 4, 85850).put(4, 2, 6900).bytes());
    // The parameters, the selection and, a second later, the selection read back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn40->isEnabled() && device.requestCount() >= 3; }, 10000));
    page.Edits[2]->setText(QStringLiteral("48.505"));
    device.clearRequests();
    messages.clear();
    page.BitBtn40Click();
    QTest::qWait(50);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(device.requestCount(), 0u);
}

// What the operator did not touch goes back as read: a tuner frequency past its edit's range, modes
// no list item stands for, a reverse byte of 5 shown as "No". Only what the operator changed goes over it.
TEST_F(QpskToQamPageTest, ValuesNotTouchedGoBackAsReadInTheirRangeOrNot)
{
    QByteArray read = qamParamsReply();
    read[9] = char(0xB8); // tuner frequency 3000 MHz, past 2150
    read[10] = char(0x0B);
    read[15] = 9; // QAM mode past the five items
    read[16] = 5; // reverse: only 1 shows "Yes"
    read[17] = 7; // input mode past the two items
    answerAll(3, 1);
    device.reply(kQamParamsRequest, read); // the last rule answers
    page.RefreshQpskToQamTab();
    ASSERT_EQ(page.ComboBox13->currentIndex(), -1);
    EXPECT_EQ(page.ComboBox13->placeholderText(), UnlistedValueText(9)) << "the mode read is told";
    EXPECT_EQ(page.ComboBox14->placeholderText(), UnlistedValueText(7));
    ASSERT_TRUE(page.RadioButton66->isChecked());

    QByteArray wanted = read;
    wanted[2] = 0x02;
    device.clearRequests();
    page.BitBtn40Click();
    ASSERT_TRUE(device.waitForRequests(1)) << messages.lastText().toStdString();
    EXPECT_EQ(device.requests()[0], wanted) << FirstDifference(device.requests()[0], wanted);
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn40->isEnabled() && device.requestCount() >= 3; }, 10000));

    page.RadioButton65->setChecked(true);
    page.ComboBox13->setCurrentIndex(1);
    EXPECT_TRUE(page.ComboBox13->placeholderText().isEmpty()) << "a pick takes the note away";
    page.Edits[0]->setText(QStringLiteral("1000"));
    wanted[9] = char(0xE8);
    wanted[10] = char(0x03);
    wanted[15] = 1;
    wanted[16] = 1;
    device.clearRequests();
    page.BitBtn40Click();
    ASSERT_TRUE(device.waitForRequests(1)) << messages.lastText().toStdString();
    EXPECT_EQ(device.requests()[0], wanted) << FirstDifference(device.requests()[0], wanted);
    EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return page.BitBtn40->isEnabled() && device.requestCount() >= 3; }, 10000));
}

// Confirm sends the selection only as read with the listed programs from the selected node: after
// a failed selection read, a re-parse or another node it is refused and sends nothing.
TEST_F(QpskToQamPageTest, ConfirmWaitsForTheCurrentSelectionRead)
{
    struct Case {
        const char *name;
        std::function<void()> after; // runs after a good refresh
    };
    const Case cases[] = {
        {"the selection read of a refresh fails",
         [&] {
             device.silence(kQamSelectionRequest);
             page.BitBtn36Click();
         }},
        {"the programs were parsed again",
         [&] {
             device.silence(kQamSelectionRequest);
             device.replyMany(kQamParseRequest, qamList(qamRecords(4), 1, kQamParseRequest));
             page.BitBtn38Click();
         }},
        {"another node was selected", [&] { page.ResetProgramState(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        answerAll(15, 3);
        page.RefreshQpskToQamTab();
        c.after();
        ASSERT_FALSE(page.Edits[0]->text().isEmpty());
        device.clearRequests();
        messages.clear();
        page.BitBtn40Click();
        QTest::qWait(50);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.lastText().contains(QStringLiteral("read the device first"), Qt::CaseInsensitive))
            << messages.lastText().toStdString();
    }
}

TEST_F(QpskToQamPageTest, ExitChecksShowTheirMessages)
{
    struct Case { int edit; const char *text; const char *message; };
    for (const Case c : {Case{86, "6.952", nullptr}, Case{86, "6.953", "Input Value Outof Range Min=0 Max=6.952"},
                         Case{84, "27500", nullptr}, Case{84, "45", "Input Value Outof Range Min=1 Max=45"},
                         Case{83, "949", "Input Value Outof Range Min=950 Max=2150MHz"}, Case{83, "2150", nullptr},
                         Case{85, "870.01", "Input Value Outof Range Min=48 Max=870"}, Case{85, "48", nullptr},
                         Case{87, "16.1", "Input Value Outof Range Min=0,Max=16"}, Case{87, "", nullptr}}) {
        messages.clear();
        QLineEdit *edit = page.Edits[std::size_t(c.edit - 83)];
        edit->setText(QLatin1String(c.text));
        emit edit->editingFinished();
        EXPECT_EQ(messages.texts(), c.message ? QStringList{QLatin1String(c.message)} : QStringList()) << c.text;
        EXPECT_EQ(edit->text(), QLatin1String(c.text));
    }
}

TEST_F(QpskToQamPageTest, SilentParameterReadResetsThePageOnceAndStops)
{
    device.replyMany(kQamListRequest, qamList(qamRecords(2), 1));
    page.Edits[0]->setText(QStringLiteral("1000"));
    page.RefreshQpskToQamTab();
    ASSERT_TRUE(device.waitForRequests(2));
    EXPECT_EQ(device.requests(), (std::vector<QByteArray>{kQamListRequest, kQamParamsRequest}));
    EXPECT_TRUE(page.Edits[0]->text().isEmpty());
    EXPECT_EQ(page.Root()->childCount(), 0);
    EXPECT_EQ(page.ComboBox13->currentIndex(), -1);
    EXPECT_EQ(host.versionReads, 0);

    // Offline: the page is emptied and nothing is asked.
    host.online = false;
    device.clearRequests();
    page.RefreshQpskToQamTab();
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
}

TEST_F(QpskToQamPageTest, ConfirmNeedsEveryValueAndParseTellsOfAnEmptyStream)
{
    // Nothing read: refused before any value is looked at.
    page.BitBtn40Click();
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().startsWith(QStringLiteral("Read the device first"))) << messages.lastText().toStdString();
    EXPECT_EQ(device.requestCount(), 0u);

    // Read, then an edit emptied: every value is asked for.
    answerAll(15, 3);
    page.RefreshQpskToQamTab();
    page.Edits[1]->clear();
    device.clearRequests();
    messages.clear();
    page.BitBtn40Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Please Input Value")});
    EXPECT_EQ(device.requestCount(), 0u);

    messages.clear();
    device.reply(kQamParseRequest, QByteArray("\x47\x42\x05\x00\x00\x00", 6));
    page.BitBtn38Click();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("Program is Null")});
    EXPECT_TRUE(page.BitBtn38->isEnabled());
}

// Parse Prg waits up to 10 s for the unit's parse and then reads the selection: a job with the
// progress form, whose Cancel ends it at once: nothing more is asked, the programs listed stay and
// the Cancel is told once.
TEST_F(QpskToQamPageTest, ParseIsAJobThatCancelEnds)
{
    answerAll(15, 3);
    page.RefreshQpskToQamTab();
    ASSERT_EQ(page.Root()->childCount(), 15);

    device.silence(kQamParseRequest);
    device.clearRequests();
    ExpectReadJobCancelled(device, [this] { page.BitBtn38Click(); });
    EXPECT_EQ(device.requests(), std::vector<QByteArray>{kQamParseRequest});
    EXPECT_EQ(page.Root()->childCount(), 15);
    EXPECT_TRUE(page.BitBtn38->isEnabled());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(QpskToQamPageTest, ListsStopAtFortyThreeAndOnlyTheFirstThirtyTwoHaveCheckBoxes)
{
    answerAll(45, 3);
    page.RefreshQpskToQamTab();
    ASSERT_EQ(page.ProgramCount(), 43);
    ASSERT_EQ(page.Root()->childCount(), 43);
    EXPECT_TRUE(page.Root()->child(31)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_FALSE(page.Root()->child(32)->flags() & Qt::ItemIsUserCheckable);
    // A record with stream types 0, 0 shows one stream, as video.
    device.replyMany(kQamParseRequest, qamList(qamRecord(7, {0, 0}, "Solo"), 1, kQamParseRequest));
    page.BitBtn38Click();
    ASSERT_EQ(page.Root()->childCount(), 1);
    ASSERT_EQ(page.Root()->child(0)->childCount(), 4);
    EXPECT_EQ(page.Root()->child(0)->child(3)->text(0), QStringLiteral("VID PID 0x0270"));
}

} // namespace
} // namespace orvik::test
