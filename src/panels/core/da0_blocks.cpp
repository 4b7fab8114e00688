/*
 * Defines the field layouts of the transcoder's parameter, rate, network and status blocks, and
 * the helpers for values that depend on the hardware type or share a byte. The layouts tie named
 * fields to byte offsets. DA0TrackByte and DA0EsModeByte take the stored byte and return it with
 * one half replaced, so the block has to be read before they are used. DA0TrackNames and
 * DecodeDA0Status decode data that the rows do not describe.
 */
#include "panels/core/da0_blocks.h"

#include "toolbox/texts/device_text.h"

namespace orvik::panels {

namespace {

constexpr TTextValue kDA0Interfaces[] = {{"ASI1", 0}, {"ASI2", 1}, {"IP", 2}};
// The values start at 5, so a value is not the entry's position in the list. They overlap with the
// HD values: 5 is PAL-BDGHI here but 480i there, so the stored number has a meaning only together
// with the hardware type.
constexpr TTextValue kDA0SdStandards[] = {{"PAL-BDGHI", 5}, {"NTSC", 6},  {"PAL-N", 7},  {"PAL-NAR", 8},
                                          {"PAL-M", 9},     {"NTSC-M", 10}, {"SECAM", 11}, {"AUTO", 12}};
constexpr TTextValue kDA0HdResolutions[] = {{"1080I@50", 0}, {"1080I@60", 1}, {"720P", 2}, {"576P", 3},
                                            {"576I", 4},     {"480i", 5},     {"480p", 6}};
constexpr TTextValue kDA0RateModes[] = {{"CBR", 0}, {"VBR", 1}};
constexpr TTextValue kDA0AudioRates[] = {{"32Kbps", 0},  {"64Kbps", 1},  {"96Kbps", 2},  {"128Kbps", 3},
                                         {"160Kbps", 4}, {"192Kbps", 5}, {"224Kbps", 6}, {"256Kbps", 7},
                                         {"320Kbps", 8}, {"384Kbps", 9}};

// The rows written out here cover bytes 49 and 54. The two half-byte fields, in bytes 33 and 55,
// go through DA0EsModeByte and DA0TrackByte instead.
const TFieldRow kDA0ParamRows[] = {
    kTranscoderInputIpRow,
    kTranscoderOutputIpRow,
    kTranscoderInputPortRow,
    kTranscoderOutputPortRow,
    kTranscoderIpOutputRow,
    ChoiceRow("cbsrc_interface", 49, 1, kDA0Interfaces).Caption("Input Interface"),
    WholeRow("scbvolume", 54, 1).Caption("Volume"),
};

const TFieldRow kDA0RateRows[] = {
    ChoiceRow("rgBitrateCtrlMode", 0, 4, kDA0RateModes).Caption("Bitrate Mode"),
    WholeRow("scbVideo_stream", 4, 4).Caption("Video Bitrate(Kbps)"),
    ChoiceRow("cbAudioBitRate", 8, 4, kDA0AudioRates).Caption("Audio Bitrate"),
};

// Bytes 4 to 7 of the block have no row. The addresses are marked big-endian because they travel
// first octet first, unlike the numbers.
const TFieldRow kDA0NetworkRows[] = {
    DecimalRow("edtOutputBitrate", 0, 4, 3).Finer(FinerDigits::Drop).Caption("Bitrate(Mbps)"),
    IpRow("ipservice_ip", 8).BigEndian().Caption("Service IP"),
    HexRow("edtTransport_stream_id", 12, 2).Caption("Transport Stream ID(0x)"),
    HexRow("edtOriginal_network_id", 14, 2).Caption("Original Network ID(0x)"),
    IpRow("ipMask", 16).BigEndian().Caption("Mask"),
    IpRow("ipGateway", 20).BigEndian().Caption("Gateway"),
};

// The lamps take bytes 8 to 12; the two counters in bytes 0 to 7 are read by DecodeDA0Status.
const TFieldRow kDA0StatusRows[] = {
    LampRow("shaASI1", 8, 1).Lights(1, LampColour::Green, LampColour::Red).Caption("ASI1"),
    LampRow("shaASI2", 9, 1).Lights(1, LampColour::Green, LampColour::Red).Caption("ASI2"),
    LampRow("shaEncoder", 10, 1).Lights(1, LampColour::Green, LampColour::Red).Caption("Encoder"),
    LampRow("shaIpIn", 11, 1).Lights(1, LampColour::Green, LampColour::Red).Caption("IP In"),
    LampRow("shaAlarm", 12, 1).Lights(1, LampColour::Green, LampColour::Red).Caption("Alarm"),
};

} // namespace

const TBlockLayout kDA0ParamLayout{"DA0 transcoder parameters", kDA0ParamSize, kDA0ParamRows, SetStart::LastRead};
const TBlockLayout kDA0RateLayout{"DA0 transcoder rates", kDA0RateSize, kDA0RateRows, SetStart::LastRead};
const TBlockLayout kDA0NetworkLayout{"DA0 transcoder network", kDA0NetworkSize, kDA0NetworkRows, SetStart::LastRead};
const TBlockLayout kDA0StatusLayout{"DA0 transcoder status", kDA0StatusSize, kDA0StatusRows, SetStart::LastRead};

TextValueTable DA0Resolutions(int hardwareType)
{
    if (hardwareType == kD92HardwareSd)
        return kDA0SdStandards;
    if (hardwareType == kD92HardwareHd)
        return kDA0HdResolutions;
    return {};
}

int DA0VolumeMaximum(int hardwareType)
{
    if (hardwareType == kD92HardwareSd)
        return 64;
    if (hardwareType == kD92HardwareHd)
        return 25;
    return 0;
}

std::uint8_t DA0TrackByte(std::uint8_t stored, int track)
{
    if (track < 0)
        return stored;
    // The upper half holds the number of named tracks and must survive: stored 0x32 with track 5
    // gives 0x35.
    return std::uint8_t((stored & 0xF0) | (track & 0x0F));
}

std::uint8_t DA0EsModeByte(std::uint8_t stored, int mode)
{
    // A negative mode is written as 0xF, unlike a negative track, which leaves its byte alone.
    // Stored 0x2A becomes 0x1A for mode 1 and 0xFA for -1.
    const int upper = mode < 0 ? 0xF : (mode & 0x0F);
    return std::uint8_t((upper << 4) | (stored & 0x0F));
}

std::vector<QString> DA0TrackNames(const QByteArray &names, int count)
{
    std::vector<QString> out;
    for (int i = 0; i < count; ++i) {
        // Names start after one leading byte, so track 2 begins at 65. Past the end of the data
        // mid() returns an empty array, so the result still has count entries.
        QByteArray bytes = names.mid(1 + kDA0AudioNameBytes * i, kDA0AudioNameBytes);
        // A name that fills all 32 bytes has no NUL and is kept whole.
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        out.push_back(DecodeDeviceText(bytes).trimmed());
    }
    return out;
}

QString DA0TrackText(int track, const QString &name)
{
    // Track 2 without a name gives "3 ", which trimming turns into "3".
    return QStringLiteral("%1 %2").arg(track + 1).arg(name).trimmed();
}

DA0Status DecodeDA0Status(const QByteArray &block)
{
    const auto word = [&](int at) {
        quint32 v = 0;
        // Bytes beyond the end of the block count as zero, so an empty block decodes to 0 programs
        // and 0 kbit/s. The bytes 10 27 00 00 give 10000.
        for (int i = 0; i < 4 && at + i < block.size(); ++i)
            v |= quint32(std::uint8_t(block[at + i])) << (8 * i);
        return v;
    };
    return {word(0), word(4)};
}

} // namespace orvik::panels
