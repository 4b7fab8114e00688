#pragma once

#include "toolbox/transport/block_layout.h"

#include "panels/core/ac_table.h"
#include "panels/core/scrambler_checks.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>

#include <cstdint>
#include <optional>

// The ScramblerV2 (device type 0x70): a scrambler with four SimulCrypt CA channels. Its whole
// configuration is one 3432-byte block (numbers unsigned little-endian, addresses first octet
// first): four 792-byte channel records, one component mask byte per program, the output bit rate
// (kbit/s) and the crypto period (s). Each channel also keeps a 512-byte table of the 16-bit ECM id
// of every program, read and written on its own.

namespace orvik::panels {

inline constexpr int kD70DeviceType = 0x70;
inline constexpr int kD70Channels = 4;
inline constexpr int kD70Programs = 256;
inline constexpr int kD70BlockSize = 3432;
inline constexpr int kD70RecordSize = 792;
inline constexpr int kD70MaskOffset = 3168;
inline constexpr int kD70BitrateOffset = 3424;
inline constexpr int kD70CryptoOffset = 3428;
inline constexpr int kD70EcmIdTableSize = 512;

// Offsets inside one channel record.
inline constexpr int kD70EmmgPortOffset = 14;
inline constexpr int kD70CommTypeOffset = 20;
inline constexpr int kD70EnableOffset = 21;
inline constexpr int kD70EcmPidOffset = 22;
inline constexpr int kD70AcIndexOffset = 534;
inline constexpr std::uint8_t kD70NoAcIndex = 255;

// Commands (byte 2 of the 'G' header).
inline constexpr std::uint8_t kD70ProgramParse = 0x01;
inline constexpr std::uint8_t kD70ProgramList = 0x02;
inline constexpr std::uint8_t kD70ConfigGet = 0x03;
inline constexpr std::uint8_t kD70ConfigSet = 0x04;
inline constexpr std::uint8_t kD70AcGet = 0x05;
inline constexpr std::uint8_t kD70AcSet = 0x06;
inline constexpr std::uint8_t kD70LinkStatus = 0x07;
inline constexpr std::uint8_t kD70ProtocolVersions = 0x0B;
inline constexpr std::uint8_t kD70EcmIdTable = 0x0C;

// The declared fields of the four channel records (ECMG address, Super_CAS_ID, ECMG port, ECM
// channel id, EMM PID, EMMG comm type, enable) and the bit rate (Mbit/s, three decimals, finer
// digits dropped) and crypto period. The EMMG port sits in the TCP or the UDP edit by the comm type
// and is the panel's own rule.
extern const TBlockLayout kD70ConfigLayout;

// The panel's copy of the block with the fields no row declares.
class D70Config
{
public:
    D70Config();

    QByteArray bytes;

    std::uint16_t emmgPort(int channel) const;
    void setEmmgPort(int channel, std::uint16_t value);
    std::uint8_t commType(int channel) const;
    std::uint16_t ecmPid(int channel, int program) const;
    void setEcmPid(int channel, int program, std::uint16_t value);
    std::uint8_t acIndex(int channel, int program) const;
    void setAcIndex(int channel, int program, std::uint8_t value);
    std::uint8_t mask(int program) const;
    void setMask(int program, std::uint8_t value);

    static bool HasProgram(int program) { return program >= 0 && program < kD70Programs; }
};

// One channel's ECM id table: the 16-bit ECM id of programs 0 to 255, little-endian.
class D70EcmIdTable
{
public:
    D70EcmIdTable();

    QByteArray bytes;

    std::uint16_t ecmId(int program) const;
    void setEcmId(int program, std::uint16_t value);
};

// ---- AC table ----------------------------------------------------------------------------------

// The AC table image of a set: 8048 bytes, 0xFF where no entry lies, sent in 1000-byte chunks.
inline constexpr int kD70AcImageSize = 8048;
inline constexpr int kD70AcChunk = 1000;
// The entries of a set must end before this (the last chunk would otherwise reach past the image).
inline constexpr int kD70AcStreamLimit = 8000;

// The entries of a received table image. The first entry is taken when it lies whole inside the
// data; a further entry follows while it lies whole inside the data, its text length is not 0 and
// its index is the previous index + 1.
QList<AcTableEntry> ParseD70AcTable(QByteArrayView data);

// The set datagrams of an entry stream (at most kD70AcStreamLimit - 1 bytes): 47 70 06 00, chunk
// index from 0, chunk count (stream size / 1000 + 1), then 1000 image bytes. A 0x00 follows the
// last entry, 0xFF fills the rest.
QList<QByteArray> D70AcSetDatagrams(QByteArrayView stream);

// ---- Program list -------------------------------------------------------------------------------

// One program of a program-list reply: 46 bytes, numbers little-endian.
inline constexpr int kD70ProgramRecordSize = 46;
inline constexpr int kD70ProgramStreams = 8;
inline constexpr int kD70ProgramNameSize = 15;
// A program-list reply announces its datagram count in one byte.
inline constexpr int kD70ProgramListDatagrams = 255;

struct D70ProgramStream
{
    std::uint8_t type = 0;
    std::uint16_t pid = 0; // low 13 bits
};

struct D70ProgramRecord
{
    std::uint16_t number = 0;
    std::uint16_t pmtPid = 0;
    std::uint16_t pcrPid = 0;
    // The streams up to the first stream type 0 (at most eight).
    QList<D70ProgramStream> streams;
    // The name's bytes up to the first NUL.
    QByteArray name;
};

// The whole records of a program-list reply's data, in order; a trailing part record is dropped.
QList<D70ProgramRecord> ParseD70ProgramRecords(QByteArrayView data);

// ---- Link status and input checks ------------------------------------------------------------------

// The link status reply: bytes 3 (high) and 4 (low) give the input rate, byte 5 two fault bits per
// channel. Nothing for a reply shorter than 6 bytes.
struct D70LinkStatus
{
    std::uint32_t rateKbps = 0;
    std::uint8_t faults = 0;

    bool emmgUp(int channel) const;
    bool ecmgUp(int channel) const;
};
std::optional<D70LinkStatus> DecodeD70LinkStatus(QByteArrayView reply);
// The program tree's root text for an input rate: "ASI IN (5.875 Mbps)", "ASI IN (0.142 Mbps)".
QString D70RootCaption(std::uint32_t rateKbps);

// The output bit rate edit's exit check: not empty, and 1 to 64 Mbit/s.
ScramblerExit D70BitrateExit(const QString &text);
// The crypto period edit's exit check: not empty, and at least 5 seconds.
ScramblerExit D70CryptoPeriodExit(const QString &text);

} // namespace orvik::panels
