/*
 * Drives the encoder pages through their named widgets against a fake device and compares the
 * 413-byte settings block byte for byte. A read request is the single byte 1; Confirm sends the
 * whole block with 2 in byte 0. Edits, radios and sliders write into the block held by the pages,
 * so the tests look at the block, at the widgets and at the datagram that leaves. Confirm is
 * refused until a read has succeeded, which is why most tests start with a read. The same block
 * also goes to and from local files.
 */
#include "pages/encoder_4in1_channel.h"
#include "pages/encoder_4in1_pages.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::TEncoder4In1Pages;

// Offsets of the four channel records in the block. Each record is 96 bytes long, so CH2 starts at
// 1 + 96 = 97 and CH4 ends at 384; the fields from 386 on lie outside the records.
constexpr int kEnc4TestRecords[] = {1, 97, 193, 289};

// The defaults as Confirm sends them (program numbers and ids from the edits' start values).
QByteArray encoder4In1DefaultsDatagram()
{
    BlockImage image(413);
    image.put(0, 1, 2);
    for (int n = 0; n < 4; ++n) {
        const int r = kEnc4TestRecords[n];
        // Four consecutive ids per channel: CH1 has 0x20 to 0x23 and CH3 has 0x28 to 0x2B. The
        // range test relies on these when an invalid id falls back to its channel's default.
        for (int p = 0; p < 4; ++p)
            image.put(r + 4 * p, 4, 0x20 + 4 * n + p);
        image.put(r + 16, 4, 0).put(r + 20, 4, 0).put(r + 24, 4, 1).put(r + 28, 4, 44100).put(r + 32, 4, 128);
        image.put(r + 36, 4, 3).put(r + 40, 4, 0).put(r + 44, 4, 6000);
        image.put(r + 48, 1, 88).put(r + 49, 1, 145).put(r + 50, 1, 137).put(r + 51, 1, 0);
        image.put(r + 52, 1, 1).put(r + 53, 1, 1).text(r + 54, {}, 0).text(r + 75, {}, 0);
        image.put(393 + 2 * n, 2, n + 1);
    }
    // Byte 387 is the whole part of the system rate, shown as 27 in Edit21; the fraction at 409 is
    // not written here.
    image.put(386, 1, 1).put(387, 1, 27);
    return image.bytes();
}

// A block as the device sends it: CH2 at 64 kbit/s and mono, CH4 with hue -127, names in CH1.
BlockImage encoder4In1Golden()
{
    BlockImage image(413);
    image.put(0, 1, 1);
    for (int n = 0; n < 4; ++n) {
        const int r = kEnc4TestRecords[n];
        for (int p = 0; p < 4; ++p)
            image.put(r + 4 * p, 4, 0x100 + 0x10 * n + p);
        // Only CH2 gets 3, mono, at r + 20. The pages enable a different set of audio rate buttons
        // for it, so its rate of 64 has to go with that mode.
        image.put(r + 16, 4, 2).put(r + 20, 4, n == 1 ? 3 : 1).put(r + 24, 4, 0).put(r + 28, 4, 48000);
        image.put(r + 32, 4, n == 1 ? 64 : 256).put(r + 36, 4, 2).put(r + 40, 4, 5).put(r + 44, 4, 2500 + n);
        // The last byte is a sign bit and a seven-bit magnitude, not two's complement: 0x81 shows
        // as -1 and CH4's 0xFF as -127.
        image.put(r + 48, 1, 10 + n).put(r + 49, 1, 20 + n).put(r + 50, 1, 30 + n).put(r + 51, 1, n == 3 ? 0xFF : 0x81);
        image.put(r + 52, 1, n % 2).put(r + 53, 1, 1).text(r + 54, "Ch" + QByteArray::number(n + 1), 3);
        image.text(r + 75, "Orvik", 5);
        // The values differ per channel so that a control wired to the wrong channel shows up:
        // CH3's program number is 0x101 * 3 = 0x303, and its byte at 407 is 2.
        image.put(393 + 2 * n, 2, 0x101 * (n + 1)).put(401 + n, 1, n % 2).put(405 + n, 1, n);
    }
    // 388 and 411 carry patterns that no widget check below looks at; they prove that Confirm
    // returns bytes it was given instead of rebuilding the block from the controls.
    image.put(386, 1, 0).put(387, 1, 31).put(388, 1, 0x77).put(389, 2, 0xABCD).put(391, 2, 0x1234);
    image.put(409, 2, 250).put(411, 2, 0x5A5A);
    return image;
}

