/*
 * Asks a device for its status and feature records and turns the replies into structs. One field
 * list per record drives both decode and encode, so the two directions share their offsets. The
 * status accessors each send a query of their own through StatusRecord and test whether the reply
 * reached their field; the type-word queries use a separate socket instead. Feature replies are
 * split by QueryDeviceFeaturesRaw into a selector and variant data, which QueryDeviceFeatures then
 * spreads over the record.
 */
#include "toolbox/transport/device_identity.h"

#include "toolbox/transport/block_fields.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/udp_socket.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

// The status record's fields, 32-bit words and 16-bit words low byte first.
template <class Reply, class Field>
void StatusFields(Reply &r, Field &&field)
{
    // The list serves reader and writer alike: Reply is deduced const when encode passes *this.
    // The fields follow one another without a gap from 0 to 35, so a changed width shifts the
    // offsets after it.
    field(0, r.statusWord);
    field(4, r.typeCode);
    field(6, r.hardwareVariant);
    field(8, r.programListFormat);
    field(12, r.word12);
    field(14, r.word14);
    field(16, r.versionMajor);
    field(18, r.versionMinor);
    field(20, r.reserved20);
    field(24, r.statusA);
    field(25, r.statusB);
    field(26, r.subtype);
    field(28, r.word28);
    field(30, r.word30);
    field(32, r.reserved32);
}

// The packed feature record's fields, 32-bit words low byte first.
template <class Features, class Field>
void FeatureFields(Features &f, Field &&field)
{
    // firstCount starts at the odd offset 3 with no padding before it, which is why the record is
    // built field by field and not copied from the struct's memory.
    field(0, f.flag);
    field(1, f.byteValue);
    field(2, f.extraPages);
    field(3, f.firstCount);
    field(7, f.secondCount);
    field(11, f.value32);
    field(15, f.pageCount);
    field(19, f.pageFlag);
    field(20, f.variant4Flag);
}

} // namespace

TDevStatusReply TDevStatusReply::decode(std::span<const std::uint8_t, kSize> bytes)
{
    TDevStatusReply r;
    // The span's fixed size guarantees the 36 bytes, so a shorter reply has to be padded by the
    // caller, as StatusRecord does.
    StatusFields(r, FieldReader<WireOrder::LittleEndian>{bytes.data()});
    return r;
}

std::array<std::uint8_t, TDevStatusReply::kSize> TDevStatusReply::encode() const
{
    std::array<std::uint8_t, kSize> bytes{};
    StatusFields(*this, FieldWriter<WireOrder::LittleEndian>{bytes.data()});
    return bytes;
}

TDevFeatures TDevFeatures::decode(std::span<const std::uint8_t, kSize> bytes)
{
    TDevFeatures f;
    FeatureFields(f, FieldReader<WireOrder::LittleEndian>{bytes.data()});
    return f;
}

std::array<std::uint8_t, TDevFeatures::kSize> TDevFeatures::encode() const
{
    std::array<std::uint8_t, kSize> bytes{};
    FeatureFields(*this, FieldWriter<WireOrder::LittleEndian>{bytes.data()});
    return bytes;
}

namespace {

constexpr std::uint8_t kStatusRequest[2] = {0x47, 0x0F};

// One status query; the number of record bytes the reply carried, -1 on failure.
int StatusRecord(const QString &ip, int port, TDevStatusReply &out, int timeoutMs = kDeviceStatusTimeoutMs)
{
    // Cleared before the exchange, so that the failure return leaves a zero record.
    out = {};
    std::vector<std::uint8_t> buf(2048, 0);
    std::memcpy(buf.data(), kStatusRequest, 2);
    const int n = SendRequest(ip, port, buf, 2, timeoutMs);
    // The reply must repeat the two request bytes; a negative or too short count is turned away
    // before they are looked at.
    if (n < 2 || buf[0] != 0x47 || buf[1] != 0x0F)
        return -1;
    std::array<std::uint8_t, TDevStatusReply::kSize> record{};
    // A 10-byte reply carries 8 record bytes, and the rest of the record stays 0. A 40-byte reply
    // is cut from 38 to 36.
    const size_t carried = std::min<size_t>(static_cast<size_t>(n) - 2, record.size());
    std::memcpy(record.data(), buf.data() + 2, carried);
    out = TDevStatusReply::decode(record);
    // An echo with nothing after it gives 0, which counts as success; failure is -1.
    return static_cast<int>(carried);
}

// Runs one status query and reports whether the record reached `end` bytes.
int StatusUpTo(const QString &ip, int port, TDevStatusReply &out, int end, bool *ok)
{
    const int carried = StatusRecord(ip, port, out);
    // A failed query gives -1, below any end passed here, so ok turns false for it as well as for
    // a short record.
    if (ok)
        *ok = carried >= end;
    return carried;
}

} // namespace

bool QueryDeviceStatus(const QString &ip, int port, TDevStatusReply &out, int *recordBytes, int timeoutMs)
{
    const int carried = StatusRecord(ip, port, out, timeoutMs);
    if (recordBytes)
        *recordBytes = carried;
    return carried >= 0;
}

std::uint16_t QueryDeviceType(const QString &ip, int port, bool *ok)
{
    TDevStatusReply r;
    // The end is the field's offset plus its width: 4 + 2 for the type code.
    StatusUpTo(ip, port, r, 6, ok);
    return r.typeCode;
}

unsigned QueryHardwareVariant(const QString &ip, int port, bool *ok)
{
    TDevStatusReply r;
    StatusUpTo(ip, port, r, 8, ok);
    return r.hardwareVariant;
}

