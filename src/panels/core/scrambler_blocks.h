#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

// The scrambler page of the QAM card panels and the QAM modulator: its 1276-byte configuration
// block (four CA channel records, the program component masks, crypto period, output bitrate and
// scrambler address), the profiles of the four page classes, the link status reply and the output
// program record that the owners' program functions fill.

namespace orvik::panels {

inline constexpr int kScramblerChannels = 4;
inline constexpr int kScramblerRecordSize = 284;
inline constexpr int kScramblerProgramSlots = 32;
inline constexpr int kScramblerBlockSize = 1276;
inline constexpr int kScramblerMaskOffset = 1136;
inline constexpr int kScramblerCryptoOffset = 1264;
inline constexpr int kScramblerBitrateOffset = 1268;
inline constexpr int kScramblerIpOffset = 1272;

// Offsets inside one CA channel record.
inline constexpr int kScramblerEcmgPortOffset = 8;
inline constexpr int kScramblerEmmgPortOffset = 14;
inline constexpr int kScramblerEmmgModeOffset = 20;
inline constexpr int kScramblerEnableOffset = 21;
inline constexpr int kScramblerProtocolOffset = 22;
inline constexpr int kScramblerEcmIdOffset = 24;
inline constexpr int kScramblerEcmPidOffset = 88;
inline constexpr int kScramblerAcIndexOffset = 152;
inline constexpr std::uint8_t kScramblerNoAcIndex = 255;

// The rows of the block as the page shows and collects them, with the numbers big-endian or
// little-endian; the addresses travel first octet first in both.
extern const TBlockLayout kScramblerConfigLayout;
extern const TBlockLayout kScramblerConfigLayoutLe;
const TBlockLayout &ScramblerConfigLayout(WireOrder order);

// The page's copy of the device's block, in the wire's byte order, with the fields that no row
// declares: the EMMG port (the TCP or UDP edit by the mode), the protocol version and the per-program
// ECM ids, ECM PIDs, AC indexes and component masks (positions 0 to 31 only).
class ScramblerConfig
{
public:
    explicit ScramblerConfig(WireOrder order = WireOrder::BigEndian);

    QByteArray bytes;
    WireOrder order;

    static bool HasSlot(int position) { return position >= 0 && position < kScramblerProgramSlots; }

    std::uint16_t ecmId(int channel, int position) const;
    void setEcmId(int channel, int position, std::uint16_t value);
    std::uint16_t ecmPid(int channel, int position) const;
    void setEcmPid(int channel, int position, std::uint16_t value);
    std::uint8_t acIndex(int channel, int position) const;
    void setAcIndex(int channel, int position, std::uint8_t value);
    std::uint32_t mask(int position) const;
    void setMask(int position, std::uint32_t value);
    std::uint8_t emmgMode(int channel) const;
    std::uint16_t emmgPort(int channel) const;
    void setEmmgPort(int channel, std::uint16_t value);
    std::uint8_t protocolVersion(int channel) const;
    void setProtocolVersion(int channel, std::uint8_t value);

private:
    std::int64_t read(int offset, int width) const;
    void write(int offset, int width, std::int64_t value);
};

// What sets one page class apart from the others.
enum class ScramblerRootRefresh {
    WhileVisible,          // the root item is shown at all
    WhileNotScrolledAbove, // the root row is not scrolled above the top of the tree
};

struct ScramblerProfile
{
    const char *className;
    std::uint8_t typeByte;        // request byte 1; 0 when the owner sets TypeByte
    bool ownerSetsByteOrder;      // SwapBytes chooses big- (true) or little-endian numbers
    int cryptoPeriodMinimum;      // the exit check's lower bound; 0 for none
    bool inputRootCaption;        // the root reads "Input (...)" instead of "ASI IN (...)"
    ScramblerRootRefresh rootRefresh;
    bool showsProtocolVersions;   // Refresh fills the protocol-version lists
    bool psiSiButton;             // the PSI/SI editor button is shown
    bool keepsFormCaptions;       // program tab, parameter tab, ECMG IP and Super_CAS_ID labels
};

extern const ScramblerProfile kScramblerProfileD91;
extern const ScramblerProfile kScramblerProfileD4A;
extern const ScramblerProfile kScramblerProfileD4D;
extern const ScramblerProfile kScramblerProfileD4F;

// The 5-byte header of every request of the page.
std::array<std::uint8_t, 5> ScramblerHeader(std::uint8_t typeByte, std::uint8_t command, std::uint32_t card,
                                            std::uint32_t outCh);

inline constexpr std::uint8_t kScramblerConfigGet = 0x1C;
inline constexpr std::uint8_t kScramblerConfigSet = 0x1D;
inline constexpr std::uint8_t kScramblerAcGet = 0x1E;
inline constexpr std::uint8_t kScramblerAcSet = 0x1F;
inline constexpr std::uint8_t kScramblerLinkStatus = 0x22;

// The link status reply: the echoed header, then per CA channel the ECMG and EMMG link bytes and
// the input rate in kbit/s. Nothing when the reply is too short for its 12 status bytes.
struct ScramblerLinkStatus
{
    std::array<bool, kScramblerChannels> ecmg{};
    std::array<bool, kScramblerChannels> emmg{};
    std::uint32_t inputRateKbps = 0;
};
std::optional<ScramblerLinkStatus> DecodeScramblerLinkStatus(QByteArrayView reply, WireOrder order);

// The input rate in Mbit/s with at most three decimals and no trailing zeros: 38500 -> "38.5".
QString ScramblerRateText(std::uint32_t kbps);

// The output program record that the owners' program functions fill (328 bytes, machine order).
inline constexpr int kOutputProgramRecordSize = 328;
inline constexpr int kOutputProgramMaxStreams = 30;
struct OutputProgramStream
{
    std::uint32_t pid = 0;
    std::uint32_t type = 0;
};
struct OutputProgramRecord
{
    std::uint16_t number = 0;
    std::uint32_t pmtPid = 0;
    std::uint32_t pcrPid = 0;
    QString name;
    QList<OutputProgramStream> streams;
};
// The name is read as at most 32 bytes up to the first NUL; at most 30 streams are taken.
OutputProgramRecord DecodeOutputProgramRecord(std::span<const std::uint8_t, kOutputProgramRecordSize> record);

} // namespace orvik::panels
