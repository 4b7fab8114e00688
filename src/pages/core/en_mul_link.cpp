/*
 * Builds the unit's requests, sends them and takes the replies apart. All but the program record
 * go through enLinkExchange, which tells a missing answer from an empty one. Replies are checked
 * before anything is stored, so a failed read leaves the link's kept lists and records as they
 * were. The on/off table can only be written whole, so changing one program means reading the
 * table, setting a byte and writing it back. The pass-through writes are only prepared here, as
 * steps that a caller runs later.
 */
#include "pages/core/en_mul_link.h"

#include "pages/core/channel_read_steps.h"
#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/channel_reads.h"
#include "toolbox/transport/exchange.h"

#include <span>
#include <vector>

namespace orvik::pages {

namespace {

constexpr int kEnLinkInputBuffer = 32768;
constexpr int kEnLinkOnOffTimeoutMs = 500;
constexpr int kEnLinkOnOffWriteTimeoutMs = 9000;
constexpr int kEnLinkRecordBuffer = 1024;
constexpr int kEnLinkPassBuffer = 4096;
constexpr int kEnLinkPassTimeoutMs = 1000;

// A negative length from SendRequestEx becomes nothing; a length of 0 becomes an empty array,
// which still counts as an answer. Callers that look into the reply therefore have to check its
// size themselves.
std::optional<QByteArray> enLinkExchange(const QString &ip, int port, const QByteArray &request, int replySize,
                                         int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const std::span<const std::uint8_t> out(reinterpret_cast<const std::uint8_t *>(request.constData()),
                                            std::size_t(request.size()));
    const int length = SendRequestEx(ip, port, out, reply, timeoutMs);
    if (length < 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

} // namespace

// Built at the first call and kept until the program ends, so references to it stay valid. Nothing
// here locks it.
SuperEncoderLink &TheSuperEncoderLink()
{
    static SuperEncoderLink link;
    return link;
}

std::optional<PrgTableFault> ReadEncInputList(const QString &ip, int port, int channel, int timeoutMs,
                                              TPrgInfoList &list)
{
    const auto reply = enLinkExchange(ip, port, QByteArray("\x47\x48\x03", 3) + char(channel), kEnLinkInputBuffer,
                                      timeoutMs);
    if (!reply)
        return std::nullopt;
    return TakeWholePrgTable(*reply, PrgTableForm::TlvV1, list);
}

std::optional<PrgTableFault> ReadEncOutputList(SuperEncoderLink &link, int port, int channel, int apply,
                                               TPrgInfoList &out)
{
    const auto reply = enLinkExchange(link.Ip, port, QByteArray("\x47\x48\x08", 3) + char(channel) + char(apply),
                                      kEnLinkInputBuffer, kEnOutputListTimeoutMs);
    if (!reply)
        return std::nullopt;
    const PrgTableFault fault = TakeWholePrgTable(*reply, PrgTableForm::TlvV1, out);
    // A channel outside 1..8 is still asked and its list handed to the caller, but not kept:
    // output() indexes with channel - 1 unchecked.
    if (fault == PrgTableFault::None && channel >= 1 && channel <= int(link.OutputLists.size()))
        link.output(channel) = out;
    return fault;
}

std::optional<EncOnOffTable> ReadPrgOnOffTable(const QString &ip, int port)
{
    // The explicit length matters: without it the array would end before the closing 00 byte.
    const auto reply = enLinkExchange(ip, port, QByteArray("\x47\x48\x01\x02\x00", 5), 1024, kEnLinkOnOffTimeoutMs);
    if (!reply || reply->size() < 9)
        return std::nullopt;
    EncOnOffTable table;
    // Low byte first: 80 02 is 0x0280 = 640, the largest length taken.
    table.length = std::uint16_t(std::uint8_t(reply->at(7)) | (std::uint8_t(reply->at(8)) << 8));
    if (table.length > kEnOnOffTableSize || reply->size() < 9 + int(table.length))
        return std::nullopt;
    // Takes up to 640 bytes, even when the claimed length is smaller. Replacing as many bytes as
    // were carried keeps the array at 640 with zeros behind a short table, and SetPrgOnOff relies
    // on that size when it indexes.
    const QByteArray carried = reply->mid(9, kEnOnOffTableSize);
    table.bytes.replace(0, carried.size(), carried);
    return table;
}

QByteArray PrgOnOffWriteDatagram(const EncOnOffTable &table)
{
    QByteArray out("\x47\x48\x02\x02\x00\x01\x00", 7);
    out.append(char(table.length & 0xFF)).append(char(table.length >> 8));
    // Exactly 640 bytes follow the length whatever it says, so the datagram is always 7 + 2 + 640
    // = 649 bytes.
    out.append(table.bytes.left(kEnOnOffTableSize).leftJustified(kEnOnOffTableSize, '\0'));
    return out;
}

bool WritePrgOnOffTable(const QString &ip, int port, const EncOnOffTable &table)
{
    return enLinkExchange(ip, port, PrgOnOffWriteDatagram(table), 1024, kEnLinkOnOffWriteTimeoutMs).has_value();
}

bool SetPrgOnOff(const QString &ip, int port, int channelIndex, int program, bool on)
{
    if (channelIndex < 0 || channelIndex >= kEnMulPrgChannels || program < 0 || program >= kEnMulPrgPerChannel)
        return false;
    auto table = ReadPrgOnOffTable(ip, port);
    if (!table)
        return false;
    // Channel index 2, program 5 is byte 2 x 128 + 5 = 261. The other bytes and the length go back
    // as the read gave them.
    table->bytes[channelIndex * kEnMulPrgPerChannel + program] = char(on ? 1 : 0);
    return WritePrgOnOffTable(ip, port, *table);
}

std::optional<QByteArray> EncPrgRecordDatagram(const TPrgInfo &record)
{
    QByteArray block;
    WritePrgTlv(record, block);
    // 8 bytes of head and 4 of tail leave room for a block of at most 1012 bytes.
    if (8 + block.size() + 4 > kEnLinkRecordBuffer)
        return std::nullopt;
    // Counts the block and the two bytes before it (00 and index + 1), not the four closing bytes.
    // A 300-byte block gives 302, sent as 01 2E, high byte first unlike the on/off table's length;
    // the datagram is then 312 bytes.
    const auto length = std::uint16_t(block.size() + 2);
    QByteArray out("\x47\x48\x07", 3);
    out.append(char(record.channel & 0xFF));
    out.append(char(length >> 8)).append(char(length & 0xFF));
    out.append(char(0x00)).append(char((record.index + 1) & 0xFF));
    out.append(block);
    out.append(QByteArray(4, '\xFF'));
    return out;
}

bool SendEncPrgRecord(const QString &ip, int port, const TPrgInfo &record)
{
    const auto datagram = EncPrgRecordDatagram(record);
    if (!datagram)
        return false;
    return SendRecord(ip, port, std::span(reinterpret_cast<const std::uint8_t *>(datagram->constData()),
                                          std::size_t(datagram->size())));
}

void ReadEncPidPassTables(SuperEncoderLink &link, int port, std::vector<bool> *answered)
{
    if (answered)
        answered->assign(kEnMulPrgChannels, false);
    // Runs over five channels although the link holds six records, so the sixth is not touched.
    // When StepChannelRead stops the loop, the channels not reached stay false in `answered`.
    for (int c = 1; c <= kEnMulPrgChannels && StepChannelRead(c, kEnMulPrgChannels); ++c) {
        const auto reply =
            enLinkExchange(link.Ip, port, QByteArray("\x47\x48\x13", 3) + char(c), kEnLinkPassBuffer, kEnLinkPassTimeoutMs);
        // Parsed into a local list first, so a reply that breaks off in the middle cannot leave
        // the link's record half replaced.
        TPidPairList whole;
        const bool read = reply && reply->size() >= 5
                          && ParsePidPairList(std::span(reinterpret_cast<const std::uint8_t *>(reply->constData()),
                                                        std::size_t(reply->size())),
                                              whole);
        if (read)
            link.pass(c) = whole;
        if (answered)
            (*answered)[std::size_t(c - 1)] = read;
    }
}

TWriteSteps EncPidPassTableSteps(const SuperEncoderLink &link, int port, const std::vector<bool> &only)
{
    TWriteSteps steps;
    for (int c = 1; c <= kEnMulPrgChannels; ++c) {
        if (!ChannelTaken(only, c))
            continue;
        const TPidPairList &list = link.PassTables[std::size_t(c - 1)];
        std::vector<std::uint8_t> packed(kEnLinkPassBuffer, 0xFF);
        const int length = PackPidPairList(packed, list);
        QByteArray request("\x47\x48\x12", 3);
        request += char(c);
        // The count travels in one byte and is capped at 64, the number of rows a list can hold.
        request += char(std::min<std::uint32_t>(list.count, TPidPairList::kMaxEntries));
        request += QByteArray(reinterpret_cast<const char *>(packed.data()), length);
        // The step owns copies of the address and the finished request, so later changes to the
        // link do not alter what it sends and the link need not outlive it.
        steps.push_back({QStringLiteral("PID pass-through table of channel %1").arg(c), [ip = link.Ip, port, request] {
                             return enLinkExchange(ip, port, request, kEnLinkPassBuffer, kEnLinkPassTimeoutMs).has_value();
                         }});
    }
    return steps;
}

} // namespace orvik::pages
