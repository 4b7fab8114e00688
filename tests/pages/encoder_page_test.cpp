/*
 * Drives an encoder settings page against a scripted fake device and checks the 113-byte block
 * behind its controls, the datagrams it sends and the files it saves. Two builders supply the
 * factory datagram and a full read reply. The fixture joins device, host and page, with helpers to
 * find controls, type text and copy the block. Tests that read script an answer to the one-byte
 * request 0x05, click BitBtn1 to fill block and controls, then compare bytes at fixed offsets or
 * click BitBtn2 to send the block back. Offsets count the command byte as byte 0.
 */
#include "pages/encoder_page.h"
#include "pages/page_test_host.h"
#include "support/fake_device.h"
#include "support/test_env.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QSlider>

#include <gtest/gtest.h>

namespace orvik::test {
namespace {

using pages::TEncoderPage;

// The factory setting as the block holds it, with the write command in byte 0.
QByteArray encoderDefaultsDatagram()
{
    // put takes an offset, a width in bytes and a value stored low byte first: 48000 at offset 37
    // is 0xBB80 and becomes 80 BB 00 00. The PIDs at 1, 5, 9 and 13 are the defaults that the PID
    // edits fall back to.
    BlockImage image(113);
    image.put(0, 1, 6).put(1, 4, 0x20).put(5, 4, 0x21).put(9, 4, 0x22).put(13, 4, 0x23);
    image.put(17, 4, 0).put(21, 4, 0).put(25, 4, 3).put(33, 4, 1).put(37, 4, 48000).put(41, 4, 384);
    image.put(45, 4, 3).put(49, 4, 0).put(53, 4, 6000).put(58, 1, 0x0C);
    // These fill offsets 59 to 66, one byte a value. The fourth lands at 62, the hue, which unlike
    // its neighbours can be negative.
    const int picture[] = {88, 145, 137, 0, 135, 120, 130, 127};
    for (int i = 0; i < 8; ++i)
        image.put(59 + i, 1, picture[i]);
    // A name field takes 21 bytes, a length byte and room for 20 bytes of text, so the fields
    // start at 68 and 89 and the next setting sits at 110. Both lengths are 0 here.
    image.put(67, 1, 1).text(68, {}, 0).text(89, {}, 0).put(110, 1, 1);
    return image.bytes();
}

// A read reply (113 bytes, no command byte; reply byte 110 is not used) of a block with YPbPr input,
// NTSC, Broadcast, IBP, 3/4D1, Layer2, 32 kHz, 256 kbit/s, mono, hue -1, 8000 kbit/s, VBR.
QByteArray encoderGoldenReply()
{
    // The values are placed at block offsets first and cut into reply order below. A field at
    // block offset n is reply byte n - 1 up to block byte 110; from 111 on the two offsets agree,
    // because of the extra reply byte.
    BlockImage block(113);
    block.put(1, 4, 0x100).put(5, 4, 0x101).put(9, 4, 0x102).put(13, 4, 0x1FF);
    // The pattern at offset 29 is not tied to a control in these tests. It is there so that the
    // comparison after Confirm shows the bytes coming back as they were read.
    block.put(17, 4, 1).put(21, 4, 3).put(25, 4, 2).put(29, 4, 0x0A0B0C0D).put(33, 4, 0).put(37, 4, 32000);
    block.put(41, 4, 128).put(45, 4, 2).put(49, 4, 6).put(53, 4, 8000).put(58, 1, 0x96);
    // 0x81 is the hue -1: the sign in bit 7 and the magnitude 1 in the low seven bits.
    const int picture[] = {10, 20, 30, 0x81, 40, 50, 60, 70};
    for (int i = 0; i < 8; ++i)
        block.put(59 + i, 1, picture[i]);
    block.put(67, 1, 1).text(68, "News", 4).text(89, "Orvik", 5).put(110, 1, 0).put(111, 1, 1).put(112, 1, 0x5A);
    // Block bytes 1 to 110 become reply bytes 0 to 109. The filler 0x7E differs from the values 0
    // and 1 on either side, so taking it for a setting would show up as a wrong byte.
    QByteArray reply = block.bytes().mid(1, 110);
    reply.append(char(0x7E)); // reply byte 110, skipped
    reply.append(block.bytes().mid(111, 2));
    return reply;
}

// Google Test builds a new fixture for each test, so the block, the device's script and the
// recorded messages do not carry over from one test to the next.
class EncoderPageTest : public ::testing::Test {
protected:
    EncoderPageTest() : host(device), page(host) {}

