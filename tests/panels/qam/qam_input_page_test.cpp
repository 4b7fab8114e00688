#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_input_page.h"
#include "panels/panel_fixture.h"
#include "panels/qam/qam_test_support.h"
#include "shell/core/byte_compare.h"
#include "support/fake_device.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QFocusEvent>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace orvik;
using orvik::test::FakeDevice;
using orvik::test::QamWords;
using orvik::test::SameBytes;

namespace {

QByteArray QamInputHeader(int type, int command, int card, int input = -1)
{
    QByteArray h;
    for (int b : {0x47, type, command, card})
        h.append(char(b));
    if (input >= 0)
        h.append(char(input));
    return h;
}

class QamInputPage : public testing::Test
{
protected:
    void make(int type)
    {
        SetLanguage(kLanguageEnglish);
        page = std::make_unique<TQamInputPage>(nullptr, QamInputPageProfile(type));
        page->SetCard(2, {[this] { return device.ip(); }, [this] { return int(device.port()); }});
        page->InitUI();
        page->EnsureRows();
        type_ = type;
    }
    void answerInput(int input, const QByteArray &block)
    {
        const QByteArray get = QamInputHeader(type_, 0x03, 2, input);
        device.reply(get, get + block);
    }
    void answerEverySet()
    {
        device.onPrefix(QamInputHeader(type_, 0x04, 2), [](const QByteArray &request) {
            return std::vector<test::FakeDatagram>{test::FakeDatagram(request.left(5))};
        });
    }
    const TQamInputRow &row(int input) { return page->row(input - 1); }

    // One status read, waited for: it runs off the GUI thread.
    void refreshStatus()
    {
        page->RefreshStatus();
        ASSERT_TRUE(page->statusBusy());
        ASSERT_TRUE(QTest::qWaitFor([this] { return !page->statusBusy(); }, 5000));
    }

    FakeDevice device;
    MessageBoxRecorder boxes;
    std::unique_ptr<TQamInputPage> page;
    int type_ = 0x91;
};

// The device's block of input n: port 1000 + n, 224.1.1.n, multicast, anti-jitter off, 38.5 Mbit/s.
QByteArray InputBlock(int n, quint32 multicast = 1, quint32 mode = 1)
{
    return QamWords({1000u + n, 0xE0010100u + n, multicast, mode, 38500});
}

// Get stops at the first input that fails: no reply (after one time-out) or a reply short of the
// block; that input and the later ones keep what they show, and Set says why it writes nothing
// instead of asking for the empty rows.
TEST_F(QamInputPage, GetStopsAtTheFirstInputThatFails)
{
    struct Case {
        const char *name;
        int lastAnswered;
        QByteArray failing; // the reply to the next input (null: silence)
    };
    const Case cases[] = {
        {"silent after input 5", 5, {}},
        {"a reply of 24 bytes at input 3", 2, QamInputHeader(0x91, 0x03, 2, 3) + InputBlock(3).left(19)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        make(0x91);
        for (int n = 1; n <= c.lastAnswered; ++n)
            answerInput(n, InputBlock(n));
        if (!c.failing.isNull())
            device.reply(QamInputHeader(0x91, 0x03, 2, c.lastAnswered + 1), c.failing);
        QTest::mouseClick(page->btnGet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), size_t(c.lastAnswered + 1));
        for (int n = 1; n <= 12; ++n) {
            const bool filled = n <= c.lastAnswered;
            EXPECT_EQ(row(n).port->text(), filled ? QString::number(1000 + n) : QString()) << n;
            EXPECT_EQ(row(n).bitrate->text(), filled ? QStringLiteral("38.5") : QString()) << n;
            EXPECT_EQ(row(n).ip->GetIP(), filled ? 0xE0010100u + n : 0u) << n;
        }
        device.clearScript();
        device.clearRequests();
        boxes.clear();
        answerEverySet();
        QTest::mouseClick(page->btnSet, Qt::LeftButton);
        EXPECT_EQ(device.requestCount(), 0u);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first: Input "))) << boxes.lastText().toStdString();
        device.clearScript();
    }
}

// Get asks input after input, each waiting for its answer: a job with the progress form, whose
// Cancel ends it at once: nothing more is sent, every row keeps what it showed (the inputs answered
// before the Cancel too) and the Cancel is told once.
TEST_F(QamInputPage, GetIsAJobThatCancelEnds)
{
    make(0x91);
    for (int n = 1; n <= 12; ++n)
        answerInput(n, InputBlock(n));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    ASSERT_EQ(row(12).port->text(), QStringLiteral("1012"));
    // The unit answers each input late, with other values.
    device.clearScript();
    device.onPrefix(QamInputHeader(0x91, 0x03, 2), [](const QByteArray &request) {
        const int n = std::uint8_t(request[4]);
        return std::vector<test::FakeDatagram>{test::FakeDatagram(request.left(5) + InputBlock(n + 100), 150)};
    });
    device.clearRequests();
    test::ReportRecorder reports;
    std::size_t sentAtCancel = 0;
    bool formUp = false;
    const DeviceJobWatcher previous = InstallDeviceJobWatcher([&](const TDeviceJobView &view) {
        if (formUp || !view.form->isVisible())
            return;
        formUp = true;
        sentAtCancel = device.requests().size();
        QTest::mouseClick(view.cancelButton, Qt::LeftButton);
    });
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    InstallDeviceJobWatcher(previous);
    ASSERT_TRUE(formUp);
    EXPECT_LE(device.requests().size(), sentAtCancel + 1) << "nothing more after the Cancel";
    EXPECT_LT(device.requests().size(), 12u);
    for (int n = 1; n <= 12; ++n)
        EXPECT_EQ(row(n).port->text(), QString::number(1000 + n)) << n << " keeps what it showed";
    ASSERT_EQ(reports.rows.size(), 1) << reports.rows.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(reports.rows[0].contains(QStringLiteral("cancelled; nothing was changed"))) << reports.rows[0].toStdString();
}

// Bound to another device, the rows show the not-read state and Set waits for a Get of that device.
TEST_F(QamInputPage, RebindingForgetsTheRowsRead)
{
    make(0x91);
    for (int n = 1; n <= 12; ++n)
        answerInput(n, InputBlock(n));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    ForgetKeptState(page.get());
    EXPECT_EQ(row(1).port->text(), QStringLiteral("0"));
    EXPECT_EQ(row(1).ip->GetIP(), 0u);
    device.clearRequests();
    answerEverySet();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.lastText().startsWith(QStringLiteral("Read the device first"))) << boxes.lastText().toStdString();

