/*
 * Reads the multiplexer's program tables, parses them and writes back which programs go to the
 * outputs. The list format steers nearly all of it: ReadTeleListFormat asks the device, and the
 * value is then handed to the reads, the parser, the selection table and the program record, which
 * must all be given the same one. Format 0 fits a single reply per channel and 32 programs;
 * formats 1 and 2 come in fragments and have 128. The reads return raw bytes, which
 * ParseTelePrograms turns into a list.
 */
#include "pages/core/teletext_programs.h"

#include "toolbox/psi/prg_table_take.h"
#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/multi_datagram.h"
#include "toolbox/transport/device_link.h"

#include <span>

namespace orvik::pages {

namespace {

constexpr std::uint8_t kTelePrgHead0 = 0x47;
constexpr std::uint8_t kTelePrgHead1 = 0x43;
constexpr std::uint8_t kTelePrgInputCmd = 0x03;
constexpr std::uint8_t kTelePrgSelectionCmd = 0x06;
constexpr std::uint8_t kTelePrgRecordCmd = 0x07;
constexpr std::uint8_t kTelePrgOutputCmd = 0x08;
constexpr std::uint8_t kTelePrgWholeInputCmd = 0x23;
// A fragmented reply is assembled whole (8 header bytes and at most 127 chunks of 1000) and taken
// whole: a table cut to a shorter buffer would be a shorter table, and a selection table built
// from it would take the programs past the cut out of the output.
constexpr int kTeleLargestFragmentedBlock = 8 + 127 * 1000;

// Sends one request and returns the reply cut to the length received, so a parser does not see the
// buffer's zero tail. An empty reply counts as none.
std::optional<QByteArray> teleSingleRead(const QString &ip, int port, std::span<const std::uint8_t> request,
                                         int replySize, int timeoutMs)
{
    std::vector<std::uint8_t> reply(std::size_t(replySize), 0);
    const int length = SendRequestEx(ip, port, request, reply, timeoutMs);
    if (length <= 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(reply.data()), length);
}

// The counterpart for tables spread over several datagrams; the channel travels as the last
// request byte, and the result is again cut to the assembled length.
std::optional<QByteArray> teleFragmentedRead(const QString &ip, int port, std::uint8_t command, int channel,
                                             int timeoutMs)
{
    std::vector<std::uint8_t> block(std::size_t(kTeleLargestFragmentedBlock), 0);
    const int length = RequestMultiDatagram4(ip, port, kTelePrgHead1, command, 0x00, std::uint8_t(channel), block,
                                             timeoutMs);
    if (length <= 0)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(block.data()), length);
}

} // namespace

bool TeleFormatKnown(int format)
{
    return format == 0 || format == 1 || format == 2;
}

// An unknown format has 0 programs, which makes the selection table empty.
int TeleSelectionPrograms(int format)
{
    if (format == 0)
        return 32;
    return TeleFormatKnown(format) ? 128 : 0;
}

// Lays the channels out one after another with one routing byte per program. Output index 2,
// program index 4 lands at 2 x 32 + 4 = 68 in format 0 and at 2 x 128 + 4 = 260 in formats 1 and
// 2. Each output must have as many prg entries as the format counts, as the indexes are not
// checked.
std::vector<std::uint8_t> BuildTeleSelectionTable(int format, const TeleProgramLists &lists)
{
    const int programs = TeleSelectionPrograms(format);
    std::vector<std::uint8_t> table(std::size_t(kTeleProgramChannels * programs), 0);
    for (int k = 0; k < kTeleProgramChannels; ++k)
        for (int j = 0; j < programs; ++j)
            table[std::size_t(k * programs + j)] = lists.outputs[std::size_t(k)].prg[std::size_t(j)].routing;
    return table;
}

int ReadTeleListFormat(const QString &ip, int port)
{
    TDevStatusReply status;
    int carried = 0;
    constexpr int kFormatEnd = 12; // bytes 8..11 of the record
    // A status reply that ends before byte 12 does not carry the format. It is reported as not
    // read, because the field's value would otherwise pass for the device's answer.
    if (!QueryDeviceStatus(ip, port, status, &carried, kTeleStatusTimeoutMs) || carried < kFormatEnd)
        return kTeleFormatNotRead;
    // Handed on as the device gave it; the value may be one that TeleFormatKnown refuses.
    return int(status.programListFormat);
}

std::optional<QByteArray> ReadTeleInputChannel(const QString &ip, int port, int channel, int format, int timeoutMs)
{
    if (format == 0) {
        const std::array<std::uint8_t, 4> request{kTelePrgHead0, kTelePrgHead1, kTelePrgInputCmd, std::uint8_t(channel)};
        return teleSingleRead(ip, port, request, kTeleInputReadBytes, timeoutMs);
    }
    // Refused before anything is sent, since the layout of the reply would not be known.
    if (!TeleFormatKnown(format))
        return std::nullopt;
    return teleFragmentedRead(ip, port, kTelePrgInputCmd, channel, timeoutMs);
}