// Fixture with one unit, a host bound to it and the pages. The host starts offline, so setting the
// defaults sends nothing unless a test sets host.online.
class Encoder4In1PagesTest : public ::testing::Test {
protected:
    Encoder4In1PagesTest() : host(device), pages(host, &owner) {}

    // Finds a widget by object name below owner. With the default type it serves labels and edits
    // alike, whose text is then read through the "text" property.
    template <typename T = QWidget>
    T *control(const char *name) const
    {
        T *found = owner.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QByteArray blockBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(pages.Block().bytes.data()), 413);
    }
    // Returns the datagram one Confirm sends. Earlier requests are cleared first, so the result
    // cannot be an old one; if nothing arrives it is empty and the caller's comparison fails.
    QByteArray confirm()
    {
        device.clearRequests();
        pages.BitBtn2Click();
        return device.waitForRequests(1) ? device.lastRequest() : QByteArray();
    }
    // The factory values shown, then the same values read from the node (Confirm waits for a read).
    void readDefaults()
    {
        pages.Set4In1EncoderDefaults();
        QByteArray block = encoder4In1DefaultsDatagram();
        block[0] = 0x01;
        // The reply is seven bytes longer than the block and is still accepted. It is given once
        // only, so that a reply a test sets later answers the next read.
        device.replyOnce(QByteArray(1, 0x01), block + QByteArray(7, 0x11));
        pages.BitBtn1Click();
        device.clearRequests();
    }
    // Enters a text and leaves the edit. QLineEdit::setText does not emit editingFinished, so the
    // signal is raised by hand; tests that call setText alone check what happens while the edit is
    // still being typed in.
    void type(const char *edit, const QString &text)
    {
        QLineEdit *line = control<QLineEdit>(edit);
        line->setText(text);
        emit line->editingFinished();
    }

    // Members are built in this order: the host needs the device, and the pages need both the host
    // and owner, so pages has to stay last.
    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    QWidget owner;
    TEncoder4In1Pages pages;
};

TEST_F(Encoder4In1PagesTest, DefaultsAloneAreNotSentToANodeNeverRead)
{
    pages.Set4In1EncoderDefaults();
    EXPECT_EQ(device.requestCount(), 0u); // offline: no refresh
    pages.BitBtn2Click();
    // Lets the event loop run before counting, so that a request sent late would still be caught.
    QTest::qWait(50);
    EXPECT_EQ(device.requestCount(), 0u);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("Read the device first"))) << messages.lastText().toStdString();
}

TEST_F(Encoder4In1PagesTest, DefaultsReadBackGoOutByteForByte)
{
    readDefaults();
    const QByteArray sent = confirm();
    EXPECT_EQ(sent, encoder4In1DefaultsDatagram()) << FirstDifference(sent, encoder4In1DefaultsDatagram());
    EXPECT_TRUE(control<QLineEdit>("Edit216")->isEnabled());
    // The defaults are not mono, and 32 kbit/s can only be picked in mono.
    EXPECT_FALSE(control<QRadioButton>("rb4In1Ch1_32Kbps")->isEnabled());
}

