/*
 * Reads and edits the program lists of the multiplexers by building short 'G' requests and
 * checking what comes back. MuxExchangeOf picks the layout, time-outs and request form for a type,
 * and the Mux functions take that profile with each call. Counts and records pass through
 * muxPayloadRead, which insists on a full payload, while edits without data need just the echo
 * through muxEcho. Callers count programs from 0 and the device from 1, so the requests send index
 * + 1. No state is kept between calls.
 */
#include "panels/core/qam_mux_blocks.h"

#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"

#include <QtCore/QStringList>
#include <QtCore/QtEndian>

#include <algorithm>

namespace orvik::panels {

namespace {

// This layout splits the word at 8 into a service type and, at 10, a 16-bit program number. The
// stream count is read-only because it follows from the streams after the head, not from typing.
constexpr TFieldRow kMuxPrgRecordRows[] = {
    WholeRow("edtSourceInput", 0, 4).BigEndian(),
    WholeRow("edtSourceWord2", 4, 4).BigEndian(),
    HexRow("edtServiceType", 8, 2).BigEndian().Digits(4),
    HexRow("edtProgramNumber", 10, 2).BigEndian().Digits(4),
    HexRow("edtPmtPid", 12, 4).BigEndian().Digits(4),
    HexRow("edtPcrPid", 16, 4).BigEndian().Digits(4),
    WholeRow("edtStreamCount", 84, 4).BigEndian().ReadOnly(),
};

// Here the whole word at 8 is the program number and there is no service type, so reading a record
// with the other layout would misplace both fields.
constexpr TFieldRow kMuxPrgRecordFirstRows[] = {
    WholeRow("edtSourceInput", 0, 4).BigEndian(),
    WholeRow("edtSourceWord2", 4, 4).BigEndian(),
    HexRow("edtProgramNumber", 8, 4).BigEndian().Digits(4),
    HexRow("edtPmtPid", 12, 4).BigEndian().Digits(4),
    HexRow("edtPcrPid", 16, 4).BigEndian().Digits(4),
    WholeRow("edtStreamCount", 84, 4).BigEndian().ReadOnly(),
};

constexpr TFieldRow kMuxTsParamsRows[] = {
    HexRow("edtStreamId", 0, 4).BigEndian(),
    HexRow("edtOrgNetworkId", 4, 4).BigEndian(),
    IpRow("edtOut_ip_addr", 16).BigEndian(),
    WholeRow("edtOut_port", 20, 2).BigEndian().Port(),
    FlagRow("chkout_ip_enable", 22, 1),
};

constexpr TFieldRow kMuxTsParams16Rows[] = {
    HexRow("edtStreamId", 0, 4).BigEndian(),
    HexRow("edtOrgNetworkId", 4, 4).BigEndian(),
};

// Three decimals turn Mbit/s into the kbit/s of the wire: 38.000 is sent as 38000.
constexpr TFieldRow kMuxOutputBitrateRows[] = {
    DecimalRow("edtScramblerOutputStream", 0, 4, 3).BigEndian().Unit("Mbps"),
};

constexpr TFieldRow kMuxServiceBlockRows[] = {
    IpRow("edtService_ip", 0).BigEndian(), IpRow("edtMask", 4).BigEndian(), IpRow("edtGateway", 8).BigEndian(),
    HexRow("edtMac1", 12, 1).Digits(2),    HexRow("edtMac2", 13, 1).Digits(2), HexRow("edtMac3", 14, 1).Digits(2),
    HexRow("edtMac4", 15, 1).Digits(2),    HexRow("edtMac5", 16, 1).Digits(2), HexRow("edtMac6", 17, 1).Digits(2),
};

// Each value keeps just its low byte, so callers must stay within 0 to 255.
QByteArray muxRequest(std::initializer_list<int> bytes)
{
    QByteArray request;
    for (int b : bytes)
        request.append(char(b));
    return request;
}

// 'G' T cmd card [outCh] tail...: the output channel only where the exchange carries it.
QByteArray muxInputRequest(const TMuxExchange &x, std::uint8_t command, int card, int outCh,
                           std::initializer_list<int> tail)
{
    // For card 1, output channel 2 and input 3, the input count request is 47 4F 16 01 02 03 on
    // type 0x4F, but 47 91 16 01 03 on type 0x91.
    QByteArray request = muxRequest({0x47, x.type, command, card});
    if (x.inputsPerOutCh)
        request.append(char(outCh));
    for (int b : tail)
        request.append(char(b));
    return request;
}

// Hands on a pointer into the array, which must outlive the use of the result. A temporary lasts
// until the end of the calling expression, which is enough for MuxModifyProgram.
ConstBytes muxBytes(const QByteArray &bytes)
{
    return ConstBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size()));
}

