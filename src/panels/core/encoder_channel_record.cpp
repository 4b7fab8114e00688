/*
 * Declares how the 104-byte channel record of two encoder types maps to controls, and handles the
 * parts that plain rows do not cover. Three row tables share a common tail through a macro and
 * differ in the first fields and their value lists. Name fields are read and written by separate
 * functions that work on the raw record, and a further check walks a layout's rows to refuse PIDs
 * that are too large. The functions keep no state; the caller owns the record and picks the layout
 * that fits the device.
 */
#include "panels/core/encoder_channel_record.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"

namespace orvik::panels {

namespace {

// The number beside each text is what the record stores, not the position in the list: SDI is the
// second choice here but is stored as 3.
constexpr TTextValue kEncRecInputModes66[] = {{"CVBS", 0}, {"SDI", 3}};
constexpr TTextValue kEncRecAudioPorts[] = {{"RCA", 0}};
constexpr TTextValue kEncRecSdResolutions[] = {{"576I", 2}, {"480I", 3}};
constexpr TTextValue kEncRecHdResolutions[] = {
    {"(1920X1080)P", 0}, {"(1920X1080)I", 1}, {"(1280x720)P", 2}, {"(720x480)P", 3}, {"(720x480)I", 4},
    {"(720x576)P", 5},   {"(720x576)I", 6},   {"704x480", 7},     {"704x576", 8},    {"1024x768", 9},
    {"640x480", 10},     {"352x288", 11},     {"352x240", 12},    {"320x240", 13},
};
constexpr TTextValue kEncRecFieldModes66[] = {{"AUTO", 0}, {"PAL", 1}, {"NTSC", 2}};
constexpr TTextValue kEncRecAudioFormats66[] = {{"MPEG1", 0}, {"AAC", 1}};
constexpr TTextValue kEncRecBitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
constexpr TTextValue kEncRecAudioBitrates[] = {{"64 Kbps", 0},  {"96 Kbps", 1},  {"128 Kbps", 2},
                                               {"192 Kbps", 3}, {"256 Kbps", 4}, {"384 Kbps", 5}};
constexpr TTextValue kEncRecSampling66[] = {{"48 KHz", 0}};
constexpr TTextValue kEncRecLayers[] = {{"layer1", 0}, {"layer2", 1}};
constexpr TTextValue kEncRecEsModes[] = {{"Stereo", 0}, {"Joint Stereo", 1}, {"Dual Channel", 2}, {"Single Channel", 3}};
constexpr TTextValue kEncRecProfiles[] = {{"AUTO", 0}, {"HIGH", 1}, {"MAIN", 2}};
constexpr TTextValue kEncRecLevels[] = {{"1.2", 0}, {"1.3", 1}, {"2.0", 2}, {"2.1", 3}, {"2.2", 4}, {"3.0", 5},
                                        {"3.1", 6}, {"3.2", 7}, {"4.0", 8}, {"4.1", 9}, {"4.2", 10}};

constexpr TTextValue kEncRecInputModes87[] = {{"SDI", 3}, {"HDMI", 4}};
constexpr TTextValue kEncRecFieldModes87[] = {{"50Hz", 0}, {"60Hz", 1}};
constexpr TTextValue kEncRecResolutions87[] = {{"1080P", 4}, {"1080I", 0}, {"720P", 1}, {"576I", 2}, {"480I", 3}};
constexpr TTextValue kEncRecSampling87[] = {{"48 KHz", 0}, {"44.1 KHz", 1}, {"32 KHz", 2}};
constexpr TTextValue kEncRecAudioFormats87[] = {{"MPEG2", 0}, {"AAC", 1}, {"HE-AAC", 2}};

// The rows every layout shares, after the first four and the two bytes at 16.
#define ORVIK_ENCODER_RECORD_COMMON_ROWS                                                                              \
    WholeRow("edtPrg_number", 18, 2).Caption("Program Number"),                                                        \
        ChoiceRow("rgBitrateCtrlMode", 20, 4, kEncRecBitrateModes).Caption("Bitrate Mode"),                            \
        WholeRow("scbVideo_stream", 24, 4).Caption("Video Bitrate"),                                                   \
        ChoiceRow("cbAudioBitRate", 28, 4, kEncRecAudioBitrates).Caption("Audio Bitrate"),                             \
        ChoiceRow("cbAudioLayer", 36, 4, kEncRecLayers).Caption("Audio Layer"),                                        \
        ChoiceRow("cbAudioESMode", 40, 4, kEncRecEsModes).Caption("Audio ES Mode"),                                    \
        WholeRow("scbVideoBrightness", 44, 1).Caption("Brightness"),                                                   \
        WholeRow("scbVideoContrast", 45, 1).Caption("Contrast"),                                                       \
        WholeRow("scbVideoSaturation", 46, 1).Caption("Saturation"),                                                   \
        WholeRow("scbVideoHue", 47, 1).Signed().Caption("Hue"),                                                        \
        HexRow("edtPMTPID", 90, 2).Caption("PMT PID(0x)"), HexRow("edtVideoPID", 92, 2).Caption("Video PID(0x)"),      \
        HexRow("edtAudioPID", 94, 2).Caption("Audio PID(0x)"), HexRow("edtPCRPID", 96, 2).Caption("PCR PID(0x)"),      \
        FlagRow("chkMux_flag", 100, 4).Caption("Channel Multiplexing Enable")

constexpr TFieldRow kEncRecSdRows[] = {
    ChoiceRow("rgVideoInputMode", 0, 4, kEncRecInputModes66).Caption("Video Input Mode"),
    ChoiceRow("cbAudioInputPort", 4, 4, kEncRecAudioPorts).Caption("Audio Input Interface"),
    ChoiceRow("rgResolution", 8, 4, kEncRecSdResolutions).Caption("Resolution"),
    ChoiceRow("rgVideoFieldMode", 12, 4, kEncRecFieldModes66).Caption("Video Field Mode"),
    WholeRow("scbAudio_gain", 16, 1).Caption("Audio Gain"),
    ChoiceRow("cbAudio_format", 17, 1, kEncRecAudioFormats66).Caption("Audio Format"),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kEncRecSampling66).Caption("Audio Sampling Frequency"),
    ORVIK_ENCODER_RECORD_COMMON_ROWS,
};

// Apart from the resolution list these rows repeat kEncRecSdRows, so a change to one of the first
// seven rows belongs in both tables.
constexpr TFieldRow kEncRecHdRows[] = {
    ChoiceRow("rgVideoInputMode", 0, 4, kEncRecInputModes66).Caption("Video Input Mode"),
    ChoiceRow("cbAudioInputPort", 4, 4, kEncRecAudioPorts).Caption("Audio Input Interface"),
    ChoiceRow("rgResolution", 8, 4, kEncRecHdResolutions).Caption("Resolution"),
    ChoiceRow("rgVideoFieldMode", 12, 4, kEncRecFieldModes66).Caption("Video Field Mode"),
    WholeRow("scbAudio_gain", 16, 1).Caption("Audio Gain"),
    ChoiceRow("cbAudio_format", 17, 1, kEncRecAudioFormats66).Caption("Audio Format"),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kEncRecSampling66).Caption("Audio Sampling Frequency"),
    ORVIK_ENCODER_RECORD_COMMON_ROWS,
};