TEST_F(Encoder4In1PagesTest, RefreshShowsEveryPageAndConfirmSendsTheBlockBack)
{
    host.online = true;
    device.reply(QByteArray(1, 0x01), encoder4In1Golden().bytes() + QByteArray(7, 0x11));
    pages.Set4In1EncoderDefaults(); // online: its refresh reads the block
    ASSERT_EQ(device.requests().front(), QByteArray(1, 0x01));

    // Ids show in hex and the rates in decimal. Edit219 is CH2's third id, 0x100 + 0x10 + 2 =
    // 0x112; Edit21 joins 31 and 250 thousandths to 31.25; lblCh1VideoPid shows 0x101 as decimal
    // 257.
    struct Shown { const char *name; const char *text; };
    for (const Shown s : {Shown{"Edit21", "31.25"}, Shown{"edtTs_Id", "1234"}, Shown{"edtOriginal_Network_Id", "ABCD"},
                          Shown{"edtCh3Program_Number", "303"}, Shown{"Edit188", "100"}, Shown{"Edit219", "112"},
                          Shown{"Edit290", "130"}, Shown{"Edit187", "2500"}, Shown{"Edit289", "2503"},
                          Shown{"Edit22", "10"}, Shown{"Edit25", "-1"}, Shown{"Edit37", "-127"},
                          Shown{"Edit182", "Ch1"}, Shown{"Edit285", "Orvik"}, Shown{"lblCh1VideoPid", "257"}})
        EXPECT_EQ(control(s.name)->property("text").toString(), QLatin1String(s.text)) << s.name;
    for (const char *checked : {"RadioButton30", "RadioButton36", "RadioButton33", "RadioButton42", "RadioButton45",
                                "RadioButton74", "RadioButton77", "rb4In1Ch1_256Kbps", "rb4In1Ch2_64Kbps",
                                "rb4In1Ch2IP", "rb4In1Ch4IBBP", "RadioButton321"})
        EXPECT_TRUE(control<QRadioButton>(checked)->isChecked()) << checked;
    EXPECT_EQ(control<QSlider>("TrackBar3")->value(), 3);
    EXPECT_EQ(control<QSlider>("TrackBar6")->value(), 3);
    EXPECT_TRUE(control<QRadioButton>("rb4In1Ch2_32Kbps")->isEnabled()); // CH2 is mono
    EXPECT_FALSE(control<QRadioButton>("rb4In1Ch2_384bps")->isEnabled());

    QByteArray expected = encoder4In1Golden().bytes();
    expected[0] = 2;
    const QByteArray sent = confirm();
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
}

TEST_F(Encoder4In1PagesTest, ShortReplyChangesNothing)
{
    readDefaults();
    const QByteArray before = blockBytes();
    // One byte short of the block. The whole reply is dropped, and the earlier read still counts,
    // so Confirm goes on sending the values read before.
    device.reply(QByteArray(1, 0x01), encoder4In1Golden().bytes().left(412));
    pages.BitBtn1Click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(blockBytes(), before);
    EXPECT_EQ(control<QLineEdit>("Edit21")->text(), QStringLiteral("27"));
    EXPECT_EQ(confirm(), encoder4In1DefaultsDatagram());
}

TEST_F(Encoder4In1PagesTest, IdsPastSixteenBitsAreRefusedAndNothingIsSent)
{
    readDefaults();
    for (const char *edit : {"edtTs_Id", "edtOriginal_Network_Id", "edtCh4Program_Number"}) {
        const QString kept = control<QLineEdit>(edit)->text();
        // These edits are read as hex, so five digits make 0x12345 = 74565, past the 65535 a
        // two-byte field holds.
        control<QLineEdit>(edit)->setText(QStringLiteral("12345"));
        messages.clear();
        device.clearRequests();
        pages.BitBtn2Click();
        QTest::qWait(50);
        EXPECT_EQ(messages.count(), 1) << edit;
        EXPECT_EQ(device.requestCount(), 0u) << edit;
        // Put back so that the next round's single message can only come from its own edit.
        control<QLineEdit>(edit)->setText(kept);
    }
    EXPECT_EQ(confirm(), encoder4In1DefaultsDatagram());
}

