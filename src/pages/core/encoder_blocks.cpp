/*
 * Carries encoder settings between raw byte blocks, the values shown to the user, settings files
 * and the device. Numbers and choices go through field rows, names through the length-byte text
 * helpers. A single-channel read is ReadEncoderReply followed by UnpackEncoderReply, because that
 * reply is laid out differently from the block; a 4-in-1 reply is copied as it stands. For a
 * write, a datagram function stamps the command into a copy of the block, which
 * SendEncoderDatagram then sends. Byte 0 holds the command or the file kind, and no field row
 * covers it.
 */
#include "pages/core/encoder_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

#include <algorithm>
#include <deque>
#include <vector>

namespace orvik::pages {

const std::array<TTextValue, 3> kEncoderInputModes{{{"CVBS", 0x0C}, {"S-Video", 0x44}, {"YPbPr", 0x96}}};
// The position in a table is not the stored code: PAL stands at position 1 but is stored as 2.
const std::array<TTextValue, 3> kEncoderFileModes{{{"Auto", 0}, {"PAL", 2}, {"NTSC", 1}}};
const std::array<TTextValue, 2> kEncoderBroadcastModes{{{"Video", 1}, {"Broadcast", 0}}};
const std::array<TTextValue, 4> kEncoderGops{{{"I", 0}, {"IP", 1}, {"IBP", 2}, {"IBBP", 3}}};
const std::array<TTextValue, 5> kEncoderResolutions{{{"D1", 0}, {"HD1", 1}, {"SIF", 2}, {"2/3D1", 5}, {"3/4D1", 6}}};
const std::array<TTextValue, 2> kEncoderLayers{{{"Layer1", 3}, {"Layer2", 2}}};
const std::array<TTextValue, 3> kEncoderSamplings{{{"44.1KHz", 44100}, {"32KHz", 32000}, {"48KHz", 48000}}};
const std::array<TTextValue, 3> kEncoderAudioRates{{{"128Kbps", 128}, {"256Kbps", 256}, {"384Kbps", 384}}};
const std::array<TTextValue, 6> kEncoder4In1AudioRates{
    {{"96K bps", 96}, {"64K bps", 64}, {"384Kbps", 384}, {"32K bps", 32}, {"256Kbps", 256}, {"128Kbps", 128}}};
const std::array<TTextValue, 4> kEncoderEsModes{
    {{"Stereo", 0}, {"Enchanced Stereo", 1}, {"Dual Audio Channel", 2}, {"MoNo", 3}}};
const std::array<TTextValue, 2> kEncoderAudioInterfaces{{{"Balance", 0}, {"UnBalance", 1}}};
const std::array<TTextValue, 2> kEncoderBitrateControls{{{"CBR", 0}, {"VBR", 1}}};
const std::array<TTextValue, 2> kEncoderSdtModes{{{"Enable SDT", 1}, {"Disable SDT", 0}}};
const std::array<TTextValue, 2> kEncoderYesNo{{{"Yes", 1}, {"No", 0}}};

namespace {
// Codes by track bar position. They must stay in step with kEncoderResolutions, which lists the
// same codes with their texts.
constexpr std::array<int, 5> kEncResolutionCodes{0, 1, 2, 5, 6};
} // namespace

// Searches for the code and returns its index, so code 5 gives position 3. The 64-bit code is
// compared unshortened, so a large value cannot pass for a small one.
std::optional<int> ResolutionPosition(std::int64_t code)
{
    const auto *at = std::find(kEncResolutionCodes.begin(), kEncResolutionCodes.end(), code);
    if (at == kEncResolutionCodes.end())
        return std::nullopt;
    return int(at - kEncResolutionCodes.begin());
}

// Out-of-range positions are clamped, not refused: -1 gives code 0 and 7 gives code 6. Position 3
// gives code 5, the inverse of ResolutionPosition.
int ResolutionCode(int position)
{
    return kEncResolutionCodes[std::size_t(std::clamp(position, 0, 4))];
}

// The block must reach at least to offset + 20. The length byte alone decides where the text ends:
// blanks and zero bytes within that length are returned too.
QByteArray ReadEncoderText(std::span<const std::uint8_t> block, int offset)
{
    // A length byte of 200 is cut to 20, so the read stays inside this field and does not run into
    // the next one.
    const int length = std::min<int>(block[std::size_t(offset)], kEncoderTextChars);
    return QByteArray(reinterpret_cast<const char *>(block.data() + offset + 1), length);
}

void WriteEncoderText(std::span<std::uint8_t> block, int offset, QByteArrayView characters)
{
    // Only the length changes here, so the old characters remain in the block; ClearEncoderText is
    // the call that blanks them as well.
    if (characters.isEmpty()) {
        block[std::size_t(offset)] = 0;
        return;
    }
    // The limit counts encoded bytes, not letters. "ABC" is stored as length 3, the three
    // characters and 17 blanks; 25 bytes are stored as length 20 and the first 20.
    const int length = std::min<int>(int(characters.size()), kEncoderTextChars);
    block[std::size_t(offset)] = std::uint8_t(length);
    for (int i = 0; i < kEncoderTextChars; ++i)
        block[std::size_t(offset + 1 + i)] = i < length ? std::uint8_t(characters[i]) : std::uint8_t(' ');
}

void ClearEncoderText(std::span<std::uint8_t> block, int offset)
{
    block[std::size_t(offset)] = 0;
    std::fill_n(block.begin() + offset + 1, kEncoderTextChars, std::uint8_t(' '));
}

// The row's offset must count from the start of the whole block, with byte 0 being the command or
// kind byte.
std::int64_t EncoderParamBlock::get(const TFieldRow &row) const
{
    return ReadFieldValue(bytes, row);
}

void EncoderParamBlock::set(const TFieldRow &row, std::int64_t value)
{
    WriteFieldValue(bytes, row, value);
}

// Rows from Encoder4In1Record must first go through Channel4In1Profile::At. Used directly,
// VideoPid would read bytes 4..7, which straddle two fields of channel 1.
std::int64_t Encoder4In1ParamBlock::get(const TFieldRow &row) const
{
    return ReadFieldValue(bytes, row);
}

void Encoder4In1ParamBlock::set(const TFieldRow &row, std::int64_t value)
{
    WriteFieldValue(bytes, row, value);
}

namespace {

namespace EncoderRowsF = EncoderField;
// Bytes 0, 29..32, 57, 68..109 and 112 have no row here; 68..109 are the two names, which the text
// helpers handle. Edit4 at 62 is the hue byte, taken here as a plain number.
const std::array kEncoderRows{
    EncoderRowsF::PmtPid, EncoderRowsF::VideoPid, EncoderRowsF::AudioPid, EncoderRowsF::PcrPid, EncoderRowsF::FileMode, EncoderRowsF::EsMode, EncoderRowsF::Gop, EncoderRowsF::Broadcast,
    EncoderRowsF::Sampling, EncoderRowsF::AudioRate, EncoderRowsF::Layer, EncoderRowsF::Resolution, EncoderRowsF::OutputRate, EncoderRowsF::InputMode,
    WholeRow("Edit1", 59, 1), WholeRow("Edit2", 60, 1), WholeRow("Edit3", 61, 1), WholeRow("Edit4", 62, 1),
    WholeRow("Edit5", 63, 1), WholeRow("Edit6", 64, 1), WholeRow("Edit7", 65, 1), WholeRow("Edit8", 66, 1),
    EncoderRowsF::Sdt, EncoderRowsF::AudioInterface, EncoderRowsF::BitrateControl};

} // namespace

const TBlockLayout kEncoderLayout{"EncoderParamBlock", kEncoderBlockSize, kEncoderRows, SetStart::LastRead};

void UnpackEncoderReply(EncoderParamBlock &block, std::span<const std::uint8_t> reply)
{
    // The reply has no leading command byte, so its byte 0 belongs in block byte 1. Block byte 0
    // is not touched, and a short reply leaves the bytes it does not reach as they were.
    for (int i = 0; i <= 109 && i < int(reply.size()); ++i)
        block.bytes[std::size_t(i + 1)] = reply[std::size_t(i)];
    // The last two bytes are not shifted: reply byte 111 goes to block byte 111. Extending the
    // loop above to cover them would put them one place too far.
    for (int i = 111; i <= 112 && i < int(reply.size()); ++i)
        block.bytes[std::size_t(i)] = reply[std::size_t(i)];
    // Runs after the copy, on block offsets. The scan starts at the length byte, so a zero length
    // wipes the whole field; a nonzero length byte is kept even if a zero cuts the characters
    // short.
    for (int field : {EncoderField::kProgramName, EncoderField::kProviderName}) {
        bool ended = false;
        for (int i = 0; i < 1 + kEncoderTextChars; ++i) {
            std::uint8_t &byte = block.bytes[std::size_t(field + i)];
            ended = ended || byte == 0;
            if (ended)
                byte = 0;
        }
    }
}

QByteArray EncoderWriteDatagram(const EncoderParamBlock &block)
{
    // The bytes are copied, so the command and the zeroed byte appear only in the datagram and the
    // caller's block stays unchanged.
    QByteArray datagram(reinterpret_cast<const char *>(block.bytes.data()), kEncoderBlockSize);
    datagram[0] = char(kEncoderWriteCommand);
    datagram[EncoderField::kZeroedInWrite] = 0;
    return datagram;
}

// ---- 4-in-1 ---------------------------------------------------------------------------------------

TFieldRow Channel4In1Profile::At(TFieldRow recordRow) const
{
    // The row came in by value, so the shared constant is not altered. For channel 2, VideoPid
    // moves from 4 to 97 + 4 = 101. Applying this twice would add the record offset twice.
    recordRow.offset += recordOffset;
    return recordRow;
}

// Per-channel tail fields are grouped by field, not by channel: program numbers fill 393..400, bit
// rate controls 401..404 and GOPs 405..408. These offsets are already absolute and must not go
// through At.
TFieldRow Channel4In1Profile::ProgramNumber() const
{
    return HexRow(programNumberEdit, 393 + 2 * (number - 1), 2);
}

TFieldRow Channel4In1Profile::BitrateControl() const
{
    return ChoiceRow(bitrateControlGroup, 401 + (number - 1), 1, kEncoderBitrateControls);
}

TFieldRow Channel4In1Profile::Gop() const
{
    // There is no control name here; Encoder4In1Layout supplies one before it lists the row.
    return ChoiceRow(nullptr, 405 + (number - 1), 1, kEncoderGops);
}

// Filled by position, so the order must match the struct's members. Records lie end to end, at 1 +
// 96 x (number - 1), and end at byte 384. Default PIDs run on from channel to channel, 0x20 to
// 0x2F, so no two are equal.
const std::array<Channel4In1Profile, 4> kChannel4In1Profiles{{
    {1, 1, "tabEncoder4in1_Ch1", "edtCh1Program_Number", "Edit188", "Edit184", "Edit185", "Edit186", "Edit182",
     "Edit183", "ScrollBar139", "Edit187", {"ScrollBar11", "ScrollBar12", "ScrollBar13", "ScrollBar14"},
     {"Edit22", "Edit23", "Edit24", "Edit25"}, "TrackBar3", "TrackBar4", "rg4In1Ch1EncoderBitrateCtrlMode",
     {0x20, 0x21, 0x22, 0x23}},
    {2, 97, "tabEncoder4in1_Ch2", "edtCh2Program_Number", "Edit222", "Edit218", "Edit219", "Edit220", "Edit216",
     "Edit217", "ScrollBar165", "Edit221", {"ScrollBar15", "ScrollBar16", "ScrollBar17", "ScrollBar18"},
     {"Edit26", "Edit27", "Edit28", "Edit29"}, "TrackBar5", "TrackBar6", "rg4In1Ch2EncoderBitrateCtrlMode",
     {0x24, 0x25, 0x26, 0x27}},
    {3, 193, "tabEncoder4in1_Ch3", "edtCh3Program_Number", "Edit256", "Edit252", "Edit253", "Edit254", "Edit250",
     "Edit251", "ScrollBar191", "Edit255", {"ScrollBar19", "ScrollBar20", "ScrollBar21", "ScrollBar22"},
     {"Edit30", "Edit31", "Edit32", "Edit33"}, "TrackBar7", "TrackBar8", "rg4In1Ch3EncoderBitrateCtrlMode",
     {0x28, 0x29, 0x2A, 0x2B}},
    {4, 289, "tabEncoder4in1_Ch4", "edtCh4Program_Number", "Edit290", "Edit286", "Edit287", "Edit288", "Edit284",
     "Edit285", "ScrollBar217", "Edit289", {"ScrollBar23", "ScrollBar24", "ScrollBar25", "ScrollBar26"},
     {"Edit34", "Edit35", "Edit36", "Edit37"}, "TrackBar9", "TrackBar10", "rg4In1Ch4EncoderBitrateCtrlMode",
     {0x2C, 0x2D, 0x2E, 0x2F}},
}};

// Builds the row list on the first call and returns the same layout afterwards.
const TBlockLayout &Encoder4In1Layout()
{
    static const std::vector<TFieldRow> rows = [] {
        // Rows keep bare pointers into these strings. A deque leaves earlier elements in place as
        // it grows, and being static it outlasts the lambda that fills it.
        static std::deque<QByteArray> names; // the rows' control names live as long as the program
        // Makes a shared row name unique by adding the channel, as in "FileModeCh2".
        auto named = [](TFieldRow row, int channel) {
            names.push_back(QByteArray(row.control) + "Ch" + QByteArray::number(channel));
            row.control = names.back().constData();
            return row;
        };
        using namespace Encoder4In1Record;
        std::vector<TFieldRow> all;
        for (const Channel4In1Profile &ch : kChannel4In1Profiles) {
            all.push_back(ch.At(PmtPid));
            all.back().control = ch.pmtEdit;
            all.push_back(ch.At(VideoPid));
            all.back().control = ch.videoEdit;
            all.push_back(ch.At(AudioPid));
            all.back().control = ch.audioEdit;
            all.push_back(ch.At(PcrPid));
            all.back().control = ch.pcrEdit;
            for (const TFieldRow &row : {FileMode, EsMode, Broadcast, Sampling, AudioRate, Layer, Resolution,
                                         Multiplexing, Sdt})
                all.push_back(named(ch.At(row), ch.number));
            TFieldRow rate = ch.At(OutputRate);
            rate.control = ch.rateEdit;
            all.push_back(rate);
            for (int i = 0; i < 4; ++i)
                all.push_back(ch.At(WholeRow(ch.pictureEdits[std::size_t(i)], kPictureOffset + i, 1)));
            all.push_back(ch.ProgramNumber());
            all.push_back(ch.BitrateControl());
            TFieldRow gop = ch.Gop();
            // Must come before named(), which builds on the control name; Gop() leaves that null.
            gop.control = "Gop";
            all.push_back(named(gop, ch.number));
        }
        using namespace Encoder4In1Field;
        for (const TFieldRow &row : {InsertSdt, RateWhole, NetworkId, TsId})
            all.push_back(row);
        // No other row in this list covers bytes 409 and 410, so the sharing mark is cleared, on a
        // copy that leaves the RateFraction constant as declared.
        TFieldRow fraction = RateFraction;
        fraction.sharesBytes = false;
        all.push_back(fraction);
        return all;
    }();
    static const TBlockLayout layout{"Encoder4In1ParamBlock", kEncoder4In1BlockSize, rows, SetStart::LastRead};
    return layout;
}

std::optional<SystemRateSplit> SplitSystemRate(QStringView text)
{
    // Works in whole kbit/s from here on: "38.5" becomes 38500, which splits into 38 and 500.
    const std::int64_t kbits = DecimalToUnits(text, 3, FinerDigits::Round);
    if (kbits < 0)
        return std::nullopt;
    // Checked after rounding and before the narrowing cast: "255.9996" rounds to 256000 and is
    // refused, where a cast of 256 to one byte would give 0.
    if (kbits / 1000 > 255)
        throw ConversionError(QStringLiteral("'%1' is out of range (0 to 255.999)").arg(text));
    return SystemRateSplit{std::uint8_t(kbits / 1000), std::uint16_t(kbits % 1000)};
}

QString SystemRateText(const Encoder4In1ParamBlock &block)
{
    // Joined as integers, so the fraction keeps its leading zeros: 38 and 5 give 38005, shown as
    // 38.005, not 38.5.
    const std::int64_t kbits = block.get(Encoder4In1Field::RateWhole) * 1000 + block.get(Encoder4In1Field::RateFraction);
    return UnitsToDecimal(kbits, 3);
}

QByteArray Encoder4In1WriteDatagram(const Encoder4In1ParamBlock &block)
{
    QByteArray datagram(reinterpret_cast<const char *>(block.bytes.data()), kEncoder4In1BlockSize);
    datagram[0] = char(kEncoder4In1WriteCommand);
    datagram[Encoder4In1Field::kZeroedInWrite] = 0;
    return datagram;
}

// ---- Files ----------------------------------------------------------------------------------------

bool SaveEncoderBlockFile(const QString &path, std::span<const std::uint8_t> block, std::uint8_t kind)
{
    QByteArray bytes(reinterpret_cast<const char *>(block.data()), qsizetype(block.size()));
    // The kind goes into the copy, not the caller's block. The block must not be empty, since byte
    // 0 is written without a check.
    bytes[0] = char(kind);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    // The target is replaced only here, so a failure at this last step must also be reported to
    // the caller.
    return file.commit();
}

EncoderFileResult LoadEncoderBlockFile(const QString &path, int size, std::uint8_t kind)
{
    EncoderFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = kEncoderOpenFailed;
        return result;
    }
    // Asks for one byte more than expected so that a longer file shows up: for a 113-byte block, a
    // result of 114 bytes means the file is too long.
    const QByteArray bytes = file.read(size + 1);
    const QString expected = kind == kEncoderFileKind ? QStringLiteral("a single-channel encoder")
                                                      : QStringLiteral("a 4-in-1 encoder");
    // The size is compared first, so byte 0 is not looked at when the file is empty or the read
    // failed.
    if (bytes.size() != size || std::uint8_t(bytes[0]) != kind) {
        result.message = QStringLiteral("The file is not %1 settings file.").arg(expected);
        return result;
    }
    result.ok = true;
    result.bytes = bytes;
    return result;
}