    make(0x4F); // status rows only: nothing of them is written, nothing to forget
    ForgetKeptState(page.get());
    EXPECT_EQ(row(1).port, nullptr);
}

// The multicast box frees the address edit; "Disable" (no anti-jitter) frees the bitrate.
TEST_F(QamInputPage, MulticastAndModeDecideWhatCanBeEdited)
{
    make(0x91);
    struct Case {
        quint32 multicast, mode;
        bool checked;
        const char *modeText;
        bool bitrateEnabled;
    };
    const Case cases[] = {
        {2, 7, false, "", false}, // a mode no row holds: no row, and the bitrate stays greyed
        {0, 0, false, "Enable", false},
        {1, 1, true, "Disable", true},
    };
    for (const Case &c : cases) {
        answerInput(1, InputBlock(1, c.multicast, c.mode));
        QTest::mouseClick(page->btnGet, Qt::LeftButton);
        EXPECT_EQ(row(1).multicast->isChecked(), c.checked) << c.multicast;
        EXPECT_EQ(row(1).ip->isEnabled(), c.checked) << c.multicast;
        EXPECT_EQ(row(1).ip->GetIP(), 0xE0010101u); // shown, greyed or not
        EXPECT_EQ(row(1).mode->currentText(), QLatin1String(c.modeText));
        EXPECT_EQ(row(1).bitrate->isEnabled(), c.bitrateEnabled);
        EXPECT_EQ(row(1).bitrateUnit->isEnabled(), c.bitrateEnabled);
        device.clearScript();
    }
    // The operator's own clicks do the same.
    row(1).multicast->click();
    EXPECT_TRUE(row(1).ip->isEnabled() == row(1).multicast->isChecked());
    row(1).mode->setCurrentIndex(0);
    EXPECT_FALSE(row(1).bitrate->isEnabled());
}

TEST_F(QamInputPage, LeavingAPortEditClampsIt)
{
    make(0x91);
    for (const auto &[typed, shown] : {std::pair{"70000", "65535"}, std::pair{"abc", "0"}}) {
        row(4).port->setText(QLatin1String(typed));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(row(4).port, &out);
        EXPECT_EQ(row(4).port->text(), QLatin1String(shown));
    }
}

// Set converts every row before its first datagram; the bitrate is converted exactly, finer digits
// dropped, and a value past its word is refused.
TEST_F(QamInputPage, SetConvertsEveryRowFirst)
{
    make(0x91);
    for (int n = 1; n <= 12; ++n)
        answerInput(n, InputBlock(n));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    device.clearScript();
    answerEverySet();

    struct Case {
        const char *bitrate;
        const char *message; // nullptr: sent
        quint32 units;
    };
    const Case cases[] = {
        {"38.5", nullptr, 38500},
        {"0.0019", nullptr, 1},
        {"1e3", nullptr, 1000000},
        {"abc", "Input bitrate set (IN03): 'abc' is not a valid floating point value", 0},
        {"5000000", "Input bitrate set (IN03): ", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bitrate);
        device.clearRequests();
        boxes.clear();
        row(3).bitrate->setText(QLatin1String(c.bitrate));
        QTest::mouseClick(page->btnSet, Qt::LeftButton);
        if (c.message) {
            EXPECT_EQ(device.requestCount(), 0u);
            ASSERT_EQ(boxes.count(), 1);
            EXPECT_TRUE(boxes.lastText().startsWith(QLatin1String(c.message))) << boxes.lastText().toStdString();
            continue;
        }
        EXPECT_EQ(boxes.count(), 0);
        const auto sent = device.requests();
        ASSERT_EQ(sent.size(), 12u);
        EXPECT_TRUE(SameBytes(sent[2], QamInputHeader(0x91, 0x04, 2, 3)
                                           + QamWords({1003, 0xE0010103, 1, 1, c.units})));
    }
}

