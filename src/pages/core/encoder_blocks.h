#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The raw parameter blocks of the single-channel encoder (tree type 1, 113 bytes) and of the 4-in-1
// encoder (tree type 9, 413 bytes). Neither uses a 'G' header: a read is one command byte and the
// answer is the block; a write is the block itself with its first byte set to the write command.
// Numbers are unsigned little-endian. The settings files hold the block with byte 0 set to the
// file's kind (1 or 9), nothing else.

namespace orvik::pages {

inline constexpr int kEncoderBlockSize = 113;
inline constexpr int kEncoder4In1BlockSize = 413;
inline constexpr int kEncoderChannelRecordSize = 96;
inline constexpr int kEncoderTextChars = 20;

// Requests and kind bytes.
inline constexpr std::uint8_t kEncoderReadCommand = 0x05;
inline constexpr std::uint8_t kEncoderWriteCommand = 6;
inline constexpr std::uint8_t kEncoderFileKind = 1;
inline constexpr std::uint8_t kEncoder4In1ReadCommand = 0x01;
inline constexpr std::uint8_t kEncoder4In1WriteCommand = 2;
inline constexpr std::uint8_t kEncoder4In1FileKind = 9;
inline constexpr int kEncoderReadTimeoutMs = 100;
inline constexpr int kEncoder4In1ReplyBuffer = 2048;

// ---- Value codes shared by the encoder blocks (texts as the pages show them) ---------------------

extern const std::array<TTextValue, 3> kEncoderInputModes;      // CVBS 0x0C, S-Video 0x44, YPbPr 0x96
extern const std::array<TTextValue, 3> kEncoderFileModes;       // Auto 0, PAL 2, NTSC 1
extern const std::array<TTextValue, 2> kEncoderBroadcastModes;  // Video 1, Broadcast 0
extern const std::array<TTextValue, 4> kEncoderGops;            // I, IP, IBP, IBBP = 0..3
extern const std::array<TTextValue, 5> kEncoderResolutions;     // D1 0, HD1 1, SIF 2, 2/3D1 5, 3/4D1 6
extern const std::array<TTextValue, 2> kEncoderLayers;          // Layer1 3, Layer2 2
extern const std::array<TTextValue, 3> kEncoderSamplings;       // Hz
extern const std::array<TTextValue, 3> kEncoderAudioRates;      // single channel: 128, 256, 384
extern const std::array<TTextValue, 6> kEncoder4In1AudioRates;  // 96, 64, 384, 32, 256, 128
extern const std::array<TTextValue, 4> kEncoderEsModes;         // Stereo .. MoNo = 0..3
extern const std::array<TTextValue, 2> kEncoderAudioInterfaces; // Balance 0, UnBalance 1
extern const std::array<TTextValue, 2> kEncoderBitrateControls; // CBR 0, VBR 1
extern const std::array<TTextValue, 2> kEncoderSdtModes;        // Enable SDT 1, Disable SDT 0
extern const std::array<TTextValue, 2> kEncoderYesNo;           // Yes 1, No 0

inline constexpr int kEncoderEsMono = 3;

// The hue byte: sign and magnitude. A hue h >= 0 is stored as h, h < 0 as 128 - h (-1 is 0x81,
// -127 is 0xFF). The pages' hue runs from -127 to 127, which the byte holds without loss.

// Position of a resolution track bar (0..4) for a resolution code; nothing for 3, 4 and others.
std::optional<int> ResolutionPosition(std::int64_t code);
int ResolutionCode(int position);

// ---- Text fields: a length byte (0..20) and 20 characters, unused ones blank ----------------------

// The characters of the field: as many as its length byte says, at most 20.
QByteArray ReadEncoderText(std::span<const std::uint8_t> block, int offset);
// Stores the encoded characters (at most 20): length byte and characters padded with blanks. Empty
// bytes set the length to 0 and leave the characters as they are.
void WriteEncoderText(std::span<std::uint8_t> block, int offset, QByteArrayView characters);
// Length 0 and 20 blanks (the factory setting).
void ClearEncoderText(std::span<std::uint8_t> block, int offset);

// ---- Single-channel block ------------------------------------------------------------------------

struct EncoderParamBlock
{
    std::array<std::uint8_t, kEncoderBlockSize> bytes{};