TEST_F(Encoder4In1PagesTest, ChannelEditsKeepTheirOwnRangesAndDefaults)
{
    readDefaults();
    // CH1: 1FFE is a valid audio PID but not a video PID, which falls back to CH1's video default.
    type("Edit185", QStringLiteral("1FFE"));
    type("Edit184", QStringLiteral("1FFE"));
    QByteArray expected = encoder4In1DefaultsDatagram();
    expected.replace(1 + 8, 4, BlockImage(4).put(0, 4, 0x1FFE).bytes());
    QByteArray sent = confirm();
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
    EXPECT_EQ(control<QLineEdit>("Edit184")->text(), QStringLiteral("21"));

    // CH3: an invalid PID and emptied siblings take CH3's own defaults.
    control<QLineEdit>("Edit254")->setText(QString());
    // Only Edit252 is left, yet the emptied Edit254 is filled too: leaving one id edit checks the
    // channel's others. CH3's defaults are 0x28 + 1 = 0x29 and 0x28 + 3 = 0x2B.
    type("Edit252", QStringLiteral("5"));
    EXPECT_EQ(control<QLineEdit>("Edit254")->text(), QStringLiteral("2b"));
    sent = confirm();
    EXPECT_EQ(sent.mid(193 + 4, 4), BlockImage(4).put(0, 4, 0x29).bytes());
    EXPECT_EQ(sent.mid(193 + 12, 4), BlockImage(4).put(0, 4, 0x2B).bytes());

    // Output rate: 0 or less stores 1 until the edit is left; mono switches the rate radios.
    control<QLineEdit>("Edit221")->setText(QStringLiteral("0"));
    EXPECT_EQ(blockBytes().mid(97 + 44, 4), BlockImage(4).put(0, 4, 1).bytes());
    control<QSlider>("TrackBar6")->setValue(3);
    EXPECT_TRUE(control<QRadioButton>("rb4In1Ch2_32Kbps")->isEnabled());
    EXPECT_FALSE(control<QRadioButton>("rb4In1Ch2_256Kbps")->isEnabled());
    control<QRadioButton>("rb4In1Ch2_32Kbps")->setChecked(true);
    EXPECT_EQ(blockBytes().mid(97 + 32, 4), BlockImage(4).put(0, 4, 32).bytes());
    control<QRadioButton>("rb4In1Ch3IBP")->setChecked(true);
    EXPECT_EQ(pages.Block().bytes[407], 2);

    // Hue: "Illegal Input" for a trailing minus.
    control<QLineEdit>("Edit29")->setText(QStringLiteral("-"));
    EXPECT_EQ(messages.lastText(), QStringLiteral("Illegal Input"));
}

// Offsets written as 97 + x are fields of CH2's record; 402 and 406 are CH2's entries in the
// per-channel arrays at 401 and 405. No read is needed for this, since the controls change the
// block even when Confirm would be refused.
TEST_F(Encoder4In1PagesTest, EachChannelControlWritesItsOwnField)
{
    pages.Set4In1EncoderDefaults();
    struct Change { const char *radio; int offset; int width; int value; };
    for (const Change c : {Change{"RadioButton47", 97 + 16, 4, 2}, Change{"RadioButton50", 97 + 24, 4, 0},
                           Change{"RadioButton134", 97 + 36, 4, 2}, Change{"RadioButton137", 97 + 28, 4, 48000},
                           Change{"rb4In1Ch2_96Kbps", 97 + 32, 4, 96}, Change{"RadioButton382", 97 + 53, 1, 0},
                           Change{"RadioButton34", 97 + 52, 1, 0}, Change{"RadioButton30", 386, 1, 0},
                           Change{"rb4In1Ch2IBBP", 406, 1, 3}}) {
        control<QRadioButton>(c.radio)->setChecked(true);
        EXPECT_EQ(blockBytes().mid(c.offset, c.width), BlockImage(c.width).put(0, c.width, c.value).bytes()) << c.radio;
    }
    // Enabled after a plain read of the defaults, this edit has been emptied and disabled by one
    // of the choices made in the loop.
    EXPECT_TRUE(control<QLineEdit>("Edit216")->text().isEmpty());
    EXPECT_FALSE(control<QLineEdit>("Edit216")->isEnabled());
    control(("rg4In1Ch2EncoderBitrateCtrlMode"))->findChildren<QRadioButton *>().at(1)->setChecked(true);
    EXPECT_EQ(pages.Block().bytes[402], 1);
    control<QSlider>("TrackBar5")->setValue(4);
    // Slider position and stored value differ here: position 4 is stored as 6. The first byte of
    // the four-byte field is enough to check, as the low byte comes first.
    EXPECT_EQ(pages.Block().bytes[97 + 40], 6);
    control<QScrollBar>("ScrollBar17")->setValue(200);
    EXPECT_EQ(pages.Block().bytes[97 + 50], 200);
    type("Edit29", QStringLiteral("-127"));
    EXPECT_EQ(pages.Block().bytes[97 + 51], 0xFF);
    // Nothing of CH1 moved.
    EXPECT_EQ(blockBytes().mid(1, 96), encoder4In1DefaultsDatagram().mid(1, 96));
}

