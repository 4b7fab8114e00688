#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <optional>
#include <vector>

// The HD H.264 decoder and receiver (device type 0x78): its 96-byte parameter block, the small side
// blocks (audio/video, ISDB-T output, SI layers, table periods, network ids, descrambling and
// output, BISS), the selection block of the program-selection page, the track and card names and
// the device's request rules. Numbers are little-endian, IPv4 addresses in network order.

namespace orvik::panels {

inline constexpr int kD78DeviceType = 0x78;

inline constexpr int kD78ParamSize = 96;
inline constexpr int kD78AvSize = 6;
inline constexpr int kD78IsdbOutSize = 20;
inline constexpr int kD78BissSize = 20;
inline constexpr int kD78SiLayerSize = 12;
inline constexpr int kD78TablePeriodSize = 8;
inline constexpr int kD78NetworkIdSize = 12;
inline constexpr int kD78OutputSize = 12;
inline constexpr int kD78SelectSize = 12;

// Commands.
inline constexpr int kD78ReadParams = 0x11;
inline constexpr int kD78WriteParams = 0x12;
inline constexpr int kD78ProgramList = 0x13;
inline constexpr int kD78SearchStatus = 0x17;
inline constexpr int kD78ReadSelect = 0x1A;
inline constexpr int kD78WriteSelect = 0x1B;
inline constexpr int kD78ParseInput = 0x21;
inline constexpr int kD78ProgramRecord = 0x22;
inline constexpr int kD78ParseChannel = 0x23;
inline constexpr int kD78ReadOutputChannel = 0x24;
inline constexpr int kD78SelectProgram = 0x25;
inline constexpr int kD78RemoveProgram = 0x26;
inline constexpr int kD78ProgramFlags = 0x27;
inline constexpr int kD78ReadChannel = 0x28;
inline constexpr int kD78SelectionList = 0x37;
inline constexpr int kD78Names = 0x47;
inline constexpr int kD78ReadBiss = 0x48;
inline constexpr int kD78WriteBiss = 0x49;
inline constexpr int kD78ReadIsdbOut = 0x4C;
inline constexpr int kD78WriteIsdbOut = 0x4D;
inline constexpr int kD78ReadSiLayers = 0x53;
inline constexpr int kD78WriteSiLayers = 0x54;
inline constexpr int kD78ReadPeriods = 0x55;
inline constexpr int kD78WritePeriods = 0x56;
inline constexpr int kD78ReadNetworkIds = 0x5C;
inline constexpr int kD78WriteNetworkIds = 0x5D;
inline constexpr int kD78ReadOutput = 0x90;
inline constexpr int kD78WriteOutput = 0x91;
inline constexpr int kD78ReadAv = 0xA0;
inline constexpr int kD78WriteAv = 0xA1;
inline constexpr int kD78ReadInterface = 0xA2;
inline constexpr int kD78WriteInterface = 0xA3;

// Parameter-block bytes the panel handles by hand.
inline constexpr int kD78ProgramCountOffset = 12;
inline constexpr int kD78DecodedProgramOffset = 14;
inline constexpr int kD78CardStateOffset = 33;  // bits 1-0 card A, 3-2 card B, 7-4 audio mode
inline constexpr int kD78ResolutionOffset = 34; // bits 3-0 resolution, 7-4 TV standard
inline constexpr int kD78TunerTypeOffset = 48;
inline constexpr int kD78HardwareTypeOffset = 50;
inline constexpr int kD78ResetCounterOffset = 51;
inline constexpr int kD78SearchCounterOffset = 52;
inline constexpr int kD78VolumeOffset = 54;
inline constexpr int kD78AudioTrackOffset = 55; // bits 7-4 track count, 3-0 selected track
inline constexpr int kD78CardOffset = 56;
inline constexpr int kD78SignalStrengthOffset = 92;
inline constexpr int kD78SignalQualityOffset = 93;

inline constexpr int kD78HardwareSd = 17;
inline constexpr int kD78HardwareHd = 97;
inline constexpr int kD78HardwareHdNoSelect = 113;

// ISDB-T output block bytes handled by hand.
inline constexpr int kD78IsdbTransModeOffset = 2;

// The declared rows (the hardware type, the nibble fields, the decoded program, the card bytes and the signal bytes
// of the parameter block, the BISS words and the selection mode are the panel's own).
extern const TBlockLayout kD78ParamLayout;
extern const TBlockLayout kD78AvLayout;
extern const TBlockLayout kD78IsdbOutLayout;
extern const TBlockLayout kD78SiLayerLayout;
extern const TBlockLayout kD78TablePeriodLayout;
extern const TBlockLayout kD78NetworkIdLayout;
extern const TBlockLayout kD78OutputLayout;
extern const TBlockLayout kD78SelectLayout;
extern const TBlockLayout kD78BissLayout;

// Value tables the panel fills by hand.
extern const TextValueTable kD78SdResolutions;
extern const TextValueTable kD78HdResolutions;
extern const TextValueTable kD78TvStandards;
// Two hardware types read "HD": the list is kept by hand and carries the value.
extern const TextValueTable kD78HardwareTypeTable;
extern const TextValueTable kD78AudioModes;

// The three interleave texts of transmission modes 1..3 (values 0..3); empty for any other mode.
std::vector<QString> D78InterleaveTexts(int transMode);

// "Empty", "Init ...", "Unknown", "Init Ok" for the two-bit card states 0..3.
QString D78CardStateText(int state);

// The reply data of the name request: the audio track names and, when the reply holds them, the
// two card names (blanks trimmed). Nothing when the reply does not hold its track count's names.
struct D78TrackAndCardNames
{
    std::vector<QString> tracks;
    std::optional<QString> cardA;
    std::optional<QString> cardB;

