/*
 * Checks how a D57 channel record moves into the frame's controls and back out. SetParams takes
 * the record bytes plus the aspect as a separate byte and fills the controls; GetParams writes the
 * controls over a record and an aspect that the caller passes in. Because the caller's record is
 * both input and output, the tests compare whole records in hex to catch a byte changed by
 * mistake. Further cases cover values that match no list row, names at their field width, entries
 * that make GetParams throw, and the repair of edits that lose focus.
 */
#include "panels/core/d57_blocks.h"
#include "panels/d57/new4in1_channel_frame.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QRadioButton>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

namespace orvik::test {
namespace {

// Writes the value least significant byte first: 4000 is 0xFA0, so with width 4 the bytes are A0
// 0F 00 00. The record must already reach at + width.
void D57Put(QByteArray &record, int at, std::int64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        record[at + i] = char((value >> (8 * i)) & 0xFF);
}

// A channel record with a value in every field, each one distinct from the frame's first items.
QByteArray D57Record()
{
    // Starting from zeros also gives the five-letter name at 57 its terminating NUL.
    QByteArray r(panels::kD57RecordSize, '\0');
    D57Put(r, 0, 4000, 4);  // bit rate
    D57Put(r, 4, 0x100, 4); // video PID
    D57Put(r, 8, 0x1FFF, 4);
    // No text check below covers this PID; only the byte comparison of the rebuilt record does.
    D57Put(r, 12, 0x20, 4);
    D57Put(r, 16, 0x0A, 4);
    D57Put(r, 20, 384, 4);   // audio bit rate
    D57Put(r, 24, 32000, 4); // sampling
    D57Put(r, 28, 2, 4);     // PAL
    D57Put(r, 32, 1, 4);     // video multiplexing availability
    D57Put(r, 36, 6, 4);     // 3/4D1
    D57Put(r, 40, 2, 4);     // Layer2
    D57Put(r, 44, 3, 4);     // Single Channel
    D57Put(r, 48, 1, 4);     // mux
    r[52] = 1;               // VBR
    r[53] = char(200);
    r[54] = 0;
    r[55] = char(255);
    // Hue is sign and magnitude: bit 7 is the sign and the low seven bits the size, so 0x81 is -1.
    // The gain at 99 is two's complement instead, where 0xF5 is 245 - 256 = -11. Decoding one by
    // the other's rule would show a wrong position.
    r[56] = char(0x81); // hue -1
    r.replace(57, 5, "Prov1");
    r.replace(78, 21, "ProgramNameOf21Chars!"); // fills its field: no NUL
    r[99] = char(0xF5); // gain -11
    return r;
}

class New4In1ChParamTest : public ::testing::Test
{
protected:
    // gtest builds a new fixture object for each test, so edits made in one test never reach the
    // next.
    void SetUp() override { frame.Init(); }

    TfmNew4In1ChParam frame;
};

TEST_F(New4In1ChParamTest, ShowsARecordAndBuildsItBackByteForByte)
{
    const QByteArray record = D57Record();
    frame.SetParams(record, 1);

    EXPECT_EQ(frame.edtSystemBitRate->text(), QStringLiteral("4000"));
    // PIDs are shown in hexadecimal without leading zeros, while the bit rates are decimal.
    EXPECT_EQ(frame.edtVideoPID->text(), QStringLiteral("100"));
    EXPECT_EQ(frame.edtAudioPID->text(), QStringLiteral("1FFF"));
    EXPECT_EQ(frame.edtPCRPID->text(), QStringLiteral("A"));
    EXPECT_EQ(frame.cbAudioBitRate->currentText(), QStringLiteral("384"));
    EXPECT_EQ(frame.cbAudioSamplingFreq->currentText(), QStringLiteral("32K"));
    EXPECT_EQ(frame.cbVideoFieldMode->currentText(), QStringLiteral("PAL"));
    EXPECT_EQ(frame.cbResolution->currentText(), QStringLiteral("3/4D1"));
    EXPECT_EQ(frame.cbAudioLayer->currentText(), QStringLiteral("Layer2"));
    EXPECT_EQ(frame.cbAudioESMode->currentText(), QStringLiteral("Single Channel"));
    // The aspect comes from the second argument of SetParams, not from the record.
    EXPECT_EQ(frame.cbAspect_ratio->currentText(), QStringLiteral("16:9"));
    EXPECT_TRUE(frame.chkBroadcast->isChecked());
    EXPECT_TRUE(frame.chkMuxer->isChecked());
    EXPECT_TRUE(frame.rbVBR->isChecked());
    EXPECT_EQ(frame.scbVideoBrightness->GetPosition(), 200);
    EXPECT_EQ(frame.scbVideoSaturation->GetPosition(), 255);
    EXPECT_EQ(frame.scbVideoHue->GetPosition(), -1);
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), -11);
    EXPECT_EQ(frame.edtprovider_name->text(), QStringLiteral("Prov1"));
    EXPECT_EQ(frame.edtprogram_name->text(), QStringLiteral("ProgramNameOf21Chars!"));

