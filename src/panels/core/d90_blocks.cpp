/*
 * Builds the request bytes for the card pages and decodes the replies that carry the pass-through
 * table and the CA entries. Each request starts with the three bytes from d90Header, and
 * multi-byte numbers go out most significant byte first. The functions keep no state and send
 * nothing themselves. Decoders check the length before they read, because d90Be32 does not.
 */
#include "panels/core/d90_blocks.h"

#include "toolbox/transport/field_row.h"

#include <algorithm>

namespace orvik::panels {

namespace {

// Three one-byte flags at offsets 0 to 2; bytes 3 to 7 of the 8-byte block have no row.
constexpr TFieldRow kD90DataShareRows[] = {
    FlagRow("chkShareEMM", 0, 1).Caption("ShareEMM"),
    FlagRow("chkShareNIT", 1, 1).Caption("ShareNIT"),
    FlagRow("chkFilterInputCaInfo", 2, 1).Caption("FilterInputCaInfo"),
};

// Each byte is widened before its shift, as a byte of 0x80 or more shifted by 24 would not fit a
// signed int. Needs four readable bytes from `at`.
std::uint32_t d90Be32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (std::uint32_t(bytes[at]) << 24) | (std::uint32_t(bytes[at + 1]) << 16) | (std::uint32_t(bytes[at + 2]) << 8)
           | std::uint32_t(bytes[at + 3]);
}

// Starts with the top byte: width 2 uses shifts 8 and 0, so 0x1234 is appended as 12 34.
void d90PutBe(QByteArray &out, std::uint32_t value, int width)
{
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

QByteArray d90Header(int type, std::uint8_t command)
{
    QByteArray out;
    out.append(char(0x47));
    out.append(char(type));
    out.append(char(command));
    return out;
}

} // namespace

const TBlockLayout kDataShareLayout{"QAM card data share", 8, kD90DataShareRows, SetStart::Zeros};

TBlockRequests DataShareRequests(int type)
{
    TBlockRequests r;
    r.readRequest = d90Header(type, 0x80);
    r.writeHeader = d90Header(type, 0x81);
    r.readTimeoutMs = 500;
    r.writeTimeoutMs = 500;
    r.writeReply = WriteReply::None;
    return r;
}

std::optional<std::vector<std::uint32_t>> DecodePassTable(int type, std::span<const std::uint8_t> reply)
{
    // The reply must echo the card type and command as well as carry 3 + 96 = 99 bytes, so an
    // answer to another request is not taken for the table. Extra bytes are ignored.
    if (reply.size() < std::size_t(kPassTableReplySize) || reply[0] != 0x47 || reply[1] != std::uint8_t(type)
        || reply[2] != 0x54)
        return std::nullopt;
    // A valid table with no addresses gives an empty list, which is distinct from the nothing
    // returned for a bad reply.
    std::vector<std::uint32_t> rows;
    // Unused slots are left out, so a row's index is not its slot number: slots A, 0, B give rows
    // A, B.
    for (int slot = 0; slot < kPassTableSlots; ++slot)
        if (const std::uint32_t a = d90Be32(reply, std::size_t(3 + 4 * slot)); a != 0)
            rows.push_back(a);
    return rows;
}

QByteArray PassTableRequest(int type, std::uint8_t command, std::uint32_t address)
{
    QByteArray out = d90Header(type, command);
    // The address has the same byte order as the decoded rows, so a row can be passed back
    // unchanged: 0xC0A80102 is sent as C0 A8 01 02.
    d90PutBe(out, address, 4);
    return out;
}

// The fixed-size span makes the caller prove that 16 bytes are present, so no check is needed
// here.
TCaPidEntry TCaPidEntry::decode(std::span<const std::uint8_t, kSize> wire)
{
    TCaPidEntry e;
    e.caSystemId = d90Be32(wire, 0);
    e.caPid = std::uint16_t((wire[4] << 8) | wire[5]);
    e.extra = std::uint16_t((wire[6] << 8) | wire[7]);
    std::copy(wire.begin() + 8, wire.end(), e.kept.begin());
    return e;
}

QString CaPidEntryText(const TCaPidEntry &entry)
{
    // Four digits are a minimum: 0x100 shows as 0100, while a CA system id above 0xFFFF keeps all
    // its digits.
    return QStringLiteral("CA ID:%1 , CA PID:%2")
        .arg(QString::number(entry.caSystemId, 16).toUpper().rightJustified(4, QLatin1Char('0')),
             QString::number(entry.caPid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

std::vector<TCaPidEntry> DecodeCaEntries(std::span<const std::uint8_t> payload, int capacity)
{
    std::vector<TCaPidEntry> entries;
    if (payload.size() < 4)
        return entries;
    const std::uint32_t count = d90Be32(payload, 0);
    // Whole entries behind the 4-byte count; a partial one is dropped. A 56-byte payload carries
    // 52 / 16 = 3 entries, even if the count says 10.
    const std::size_t carried = (payload.size() - 4) / TCaPidEntry::kSize;
    const std::size_t n = std::min<std::size_t>({std::size_t(count), std::size_t(capacity), carried});
    for (std::size_t k = 0; k < n; ++k)
        entries.push_back(TCaPidEntry::decode(payload.subspan(4 + k * TCaPidEntry::kSize).first<TCaPidEntry::kSize>()));
    return entries;
}

QByteArray CaReadRequest(int type, CaLevel level, int output, std::uint32_t program, std::uint32_t streamPid)
{
    // Indexed by the CaLevel value, so the order here must match the enum.
    static constexpr std::uint8_t kCommands[] = {0x57, 0x59, 0x5B};
    QByteArray out = d90Header(type, kCommands[int(level)]);
    out.append(char(1));
    out.append(char(output));
    // The deeper the level, the longer the address: the request is 5 bytes for an output, 9 with
    // the program and 13 with the stream PID. Arguments a level does not use are ignored.
    if (level != CaLevel::Output)
        d90PutBe(out, program, 4);
    if (level == CaLevel::Stream)
        d90PutBe(out, streamPid, 4);
    return out;
}

QByteArray CaChangeRequest(int type, CaLevel level, int output, std::uint32_t program, std::uint32_t streamPid,
                           std::uint16_t oldPid, std::uint16_t newPid)
{
    // Same order as the read commands, each one higher than its read.
    static constexpr std::uint8_t kCommands[] = {0x58, 0x5A, 0x5C};
    QByteArray out = d90Header(type, kCommands[int(level)]);
    out.append(char(1));
    out.append(char(output));
    if (level != CaLevel::Output)
        d90PutBe(out, program, 4);
    if (level == CaLevel::Stream)
        d90PutBe(out, streamPid, 4);
    // The old PID goes before the new one, behind the same address fields as in the read request.
    // That makes 9, 13 or 17 bytes by level.
    d90PutBe(out, oldPid, 2);
    d90PutBe(out, newPid, 2);
    return out;
}

} // namespace orvik::panels
