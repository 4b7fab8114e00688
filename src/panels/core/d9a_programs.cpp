/*
 * Fetches program lists, reads and writes the on/off table and sends single program records for an
 * encoder-multiplexer. Fetching a list and taking it into a TPrgInfoList are separate steps,
 * joined by the optional reply that FetchEncMuxInputList or FetchEncMuxOutputList returns and
 * TakeEncMuxList accepts. The on/off table must be read before it is changed, because the write
 * sends the whole table together with the length the device reported. Reads go through
 * encMuxPrgExchange, which drops a reply that does not echo the request's first bytes.
 */
#include "panels/core/d9a_programs.h"

#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <span>
#include <vector>

namespace orvik::panels {

namespace {

// Gives the received bytes, or nothing on no reply or a wrong echo. Three echo bytes cover 'G',
// type and command; a caller whose reply repeats more of the request passes a larger number.
std::optional<QByteArray> encMuxPrgExchange(const QString &ip, int port, const QByteArray &request, int replySize,
                                            int timeoutMs, int echoBytes = 3)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    const int length = SendRequestEx(ip, port, std::span(bytes, std::size_t(request.size())), reply, timeoutMs);
    if (length <= 0)
        return std::nullopt;
    QByteArray answer(reinterpret_cast<const char *>(reply.data()), length);
    if (!answer.startsWith(request.left(echoBytes)))
        return std::nullopt;
    return answer;
}

QByteArray encMuxHead(int type, std::initializer_list<int> rest)
{
    QByteArray bytes("\x47", 1);
    bytes.append(char(type));
    for (int b : rest)
        bytes.append(char(b));
    return bytes;
}

std::optional<QByteArray> encMuxFetchList(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    return encMuxPrgExchange(ip, port, request, 32768, timeoutMs);
}

} // namespace

std::optional<QByteArray> FetchEncMuxInputList(const QString &ip, int port, int type, int channel, int timeoutMs)
{
    return encMuxFetchList(ip, port, encMuxHead(type, {0x03, channel}), timeoutMs);
}

std::optional<QByteArray> FetchEncMuxOutputList(const QString &ip, int port, int type, int channel, int s,
                                                int timeoutMs)
{
    return encMuxFetchList(ip, port, encMuxHead(type, {0x08, channel, s}), timeoutMs);
}

std::optional<PrgTableFault> TakeEncMuxList(const std::optional<QByteArray> &reply, TPrgInfoList &list)
{
    // No reply stays distinct from a bad table: the first gives an empty optional, the second a
    // PrgTableFault value.
    if (!reply)
        return std::nullopt;
    return TakeWholePrgTable(*reply, PrgTableForm::TlvV1, list);
}

std::optional<EncMuxOnOffTable> ReadEncMuxOnOff(const QString &ip, int port, int type, int timeoutMs)
{
    const QByteArray request = encMuxHead(type, {0x01, 0x02, 0x00});
    // Here the full 5-byte request has to come back, not just its first three bytes.
    const auto reply = encMuxPrgExchange(ip, port, request, 1024, timeoutMs, int(request.size()));
    // The table starts at byte 9, after the echo, two bytes that are not examined and the length,
    // so a shorter reply has no complete header to read.
    if (!reply || reply->size() < 9)
        return std::nullopt;
    EncMuxOnOffTable table;
    // Low byte first: 0x80 0x02 gives 128 + 512 = 640, the largest length accepted below.
    table.length = std::uint16_t(std::uint8_t(reply->at(7)) | (std::uint8_t(reply->at(8)) << 8));
    if (table.length > kEncMuxTableBytes || reply->size() < 9 + table.length)
        return std::nullopt;
    const qsizetype carried = std::min<qsizetype>(reply->size() - 9, kEncMuxTableBytes);
    std::copy_n(reinterpret_cast<const std::uint8_t *>(reply->constData()) + 9, carried, table.table.begin());
    return table;
}

QByteArray EncMuxOnOffWrite(int type, const EncMuxOnOffTable &table)
{
    // Nine header bytes with the length low byte first, then all 640 table bytes whatever the
    // length says, so the datagram has a fixed size.
    QByteArray bytes = encMuxHead(type, {0x02, 0x02, 0x00, 0x01, 0x00, table.length & 0xFF, table.length >> 8});
    bytes.append(reinterpret_cast<const char *>(table.table.data()), qsizetype(table.table.size()));
    return bytes;
}

bool WriteEncMuxOnOff(const QString &ip, int port, int type, const EncMuxOnOffTable &table, int timeoutMs)
{
    std::vector<std::uint8_t> reply(1024, 0);
    const QByteArray request = EncMuxOnOffWrite(type, table);
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    // Unlike the reads, this compares no echo: a positive reply length is enough.
    return SendRequestEx(ip, port, std::span(bytes, std::size_t(request.size())), reply, timeoutMs) > 0;
}

QByteArray EncMuxProgramRecord(int type, const TPrgInfo &record)
{
    QByteArray entry;
    WritePrgTlv(record, entry);
    // The 2 extra bytes are the 0x00 and the index byte that precede the entry; the four closing
    // 0xFF bytes are not counted. A 300-byte entry gives 302, sent as 0x01 0x2E.
    const int length = int(entry.size()) + 2;
    // The length goes high byte first here, the reverse of the on/off table. The index is sent
    // counted from 1, so record index 0 becomes 1.
    QByteArray bytes = encMuxHead(type, {0x07, int(record.channel & 0xFF), (length >> 8) & 0xFF, length & 0xFF, 0x00,
                                         int((record.index + 1) & 0xFF)});
    bytes.append(entry);
    bytes.append(4, char(0xFF));
    return bytes;
}

bool SendEncMuxProgramRecord(const QString &ip, int port, const QByteArray &record)
{
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(record.constData());
    return SendRecord(ip, port, std::span(bytes, std::size_t(record.size())));
}

} // namespace orvik::panels
