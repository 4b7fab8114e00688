/*
 * Checks how an output page saves its multiplexer settings to a file and loads them back, against
 * a scripted fake device. A save reads the settings from the bound unit and refuses to write a
 * file if a required read fails. A load checks the file first, then sends bitrate, TS ID, SDT,
 * program selection, program records, output views, PID lists and NIT block in that order, with
 * some lists read back in between. The tests count and compare the recorded datagrams by prefix,
 * and check that a silent unit or a Cancel stops the sequence and is told once.
 */
#include "pages/core/mux_shared_state.h"
#include "pages/mux2_out_page.h"
#include "pages/mux2_table_image.h"
#include "pages/page_test_host.h"
#include "support/exchange_failure_recorder.h"
#include "support/fake_device.h"
#include "support/job_cancel.h"
#include "support/write_job_cancel.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTreeWidget>

#include <gtest/gtest.h>

#include <optional>

namespace orvik::test {
namespace {

// Takes the bytes as integers so that zeros and values above 0x7F can be written plainly; a string
// literal would end at the first zero.
QByteArray mux2CfgBytes(std::initializer_list<int> bytes)
{
    QByteArray out;
    for (int b : bytes)
        out.append(char(b));
    return out;
}

// Keeps the order of sending, so results can be compared by index. A short prefix also matches
// longer commands: 47 08 01 finds requests that go on with 00.
std::vector<QByteArray> mux2CfgWithPrefix(const std::vector<QByteArray> &requests, const QByteArray &prefix)
{
    std::vector<QByteArray> out;
    for (const QByteArray &request : requests)
        if (request.startsWith(prefix))
            out.push_back(request);
    return out;
}

// The page gets a device of its own and a temporary folder that is removed with the fixture, so
// tests share neither recorded requests nor files.
class Mux2OutConfigTest : public ::testing::Test {
protected:
    Mux2OutConfigTest() : host(device), shared(timer, [] { return 2; }), page(host, shared)
    {
        // The pauses are replaced by nothing and the time-outs cut to 300 ms, so tests with a
        // silent unit end quickly.
        page.Pause = [](int) {};
        page.OutputViewTimeoutMs = 300;
        page.SelectionTimeoutMs = 300;
        page.ConfigReplyTimeoutMs = 300;
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("mux.cfg"));
    }

