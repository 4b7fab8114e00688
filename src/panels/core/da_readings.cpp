/*
 * Translates between the analog modulator's bytes and the text an operator reads or types, driven
 * by two constant tables. For a reading, DaReadingText and DaReadingRed take the same row and the
 * same whole reply and cut out the same field, one for the wording and one for the colour. For a
 * set, DaConvertValue turns the typed text into data bytes or an error, and DaSetLabelText later
 * words the label from that text and those bytes. The error must be checked before the data is
 * used, since a refused value may leave the data empty or incomplete.
 */
#include "panels/core/da_readings.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"

namespace orvik::panels {

namespace {

// Offsets count from the first byte of the whole reply, head included. Rows with the same command
// share one reply, and each checks its own length: a 13-byte status reply still fills the first
// five labels, while the video depth, which needs 15 bytes, stays blank.
constexpr DaReadingRow kDaReadingRows[] = {
    {kDaStatus, "Label117", 5, 4, DaShow::Frequency, DaRed::Never, "Label55"},
    {kDaStatus, "Label120", 9, 1, DaShow::HalfDb, DaRed::OutsideAttLimits, "Label107"},
    {kDaStatus, "Label121", 10, 1, DaShow::OutputLevel, DaRed::WhenLow, nullptr},
    {kDaStatus, "Label123", 11, 1, DaShow::AvRatio, DaRed::Never, "Label110"},
    {kDaStatus, "Label125", 12, 1, DaShow::AudioKHz, DaRed::OutsideAudioLimits, "Label109"},
    {kDaStatus, "Label127", 13, 2, DaShow::VideoDepth, DaRed::WhenNoSignal, nullptr},
    {kDaCarriers, "Label132", 11, 5, DaShow::IfText, DaRed::Never, nullptr},
    {kDaCarriers, "Label131", 16, 4, DaShow::VideoCarrier, DaRed::Never, nullptr},
    {kDaCarriers, "Label133", 20, 4, DaShow::AudioCarrier, DaRed::Never, nullptr},
    {kDaVersion, "Label128", 6, 8, DaShow::Text, DaRed::Never, nullptr},
    {kDaEquipment, "Label130", 6, 15, DaShow::Text, DaRed::Never, nullptr},
    {kDaSmcType, "Label129", 7, 1, DaShow::Byte, DaRed::Never, nullptr},
    {kDaSerialNumber, "Label146", 6, 16, DaShow::Digits, DaRed::Never, "Label143"},
    {kDaDateCode, "Label148", 6, 10, DaShow::DateCode, DaRed::Never, "Label144"},
};

// The length limits of 16 and 10 match the field sizes used in DaConvertValue and must change
// together with them.
constexpr DaSetRow kDaSetRows[] = {
    {"SpeedButton9", "Address ID", "Address(0-255)  ", 1, 0, kDaSetAddress, DaConvert::Address, "Label48",
     DaAfterSet::Nothing},
    {"SpeedButton12", "Frequency", "Frequency  ", 2, 0, kDaSetFrequency, DaConvert::Frequency, "Label55",
     DaAfterSet::Refresh},
    {"SpeedButton13", "RF_ATT", "RF ATT Data(0--16)  ", 3, 0, kDaSetAttenuation, DaConvert::Attenuation, "Label107",
     DaAfterSet::Refresh},
    {"SpeedButton14", nullptr, "Video Data  ", 4, 0, kDaSetVideo, DaConvert::Video, "Label108", DaAfterSet::Nothing},
    {"SpeedButton15", "Audio-DAT", "Audio Data(0--100)  ", 5, 0, kDaSetAudioDeviation, DaConvert::Audio, "Label109",
     DaAfterSet::Refresh},
    {"SpeedButton16", "A/V-DAT", "A/V Data(-8 ~ -22)  ", 6, 0, kDaSetAvRatio, DaConvert::AvRatio, "Label110",
     DaAfterSet::Refresh},
    {"SpeedButton18", "P/N-DAT", "P/N-DAT  ", 7, 16, kDaSetSerialNumber, DaConvert::PartNumber, "Label143",
     DaAfterSet::Readback},
    {"SpeedButton19", "Date Code", "Date Code(2004-11-14) ", 8, 10, kDaSetDateCode, DaConvert::DateCode, "Label144",
     DaAfterSet::Readback},
};

// Fields longer than four bytes keep just their last four here, as earlier ones are shifted out.
// That is harmless for the text rows, which read the field itself and ignore this value.
std::uint32_t daBigEndian(QByteArrayView bytes)
{
    std::uint32_t value = 0;
    for (char c : bytes)
        value = (value << 8) | std::uint8_t(c);
    return value;
}

// Code 5 gives 5 x 5 + 80 = 105 tenths, shown as -10.5 dB.
QString daAvText(int code)
{
    // -(code x 0.5 + 8) in tenths of a dB.
    return QStringLiteral("-") + UnitsToDecimal(std::int64_t(code) * 5 + 80, 1) + QStringLiteral(" dB");
}

// A typed text the device stores, through the device-text codec: a character the code page cannot
// hold, or a text that takes more bytes than its field, is refused with a message (never sent as a
// stand-in or cut inside a serial number).
bool daDeviceText(QStringView text, qsizetype fieldSize, DaConverted &out)
{
    const DeviceTextBytes encoded = EncodeDeviceText(text.toString(), fieldSize);
    if (!encoded.ok()) {
        out.error = encoded.error;
        return false;
    }
    // The limit is in bytes, not characters, so a text with few enough characters can still be
    // refused here.
    if (encoded.cut) {
        out.error = QStringLiteral("'%1' takes more than the modulator's %2 bytes.").arg(text).arg(fieldSize);
        return false;
    }
    out.data = encoded.bytes;
    return true;
}

} // namespace

std::span<const DaReadingRow> DaReadings()
{
    return kDaReadingRows;
}

std::span<const DaSetRow> DaSets()
{
    return kDaSetRows;
}

QString DaReadingText(const DaReadingRow &row, QByteArrayView reply)
{
    // The bounds must be checked before slicing, because sliced() requires a range inside the
    // reply. A short reply gives an empty text.
    if (reply.size() < row.offset + row.length)
        return {};
    const QByteArrayView field = reply.sliced(row.offset, row.length);
    const std::uint32_t value = daBigEndian(field);
    switch (row.show) {
    case DaShow::Frequency:
        return UnitsToDecimal(value, 2) + QStringLiteral(" MHz");
    case DaShow::HalfDb:
        // A half decibel is five tenths: a value of 11 becomes 55 tenths, or 5.5 dB.
        return UnitsToDecimal(std::int64_t(value) * 5, 1) + QStringLiteral(" dB");
    case DaShow::OutputLevel:
        return value == 1 ? QStringLiteral("Low") : QStringLiteral("Normal");
    case DaShow::AvRatio:
        return daAvText(int(value));
    case DaShow::AudioKHz:
        return QString::number(value) + QStringLiteral(" KHz");
    case DaShow::VideoDepth:
        // Zero is the no-signal mark and not a depth of 0 %; a value of 875 reads 87.5 %.
        return value == 0 ? QStringLiteral("No Signal & Input") : UnitsToDecimal(value, 1) + QStringLiteral(" %");
    case DaShow::IfText:
        return QStringLiteral("IF_Str   ") + QString::fromLatin1(field) + QStringLiteral(" MHz");
    case DaShow::VideoCarrier:
        return QStringLiteral("VideoCarrier   ") + UnitsToDecimal(value, 2) + QStringLiteral(" MHz");
    case DaShow::AudioCarrier:
        return QStringLiteral("AudioCarrier   ") + UnitsToDecimal(value, 2) + QStringLiteral(" MHz");
    case DaShow::Text:
        return QString::fromLatin1(field);
    case DaShow::Byte:
        return QString::number(value);
    case DaShow::Digits:
    case DaShow::DateCode: {
        QString text;
        for (char c : field) {
            // Read as unsigned, so bytes from 0x80 up do not turn negative and pass for a date
            // separator.
            const int byte = std::uint8_t(c);
            // A hyphen is 0x2D, so the stored characters 2004-11-14 appear as 2004/11/14. Digits
            // rows have no such case, and a letter there shows as a number: A (0x41) becomes 17.
            if (row.show == DaShow::DateCode && byte <= 0x2F)
                text += QLatin1Char('/');
            else
                text += QString::number(byte - 0x30);
        }
        return text;
    }
    }
    return {};
}

bool DaReadingRed(const DaReadingRow &row, QByteArrayView reply, const DaLimits &limits)
{
    // A reading too short to show is not marked red either, matching the blank text.
    if (reply.size() < row.offset + row.length)
        return false;
    const std::uint32_t value = daBigEndian(reply.sliced(row.offset, row.length));
    switch (row.red) {
    case DaRed::Never:
        return false;
    // Both limits count as inside. With a high limit of 16 the comparison is against 32, so 32 (16
    // dB) is normal and 33 (16.5 dB) is red. The signed 64-bit casts keep a negative limit from
    // being compared as a huge unsigned number.
    case DaRed::OutsideAttLimits:
        // value x 0.5 dB against whole decibels, compared in half decibels.
        return std::int64_t(value) < 2 * std::int64_t(limits.attLo) || std::int64_t(value) > 2 * std::int64_t(limits.attHi);
    case DaRed::OutsideAudioLimits:
        return std::int64_t(value) < limits.audioLo || std::int64_t(value) > limits.audioHi;
    case DaRed::WhenLow:
        return value == 1;
    case DaRed::WhenNoSignal:
        return value == 0;
    }
    return false;
}

DaConverted DaConvertValue(DaConvert convert, QStringView text)
{
    DaConverted out;
    // Used for negative values as well as large ones, and called before any data is stored, so the
    // refused result carries no bytes.
    const auto tooLarge = [&] {
        out.error = QStringLiteral("'%1' is too large for the modulator.").arg(text);
        return out;
    };
    try {
        switch (convert) {
        case DaConvert::Address: {
            const std::int64_t v = DecimalToUnits(text, 0, FinerDigits::Reject);
            if (v < 0 || v > 255)
                return tooLarge();
            // The low byte goes first, unlike the frequency; the high byte is zero because the
            // address ends at 255.
            out.data = QByteArray(1, char(v)) + char(0);
            return out;
        }
        case DaConvert::Frequency: {
            const std::int64_t v = DecimalToUnits(text, 2);
            // The range check comes before the split into bytes, which would otherwise drop the
            // bits above 32 unnoticed. 471.25 becomes 47125 and goes out as 00 00 B8 15.
            if (v < 0 || v > 0xFFFFFFFFll)
                return tooLarge();
            for (int shift = 24; shift >= 0; shift -= 8)
                out.data.append(char((v >> shift) & 0xFF));
            return out;
        }
        case DaConvert::Attenuation:
        case DaConvert::AvRatio: {
            // Millionths, so the doubling truncates exactly as typed.
            const std::int64_t micro = DecimalToUnits(text, 6);
            // An attenuation of 5.7 gives 11.4 and is sent as 11. An A/V ratio is typed without
            // its sign: 10.5 gives (10.5 - 8) x 2 = 5, which daAvText turns back into -10.5 dB.
            const std::int64_t v = convert == DaConvert::Attenuation ? micro * 2 / 1'000'000
                                                                     : (micro - 8'000'000) * 2 / 1'000'000;
            if (v < 0 || v > 255)
                return tooLarge();
            out.data = QByteArray(1, char(v));
            return out;
        }
        case DaConvert::Video:
        case DaConvert::Audio: {
            const std::int64_t v = DecimalToUnits(text, 0, FinerDigits::Reject);
            if (v < 0 || v > (convert == DaConvert::Audio ? 100 : 255))
                return tooLarge();
            out.data = QByteArray(1, char(v));
            return out;
        }
        case DaConvert::PartNumber: {
            // Characters after the sixteenth are dropped before encoding, while an encoded text of
            // more than 16 bytes is refused.
            if (!daDeviceText(text.left(16), 16, out))
                return out;
            // The fill count cannot be negative, since longer data was refused above. The fill is
            // the character 0 (0x30), not a zero byte, so a Digits row shows it as 0.
            out.data.append(QByteArray(16 - out.data.size(), '0'));
            return out;
        }
        case DaConvert::DateCode: {
            if (!daDeviceText(text.left(10), 10, out))
                return out;
            // Longer data was refused above, so an empty error means exactly 10 bytes. The short
            // data stays in the result, which is why callers must go by the error. Just the length
            // is checked, not whether the characters form a date.
            if (out.data.size() < 10)
                out.error = QStringLiteral("'%1' is not a date code of 10 characters.").arg(text);
            return out;
        }
        }
    } catch (const ConversionError &error) {
        // Text that does not convert ends up as a message in the result, like the other refusals,
        // so callers need not catch this exception.
        out.error = error.message();
    }
    return out;
}

// Frequency and A/V ratio are worded from the bytes sent, so they show the value after truncation;
// the other rows repeat what was typed.
QString DaSetLabelText(const DaSetRow &row, QStringView entered, const QByteArray &data)
{
    switch (row.convert) {
    case DaConvert::Frequency:
        return UnitsToDecimal(daBigEndian(data), 2) + QStringLiteral(" MHz");
    case DaConvert::Attenuation:
        return entered.toString() + QStringLiteral(" dB");
    case DaConvert::Video:
    case DaConvert::Audio:
        return entered.toString() + QStringLiteral(" KHz");
    case DaConvert::AvRatio:
        // Needs at least one data byte, so pass the data of a successful conversion. The cast
        // keeps codes above 127 positive.
        return daAvText(std::uint8_t(data[0]));
    case DaConvert::Address:
    case DaConvert::PartNumber:
    case DaConvert::DateCode:
        return entered.toString();
    }
    return {};
}

} // namespace orvik::panels