std::optional<QByteArray> ReadTeleWholeInput(const QString &ip, int port, int channel, int timeoutMs)
{
    return teleFragmentedRead(ip, port, kTelePrgWholeInputCmd, channel, timeoutMs);
}

std::optional<QByteArray> ReadTeleOutputChannel(const QString &ip, int port, int channel, int format, int timeoutMs)
{
    if (format == 0) {
        // The closing 0x00 asks for the table; the same command with 0x01 is what ApplyTeleOutput
        // sends.
        const std::array<std::uint8_t, 5> request{kTelePrgHead0, kTelePrgHead1, kTelePrgOutputCmd,
                                                  std::uint8_t(channel), 0x00};
        return teleSingleRead(ip, port, request, kTeleOutputReadBytes, timeoutMs);
    }
    return teleFragmentedRead(ip, port, kTelePrgOutputCmd, channel, timeoutMs);
}

// Picks the TLV version that belongs to the format. An unknown format returns Empty and leaves
// both lists as they were.
PrgTableFault ParseTelePrograms(int format, const QByteArray &reply, TPrgInfoList &list, TCaList &caList)
{
    if (!TeleFormatKnown(format))
        return PrgTableFault::Empty;
    const PrgTableForm form = format == 0   ? PrgTableForm::TlvV2
                              : format == 1 ? PrgTableForm::TlvV3
                                            : PrgTableForm::TlvV4;
    return TakeWholePrgTable(reply, form, list, &caList);
}

// Sends the table for all channels in one request and takes any non-empty reply as success,
// without looking at its bytes.
bool WriteTeleSelection(const QString &ip, int port, int format, const std::vector<std::uint8_t> &table,
                        int timeoutMs)
{
    // The size must match the format exactly: a table built for 32 programs per channel but sent
    // as format 1 would put the routing bytes under other programs and channels.
    if (!TeleFormatKnown(format) || int(table.size()) != kTeleProgramChannels * TeleSelectionPrograms(format))
        return false;
    std::vector<std::uint8_t> request{kTelePrgHead0, kTelePrgHead1, kTelePrgSelectionCmd};
    // The two extra bytes go between command and table in formats 1 and 2; in format 0 the table
    // follows the command directly.
    if (format != 0) {
        request.push_back(0x08);
        request.push_back(0x80);
    }
    request.insert(request.end(), table.begin(), table.end());
    return teleSingleRead(ip, port, request, 32768, timeoutMs).has_value();
}

void ApplyTeleOutput(const QString &ip, int port, int channel, int timeoutMs)
{
    const std::array<std::uint8_t, 5> request{kTelePrgHead0, kTelePrgHead1, kTelePrgOutputCmd, std::uint8_t(channel),
                                              0x01};
    // Waits for a reply up to the timeout but drops it, so the caller learns nothing about the
    // outcome.
    teleSingleRead(ip, port, request, 1024, timeoutMs);
}

// Begins with 0x43 alone, unlike the requests above that start 0x47 0x43. Selecting program 0x0102
// on channel 2 gives 43 1A 02 01 02.
QByteArray TeleProgramNotice(bool select, int channel, std::uint16_t program)
{
    QByteArray notice;
    notice.append(char(kTelePrgHead1)).append(char(select ? 0x1A : 0x1B)).append(char(channel));
    notice.append(char(program >> 8)).append(char(program & 0xFF));
    return notice;
}

// Sent without waiting for a reply.
void SendTeleProgramNotice(const QString &ip, int port, const QByteArray &notice)
{
    SendDatagram(ip, port, notice);
}

// Only builds the datagram; SendTeleProgramRecord sends it. Format 2 takes the full TLV form,
// formats 0 and 1 the ECM form.
std::optional<QByteArray> TeleProgramRecord(int format, const TPrgInfo &record)
{
    if (!TeleFormatKnown(format))
        return std::nullopt;
    QByteArray entry;
    if (format == 2)
        WritePrgTlvFull(record, entry);
    else
        WritePrgTlvEcm(record, entry);
    // The length also counts the two bytes between the length field and the entry. An entry of 300
    // bytes gives 302, sent as 01 2E, and a datagram of 6 + 302 = 308 bytes.
    const int length = int(entry.size()) + 2;
    QByteArray datagram;
    datagram.append(char(kTelePrgHead0)).append(char(kTelePrgHead1)).append(char(kTelePrgRecordCmd));
    datagram.append(char(record.channel & 0xFF)).append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
    // The index counts from 0 in the record and from 1 on the wire, so index 0 leaves as 1.
    datagram.append(char(0x00)).append(char((record.index + 1) & 0xFF));
    datagram.append(entry);
    return datagram;
}

bool SendTeleProgramRecord(const QString &ip, int port, const QByteArray &record)
{
    // The span only points into `record`, which the caller's reference keeps alive during the
    // call.
    return SendRecord(ip, port, std::span(reinterpret_cast<const std::uint8_t *>(record.constData()),
                                          std::size_t(record.size())));
}

} // namespace orvik::pages