TEST_F(Encoder4In1PagesTest, SystemRateIsSplitExactlyAndShownAsStored)
{
    struct Case { const char *typed; int whole; int fraction; const char *shown; };
    // The cases build on each other. 27.9996 rounds to 28.000, so the carry must reach the whole
    // part and leave fraction 0; -3 is then rejected and the 28 from the case before stays.
    for (const Case c : {Case{"27.5", 27, 500, "27.5"}, Case{"27.9996", 28, 0, "28"}, Case{"-3", 28, 0, "28"}}) {
        type("Edit21", QLatin1String(c.typed));
        EXPECT_EQ(pages.Block().bytes[387], c.whole) << c.typed;
        EXPECT_EQ(blockBytes().mid(409, 2), BlockImage(2).put(0, 2, c.fraction).bytes()) << c.typed;
        EXPECT_EQ(control<QLineEdit>("Edit21")->text(), QLatin1String(c.shown)) << c.typed;
    }
    messages.clear();
    // The whole part is stored in one byte, so 300 cannot fit; the operator is told and 28
    // remains.
    type("Edit21", QStringLiteral("300"));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(pages.Block().bytes[387], 28);
}

TEST_F(Encoder4In1PagesTest, LocalFilesRoundTripAndRefuseSingleChannelFiles)
{
    const QString file = QDir(testRoot()).filePath(QStringLiteral("encoder-4in1.bin"));
    device.reply(QByteArray(1, 0x01), encoder4In1Golden().bytes());
    pages.BitBtn1Click();
    ASSERT_TRUE(pages.SaveEncoder4In1File(file));
    // Overwrites the block with the defaults, so that the values sent after loading can only have
    // come from the file. Loading sends the block at once, without a Confirm.
    pages.Set4In1EncoderDefaults();
    device.clearRequests();
    ASSERT_TRUE(pages.LoadEncoder4In1File(file));
    QByteArray expected = encoder4In1Golden().bytes();
    expected[0] = 2;
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest(), expected) << FirstDifference(device.lastRequest(), expected);

    QFile single(file);
    ASSERT_TRUE(single.open(QIODevice::WriteOnly));
    // Opening with WriteOnly truncates the file, leaving exactly 113 bytes, far short of 413. The
    // load must fail before it touches the block or sends anything.
    single.write(QByteArray(1, 1) + QByteArray(112, 0));
    single.close();
    const QByteArray before = blockBytes();
    device.clearRequests();
    messages.clear();
    EXPECT_FALSE(pages.LoadEncoder4In1File(file));
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(blockBytes(), before);
    EXPECT_EQ(device.requestCount(), 0u);
}