// The audio format fills both bytes at 16 here. AAC is stored as 01 00, which the 0x66 rows would
// read as gain 1 and format MPEG1, so the two row sets cannot stand in for each other.
constexpr TFieldRow kEncRec87Rows[] = {
    ChoiceRow("rgVideoInputMode", 0, 4, kEncRecInputModes87).Caption("Video Input Mode"),
    ChoiceRow("cbAudioInputPort", 4, 4, kEncRecAudioPorts).Caption("Audio Input Interface"),
    ChoiceRow("rgResolution", 8, 4, kEncRecResolutions87).Caption("Resolution"),
    ChoiceRow("rgVideoFieldMode", 12, 4, kEncRecFieldModes87).Caption("Video Field Mode"),
    ChoiceRow("cbAudio_format", 16, 2, kEncRecAudioFormats87).Caption("Audio Format"),
    ChoiceRow("cbAudioSamplingFreq", 32, 4, kEncRecSampling87).Caption("Audio Sampling Frequency"),
    ORVIK_ENCODER_RECORD_COMMON_ROWS,
};

#undef ORVIK_ENCODER_RECORD_COMMON_ROWS

} // namespace

// LastRead matters because the rows leave gaps: the names and bytes 98-99 belong to no control and
// have to come from the record as last read.
const TBlockLayout kD66ChannelSdLayout{"D66 channel record (SD)", kEncoderRecordSize, kEncRecSdRows,
                                       SetStart::LastRead};
