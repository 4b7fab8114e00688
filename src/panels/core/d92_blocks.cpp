/*
 * Describes the two transcoder blocks as tables of rows, and holds the program-list, card-table
 * and search code that works beside them. A list is fetched by ReadFragmentedProgramList, split by
 * DecodeProgramList and labelled by ProgramChoiceText. UnpackCardBytes and PackCardBytes turn the
 * 2-bit card fields into choices and back. RunProgramSearch polls through the caller's hooks,
 * which supply the clock, the waiting and the display, so the loop itself touches neither device
 * nor screen.
 */
#include "panels/core/d92_blocks.h"

#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>

namespace orvik::panels {

namespace {

// In these tables the number beside each text is the value stored in the block, so changing one
// changes what is exchanged with the device. They need not be consecutive: the interface table has
// 0 and 2 but no 1.
constexpr TTextValue kD92TunerTypes[] = {{"DVB-S/S2", 0}, {"DVB-C", 1}, {"DVB-T", 2}};
constexpr TTextValue kD92Interfaces[] = {{"IP", 0}, {"Tuner(ASI)", 2}};
constexpr TTextValue kD92HardwareTypes[] = {{"SD", kD92HardwareSd}, {"HD", kD92HardwareHd}};
constexpr TTextValue kD92Resolutions[] = {{"576I", 4}, {"480I", 5}};
constexpr TTextValue kD92Constellations[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kD92Polarisations[] = {{"Vertical(13V)", 0}, {"Horizontal(18V)", 1}};
constexpr TTextValue kD92Tones[] = {{"OFF", 0}, {"ON", 1}};
constexpr TTextValue kD92Bandwidths[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};
constexpr TTextValue kD92TransModes[] = {{"2K", 0}, {"8K", 1}};
constexpr TTextValue kD92RateModes[] = {{"CBR", 0}, {"VBR", 1}};
constexpr TTextValue kD92AudioRates[] = {{"64 Kbps", 0},  {"96 Kbps", 1},  {"128 Kbps", 2},
                                         {"192 Kbps", 3}, {"256 Kbps", 4}, {"384 Kbps", 5}};
constexpr TTextValue kD92SamplingRates[] = {{"48 KHz", 0}, {"44.1 KHz", 1}, {"32 KHz", 2}};

// Each row gives a control name, a byte offset and a width. The rows are not a full map of the 96
// bytes: the selected program at 14, the counters at 51 and 52, and the card bytes from 56 have
// none.
const TFieldRow kD92ParamRows[] = {
    kTranscoderInputIpRow,
    kTranscoderOutputIpRow,
    kTranscoderInputPortRow,
    kTranscoderOutputPortRow,
    ChoiceRow("cbprg_cnt", kD92ProgramCountOffset, 2, NumberedChoices(0, 256)).Caption("Program Count"),
    WholeRow("edtdvbsSatFreq", 16, 4).Caption("Downlink Frequency").Unit("M"),
    WholeRow("edtdvbsLNBFreq", 20, 4).Caption("LNB Frequency"),
    WholeRow("edtdvbsSymbolRate", 24, 4).Limits({1000, 45000, 1}).Caption("Symbol Rate").Unit("K"),
    WholeRow("edtdvbcFreq", 28, 4).Limits({48000, 860000, 1}).Caption("Frequency").Unit("K"),
    ChoiceRow("cbdvbcConstellation", 32, 1, kD92Constellations).Caption("Constellation"),
    ChoiceRow("cbresolution", 34, 1, kD92Resolutions).Caption("Resolution"),
    kTranscoderIpOutputRow,
    WholeRow("edtdvbcSymbolRate", 36, 4).Limits({1000, 7000, 1}).Caption("Symbol Rate").Unit("K"),
    DecimalRow("edtdvbtFreq", 40, 4, 3).Finer(FinerDigits::Drop).Caption("Frequency").Unit("M"),
    ChoiceRow("cbdvbsVolLNB", 44, 1, kD92Polarisations).Caption("Polarization"),
    ChoiceRow("cbdvbs22KHz", 45, 1, kD92Tones).Caption("22KHz"),
    ChoiceRow("cbdvbtBandwidth", 46, 1, kD92Bandwidths).Caption("Bandwidth"),
    ChoiceRow("cbdvbtTransMode", 47, 1, kD92TransModes).Caption("TransmissionMode"),
    ChoiceRow("cbtunerType", kD92TunerTypeOffset, 1, kD92TunerTypes).Caption("Tuner"),
    ChoiceRow("cbsrc_interface", 49, 1, kD92Interfaces).Caption("Input Interface"),
    ChoiceRow("cbhardwareType", kD92HardwareTypeOffset, 1, kD92HardwareTypes).Caption("Hardware Type"),
    FlagRow("chksubtitleEnable", 53, 1).Caption("Subtitle Enable"),
    WholeRow("scbvolume", 54, 1).Caption("Volume"),
    ChoiceRow("cbaudioSelect", 55, 1, NumberedChoices(0, 31)).Caption("Audio Select"),
};

// Rows cover bytes 0 to 20 of the 63; the provider and program names at 22 and 43 are not among
// them.
const TFieldRow kD92TranscodeRows[] = {
    WholeRow("scbVideo_stream", 0, 4).Caption("Video Bitrate"),
    HexRow("edtPMTPID", 4, 2).Caption("PMT PID(0x)"),
    HexRow("edtVideoPID", 6, 2).Caption("Video PID(0x)"),
    HexRow("edtAudioPID", 8, 2).Caption("Audio PID(0x)"),
    HexRow("edtPCRPID", 10, 2).Caption("PCR PID(0x)"),
    HexRow("edtOriginal_network_id", 12, 2).Caption("Original Network ID(0x)"),
    HexRow("edtStreamId", 14, 2).Caption("TS ID(0x)"),
    WholeRow("edtProgram_Number", 16, 2).Caption("Program Num"),
    ChoiceRow("rgBitrateCtrlMode", 18, 1, kD92RateModes).Caption("Bitrate Mode"),
    ChoiceRow("cbAudioBitRate", 19, 1, kD92AudioRates).Caption("Audio Bitrate"),
    ChoiceRow("cbAudioSamplingFreq", 20, 1, kD92SamplingRates).Caption("Audio Sampling Frequency"),
};

} // namespace

// Both layouts start from the last block read rather than from zeros, since the rows leave bytes
// undeclared that would otherwise lose their values on a write.
const TBlockLayout kD92ParamLayout{"D92 transcoder parameters", kD92ParamSize, kD92ParamRows, SetStart::LastRead};
const TBlockLayout kD92TranscodeLayout{"D92 transcoder settings", kD92TranscodeSize, kD92TranscodeRows,
                                       SetStart::LastRead};

std::vector<ProgramListEntry> DecodeProgramList(const QByteArray &data)
{
    std::vector<ProgramListEntry> entries;
    // Integer division drops a partial entry: 100 bytes hold two entries of 38 and the other 24
    // are ignored.
    const int count = std::min<int>(int(data.size()) / kProgramListEntrySize, kProgramListRoom);
    entries.reserve(count);
    for (int j = 0; j < count; ++j) {
        const QByteArray entry = data.mid(j * kProgramListEntrySize, kProgramListEntrySize);
        // The name field is 32 bytes and may be full, with no zero at all. It is cut at the first
        // zero before decoding, so padding does not become part of the text.
        QByteArray name = entry.mid(2, 32);
        const int nul = name.indexOf('\0');
        if (nul >= 0)
            name.truncate(nul);
        entries.push_back({DecodeDeviceText(name), std::uint8_t(entry[34]) == 1});
    }
    return entries;
}

QString ProgramChoiceText(int j, const QString &name)
{
    const QString trimmed = name.trimmed();
    // Numbers are inserted before the name, so a percent sign in a device name is not taken as a
    // placeholder. For j = 4 the text is "5 News" with a name, but "4" without one.
    return trimmed.isEmpty() ? QString::number(j) : QStringLiteral("%1 %2").arg(j + 1).arg(trimmed);
}

std::optional<QByteArray> ReadFragmentedProgramList(const QString &ip, int port, int type, int command, int timeoutMs,
                                                    const QString &what)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(timeoutMs);
    const std::uint8_t request[3] = {0x47, std::uint8_t(type), std::uint8_t(command)};
    if (!link.Send(request))
        return std::nullopt;
    // The three request bytes also identify the reply, so they are passed along with the receive
    // call.
    const TLinkList got = link.ReceiveTransfer(request, 3, 3, 1000, what);
    // A transfer with nothing behind its first 3 bytes counts as no list, so a returned array is
    // not empty.
    if (!got || got.bytes.size() <= 3)
        return std::nullopt;
    return got.bytes.mid(3);
}

std::vector<CardChoice> UnpackCardBytes(const QByteArray &cardBytes, int programs)
{
    // The result has one choice for each requested row, all None at first. Rows past 128, or past
    // the end of a short byte array, simply stay None; a negative row count gives an empty list.
    std::vector<CardChoice> choices(std::max(programs, 0), CardChoice::None);
    for (int p = 0; p < programs && p < kCardPrograms && p / 4 < cardBytes.size(); ++p) {
        // Four programs share a byte, the first in the top bits. Row 5 is in byte 1 with shift 6 -
        // 2 = 4, which is bits 5-4.
        const int bits = (std::uint8_t(cardBytes[p / 4]) >> (6 - 2 * (p % 4))) & 3;
        choices[p] = bits == 3 ? CardChoice::None : CardChoice(bits);
    }
    return choices;
}

QByteArray PackCardBytes(const std::vector<CardChoice> &choices)
{
    QByteArray bytes(kCardBytes, '\0');
    for (int p = 0; p < int(choices.size()) && p < kCardPrograms; ++p) {
        // None is -1 and would set every bit of the byte if shifted in, so it is stored as 0.
        // After a round trip None therefore comes back as Unselected.
        const int bits = choices[p] == CardChoice::None ? 0 : int(choices[p]);
        // ORs into a zeroed byte, so the four rows sharing it do not disturb each other: CardA,
        // CardB, None, Unselected pack to 01 10 00 00 = 0x60.
        bytes[p / 4] = char(std::uint8_t(bytes[p / 4]) | (bits << (6 - 2 * (p % 4))));
    }
    return bytes;
}

ProgramSearchStatus ProgramSearchStatus::Decode(const QByteArray &bytes)
{
    // Missing bytes read as 0, so a short reply yields a usable status; an empty one gives state
    // 0, on which the search goes on polling. Byte 1 is not used.
    const auto at = [&](int i) { return i < bytes.size() ? int(std::uint8_t(bytes[i])) : 0; };
    return {at(0), at(2), at(3), at(4)};
}

// Blocks the caller until the search ends. The first five hooks must be set; `cancelled` may be
// left empty.
std::optional<ProgramSearchStatus> RunProgramSearch(const ProgramSearchHooks &hooks)
{
    std::optional<ProgramSearchStatus> last;
    const qint64 start = hooks.nowMs();
    // Highest step shown so far. It only rises, so a state that falls from 2 back to 1 does not
    // move the progress backwards.
    int shown = 0;
    bool running = true;
    const auto cancelled = [&hooks] { return hooks.cancelled && hooks.cancelled(); };
    // The time is checked at the top of each round, so the last wait and request may run past the
    // 15 s. If every wait lasts its full 200 ms, at most 75 requests are made.
    while (running && hooks.nowMs() < start + kSearchTimeoutMs) {
        hooks.wait(kSearchPollMs);
        // Asked after the wait, so a cancel made meanwhile stops the next request. An earlier
        // status is discarded.
        if (cancelled())
            return std::nullopt;
        // Overwrites the previous status, so a failed request returns nothing even when earlier
        // ones succeeded.
        last = hooks.requestStatus();
        if (!last)
            break;
        switch (last->state) {
        case 1:
        case 2:
            if (shown < last->state) {
                shown = last->state;
                hooks.showSteps(shown);
            }
            break;
        case 3:
            // States 1 and 2 may be missed between two polls; the display then goes straight to
            // step 3.
            if (shown < 3) {
                shown = 3;
                hooks.showSteps(shown);
            }
            running = false;
            // The third step stays up for 300 ms before the total is reported.
            hooks.wait(300);
            hooks.message(QStringLiteral("Total: %1 Program").arg(last->programs));
            break;
        // The status is still returned after this message, as it is for 255, so the caller tells
        // these endings apart by `state`.
        case 254:
            hooks.message(QStringLiteral("no program!"));
            running = false;
            break;
        case 255:
            hooks.message(QStringLiteral("lock failed!"));
            running = false;
            break;
        case 4:
            running = false;
            break;
        // Any other state, 0 included, means poll again until the time runs out.
        default:
            break;
        }
    }
    // After a timeout this is the last status read, perhaps still in state 1 or 2, so a returned
    // value alone does not mean the search finished.
    return last;
}

} // namespace orvik::panels
