/*
 * Packs the multiplexer's configuration into one fixed-size image and back, and carries out the
 * device exchanges that go with it. The offsets at the top are the one layout that
 * EncodeMux2Config and DecodeMux2Config share, so a change to them alters both directions.
 * Encoding cuts a block that is too long, while decoding refuses a stored length past its room.
 * The block reads strip the echo bytes and the block writes put their own header in the same
 * place, so a block can be read, stored and sent again without conversion.
 */
#include "pages/core/mux2_config_file.h"

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"

#include <QtCore/QtEndian>

#include <cstring>
#include <vector>

namespace orvik::pages {

namespace {

constexpr int kMux2CfgListsAt = 8;
constexpr int kMux2CfgCaAt = kMux2CfgListsAt + 8 * int(TPrgInfoList::kSize); // 480296
constexpr int kMux2CfgBitrateAt = 480560;
constexpr int kMux2CfgTsIdAt = 480568;
constexpr int kMux2CfgSdtAt = 480572;
constexpr int kMux2CfgPidAt = 480576;
// Each PID slot is a 32-bit length followed by the full 512 bytes of room, 516 in all, so slot c
// starts at 480576 + 516 x c however short the blocks are.
constexpr int kMux2CfgPidStride = 4 + kMux2ConfigPidBlockBytes;
constexpr int kMux2CfgNitAt = kMux2CfgPidAt + 8 * kMux2CfgPidStride; // 484704
constexpr int kMux2CfgReadBuffer = 32768;

// These pin the file format: a change to the size of TPrgInfoList or to a block size stops the
// build instead of silently moving the fields of files already saved. The last 32772 bytes of the
// image belong to no field here; they are written as zero and not read.
static_assert(kMux2CfgCaAt == 480296);
static_assert(kMux2CfgNitAt == 484704);
static_assert(kMux2CfgNitAt + 4 + kMux2ConfigNitBlockBytes + 32772 == kMux2ConfigBytes);

void mux2CfgPut32(QByteArray &image, int at, std::uint32_t value)
{
    qToLittleEndian(value, image.data() + at);
}

std::uint32_t mux2CfgGet32(const QByteArray &image, int at)
{
    return qFromLittleEndian<std::uint32_t>(image.constData() + at);
}

// Returns the reply cut to the length received. A failed exchange and an empty reply both come
// back as an empty array, so callers cannot tell them apart.
QByteArray mux2CfgExchange(const QString &ip, int port, const QByteArray &request, int replySize, int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    // 'G' and the command, but for the NIT block, which goes under the family letter 'C'.
    const std::span<const std::uint8_t> sent(bytes, std::size_t(request.size()));
    // The size test comes first so that a one-byte request is not indexed past its end.
    const bool family = request.size() > 1 && request[1] == char(0x43);
    const int length = family ? SendRequestEx(ip, port, sent, reply, timeoutMs)
                              : SendCommandRequestEx(ip, port, sent, reply, timeoutMs);
    if (length <= 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

// A write whose reply is waited for up to the time-out (pacing the next one) and not looked at:
// true once it left (not when it could not, nor after a cancel).
bool mux2CfgWriteUnexamined(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(kMux2CfgReadBuffer * 2), 0);
    const TLinkReply got = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), reply, timeoutMs);
    // A time-out therefore counts as success: the request left, and the wait served only to space
    // it from the next one.
    return got.outcome != LinkOutcome::NotSent && got.outcome != LinkOutcome::Cancelled;
}

} // namespace