const TBlockLayout kD66ChannelHdLayout{"D66 channel record (HD)", kEncoderRecordSize, kEncRecHdRows,
                                       SetStart::LastRead};
const TBlockLayout kD87ChannelLayout{"D87 channel record", kEncoderRecordSize, kEncRec87Rows, SetStart::LastRead};

TextValueTable D66OutputResolutions()
{
    return kEncRecHdResolutions;
}

// No row of the three layouts uses this list or the levels below; these functions make them
// available outside the unnamed namespace.
TextValueTable EncoderProfiles()
{
    return kEncRecProfiles;
}

TextValueTable EncoderLevels()
{
    return kEncRecLevels;
}

QString EncoderRecordName(QByteArrayView record, int at)
{
    // The field must lie wholly inside the record: a name at 69 needs at least 90 bytes. An empty
    // result can therefore also mean that the record is too short.
    if (record.size() < at + kEncoderNameRoom)
        return {};
    return DecodeDeviceText(record.sliced(at, kEncoderNameRoom));
}

void SetEncoderRecordName(QByteArray &record, int at, const QString &text)
{
    // A record too short for the field is left as it is, without an error.
    if (record.size() < at + kEncoderNameRoom)
        return;
    // The present bytes go to the encoder along with the text, which lets an unedited name keep
    // its exact bytes.
    const QByteArray original = record.sliced(at, kEncoderNameRoom);
    const DeviceTextBytes encoded = EncodeDeviceText(text, kEncoderNameRoom, original);
    // Thrown before the record is touched, so a refused text leaves the old name in place.
    if (!encoded.ok())
        throw ConversionError(encoded.error);
    // Brings the field to exactly 21 bytes: a 5-byte name gets 16 NULs, a 21-byte name none.
    // Replacing equal lengths keeps every later offset, such as the PMT PID at 90, where it was.
    QByteArray field = encoded.bytes.left(kEncoderNameRoom);
    field.append(QByteArray(kEncoderNameRoom - field.size(), '\0'));
    record.replace(at, kEncoderNameRoom, field);
}

// Stops at the first PID that is too large, in row order. Bytes 00 20 at offset 90 read as 0x2000
// and raise the error under the caption "PMT PID(0x)".
void EncoderPidCheck(const TBlockLayout &layout, QByteArrayView record)
{
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(record.data()),
                                                     std::size_t(record.size()));
    for (const TFieldRow &row : layout.rows) {
        // Hex rows are taken to be PIDs, which holds for the three layouts here; a hex row with
        // another meaning would be held to the same limit. Rows reaching past the end of the
        // record are skipped, not reported.
        if (row.kind != FieldKind::Hex || record.size() < row.offset + row.width)
            continue;
        const std::int64_t pid = ReadFieldValue(bytes, row);
        // A PID has 13 bits but its field has 16, so values from 0x2000 to 0xFFFF fit the record
        // and have to be refused here.
        if (pid > kEncoderHighestPid)
            throw ConversionError(QStringLiteral("%1: PID 0x%2 is out of range (0 to 0x1FFF)")
                                      .arg(QString::fromUtf8(row.caption ? row.caption : row.control))
                                      .arg(pid, 0, 16));
    }
}

} // namespace orvik::panels