    // Built back from a record of zeros, so every byte comes from the controls.
    QByteArray built(panels::kD57RecordSize, '\0');
    // Starts at 0 so that the 1 expected below can only have been written by GetParams.
    std::uint8_t aspect = 0;
    frame.GetParams(built, aspect);
    EXPECT_EQ(built.toHex(' '), record.toHex(' '));
    EXPECT_EQ(aspect, 1);

    // A non-zero bit-rate control other than 1 shows VBR and, not moved, goes back as read; a hue
    // byte no position makes goes back as read while the bar shows it; CBR chosen goes back as 0.
    QByteArray other = record;
    other[52] = 7;
    // The sign bit with magnitude 0, a minus zero: position 0 would be built as 0x00, so the byte
    // survives only if the value read is kept.
    other[56] = char(0x80);
    frame.SetParams(other, 0);
    frame.GetParams(other, aspect);
    EXPECT_EQ(other.at(52), 7);
    EXPECT_EQ(std::uint8_t(other.at(56)), 0x80);
    frame.rbCBR->setChecked(true);
    frame.GetParams(other, aspect);
    EXPECT_EQ(other.at(52), 0);
}

// A value no row holds shows no row and goes back as read, the aspect too; a list emptied by code
// after a read still sends the value read; an operator's pick sends the pick.
TEST_F(New4In1ChParamTest, ValuesNoItemHasShowNoRowAndGoBackAsRead)
{
    // Each case alters the base record twice: read gives what the frame is shown, and written is
    // applied to a copy of that to give what GetParams must produce.
    struct Case {
        const char *name;
        int aspectRead;
        std::function<void(QByteArray &)> read;        // the record as read
        std::function<void(TfmNew4In1ChParam &)> edit; // what is done before collecting
        std::function<void(QByteArray &)> written;     // the change to the record collected
        int aspectWritten;
    };
    const Case cases[] = {
        {"a resolution, an audio rate and an aspect no row holds", 0xFF,
         [](QByteArray &r) {
             D57Put(r, 36, 4, 4);
             D57Put(r, 20, 100, 4);
         },
         [](TfmNew4In1ChParam &f) {
             EXPECT_EQ(f.cbResolution->currentIndex(), -1);
             EXPECT_EQ(f.cbAudioBitRate->currentIndex(), -1);
             EXPECT_EQ(f.cbAspect_ratio->currentIndex(), -1);
         },
         [](QByteArray &) {}, 0xFF},
        {"an aspect of 7 goes back as 7", 7, [](QByteArray &) {}, [](TfmNew4In1ChParam &) {}, [](QByteArray &) {}, 7},
        {"lists emptied by code after a read", 1, [](QByteArray &) {},
         [](TfmNew4In1ChParam &f) {
             // Index -1 leaves no row to take a value from, so GetParams has to fall back on the
             // value last read.
             f.cbVideoFieldMode->setCurrentIndex(-1);
             f.cbAspect_ratio->setCurrentIndex(-1);
         },
         [](QByteArray &) {}, 1},
        {"the operator picks over values no row holds", 0xFF, [](QByteArray &r) { D57Put(r, 36, 4, 4); },
         [](TfmNew4In1ChParam &f) {
             // The row D1 stands for 0, so the pick must replace the 4 that was read.
             f.cbResolution->setCurrentIndex(f.cbResolution->findText(QStringLiteral("D1")));
             f.cbAspect_ratio->setCurrentIndex(1);
         },
         [](QByteArray &r) { D57Put(r, 36, 0, 4); }, 1},
        {"rows held show and go back", 1, [](QByteArray &) {},
         [](TfmNew4In1ChParam &f) {
             EXPECT_EQ(f.cbResolution->currentText(), QStringLiteral("3/4D1"));
             EXPECT_EQ(f.cbAspect_ratio->currentText(), QStringLiteral("16:9"));
         },
         [](QByteArray &) {}, 1},
    };
    // The frame is shared by the cases, so SetParams must also replace whatever values it kept
    // from the case before.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray record = D57Record();
        c.read(record);
        frame.SetParams(record, std::uint8_t(c.aspectRead));
        c.edit(frame);
        QByteArray collected = record;
        auto aspect = std::uint8_t(c.aspectRead);
        frame.GetParams(collected, aspect);
        QByteArray expected = record;
        c.written(expected);
        EXPECT_EQ(collected.toHex(), expected.toHex());
        EXPECT_EQ(aspect, c.aspectWritten);
    }
}