unsigned QueryDeviceVersionCode(const QString &ip, int port, bool *ok)
{
    TDevStatusReply r;
    StatusUpTo(ip, port, r, 20, ok);
    // Major 2 and minor 5 give 0x25, that is 37.
    return static_cast<unsigned>(r.versionMajor) << 4 | r.versionMinor;
}

int QueryDeviceStatusFlags(const QString &ip, int port, bool *ok)
{
    TDevStatusReply r;
    // 26 takes in byte 25, the last one the flags use.
    StatusUpTo(ip, port, r, 26, ok);
    int flags = 0;
    if (r.statusWord != 0)
        flags |= 1;
    // Byte values 0 and 1 both leave the flag clear: a status word of 5 with bytes 1 and 2 gives 1
    // + 4 = 5.
    if (r.statusA > 1)
        flags |= 2;
    if (r.statusB > 1)
        flags |= 4;
    return flags;
}

int OpenUdpSocketTo(std::uint32_t addressNet, int port, sockaddr_in &out)
{
    out = sockaddr_in{};
    out.sin_family = AF_INET;
    out.sin_port = htons(static_cast<std::uint16_t>(port));
    out.sin_addr.s_addr = addressNet;
    // The range is tested before a socket exists, since the 16-bit cast above would turn 70000
    // into 4464. The result is -1 here as on a socket failure; otherwise the caller owns the
    // descriptor and must close it.
    if (port < 0 || port > 65535)
        return -1;
    return ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
}

bool QueryDeviceTypeWordIp4(std::uint32_t addressNet, int port, std::uint16_t &out)
{
    out = 0xFFFF;
    sockaddr_in peer{};
    const int fd = OpenUdpSocketTo(addressNet, port, peer);
    if (fd < 0)
        return false;
    NoteDatagramSent(kStatusRequest);
    ::sendto(fd, kStatusRequest, sizeof kStatusRequest, 0, reinterpret_cast<const sockaddr *>(&peer), sizeof peer);
    std::vector<std::uint8_t> buf(2048);
    // The reply is judged after the close, so both returns below leave no descriptor open.
    const int n = ReceiveFromPeer(fd, addressNet, buf, 300);
    ::close(fd);
    // The type code lies at record offset 4, reply offset 6..7.
    if (n < 8 || buf[0] != 0x47 || buf[1] != 0x0F)
        return false;
    // Low byte first, as in TDevStatusReply::decode, so this word equals the typeCode of the same
    // reply.
    out = ReadLe16(buf.data() + 6);
    return true;
}

bool QueryDeviceTypeWord(const QString &ip, int port, std::uint16_t &out)
{
    // Set here as well, because a bad address returns before QueryDeviceTypeWordIp4 can set it.
    out = 0xFFFF;
    in_addr addr{};
    if (!ParseIpv4(ip, &addr))
        return false;
    return QueryDeviceTypeWordIp4(addr.s_addr, port, out);
}

int QueryDeviceFeaturesRaw(const QString &ip, int port, bool &flag, std::uint8_t &byteValue, std::uint32_t &variant,
                           std::uint32_t &value, std::span<std::uint8_t> data)
{
    flag = false;
    byteValue = 0;
    variant = 0;
    value = 0;
    std::vector<std::uint8_t> payload(1024, 0);
    const int n = QueryCmd2(ip, port, 0x47, 0xB3, payload);
    // A reply of 2 bytes or less comes back as its own length: no payload either way.
    if (n < 7)
        return -1;
    // The count is held to the buffer's size before it bounds the copy below.
    const size_t have = std::min<size_t>(static_cast<size_t>(n), payload.size());
    flag = payload[0] != 0;
    byteValue = payload[1];
    // Bytes 03 00 04 00 read as 0x00040003: variant 0x40000 and value 3.
    const std::uint32_t selector = ReadLe32(payload.data() + 2);
    variant = selector & 0xFFFF0000u;
    value = selector & 0xFFFFu;
    // At least one data byte is present here, as n is 7 or more; copy is 0 when the caller passes
    // an empty span.
    const size_t copy = std::min(have - 6, data.size());
    if (copy)
        std::memcpy(data.data(), payload.data() + 6, copy);
    // Counts the variant data of the reply, even where data was too small to take it whole.
    return n - 6;
}

int QueryDeviceFeatures(const QString &ip, int port, TDevFeatures &out)
{
    out = {};
    bool flag = false;
    std::uint32_t variant = 0;
    std::uint32_t value = 0;
    // Zero-filled, so variant data that ends early reads as 0 in the fields it does not reach.
    std::vector<std::uint8_t> d(1024, 0);
    const int result = QueryDeviceFeaturesRaw(ip, port, flag, out.byteValue, variant, value, d);
    out.flag = flag ? 1 : 0;
    if (result < 0)
        return result;
    // A variant sets its own fields and the others keep 0, which makes records comparable as a
    // whole. An unknown variant leaves just flag and byteValue filled.
    switch (variant) {
    case 0x10000:
        out.extraPages = d[8] != 0 ? 1 : 0;
        out.firstCount = ReadLe16(d.data() + 4);
        out.secondCount = ReadLe16(d.data() + 6);
        out.value32 = ReadLe32(d.data() + 16);
        break;
    case 0x20000:
        out.pageCount = d[0];
        break;
    case 0x30000:
        out.pageFlag = d[0];
        break;
    case 0x40000:
        // Here only 1 counts as set, while extraPages takes any non-zero byte: a 2 gives 0 here
        // and 1 there.
        out.variant4Flag = d[0] == 1 ? 1 : 0;
        out.firstCount = d[1];
        out.secondCount = d[2];
        break;
    default:
        break;
    }
    return result;
}

} // namespace orvik
