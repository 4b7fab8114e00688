/*
 * Maps the scrambler's configuration block to byte offsets and decodes the link status reply and
 * the output program record. The row tables, one per byte order, describe the fields by name,
 * while ScramblerConfig reaches per-program and other fields of such a block by channel and
 * position. Its bytes stay in wire order and are converted at each access, so the order given to
 * it must match the layout chosen for the same block. The profiles hold the differences between
 * page classes as plain data.
 */
#include "panels/core/scrambler_blocks.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"

#include <QtCore/QtEndian>

#include <cstring>

namespace orvik::panels {

namespace {

constexpr TTextValue kScramblerEmmgModes[] = {{"TCP", 0}, {"UDP", 1}};

// Takes the row by value and returns the changed copy, which lets it run inside the constexpr
// tables below.
constexpr TFieldRow kScramblerOrdered(TFieldRow row, WireOrder order)
{
    row.order = order;
    return row;
}

// One CA channel's declared fields; the record of channel N starts at (N - 1) x 284.
#define ORVIK_SCRAMBLER_CHANNEL_ROWS(N, order)                                                                \
    IpRow("edtScramblerCh" #N "EcmgIp", (N - 1) * kScramblerRecordSize + 0).BigEndian(),                      \
        kScramblerOrdered(HexRow("edtScramblerCh" #N "Super_CAS_ID", (N - 1) * kScramblerRecordSize + 4, 4), order), \
        kScramblerOrdered(WholeRow("edtScramblerCh" #N "EcmgPort", (N - 1) * kScramblerRecordSize + 8, 2), order), \
        kScramblerOrdered(WholeRow("edtScramblerCh" #N "EcmChId", (N - 1) * kScramblerRecordSize + 10, 2), order), \
        kScramblerOrdered(HexRow("edtScramblerCh" #N "EmmPid", (N - 1) * kScramblerRecordSize + 12, 2), order),  \
        ChoiceRow("cbScramblerCh" #N "EmmgCommType", (N - 1) * kScramblerRecordSize + 20, 1, kScramblerEmmgModes), \
        FlagRow("cbScramblerCh" #N "Enable", (N - 1) * kScramblerRecordSize + 21, 1)

// The channel number is 1-based here, so channel 3 starts at 2 x 284 = 568. After the four records
// (1136 bytes) come 32 masks of 4 bytes, which no row declares, then the crypto period at 1264,
// the bitrate at 1268 and the address at 1272.
#define ORVIK_SCRAMBLER_ROWS(order)                                                                           \
    {ORVIK_SCRAMBLER_CHANNEL_ROWS(1, order), ORVIK_SCRAMBLER_CHANNEL_ROWS(2, order),                          \
     ORVIK_SCRAMBLER_CHANNEL_ROWS(3, order), ORVIK_SCRAMBLER_CHANNEL_ROWS(4, order),                          \
     kScramblerOrdered(WholeRow("edtCryptoPeriod", kScramblerCryptoOffset, 4), order),                        \
     kScramblerOrdered(DecimalRow("edtScramblerOutputStream", kScramblerBitrateOffset, 4, 3), order),         \
     IpRow("IpEdit", kScramblerIpOffset).BigEndian()}

constexpr TFieldRow kScramblerRowsBe[] = ORVIK_SCRAMBLER_ROWS(WireOrder::BigEndian);
constexpr TFieldRow kScramblerRowsLe[] = ORVIK_SCRAMBLER_ROWS(WireOrder::LittleEndian);

#undef ORVIK_SCRAMBLER_ROWS
#undef ORVIK_SCRAMBLER_CHANNEL_ROWS

// Channels count from 0 here, unlike the N of the row macro: channel 2 gives 568, the record whose
// rows are named Ch3.
int scramblerRecordBase(int channel)
{
    return channel * kScramblerRecordSize;
}

} // namespace

const TBlockLayout kScramblerConfigLayout{"Scrambler configuration", kScramblerBlockSize, kScramblerRowsBe,
                                          SetStart::LastRead};
const TBlockLayout kScramblerConfigLayoutLe{"Scrambler configuration, little-endian", kScramblerBlockSize,
                                            kScramblerRowsLe, SetStart::LastRead};

const TBlockLayout &ScramblerConfigLayout(WireOrder order)
{
    return order == WireOrder::BigEndian ? kScramblerConfigLayout : kScramblerConfigLayoutLe;
}

// ---- ScramblerConfig -----------------------------------------------------------------------------

ScramblerConfig::ScramblerConfig(WireOrder wireOrder)
    : bytes(kScramblerBlockSize, '\0')
    , order(wireOrder)
{
}

// Makes a nameless row for the field, so that ReadFieldValue converts it in the block's own order.
// The width is in bytes; callers narrow the 64-bit result.
std::int64_t ScramblerConfig::read(int offset, int width) const
{
    TFieldRow row = WholeRow("", offset, width);
    row.order = order;
    return ReadFieldValue({reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())}, row);
}

void ScramblerConfig::write(int offset, int width, std::int64_t value)
{
    TFieldRow row = WholeRow("", offset, width);
    row.order = order;
    WriteFieldValue({reinterpret_cast<std::uint8_t *>(bytes.data()), std::size_t(bytes.size())}, row, value);
}

// Ids are 2 bytes apart: channel 1, position 3 reads at 284 + 24 + 6 = 314. The position must
// satisfy HasSlot(), which is not tested here: position 32 would land on offset 88 of the record,
// where the ECM PIDs begin.
std::uint16_t ScramblerConfig::ecmId(int channel, int position) const
{
    return std::uint16_t(read(scramblerRecordBase(channel) + kScramblerEcmIdOffset + 2 * position, 2));
}

void ScramblerConfig::setEcmId(int channel, int position, std::uint16_t value)
{
    write(scramblerRecordBase(channel) + kScramblerEcmIdOffset + 2 * position, 2, value);
}

std::uint16_t ScramblerConfig::ecmPid(int channel, int position) const
{
    return std::uint16_t(read(scramblerRecordBase(channel) + kScramblerEcmPidOffset + 2 * position, 2));
}

void ScramblerConfig::setEcmPid(int channel, int position, std::uint16_t value)
{
    write(scramblerRecordBase(channel) + kScramblerEcmPidOffset + 2 * position, 2, value);
}

// One byte per position, so no byte order applies and the array is read directly.
std::uint8_t ScramblerConfig::acIndex(int channel, int position) const
{
    return std::uint8_t(bytes.at(scramblerRecordBase(channel) + kScramblerAcIndexOffset + position));
}

void ScramblerConfig::setAcIndex(int channel, int position, std::uint8_t value)
{
    bytes[scramblerRecordBase(channel) + kScramblerAcIndexOffset + position] = char(value);
}

// Masks lie after the channel records and take no channel: position 5 is at 1136 + 20 = 1156.
// Position 32 would be 1264, the crypto period, so HasSlot() must hold here as well.
std::uint32_t ScramblerConfig::mask(int position) const
{
    return std::uint32_t(read(kScramblerMaskOffset + 4 * position, 4));
}

void ScramblerConfig::setMask(int position, std::uint32_t value)
{
    write(kScramblerMaskOffset + 4 * position, 4, value);
}

std::uint8_t ScramblerConfig::emmgMode(int channel) const
{
    return std::uint8_t(bytes.at(scramblerRecordBase(channel) + kScramblerEmmgModeOffset));
}

std::uint16_t ScramblerConfig::emmgPort(int channel) const
{
    return std::uint16_t(read(scramblerRecordBase(channel) + kScramblerEmmgPortOffset, 2));
}

void ScramblerConfig::setEmmgPort(int channel, std::uint16_t value)
{
    write(scramblerRecordBase(channel) + kScramblerEmmgPortOffset, 2, value);
}

std::uint8_t ScramblerConfig::protocolVersion(int channel) const
{
    return std::uint8_t(bytes.at(scramblerRecordBase(channel) + kScramblerProtocolOffset));
}

void ScramblerConfig::setProtocolVersion(int channel, std::uint8_t value)
{
    bytes[scramblerRecordBase(channel) + kScramblerProtocolOffset] = char(value);
}

// ---- Profiles ------------------------------------------------------------------------------------

const ScramblerProfile kScramblerProfileD91{"TfmD91Scrambler", 0x91, false, 5, false,
                                            ScramblerRootRefresh::WhileVisible, false, true, true};
const ScramblerProfile kScramblerProfileD4A{"TfmD4AScrambler", 0x4A, false, 5, false,
                                            ScramblerRootRefresh::WhileVisible, false, false, false};
const ScramblerProfile kScramblerProfileD4D{"TfmD4DScrambler", 0x4D, false, 5, false,
                                            ScramblerRootRefresh::WhileNotScrolledAbove, true, false, false};
// The type byte is 0 because the owner supplies it, and a minimum of 0 makes
// ScramblerCryptoPeriodExit skip its lower bound; the other three profiles hold 5.
const ScramblerProfile kScramblerProfileD4F{"TfmD4FScrambler", 0, true, 0, true,
                                            ScramblerRootRefresh::WhileVisible, false, false, false};

std::array<std::uint8_t, 5> ScramblerHeader(std::uint8_t typeByte, std::uint8_t command, std::uint32_t card,
                                            std::uint32_t outCh)
{
    return {0x47, typeByte, command, std::uint8_t(card), std::uint8_t(outCh)};
}

std::optional<ScramblerLinkStatus> DecodeScramblerLinkStatus(QByteArrayView reply, WireOrder order)
{
    // 5 header bytes plus 12 status bytes make 17; a longer reply is accepted and its extra bytes
    // are ignored.
    if (reply.size() < 5 + 12)
        return std::nullopt;
    const auto *status = reinterpret_cast<const std::uint8_t *>(reply.data()) + 5;
    ScramblerLinkStatus result;
    for (int c = 0; c < kScramblerChannels; ++c) {
        result.ecmg[std::size_t(c)] = status[c] != 0;
        result.emmg[std::size_t(c)] = status[4 + c] != 0;
    }
    // The rate sits in reply bytes 13 to 16: 00 00 96 64 in big-endian order is 38500. Both Qt
    // functions accept an unaligned address.
    result.inputRateKbps = order == WireOrder::BigEndian ? qFromBigEndian<std::uint32_t>(status + 8)
                                                         : qFromLittleEndian<std::uint32_t>(status + 8);
    return result;
}

QString ScramblerRateText(std::uint32_t kbps)
{
    return UnitsToDecimal(std::int64_t(kbps), 3);
}

OutputProgramRecord DecodeOutputProgramRecord(std::span<const std::uint8_t, kOutputProgramRecordSize> record)
{
    // Copies the bytes instead of casting the pointer, because the span gives no alignment
    // guarantee.
    const auto u32 = [&record](int offset) {
        std::uint32_t value = 0;
        std::memcpy(&value, record.data() + offset, 4);
        return value;
    };
    OutputProgramRecord program;
    std::memcpy(&program.number, record.data() + 10, 2);
    program.pmtPid = u32(12);
    program.pcrPid = u32(16);
    program.name = DecodeDeviceText(QByteArrayView(reinterpret_cast<const char *>(record.data()) + 20, 32));
    // The cap keeps the loop inside the record: the 30th stream starts at 88 + 29 x 8 = 320 and
    // ends at 328, the record's size. A count of 200 therefore yields 30 streams.
    const std::uint32_t count = std::min<std::uint32_t>(u32(84), kOutputProgramMaxStreams);
    for (std::uint32_t s = 0; s < count; ++s)
        program.streams.append(OutputProgramStream{u32(88 + 8 * int(s)), u32(92 + 8 * int(s))});
    return program;
}

} // namespace orvik::panels