    static std::optional<D78TrackAndCardNames> Decode(QByteArrayView data);
};

// A BISS word typed as hexadecimal text: at most `digits` digits, each a hexadecimal character.
// The bytes (two digits a byte, an odd last digit in the high nibble, zero-padded to digits / 2),
// or the message that refuses the text.
struct D78BissWord
{
    QByteArray bytes;
    QString error;
};
D78BissWord ParseD78BissWord(const QString &text, int digits, const QString &name);

// ---- Exchanges --------------------------------------------------------------------------------------

// Sends `request` and waits for the reply. The payload (`payloadLength` bytes after the first
// `skip` reply bytes) only when a reply came from the device, begins with the request's 'G', type
// and command bytes and carries the whole payload; nothing otherwise. A failure is noted as what it
// is (no reply, not echoed, short reply), naming the block `what`.
std::optional<QByteArray> D78Query(const QString &ip, int port, const QByteArray &request, int skip,
                                   int payloadLength, int timeoutMs, const QString &what = {});
// The same where the payload's length is whatever the reply carries after `skip` bytes (at most
// `maxPayload`).
std::optional<QByteArray> D78QueryAny(const QString &ip, int port, const QByteArray &request, int skip,
                                      int maxPayload, int timeoutMs, const QString &what = {});
// Sends a write; true when a reply beginning with the request's 'G', type and command bytes came.
// Without `awaitReply` it only sends and returns whether the datagram went out.
bool D78Send(const QString &ip, int port, const QByteArray &request, int timeoutMs, bool awaitReply = true);
// A write the unit does not answer: its time-out is waited as ever and whatever comes is not looked
// at. True once it left (not when it could not, nor after a cancel).
bool D78SendUnanswered(const QString &ip, int port, const QByteArray &request, int timeoutMs);

// 'G' 0x78 command followed by the bytes.
QByteArray D78Request(int command, const QByteArray &bytes = {});

// A program information block of an input channel (0x23 parses first, 0x28 reads the last
// result), gathered from its parts: every part must begin with the request's 'G', type and command
// bytes; the parts are held to what a 64 KB buffer takes. The assembled reply (8-byte header and
// the entries), or empty when no reply or a part did not come.
QByteArray ReadD78ChannelPrograms(const QString &ip, int port, int command, int channel, int timeoutMs);

} // namespace orvik::panels