    // A device that answers every read of the save, and every request of the load.
    void scriptDevice(bool listsAndNit) { scriptDevice(device, listsAndNit); }
    // Answers are chosen by the beginning of a request. Without listsAndNit the PID lists and the
    // NIT block get no answer; a save still succeeds then, and the file must not lead to writes of
    // them. The bitrate, TS ID, PID list and NIT writes have no scripted answer either, and a load
    // succeeds without one.
    void scriptDevice(FakeDevice &device, bool listsAndNit)
    {
        // CH1 has conditional access rows and two programs, CH3 one program and no such rows. The
        // difference shows later in the record lengths, 60 bytes against 44.
        Mux2TableImage ch1;
        ch1.echo = mux2CfgBytes({0x47, 0x08, 0x01});
        ch1.withCa = true;
        ch1.caRows = {{0x0B00, 0x0050}, {0x0B01, 0x0051}};
        ch1.entries = {{0x0100, 0x0101, {0x2101, 0x6123}, "One", 1, 0x0001, {{1, 0x0060}, {1, 0x0061}}},
                       {0x0200, 0x0201, {0x2201}, "Two", 0, 0x0002, {{0, 0}, {0, 0}}}};
        Mux2TableImage ch3;
        ch3.echo = mux2CfgBytes({0x47, 0x08, 0x03});
        ch3.entries = {{0x0300, 0x0301, {0x2301}, "Three", 1, 0x0003, {}}};
        for (int c = 1; c <= 8; ++c)
            device.reply(mux2CfgBytes({0x47, 0x08, c}), mux2CfgBytes({0x47, 0x08, c, 0, 0, 0}));
        // Scripted after the general answers for 47 08 and a channel, these give CH1 and CH3 their
        // tables, while the other six channels answer with zeros.
        device.reply(mux2CfgBytes({0x47, 0x08, 0x01, 0x00}), ch1.bytes());
        device.reply(mux2CfgBytes({0x47, 0x08, 0x03, 0x00}), ch3.bytes());
        // 54 Mbit/s, TS id 1000; SDT enabled.
        device.reply(mux2CfgBytes({0x47, 0x01}), mux2CfgBytes({0x47, 0x01, 0x00, 0xD2, 0xF0, 0x03, 0xE8}));
        // The last byte is the SDT flag, 1 for on; the second unit in a later test answers 0.
        device.reply(mux2CfgBytes({0x47, 0x43, 0x10}), mux2CfgBytes({0x47, 0x43, 0x10, 0x00, 0x01}));
        device.reply(mux2CfgBytes({0x47, 0x06}), mux2CfgBytes({0x47, 0x06}));
        device.reply(mux2CfgBytes({0x47, 0x07}), mux2CfgBytes({0x47, 0x07}));
        if (!listsAndNit)
            return;
        // After the echoed channel come a count and that many pairs of PIDs: one row here, 0x0100
        // to 0x0200. A count of 0 is an empty list, which still counts as read.
        device.reply(mux2CfgBytes({0x47, 0x13, 0x01}), mux2CfgBytes({0x47, 0x13, 0x01, 0x01, 0x01, 0x00, 0x02, 0x00}));
        device.reply(mux2CfgBytes({0x47, 0x13, 0x03}), mux2CfgBytes({0x47, 0x13, 0x03, 0x00}));
        for (int c : {2, 4, 5, 6, 7, 8})
            device.reply(mux2CfgBytes({0x47, 0x13, c}), mux2CfgBytes({0x47, 0x13, c, 0x00}));
        // The fourth byte tells the direction: 00 reads the NIT block and 01 writes it, followed
        // by the same 40 bytes.
        device.reply(mux2CfgBytes({0x47, 0x43, 0x11, 0x00}), mux2CfgBytes({0x47, 0x43, 0x11, 0x00}) + QByteArray(40, 'n'));
    }

    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QTimer timer;
    pages::TMuxSharedState shared;
    pages::TMux2OutPage page;
    QTemporaryDir dir;
    QString file;
};

TEST_F(Mux2OutConfigTest, SavedFileLoadsBackIntoTheSameDatagrams)
{
    scriptDevice(true);
    ASSERT_TRUE(page.SaveMuxConfigFile(file));
    EXPECT_EQ(QFile(file).size(), 550248);
    // The lists were read with the PID tab's time-out, one 4-byte request a channel.
    EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x13})).size(), 8u);
    EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x13, 0x01}))[0].size(), 4);

    // Other values are put into the edits first, so 54 and 1000 can come back from the file alone.
    page.Edit18->setText(QStringLiteral("1.000"));
    page.Edit19->setText(QStringLiteral("1"));
    device.clearRequests();
    ASSERT_TRUE(page.LoadMuxConfigFile(file));
    EXPECT_EQ(page.Edit18->text(), QStringLiteral("54"));
    EXPECT_EQ(page.Edit19->text(), QStringLiteral("1000"));
    const auto requests = device.requests();
    // The bitrate goes out in kbit/s, high byte first: 54 Mbit/s is 54000, or 00 D2 F0. The TS ID
    // 1000 is 03 E8 in the same order.
    EXPECT_EQ(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x02})),
              std::vector<QByteArray>{mux2CfgBytes({0x47, 0x02, 0x00, 0xD2, 0xF0})});
    EXPECT_EQ(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x05})),
              std::vector<QByteArray>{mux2CfgBytes({0x47, 0x05, 0x03, 0xE8})});

    const auto tables = mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x06}));
    ASSERT_EQ(tables.size(), 1u);
    // The selection table has 32 bytes for each of eight channels, so CH3 starts at 2 * 32 = 64,
    // after the two command bytes. Program Two is scripted with 0 after its name and leaves its
    // place in CH1 at zero.
    QByteArray table = mux2CfgBytes({0x47, 0x06}) + QByteArray(256, '\0');
    table[2 + 0] = 1;
    table[2 + 64] = 1;
    EXPECT_EQ(tables[0], table);

    const auto records = mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x07}));
    // Records go out for the unselected program Two as well, so CH1 gives two and CH3 one. Bytes 2
    // and 3 hold the channel and the program's number within it, both counted from 1.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].size(), 60);
    EXPECT_EQ(records[0].left(4), mux2CfgBytes({0x47, 0x07, 0x01, 0x01}));
    // The tail after 44 bytes is a tag, the length 14 and two rows of seven bytes. The first row
    // reads 0x0B00, 0x0050, 1 and 0x0060, joining a row of the channel with the program's own
    // pair.
    EXPECT_EQ(records[0].mid(44), mux2CfgBytes({0xCA, 14, 0x0B, 0x00, 0x00, 0x50, 1, 0x00, 0x60, 0x0B, 0x01, 0x00,
                                                 0x51, 1, 0x00, 0x61}));
    EXPECT_EQ(records[1].size(), 60);
    EXPECT_EQ(records[1].left(4), mux2CfgBytes({0x47, 0x07, 0x01, 0x02}));
    EXPECT_EQ(records[2].size(), 44);
    EXPECT_EQ(records[2].left(4), mux2CfgBytes({0x47, 0x07, 0x03, 0x01}));
    // The name is padded with spaces to 15 characters, and the 1 that follows it in the script
    // closes the 16 bytes.
    EXPECT_EQ(records[2].mid(24, 16), QByteArray("Three          \x01", 16));

    const auto pidWrites = mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x12}));
    // A list is written for each of the eight channels, empty ones too. CH1 sends the count 1, its
    // pair and a closing zero; CH3 sends the count 0 and the closing zero.
    ASSERT_EQ(pidWrites.size(), 8u);
    EXPECT_EQ(pidWrites[0], mux2CfgBytes({0x47, 0x12, 0x01, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00}));
    EXPECT_EQ(pidWrites[2], mux2CfgBytes({0x47, 0x12, 0x03, 0x00, 0x00}));
    EXPECT_EQ(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x43, 0x11, 0x01})),
              std::vector<QByteArray>{mux2CfgBytes({0x47, 0x43, 0x11, 0x01}) + QByteArray(40, 'n')});
    // The PID tab shows the device's lists again.
    EXPECT_EQ(page.PidRows(), (std::vector<pages::Mux2PidRow>{{1, 0x0100, 0x0200}}));
}

