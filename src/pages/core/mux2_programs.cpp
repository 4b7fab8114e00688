/*
 * Builds the requests for the multiplexer's program tables and takes its replies apart. Table
 * reads return the raw reply with its echo, which then goes to one of two parsers:
 * ParseMux2ProgramTable refuses an incomplete table, while ParseMux2OutputView reads absent bytes
 * as zero and shows what there is. In the other direction, routing bytes are collected into the
 * selection table and sent whole, and a single program goes out as a record built from
 * Mux2RawEntry. Entry fields are little-endian, but program numbers and CA fields are big-endian,
 * so the two must not be mixed.
 */
#include "pages/core/mux2_programs.h"

#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>

namespace orvik::pages {

namespace {

constexpr std::uint8_t kMux2PrgHead = 0x47;
constexpr std::uint8_t kMux2PrgInputCmd = 0x03;
constexpr std::uint8_t kMux2PrgSelectionCmd = 0x06;
constexpr std::uint8_t kMux2PrgRecordCmd = 0x07;
constexpr std::uint8_t kMux2PrgOutputCmd = 0x08;

std::optional<QByteArray> mux2PrgExchange(const QString &ip, int port, std::span<const std::uint8_t> request,
                                          int replySize, int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    // The unit has no type byte: its replies echo 'G' and the command.
    const int length = SendCommandRequestEx(ip, port, request, reply, timeoutMs);
    if (length <= 0)
        return std::nullopt;
    // Only the bytes received are copied, so callers can judge a short reply by its size; the
    // zero-filled rest of the buffer is not passed on.
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

// Reads from a reply as from a zero-filled buffer: bytes past its end are zero.
struct Mux2ZeroReader {
    const QByteArray &bytes;
    std::uint8_t at(qsizetype offset) const
    {
        // The cast to an unsigned byte matters: a plain char of 0x80 or more could be negative and
        // would spoil the shifts and ORs below.
        return offset >= 0 && offset < bytes.size() ? std::uint8_t(bytes[offset]) : 0;
    }
    std::uint16_t le16(qsizetype offset) const { return std::uint16_t(at(offset) | (at(offset + 1) << 8)); }
    std::uint16_t be16(qsizetype offset) const { return std::uint16_t((at(offset) << 8) | at(offset + 1)); }
};

} // namespace

Mux2SelectionTable BuildMux2SelectionTable(const Mux2ProgramLists &lists)
{
    Mux2SelectionTable table{};
    for (int c = 0; c < 8; ++c)
        for (int p = 0; p < kMux2SelectionPrograms; ++p)
            table[std::size_t(c * kMux2SelectionPrograms + p)] = lists.channels[std::size_t(c)].prg[std::size_t(p)].routing;
    return table;
}

std::optional<QByteArray> ReadMux2InputPrograms(const QString &ip, int port, int channel, int timeoutMs)
{
    const std::array<std::uint8_t, 3> request{kMux2PrgHead, kMux2PrgInputCmd, std::uint8_t(channel)};
    return mux2PrgExchange(ip, port, request, kMux2TableReplySize, timeoutMs);
}

std::optional<QByteArray> ReadMux2OutputView(const QString &ip, int port, int channel, int timeoutMs, int replySize)
{
    const std::array<std::uint8_t, 4> request{kMux2PrgHead, kMux2PrgOutputCmd, std::uint8_t(channel), 0x00};
    return mux2PrgExchange(ip, port, request, replySize, timeoutMs);
}

PrgTableFault ParseMux2ProgramTable(const QByteArray &reply, int channel, TPrgInfoList &list, TCaList &caList)
{
    // sliced(3) needs at least 3 bytes, and a reply of exactly 3 is only the echo.
    if (reply.size() <= 3)
        return PrgTableFault::Empty;
    return TakeWholePrgTable(QByteArrayView(reply).sliced(3), PrgTableForm::FixedRecords, list, &caList,
                             quint32(channel));
}

bool WriteMux2Selection(const QString &ip, int port, const Mux2SelectionTable &table, int timeoutMs)
{
    std::vector<std::uint8_t> request{kMux2PrgHead, kMux2PrgSelectionCmd};
    request.insert(request.end(), table.begin(), table.end());
    return mux2PrgExchange(ip, port, request, kMux2TableReplySize, timeoutMs).has_value();
}

void ApplyMux2Output(const QString &ip, int port, int channel, int timeoutMs)
{
    // The same request as ReadMux2OutputView but for the last byte, 0x01 in place of 0x00. The
    // call blocks until a reply or the time-out, and the caller learns nothing of the outcome.
    const std::array<std::uint8_t, 4> request{kMux2PrgHead, kMux2PrgOutputCmd, std::uint8_t(channel), 0x01};
    mux2PrgExchange(ip, port, request, kMux2TableReplySize, timeoutMs);
}

QByteArray Mux2RawEntry::encode() const
{
    // Layout of the 36 bytes: PMT PID at 0, PCR PID at 2, eight streams at 4 to 19, name at 20 to
    // 34, routing at 35. ParseMux2OutputView reads the same offsets, so the two change together.
    QByteArray bytes(kMux2EntryBytes, '\0');
    auto putLe = [&](int offset, std::uint16_t value) {
        bytes[offset] = char(value & 0xFF);
        bytes[offset + 1] = char(value >> 8);
    };
    putLe(0, pmtPid);
    putLe(2, pcrPid);
    for (int i = 0; i < kMux2EntryStreams; ++i)
        putLe(4 + 2 * i, streams[std::size_t(i)]);
    // A longer name is cut at 15 bytes and a shorter one filled with spaces, so the routing byte
    // stays at 35.
    for (int i = 0; i < kMux2EntryNameBytes; ++i)
        bytes[20 + i] = i < name.size() ? name[i] : ' ';
    bytes[35] = char(routing);
    return bytes;
}

std::optional<QByteArray> Mux2ProgramRecord(int channel, int index, const Mux2RawEntry &entry,
                                            std::uint16_t programNumber, const std::vector<Mux2CaRecordRow> &caRows)
{
    QByteArray record;
    record.append(char(kMux2PrgHead)).append(char(kMux2PrgRecordCmd)).append(char(channel)).append(char(index));
    record.append(entry.encode());
    record.append(char(0xAB)).append(char(0x02)).append(char(programNumber >> 8)).append(char(programNumber & 0xFF));
    // Other channels end here at 4 + 36 + 4 = 44 bytes, and their CA rows are ignored even when
    // there are more than 12.
    if (channel != 1)
        return record;
    if (int(caRows.size()) > kMux2RecordMaxCaRows)
        return std::nullopt;
    // The length byte counts 7 bytes per row; the limit of 12 rows keeps it at 84 or less. With no
    // rows the block is still sent, with length 0.
    record.append(char(0xCA)).append(char(7 * caRows.size()));
    for (const Mux2CaRecordRow &row : caRows) {
        record.append(char(row.caSystemId >> 8)).append(char(row.caSystemId & 0xFF));
        record.append(char(row.emmPid >> 8)).append(char(row.emmPid & 0xFF));
        record.append(char(row.scrambled));
        record.append(char(row.ecmPid >> 8)).append(char(row.ecmPid & 0xFF));
    }
    return record;
}

bool SendMux2ProgramRecord(const QString &ip, int port, const QByteArray &record)
{
    const LinkConstBytes request = LinkBytes(QByteArrayView(record));
    std::array<std::uint8_t, kMux2RecordReplySize> reply{};
    return bool(ExchangeOnce(ip, port, request, reply, kMux2RecordTimeoutMs, CommandHeaderEcho(request, 1)));
}

Mux2OutputView ParseMux2OutputView(const QByteArray &reply, int channel)
{
    const Mux2ZeroReader r{reply};
    Mux2OutputView view;
    // Caps the entries taken, not the layout: the offsets below use the count as the device sent
    // it.
    const int n = std::min<int>(r.at(3), TPrgInfoList::kMaxPrograms);
    for (int e = 0; e < n; ++e) {
        const qsizetype at = 4 + qsizetype(kMux2EntryBytes) * e;
        Mux2RawEntry entry;
        entry.pmtPid = r.le16(at);
        entry.pcrPid = r.le16(at + 2);
        for (int s = 0; s < kMux2EntryStreams; ++s)
            entry.streams[std::size_t(s)] = r.le16(at + 4 + 2 * s);
        for (int i = 0; i < kMux2EntryNameBytes; ++i)
            entry.name.append(char(r.at(at + 20 + i)));
        entry.routing = r.at(at + 35);
        view.entries.push_back(entry);
    }
    // Uses the full count, since the number block follows all the entries sent. With 2 programs
    // the entries are at 4 and 40 and the number block at 76.
    const qsizetype numbersAt = 4 + qsizetype(kMux2EntryBytes) * r.at(3);
    // The byte after the tag is a length in bytes, two per number, so halving it gives the count:
    // a length of 4 means 2 numbers.
    const int m = (r.at(numbersAt + 1) >> 1) & 0x7F;
    // Keeps one number per entry even when the reply has fewer numbers than entries; the missing
    // ones stay 0.
    view.numbers.resize(std::size_t(n), 0);
    for (int e = 0; e < std::min(n, m); ++e)
        view.numbers[std::size_t(e)] = r.be16(numbersAt + 2 + 2 * e);
    if (channel != 1)
        return view;
    // Continuing with 2 programs: 76 + 2 + 4 puts the CA block at 82, its length at 83 and its
    // first row at 84.
    const qsizetype caAt = numbersAt + 2 + 2 * m;
    const int length = r.at(caAt + 1);
    // A row is 4 bytes plus 3 for each program number, 10 for 2 programs, so a length of 20 gives
    // two rows. The size is at least 4, so the division below cannot be by zero, and a partial
    // last row is dropped.
    const int rowSize = 4 + 3 * m;
    for (int row = 0; row < length / rowSize; ++row) {
        const qsizetype at = caAt + 2 + qsizetype(row) * rowSize;
        Mux2OutputView::CaRow ca;
        ca.caSystemId = r.be16(at);
        ca.emmPid = r.be16(at + 2);
        for (int k = 0; k < m; ++k) {
            ca.scrambled.push_back(r.at(at + 4 + 3 * k));
            ca.ecmPids.push_back(r.be16(at + 5 + 3 * k));
        }
        view.caRows.push_back(ca);
    }
    return view;
}

} // namespace orvik::pages
