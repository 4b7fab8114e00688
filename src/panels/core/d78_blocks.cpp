/*
 * Describes the D78 decoder's data blocks as row tables and performs its request and reply
 * exchanges. The tables at the top feed the layouts, which pair each row list with a block size
 * and a starting state for writes. Small parsers turn track names, card names and BISS words into
 * checked values. Requests share one three-byte head, and the query functions go through a common
 * exchange that compares that head before handing back the payload. Two senders and the channel
 * program reader have their own paths because they expect a different kind of answer, or none.
 */
#include "panels/core/d78_blocks.h"

#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"

#include <algorithm>
#include <array>
#include <vector>

namespace orvik::panels {

namespace {

constexpr TTextValue kD78TunerTypes[] = {{"DVB-S/S2", 0}, {"DVB-C", 1}, {"DVB-T(ISDB-T)", 2}, {"ATSC", 3}};
// Value 1 has no row, so list position and value differ: Tuner(ASI) is the second item but stands
// for 2.
constexpr TTextValue kD78Interfaces[] = {{"IP", 0}, {"Tuner(ASI)", 2}};
// Two codes share the text "HD", so the text alone cannot tell them apart; code that cares must
// keep the number.
constexpr TTextValue kD78HardwareTypes[] = {
    {"SD", kD78HardwareSd}, {"HD", kD78HardwareHd}, {"HD", kD78HardwareHdNoSelect}};
constexpr TTextValue kD78Constellations[] = {
    {"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
// The values run downwards, so the first item, Off, is 2. Use the row's value, not its position.
constexpr TTextValue kD78LnbSupplies[] = {{"Off", 2}, {"Vertical(13V)", 1}, {"Horizontal(18V)", 0}};
constexpr TTextValue kD78Tones[] = {{"OFF", 0}, {"ON", 1}};
constexpr TTextValue kD78Bandwidths[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};
constexpr TTextValue kD78DvbtModes[] = {{"2K", 0}, {"8K", 1}};
constexpr TTextValue kD78AudioModeRows[] = {{"Stereo", 0}, {"left Channel", 1}, {"right Channel", 2}};
// This numbering is separate from the SD resolution table's: SECAM is 8 here and 11 there.
constexpr TTextValue kD78TvStandardRows[] = {{"NONE", 0},     {"NTSCM", 1}, {"NTSCM_J", 2}, {"NTSCM_443", 3},
                                             {"PALBDGHI", 4}, {"PALM", 5},  {"PALN", 6},    {"PALN_C", 7},
                                             {"SECAM", 8},    {"SECAM_AUX", 9}};
// Values start at 5 and overlap those of the HD table: 5 is PAL-BDGHI here but 480i there. A
// stored number can be read only with the table that fits the hardware type.
constexpr TTextValue kD78SdResolutionRows[] = {{"PAL-BDGHI", 5}, {"NTSC", 6},   {"PAL-N", 7},  {"PAL-NAR", 8},
                                               {"PAL-M", 9},     {"NTSC-M", 10}, {"SECAM", 11}, {"AUTO", 12}};
constexpr TTextValue kD78HdResolutionRows[] = {{"1080I@50", 0}, {"1080I@60", 1},    {"720P", 2},
                                               {"576P", 3},     {"576I", 4},        {"480i", 5},
                                               {"480p", 6},     {"1080I@59.94", 7}, {"720P@59.94", 8},
                                               {"Auto", 9}};

const TFieldRow kD78ParamRows[] = {
    IpRow("ipsrc_ip", 0).BigEndian().Caption("Input IP"),
    IpRow("ipdest_ip", 4).BigEndian().Caption("Output IP"),
    WholeRow("edtsrc_port", 8, 2).Port().Caption("Port"),
    WholeRow("edtdest_port", 10, 2).Port().Caption("Port"),
    ChoiceRow("cbprg_cnt", kD78ProgramCountOffset, 2, NumberedChoices(0, 256)).Caption("Program Count"),
    WholeRow("edtdvbsSatFreq", 16, 4).Caption("Downlink Frequency").Unit("M"),
    WholeRow("edtdvbsLNBFreq", 20, 4).Caption("LNB Frequency"),
    WholeRow("edtdvbsSymbolRate", 24, 4).Limits({1000, 45000, 1}).Caption("Symbol Rate").Unit("K"),
    WholeRow("edtdvbcFreq", 28, 4).Limits({48000, 860000, 1}).Caption("Frequency").Unit("K"),
    ChoiceRow("cbdvbcConstellation", 32, 1, kD78Constellations).Caption("Constellation"),
    FlagRow("chkenableIPOutput", 35, 1).Caption("IP Output"),
    WholeRow("edtdvbcSymbolRate", 36, 4).Limits({1000, 7000, 1}).Caption("Symbol Rate").Unit("K"),
    DecimalRow("edtdvbtFreq", 40, 4, 3).Finer(FinerDigits::Drop).Caption("Frequency").Unit("M"),
    ChoiceRow("cbdvbsVolLNB", 44, 1, kD78LnbSupplies).Caption("Polarization"),
    ChoiceRow("cbdvbs22KHz", 45, 1, kD78Tones).Caption("22KHz"),
    ChoiceRow("cbdvbtBandwidth", 46, 1, kD78Bandwidths).Caption("Bandwidth"),
    ChoiceRow("cbdvbtTransMode", 47, 1, kD78DvbtModes).Caption("TransmissionMode"),
    ChoiceRow("cbtunerType", kD78TunerTypeOffset, 1, kD78TunerTypes).Caption("Tuner"),
    ChoiceRow("cbsrc_interface", 49, 1, kD78Interfaces).Caption("Input Interface"),
    FlagRow("chksubtitleEnable", 53, 1).OnlyOnValue().Caption("Subtitle Enable"),
    WholeRow("scbvolume", kD78VolumeOffset, 1).Caption("Volume"),
};

constexpr TTextValue kD78CcSwitches[] = {{"OFF", 0}, {"EIA608", 1}, {"EIA708", 2}};
constexpr TTextValue kD78AspectRatios[] = {{"16:9 FULL", 0},
                                           {"16:9 Letter Box", 1},
                                           {"4:3  FULL", 2},
                                           {"4:3  Letter Box", 3},
                                           {"16:9->4:3  Crop", 4}};
constexpr TTextValue kD78Spdif[] = {{"Compressed Off", 0}, {"Auto PCM", 1}};
constexpr TTextValue kD78AudioChannels[] = {{"Auto", 0}, {"2 Channels", 1}};

// Byte 0 has no row. The layout starts a write from the block last read, so that byte goes back as
// it came.
const TFieldRow kD78AvRows[] = {
    ChoiceRow("cbVccswitch", 1, 1, kD78CcSwitches).Caption("CC Switch"),
    FlagRow("chkVfingerswitch", 2, 1).Caption("Finger Switch"),
    ChoiceRow("cbVaspectratio", 3, 1, kD78AspectRatios).Caption("Aspect Ratio"),
    ChoiceRow("rgAspdif", 4, 1, kD78Spdif).Caption("Audio Spdif"),
    ChoiceRow("rgAchcfg", 5, 1, kD78AudioChannels).Caption("Audio Channel Set"),
};

constexpr TTextValue kD78GuardIntervals[] = {{"1/32", 0}, {"1/16", 1}, {"1/8", 2}, {"1/4", 3}};
// Modes count from 1, unlike the neighbouring lists; D78InterleaveTexts expects these same
// numbers.
constexpr TTextValue kD78IsdbModes[] = {{"2k(mode 1)", 1}, {"4k(mode 2)", 2}, {"8k(mode 3)", 3}};
constexpr TTextValue kD78CodeRates[] = {{"1/2", 0}, {"2/3", 1}, {"3/4", 2}, {"5/6", 3}, {"7/8", 4}};
constexpr TTextValue kD78Modulations[] = {{"DQPSK", 0}, {"QPSK", 1}, {"16QAM", 2}, {"64QAM", 3}};
// These are the lengths for transmission mode 1. The stored value is the position 0 to 3, and what
// it means depends on the mode: 2 is "8" in mode 1, "4" in mode 2 and "2" in mode 3.
// D78InterleaveTexts gives the texts for each mode.
constexpr TTextValue kD78Interleave1[] = {{"0", 0}, {"4", 1}, {"8", 2}, {"16", 3}};

// Layers A, B and C repeat the same group of three bytes: code rate, modulation, segment count.
// The count list starts at 1 for A and at 0 for B and C, so B and C can be left without segments
// but A cannot.
const TFieldRow kD78IsdbOutRows[] = {
    FlagRow("chkPartialReception_out1", 0, 1).Caption("Partial Reception"),
    ChoiceRow("cbCurrent_guard_interval_out1", 1, 1, kD78GuardIntervals).Caption("Guard Interval"),
    ChoiceRow("cbchTransMode_out1", kD78IsdbTransModeOffset, 1, kD78IsdbModes).Caption("transmission mode"),
    ChoiceRow("cbCh00_bandwidth", 3, 1, kD78Bandwidths).Caption("Bandwidth"),
    ChoiceRow("cbConCodRateA_out1", 4, 1, kD78CodeRates),
    ChoiceRow("cbCarriModA_out1", 5, 1, kD78Modulations),
    ChoiceRow("cbSegNumberA_out1", 6, 1, NumberedChoices(1, 13)),
    ChoiceRow("cbConCodRateB_out1", 7, 1, kD78CodeRates),
    ChoiceRow("cbCarriModB_out1", 8, 1, kD78Modulations),
    ChoiceRow("cbSegNumberB_out1", 9, 1, NumberedChoices(0, 12)),
    ChoiceRow("cbConCodRateC_out1", 10, 1, kD78CodeRates),
    ChoiceRow("cbCarriModC_out1", 11, 1, kD78Modulations),
    ChoiceRow("cbSegNumberC_out1", 12, 1, NumberedChoices(0, 11)),
    FlagRow("chkRS_encode", 13, 1).Caption("RS Encode"),
    ChoiceRow("cbInterLenA_out1", 14, 1, kD78Interleave1),
    ChoiceRow("cbInterLenB_out1", 15, 1, kD78Interleave1),
    ChoiceRow("cbInterLenC_out1", 16, 1, kD78Interleave1),
};

constexpr TTextValue kD78PatLayers[] = {{"Auto", 0}, {"Layer A", 1}, {"Layer B", 2}, {"Layer C", 3}};
// Differs from the PAT list only in the Off row, whose value of 255 lies apart from the layer
// numbers.
constexpr TTextValue kD78TableLayers[] = {{"Auto", 0}, {"Layer A", 1}, {"Layer B", 2}, {"Layer C", 3}, {"Off", 255}};

const TFieldRow kD78SiLayerRows[] = {
    ChoiceRow("rgCh00_chPAT", 0, 1, kD78PatLayers).Caption("PAT"),
    ChoiceRow("rgCh00_chSDT", 1, 1, kD78TableLayers).Caption("SDT"),
    ChoiceRow("rgCh00_chCAT", 2, 1, kD78TableLayers).Caption("CAT"),
    ChoiceRow("rgCh00_chNIT", 3, 1, kD78TableLayers).Caption("NIT"),
};

// Units of 200 ms; the field is one byte.
constexpr TValueLimits kD78PeriodLimits{1, 255, 1};
// A value of 5 means one second, and 255, the most a byte holds, means 51 seconds. The lower limit
// keeps out a period of 0.
const TFieldRow kD78TablePeriodRows[] = {
    WholeRow("edtPatCh0", 0, 1).Limits(kD78PeriodLimits).Caption("PAT"),
    WholeRow("edtPmtCh0", 1, 1).Limits(kD78PeriodLimits).Caption("PMT"),
    WholeRow("edtSdtCh0", 2, 1).Limits(kD78PeriodLimits).Caption("SDT"),
    WholeRow("edtCatCh0", 3, 1).Limits(kD78PeriodLimits).Caption("CAT"),
    WholeRow("edtNitCh0", 4, 1).Limits(kD78PeriodLimits).Caption("NIT"),
};

const TFieldRow kD78NetworkIdRows[] = {
    HexRow("edtOriginal_network_id", 0, 2).Caption("Original Network ID(0x)"),
    HexRow("edtTransport_stream_id", 2, 2).Caption("Transport Stream ID(0x)"),
};

constexpr TTextValue kD78OutputModes[] = {
    {"Mux", 0}, {"Tuner passthrougth", 1}, {"ASI passthrougth", 2}, {"IP passthrougth", 3}};
// The values are codes, not rates: "64" is stored as 2.
constexpr TTextValue kD78CiBitrates[] = {{"48", 0}, {"54", 1}, {"64", 2}, {"80", 3}, {"108", 4}};

// The descrambling boxes are checked when their byte is 0 (descrambling on).
const TFieldRow kD78OutputRows[] = {
    FlagRow("chkAsi_descramb_flag", 0, 1).OnOff(0, 1).OnlyOnValue().Caption("Asi Descramb"),
    FlagRow("chkIp_descramb_flag", 1, 1).OnOff(0, 1).OnlyOnValue().Caption("IP Descramb"),
    FlagRow("chkTunerDescrambFlag", 2, 1).OnOff(0, 1).OnlyOnValue().Caption("Tuner DescrambF"),
    ChoiceRow("cbOutputmode", 3, 1, kD78OutputModes).Caption("Output mode"),
    ChoiceRow("cbCIMAXBitrate", 4, 1, kD78CiBitrates).Caption("CI MAX Bitrate"),
    DecimalRow("edtOutputBitrate2", 8, 4, 3).Finer(FinerDigits::Drop).Caption("Output Bitrate(Mbps)"),
};

// Bytes 4 to 7 have no row, and the layout starts from zeros, so a write built from these rows
// alone sends them as 0.
const TFieldRow kD78SelectRows[] = {
    DecimalRow("edtOutputBitrate", 0, 4, 3).Finer(FinerDigits::Drop).Caption("Bitrate"),
    IpRow("ipservice_ip", 8).BigEndian().Caption("Service IP"),
};

constexpr TTextValue kD78WordModes[] = {{"Mode 1", 1}, {"Mode E", 2}};
// The burned-key box stores 1 when checked and 2 when clear, so 0 is neither of its written
// values. The 16 bytes before these rows belong to no row here.
const TFieldRow kD78BissRows[] = {
    ChoiceRow("cbucWordMode", 16, 1, kD78WordModes).Caption("Word Mode(0x)"),
    FlagRow("chkucUseBurnedKey", 17, 1).OnOff(1, 2).OnlyOnValue().Caption("Burned Key(0x)"),
};

constexpr int kD78NameBytes = 32;

QString D78TrimmedName(QByteArrayView field)
{
    QByteArray bytes = field.toByteArray();
    // The cut comes before decoding, so bytes left over after the first zero do not reach the
    // text. A name that fills its whole field has no zero and is taken in full.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return DecodeDeviceText(bytes).trimmed();
}

bool D78HeadMatches(QByteArrayView reply, const QByteArray &request)
{
    // Compares 'G', the device type and the command. The size tests come first so that the
    // comparison stays inside both arrays; request bytes after the third are not compared.
    return reply.size() >= 3 && request.size() >= 3 && std::equal(reply.begin(), reply.begin() + 3, request.begin());
}

} // namespace

// Objects in one source file are initialised in the order they are defined, so the row arrays must
// stay above the layouts that refer to them.
const TBlockLayout kD78ParamLayout{"D78 decoder parameters", kD78ParamSize, kD78ParamRows, SetStart::LastRead};
const TBlockLayout kD78AvLayout{"D78 audio and video", kD78AvSize, kD78AvRows, SetStart::LastRead};
const TBlockLayout kD78IsdbOutLayout{"D78 ISDB-T output", kD78IsdbOutSize, kD78IsdbOutRows, SetStart::LastRead};
// Zeros, unlike LastRead, builds a write from an empty block. It suits blocks whose rows cover
// what has to be sent; a byte without a row is sent as 0 unless the caller fills it in.
const TBlockLayout kD78SiLayerLayout{"D78 SI layers", kD78SiLayerSize, kD78SiLayerRows, SetStart::Zeros};
const TBlockLayout kD78TablePeriodLayout{"D78 table periods", kD78TablePeriodSize, kD78TablePeriodRows,
                                         SetStart::Zeros};
const TBlockLayout kD78NetworkIdLayout{"D78 network ids", kD78NetworkIdSize, kD78NetworkIdRows, SetStart::Zeros};
const TBlockLayout kD78OutputLayout{"D78 descrambling and output", kD78OutputSize, kD78OutputRows, SetStart::Zeros};
const TBlockLayout kD78SelectLayout{"D78 program selection", kD78SelectSize, kD78SelectRows, SetStart::Zeros};
const TBlockLayout kD78BissLayout{"D78 BISS", kD78BissSize, kD78BissRows, SetStart::Zeros};

const TextValueTable kD78SdResolutions = kD78SdResolutionRows;
const TextValueTable kD78HdResolutions = kD78HdResolutionRows;
const TextValueTable kD78TvStandards = kD78TvStandardRows;
const TextValueTable kD78HardwareTypeTable = kD78HardwareTypes;
const TextValueTable kD78AudioModes = kD78AudioModeRows;

// The position of a text is the value stored in the block, so each list must keep four entries in
// this order. An unknown mode gives an empty list.
std::vector<QString> D78InterleaveTexts(int transMode)
{
    switch (transMode) {
    case 1:
        return {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")};
    case 2:
        return {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")};
    case 3:
        return {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")};
    default:
        return {};
    }
}

QString D78CardStateText(int state)
{
    static const char *const texts[] = {"Empty", "Init ...", "Unknown", "Init Ok"};
    // The mask keeps the index within the four texts for any input: a state of 5 reads as 1, "Init
    // ...".
    return QString::fromLatin1(texts[state & 3]);
}

std::optional<D78TrackAndCardNames> D78TrackAndCardNames::Decode(QByteArrayView data)
{
    if (data.isEmpty())
        return std::nullopt;
    // Read as unsigned, so a count of 128 or more does not turn negative and slip past the size
    // check.
    const int tracks = quint8(data[0]);
    // Two tracks need 1 + 2 * 32 = 65 bytes. A shorter reply is refused as a whole rather than
    // giving part of the names.
    if (data.size() < 1 + qsizetype(tracks) * kD78NameBytes)
        return std::nullopt;
    D78TrackAndCardNames names;
    for (int i = 0; i < tracks; ++i)
        names.tracks.push_back(D78TrimmedName(data.sliced(1 + i * kD78NameBytes, kD78NameBytes)));
    // The byte between the last track name and the first card name is stepped over without being
    // read. With two tracks the card names start at 1 + 64 + 1 = 66.
    const qsizetype cards = 1 + qsizetype(tracks) * kD78NameBytes + 1;
    // Card names are optional: with two tracks they need 130 bytes, and a shorter reply still
    // returns its tracks with both card names empty.
    if (data.size() >= cards + 2 * kD78NameBytes) {
        names.cardA = D78TrimmedName(data.sliced(cards, kD78NameBytes));
        names.cardB = D78TrimmedName(data.sliced(cards + kD78NameBytes, kD78NameBytes));
    }
    return names;
}

// Reports a bad text through `error` instead of throwing, and leaves `bytes` unset in that case.
// `name` goes into the message so the user knows which word to correct.
D78BissWord ParseD78BissWord(const QString &text, int digits, const QString &name)
{
    D78BissWord word;
    if (text.size() > digits) {
        word.error = QStringLiteral("%1: at most %2 hexadecimal digits").arg(name).arg(digits);
        return word;
    }
    // The area is zeroed and larger than the word, so bytes the text does not fill stay 0.
    // `digits` must not exceed 512, as the result is copied from this area.
    std::array<std::uint8_t, 256> area{};
    if (HexToBytes(area, text) < 0) {
        word.error = QStringLiteral("%1: only hexadecimal digits (0-9, A-F)").arg(name);
        return word;
    }
    // The length depends on `digits`, not on the text typed: 12 digits always give 6 bytes.
    word.bytes = QByteArray(reinterpret_cast<const char *>(area.data()), digits / 2);
    return word;
}

QByteArray D78Request(int command, const QByteArray &bytes)
{
    // The first two bytes are 'G' and the device type 0x78. Without extra bytes the request is
    // just the three-byte head that replies are matched against.
    return QByteArray("\x47\x78", 2) + char(command) + bytes;
}

namespace {

// One request and its reply, which must echo 'G', the type and the command and carry at least
// `minPayload` bytes after the first `skip`. Its outcome is noted once, naming `what`.
std::optional<QByteArray> D78Exchange(const QString &ip, int port, const QByteArray &request, int skip, int minPayload,
                                      int maxPayload, int timeoutMs, const QString &what)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return std::nullopt;
    // The 1000 spare bytes leave room for a reply longer than the caller wants; the surplus is cut
    // off when the payload is taken.
    std::vector<std::uint8_t> reply(size_t(skip + maxPayload + 1000), 0);
    const TLinkReply got = link.ReceivePart(reply, HeaderEcho(request, skip + minPayload));
    // Noted before the result is tested, so failed exchanges are recorded as well as good ones.
    NoteLinkOutcome(ip, port, got.outcome, true, what);
    if (!got)
        return std::nullopt;
    const QByteArrayView view(reply.data(), got.length);
    if (!D78HeadMatches(view, request))
        return std::nullopt;
    // Returns at most `maxPayload` bytes: with skip 3 and a limit of 100, a 60-byte reply gives
    // 57. The payload is copied because the view points into `reply`, which ends with this
    // function.
    return view.sliced(skip, std::min(got.length - skip, maxPayload)).toByteArray();
}

} // namespace

std::optional<QByteArray> D78QueryAny(const QString &ip, int port, const QByteArray &request, int skip,
                                      int maxPayload, int timeoutMs, const QString &what)
{
    // With a minimum of 0, a reply carrying no payload is still a success. Callers must tell an
    // empty array, which means answered, from no value, which means failed.
    return D78Exchange(ip, port, request, skip, 0, maxPayload, timeoutMs, what);
}

std::optional<QByteArray> D78Query(const QString &ip, int port, const QByteArray &request, int skip,
                                   int payloadLength, int timeoutMs, const QString &what)
{
    // Minimum and maximum are the same, so the caller gets exactly `payloadLength` bytes or
    // nothing and can read fixed offsets without another length check.
    return D78Exchange(ip, port, request, skip, payloadLength, payloadLength, timeoutMs, what);
}

bool D78Send(const QString &ip, int port, const QByteArray &request, int timeoutMs, bool awaitReply)
{
    // On this path `timeoutMs` is not used, and the result speaks only for the sending, not for
    // what the device did with the request.
    if (!awaitReply) {
        return SendDatagram(ip, port, request);
    }
    // Skips the three-byte head and asks for no payload, so the echoed head alone counts as
    // confirmation.
    return D78QueryAny(ip, port, request, 3, 0, timeoutMs).has_value();
}

bool D78SendUnanswered(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::vector<std::uint8_t> reply(1024);
    const TLinkReply got = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), reply, timeoutMs);
    // Silence from the device is expected and counts as success; only a request that was not sent
    // or was cancelled returns false. The reply buffer is needed for the exchange, but its content
    // is not looked at.
    return got.outcome != LinkOutcome::NotSent && got.outcome != LinkOutcome::Cancelled;
}

QByteArray ReadD78ChannelPrograms(const QString &ip, int port, int command, int channel, int timeoutMs)
{
    // The channel travels as a single byte after the command, making a four-byte request.
    const QByteArray request = D78Request(command, QByteArray(1, char(channel)));
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return {};
    // Fragments are matched on the three-byte head, without the channel byte. Only the collected
    // bytes are returned, so an empty result can mean a failed send as well as a list without
    // data.
    return link.ReceiveFragmentedList(8, QByteArrayView(request).first(3),
                                      QStringLiteral("programs of input channel %1").arg(channel))
        .bytes;
}

} // namespace orvik::panels
