/*
 * Checks how a channel frame shows a binary record in its controls and collects it back, for two
 * record layouts. ShowRecord comes first; CollectRecord then takes the original record too, so
 * that values the controls cannot represent come back as they were read. Text that does not fit
 * its field must raise ConversionError.
 */
#include "panels/core/d9a_blocks.h"
#include "panels/d9a/d9a_channel_frame.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/extr_scroll_bar.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

using namespace orvik;
using namespace orvik::panels;

namespace {

QByteArray D9AFrameRecord()
{
    QByteArray record(kD9AChannelRecordSize, '\0');
    // Gives each of these 28 bytes its own value, 0xB8 to 0xD3, so a lost or shifted byte shows up
    // in the round trip.
    for (int i = 24; i < 52; ++i) // bytes no control shows
        record[i] = char(0xA0 + i);
    record[0] = 9;                 // TV standard no item has
    record[52] = 10;               // 32 kbit/s
    record[60] = char(-25);        // audio gain below the bar
    // Extends the sign: bytes 60 to 63 form a little-endian 32-bit number, and E7 FF FF FF is -25.
    record[61] = record[62] = record[63] = char(0xFF);
    record[78] = 0x00;             // PMT PID 0x0100
    record[79] = 0x01;
    record[80] = 0x21;             // video PID 0x0021
    return record;
}

template <typename T>
T *D9AFrameControl(TD99Params &frame, const char *name)
{
    return frame.findChild<T *>(QLatin1String(name));
}

TEST(D9AChannelFrame, ShowsAndCollectsTheRecordWithItsTablesAndBars)
{
    TD99Params frame(kD9AChannelLayout);
    const QByteArray record = D9AFrameRecord();
    frame.ShowRecord(record);
    EXPECT_EQ(D9AFrameControl<QComboBox>(frame, "cbSRC_TV_STANDARD")->currentIndex(), -1); // 9: no row holds it
    EXPECT_EQ(D9AFrameControl<QComboBox>(frame, "rgAUDIO_BITRATE")->currentText(), QStringLiteral("32Kbps"));
    // A gain below the bar: the bar stands at its end, the edit and the value stay as read.
    EXPECT_EQ(frame.scbAudio_gain->scrollBar()->value(), -20);
    // GetPosition reports the value as read, while the inner Qt bar is held at -20. Collecting
    // from the inner bar would change the record without any user action.
    EXPECT_EQ(frame.scbAudio_gain->GetPosition(), -25);
    // Both PIDs are hexadecimal and stored low byte first, but this one is shown without padding,
    // while the video PID is padded to four digits.
    EXPECT_EQ(D9AFrameControl<QLineEdit>(frame, "edtPmt_pid")->text(), QStringLiteral("100"));
    EXPECT_EQ(D9AFrameControl<QLineEdit>(frame, "edtOUT_VIDEO_PID")->text(), QStringLiteral("0021"));

    D9AFrameControl<QComboBox>(frame, "rgAUDIO_BITRATE")->setCurrentText(QStringLiteral("64Kbps"));
    const QByteArray collected = frame.CollectRecord(record);
    EXPECT_EQ(collected[0], 9);                 // the unknown standard goes back as read
    // The stored code is a table entry, not the rate: 10 stands for 32 kbit/s and 0 for 64 kbit/s.
    EXPECT_EQ(collected[52], 0);                // 64 kbit/s
    EXPECT_EQ(collected.mid(60, 4), QByteArray("\xE7\xFF\xFF\xFF", 4)); // -25, not moved: as read
    EXPECT_EQ(collected.mid(24, 28), record.mid(24, 28));
    EXPECT_EQ(collected.mid(78, 4), record.mid(78, 4));
}

TEST(D9AChannelFrame, RefusesNumbersPastTheirFieldsAndPidsPast13Bits)
{
    struct Case {
        const char *control;
        const char *text;
    };
    // 70000 exceeds the 16-bit maximum of 65535. 2000 is read as hex, 8192, one past the 13-bit
    // limit of 0x1FFF. 1G is not hex, and abc would be valid hex, so its refusal shows that the
    // bitrate is not read that way.
    for (const Case &c : {Case{"edtProgram_number", "70000"}, Case{"edtOUT_AUDIO_PID", "2000"},
                          Case{"edtPmt_pid", "1G"}, Case{"edtVideo_bitrate", "abc"}}) {
        SCOPED_TRACE(c.control);
        // A new frame for each case keeps one bad text from causing the next case's exception.
        TD99Params frame(kD9AChannelLayout);
        const QByteArray record = D9AFrameRecord();
        frame.ShowRecord(record);
        D9AFrameControl<QLineEdit>(frame, c.control)->setText(QLatin1String(c.text));
        EXPECT_THROW(frame.CollectRecord(record), ConversionError);
    }
}

TEST(D9AChannelFrame, OneChannelRecordHasTwoAudioProgramsAndNoGainBar)
{
    TD99Params frame(kD9BChannelLayout);
    // This layout has no gain bar, so the pointer is null and must be checked before use.
    EXPECT_EQ(frame.scbAudio_gain, nullptr);
    QByteArray record(kD9BChannelRecordSize, char(0x5A));
    // Offset 60 holds the gain in the other layout, so offsets cannot be carried over between the
    // two.
    record[60] = 11; // audio 2: 48 kbit/s
    record[121] = 2;
    record[100] = 0x22;
    record[101] = 0x00;
    // Clears the high bytes of six 16-bit fields. The 0x5A fill would otherwise make them 0x5A5A,
    // above the PID limit of 0x1FFF; now they hold 0x005A, except the video PID at 100, which
    // stays 0x0022.
    for (int i = 96; i < 108; i += 2)
        record[i + 1] = 0; // PIDs and the program number within their ranges
    frame.ShowRecord(record);
    EXPECT_EQ(D9AFrameControl<QComboBox>(frame, "rgAUDIO_BITRATE2")->currentText(), QStringLiteral("48Kbps"));
    EXPECT_EQ(D9AFrameControl<QComboBox>(frame, "cbAudio_output_select")->currentText(), QStringLiteral("Output2"));
    EXPECT_EQ(D9AFrameControl<QLineEdit>(frame, "edtOUT_VIDEO_PID")->text(), QStringLiteral("0022"));
}

} // namespace