// A value the save could not read from the selected unit is not saved as the page showed it: no file,
// told why.
TEST_F(Mux2OutConfigTest, ASaveWhoseSettingsReadFailsWritesNoFile)
{
    scriptDevice(false);
    // One request carries both values, so leaving it unanswered makes the message name the bitrate
    // and the TS ID together.
    device.silence(mux2CfgBytes({0x47, 0x01}));
    page.Edit18->setText(QStringLiteral("12.000"));
    page.Edit19->setText(QStringLiteral("7"));
    EXPECT_FALSE(page.SaveMuxConfigFile(file));
    EXPECT_FALSE(QFile::exists(file));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().endsWith(QStringLiteral("Not read: bitrate, TS ID.")))
        << messages.lastText().toStdString();
}

// A Local Save stores what the unit bound answers while it saves: A's file after A's reads, B's own
// after B's; bound to B with one read of the save silent (the bitrate and TS ID, the SDT flag, a
// channel's program list), no file is written for B (nothing of A is saved as B's) and it is told.
TEST_F(Mux2OutConfigTest, LocalSaveStoresNothingOfAUnitReadBefore)
{
    FakeDevice b(QStringLiteral("127.0.0.3"));
    scriptDevice(true);
    // B gets the same script as A and then other settings on top, so the two files can differ only
    // through what each unit answered.
    scriptDevice(b, true);
    // B's own settings: 27 Mbit/s, TS id 2000, SDT off.
    b.reply(mux2CfgBytes({0x47, 0x01}), mux2CfgBytes({0x47, 0x01, 0x00, 0x69, 0x78, 0x07, 0xD0}));
    b.reply(mux2CfgBytes({0x47, 0x43, 0x10}), mux2CfgBytes({0x47, 0x43, 0x10, 0x00, 0x00}));
    // Selects the unit and then drops what the page kept from the last one. No read is made here,
    // because the save does its own.
    const auto bind = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&page);
    };
    const auto saved = [](const QString &path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QString fileA = dir.filePath(QStringLiteral("a.cfg"));
    const QString fileB = dir.filePath(QStringLiteral("b.cfg"));
    bind(device);
    ASSERT_TRUE(page.SaveMuxConfigFile(fileA)) << "no positive control on A";
    bind(b);
    ASSERT_TRUE(page.SaveMuxConfigFile(fileB)) << "no positive control on B";
    EXPECT_NE(saved(fileA), saved(fileB)) << "B's file holds A's settings";

    // One read from each kind that a save cannot do without; in a pass of the loop the unit
    // answers the rest.
    const QByteArray silentReads[] = {mux2CfgBytes({0x47, 0x01}), mux2CfgBytes({0x47, 0x43, 0x10}),
                                      mux2CfgBytes({0x47, 0x08, 0x01, 0x00})};
    for (const QByteArray &silent : silentReads) {
        SCOPED_TRACE(silent.toHex(' ').toStdString());
        QFile::remove(fileB);
        // A is saved again in each pass, so the page has just handled A's values when B fails to
        // answer.
        bind(device);
        ASSERT_TRUE(page.SaveMuxConfigFile(fileA));
        b.silence(silent);
        bind(b);
        messages.clear();
        EXPECT_FALSE(page.SaveMuxConfigFile(fileB));
        EXPECT_FALSE(QFile::exists(fileB));
        EXPECT_GE(messages.count(), 1);
        // Ends this pass's silence and scripts the answers again, so the next pass has a single
        // silent read.
        b.clearScript();
        scriptDevice(b, true);
    }
}

