/*
 * Turns a SuperEncoderFile into one fixed image of 483148 bytes and back. Both directions use the
 * same chain of offsets, each computed from the one before, so a change to one section's size
 * moves all that follow. The encoder starts from zeros and puts each section in place. The decoder
 * tests size and magic, then reads the sections in file order and gives up at the first value out
 * of range, so a caller never gets a half-filled result.
 */
#include "pages/core/en_mul_config_file.h"

namespace orvik::pages {

namespace {

constexpr int kEnCfgListsAt = 4;
constexpr int kEnCfgGeneralAt = kEnCfgListsAt + 8 * int(TPrgInfoList::kSize); // 480292
constexpr int kEnCfgOnOffLengthAt = kEnCfgGeneralAt + EncGeneralBlock::kSize;  // 480560
constexpr int kEnCfgOnOffAt = kEnCfgOnOffLengthAt + 2;                         // 480562
constexpr int kEnCfgPassAt = kEnCfgOnOffAt + kEnOnOffTableSize;                // 481202
// A 4-byte count and 64 rows of 5 bytes (tag, first, second). The six records end at 481202 + 6 x
// 324 = 483146, so the last two bytes of an encoded file stay zero.
constexpr int kEnCfgPassSize = 4 + TPidPairList::kMaxEntries * 5;              // 324

// Low byte first, over bytes that already exist: `out` has to be sized beforehand. The magic
// 0x044D4E45 comes out as 45 4E 4D 04.
void enCfgPut(QByteArray &out, int offset, int size, std::uint32_t v)
{
    for (int i = 0; i < size; ++i)
        out[offset + i] = char((v >> (8 * i)) & 0xFF);
}

std::uint32_t enCfgGet(const QByteArray &in, int offset, int size)
{
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | std::uint8_t(in[offset + i]);
    return v;
}

} // namespace

QByteArray EncodeSuperEncoderFile(const SuperEncoderFile &file)
{
    QByteArray out(kEnConfigFileSize, '\0');
    enCfgPut(out, 0, 4, kEnConfigMagic);
    // Each packed list must be exactly kSize (60036) bytes: replace() would otherwise shift
    // everything behind it.
    for (int i = 0; i < 8; ++i)
        out.replace(kEnCfgListsAt + i * int(TPrgInfoList::kSize), int(TPrgInfoList::kSize),
                    file.lists[std::size_t(i)].encode());
    out.replace(kEnCfgGeneralAt, EncGeneralBlock::kSize, file.general.encode());
    enCfgPut(out, kEnCfgOnOffLengthAt, 2, file.onOff.length);
    // Cut or zero-filled to 640 bytes, which keeps the pass records at their offset whatever the
    // array's size.
    out.replace(kEnCfgOnOffAt, kEnOnOffTableSize, file.onOff.bytes.left(kEnOnOffTableSize).leftJustified(kEnOnOffTableSize, '\0'));
    for (int c = 0; c < kEnPassChannels; ++c) {
        const TPidPairList &list = file.pass[std::size_t(c)];
        const int at = kEnCfgPassAt + c * kEnCfgPassSize;
        enCfgPut(out, at, 4, list.count);
        for (int e = 0; e < TPidPairList::kMaxEntries; ++e) {
            const TPidPair &pair = list.entries[std::size_t(e)];
            out[at + 4 + 5 * e] = char(pair.tag);
            enCfgPut(out, at + 5 + 5 * e, 2, pair.first);
            enCfgPut(out, at + 7 + 5 * e, 2, pair.second);
        }
    }
    return out;
}

std::unique_ptr<SuperEncoderFile> DecodeSuperEncoderFile(const QByteArray &bytes, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<SuperEncoderFile>();
    };
    // The size is tested first because enCfgGet does not check its offsets.
    if (bytes.size() < kEnConfigFileSize || enCfgGet(bytes, 0, 4) != kEnConfigMagic)
        return fail(QStringLiteral("The file is not a super encoder configuration file."));
    auto file = std::make_unique<SuperEncoderFile>();
    for (int i = 0; i < 8; ++i) {
        const QByteArray packed = bytes.mid(kEnCfgListsAt + i * int(TPrgInfoList::kSize), int(TPrgInfoList::kSize));
        // The count is compared unsigned, so FF FF FF FF is too many and not -1.
        if (enCfgGet(packed, 0, 4) > std::uint32_t(TPrgInfoList::kMaxPrograms)
            || !file->lists[std::size_t(i)].decode(packed))
            return fail(QStringLiteral("Program list %1 of the file holds more than %2 programs.")
                            .arg(i + 1)
                            .arg(TPrgInfoList::kMaxPrograms));
    }
    if (!file->general.decode(QByteArrayView(bytes).sliced(kEnCfgGeneralAt, EncGeneralBlock::kSize)))
        return fail(QStringLiteral("The file's general block cannot be read."));
    file->onOff.length = std::uint16_t(enCfgGet(bytes, kEnCfgOnOffLengthAt, 2));
    if (file->onOff.length > kEnOnOffTableSize)
        return fail(QStringLiteral("The file's program table is longer than %1 bytes.").arg(kEnOnOffTableSize));
    // All 640 bytes are kept, also those past `length`, so encoding the result again gives them
    // back.
    file->onOff.bytes = bytes.mid(kEnCfgOnOffAt, kEnOnOffTableSize);
    for (int c = 0; c < kEnPassChannels; ++c) {
        TPidPairList &list = file->pass[std::size_t(c)];
        const int at = kEnCfgPassAt + c * kEnCfgPassSize;
        list.count = enCfgGet(bytes, at, 4);
        if (list.count > std::uint32_t(TPidPairList::kMaxEntries))
            return fail(QStringLiteral("PID pass list %1 of the file holds more than %2 rows.")
                            .arg(c + 1)
                            .arg(TPidPairList::kMaxEntries));
        for (int e = 0; e < TPidPairList::kMaxEntries; ++e) {
            TPidPair &pair = list.entries[std::size_t(e)];
            pair.tag = std::uint8_t(bytes[at + 4 + 5 * e]);
            pair.first = std::uint16_t(enCfgGet(bytes, at + 5 + 5 * e, 2));
            pair.second = std::uint16_t(enCfgGet(bytes, at + 7 + 5 * e, 2));
        }
    }
    return file;
}

} // namespace orvik::pages
