/*
 * Moves the profile and level block between its struct and the device. Reading sends a three-byte
 * request, collects the payload in a fixed buffer and decodes it; writing appends the encoded
 * block to the same kind of request and checks how the reply begins. Encoding and decoding must
 * keep the same order, profile before level, channel by channel.
 */
#include "panels/core/encoder_profile_block.h"

#include "panels/core/encoder_mul_exchange.h"
#include "toolbox/transport/exchange.h"

namespace orvik::panels {

namespace {

QByteArray encProfileRequest(std::uint8_t type, int command)
{
    QByteArray request("G", 1);
    request.append(char(type));
    request.append(char(command));
    return request;
}

std::int32_t encProfileWord(QByteArrayView bytes, int at)
{
    // Each byte passes through an unsigned type first, so a byte of 0x80 or more does not
    // sign-extend over its neighbours. FF FF FF FF becomes -1, the value for nothing chosen.
    return std::int32_t(std::uint32_t(std::uint8_t(bytes[at])) | std::uint32_t(std::uint8_t(bytes[at + 1])) << 8
                        | std::uint32_t(std::uint8_t(bytes[at + 2])) << 16
                        | std::uint32_t(std::uint8_t(bytes[at + 3])) << 24);
}

void encProfilePut(QByteArray &out, std::int32_t value)
{
    const auto bits = std::uint32_t(value);
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((bits >> shift) & 0xFF));
}

} // namespace

QByteArray EncoderProfileBlock::encode() const
{
    QByteArray out;
    for (const EncoderProfileLevel &pair : channel) {
        encProfilePut(out, pair.profile);
        encProfilePut(out, pair.level);
    }
    return out;
}

bool EncoderProfileBlock::decode(QByteArrayView bytes)
{
    // The size is tested before the first assignment, which is what leaves the block untouched on
    // refusal.
    if (bytes.size() != kSize)
        return false;
    for (int k = 0; k < kChannels; ++k) {
        channel[std::size_t(k)].profile = encProfileWord(bytes, 8 * k);
        channel[std::size_t(k)].level = encProfileWord(bytes, 8 * k + 4);
    }
    return true;
}

bool GetEncoderProfileBlock(const QString &ip, int port, std::uint8_t type, EncoderProfileBlock &out)
{
    const QByteArray request = encProfileRequest(type, 0x60);
    std::array<std::uint8_t, EncoderProfileBlock::kSize> payload{};
    int carried = 0;
    // The buffer starts as zeros and always has the full size, so decode alone could not notice a
    // short payload; the carried count does.
    if (!QueryPayloadEcho(ip, port,
                          ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())),
                          payload, kEncoderProfileTimeoutMs, &carried)
        || carried < EncoderProfileBlock::kSize)
        return false;
    return out.decode(QByteArrayView(reinterpret_cast<const char *>(payload.data()), qsizetype(payload.size())));
}

bool SetEncoderProfileBlock(const QString &ip, int port, std::uint8_t type, const EncoderProfileBlock &block)
{
    const QByteArray request = encProfileRequest(type, 0x61) + block.encode();
    // The default prefix compares 'G', type and command; the block bytes of the reply are not
    // compared.
    return EncoderReplyAnswers(EncoderExchange(ip, port, request, 1056, kEncoderProfileTimeoutMs), request);
}

} // namespace orvik::panels
