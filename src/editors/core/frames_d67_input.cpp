/*
 * Turns the input settings and reception status of the 0x67 card into structs and back, and builds
 * the requests for them. A request is also the key to its reply: the decoders take it again,
 * accept only a reply that begins with the same bytes, and read the payload right behind that
 * echo. Input of the wrong length gives nothing, so a caller does not see a partly filled entry.
 */
#include "editors/core/frames_d67_input.h"

#include "editors/core/frames_bytes.h"

namespace orvik::frames {

std::optional<TD67InputEntry> TD67InputEntry::decode(QByteArrayView wire)
{
    // The size must match exactly, so a longer reply has to be sliced before it comes here.
    if (wire.size() != kSize)
        return std::nullopt;
    // Values are matched to members by position, so a reordered struct would silently swap fields.
    return TD67InputEntry{GetBe32(wire, 0), GetBe32(wire, 4), GetBe32(wire, 8), GetBe32(wire, 12), GetBe32(wire, 16)};
}

QByteArray TD67InputEntry::encode() const
{
    QByteArray wire(kSize, '\0');
    PutBe32(wire, 0, port);
    PutBe32(wire, 4, multicastGroup);
    PutBe32(wire, 8, multicast);
    PutBe32(wire, 12, antiJitter);
    PutBe32(wire, 16, bitRateKbps);
    return wire;
}

std::optional<TD67InputStatus> TD67InputStatus::decode(QByteArrayView wire)
{
    if (wire.size() != kSize)
        return std::nullopt;
    return TD67InputStatus{GetBe32(wire, 0),  GetBe32(wire, 4),  GetBe32(wire, 8), GetBe32(wire, 12),
                           GetBe32(wire, 16), GetBe32(wire, 20), GetBe32(wire, 24)};
}

QByteArray TD67InputStatus::encode() const
{
    QByteArray wire(kSize, '\0');
    PutBe32(wire, 0, ipLock);
    PutBe32(wire, 4, tsLock);
    PutBe32(wire, 8, overflow);
    PutBe32(wire, 12, bufferLevel);
    PutBe32(wire, 16, validKbps);
    PutBe32(wire, 20, totalKbps);
    PutBe32(wire, 24, jitterUs);
    return wire;
}

QByteArray BuildD67ReadInputRequest(std::uint8_t card, std::uint8_t input)
{
    // The empty array comes first so that each + appends a byte; two chars alone would be added as
    // integers.
    return QByteArray{} + char(0x47) + char(kD67Type) + char(kD67ReadInput) + char(card) + char(input);
}

QByteArray BuildD67WriteInputRequest(std::uint8_t card, std::uint8_t input, const TD67InputEntry &entry)
{
    return QByteArray{} + char(0x47) + char(kD67Type) + char(kD67WriteInput) + char(card) + char(input)
        + entry.encode();
}

QByteArray BuildD67StatusRequest(std::uint8_t card)
{
    return QByteArray{} + char(0x47) + char(kD67Type) + char(kD67Status) + char(card);
}

std::optional<TD67InputEntry> DecodeD67ReadInputReply(QByteArrayView reply, QByteArrayView request)
{
    // A five-byte request needs a reply of at least 5 + 20 = 25 bytes; what follows them is
    // ignored.
    if (!EchoedWithLength(reply, request, request.size() + TD67InputEntry::kSize))
        return std::nullopt;
    return TD67InputEntry::decode(reply.sliced(request.size(), TD67InputEntry::kSize));
}

std::optional<std::array<TD67InputStatus, kD67InputCount>> DecodeD67StatusReply(QByteArrayView reply,
                                                                               QByteArrayView request)
{
    if (!EchoedWithLength(reply, request, request.size() + kD67InputCount * TD67InputStatus::kSize))
        return std::nullopt;
    std::array<TD67InputStatus, kD67InputCount> entries;
    // Each slice is exactly one entry long, so decode has a value to dereference. With a four-byte
    // request the check above asked for 4 + 12 x 28 = 340 bytes.
    for (int i = 0; i < kD67InputCount; ++i)
        entries[i] = *TD67InputStatus::decode(reply.sliced(request.size() + i * TD67InputStatus::kSize,
                                                           TD67InputStatus::kSize));
    return entries;
}

FrameChoices D67AntiJitterModes() { return {{QStringLiteral("Enable"), 0}, {QStringLiteral("Disable"), 1}}; }

} // namespace orvik::frames