    std::int64_t get(const TFieldRow &row) const;
    void set(const TFieldRow &row, std::int64_t value);
    bool operator==(const EncoderParamBlock &) const = default;
};

// Field rows, named after the page's controls (offsets in the block).
namespace EncoderField {
inline constexpr TFieldRow PmtPid = HexRow("Edit11", 1, 4);
inline constexpr TFieldRow VideoPid = HexRow("Edit12", 5, 4);
inline constexpr TFieldRow AudioPid = HexRow("Edit13", 9, 4);
inline constexpr TFieldRow PcrPid = HexRow("Edit14", 13, 4);
inline constexpr TFieldRow FileMode = ChoiceRow("grpFileMode", 17, 4, kEncoderFileModes);
inline constexpr TFieldRow EsMode = ChoiceRow("TrackBar2", 21, 4, kEncoderEsModes);
inline constexpr TFieldRow Gop = ChoiceRow("grpGop", 25, 4, kEncoderGops);
inline constexpr TFieldRow Broadcast = ChoiceRow("grpBroadcast", 33, 4, kEncoderBroadcastModes);
inline constexpr TFieldRow Sampling = ChoiceRow("grpSampling", 37, 4, kEncoderSamplings);
inline constexpr TFieldRow AudioRate = ChoiceRow("grpAudioRate", 41, 4, kEncoderAudioRates);
inline constexpr TFieldRow Layer = ChoiceRow("grpLayer", 45, 4, kEncoderLayers);
inline constexpr TFieldRow Resolution = ChoiceRow("TrackBar1", 49, 4, kEncoderResolutions);
inline constexpr TFieldRow OutputRate = WholeRow("Edit16", 53, 4).Limits({1000, 15000, 1});
inline constexpr TFieldRow InputMode = ChoiceRow("grpInputMode", 58, 1, kEncoderInputModes);
inline constexpr int kPictureOffset = 59; // Edit1..Edit8: bytes 59..66, byte 62 the hue
inline constexpr int kHueOffset = 62;
inline constexpr TFieldRow Sdt = ChoiceRow("grpSdt", 67, 1, kEncoderSdtModes);
inline constexpr int kProgramName = 68;
inline constexpr int kProviderName = 89;
inline constexpr TFieldRow AudioInterface = ChoiceRow("grpAudioInterface", 110, 1, kEncoderAudioInterfaces);
inline constexpr TFieldRow BitrateControl = ChoiceRow("rgEncoderBitrateCtrlMode", 111, 1, kEncoderBitrateControls);
inline constexpr int kZeroedInWrite = 57;
} // namespace EncoderField

extern const TBlockLayout kEncoderLayout;

// Copies a 113-byte read reply into the block: reply bytes 0..109 are block bytes 1..110, reply
// byte 110 is skipped, 111 and 112 are block bytes 111 and 112. The two text fields (reply 67..87
// and 88..108, length byte included) are copied up to their first zero byte and zero-filled after.
void UnpackEncoderReply(EncoderParamBlock &block, std::span<const std::uint8_t> reply);

// The write datagram: the block with byte 0 = 6 and byte 57 = 0.
QByteArray EncoderWriteDatagram(const EncoderParamBlock &block);

// ---- 4-in-1 block --------------------------------------------------------------------------------

struct Encoder4In1ParamBlock
{
    std::array<std::uint8_t, kEncoder4In1BlockSize> bytes{};

    std::int64_t get(const TFieldRow &row) const;
    void set(const TFieldRow &row, std::int64_t value);
    bool operator==(const Encoder4In1ParamBlock &) const = default;
};

// Rows of a channel record, offsets relative to the record (Channel4In1::At moves them).
namespace Encoder4In1Record {
inline constexpr TFieldRow PmtPid = HexRow("PmtPid", 0, 4);
inline constexpr TFieldRow VideoPid = HexRow("VideoPid", 4, 4);
inline constexpr TFieldRow AudioPid = HexRow("AudioPid", 8, 4);
inline constexpr TFieldRow PcrPid = HexRow("PcrPid", 12, 4);
inline constexpr TFieldRow FileMode = ChoiceRow("FileMode", 16, 4, kEncoderFileModes);
inline constexpr TFieldRow EsMode = ChoiceRow("EsMode", 20, 4, kEncoderEsModes);
inline constexpr TFieldRow Broadcast = ChoiceRow("Broadcast", 24, 4, kEncoderBroadcastModes);
inline constexpr TFieldRow Sampling = ChoiceRow("Sampling", 28, 4, kEncoderSamplings);
inline constexpr TFieldRow AudioRate = ChoiceRow("AudioRate", 32, 4, kEncoder4In1AudioRates);
inline constexpr TFieldRow Layer = ChoiceRow("Layer", 36, 4, kEncoderLayers);
inline constexpr TFieldRow Resolution = ChoiceRow("Resolution", 40, 4, kEncoderResolutions);
inline constexpr TFieldRow OutputRate = WholeRow("OutputRate", 44, 4).Limits({1, 15000, 1});
inline constexpr int kPictureOffset = 48; // brightness, contrast, saturation, hue byte
inline constexpr TFieldRow Multiplexing = ChoiceRow("Multiplexing", 52, 1, kEncoderYesNo);
inline constexpr TFieldRow Sdt = ChoiceRow("Sdt", 53, 1, kEncoderSdtModes);
inline constexpr int kProgramName = 54;
inline constexpr int kProviderName = 75;
} // namespace Encoder4In1Record

// Rows of the block's tail.
namespace Encoder4In1Field {
inline constexpr int kZeroedInWrite = 385;
inline constexpr TFieldRow InsertSdt = ChoiceRow("grpInsertSdt", 386, 1, kEncoderYesNo);
inline constexpr TFieldRow RateWhole = WholeRow("Edit21", 387, 1);
inline constexpr TFieldRow NetworkId = HexRow("edtOriginal_Network_Id", 389, 2);
inline constexpr TFieldRow TsId = HexRow("edtTs_Id", 391, 2);
inline constexpr TFieldRow RateFraction = WholeRow("Edit21Fraction", 409, 2).SharesBytes();
} // namespace Encoder4In1Field

// What tells the four channels apart: where their fields lie, their controls' names and their
// default PIDs. Controls that the pages name alike for every channel are named from `prefix`.
struct Channel4In1Profile
{
    int number;        // 1..4
    int recordOffset;  // 1, 97, 193, 289
    const char *pageName;
    const char *programNumberEdit;
    const char *pmtEdit, *videoEdit, *audioEdit, *pcrEdit;
    const char *nameEdit, *providerEdit;
    const char *rateBar, *rateEdit;
    std::array<const char *, 4> pictureBars;  // brightness, contrast, saturation, hue
    std::array<const char *, 4> pictureEdits;
    const char *resolutionBar, *esModeBar;
    const char *bitrateControlGroup;
    std::array<std::uint16_t, 4> defaultPids; // PMT, video, audio, PCR

