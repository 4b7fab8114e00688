#pragma once

// The tuner multiplexer's settings (device type 0x93; numbers little-endian): the 142-byte tuner
// block of the six tuners with the lock flags and input kinds of all eight inputs, the 20-byte
// remote-parameter record of each output, the monitor reply and the NIT datagram.

#include "toolbox/psi/tuner_input_params.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <optional>

namespace orvik::panels {

inline constexpr int kD93Tuners = 6;
inline constexpr int kD93Inputs = 8;

// ---- Tuner block ---------------------------------------------------------------------------------
//
// Tuner i (1 to 6) at 16 x (i - 1): frequency, LNB frequency, symbol rate (32 bits each), two
// selections, two bytes the console does not use. Bytes 96 to 103: lock of inputs 1 to 8 (1 =
// locked); 104 to 109: input kind of tuners 1 to 6; 118 + 4 x (i - 1): strength, then quality.
// Every byte the console does not show goes back as the last read delivered it.

inline constexpr int kD93TunerBlockSize = 142;

// 'G' 93 01 reads the block (echo compared, 1000 ms); 'G' 93 02 + block writes it (the reply
// must begin with the header, 3000 ms).
TBlockRequests D93TunerRequests();

// Input kinds: 0 ASI, 2 DVB-C, 3 and 4 satellite, 5 DVB-T, 6 ISDB-T; the others choose no frame.
enum class D93InputFrame { None, Asi, Dvbc, Dvbs, Dvbt };
D93InputFrame D93FrameOfKind(std::uint8_t kind);

std::uint8_t D93InputKind(const QByteArray &block, int tuner);
bool D93InputLocked(const QByteArray &block, int input);
std::uint8_t D93SignalStrength(const QByteArray &block, int tuner);
std::uint8_t D93SignalQuality(const QByteArray &block, int tuner);
TTunerInputParams D93TunerParams(const QByteArray &block, int tuner);
void D93PutTunerParams(QByteArray &block, int tuner, const TTunerInputParams &params);

// ---- Remote-parameter records --------------------------------------------------------------------
//
// ONID (32 bits, hexadecimal), output rate in kbit/s (shown in Mbit/s), TS id (16 bits,
// hexadecimal), SDT and NIT insertion, output IP (first octet in the top byte), UDP port, IP
// enable; byte 19 goes back as read.

inline constexpr int kD93RecordSize = 20;
extern const TBlockLayout kD93RecordLayoutA;
extern const TBlockLayout kD93RecordLayoutB;

// 'G' 93 0A output reads the record behind a 4-byte head that is not compared (9000 ms);
// 'G' 93 0B output + record writes it, its reply not awaited.
TBlockRequests D93RecordRequests(int output);

// ---- Monitor ---------------------------------------------------------------------------------------

struct TD93Monitor
{
    std::uint32_t rateA = 0; // kbit/s
    std::uint32_t rateB = 0;
    int programsA = 0;
    int programsB = 0;
    bool operator==(const TD93Monitor &) const = default;
};

// 'G' 93 10; the reply after the 3 echoed bytes: rate A, rate B (32 bits), count A, count B.
inline constexpr int kD93MonitorTimeoutMs = 200;
// Zeros for a reply too short to hold the counters.
TD93Monitor D93DecodeMonitor(QByteArrayView reply);

// ---- NIT -------------------------------------------------------------------------------------------

// The largest NIT datagram the device takes.
inline constexpr int kD93NitMaxDatagram = 2048;
// 'G' 93 04 output, the packets' length (16 bits), the packets, three zero bytes. Nothing, with the
// reason, when the datagram would be longer than the device takes.
std::optional<QByteArray> D93NitDatagram(int output, QByteArrayView packets, QString *refusal);

} // namespace orvik::panels
