#pragma once

#include "toolbox/tables/text_value.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>

#include <cstdint>
#include <optional>
#include <span>

// Blocks of the multi-card QAM multiplexer-modulators (types 0x86, 0x90, 0x91, 0x4A, 0x4C, 0x4D,
// 0x4F). Every request is 'G', the type byte, the command, then (for per-card commands) the card
// number 1..3 and (below the card) the output part or input number. Payload words are big-endian,
// except the service address block, whose two words travel least significant byte first.

namespace orvik::panels {

// Commands of the family that the card panel, the card page and its output and input pages send.
enum QamCommand : std::uint8_t {
    kQamOutputGet = 0x01,
    kQamOutputSet = 0x02,
    kQamInputGet = 0x03,
    kQamInputSet = 0x04,
    kQamInputStatus = 0x05,
    kQamOutputStatus = 0x06,
    kQamServiceGet = 0x18,
    kQamServiceSet = 0x19,
    kQamVariantQuery = 0x1B,
    kQamGatewayGet = 0x20,
    kQamGatewaySet = 0x21,
    kQamInputStatus16 = 0x2D, // type 0x4F: 16 input status records per request
};

// ---- Device-wide and per-card parameters ----------------------------------------------------------

// Service address (8 bytes): IP address and subnet mask, each a little-endian word.
extern const TBlockLayout kQamServiceAddressLayout;
// IP output gateway of a card (4 bytes, network order).
extern const TBlockLayout kQamGatewayLayout;

TBlockRequests QamServiceAddressRequests(int type);
TBlockRequests QamGatewayRequests(int type, int card);

// ---- Hardware variant ------------------------------------------------------------------------------

// What the answer to the variant query (the 256 bytes after the echoed 'G' T 0x1B) selects.
enum class QamVariantOutcome {
    ThreeCards, // the 40-byte pattern: three cards, two output groups and eight output channels each
    OneCard,    // the 16-byte pattern: one card, two groups, eight channels
    Default,    // anything else, or no usable answer: three groups per card
};
// `answer` holds only the bytes the reply carried.
QamVariantOutcome QamVariantOutcomeOf(std::span<const std::uint8_t> answer);
inline constexpr int kQamVariantAnswerSize = 256;

// The caption of QAM output group `index` (0..8) in the running numbering of the panel's cards:
// "CH1-CH4", "CH5-CH8", ..., "CH33-CH36".
QString QamGroupCaption(int index);

// ---- QAM output -------------------------------------------------------------------------------------

extern const TTextValue kQamConstellations[5];
extern const TTextValue kQamBandwidths[2];
extern const TTextValue kQamRollOffs[4];
// 33 gain rows: row i shows -0.5 x i dB ("0", "-0.5", ... "-16") and carries i.
extern const TTextValue kQamGains[33];

// The 60-byte output block of one part (four RF channels), and the 52-byte block of type 0x86 (no
// all-channel gain, no reserved word).
extern const TBlockLayout kQamOutputLayout;
extern const TBlockLayout kQamOutputLayout52;
TBlockRequests QamOutputPartRequests(int type, int card, int part);
// Sends an output part's block (its requests' write header, then the block) and waits for the unit's
// answer (16384-byte buffer, the requests' write time-out): true once one came that begins with 'G',
// the type and the command. The rest of the answer is not compared.
bool SendQamPartBlock(const QString &ip, int port, const TBlockRequests &requests, const QByteArray &block);

// One 16-byte output status record (frequency kHz, overflow, effective rate kbit/s, unused); the
// 0x06 reply holds twelve of them, part-major, after the 4 echoed bytes.
extern const TBlockLayout kQamOutputStatusLayout;
inline constexpr int kQamOutputStatusRecords = 12;

// ---- IP input ---------------------------------------------------------------------------------------

extern const TTextValue kQamAntiJitterModes[2]; // "Enable" 0, "Disable" 1
extern const TTextValue kQamInputModes86[2];    // "pll" 0, "bypass" 1

// The 20-byte input setting block (port, address, multicast, mode, bitrate kbit/s) and the 16-byte
// block of type 0x86 (no bitrate, its own mode table).
extern const TBlockLayout kQamInputLayout;
extern const TBlockLayout kQamInputLayout16;
TBlockRequests QamInputRequests(int type, int card, int input);

// Input status records: 28 bytes (IP lock, TS lock, overflow, buffer level, valid rate, total
// rate, jitter) and the 24 bytes of type 0x86 (no jitter).
extern const TBlockLayout kQamInputStatusLayout;
extern const TBlockLayout kQamInputStatusLayout24;

// The 'G' T 0x05 card request; the records follow the 4 echoed bytes.
QByteArray QamInputStatusRequest(int type, int card);

// Type 0x4F: the 256 input status records of a card, read in 16 requests 'G' 0x4F 0x2D card first
// (first = 1, 17, .. 241). Any reply shorter than 5 + 448 bytes gives nothing.
inline constexpr int kQamStatusBlockInputs = 256;
std::optional<QByteArray> RequestStatusBlocks(int card, const QString &ip, int port);

// The bytes of a field of a status record, or nothing when the record lies (partly) beyond `reply`.
std::optional<std::int64_t> QamRecordValue(std::span<const std::uint8_t> reply, int recordOffset,
                                           const TBlockLayout &layout, const char *control);

} // namespace orvik::panels