// The payload after the echo, whole: a reply that carries fewer bytes is a short reply, not zeros.
bool muxPayloadRead(const QString &ip, int port, const QByteArray &request, MutableBytes out, int timeoutMs)
{
    // An accepted echo doesn't prove that the payload is complete, so the number of bytes carried
    // is checked separately.
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, muxBytes(request), out, timeoutMs, &carried))
        return false;
    if (carried < int(out.size())) {
        // Both sizes in the report include the echo: a 5-byte count request answered without a
        // payload is noted as 5 bytes of 6. The max keeps a negative count from lowering the first
        // figure.
        NoteExchangeFailure(ip, port, ExchangeFailureKind::ShortReply,
                            ShortReplyPart(muxBytes(request), request.size() + std::max(carried, 0),
                                           request.size() + out.size()));
        return false;
    }
    return true;
}

// A reply of only the echo carries no count: it fails rather than reading as 0 programs.
std::optional<int> muxCountRead(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    // The count is a single byte, so a list has at most 255 programs, and the last index, 254,
    // still fits in a request byte as 255.
    std::uint8_t count = 0;
    if (!muxPayloadRead(ip, port, request, MutableBytes(&count, 1), timeoutMs))
        return std::nullopt;
    return count;
}

// Folds a failed exchange into 0, so its callers can't tell it from an empty list. muxReadList
// uses muxCountRead because it needs that difference.
int muxCount(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    return muxCountRead(ip, port, request, timeoutMs).value_or(0);
}

bool muxRecord(const QString &ip, int port, const QByteArray &request, int timeoutMs, MuxPrgLayout layout,
               TMuxPrgRecord &record)
{
    // Reads into a local buffer first, so the caller's record changes only after a complete reply.
    std::array<std::uint8_t, TMuxPrgRecord::kSize> wire{};
    if (!muxPayloadRead(ip, port, request, wire, timeoutMs))
        return false;
    record = TMuxPrgRecord::decode(wire, layout);
    return true;
}

bool muxEcho(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    // The byte after the echo is dropped and no carried count is requested, so a bare echo counts
    // as success here, whereas muxPayloadRead would reject it.
    std::uint8_t reply = 0;
    return QueryPayloadEcho(ip, port, muxBytes(request), MutableBytes(&reply, 1), timeoutMs);
}

std::optional<int> muxOutCount(int type, const QString &ip, int port, int card, int outCh)
{
    const TMuxExchange x = MuxExchangeOf(type);
    return muxCountRead(ip, port, muxRequest({0x47, x.type, kMuxOutCount, card, outCh}), x.readTimeoutMs);
}

// Delivers the record as raw bytes in host order, not as a decoded TMuxPrgRecord. The conversion
// runs on a local copy, so a failed read leaves the caller's bytes alone.
bool muxOutInfo(int type, const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                int outCh, int index)
{
    const TMuxExchange x = MuxExchangeOf(type);
    const QByteArray request = muxRequest({0x47, x.type, kMuxOutRecord, card, outCh, index + 1});
    std::array<std::uint8_t, TMuxPrgRecord::kSize> wire{};
    if (!muxPayloadRead(ip, port, request, wire, x.readTimeoutMs))
        return false;
    // Output records without a source input in their first word are converted like input records;
    // in the profiles that is type 0x86.
    if (x.outSourceWords)
        MuxOutRecordToHost(wire, x.layout);
    else
        MuxInRecordToHost(wire, x.layout);
    std::copy(wire.begin(), wire.end(), record.begin());
    return true;
}

} // namespace

const TBlockLayout kMuxPrgRecordLayout{"MuxPrgRecord", TMuxPrgRecord::kSize, kMuxPrgRecordRows};
const TBlockLayout kMuxPrgRecordFirstLayout{"MuxPrgRecordFirst", TMuxPrgRecord::kSize, kMuxPrgRecordFirstRows};
const TBlockLayout kMuxTsParamsLayout{"MuxTsParams", 24, kMuxTsParamsRows};
const TBlockLayout kMuxTsParams16Layout{"MuxTsParams16", 16, kMuxTsParams16Rows};
const TBlockLayout kMuxOutputBitrateLayout{"MuxOutputBitrate", 4, kMuxOutputBitrateRows};
const TBlockLayout kMuxServiceBlockLayout{"MuxServiceBlock", 20, kMuxServiceBlockRows};

