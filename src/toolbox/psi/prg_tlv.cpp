/*
 * Writes programs and CA pairs as tagged items and reads them back from several reply layouts. The
 * TLV readers are thin wrappers that choose a header form and a generation for readTlv, which
 * walks the entries strictly in order. ReadPrgTableRaw handles the layout with fixed 36-byte
 * records instead. The readers fill the caller's lists as they go and may leave them half filled
 * on failure, so a caller that must keep its data passes fresh lists, as ParsePrgTable does.
 */
#include "toolbox/psi/prg_tlv.h"

#include "toolbox/psi/byte_reader.h"
#include "toolbox/psi/byte_writer.h"

#include <algorithm>
#include <cstring>

namespace orvik {
namespace {

enum : quint8 {
    kTagEntry = 0xA0,
    kTagStreams = 0xA1,
    kTagName = 0xA2,
    kTagEcm = 0xA3,
    kTagCaList = 0xA4,
    kTagProvider = 0xA5,
};

// Counts the bytes before the first zero, capped at max and the field size, so a field without a
// terminator is not overrun.
template <size_t N>
qsizetype textLength(const std::array<quint8, N> &field, qsizetype max)
{
    const auto *begin = field.data();
    const auto *end = std::find(begin, begin + std::min<qsizetype>(max, qsizetype(N)), quint8(0));
    return end - begin;
}

int writeEntry(const TPrgInfo &p, QByteArray &out, bool withEcm, bool withProvider)
{
    // The buffer may already hold earlier entries, so the length has to be patched relative to
    // this entry's own start.
    const qsizetype start = out.size();
    ByteWriter w(out);
    w.u8(kTagEntry);
    w.u16(0); // entry length, filled in below
    w.u8(p.routing);
    w.u8(p.scrambled);
    w.u16(p.pmtPid);
    w.u16(quint16(p.programNumber));
    w.u16(p.pcrPid);

    // esCount is a byte and can hold more than the arrays do. The clamp keeps the loop in bounds
    // and the item length at 3 * 32 = 96 or less.
    const int streams = std::min<int>(p.esCount, TPrgInfo::kMaxStreams);
    w.u8(kTagStreams);
    w.u8(quint8(3 * streams));
    for (int i = 0; i < streams; ++i) {
        w.u8(p.esTypes[size_t(i)]);
        w.u16(p.esPids[size_t(i)]);
    }

    const qsizetype nameLength = textLength(p.name, TPrgInfo::kNameRoom - 1);
    w.u8(kTagName);
    w.u8(quint8(nameLength));
    w.bytes(p.name.data(), nameLength);

    const int ecm = std::min<int>(p.ecmCount, TPrgInfo::kMaxEcm);
    // Without ECM PIDs the whole item is left out, tag and length included.
    if (withEcm && ecm > 0) {
        w.u8(kTagEcm);
        w.u8(quint8(2 * ecm));
        for (int i = 0; i < ecm; ++i)
            w.u16(p.ecmPids[size_t(i)]);
    }

    // At 253 characters the item length is 255, the most one byte holds; a 254-character provider
    // therefore loses its last character.
    if (withProvider) {
        // The item length holds the provider length + 2 in one byte.
        const qsizetype providerLength = textLength(p.provider, 253);
        w.u8(kTagProvider);
        w.u8(quint8(providerLength + 2));
        w.u8(p.serviceType);
        w.u8(quint8(providerLength));
        w.bytes(p.provider.data(), providerLength);
    }

    const int total = int(w.written());
    // The length excludes the tag and the length field itself. An entry with one stream, a
    // four-letter name and no ECM or provider item has 11 + 5 + 6 = 22 bytes, so 19 is stored.
    w.patch16(start + 1, quint16(total - 3));
    return total;
}

// Where a reply form keeps its channel and program count.
struct HeaderForm {
    qsizetype size;
    qsizetype channelAt; // -1: the caller gives the channel
    qsizetype countAt;
};

constexpr HeaderForm kHeader8{8, 3, 7};
constexpr HeaderForm kHeader9{9, 3, 8};
constexpr HeaderForm kHeader4{4, -1, 3};

// The reader generations: 1 and 2 read ECM PIDs only in channel 1 and know no empty entries,
// 3 and 4 clear the lists first, 4 adds the provider item.
bool readTlv(QByteArrayView reply, const HeaderForm &form, quint32 callerChannel, int generation,
             TPrgInfoList &list, TCaList *caList)
{
    // Has to come before the header bytes are read directly from the reply below.
    if (reply.size() < form.size)
        return false;
    const auto *head = reinterpret_cast<const quint8 *>(reply.data());
    const quint32 channel = form.channelAt >= 0 ? head[form.channelAt] : callerChannel;
    const quint32 count = head[form.countAt];

    ByteReader r(reply);
    r.skip(form.size);

    // ecmCount must be zero before the entries are read, because the ECM loop appends at that
    // index and would otherwise add to the PIDs of an earlier read.
    if (generation == 2) {
        for (int i = 0; i < 32; ++i) {
            TPrgInfo &p = list.prg[size_t(i)];
            p.channel = 0;
            p.index = 0;
            p.esCount = 0;
            p.ecmCount = 0;
        }
    } else if (generation >= 3) {
        list.clear();
        if (caList)
            caList->clear();
    }

    TPrgInfo scratch; // programs beyond the list's room are read here and dropped
    bool sawEcm = false;
    quint32 done = 0;
    for (quint32 i = 0; i < count && !r.error(); ++i) {
        // Cleared for each surplus program, so that ECM PIDs do not pile up in it. These entries
        // still have to be read through, since their length varies and the CA item comes after the
        // last one.
        if (i >= quint32(TPrgInfoList::kMaxPrograms))
            scratch = TPrgInfo{};
        TPrgInfo &p = i < quint32(TPrgInfoList::kMaxPrograms) ? list.prg[i] : scratch;
        p.channel = channel;
        p.index = i;

        // Tags are skipped unchecked here and below: the position alone decides what an item is,
        // so the order of the reads is the format.
        r.skip(1);
        const quint16 entryLength = r.u16();
        // An empty entry is just these three bytes. It still uses up its slot and counts as done,
        // leaving a record with only channel and index set. A nonzero length is not used to find
        // the next entry.
        if (generation >= 3 && entryLength == 0) {
            if (!r.error())
                ++done;
            continue;
        }
        p.routing = r.u8();
        p.scrambled = r.u8() != 0 ? 1 : 0;
        p.pmtPid = r.u16();
        p.programNumber = r.u16();
        p.pcrPid = r.u16();

        r.skip(1);
        const quint8 streamBytes = r.u8();
        const int streams = streamBytes / 3;
        p.esCount = quint8(std::min(streams, TPrgInfo::kMaxStreams));
        // Streams past the 32nd are read and dropped to keep the position right. With 100 stream
        // bytes, 33 streams are read, 32 are kept, and the one byte left over is skipped below.
        for (int s = 0; s < streams; ++s) {
            const quint8 type = r.u8();
            const quint16 pid = r.u16();
            if (s < TPrgInfo::kMaxStreams) {
                p.esTypes[size_t(s)] = type;
                p.esPids[size_t(s)] = pid;
            }
        }
        r.skip(streamBytes % 3);

        r.skip(1);
        const quint8 nameLength = r.u8();
        // Leaves room for the terminator: of a 40-byte name 32 bytes are kept, a zero goes to
        // name[32], and the other 8 are skipped.
        const qsizetype kept = std::min<qsizetype>(nameLength, TPrgInfo::kNameRoom - 1);
        if (r.bytes(p.name.data(), kept))
            p.name[size_t(kept)] = 0;
        r.skip(nameLength - kept);

        // The scrambled flag, not a tag, tells whether an ECM item follows. Misjudging it would
        // read the next item or entry as ECM data.
        const bool ecmHere = generation <= 2 ? (p.scrambled == 1 && channel == 1) : p.scrambled == 1;
        if (ecmHere) {
            r.skip(1);
            const quint8 ecmBytes = r.u8();
            // Generation 1 keeps no ECM PIDs but has to step over them, and still sets sawEcm so
            // that the CA item is skipped as well.
            if (generation == 1) {
                r.skip(ecmBytes);
            } else {
                for (int e = 0; e < ecmBytes / 2; ++e) {
                    const quint16 pid = r.u16();
                    if (p.ecmCount < TPrgInfo::kMaxEcm)
                        p.ecmPids[p.ecmCount++] = pid;
                }
                r.skip(ecmBytes % 2);
            }
            sawEcm = true;
        }

        if (generation >= 4) {
            r.skip(2); // 0xA5 and its item length
            p.serviceType = r.u8();
            const quint8 providerLength = r.u8();
            // The provider's own length byte governs the read. Of 255 bytes 254 are kept and one
            // is skipped, which leaves the last array byte for the terminator.
            const qsizetype keptProvider =
                std::min<qsizetype>(providerLength, TPrgInfo::kProviderRoom - 1);
            if (r.bytes(p.provider.data(), keptProvider))
                p.provider[size_t(keptProvider)] = 0;
            r.skip(providerLength - keptProvider);
        }
        if (!r.error())
            ++done;
    }
    // Only entries read to their end are counted, so after a cut reply the count covers the
    // complete ones even though the result is false.
    list.count = std::min<quint32>(done, TPrgInfoList::kMaxPrograms);

    // A CA item is expected only if at least one ECM item was met; otherwise caList is not touched
    // from here on.
    if (!r.error() && sawEcm) {
        r.skip(1);
        const quint8 caBytes = r.u8();
        if (generation == 1 || !caList) {
            r.skip(caBytes);
        } else {
            // One length byte allows at most 255 / 4 = 63 pairs, with 3 bytes left over to skip.
            const int pairs = caBytes / 4;
            int read = 0;
            for (int k = 0; k < pairs; ++k) {
                const quint16 id = r.u16();
                const quint16 pid = r.u16();
                // Leaves before the pair is counted, so the stored count covers complete pairs
                // only.
                if (r.error())
                    break;
                if (k < TCaList::kMaxPairs) {
                    caList->caSystemId[size_t(k)] = id;
                    caList->emmPid[size_t(k)] = pid;
                }
                ++read;
            }
            caList->count = quint8(std::min(read, TCaList::kMaxPairs));
            r.skip(caBytes % 4);
        }
    }
    return !r.error();
}

} // namespace

int WritePrgTlv(const TPrgInfo &prg, QByteArray &out) { return writeEntry(prg, out, false, false); }
int WritePrgTlvEcm(const TPrgInfo &prg, QByteArray &out) { return writeEntry(prg, out, true, false); }
int WritePrgTlvFull(const TPrgInfo &prg, QByteArray &out) { return writeEntry(prg, out, true, true); }

int WriteCaListTlv(const TCaList &caList, QByteArray &out)
{
    // Tested before anything is written, so a refusal leaves out unchanged. The item length is one
    // byte: 63 pairs need 252, while 64 would need 256 and wrap to 0.
    if (caList.count > kMaxCaPairsOnWire)
        return -1;
    ByteWriter w(out);
    w.u8(kTagCaList);
    w.u8(quint8(4 * caList.count));
    for (int i = 0; i < caList.count; ++i) {
        w.u16(caList.caSystemId[size_t(i)]);
        w.u16(caList.emmPid[size_t(i)]);
    }
    return int(w.written());
}

bool ReadPrgTlvV1(QByteArrayView reply, TPrgInfoList &list)
{
    return readTlv(reply, kHeader8, 0, 1, list, nullptr);
}
bool ReadPrgTlvV2(QByteArrayView reply, TPrgInfoList &list, TCaList &caList)
{
    return readTlv(reply, kHeader8, 0, 2, list, &caList);
}
bool ReadPrgTlvV3(QByteArrayView reply, TPrgInfoList &list, TCaList &caList)
{
    return readTlv(reply, kHeader8, 0, 3, list, &caList);
}
bool ReadPrgTlvV4(QByteArrayView reply, TPrgInfoList &list, TCaList &caList)
{
    return readTlv(reply, kHeader8, 0, 4, list, &caList);
}
bool ReadPrgTlvV4Long(QByteArrayView reply, TPrgInfoList &list, TCaList &caList)
{
    return readTlv(reply, kHeader9, 0, 4, list, &caList);
}
// The 4-byte header has no channel, so this is the one wrapper whose channel argument readTlv
// uses; the others pass a 0 that is ignored.
bool ReadPrgTlvV5(QByteArrayView reply, quint32 channel, TPrgInfoList &list, TCaList &caList)
{
    return readTlv(reply, kHeader4, channel, 4, list, &caList);
}

// Returns -1 when the reply ends early, the number of CA records for channel 1, and the number of
// program numbers for any other channel. numberCount is set once the number block's length has
// been read, so an earlier failure leaves it as it was.
int ReadPrgTableRaw(QByteArrayView reply, TPrgInfoList &list, quint32 channel, TCaList &caList, int *numberCount)
{
    ByteReader r(reply);
    if (reply.isEmpty())
        return -1;
    for (int i = 0; i < 32; ++i) {
        TPrgInfo &p = list.prg[size_t(i)];
        p.channel = 0;
        p.index = 0;
        p.esCount = 0;
        p.ecmCount = 0;
    }

    const quint32 programs = r.u8();
    TPrgInfo scratch;
    quint32 done = 0;
    for (quint32 i = 0; i < programs && !r.error(); ++i) {
        TPrgInfo &p = i < quint32(TPrgInfoList::kMaxPrograms) ? list.prg[i] : scratch;
        p.channel = channel;
        p.index = i;
        p.pmtPid = r.u16le();
        p.pcrPid = r.u16le();
        int streams = 0;
        bool ended = false;
        // All eight words are read even after the list has ended, because every record has the
        // same size: 4 + 16 + 15 + 1 = 36 bytes.
        for (int s = 0; s < 8; ++s) {
            const quint16 word = r.u16le();
            // The low 13 bits are the PID and the top three the type: 0x4100 gives type 2 and PID
            // 0x0100. The first word with PID 0 ends the list, whatever follows it.
            if (ended || (word & 0x1FFF) == 0) {
                ended = true;
                continue;
            }
            p.esTypes[size_t(streams)] = quint8(word >> 13);
            p.esPids[size_t(streams)] = quint16(word & 0x1FFF);
            ++streams;
        }
        p.esCount = quint8(streams);
        if (r.bytes(p.name.data(), 15))
            p.name[15] = 0;
        p.routing = r.u8();
        if (!r.error())
            ++done;
    }
    list.count = std::min<quint32>(done, TPrgInfoList::kMaxPrograms);
    if (r.error())
        return -1;

    r.skip(1);
    const quint8 numberBytes = r.u8();
    const int numbers = numberBytes / 2;
    if (numberCount)
        *numberCount = numbers;
    for (int j = 0; j < numbers; ++j) {
        // Read with u16, whereas the records above use u16le; the two must not be made alike.
        const quint16 number = r.u16();
        if (j < TPrgInfoList::kMaxPrograms && !r.error())
            list.prg[size_t(j)].programNumber = number;
    }
    r.skip(numberBytes % 2);
    if (r.error())
        return -1;
    // Other channels stop here with caList untouched.
    if (channel != 1)
        return numbers;

    r.skip(1);
    const quint8 caBytes = r.u8();
    // Each record has two 16-bit values and three bytes per program number. Five numbers make 19
    // bytes, so 40 CA bytes hold two records and 2 bytes are skipped at the end. Without numbers
    // the size is still 4, so the division is defined.
    const int recordSize = 3 * numbers + 4;
    const int records = caBytes / recordSize;
    caList.count = 0;
    for (int k = 0; k < records && !r.error(); ++k) {
        const quint16 id = r.u16();
        const quint16 emm = r.u16();
        if (k < TCaList::kMaxPairs && !r.error()) {
            caList.count = quint8(k + 1);
            caList.caSystemId[size_t(k)] = id;
            caList.emmPid[size_t(k)] = emm;
        }
        for (int j = 0; j < numbers; ++j) {
            const quint8 flag = r.u8();
            const quint16 ecm = r.u16();
            if (j >= TPrgInfoList::kMaxPrograms || r.error())
                continue;
            TPrgInfo &p = list.prg[size_t(j)];
            p.scrambled = flag != 0 ? 1 : 0;
            // Each CA record can add one ECM PID per program, so the PIDs gather over the outer
            // loop; a zero adds none.
            if (ecm != 0 && p.ecmCount < TPrgInfo::kMaxEcm)
                p.ecmPids[p.ecmCount++] = ecm;
        }
    }
    r.skip(caBytes - records * recordSize);
    return r.error() ? -1 : records;
}

} // namespace orvik
