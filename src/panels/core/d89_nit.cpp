/*
 * Converts a NIT between the raw block and an editable struct. Both directions share the three
 * offsets below, so they must change together. Decoding always gives a result, capping or
 * replacing what does not fit, while encoding refuses values the block cannot hold.
 */
#include "panels/core/d89_nit.h"

#include <algorithm>

namespace orvik::panels {

namespace {

constexpr int kD89NitNameAt = 4;
constexpr int kD89NitCountAt = 107;
constexpr int kD89NitEntriesAt = 108;

} // namespace

TD89NitBlock DecodeD89NitBlock(const TIsdbNitBlock &raw)
{
    TD89NitBlock nit;
    nit.inUse = raw[0] != 0;
    nit.version = raw[1];
    nit.networkId = raw[2] | (raw[3] << 8);
    QByteArray name(reinterpret_cast<const char *>(raw.data()) + kD89NitNameAt, kD89NitNameBytes);
    const qsizetype nul = name.indexOf('\0');
    // A name that fills its whole field has no terminating zero and is taken at full length.
    nit.name = nul >= 0 ? name.left(nul) : name;
    const int count = std::min<int>(raw[kD89NitCountAt], kD89MaxNitEntries);
    for (int i = 0; i < count; ++i) {
        const QByteArrayView bytes(reinterpret_cast<const char *>(raw.data()) + kD89NitEntriesAt
                                       + i * TIsdbNitTsEntry::kSize,
                                   TIsdbNitTsEntry::kSize);
        // An entry that cannot be decoded becomes a default one instead of being skipped, so the
        // others keep their positions.
        nit.entries.push_back(TIsdbNitTsEntry::decode(bytes).value_or(TIsdbNitTsEntry{}));
    }
    return nit;
}

// All limits are checked before the block is built; the first one broken sets the message, and
// `error` may be null.
std::optional<TIsdbNitBlock> EncodeD89NitBlock(const TD89NitBlock &nit, QString *error)
{
    const auto refuse = [error](const QString &message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    if (nit.version < 0 || nit.version > 255)
        return refuse(QStringLiteral("Version number: %1 is out of range (0 to 255)").arg(nit.version));
    if (nit.networkId < 0 || nit.networkId > 0xFFFF)
        return refuse(QStringLiteral("Network id: 0x%1 is out of range (0 to 0xFFFF)")
                          .arg(QString::number(nit.networkId, 16).toUpper()));
    if (nit.name.size() > kD89NitNameBytes)
        return refuse(QStringLiteral("Network name: at most %1 bytes (this one has %2)")
                          .arg(kD89NitNameBytes)
                          .arg(nit.name.size()));
    if (nit.entries.size() > size_t(kD89MaxNitEntries))
        return refuse(QStringLiteral("A NIT holds at most %1 transport streams (this one has %2)")
                          .arg(kD89MaxNitEntries)
                          .arg(nit.entries.size()));
    // Zero-filled, so the rest of a short name reads back as its terminator and unused entries
    // stay 0.
    TIsdbNitBlock raw{};
    raw[0] = nit.inUse ? 1 : 0;
    raw[1] = quint8(nit.version);
    raw[2] = quint8(nit.networkId & 0xFF);
    raw[3] = quint8(nit.networkId >> 8);
    std::copy(nit.name.begin(), nit.name.end(), raw.begin() + kD89NitNameAt);
    raw[kD89NitCountAt] = quint8(nit.entries.size());
    for (size_t i = 0; i < nit.entries.size(); ++i) {
        const QByteArray bytes = nit.entries[i].encode();
        // The limit keeps an encoded entry from running into the next slot.
        std::copy_n(bytes.begin(), std::min<qsizetype>(bytes.size(), TIsdbNitTsEntry::kSize),
                    raw.begin() + kD89NitEntriesAt + qsizetype(i) * TIsdbNitTsEntry::kSize);
    }
    return raw;
}

} // namespace orvik::panels