QByteArray EncodeMux2Config(const Mux2Config &config)
{
    // Starting from zeros fixes the value of all bytes no field covers, such as bytes 4 to 7 and
    // the unused tail of each block, so equal configurations give equal images.
    QByteArray image(kMux2ConfigBytes, '\0');
    mux2CfgPut32(image, 0, kMux2ConfigMagic);
    // QByteArray::replace shifts what follows when the new piece has another length, so the
    // offsets below hold only while encode() returns exactly kSize bytes.
    for (int c = 0; c < 8; ++c)
        image.replace(kMux2CfgListsAt + c * int(TPrgInfoList::kSize), TPrgInfoList::kSize,
                      config.lists.channels[std::size_t(c)].encode());
    image.replace(kMux2CfgCaAt, TCaList::kSize, config.lists.outputCa.encode());
    qToLittleEndian(config.bitrateMbits, image.data() + kMux2CfgBitrateAt);
    mux2CfgPut32(image, kMux2CfgTsIdAt, config.tsId);
    image[kMux2CfgSdtAt] = config.sdt ? 1 : 0;
    for (int c = 0; c < 8; ++c) {
        // The cut comes before the length is stored, so the length never exceeds 512 and the
        // decoder accepts what is written here. An empty block is stored as length 0.
        const QByteArray block = config.pidBlocks[std::size_t(c)].left(kMux2ConfigPidBlockBytes);
        const int at = kMux2CfgPidAt + c * kMux2CfgPidStride;
        mux2CfgPut32(image, at, std::uint32_t(block.size()));
        image.replace(at + 4, block.size(), block);
    }
    const QByteArray nit = config.nitBlock.left(kMux2ConfigNitBlockBytes);
    mux2CfgPut32(image, kMux2CfgNitAt, std::uint32_t(nit.size()));
    image.replace(kMux2CfgNitAt + 4, nit.size(), nit);
    return image;
}

// On failure the result is null and fault says why; on success fault is None. The image may be
// longer than kMux2ConfigBytes, and the excess is ignored.
std::unique_ptr<Mux2Config> DecodeMux2Config(const QByteArray &image, Mux2ConfigFault &fault)
{
    fault = Mux2ConfigFault::None;
    // The magic is tested before the size, so a small file of another kind is reported as
    // NotThisKind. Under 4 bytes there is no magic to compare and the answer is Short.
    if (image.size() >= 4 && mux2CfgGet32(image, 0) != kMux2ConfigMagic) {
        fault = Mux2ConfigFault::NotThisKind;
        return nullptr;
    }
    // This one check keeps all the fixed offsets below inside the image.
    if (image.size() < kMux2ConfigBytes) {
        fault = Mux2ConfigFault::Short;
        return nullptr;
    }
    auto config = std::make_unique<Mux2Config>();
    // Set in advance so that each early return below already carries the right fault; it is
    // cleared only after the last field has been read.
    fault = Mux2ConfigFault::BadField;
    for (int c = 0; c < 8; ++c) {
        const QByteArrayView list(image.constData() + kMux2CfgListsAt + c * TPrgInfoList::kSize, TPrgInfoList::kSize);
        if (!config->lists.channels[std::size_t(c)].decode(list))
            return nullptr;
    }
    if (!config->lists.outputCa.decode(QByteArrayView(image.constData() + kMux2CfgCaAt, TCaList::kSize)))
        return nullptr;
    config->bitrateMbits = qFromLittleEndian<double>(image.constData() + kMux2CfgBitrateAt);
    config->tsId = mux2CfgGet32(image, kMux2CfgTsIdAt);
    config->sdt = image[kMux2CfgSdtAt] != 0;
    for (int c = 0; c < 8; ++c) {
        const int at = kMux2CfgPidAt + c * kMux2CfgPidStride;
        const std::uint32_t length = mux2CfgGet32(image, at);
        // The comparison is unsigned, so a stored 0xFFFFFFFF is refused instead of turning into a
        // negative length. Exactly 512 is accepted.
        if (length > std::uint32_t(kMux2ConfigPidBlockBytes))
            return nullptr;
        config->pidBlocks[std::size_t(c)] = image.mid(at + 4, qsizetype(length));
    }
    const std::uint32_t nitLength = mux2CfgGet32(image, kMux2CfgNitAt);
    if (nitLength > std::uint32_t(kMux2ConfigNitBlockBytes))
        return nullptr;
    config->nitBlock = image.mid(kMux2CfgNitAt + 4, qsizetype(nitLength));
    fault = Mux2ConfigFault::None;
    return config;
}

