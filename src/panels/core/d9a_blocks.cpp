/*
 * Describes the parameters of two related encoder forms, D9A and D9B, as tables, and builds their
 * requests. Choice tables pair a shown text with its stored code, row tables place each control at
 * an offset, and the four layouts at the end publish the rows. Offsets in the channel rows count
 * from the start of one channel record, while those in the common rows count from the start of the
 * whole block. D9APidCheck walks the same rows to refuse a record whose PIDs are too high.
 */
#include "panels/core/d9a_blocks.h"

#include "toolbox/tables/conversion_error.h"

#include <QtCore/QString>


namespace orvik::panels {

namespace {

// In these choice tables the number is the code stored in the block, so entries can be renamed,
// but a changed number alters what the device receives.
constexpr TTextValue kD9ATvStandards[] = {{"PAL-BGHID", 0}, {"PAL-CN", 1}, {"PAL-M", 2},    {"PAL-60", 3},
                                          {"NTSC", 4},      {"NTSC-M", 5}, {"NTSC-4.43", 6}};
constexpr TTextValue kD9AAspects[] = {{"4:3", 0}, {"16:9", 1}};
constexpr TTextValue kD9ACodings[] = {{"MPEG2", 0}, {"MPEG4", 1}, {"H.264", 2}};
// Even codes are the 50I formats and odd codes the 59.94I ones. Each pair shares a picture size
// except the first, which has 576 lines for code 0 and 480 for code 1.
constexpr TTextValue kD9AResolutions[] = {
    {"720*576 50I", 0},  {"720*480 59.94I", 1}, {"352*288 50I", 2},  {"352*288 59.94I", 3}, {"320*240 50I", 4},
    {"320*240 59.94I", 5}, {"320*180 50I", 6},  {"320*180 59.94I", 7}, {"176*144 50I", 8},  {"176*144 59.94I", 9},
    {"160*120 50I", 10}, {"160*120 59.94I", 11}, {"160*90 50I", 12},  {"160*90 59.94I", 13}};
constexpr TTextValue kD9ABitrateModes[] = {{"CBR", 0}, {"VBR", 1}};
constexpr TTextValue kD9APreDeblocking[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}};
constexpr TTextValue kD9AMctf[] = {{"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}};
constexpr TTextValue kD9ACabac[] = {{"OFF", 0}, {"ON", 1}};
// The two lowest rates carry the codes 10 and 11.
constexpr TTextValue kD9AAudioBitrates[] = {{"32Kbps", 10},  {"48Kbps", 11},  {"64Kbps", 0},  {"96Kbps", 1},
                                            {"112Kbps", 2},  {"128Kbps", 3},  {"160Kbps", 4}, {"192Kbps", 5},
                                            {"224Kbps", 6},  {"256Kbps", 7},  {"320Kbps", 8}, {"384Kbps", 9}};
// The codes run against the rates: 0 is the highest rate and 2 the lowest.
constexpr TTextValue kD9ASampleRates[] = {{"48000Hz", 0}, {"44100Hz", 1}, {"32000Hz", 2}};
constexpr TTextValue kD9AAudioFormats[] = {
    {"MPEG-1 LayerII", 0}, {"CE-AC3", 1}, {"PE-AC3", 2}, {"LC-AAC", 3}, {"HE-AAC", 4}};
// Enable stands first but has code 1, so an entry's position in this table must not be used as its
// code.
constexpr TTextValue kD9ANitInsert[] = {{"Enable", 1}, {"Disable", 0}};
constexpr TTextValue kD9ADeviceModes[] = {{"1IP", 0}, {"4IP", 1}};
// Code 0 selects the whole multiplex; from 1 on, the code equals the channel number.
constexpr TTextValue kD9AAsiChannels[] = {
    {"MPTS", 0}, {"Channel 1", 1}, {"Channel 2", 2}, {"Channel 3", 3}, {"Channel 4", 4}};
// There is no code 0: the first entry is 1, so position and code differ by one here too.
constexpr TTextValue kD9ATsPackets[] = {{"1", 1}, {"2", 2}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"7", 7}};
// Serves two D9B rows, the device mode and the ASI output channel, so an added or changed entry
// shows up in both.
constexpr TTextValue kD9BModes[] = {{"MPTS", 0}, {"Encoder", 1}};
constexpr TTextValue kD9BVideoInputs[] = {{"CVBS", 0}, {"SD-SDI", 1}};
constexpr TTextValue kD9BAudioInputs[] = {{"RCA", 0}, {"XLR", 1}, {"SD-SDI", 2}};
constexpr TTextValue kD9BAudioOutputs[] = {{"Output1 & Output2", 0}, {"Output1", 1}, {"Output2", 2}};

// The video rows both channel records share, from the record's start.
#define ORVIK_D9A_VIDEO_ROWS                                                                                     \
    ChoiceRow("cbSRC_TV_STANDARD", 0, 1, kD9ATvStandards).Caption("Video Standard"),                              \
        WholeRow("scbVideoBrightness", 1, 1).Caption("Brightness"),                                             \
        WholeRow("scbVideoContrast", 2, 1).Caption("Contrast"),                                                 \
        WholeRow("scbVideoSaturation", 3, 1).Caption("Saturation"), WholeRow("scbVideoHue", 4, 1).Caption("Hue"), \
        ChoiceRow("cbVID_ASPECT_RATIO", 5, 1, kD9AAspects).Caption("Aspect Ratio"),                               \
        ChoiceRow("rgVID_ENC_STANDARD", 6, 1, kD9ACodings).Caption("ENC Standard"),                               \
        ChoiceRow("cbResolutionXX", 7, 1, kD9AResolutions).Caption("Display Width"),                              \
        WholeRow("edtVideo_bitrate", 8, 4).Signed().Caption("Video Bitrate").Unit("Kbps"),                       \
        WholeRow("edtMax_video_bitrate", 12, 4).Signed().Caption("Max Video Bitrate").Unit("Kbps"),              \
        WholeRow("edtMin_video_bitrate", 16, 4).Signed().Caption("Min Video Bitrate").Unit("Kbps"),              \
        ChoiceRow("rgVID_BITRATE_MODE", 20, 1, kD9ABitrateModes).Caption("Bitrate Mode"),                         \
        ChoiceRow("cbPre_deblocking_length", 21, 1, kD9APreDeblocking).Caption("Pre Deblocking Length"),          \
        ChoiceRow("cbMctf_length", 22, 1, kD9AMctf).Caption("Mctf Length"),                                       \
        ChoiceRow("rgAcbac_enable", 23, 1, kD9ACabac).Caption("Acbac Enable")

constexpr TFieldRow kD9AChannelRows[] = {
    ORVIK_D9A_VIDEO_ROWS,
    ChoiceRow("rgAUDIO_BITRATE", 52, 1, kD9AAudioBitrates).Caption("Audio Bitrate"),
    ChoiceRow("rgOUTPUT_AUDIO_SAMPLE_RATE", 53, 1, kD9ASampleRates).Caption("Sampling Rate"),
    ChoiceRow("rgAUDIO_FORMAT", 54, 1, kD9AAudioFormats).Caption("Audio Format"),
    WholeRow("edtAudio_delay", 56, 4).Signed().Caption("Audio Delay").Unit("ms"),
    WholeRow("scbAudio_gain", 60, 4).Signed().Caption("Audio Gain"),
    WholeRow("edtProgram_number", 76, 2).Caption("Program Number"),
    HexRow("edtPmt_pid", 78, 2).Caption("PMT PID(0x)"),
    HexRow("edtOUT_VIDEO_PID", 80, 2).Digits(4).Caption("Video PID:0x"),
    HexRow("edtOUT_PCR_PID", 82, 2).Digits(4).Caption("PCR PID:0x"),
    HexRow("edtOUT_AUDIO_PID", 84, 2).Digits(4).Caption("Audio PID:0x"),
    WholeRow("edtIp_out_port", 86, 2).Port().Caption("Port"),
    IpRow("ipIp_out_address", 88).BigEndian().Caption("IP Output Address"),
    FlagRow("chkip_out_enable", 92, 1).Caption("IP Output Enable"),
    HexRow("edtOriginal_network_id", 94, 2).Caption("Original Network ID(0x)"),
    HexRow("edtTransport_stream_id", 96, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkFilterNullPkt", 98, 1).Caption("Filter Null Pkt"),
};

// This is not the D9A record with a fixed shift. A second audio set follows the first at a
// distance of 8 bytes (bitrate 52 and 60, delay 56 and 64), so byte 60, the audio gain in D9A, is
// a bitrate code here. The program number through the first audio PID lie 20 bytes later than in
// D9A. After that the second audio PID is inserted at 106 and the port moves behind the address,
// so offsets from there on have to be taken one by one.
constexpr TFieldRow kD9BChannelRows[] = {
    ORVIK_D9A_VIDEO_ROWS,
    ChoiceRow("cbVideo_input_interface", 24, 1, kD9BVideoInputs).Caption("Video Input Interface"),
    ChoiceRow("rgAUDIO_BITRATE", 52, 1, kD9AAudioBitrates).Caption("Audio Bitrate"),
    ChoiceRow("rgOUTPUT_AUDIO_SAMPLE_RATE", 53, 1, kD9ASampleRates).Caption("Sampling Rate"),
    ChoiceRow("rgAUDIO_FORMAT", 54, 1, kD9AAudioFormats).Caption("Audio Format"),
    WholeRow("edtAudio_delay", 56, 4).Signed().Caption("Audio Delay").Unit("ms"),
    ChoiceRow("rgAUDIO_BITRATE2", 60, 1, kD9AAudioBitrates).Caption("Audio Bitrate"),
    ChoiceRow("rgOUTPUT_AUDIO_SAMPLE_RATE2", 61, 1, kD9ASampleRates).Caption("Sampling Rate"),
    ChoiceRow("rgAUDIO_FORMAT2", 62, 1, kD9AAudioFormats).Caption("Audio Format"),
    WholeRow("edtAudio_delay2", 64, 4).Signed().Caption("Audio Delay").Unit("ms"),
    ChoiceRow("cbAudio_input_interface", 68, 1, kD9BAudioInputs).Caption("Audio Input Interface"),
    WholeRow("edtProgram_number", 96, 2).Caption("Program Number"),
    HexRow("edtPmt_pid", 98, 2).Caption("PMT PID(0x)"),
    HexRow("edtOUT_VIDEO_PID", 100, 2).Digits(4).Caption("Video PID:0x"),
    HexRow("edtOUT_PCR_PID", 102, 2).Digits(4).Caption("PCR PID:0x"),
    HexRow("edtOUT_AUDIO_PID_XX", 104, 2).Digits(4).Caption("Audio1 PID(0x)"),
    HexRow("edtOUT_AUDIO_PID2", 106, 2).Digits(4).Caption("Audio2 PID(0x)"),
    IpRow("ipIp_out_address", 108).BigEndian().Caption("IP Output Address"),
    WholeRow("edtIp_out_port", 112, 2).Port().Caption("Port"),
    FlagRow("chkip_out_enable", 114, 1).Caption("IP Output Enable"),
    HexRow("edtOriginal_network_id", 116, 2).Caption("Original Network ID(0x)"),
    HexRow("edtTransport_stream_id", 118, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkFilterNullPkt", 120, 1).Caption("Filter Null Pkt"),
    ChoiceRow("cbAudio_output_select", 121, 1, kD9BAudioOutputs).Caption("Audio Output Select"),
};

#undef ORVIK_D9A_VIDEO_ROWS

// The common part from `at` on; the 0x9A form has the TS packet count.
#define ORVIK_D9A_COMMON_ROWS(at, modes, asi, asiCaption)                                                      \
    DecimalRow("edtbOutput_stream", at, 4, 3).Caption("Output Bitrate").Unit("Mbps"),                         \
        HexRow("edtOrgNetworkId", at + 4, 2).Digits(4).Caption("Original Network ID"),                        \
        HexRow("edtStreamId", at + 6, 2).Digits(4).Caption("TS ID"),                                          \
        ChoiceRow("rgNitInsert", at + 8, 1, kD9ANitInsert).Caption("NIT Insertion"),                           \
        FlagRow("chkSDT_insert", at + 9, 1).Caption("SDT Insertion"),                                         \
        WholeRow("edtIpOutPort", at + 10, 2).Port().Caption("Port"),                                          \
        IpRow("ipOutAddress", at + 12).BigEndian().Caption("IP Output Address"),                              \
        FlagRow("chkOutEnable", at + 16, 1).Caption("IP Output Enable"),                                      \
        ChoiceRow("cbDevice_mode", at + 17, 1, modes).Caption("Device Mode"),                                 \
        ChoiceRow("cbAsi_out_channel", at + 18, 1, asi).Caption(asiCaption)

// The macro covers the first 19 bytes from kD9ACommonAt, offsets 0 to 18. The packet count then
// takes offset 19 and pushes the null-packet filter to 20.
constexpr TFieldRow kD9ACommonRows[] = {
    ORVIK_D9A_COMMON_ROWS(kD9ACommonAt, kD9ADeviceModes, kD9AAsiChannels, "Asi Out Channel"),
    ChoiceRow("cbUdp_stream_ts_package", kD9ACommonAt + 19, 1, kD9ATsPackets).Caption("Udp Stream Ts Package"),
    FlagRow("chkMuxFilterNullPkt", kD9ACommonAt + 20, 1).Caption("MPTS Filter Null Pkt"),
};

// Without a packet count the null-packet filter sits at offset 19. The control has the same name
// as in D9A but lies one byte earlier within the common part.
constexpr TFieldRow kD9BCommonRows[] = {
    ORVIK_D9A_COMMON_ROWS(kD9BCommonAt, kD9BModes, kD9BModes, "ASI Out Channel"),
    FlagRow("chkMuxFilterNullPkt", kD9BCommonAt + 19, 1).Caption("MPTS Filter Null Pkt"),
};

#undef ORVIK_D9A_COMMON_ROWS

} // namespace

// Sized for a single channel record, so it has to be applied to the bytes of one channel and not
// to the whole block.
const TBlockLayout kD9AChannelLayout{"D9A encoder channel", kD9AChannelRecordSize, kD9AChannelRows, SetStart::LastRead};
// Sized for the whole block although its rows cover just the common part; the remaining bytes of a
// write come from the last read.
const TBlockLayout kD9ACommonLayout{"D9A parameters", kD9ABlockSize, kD9ACommonRows, SetStart::LastRead};
const TBlockLayout kD9BChannelLayout{"D9B encoder channel", kD9BChannelRecordSize, kD9BChannelRows, SetStart::LastRead};
const TBlockLayout kD9BCommonLayout{"D9B parameters", kD9BBlockSize, kD9BCommonRows, SetStart::LastRead};

// The type byte is a parameter, so one function serves more than one device type: 0x9A gives 47 9A
// 04 for reading and 47 9A 05 for writing.
TBlockRequests D9ARequests(int type)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47", 1) + char(type) + char(0x04);
    requests.writeHeader = QByteArray("\x47", 1) + char(type) + char(0x05);
    // A read may take ten times as long as the acknowledgement of a write.
    requests.readTimeoutMs = 5000;
    requests.writeTimeoutMs = 500;
    requests.writeReply = WriteReply::EchoHeader;
    // No read follows a write, so values shown afterwards are those that were sent, not ones
    // fetched back from the device.
    requests.reReadAfterSet = false;
    return requests;
}

// Builds the three bytes and sends nothing; type 0x9A gives 47 9A 15.
QByteArray D9AAutoFlagsRequest(int type)
{
    return QByteArray("\x47", 1) + char(type) + char(0x15);
}

// Throws ConversionError at the first PID above the limit, in row order, so later ones go
// unreported until that one is corrected. Returning normally means no PID that was examined is too
// high. The common layouts have no matching rows, so the check has no effect on them.
void D9APidCheck(const TBlockLayout &layout, QByteArrayView record)
{
    // A view of the same bytes as unsigned values, without a copy; it is valid only while `record`
    // is.
    const auto bytes = std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(record.data()),
                                                     std::size_t(record.size()));
    for (const TFieldRow &row : layout.rows) {
        // PID rows are recognised by name: a hexadecimal row whose control contains "pid" in any
        // case. edtPmt_pid and edtOUT_VIDEO_PID match, while edtTransport_stream_id does not.
        // Renaming a control so that "pid" disappears silently takes it out of the check.
        const bool pid = row.kind == FieldKind::Hex && QString::fromLatin1(row.control).contains(QLatin1String("pid"), Qt::CaseInsensitive);
        // A row that reaches past the end of the record is skipped, which keeps the read below in
        // bounds. The D9A audio PID at 84, two bytes wide, needs at least 86 bytes; an empty
        // record passes without any check.
        if (!pid || record.size() < row.offset + row.width)
            continue;
        const std::int64_t value = ReadFieldValue(bytes, row);
        // A two-byte field can hold values up to 0xFFFF, so 0x2000 fits the record but is refused
        // here. The range in the message is fixed text and has to be changed together with
        // kD9AHighestPid.
        if (value > kD9AHighestPid)
            throw ConversionError(QStringLiteral("%1: PID 0x%2 is out of range (0 to 0x1FFF)")
                                      .arg(QString::fromUtf8(row.caption ? row.caption : row.control))
                                      .arg(value, 0, 16));
    }
}

} // namespace orvik::panels
