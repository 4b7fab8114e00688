/*
 * Talks to the device for the multiplex page: it reads and writes output settings, edits the list
 * of IP inputs, and transfers the input selection and virtual channel records. The list and record
 * calls fill a zeroed buffer with the five-byte head, add their payload and pass it to
 * SendRequest, which leaves the reply in that same buffer; the reads check the returned length
 * before they use reply bytes. Output settings instead take their commands and shape from one
 * table and go through the shared parameter helpers. List edits and record writes report nothing
 * back, so a caller sees their effect only by reading again.
 */
#include "panels/core/d4f_mux_blocks.h"

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/param_exchange.h"

#include <QtCore/QtEndian>

#include <algorithm>
#include <vector>

namespace orvik::panels {

namespace {

constexpr int kD4FIpInputTimeoutMs = 3000;
constexpr int kD4FIpStatusTimeoutMs = 2000;
constexpr int kD4FIpStatusBufferSize = 1052;
constexpr int kD4FOutputLineTimeoutMs = 1000;
constexpr int kD4FInputSelectBufferSize = 1540;
constexpr int kD4FInputSelectSetTimeoutMs = 500;
constexpr int kD4FVctBufferSize = 2064;
constexpr int kD4FVctTimeoutMs = 500;
// Length of the head: 0x47, type, command, card, output channel. Payload and reply data start at
// this offset, or one later where an entry number follows.
constexpr int kD4FHeader = 5;

// Indexed by D4FSetting, so the rows must stay in the order of its enumerators; a row moved or
// inserted alone would send another setting's commands.
constexpr TD4FOutputSetting kD4FOutputSettingRows[] = {
    {"chkIPScrambled", 0x2F, 0x2E, D4FSettingShape::Byte5, 2000},
    {"edtScramblerOutputStream2", 0x36, 0x37, D4FSettingShape::Dword5, 2000},
    {"chkPCR_Correction", 0x68, 0x69, D4FSettingShape::Byte5, 2000},
    {"rbATSC_T", 0x3C, 0x3D, D4FSettingShape::Byte3, 500},
    {"chkFilterNullPkt", 0x52, 0x53, D4FSettingShape::Byte5, 2000},
    {"chkIs_bat_channel", 0x3F, 0x3E, D4FSettingShape::Byte5, 500},
    {"cbMap_num", 0x66, 0x67, D4FSettingShape::Byte5, 2000},
};

constexpr TFieldRow kD4FIpInputEntryRows[] = {
    IpRow("edtIp", 0).BigEndian(),
    WholeRow("edtIpPort", 4, 4).BigEndian().Port(),
    FlagRow("chkMulticast", 8, 1),
};

constexpr TFieldRow kD4FInputSelectRows[] = {
    WholeRow("lstInSelectCount", 0, 4).BigEndian().Limits({0, TInputSelectRecord::kMaxInputs, 1}),
};

// bufferSize must be at least 5, as the head is written without a check. Callers that reuse the
// buffer for the reply ask for far more than they send. Card and channel are cut to one byte.
std::vector<std::uint8_t> d4fMuxHead(std::uint8_t command, int card, int outCh, std::size_t bufferSize)
{
    std::vector<std::uint8_t> buffer(bufferSize, 0);
    buffer[0] = 0x47;
    buffer[1] = kD4FType;
    buffer[2] = command;
    buffer[3] = std::uint8_t(card);
    buffer[4] = std::uint8_t(outCh);
    return buffer;
}

// Looks only at the first four bytes, so data of 0xFF further on is not taken for a refusal. A
// shorter or failed reply gives false, which is why callers test the length as well.
bool d4fMuxRefused(std::span<const std::uint8_t> reply, int length)
{
    return length >= 4 && reply[0] == 0xFF && reply[1] == 0xFF && reply[2] == 0xFF && reply[3] == 0xFF;
}

// Appends each word big-endian after the head, then the single closing byte. Two words make a
// request of 5 + 8 + 1 = 14 bytes, four words one of 22.
int d4fMuxSendEntryWords(std::uint8_t command, const QString &ip, int port, int card, int outCh,
                      std::initializer_list<std::uint32_t> words, std::uint8_t last)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(command, card, outCh, 1024);
    int at = kD4FHeader;
    for (std::uint32_t w : words) {
        qToBigEndian<quint32>(w, buffer.data() + at);
        at += 4;
    }
    buffer[std::size_t(at++)] = last;
    return SendRequest(ip, port, buffer, at, kD4FIpInputTimeoutMs);
}

} // namespace