QByteArray ReadMux2PidBlock(const QString &ip, int port, int channel, int timeoutMs)
{
    // The length is given explicitly because later literals of this kind hold a zero byte, at
    // which a plain C string would end.
    const QByteArray request = QByteArray("\x47\x13", 2) + char(channel) + char(0);
    const QByteArray reply = mux2CfgExchange(ip, port, request, kMux2CfgReadBuffer, timeoutMs);
    // The block starts with the pair count and goes on with 4 bytes per pair: a 12-byte reply with
    // a count of 2 yields 9 bytes. A reply of the 3 echo bytes alone yields an empty block.
    return reply.size() > 3 ? reply.mid(3, kMux2ConfigPidBlockBytes) : QByteArray();
}

bool WriteMux2PidBlock(const QString &ip, int port, int channel, const QByteArray &block, int timeoutMs)
{
    // The block lands at byte 3, the same place it was read from. With an empty block the spare
    // zero falls there instead, which is where the pair count sits.
    return mux2CfgWriteUnexamined(ip, port, QByteArray("\x47\x12", 2) + char(channel) + block + char(0), timeoutMs);
}

QByteArray ReadMux2NitBlock(const QString &ip, int port, int timeoutMs)
{
    const QByteArray reply = mux2CfgExchange(ip, port, QByteArray("\x47\x43\x11\x00", 4), kMux2CfgReadBuffer, timeoutMs);
    return reply.size() > 4 ? reply.mid(4, kMux2ConfigNitBlockBytes) : QByteArray();
}

bool WriteMux2NitBlock(const QString &ip, int port, const QByteArray &block, int timeoutMs)
{
    return mux2CfgWriteUnexamined(ip, port, QByteArray("\x47\x43\x11\x01", 4) + block, timeoutMs);
}

bool SendMux2Unexamined(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    // A failed exchange gives an empty array, which does not begin with the two request bytes, so
    // it returns false here.
    return mux2CfgExchange(ip, port, request, kMux2CfgReadBuffer * 2, timeoutMs).startsWith(request.left(2));
}

std::optional<QByteArray> Mux2StoredProgramRecord(const TPrgInfo &record, const TCaList &outputCa)
{
    Mux2RawEntry entry;
    entry.pmtPid = record.pmtPid;
    entry.pcrPid = record.pcrPid;
    const int streams = std::min<int>(record.esCount, kMux2EntryStreams);
    // Packs the type into bits 15 to 13 and the PID into bits 12 to 0: type 2 with PID 0x0101
    // becomes 0x4101. The masks keep an oversized value from spilling into the other field.
    for (int k = 0; k < streams; ++k)
        entry.streams[std::size_t(k)] =
            std::uint16_t(((record.esTypes[std::size_t(k)] & 0x07) << 13) | (record.esPids[std::size_t(k)] & 0x1FFF));
    entry.name = record.nameText().left(kMux2EntryNameBytes);
    entry.routing = record.routing;
    std::vector<Mux2CaRecordRow> rows;
    if (record.channel == 1) {
        // Row k takes the program's k-th ECM PID, so the order of the output CA list matters. A
        // program with fewer ECM PIDs than the list has rows sends 0 for the rest.
        for (int k = 0; k < outputCa.count; ++k)
            rows.push_back({outputCa.caSystemId[std::size_t(k)], outputCa.emmPid[std::size_t(k)], record.scrambled,
                            k < record.ecmCount ? record.ecmPids[std::size_t(k)] : std::uint16_t(0)});
    }
    // The stored index counts from 0 and the record's from 1, hence the + 1. More than 12 rows
    // makes this call return nothing, which is passed on.
    return Mux2ProgramRecord(int(record.channel), int(record.index) + 1, entry, std::uint16_t(record.programNumber), rows);
}

} // namespace orvik::pages
