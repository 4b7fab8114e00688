/*
 * Builds and reads the byte messages that query or change a device's management and data
 * addresses, and sends each in a single request and reply. The Encode and Decode functions work on
 * bytes alone; the Query and Modify functions pass an encoded request to exchange() and interpret
 * what returns. Both queries end in judge(), which tells silence from a reply that cannot be
 * decoded. No state is kept between calls.
 */
#include "shell/core/device_address.h"

#include "toolbox/transport/exchange.h"

#include <vector>

namespace orvik {

namespace {

constexpr char kG = 0x47;
constexpr char kManagementModify = 0x16;
constexpr char kManagementGet = 0x17;
// 0xAB lies above 127, so the cast is needed where char is signed. begins() compares char with
// char, so the sign makes no difference there.
constexpr char kData = static_cast<char>(0xAB);
constexpr int kBufferSize = 32768;

void putAddress(QByteArray &bytes, int offset, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[offset + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

std::uint32_t getAddress(QByteArrayView bytes, int offset)
{
    std::uint32_t value = 0;
    // Going through uint8_t stops sign extension: a signed char holding C0 would otherwise widen
    // to FFFFFFC0 and set every higher bit of the address.
    for (int k = 0; k < 4; ++k)
        value |= std::uint32_t(static_cast<std::uint8_t>(bytes[offset + k])) << (8 * k);
    return value;
}

bool begins(QByteArrayView reply, char command)
{
    return reply.size() >= 2 && reply[0] == kG && reply[1] == command;
}

// One exchange; the reply bytes, or nothing when none came.
std::optional<QByteArray> exchange(const QString &ip, int port, const QByteArray &request)
{
    // The same buffer carries the request out and the reply back, so the request length is passed
    // separately from the buffer's size.
    std::vector<std::uint8_t> buffer(kBufferSize, 0);
    std::copy(request.begin(), request.end(), buffer.begin());
    const int received = SendRequest(ip, port, buffer, int(request.size()), kDeviceAddressTimeoutMs);
    // Only a negative count means no reply. A count of 0 gives an empty array, which the decoders
    // turn down as too short.
    if (received < 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), received);
}

AddressReply judge(const std::optional<QByteArray> &reply, std::optional<TDeviceAddress> decoded, TDeviceAddress &out)
{
    if (!reply)
        return AddressReply::NoReply;
    if (!decoded)
        return AddressReply::Unreadable;
    // Reached only after a successful decode, so the caller's value stays untouched on NoReply and
    // Unreadable.
    out = *decoded;
    return AddressReply::Read;
}

} // namespace

QByteArray EncodeManagementGet()
{
    const char bytes[] = {kG, kManagementGet};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray EncodeManagementModify(const TDeviceAddress &address)
{
    QByteArray bytes(14, '\0');
    bytes[0] = kG;
    bytes[1] = kManagementModify;
    putAddress(bytes, 2, address.address);
    putAddress(bytes, 6, address.mask);
    putAddress(bytes, 10, address.gateway);
    return bytes;
}

std::optional<TDeviceAddress> DecodeManagementGetReply(QByteArrayView reply)
{
    // The last field read ends at byte 13, hence the minimum of 14; extra bytes are ignored.
    if (reply.size() < 14 || !begins(reply, kManagementGet))
        return std::nullopt;
    TDeviceAddress address;
    address.mask = getAddress(reply, 6);
    address.gateway = getAddress(reply, 10);
    return address;
}

bool ManagementModifyAccepted(QByteArrayView reply)
{
    return begins(reply, kManagementModify);
}

QByteArray EncodeDataGet()
{
    const char bytes[] = {kG, kData, 0x00, 0x00};
    return QByteArray(bytes, sizeof bytes);
}

QByteArray EncodeDataModify(const TDeviceAddress &address)
{
    // The zero fill supplies byte 3 and bytes 8..11, which are not set below. Here the gateway
    // comes before the mask, the reverse of the management message.
    QByteArray bytes(20, '\0');
    bytes[0] = kG;
    bytes[1] = kData;
    bytes[2] = 0x01;
    putAddress(bytes, 4, address.address);
    putAddress(bytes, 12, address.gateway);
    putAddress(bytes, 16, address.mask);
    return bytes;
}

std::optional<TDeviceAddress> DecodeDataGetReply(QByteArrayView reply)
{
    if (reply.size() < 20 || !begins(reply, kData))
        return std::nullopt;
    TDeviceAddress address;
    address.address = getAddress(reply, 4);
    address.gateway = getAddress(reply, 12);
    address.mask = getAddress(reply, 16);
    return address;
}

AddressReply QueryManagementAddress(const QString &ip, int port, TDeviceAddress &out)
{
    const std::optional<QByteArray> reply = exchange(ip, port, EncodeManagementGet());
    return judge(reply, reply ? DecodeManagementGetReply(*reply) : std::nullopt, out);
}

bool ModifyManagementAddress(const QString &ip, int port, const TDeviceAddress &address)
{
    const std::optional<QByteArray> reply = exchange(ip, port, EncodeManagementModify(address));
    return reply && ManagementModifyAccepted(*reply);
}

AddressReply QueryDataAddress(const QString &ip, int port, TDeviceAddress &out)
{
    const std::optional<QByteArray> reply = exchange(ip, port, EncodeDataGet());
    return judge(reply, reply ? DecodeDataGetReply(*reply) : std::nullopt, out);
}

bool ModifyDataAddress(const QString &ip, int port, const TDeviceAddress &address)
{
    return exchange(ip, port, EncodeDataModify(address)).has_value();
}

} // namespace orvik