// The file keeps the TS ID's decimal digits as hexadecimal digits: they come back exactly, and a
// value whose digits are past the field (or not decimal) is refused before the first datagram,
// never cut to the edit's five characters.
TEST_F(Mux2OutConfigTest, TheFilesTsIdComesBackExactlyOrIsRefused)
{
    scriptDevice(true);
    ASSERT_TRUE(page.SaveMuxConfigFile(file));
    // Overwrites the four bytes of the TS ID in the saved file, low byte first. The image keeps
    // its length, so a refusal comes from the value and not from the file's size.
    const auto withTsId = [this](std::uint32_t stored) {
        QFile io(file);
        EXPECT_TRUE(io.open(QIODevice::ReadWrite));
        QByteArray image = io.readAll();
        for (int i = 0; i < 4; ++i)
            image[480568 + i] = char((stored >> (8 * i)) & 0xFF);
        io.seek(0);
        io.write(image);
        io.close();
    };
    // 0x65535 stands for decimal 65535 and goes out as FF FF. 0x65536 is one past what two bytes
    // hold, and 0x001F has a digit that is not decimal.
    const struct {
        std::uint32_t stored;
        std::optional<QByteArray> sent; // the TS ID datagram, or nothing sent at all
    } cases[] = {
        {0x65535, mux2CfgBytes({0x47, 0x05, 0xFF, 0xFF})},
        {0x0001, mux2CfgBytes({0x47, 0x05, 0x00, 0x01})},
        {0x65536, std::nullopt},
        {0x123456, std::nullopt}, // once cut to "12345" and sent
        {0x001F, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        withTsId(c.stored);
        device.clearRequests();
        messages.clear();
        // The same file is patched again in each case, and the requests are cleared first, so a
        // count of 0 means that even the bitrate was held back.
        const bool loaded = page.LoadMuxConfigFile(file);
        EXPECT_EQ(loaded, c.sent.has_value());
        if (c.sent) {
            EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x05})), std::vector<QByteArray>{*c.sent});
        } else {
            EXPECT_EQ(device.requestCount(), 0u);
            EXPECT_GE(messages.count(), 1);
        }
    }
}

TEST_F(Mux2OutConfigTest, ListsAndNitNeverReadAreNeverWritten)
{
    // The save succeeds although lists and NIT were not answered. The load must tell an unread
    // list from an empty one: an empty list is written with count 0, while an unread one would
    // wipe the unit's own if it were written.
    scriptDevice(false);
    ASSERT_TRUE(page.SaveMuxConfigFile(file));
    device.clearRequests();
    ASSERT_TRUE(page.LoadMuxConfigFile(file));
    EXPECT_TRUE(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x12})).empty());
    EXPECT_TRUE(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x43, 0x11})).empty());
    EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x07})).size(), 3u);
}

TEST_F(Mux2OutConfigTest, DamagedFilesAreRefusedBeforeAnythingIsSent)
{
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file opens with the right four bytes, so it is taken as the right kind, but its 1004
    // bytes fall far short of 550248 and the user is told so.
    out.write(QByteArray("\x4D\x55\x4C\x0A", 4) + QByteArray(1000, '\0'));
    out.close();
    EXPECT_FALSE(page.LoadMuxConfigFile(file));
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("shorter")));

    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The size is right this time and the opening bytes are wrong, which shows that the kind is
    // judged by content.
    out.write(QByteArray(550248, '\x01'));
    out.close();
    messages.clear();
    EXPECT_FALSE(page.LoadMuxConfigFile(file));
    EXPECT_EQ(messages.count(), 0); // another kind of file: nothing said
    EXPECT_EQ(device.requestCount(), 0u);
}