// Three decimals turn Mbit/s into the kbit/s on the wire: 38.5 becomes 38500.
const TFieldRow kD4FOutputBitrateRow = DecimalRow("edtScramblerOutputStream2", 0, 4, 3).BigEndian().Unit("Mbps");
const TBlockLayout kIpInputEntryLayout{"IpInputEntry", TIpInputEntry::kSize, kD4FIpInputEntryRows};
const TBlockLayout kInputSelectRecordLayout{"InputSelectRecord", TInputSelectRecord::kSize, kD4FInputSelectRows};

std::span<const TD4FOutputSetting> D4FOutputSettings()
{
    return kD4FOutputSettingRows;
}

const TD4FOutputSetting &D4FOutputSetting(D4FSetting setting)
{
    return kD4FOutputSettingRows[std::size_t(setting)];
}

std::optional<std::uint32_t> ReadD4FSetting(D4FSetting setting, const QString &ip, int port, int card, int outCh)
{
    const TD4FOutputSetting &row = D4FOutputSetting(setting);
    switch (row.shape) {
    case D4FSettingShape::Byte3: {
        std::uint8_t value = 0;
        if (!GetByteParam(ip, port, 0x47, kD4FType, row.readCmd, value))
            return std::nullopt;
        return value;
    }
    case D4FSettingShape::Byte5: {
        std::uint8_t value = 0;
        // The least length that holds the value is 6; a failure or a shorter reply yields nothing.
        if (GetByteParam5(ip, port, 0x47, kD4FType, row.readCmd, std::uint8_t(card), std::uint8_t(outCh), value,
                          row.readTimeoutMs)
            < kD4FHeader + 1)
            return std::nullopt;
        return value;
    }
    case D4FSettingShape::Dword5: {
        std::uint32_t raw = 0;
        if (GetDwordParam5(ip, port, 0x47, kD4FType, row.readCmd, std::uint8_t(card), std::uint8_t(outCh), raw,
                           row.readTimeoutMs)
            < kD4FHeader + 4)
            return std::nullopt;
        // raw still holds the bytes in wire order, so they are read through its address: 00 00 96
        // 64 gives 38500 on any host.
        return qFromBigEndian<quint32>(&raw);
    }
    }
    return std::nullopt;
}

// Byte shapes send only the low eight bits, so 256 would go out as 0. A helper result of zero or
// more counts as answered.
bool WriteD4FSetting(D4FSetting setting, const QString &ip, int port, int card, int outCh, std::uint32_t value)
{
    const TD4FOutputSetting &row = D4FOutputSetting(setting);
    switch (row.shape) {
    case D4FSettingShape::Byte3:
        return SetByteParam(ip, port, 0x47, kD4FType, row.writeCmd, std::uint8_t(value)) >= 0;
    case D4FSettingShape::Byte5:
        return SetByteParam5(ip, port, 0x47, kD4FType, row.writeCmd, std::uint8_t(card), std::uint8_t(outCh),
                             std::uint8_t(value))
               >= 0;
    case D4FSettingShape::Dword5:
        // Swapped beforehand so that the word's bytes already lie in wire order in memory, the
        // mirror of the read.
        return SetDwordParam5(ip, port, 0x47, kD4FType, row.writeCmd, std::uint8_t(card), std::uint8_t(outCh),
                              qToBigEndian<quint32>(value))
               >= 0;
    }
    return false;
}

void SetD4FParseTimeout(const QString &ip, int port, std::uint32_t milliseconds)
{
    // Built by hand because this command has no card or channel: the word starts at byte 3, where
    // d4fMuxHead would put the card, and the request is 3 + 4 = 7 bytes.
    std::vector<std::uint8_t> buffer(1024, 0);
    buffer[0] = 0x47;
    buffer[1] = kD4FType;
    buffer[2] = kD4FParseTimeoutSet;
    qToBigEndian<quint32>(milliseconds, buffer.data() + 3);
    SendRequest(ip, port, buffer, 7, 500);
}

// ---- IP inputs -----------------------------------------------------------------------------------

TIpInputEntry TIpInputEntry::decode(std::span<const std::uint8_t, kSize> bytes)
{
    TIpInputEntry e;
    e.address = qFromBigEndian<quint32>(bytes.data());
    // The port travels as a 32-bit word of which the low 16 bits are kept: 00 00 04 D2 gives 1234.
    e.port = quint16(qFromBigEndian<quint32>(bytes.data() + 4));
    e.multicast = bytes[8];
    return e;
}

