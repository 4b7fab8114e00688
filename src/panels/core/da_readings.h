#pragma once

#include "panels/core/da_serial_protocol.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringView>

#include <optional>
#include <span>

// What the analog modulator panel shows of each read reply and sends for each set button, as rows:
// the reply bytes a label shows and how (text and colour rule), and the prompt, dialog kind, command,
// conversion and label of each set.

namespace orvik::panels {

enum class DaShow {
    Frequency,    // unsigned 32-bit big-endian, 0.01 MHz: "471.25 MHz"
    HalfDb,       // 0.5 dB units: "5.5 dB"
    OutputLevel,  // 1 "Low", else "Normal"
    AvRatio,      // code c: "-(c x 0.5 + 8) dB"
    AudioKHz,     // "50 KHz"
    VideoDepth,   // 0.1 % units, 16-bit big-endian; 0 "No Signal & Input"
    IfText,       // "IF_Str   " + 5 characters + " MHz"
    VideoCarrier, // "VideoCarrier   " + 0.01 MHz + " MHz"
    AudioCarrier, // "AudioCarrier   " + 0.01 MHz + " MHz"
    Text,         // the characters as they are
    Byte,         // the byte in decimal
    Digits,       // each byte as (byte - 0x30) in decimal, joined
    DateCode,     // each byte: "/" for 0x2F or below, else (byte - 0x30), joined
};

enum class DaRed {
    Never,
    OutsideAttLimits,   // the attenuation in dB below the low or above the high limit
    OutsideAudioLimits, // the deviation in kHz below the low or above the high limit
    WhenLow,            // the output level flag is 1
    WhenNoSignal,       // the video depth is 0
};

struct DaReadingRow
{
    std::uint8_t command;
    const char *label;  // the value label
    int offset;         // first reply byte
    int length;
    DaShow show;
    DaRed red;
    const char *copyTo; // the set row's label that repeats the reading after a periodic read
};

std::span<const DaReadingRow> DaReadings();

struct DaLimits
{
    int attLo = 0;
    int attHi = 16;
    int audioLo = 0;
    int audioHi = 16;
};

QString DaReadingText(const DaReadingRow &row, QByteArrayView reply);
bool DaReadingRed(const DaReadingRow &row, QByteArrayView reply, const DaLimits &limits);

// Set buttons.
enum class DaConvert {
    Address,     // whole number 0..255: low byte, high byte
    Frequency,   // MHz x 100, truncated: unsigned 32-bit big-endian
    Attenuation, // dB x 2, truncated: one byte
    Video,       // whole number: one byte
    Audio,       // whole number 0..100: one byte
    AvRatio,     // (dB - 8) x 2, truncated, for 8..22: one byte
    PartNumber,  // 16 characters, "0" filled
    DateCode,    // the first 10 characters
};

enum class DaAfterSet {
    Nothing,
    Refresh,  // the status and carriers reads in the same transaction
    Readback, // the serial number and date code reads in the same transaction
};

struct DaSetRow
{
    const char *button;
    const char *caption; // nullptr: the button is hidden
    const char *prompt;
    int kind;            // the input dialog's kind
    int maxLength;       // 0: the dialog's own
    std::uint8_t command;
    DaConvert convert;
    const char *label;   // the label below the button
    DaAfterSet after;
};

std::span<const DaSetRow> DaSets();

// The data bytes of an entered text, or the message that refuses it (a value that does not convert
// or is too large for its bytes). Nothing is sent for a refused value.
struct DaConverted
{
    QByteArray data;
    QString error;
};
DaConverted DaConvertValue(DaConvert convert, QStringView text);

// The text a set row's label shows once the device acknowledged the value.
QString DaSetLabelText(const DaSetRow &row, QStringView entered, const QByteArray &data);

} // namespace orvik::panels
