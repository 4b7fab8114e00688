/*
 * Reads and writes an encoder unit's settings blocks, automatic flags, counters and alarm lamps
 * over request and reply datagrams. Each request starts with a three-byte head whose last byte is
 * the command, and reply data is taken from offset 3. The two large blocks follow a read, change,
 * write cycle: the reader can hand out the raw bytes, and the writer encodes the fields over them,
 * so bytes without a field go back as they came. Numbers in the blocks are little-endian, while IP
 * addresses have their first octet first.
 */
#include "pages/core/en_mul_blocks.h"

#include "toolbox/settings/alarm_list.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/udp_socket.h"

#include <span>
#include <vector>

namespace orvik::pages {

namespace {

constexpr int kEnMulPictureAt = 0;
// The picture records of the four channels come first, then the channel records.
constexpr int kEnMulChannelAt = 4 * EncPictureRecord::kSize;
constexpr int kEnMulIpRecordSize = 40;

// Writes the low `size` bytes, lowest first: 0x1234 in two bytes becomes 34 12. Higher bytes are
// dropped, and `out` must already reach past the field.
void enMulPut(QByteArray &out, int offset, int size, std::uint32_t v)
{
    for (int i = 0; i < size; ++i)
        out[offset + i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t enMulGet(QByteArrayView in, int offset, int size)
{
    std::uint32_t v = 0;
    // Goes from the last byte down, so the byte at `offset` ends up lowest.
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(in[offset + i]);
    return v;
}

// Highest byte first, the reverse of enMulPut: 0xC0A80164 is stored as C0 A8 01 64, which reads
// 192.168.1.100.
void enMulPutAddress(QByteArray &out, int offset, std::uint32_t address)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = char((address >> (24 - 8 * i)) & 0xFF);
}

std::uint32_t enMulGetAddress(QByteArrayView in, int offset)
{
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | std::uint8_t(in[offset + i]);
    return v;
}

// A view without a copy; the byte array has to live, unchanged, as long as the span is used.
std::span<const std::uint8_t> enMulBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// One exchange; the reply, or nothing when none came.
std::optional<QByteArray> enMulExchange(const QString &ip, int port, const QByteArray &request, int replySize,
                                        int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const int length = SendRequestEx(ip, port, enMulBytes(request), reply, timeoutMs);
    if (length < 0)
        return std::nullopt;
    // Cut to the received length, so callers can tell a short reply from a full one by its size.
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

QByteArray enMulHead(std::uint8_t command)
{
    // The explicit length 2 takes exactly the two prefix bytes, without the literal's closing NUL.
    return QByteArray("\x47\x48", 2) + char(command);
}

} // namespace

// Starts from the block last read, so bytes no field covers, such as 249 to 251, keep the unit's
// values. Input of any other size than kSize is ignored and those bytes become zero.
QByteArray EncGeneralBlock::encodeOver(QByteArrayView read) const
{
    const bool haveRead = read.size() == kSize;
    QByteArray out = haveRead ? read.toByteArray() : QByteArray(kSize, '\0');
    // Hands a record its own slice of the earlier bytes, or an empty view when there are none.
    const auto part = [&](int at, int size) { return haveRead ? read.sliced(at, size) : QByteArrayView(); };
    for (int i = 0; i < kEnChannels; ++i) {
        const int pictureAt = kEnMulPictureAt + i * EncPictureRecord::kSize;
        const int channelAt = kEnMulChannelAt + i * EncChannelRecord::kSize;
        out.replace(pictureAt, EncPictureRecord::kSize,
                    pictures[std::size_t(i)].encodeOver(part(pictureAt, EncPictureRecord::kSize)));
        out.replace(channelAt, EncChannelRecord::kSize,
                    channels[std::size_t(i)].encodeOver(part(channelAt, EncChannelRecord::kSize)));
    }
    enMulPut(out, 240, 4, outputBitrate);
    enMulPut(out, 244, 2, orgNetworkId);
    enMulPut(out, 246, 2, tsId);
    out[248] = char(nitInsert);
    enMulPutAddress(out, 252, serviceIp);
    enMulPutAddress(out, 256, outputIp);
    enMulPut(out, 260, 4, outputPort);
    out[264] = char(ipOutEnable);
    out[265] = char(filterNullPkt);
    return out;
}

bool EncGeneralBlock::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    // Decoded into a local block and assigned at the end, so a record that fails leaves this
    // object unchanged.
    EncGeneralBlock read;
    for (int i = 0; i < kEnChannels; ++i) {
        if (!read.pictures[std::size_t(i)].decode(
                bytes.sliced(kEnMulPictureAt + i * EncPictureRecord::kSize, EncPictureRecord::kSize))
            || !read.channels[std::size_t(i)].decode(
                bytes.sliced(kEnMulChannelAt + i * EncChannelRecord::kSize, EncChannelRecord::kSize)))
            return false;
    }
    read.outputBitrate = enMulGet(bytes, 240, 4);
    read.orgNetworkId = std::uint16_t(enMulGet(bytes, 244, 2));
    read.tsId = std::uint16_t(enMulGet(bytes, 246, 2));
    read.nitInsert = std::uint8_t(bytes[248]);
    read.serviceIp = enMulGetAddress(bytes, 252);
    read.outputIp = enMulGetAddress(bytes, 256);
    read.outputPort = enMulGet(bytes, 260, 4);
    read.ipOutEnable = std::uint8_t(bytes[264]);
    read.filterNullPkt = std::uint8_t(bytes[265]);
    *this = read;
    return true;
}

QByteArray IpOutBlock::encodeOver(QByteArrayView read) const
{
    QByteArray out = read.size() == kSize ? read.toByteArray() : QByteArray(kSize, '\0');
    // Each record takes 40 bytes but only its first 13 are written. The second starts at 40, with
    // its port at 48 to 51 and its enable byte at 52; bytes 53 to 79 stay as read.
    for (int i = 0; i < kEnChannels; ++i) {
        const IpOutRecord &r = records[std::size_t(i)];
        const int at = i * kEnMulIpRecordSize;
        enMulPut(out, at, 2, r.orgNetworkId);
        enMulPut(out, at + 2, 2, r.tsId);
        enMulPutAddress(out, at + 4, r.ip);
        enMulPut(out, at + 8, 4, r.port);
        out[at + 12] = char(r.enable);
    }
    out[160] = char(mode);
    out[161] = char(asiChannel);
    return out;
}

// Writes straight into the members, which is sound because the size is the one thing that can fail
// and it is checked before the first assignment.
bool IpOutBlock::decode(QByteArrayView bytes)
{
    if (bytes.size() != kSize)
        return false;
    for (int i = 0; i < kEnChannels; ++i) {
        IpOutRecord &r = records[std::size_t(i)];
        const int at = i * kEnMulIpRecordSize;
        r.orgNetworkId = std::uint16_t(enMulGet(bytes, at, 2));
        r.tsId = std::uint16_t(enMulGet(bytes, at + 2, 2));
        r.ip = enMulGetAddress(bytes, at + 4);
        r.port = enMulGet(bytes, at + 8, 4);
        r.enable = std::uint8_t(bytes[at + 12]);
    }
    mode = std::uint8_t(bytes[160]);
    asiChannel = std::uint8_t(bytes[161]);
    return true;
}

// `bytes`, when given, receives the raw block without the head, ready to be passed to
// WriteEncGeneralBlock as `read`. It is left alone when the read fails.
std::optional<EncGeneralBlock> ReadEncGeneralBlock(const QString &ip, int port, QByteArray *bytes)
{
    const auto reply = enMulExchange(ip, port, enMulHead(0x04), 512, kEnGeneralTimeoutMs);
    if (!reply || reply->size() < 3 + EncGeneralBlock::kSize)
        return std::nullopt;
    EncGeneralBlock block;
    if (!block.decode(QByteArrayView(*reply).sliced(3, EncGeneralBlock::kSize)))
        return std::nullopt;
    if (bytes)
        *bytes = reply->mid(3, EncGeneralBlock::kSize);
    return block;
}

// True means that some reply came; its content is not looked at. Pass the bytes of the latest
// read, or the uncovered ones are sent as zero.
bool WriteEncGeneralBlock(const QString &ip, int port, const EncGeneralBlock &block, const QByteArray &read)
{
    return enMulExchange(ip, port, enMulHead(0x05) + block.encodeOver(read), 512, kEnGeneralTimeoutMs).has_value();
}

std::optional<std::array<bool, kEnChannels>> ReadEncAutoFlags(const QString &ip, int port)
{
    const auto reply = enMulExchange(ip, port, enMulHead(0x15), 1024, kEnAutoTimeoutMs);
    if (!reply || reply->size() < 3 + kEnChannels)
        return std::nullopt;
    std::array<bool, kEnChannels> flags{};
    // Channels count from 1 here, so channel 1 is byte 3, the first after the head. Any value
    // other than 1 reads as off.
    for (int i = 1; i <= kEnChannels; ++i)
        flags[std::size_t(i - 1)] = reply->at(2 + i) == 1;
    return flags;
}

// The head followed by one byte per channel, 1 or 0; building it needs no exchange.
QByteArray EncAutoFlagsDatagram(const std::array<bool, kEnChannels> &flags)
{
    QByteArray out = enMulHead(0x14);
    for (bool f : flags)
        out.append(char(f ? 1 : 0));
    return out;
}

void WriteEncAutoFlags(const QString &ip, int port, const std::array<bool, kEnChannels> &flags)
{
    // Waits for the answer or the timeout but drops the result, so the caller does not learn
    // whether the unit replied.
    enMulExchange(ip, port, EncAutoFlagsDatagram(flags), 1024, kEnAutoTimeoutMs);
}

std::optional<IpOutBlock> ReadEncIpOutBlock(const QString &ip, int port, QByteArray *bytes)
{
    const auto reply = enMulExchange(ip, port, enMulHead(0x16), 1212, kEnIpOutTimeoutMs);
    if (!reply || reply->size() < 3 + IpOutBlock::kSize)
        return std::nullopt;
    IpOutBlock block;
    // The slice has exactly the size decode asks for, so its result needs no check.
    block.decode(QByteArrayView(*reply).sliced(3, IpOutBlock::kSize));
    if (bytes)
        *bytes = reply->mid(3, IpOutBlock::kSize);
    return block;
}

bool WriteEncIpOutBlock(const QString &ip, int port, const IpOutBlock &block, const QByteArray &read)
{
    return enMulExchange(ip, port, enMulHead(0x17) + block.encodeOver(read), 1024, kEnIpOutTimeoutMs).has_value();
}

EncCounters ParseEncCounters(QByteArrayView reply)
{
    EncCounters out;
    if (reply.size() < 6)
        return out;
    out.programs = std::uint8_t(reply[3]);
    // The count is high byte first, unlike the block fields: bytes 01 00 give 256, and 256 * 188 /
    // 128 = 376. The product is taken before the division so that only the end result is rounded
    // down.
    out.rate = (int(std::uint8_t(reply[4])) * 256 + std::uint8_t(reply[5])) * 188 / 128;
    return out;
}

EncCounters ReadEncCounters(const QString &ip, int port)
{
    const auto reply = enMulExchange(ip, port, enMulHead(0x10) + char(0), 1024, kEnCounterTimeoutMs);
    // No answer and a reply under 6 bytes both give default counters, so the caller cannot tell
    // them apart.
    return reply ? ParseEncCounters(*reply) : EncCounters{};
}

std::array<bool, kEnChannels> EncAlarmLamps(const QByteArray &reply)
{
    std::array<bool, kEnChannels> red{};
    TAlarmList list;
    ParseAlarmList(list, reply);
    for (int i = 0; i < list.count; ++i) {
        const int code = list.codes[std::size_t(i)];
        // A zero code ends the list early, even when the count runs further.
        if (code == 0)
            break;
        // Codes 4 to 7 belong to the four channels in order, so code 6 lights the lamp at index 2;
        // other codes light none.
        if (code >= 4 && code <= 7)
            red[std::size_t(code - 4)] = true;
    }
    return red;
}

} // namespace orvik::pages