// A value read that no radio button holds: after A's read showed its button, B's read checks no
// button of the group (A's choice would otherwise stand for B's setting), the box tells B's value,
// and Confirm sends it as read. A slider cannot show no position: its box tells the value.
TEST_F(Encoder4In1PagesTest, ARadioValueNoButtonHoldsShowsNoButtonAndGoesBackAsRead)
{
    FakeDevice b(QStringLiteral("127.0.0.3"));
    BlockImage ofB = encoder4In1Golden();
    // Later puts replace the golden values at the same offsets: 22050, 200 and 9 match no button
    // or slider position.
    ofB.put(1 + 28, 4, 22050).put(97 + 32, 4, 200).put(97 + 20, 4, 9); // CH1 sampling, CH2 audio rate, CH2 ES mode
    device.reply(QByteArray(1, 0x01), encoder4In1Golden().bytes());
    b.reply(QByteArray(1, 0x01), ofB.bytes());
    struct Group { const char *button; const char *note; };
    const Group groups[] = {{"RadioButton77", "22050: not one of this list's values"},
                            {"rb4In1Ch2_64Kbps", "200: not one of this list's values"}};

    pages.BitBtn1Click();
    for (const Group &g : groups)
        ASSERT_TRUE(control<QRadioButton>(g.button)->isChecked()) << g.button << ": no positive control on A";
    host.select(b);
    ForgetKeptState(&owner);
    pages.BitBtn1Click();
    for (const Group &g : groups) {
        QWidget *box = control<QRadioButton>(g.button)->parentWidget();
        // Qt ignores setChecked(false) on the checked button of an exclusive group, so showing no
        // choice takes more than unchecking A's button.
        for (const QRadioButton *button : box->findChildren<QRadioButton *>())
            EXPECT_FALSE(button->isChecked()) << button->objectName().toStdString();
        const QLabel *note = box->findChild<QLabel *>(QStringLiteral("lblNote"));
        ASSERT_NE(note, nullptr) << g.button;
        // owner is never shown, so isVisible() would be false in any case; isVisibleTo asks only
        // whether the note is hidden within its box.
        EXPECT_TRUE(note->isVisibleTo(box)) << g.button;
        EXPECT_EQ(note->text(), QLatin1String(g.note));
    }
    const QLabel *esNote = control<QSlider>("TrackBar6")->parentWidget()->findChild<QLabel *>(QStringLiteral("lblNote"));
    ASSERT_NE(esNote, nullptr);
    EXPECT_FALSE(esNote->isHidden());
    EXPECT_EQ(esNote->text(), QStringLiteral("9: not one of this list's values"));
    QByteArray expected = ofB.bytes();
    expected[0] = 2;
    // confirm() listens to the fixture's device, but the pages are bound to b now, so the same
    // steps are repeated on b.
    const QByteArray sent = [&] {
        b.clearRequests();
        pages.BitBtn2Click();
        return b.waitForRequests(1) ? b.lastRequest() : QByteArray();
    }();
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);

    // The operator's pick takes the note away.
    control<QRadioButton>("RadioButton76")->click();
    EXPECT_TRUE(control<QRadioButton>("RadioButton77")->parentWidget()->findChild<QLabel *>(
        QStringLiteral("lblNote"))->isHidden());
}

// A Local Save stores the block only as read from the unit bound: after A's read the file holds A's
// block, after B's B's own; bound to B with B's read silent, no file is written (nothing of A is saved
// as B's) and the operator is told.
TEST_F(Encoder4In1PagesTest, LocalSaveStoresNothingOfAUnitReadBefore)
{
    FakeDevice b(QStringLiteral("127.0.0.3"));
    device.reply(QByteArray(1, 0x01), encoder4In1Golden().bytes());
    // "Other" is as long as "Orvik", so every offset and the stored length stay valid.
    b.reply(QByteArray(1, 0x01), QByteArray(encoder4In1Golden().bytes()).replace("Orvik", "Other"));
    const std::vector<QByteArray> ofA{QByteArray("Orvik")};
    const auto bindAndRead = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&owner);
        pages.BitBtn1Click();
    };
    const auto saved = [](const QString &path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QString fileA = QDir(testRoot()).filePath(QStringLiteral("encoder-4in1-a.bin"));
    const QString fileB = QDir(testRoot()).filePath(QStringLiteral("encoder-4in1-b.bin"));
    QFile::remove(fileB);
    bindAndRead(device);
    ASSERT_TRUE(pages.SaveEncoder4In1File(fileA)) << "no positive control on A";
    // Shows that the search does find A's name in a file that holds it; without this the empty
    // result for B would prove nothing.
    EXPECT_NE(ValuesOfAIn({saved(fileA)}, ofA), "");
    bindAndRead(b);
    ASSERT_TRUE(pages.SaveEncoder4In1File(fileB)) << "no positive control on B";
    EXPECT_TRUE(saved(fileB).contains("Other"));
    EXPECT_EQ(ValuesOfAIn({saved(fileB)}, ofA), "");

    // The save above left this file behind, and it would defeat the check that none is written. A
    // is then read again so that its block is the last one read when B stays silent.
    QFile::remove(fileB);
    bindAndRead(device);
    b.silence(QByteArray(1, 0x01));
    bindAndRead(b);
    messages.clear();
    EXPECT_FALSE(pages.SaveEncoder4In1File(fileB));
    EXPECT_FALSE(QFile::exists(fileB));
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
} // namespace orvik::test