    // A record row moved to this channel's record.
    TFieldRow At(TFieldRow recordRow) const;
    TFieldRow ProgramNumber() const; // tail 393 + 2(n-1)
    TFieldRow BitrateControl() const; // tail 401 + (n-1)
    TFieldRow Gop() const;            // tail 405 + (n-1)
};

extern const std::array<Channel4In1Profile, 4> kChannel4In1Profiles;

// The whole 4-in-1 block, the four records and the tail, for the conformance walk.
const TBlockLayout &Encoder4In1Layout();

// The system output rate typed in Mbit/s: converted exactly, rounded to kbit/s, split into the
// whole Mbit/s (one byte) and the kbit/s left (0..999). Nothing for a negative rate; a
// ConversionError for a text that is not a number or a whole part above 255.
struct SystemRateSplit
{
    std::uint8_t whole = 0;
    std::uint16_t fraction = 0;
};
std::optional<SystemRateSplit> SplitSystemRate(QStringView text);
// The rate as the page shows it: whole + fraction / 1000, shortest decimal text.
QString SystemRateText(const Encoder4In1ParamBlock &block);

// The write datagram: the block with byte 0 = 2 and byte 385 = 0.
QByteArray Encoder4In1WriteDatagram(const Encoder4In1ParamBlock &block);

// ---- Settings files ------------------------------------------------------------------------------

struct EncoderFileResult
{
    bool ok = false;
    QByteArray bytes; // the block as read (byte 0 = the kind)
    QString message;  // what to show when !ok
};

// Writes the block with byte 0 = kind to a temporary file renamed over the target, so a failed
// save keeps the previous file. False when the file could not be written.
bool SaveEncoderBlockFile(const QString &path, std::span<const std::uint8_t> block, std::uint8_t kind);
// Reads a settings file of `size` bytes whose byte 0 is `kind`. A file that cannot be opened gives
// "文件打开失败."; a file of another size or kind gives a message naming the kind of file expected.
EncoderFileResult LoadEncoderBlockFile(const QString &path, int size, std::uint8_t kind);

inline const QString kEncoderSaveFailed = QStringLiteral("文件保存失败.");
inline const QString kEncoderOpenFailed = QStringLiteral("文件打开失败.");

// ---- Exchanges with the selected encoder ----------------------------------------------------------

// Reads the single-channel block's reply (0x05, 100 ms); only a whole 113-byte reply counts.
std::optional<std::array<std::uint8_t, kEncoderBlockSize>> ReadEncoderReply(const QString &ip, int port);
// Reads the 4-in-1 block (0x01, 100 ms, up to 2048 bytes); only a reply of at least 413 bytes
// counts, and its first 413 bytes are the block.
std::optional<Encoder4In1ParamBlock> ReadEncoder4In1Block(const QString &ip, int port);
// Sends a datagram and does not wait for a reply; false when it could not go out.
bool SendEncoderDatagram(const QString &ip, int port, const QByteArray &datagram);

} // namespace orvik::pages