// 0x86 writes its 16-byte blocks twice, inputs 1..14 and again.
TEST_F(QamInputPage, Type86WritesEveryInputTwice)
{
    make(0x86);
    for (int n = 1; n <= 14; ++n)
        answerInput(n, QamWords({0, 0, 0, 0}));
    QTest::mouseClick(page->btnGet, Qt::LeftButton);
    device.clearScript();
    device.clearRequests();
    for (int n = 1; n <= 14; ++n)
        row(n).port->setText(QString::number(2000 + n));
    answerEverySet();
    QTest::mouseClick(page->btnSet, Qt::LeftButton);
    const auto sent = device.requests();
    ASSERT_EQ(sent.size(), 28u);
    EXPECT_TRUE(SameBytes(sent[0], QamInputHeader(0x86, 0x04, 2, 1) + QamWords({2001, 0, 0, 0})));
    EXPECT_TRUE(SameBytes(sent[14], sent[0]));
    EXPECT_TRUE(SameBytes(sent[27], QamInputHeader(0x86, 0x04, 2, 14) + QamWords({2014, 0, 0, 0})));
}

TEST_F(QamInputPage, StatusFillsTheRowsTheReplyCarried)
{
    make(0x91);
    const QByteArray first = QamWords({1, 0, 1, 8192, 1234, 38500, 1500});
    const QByteArray second = QamWords({0, 1, 0, 20000, 0, 0, 0});
    const QByteArray status = QamInputHeader(0x91, 0x05, 2);
    // Two records and part of a third.
    device.reply(status, status + first + second + QByteArray(10, '\x01'));
    refreshStatus();
    EXPECT_TRUE(SameBytes(device.lastRequest(), status));
    EXPECT_EQ(row(1).ipLock->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(row(1).tsLock->brushColor(), LampQColor(LampColour::Silver));
    EXPECT_EQ(row(1).overflow->brushColor(), LampQColor(LampColour::Red));
    EXPECT_EQ(row(1).buffer->value(), 8192);
    EXPECT_EQ(row(1).totalRate->text(), QStringLiteral("38.50"));
    EXPECT_EQ(row(1).validRate->text(), QStringLiteral(" 1.23"));
    EXPECT_EQ(row(1).jitter->text(), QStringLiteral(" 1.500ms"));
    EXPECT_EQ(row(2).buffer->value(), 16384);
    EXPECT_EQ(row(2).tsLock->brushColor(), LampQColor(LampColour::Green));
    EXPECT_EQ(row(3).totalRate->text(), QStringLiteral("0"));

    // A reply of only the echoed header changes nothing.
    device.reply(status, status);
    refreshStatus();
    EXPECT_EQ(row(1).totalRate->text(), QStringLiteral("38.50"));
}

// 0x4D shows only the TS lock and the rates of its 8 inputs, and never writes them.
TEST_F(QamInputPage, Type4DIsAStatusView)
{
    make(0x4D);
    ASSERT_EQ(page->rowCount(), 8);
    EXPECT_TRUE(row(1).port->isHidden());
    EXPECT_TRUE(row(1).ipLock->isHidden());
    EXPECT_TRUE(row(1).jitter->isHidden());
    EXPECT_FALSE(row(1).tsLock->isHidden());
    EXPECT_FALSE(row(1).totalRate->isHidden());
    EXPECT_TRUE(page->btnSet->isHidden());
    page->btnSet->click();
    EXPECT_EQ(device.requestCount(), 0u);
    EXPECT_NE(DeclaredRoleOf(page->btnSet), DeviceButtonRole::Writes) << "the hidden Set writes nothing";
    answerInput(1, InputBlock(1));
    page->btnGet->click(); // the card page still reads into the hidden controls
    EXPECT_EQ(row(1).port->text(), QStringLiteral("1001"));
}

// 0x4F: 256 status rows, read 16 records at a time.
TEST_F(QamInputPage, Type4FReadsItsStatusInBlocks)
{
    make(0x4F);
    ASSERT_EQ(page->rowCount(), 256);
    EXPECT_EQ(row(256).caption->text(), QStringLiteral("IN256"));
    EXPECT_EQ(row(1).port, nullptr);
    device.onPrefix(QByteArray("\x47\x4F\x2D\x02", 4), [](const QByteArray &request) {
        QByteArray records;
        for (int i = 0; i < 16; ++i)
            records += QamWords({0, 1, 0, 0, 0, quint32(quint8(request[4])) * 1000 + quint32(i) * 1000, 0});
        return std::vector<test::FakeDatagram>{test::FakeDatagram(request + records)};
    });
    refreshStatus();
    EXPECT_EQ(device.requestCount(), 16u);
    EXPECT_EQ(row(1).totalRate->text(), QStringLiteral(" 1.00"));
    EXPECT_EQ(row(256).totalRate->text(), QStringLiteral("256.00"));
    EXPECT_EQ(row(256).tsLock->brushColor(), LampQColor(LampColour::Green));
}

} // namespace