QString TIpInputEntry::caption() const
{
    return QString::asprintf("%u.%u.%u.%u:%d", (address >> 24) & 0xFF, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                             address & 0xFF, int(port));
}

std::optional<int> ReadIpInputCount(const QString &ip, int port, int card, int outCh)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FIpInputCount, card, outCh, 1024);
    const int length = SendRequest(ip, port, buffer, kD4FHeader, kD4FIpInputTimeoutMs);
    if (length < kD4FHeader + 1 || d4fMuxRefused(buffer, length))
        return std::nullopt;
    return buffer[kD4FHeader];
}

int GetIpInputCount(const QString &ip, int port, int card, int outCh)
{
    return ReadIpInputCount(ip, port, card, outCh).value_or(0);
}

std::optional<TIpInputEntry> GetIpInputEntry(const QString &ip, int port, int card, int outCh, int entry)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FIpInputEntry, card, outCh, 1024);
    // The entry number takes byte 5, which moves the reply's data to offset 6; a whole entry
    // therefore needs 15 bytes.
    buffer[5] = std::uint8_t(entry);
    const int length = SendRequest(ip, port, buffer, 6, kD4FIpInputTimeoutMs);
    if (length < 6 + TIpInputEntry::kSize || d4fMuxRefused(buffer, length))
        return std::nullopt;
    return TIpInputEntry::decode(std::span<const std::uint8_t, TIpInputEntry::kSize>(buffer.data() + 6,
                                                                                      TIpInputEntry::kSize));
}

std::optional<TIpInputRates> GetIpInputStatus(const QString &ip, int port, int card, int outCh, int entry)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FIpInputStatus, card, outCh, kD4FIpStatusBufferSize);
    buffer[5] = std::uint8_t(entry);
    const int length = SendRequest(ip, port, buffer, 6, kD4FIpStatusTimeoutMs);
    // The rates end at offset 24 of the record: nothing past the reply is used.
    if (length < 6 + 24 || d4fMuxRefused(buffer, length))
        return std::nullopt;
    TIpInputRates rates;
    // Record offsets 8, 16 and 20 lie at 14, 22 and 26 of the reply, the last ending at byte 29,
    // within the 30 required above.
    rates.overflow = qFromBigEndian<quint32>(buffer.data() + 6 + 8);
    rates.effectiveKbps = qFromBigEndian<quint32>(buffer.data() + 6 + 16);
    rates.totalKbps = qFromBigEndian<quint32>(buffer.data() + 6 + 20);
    return rates;
}

void AddIpInputEntry(const QString &ip, int port, int card, int outCh, const TIpInputEntry &entry)
{
    d4fMuxSendEntryWords(kD4FIpInputAdd, ip, port, card, outCh, {entry.address, entry.port}, entry.multicast);
}

void ModifyIpInputEntry(const QString &ip, int port, int card, int outCh, const TIpInputEntry &old,
                        const TIpInputEntry &updated)
{
    // No entry number is sent; the old address and port stand in its place, followed by the new
    // pair. The old multicast flag is left out.
    d4fMuxSendEntryWords(kD4FIpInputModify, ip, port, card, outCh, {old.address, old.port, updated.address, updated.port},
                      updated.multicast);
}

void DeleteIpInputEntry(const QString &ip, int port, int card, int outCh, int entry)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FIpInputDelete, card, outCh, 1024);
    buffer[5] = std::uint8_t(entry);
    SendRequest(ip, port, buffer, 6, kD4FIpInputTimeoutMs);
}

std::optional<std::uint32_t> GetOutputLineRate(const QString &ip, int port, int card, int outCh)
{
    // Only the five head bytes, since the request goes out whole and the reply has a buffer of its
    // own.
    const std::vector<std::uint8_t> request = d4fMuxHead(kD4FOutputLine, card, outCh, kD4FHeader);
    std::array<std::uint8_t, 1024> reply{};
    // The unit's refusal (four 0xFF bytes) fails the rule as any reply without the echo does.
    if (!ExchangeOnce(ip, port, request, reply, kD4FOutputLineTimeoutMs, HeaderEcho(request, kD4FHeader + 12)))
        return std::nullopt;
    return qFromBigEndian<quint32>(reply.data() + kD4FHeader + 8);
}

// ---- Input selection -----------------------------------------------------------------------------