TEST_F(New4In1ChParamTest, NamesAreCutToTheirFieldAndPadded)
{
    QByteArray record = D57Record();
    frame.SetParams(record, 0);
    // 21 characters fit, so the cut falls after U and leaves no room for a NUL.
    frame.edtprovider_name->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")); // 25 characters
    frame.edtprogram_name->setText(QStringLiteral("TV"));
    std::uint8_t aspect = 0;
    frame.GetParams(record, aspect);
    EXPECT_EQ(record.mid(57, 21), QByteArray("ABCDEFGHIJKLMNOPQRSTU"));
    // The old name filled all 21 bytes; without the padding its tail would remain after "TV".
    EXPECT_EQ(record.mid(78, 21), QByteArray("TV") + QByteArray(19, '\0'));
    EXPECT_EQ(record.at(99), char(0xF5)); // the field after the name is untouched
    // With no NUL in the field, reading must stop at its width, or the "TV" from the next field
    // would be appended.
    frame.SetParams(record, 0);
    EXPECT_EQ(frame.edtprovider_name->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRSTU"));
}

TEST_F(New4In1ChParamTest, BadEntriesStopTheRecordAndChangeNothing)
{
    const QByteArray shown = D57Record();
    frame.SetParams(shown, 1);
    struct Case {
        const char *name;
        QLineEdit *edit;
        const char *text;
    };
    const Case cases[] = {
        {"PID past 0x1FFF", frame.edtVideoPID, "2000"},
        {"PID not hexadecimal", frame.edtPMTPID, "XYZ"},
        {"bit rate not a number", frame.edtSystemBitRate, "4k"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the previous case's bad text, which would otherwise cause the throw by itself.
        frame.SetParams(shown, 1);
        c.edit->setText(QString::fromLatin1(c.text));
        QByteArray record = shown;
        // A marker different from the 1 shown, so a write made before the throw would be noticed.
        std::uint8_t aspect = 0x33;
        EXPECT_THROW(frame.GetParams(record, aspect), ConversionError);
        EXPECT_EQ(record, shown);
        EXPECT_EQ(aspect, 0x33);
    }

    // A record of the wrong size is not shown.
    frame.SetParams(shown, 1);
    // One byte short. Had it been accepted, the bit rate and the aspect would both differ from the
    // values checked next.
    frame.SetParams(QByteArray(99, '\x11'), 0);
    EXPECT_EQ(frame.edtSystemBitRate->text(), QStringLiteral("4000"));
    EXPECT_EQ(frame.cbAspect_ratio->currentText(), QStringLiteral("16:9"));
}

TEST_F(New4In1ChParamTest, EditsAreRepairedWhenLeft)
{
    // Focus changes are delivered only in an active window, and a widget on a hidden page cannot
    // take focus, hence the page selection too.
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    frame.pgcParam->setCurrentWidget(frame.tabSystem);
    const auto typeAndLeave = [&](QLineEdit *edit, const char *text) {
        edit->setFocus();
        edit->setText(QString::fromLatin1(text));
        // Moving the focus away triggers the repair; setText alone does not, which is how the bad
        // entries in the previous test reach GetParams.
        frame.edtprogram_name->setFocus();
        return edit->text();
    };
    // Limits are applied to the hexadecimal value, text that is not hexadecimal becomes 0000, and
    // the bit rate is held between 1000 and 10000.
    EXPECT_EQ(typeAndLeave(frame.edtVideoPID, "3000"), QStringLiteral("1FFF"));
    EXPECT_EQ(typeAndLeave(frame.edtPCRPID, "xyz"), QStringLiteral("0000"));
    EXPECT_EQ(typeAndLeave(frame.edtSystemBitRate, "500"), QStringLiteral("1000"));
    EXPECT_EQ(typeAndLeave(frame.edtSystemBitRate, "12000"), QStringLiteral("10000"));
    // The range is symmetric because seven bits of magnitude reach 127 on either side.
    EXPECT_EQ(frame.scbVideoHue->GetMin(), -127);
    EXPECT_EQ(frame.scbVideoHue->GetMax(), 127);
}

} // namespace
} // namespace orvik::test