// ---- Exchanges ------------------------------------------------------------------------------------

std::optional<std::array<std::uint8_t, kEncoderBlockSize>> ReadEncoderReply(const QString &ip, int port)
{
    const std::array<std::uint8_t, 1> request{kEncoderReadCommand};
    std::array<std::uint8_t, kEncoderBlockSize> reply{};
    // Returned in reply order; it has to go through UnpackEncoderReply before field rows can be
    // used on it.
    if (SendRequestEx(ip, port, request, reply, kEncoderReadTimeoutMs) != kEncoderBlockSize)
        return std::nullopt;
    return reply;
}

std::optional<Encoder4In1ParamBlock> ReadEncoder4In1Block(const QString &ip, int port)
{
    const std::array<std::uint8_t, 1> request{kEncoder4In1ReadCommand};
    std::vector<std::uint8_t> reply(kEncoder4In1ReplyBuffer);
    // The buffer is larger than the block, so longer replies are accepted and the bytes after the
    // first 413 are dropped.
    if (SendRequestEx(ip, port, request, reply, kEncoderReadTimeoutMs) < kEncoder4In1BlockSize)
        return std::nullopt;
    Encoder4In1ParamBlock block;
    std::copy_n(reply.begin(), kEncoder4In1BlockSize, block.bytes.begin());
    return block;
}

bool SendEncoderDatagram(const QString &ip, int port, const QByteArray &datagram)
{
    // Works for both encoders, since byte 0 of the datagram already carries the right write
    // command.
    return SendDatagram(ip, port, datagram);
}

} // namespace orvik::pages