// The load is one write in turn: a unit that does not answer the SDT setting gets nothing after it,
// the trees stay, and one row (no message box) names what went and what was not sent.
TEST_F(Mux2OutConfigTest, ALoadToASilentOrGarbledDeviceIsToldAndKeepsTheTrees)
{
    scriptDevice(true);
    ASSERT_TRUE(page.SaveMuxConfigFile(file));
    // There must be something in the tree, or the comparison after the failed load would hold for
    // an empty one too.
    ASSERT_GT(page.TreeView3->topLevelItem(0)->child(0)->childCount(), 0);
    const int shown = page.TreeView3->topLevelItem(0)->child(0)->childCount();
    for (const bool garbled : {false, true}) {
        SCOPED_TRACE(garbled ? "garbled" : "silent");
        // Dropping the script leaves the unit silent. In the garbled pass, the letter G is 0x47,
        // the first byte of the commands, so each of them gets two bytes that do not echo it.
        device.clearScript();
        if (garbled)
            device.reply(QByteArray("G"), QByteArray("\x00\x01", 2));
        messages.clear();
        device.clearRequests();
        orvik::test::ExchangeFailureRecorder told;
        EXPECT_FALSE(page.LoadMuxConfigFile(file));
        EXPECT_EQ(page.TreeView3->topLevelItem(0)->child(0)->childCount(), shown) << "the trees stay as they were";
        // Bitrate and TS ID count as written once sent, even without an answer. The SDT setting is
        // the first step whose echo is required, so the load stops there.
        EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x02})).size(), 1u);
        EXPECT_EQ(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x05})).size(), 1u);
        for (const int command : {0x06, 0x07, 0x08, 0x12})
            EXPECT_TRUE(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, command})).empty())
                << "nothing after the unanswered SDT setting is sent";
        EXPECT_EQ(messages.count(), 0) << messages.lastText().toStdString();
        ASSERT_EQ(told.rows.size(), 1u);
        const TExchangeFailure &row = told.rows.front();
        EXPECT_EQ(row.action, QStringLiteral("Local Load"));
        // The kind tells the two passes apart: a wrong answer is reported as not echoed, and no
        // answer as no reply.
        EXPECT_EQ(row.kind, garbled ? ExchangeFailureKind::NotEchoed : ExchangeFailureKind::NoReply);
        EXPECT_TRUE(row.detail.startsWith(QStringLiteral("SDT: "))) << row.detail.toStdString();
        EXPECT_TRUE(row.detail.contains(QStringLiteral("; written: bitrate, TS ID; not sent: program selection, ")))
            << row.detail.toStdString();
        EXPECT_TRUE(row.detail.endsWith(QStringLiteral("output view of CH8, PID list of CH1, PID list of CH2, "
                                                       "PID list of CH3, PID list of CH4, PID list of CH5, "
                                                       "PID list of CH6, PID list of CH7, PID list of CH8, NIT block")))
            << row.detail.toStdString();
    }

    // A unit that takes the settings but not the selection: the row names the settings as written.
    scriptDevice(true);
    // Silenced after the script is set, so SDT is still answered and the load gets one step
    // further than above.
    device.silence(mux2CfgBytes({0x47, 0x06}));
    device.clearRequests();
    orvik::test::ExchangeFailureRecorder told;
    EXPECT_FALSE(page.LoadMuxConfigFile(file));
    EXPECT_TRUE(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x07})).empty());
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_TRUE(told.rows.front().detail.startsWith(
        QStringLiteral("program selection: no reply; written: bitrate, TS ID, SDT; not sent: program record 1 of CH1")))
        << told.rows.front().detail.toStdString();
}