    // Looks a control up by object name and type together: a right name with the wrong T also
    // gives null. The failed expectation prints the name, which tells which lookup in a long table
    // went wrong.
    template <typename T = QWidget>
    T *control(const char *name) const
    {
        T *found = page.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clears the recorded requests before the click, so the wait cannot be met by an earlier read
    // and the last request is the one Confirm sent.
    QByteArray confirmDatagram()
    {
        device.clearRequests();
        page.BitBtn2Click();
        EXPECT_TRUE(device.waitForRequests(1));
        return device.lastRequest();
    }
    // Returns a copy, so a snapshot taken before an action stays as it was while the page changes
    // its block.
    QByteArray blockBytes() const
    {
        return QByteArray(reinterpret_cast<const char *>(page.Block().bytes.data()), 113);
    }
    // setText raises textChanged but not editingFinished, which Qt raises on Return or loss of
    // focus. The signal is emitted by hand to play the user leaving the edit; tests of the state
    // during typing call setText alone.
    void type(const char *edit, const QString &text)
    {
        QLineEdit *line = control<QLineEdit>(edit);
        line->setText(text);
        emit line->editingFinished();
    }

    // Declaration order matters: the host is built on the device and the page on the host, and
    // they are destroyed in reverse, so the page goes first.
    FakeDevice device;
    PageTestHost host;
    MessageBoxRecorder messages;
    TEncoderPage page;
};

TEST_F(EncoderPageTest, FactorySettingSendsTheDefaultBlockWhenOnline)
{
    // Set before the call, because the datagram is expected from SetEncoderDefaults itself, with
    // no click on Confirm.
    host.online = true;
    page.SetEncoderDefaults();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest(), encoderDefaultsDatagram()) << FirstDifference(device.lastRequest(),
                                                                                   encoderDefaultsDatagram());
    // The labels show PIDs in decimal while the edits take them in hexadecimal: 0x20 reads 32 and
    // 0x23 reads 35.
    EXPECT_EQ(control<QLabel>("Label43")->text(), QStringLiteral("32"));
    EXPECT_EQ(control<QLabel>("Label47")->text(), QStringLiteral("35"));
    EXPECT_FALSE(control<QScrollBar>("ScrollBar5")->isEnabled());
    EXPECT_TRUE(control<QLineEdit>("Edit9")->isEnabled());
}

TEST_F(EncoderPageTest, RefreshShowsEveryControlAndConfirmSendsTheBlockBack)
{
    device.reply(QByteArray(1, 0x05), encoderGoldenReply());
    page.BitBtn1Click();
    ASSERT_EQ(device.requests().front(), QByteArray(1, 0x05));

    struct Shown { const char *name; const char *text; };
    // The text is read through the Qt property, so one table can hold both labels and line edits.
    // The PID 0x101 appears as 101 in its edit and as 257 in Label45.
    for (const Shown s : {Shown{"Edit11", "100"}, Shown{"Edit12", "101"}, Shown{"Edit14", "1FF"},
                          Shown{"Label45", "257"}, Shown{"Edit16", "8000"}, Shown{"Edit1", "10"},
                          Shown{"Edit4", "-1"}, Shown{"Edit8", "70"}, Shown{"Edit9", "News"},
                          Shown{"Edit10", "Orvik"}})
        EXPECT_EQ(control(s.name)->property("text").toString(), QLatin1String(s.text)) << s.name;
    for (const char *checked : {"RadioButton3", "RadioButton6", "RadioButton8", "RadioButton14", "RadioButton10",
                                "RadioButton16", "RadioButton18", "RadioButton31", "RadioButton21"})
        EXPECT_TRUE(control<QRadioButton>(checked)->isChecked()) << checked;
    // TrackBar1 stands two below its stored value, so the 6 at offset 49 gives position 4.
    // TrackBar2 shows the 3 at offset 21 unchanged.
    EXPECT_EQ(control<QSlider>("TrackBar1")->value(), 4);
    EXPECT_EQ(control<QSlider>("TrackBar2")->value(), 3);
    EXPECT_FALSE(control<QRadioButton>("RadioButton19")->isEnabled()); // mono: no 256 kbit/s
    EXPECT_FALSE(control<QScrollBar>("ScrollBar1")->isEnabled());      // YPbPr input
    EXPECT_TRUE(control<QScrollBar>("ScrollBar5")->isEnabled());

    // Confirm sends what was read, with the write command and byte 57 zeroed; reserved bytes as read.
    QByteArray expected = QByteArray(1, 6) + encoderGoldenReply().left(110) + encoderGoldenReply().mid(111, 2);
    const QByteArray sent = confirmDatagram();
    EXPECT_EQ(sent, expected) << FirstDifference(sent, expected);
}

TEST_F(EncoderPageTest, NameWithAZeroByteInsideGoesBackUpToTheZero)
{
    QByteArray reply = encoderGoldenReply();
    // Reply byte 67 is block byte 68, the first name's length. The length says 5, but the text
    // holds a zero after AB, so the page shows two characters and Confirm must send length 2
    // without the stale CD.
    reply.replace(67, 6, QByteArray("\x05" "AB\0CD", 6));
    device.reply(QByteArray(1, 0x05), reply);
    page.BitBtn1Click();
    EXPECT_EQ(control<QLineEdit>("Edit9")->text(), QStringLiteral("AB"));
    EXPECT_EQ(confirmDatagram().mid(68, 21), BlockImage(21).text(0, "AB", 2).bytes());
}

TEST_F(EncoderPageTest, ShortOrMissingReplyChangesNothing)
{
    page.SetEncoderDefaults();
    const QByteArray before = blockBytes();
    // One byte short of the 113 that a reply needs. The contents are otherwise good, so the length
    // alone has to stop the page from taking them.
    device.reply(QByteArray(1, 0x05), encoderGoldenReply().left(112));
    page.BitBtn1Click();
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(blockBytes(), before);
    EXPECT_EQ(control<QLineEdit>("Edit11")->text(), QStringLiteral("20"));
    // With the script cleared, the second read gets no answer at all, and the block must again
    // stay as it was.
    device.clearScript();
    page.BitBtn1Click();
    EXPECT_EQ(blockBytes(), before);
}

TEST_F(EncoderPageTest, EachControlWritesItsField)
{
    struct Change { const char *radio; int offset; int width; int value; };
    for (const Change c : {Change{"RadioButton2", 58, 1, 0x44}, Change{"RadioButton5", 17, 4, 2},
                           Change{"RadioButton8", 33, 4, 0}, Change{"RadioButton13", 25, 4, 1},
                           Change{"RadioButton10", 45, 4, 2}, Change{"RadioButton17", 37, 4, 48000},
                           Change{"RadioButton20", 41, 4, 384}, Change{"RadioButton31", 110, 1, 0},
                           Change{"RadioButton22", 67, 1, 0}}) {
        // The block is not reset between rows, so a row compares just its own field.
        // RadioButton17, for example, must leave 48000 in the four bytes from offset 37.
        control<QRadioButton>(c.radio)->setChecked(true);
        EXPECT_EQ(blockBytes().mid(c.offset, c.width), BlockImage(c.width).put(0, c.width, c.value).bytes()) << c.radio;
    }
    // The same shift of two as on reading, in the other direction: position 3 stores 5.
    control<QSlider>("TrackBar1")->setValue(3);
    EXPECT_EQ(page.Block().bytes[49], 5);
    control<QSlider>("TrackBar2")->setValue(2);
    EXPECT_EQ(page.Block().bytes[21], 2);
    // These buttons are reached through their group box by position; the second one found stores 1
    // at offset 111.
    page.findChild<QWidget *>(QStringLiteral("rgEncoderBitrateCtrlMode"))->findChildren<QRadioButton *>().at(1)->setChecked(true);
    EXPECT_EQ(page.Block().bytes[111], 1);
    control<QScrollBar>("ScrollBar3")->setValue(77);
    EXPECT_EQ(page.Block().bytes[61], 77);
    EXPECT_EQ(control<QLineEdit>("Edit3")->text(), QStringLiteral("77"));
    type("Edit9", QStringLiteral("Sport"));
    EXPECT_EQ(blockBytes().mid(68, 21), BlockImage(21).text(0, "Sport", 5).bytes());
    // Twelve two-byte characters do not fit 20 bytes: the first ten are kept, said and shown.
    messages.clear();
    // Twelve characters need 24 bytes. Cutting at a whole character leaves ten, exactly 20 bytes,
    // which is the length stored at 89.
    type("Edit10", QString(12, QChar(0x4E2D)));
    EXPECT_EQ(page.Block().bytes[89], 20);
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(control<QLineEdit>("Edit10")->text(), QString(10, QChar(0x4E2D)));
}

TEST_F(EncoderPageTest, NumberEditsLimitAndShowWhatTheyStore)
{
    // The picture values are single bytes, so 300 stops at 255, and scroll bar, edit and block
    // must agree on it.
    type("Edit1", QStringLiteral("300"));
    EXPECT_EQ(control<QScrollBar>("ScrollBar1")->value(), 255);
    EXPECT_EQ(control<QLineEdit>("Edit1")->text(), QStringLiteral("255"));
    EXPECT_EQ(page.Block().bytes[59], 255);

    type("Edit16", QStringLiteral("20000"));
    EXPECT_EQ(control<QScrollBar>("ScrollBar9")->value(), 15000);
    EXPECT_EQ(blockBytes().mid(53, 4), BlockImage(4).put(0, 4, 15000).bytes());
    // Below the minimum: 1000 is stored while typing goes on; leaving the edit shows it.
    control<QLineEdit>("Edit16")->setText(QStringLiteral("500"));
    EXPECT_EQ(blockBytes().mid(53, 4), BlockImage(4).put(0, 4, 1000).bytes());
    EXPECT_EQ(control<QLineEdit>("Edit16")->text(), QStringLiteral("500"));
    emit control<QLineEdit>("Edit16")->editingFinished();
    EXPECT_EQ(control<QLineEdit>("Edit16")->text(), QStringLiteral("1000"));

    // Hue: a lone minus is refused at once; -5 is stored as sign and magnitude; -128 stops at -127.
    control<QLineEdit>("Edit4")->setText(QStringLiteral("-"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.lastText(), QStringLiteral("非法输入"));
    // -5 is stored as 0x80 + 5 = 0x85. Seven bits of magnitude reach 127 at most, so -128 becomes
    // -127, stored as 0xFF.
    control<QLineEdit>("Edit4")->setText(QStringLiteral("-5"));
    EXPECT_EQ(page.Block().bytes[62], 0x85);
    type("Edit4", QStringLiteral("-128"));
    EXPECT_EQ(page.Block().bytes[62], 0xFF);
    EXPECT_EQ(control<QLineEdit>("Edit4")->text(), QStringLiteral("-127"));
}

TEST_F(EncoderPageTest, PidEditsFallBackToTheirDefaultsAndRefuseDuplicates)
{
    page.SetEncoderDefaults();
    // Typed as hexadecimal: 0x100 is stored low byte first as 00 01 and shown in decimal as 256.
    type("Edit11", QStringLiteral("100"));
    EXPECT_EQ(page.Block().bytes[1], 0x00);
    EXPECT_EQ(page.Block().bytes[2], 0x01);
    EXPECT_EQ(control<QLabel>("Label43")->text(), QStringLiteral("256"));
    // 1FFE is past the PMT range: the default is stored and the label keeps its text until the
    // edit is left, which shows the stored PID.
    control<QLineEdit>("Edit11")->setText(QStringLiteral("1FFE"));
    EXPECT_EQ(blockBytes().mid(1, 4), BlockImage(4).put(0, 4, 0x20).bytes());
    EXPECT_EQ(control<QLabel>("Label43")->text(), QStringLiteral("256"));
    emit control<QLineEdit>("Edit11")->editingFinished();
    EXPECT_EQ(control<QLineEdit>("Edit11")->text(), QStringLiteral("20"));
    EXPECT_EQ(control<QLabel>("Label43")->text(), QStringLiteral("32"));

    // Gives the audio PID the value that the video edit tries next. The refused edit returns to
    // 21, its stored value, not to the duplicate.
    type("Edit13", QStringLiteral("300"));
    EXPECT_EQ(blockBytes().mid(9, 4), BlockImage(4).put(0, 4, 0x300).bytes());
    // The video PID typed as the audio PID keeps the video field as it was.
    type("Edit12", QStringLiteral("300"));
    EXPECT_EQ(blockBytes().mid(5, 4), BlockImage(4).put(0, 4, 0x21).bytes());
    EXPECT_EQ(control<QLineEdit>("Edit12")->text(), QStringLiteral("21"));

    // An emptied edit stores its default; the other edits that are empty or "0" get theirs back.
    control<QLineEdit>("Edit14")->setText(QStringLiteral("0"));
    control<QLineEdit>("Edit11")->setText(QString());
    EXPECT_EQ(blockBytes().mid(1, 4), BlockImage(4).put(0, 4, 0x20).bytes());
    EXPECT_EQ(control<QLineEdit>("Edit14")->text(), QStringLiteral("23"));
    EXPECT_EQ(blockBytes().mid(13, 4), BlockImage(4).put(0, 4, 0x23).bytes());
}

TEST_F(EncoderPageTest, LocalFilesRoundTripAndRefuseOtherKinds)
{
    const QString file = QDir(testRoot()).filePath(QStringLiteral("encoder-page.bin"));
    device.reply(QByteArray(1, 0x05), encoderGoldenReply());
    page.BitBtn1Click();
    // Dropping the command byte moves the block down by one, so index 56 here is block byte 57,
    // the one expected as zero in the datagram below.
    const QByteArray shown = blockBytes().mid(1);
    ASSERT_TRUE(page.SaveEncoderFile(file));

    page.SetEncoderDefaults();
    // Loading sends the block by itself. Earlier requests are cleared so that the wait below is
    // met by that datagram.
    device.clearRequests();
    ASSERT_TRUE(page.LoadEncoderFile(file));
    ASSERT_TRUE(device.waitForRequests(1));
    EXPECT_EQ(device.lastRequest().mid(1), shown.left(56) + QByteArray(1, 0) + shown.mid(57));
    EXPECT_EQ(control<QLineEdit>("Edit9")->text(), QStringLiteral("News"));

    // A 4-in-1 file (kind 9) and a short file change and send nothing.
    for (const QByteArray &bytes : {QByteArray(1, 9) + QByteArray(412, 0), QByteArray(1, 1) + QByteArray(40, 0)}) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        // Block and counters are taken anew for each file, so both refusals must separately leave
        // the block alone, show one message and send nothing.
        const QByteArray before = blockBytes();
        device.clearRequests();
        messages.clear();
        EXPECT_FALSE(page.LoadEncoderFile(file));
        EXPECT_EQ(messages.count(), 1);
        EXPECT_EQ(blockBytes(), before);
        EXPECT_EQ(device.requestCount(), 0u);
    }
}

// A Local Save stores the block only as read from the unit bound: after A's read the file holds A's
// block, after B's B's own; bound to B with B's read silent, no file is written (nothing of A is saved
// as B's) and the operator is told.
TEST_F(EncoderPageTest, LocalSaveStoresNothingOfAUnitReadBefore)
{
    FakeDevice b(QStringLiteral("127.0.0.3"));
    device.reply(QByteArray(1, 0x05), encoderGoldenReply());
    // The replacement names are as long as the originals, so the length bytes and the offsets
    // after them still hold.
    b.reply(QByteArray(1, 0x05), encoderGoldenReply().replace("News", "Wire").replace("Orvik", "Other"));
    const std::vector<QByteArray> ofA{QByteArray("News"), QByteArray("Orvik")};
    // The host is switched before the kept state is dropped and the read is made, so the read goes
    // to the newly bound unit.
    const auto bindAndRead = [&](FakeDevice &unit) {
        host.select(unit);
        ForgetKeptState(&page);
        page.BitBtn1Click();
    };
    const auto saved = [](const QString &path) {
        QFile in(path);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QString fileA = QDir(testRoot()).filePath(QStringLiteral("encoder-page-a.bin"));
    const QString fileB = QDir(testRoot()).filePath(QStringLiteral("encoder-page-b.bin"));
    QFile::remove(fileB);
    bindAndRead(device);
    ASSERT_TRUE(page.SaveEncoderFile(fileA)) << "no positive control on A";
    // Shows that the search does find A's names in A's own file; without this, the empty result
    // for B's file would prove nothing.
    EXPECT_NE(ValuesOfAIn({saved(fileA)}, ofA), "");
    bindAndRead(b);
    ASSERT_TRUE(page.SaveEncoderFile(fileB)) << "no positive control on B";
    EXPECT_TRUE(saved(fileB).contains("Wire"));
    EXPECT_EQ(ValuesOfAIn({saved(fileB)}, ofA), "");

    // B's earlier file is removed so that its absence at the end shows that nothing was written. A
    // is read once more, so the page holds A's block just before B stays silent.
    QFile::remove(fileB);
    bindAndRead(device);
    b.silence(QByteArray(1, 0x05));
    bindAndRead(b);
    messages.clear();
    EXPECT_FALSE(page.SaveEncoderFile(fileB));
    EXPECT_FALSE(QFile::exists(fileB));
    EXPECT_EQ(messages.count(), 1);
}

} // namespace
} // namespace orvik::test