// Starts from the defaults in TMuxExchange and changes only what differs. The map time-out is not
// among the changes, so it stays at 1000 ms for every type.
TMuxExchange MuxExchangeOf(int type)
{
    TMuxExchange x;
    x.type = std::uint8_t(type);
    switch (type) {
    case 0x86:
    case 0x4C:
    case 0x90:
        // Type 0x90 shares the longer time-outs of this group but keeps the canonical record
        // layout.
        x.layout = type == 0x90 ? MuxPrgLayout::Canonical : MuxPrgLayout::First;
        x.outSourceWords = type != 0x86;
        x.readTimeoutMs = 3000;
        x.pidMapGetTimeoutMs = 3000;
        x.pidMapSetTimeoutMs = 4000;
        x.tsParamsTimeoutMs = 3000;
        break;
    case 0x4F:
        x.inputsPerOutCh = true;
        break;
    default: // 0x91, 0x4A, 0x4D
        break;
    }
    return x;
}

int MuxGetOutPrgCount(const TMuxExchange &x, const QString &ip, int port, int card, int outCh)
{
    return muxCount(ip, port, muxRequest({0x47, x.type, kMuxOutCount, card, outCh}), x.readTimeoutMs);
}

int MuxGetInPrgCount(const TMuxExchange &x, const QString &ip, int port, int card, int input, int outCh)
{
    return muxCount(ip, port, muxInputRequest(x, kMuxInCount, card, outCh, {input}), x.readTimeoutMs);
}

// Index 0 asks for position 1: on type 0x91, card 1 and output channel 2 the request is 47 91 14
// 01 02 01.
bool MuxGetOutPrgRecord(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index,
                        TMuxPrgRecord &record)
{
    return muxRecord(ip, port, muxRequest({0x47, x.type, kMuxOutRecord, card, outCh, index + 1}), x.readTimeoutMs,
                     x.layout, record);
}

bool MuxGetInPrgRecord(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index,
                       TMuxPrgRecord &record, int outCh)
{
    return muxRecord(ip, port, muxInputRequest(x, kMuxInRecord, card, outCh, {input, index + 1}), x.readTimeoutMs,
                     x.layout, record);
}

namespace {

// A whole list: its count, then every record; nothing when any of them went unanswered.
template <typename ReadRecord>
std::optional<std::vector<TMuxPrgRecord>> muxReadList(const QString &ip, int port, const QByteArray &countRequest,
                                                      int timeoutMs, ReadRecord readRecord)
{
    // Keeps an unanswered count apart from a count of 0, which goes on to return an empty list.
    const std::optional<int> count = muxCountRead(ip, port, countRequest, timeoutMs);
    if (!count)
        return std::nullopt;
    std::vector<TMuxPrgRecord> records(static_cast<std::size_t>(*count));
    // Stops at the first failed record. Each record is its own exchange with its own time-out, so
    // 20 programs take 21 exchanges and a long list holds the caller that long.
    for (int i = 0; i < *count; ++i)
        if (!readRecord(i, records[std::size_t(i)]))
            return std::nullopt;
    return records;
}

} // namespace

std::optional<std::vector<TMuxPrgRecord>> MuxReadOutPrgList(const TMuxExchange &x, const QString &ip, int port,
                                                            int card, int outCh)
{
    return muxReadList(ip, port, muxRequest({0x47, x.type, kMuxOutCount, card, outCh}), x.readTimeoutMs,
                       [&](int i, TMuxPrgRecord &record) {
                           return MuxGetOutPrgRecord(x, ip, port, card, outCh, i, record);
                       });
}

std::optional<std::vector<TMuxPrgRecord>> MuxReadInPrgList(const TMuxExchange &x, const QString &ip, int port,
                                                           int card, int input, int outCh)
{
    return muxReadList(ip, port, muxInputRequest(x, kMuxInCount, card, outCh, {input}), x.readTimeoutMs,
                       [&](int i, TMuxPrgRecord &record) {
                           return MuxGetInPrgRecord(x, ip, port, card, input, i, record, outCh);
                       });
}

// Walks count, not the whole array, so the unused zero entries stay out of the text; a count of 0
// gives an empty string.
QString TPrgOutMap::joined() const
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << QString::number(channels[size_t(i)]);
    return parts.join(QLatin1Char(','));
}