TEST_F(Mux2OutConfigTest, ACancelDuringTheLoadSendsNothingMore)
{
    scriptDevice(true);
    ASSERT_TRUE(page.SaveMuxConfigFile(file));
    device.silence(mux2CfgBytes({0x47, 0x07}));
    // Made a minute long after the save, so that a load ending within ten seconds can be put down
    // to the Cancel and not to the time-out.
    page.ConfigReplyTimeoutMs = 60000;
    device.clearRequests();
    // The watcher cancels once the first record has arrived at the device, while the load waits
    // for an answer that does not come. It captures the fixture, so it is taken out again as soon
    // as the load returns.
    InstallDeviceJobWatcher([this](const TDeviceJobView &view) {
        if (!mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x07})).empty())
            view.cancel();
    });
    QElapsedTimer took;
    took.start();
    orvik::test::ExchangeFailureRecorder told;
    const auto boxesBefore = messages.count();
    EXPECT_FALSE(page.LoadMuxConfigFile(file));
    InstallDeviceJobWatcher({});
    EXPECT_LT(took.elapsed(), 10000) << "the record's minute-long wait ended with the Cancel";
    EXPECT_EQ(messages.count(), boxesBefore) << "the cancel is told by its row alone";
    ASSERT_EQ(told.rows.size(), 1u);
    EXPECT_EQ(told.rows.front().kind, ExchangeFailureKind::Cancelled);
    EXPECT_EQ(told.rows.front().detail, QStringLiteral("cancelled; the unit may hold part of the file"));
    // Waits 300 ms for one more request than so far, which catches a datagram sent late, after the
    // load has returned.
    EXPECT_FALSE(device.waitForRequests(device.requestCount() + 1, 300));
    const auto requests = device.requests();
    // One of the three records went out; the other two and the output views after them did not.
    EXPECT_EQ(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x07})).size(), 1u);
    EXPECT_TRUE(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x08})).empty());
    EXPECT_TRUE(mux2CfgWithPrefix(requests, mux2CfgBytes({0x47, 0x12})).empty());
}

// The reads between the load's writes belong to the load: a Cancel while the unit holds the answer
// to one of them ends the load there, told once as leaving part of the file in the unit, and nothing
// after it is read or written.
TEST_F(Mux2OutConfigTest, ACancelOfAReadBetweenTheWritesEndsTheLoad)
{
    // The load uses this beginning twice, first to send the file's output view of CH1 and later to
    // read that channel back.
    const QByteArray view1 = mux2CfgBytes({0x47, 0x08, 0x01, 0x00});
    // The never column lists what follows the held read. PID list writes are missing from the
    // second row because they go out before the lists are read back.
    const struct {
        const char *name;
        QByteArray held;     // the read whose answer the unit holds
        bool afterTheWrites; // the held read is asked once the file's own output views went
        const char *job;
        std::vector<QByteArray> never;
    } cases[] = {
        {"output views", view1, true, "Reading the output programs",
         {mux2CfgBytes({0x47, 0x12}), mux2CfgBytes({0x47, 0x13}), mux2CfgBytes({0x47, 0x43, 0x11, 0x01})}},
        {"PID remapping lists", mux2CfgBytes({0x47, 0x13, 0x01}), false, "Reading the PID remapping lists",
         {mux2CfgBytes({0x47, 0x43, 0x11, 0x01})}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        device.clearScript();
        scriptDevice(true);
        ASSERT_TRUE(page.SaveMuxConfigFile(file));
        // The save itself asks for output programs and PID lists; left in the record, those
        // requests would break the checks on what must not be sent.
        device.clearRequests();
        ExchangeFailureRecorder told;
        JobCancelled cancel;
        {
            // Holds back the answer for this inner block alone. In the first case one answer is
            // let through for the write with the same beginning, so the silence falls on the read
            // after it.
            const HeldSilence held(device, c.held);
            if (c.afterTheWrites) // the file's own output view of CH1 is answered as before
                device.onPrefix(view1, [](const QByteArray &request) { return std::vector<FakeDatagram>{{request}}; },
                                true);
            // The Cancel is pressed once the unit is really holding the request, so it meets the
            // load inside the named read and not before it.
            cancel = PressAndCancelTheJob(device, [&] { EXPECT_FALSE(page.LoadMuxConfigFile(file)); },
                                          QString::fromLatin1(c.job), [&held] { return held.holding(); });
        }
        // Although a read was cancelled, the row must speak of a partly loaded unit, because the
        // records had already been written.
        ExpectCancelToldOnce(cancel, device, told.rows, QStringLiteral("cancelled; the unit may hold part of the file"));
        ASSERT_FALSE(mux2CfgWithPrefix(device.requests(), mux2CfgBytes({0x47, 0x07})).empty()) << "the records went";
        for (const QByteArray &never : c.never)
            EXPECT_TRUE(mux2CfgWithPrefix(device.requests(), never).empty()) << never.toHex(' ').toStdString();
    }
}

} // namespace
} // namespace orvik::test