TInputSelectRecord TInputSelectRecord::decode(std::span<const std::uint8_t> bytes)
{
    TInputSelectRecord record;
    if (bytes.size() < 4)
        return record;
    const quint32 count = qFromBigEndian<quint32>(bytes.data());
    const std::size_t present = std::min<std::size_t>(bytes.size() - 4, kMaxInputs);
    // Compared as 64-bit values so that a huge count cannot turn negative as an int. A count of
    // 100 with 20 bytes given leaves 16 flags after the count word, so 16 is kept.
    record.count = int(std::min<quint64>({quint64(count), quint64(kMaxInputs), quint64(present)}));
    std::copy_n(bytes.begin() + 4, record.count, record.selected.begin());
    return record;
}

QByteArray TInputSelectRecord::encode() const
{
    QByteArray bytes(kSize, '\0');
    // Guards the copy below: a count of -1 becomes 0 and 600 becomes 512. Flags past the count go
    // out as zeros, and the size is 516 bytes whatever the count.
    const int n = std::clamp(count, 0, kMaxInputs);
    qToBigEndian<quint32>(quint32(n), bytes.data());
    std::copy_n(selected.begin(), n, bytes.begin() + 4);
    return bytes;
}

std::optional<TInputSelectRecord> GetInputSelect(const QString &ip, int port, int card, int outCh, int timeoutMs)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FInputSelectGet, card, outCh, kD4FInputSelectBufferSize);
    const int length = SendRequest(ip, port, buffer, kD4FHeader, timeoutMs);
    // One data byte is enough to pass; with fewer than four, decode returns an empty record rather
    // than nothing.
    if (length <= kD4FHeader || d4fMuxRefused(buffer, length))
        return std::nullopt;
    return TInputSelectRecord::decode(std::span<const std::uint8_t>(buffer).subspan(kD4FHeader,
                                                                                    std::size_t(length - kD4FHeader)));
}

void SetInputSelect(const QString &ip, int port, int card, int outCh, const TInputSelectRecord &record)
{
    std::vector<std::uint8_t> buffer = d4fMuxHead(kD4FInputSelectSet, card, outCh, kD4FInputSelectBufferSize);
    const QByteArray bytes = record.encode();
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + kD4FHeader);
    SendRequest(ip, port, buffer, kD4FHeader + TInputSelectRecord::kSize, kD4FInputSelectSetTimeoutMs);
}

// ---- Virtual channel tables ----------------------------------------------------------------------

std::optional<TVctRecord> GetVctRecord(D4FVctKind kind, const QString &ip, int port, int card, int outCh)
{
    std::vector<std::uint8_t> buffer =
        d4fMuxHead(kind == D4FVctKind::Terrestrial ? kD4FTvctGet : kD4FCvctGet, card, outCh, kD4FVctBufferSize);
    const int length = SendRequest(ip, port, buffer, kD4FHeader, kD4FVctTimeoutMs);
    if (length < kD4FHeader + int(TVctRecord::kSize) || d4fMuxRefused(buffer, length))
        return std::nullopt;
    TVctRecord record{};
    TVctRecord::fromBytes(QByteArrayView(buffer.data() + kD4FHeader, TVctRecord::kSize), record);
    // Must precede the limit on the next line: on a little-endian host a count of 2 still reads as
    // 512 before the swap and would be cut to 64.
    SwapTvctRecord(record, false);
    record.channelCount = std::min<quint16>(record.channelCount, TVctRecord::kMaxChannels);
    return record;
}

// The record is taken by value, so the byte swap leaves the caller's copy in host order.
void SetVctRecord(D4FVctKind kind, const QString &ip, int port, int card, int outCh, TVctRecord record)
{
    // Limited while still in host order, the reverse of the sequence used when reading.
    record.channelCount = std::min<quint16>(record.channelCount, TVctRecord::kMaxChannels);
    SwapTvctRecord(record, true);
    std::vector<std::uint8_t> buffer =
        d4fMuxHead(kind == D4FVctKind::Terrestrial ? kD4FTvctSet : kD4FCvctSet, card, outCh, kD4FVctBufferSize);
    const QByteArray bytes = record.toBytes();
    std::copy(bytes.begin(), bytes.end(), buffer.begin() + kD4FHeader);
    SendRequest(ip, port, buffer, kD4FHeader + int(TVctRecord::kSize), kD4FVctTimeoutMs);
}

} // namespace orvik::panels