TPrgOutMap DecodePrgOutMap(std::span<const std::uint8_t> payload)
{
    TPrgOutMap map;
    // Without a whole count word the map stays empty; this also keeps the subtraction of 4 below
    // from wrapping around.
    if (payload.size() < 4)
        return map;
    const quint32 count = qFromBigEndian<quint32>(payload.data());
    // Whole channel words after the count: 16 bytes hold (16 - 4) / 4 = 3, and a trailing partial
    // word is ignored.
    const size_t present = (std::min<size_t>(payload.size(), TPrgOutMap::kSize) - 4) / 4;
    // Comparing as 64-bit unsigned before the cast keeps a huge count from turning negative. A
    // count of 5 with 3 words present gives 3.
    map.count = int(std::min<quint64>({quint64(count), quint64(TPrgOutMap::kMaxChannels), quint64(present)}));
    for (int i = 0; i < map.count; ++i)
        map.channels[size_t(i)] = qint32(qFromBigEndian<quint32>(payload.data() + 4 + 4 * i));
    return map;
}

TPrgOutMap MuxGetPrgOutMap(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index,
                           int outCh)
{
    // One buffer holds the request and then the reply. The 7 is the longest request: four leading
    // bytes, output channel, input and position.
    std::array<std::uint8_t, 7 + TPrgOutMap::kSize + 4> buffer{};
    const QByteArray request = muxInputRequest(x, kMuxOutMap, card, outCh, {input, index + 1});
    const int kHeader = int(request.size());
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(ip, port, buffer, kHeader, x.mapTimeoutMs);
    // A failed exchange and a reply with nothing after the header both end as an empty map. A list
    // shorter than its count is accepted, since DecodePrgOutMap cuts it to the bytes received.
    if (length <= kHeader)
        return {};
    return DecodePrgOutMap(std::span<const std::uint8_t>(buffer).subspan(kHeader, size_t(length - kHeader)));
}

// Sends the output channel on every type, ahead of the input, so it uses muxRequest and ignores
// inputsPerOutCh.
bool MuxSelectProgram(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index, int outCh)
{
    return muxEcho(ip, port, muxRequest({0x47, x.type, kMuxSelect, card, outCh, input, index + 1}), x.readTimeoutMs);
}

// No input is sent: the index is the program's place in the output channel, not its place in an
// input as in MuxSelectProgram.
bool MuxUnselectProgram(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index)
{
    return muxEcho(ip, port, muxRequest({0x47, x.type, kMuxUnselect, card, outCh, index + 1}), x.readTimeoutMs);
}

// The caller sets the time-out here in place of the profile's readTimeoutMs.
bool MuxParseInput(const TMuxExchange &x, const QString &ip, int port, int card, int input, int timeoutMs,
                   int outCh)
{
    return muxEcho(ip, port, muxInputRequest(x, kMuxParse, card, outCh, {input}), std::max(0, timeoutMs));
}

// Encodes with the layout that muxRecord decodes with, so a record read through the same exchange
// goes back with its fields in place.
bool MuxModifyProgram(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index,
                      const TMuxPrgRecord &record)
{
    const QByteArray header = muxRequest({0x47, x.type, kMuxModify, card, outCh, index + 1});
    return SendHeaderAndDataEcho(ip, port, muxBytes(header), muxBytes(record.encode(x.layout)));
}

// Unlike MuxGetOutPrgCount, this family keeps failure apart from 0 and looks up the profile itself
// from a fixed type.
std::optional<int> D91GetOutPrgCount(const QString &ip, int port, int card, int outCh)
{
    return muxOutCount(0x91, ip, port, card, outCh);
}

bool D91GetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index)
{
    return muxOutInfo(0x91, ip, port, record, card, outCh, index);
}

std::optional<int> D4AGetOutPrgCount(const QString &ip, int port, int card, int outCh)
{
    return muxOutCount(0x4A, ip, port, card, outCh);
}

bool D4AGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index)
{
    return muxOutInfo(0x4A, ip, port, record, card, outCh, index);
}

std::optional<int> D4DGetOutPrgCount(const QString &ip, int port, int card, int outCh)
{
    return muxOutCount(0x4D, ip, port, card, outCh);
}

bool D4DGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index)
{
    return muxOutInfo(0x4D, ip, port, record, card, outCh, index);
}

std::optional<int> D4FGetOutPrgCount(const QString &ip, int port, int card, int outCh)
{
    return muxOutCount(0x4F, ip, port, card, outCh);
}

// The output channel is always part of an output request, so the 0x4F rule for input requests
// changes nothing here.
bool D4FGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index)
{
    return muxOutInfo(0x4F, ip, port, record, card, outCh, index);
}

// Waits up to 3000 ms under the 0x90 profile, against 1000 ms for the other types in this family.
std::optional<int> D90GetOutPrgCount(const QString &ip, int port, int card, int outCh)
{
    return muxOutCount(0x90, ip, port, card, outCh);
}

bool D90GetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index)
{
    return muxOutInfo(0x90, ip, port, record, card, outCh, index);
}

} // namespace orvik::panels
