/*
 * Talks to an encoder's multiplexer about program selection: it reads and writes the program
 * on/off table, reads the input and output program tables, and sends program records and notices
 * of changed channels. Requests are built from the shared multiplexer type and command set, while
 * address, port and table timeouts come from the Mul functions. Some methods make their exchange
 * at once and return the outcome. Others only prepare steps or fetch functions that hold copies of
 * all they need, so that a device job can run them later.
 */
#include "panels/mul/encoder_mul_owner.h"

#include "editors/programs/program_tree.h"
#include "panels/core/encoder_mul_exchange.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <vector>

namespace orvik {

using panels::EncoderExchange;
using panels::EncoderMulInputTableRequest;
using panels::EncoderMulNotifyRequest;
using panels::EncoderMulOnOffReadRequest;
using panels::EncoderMulOnOffTable;
using panels::EncoderMulOnOffWriteRequest;
using panels::EncoderMulOutputTableRequest;
using panels::EncoderMulRecordRequest;
using panels::EncoderReplyAnswers;
using panels::kEncoderMulNotifyTimeoutMs;
using panels::kEncoderMulOnOffReadTimeoutMs;
using panels::kEncoderMulOnOffReplyCapacity;
using panels::kEncoderMulOnOffWriteTimeoutMs;

namespace {

// The exchanges of a Select or Cancel, on copies (a job's work makes them too).
std::optional<QByteArray> ReadOnOffTable(const QString &ip, int port, std::uint8_t type,
                                         const panels::EncoderMulCommands &commands)
{
    const QByteArray reply = EncoderExchange(ip, port, EncoderMulOnOffReadRequest(type, commands),
                                             kEncoderMulOnOffReplyCapacity, kEncoderMulOnOffReadTimeoutMs);
    // An empty result stands for a failed read, so callers test it before touching the bytes.
    return EncoderMulOnOffTable(reply, type, commands);
}

bool WriteOnOffTable(const QString &ip, int port, std::uint8_t type, const panels::EncoderMulCommands &commands,
                     QByteArrayView table)
{
    // The request is kept in a variable because the reply is checked against it after the
    // exchange.
    const QByteArray request = EncoderMulOnOffWriteRequest(type, table, commands);
    return EncoderReplyAnswers(EncoderExchange(ip, port, request, 1024, kEncoderMulOnOffWriteTimeoutMs), request);
}

bool SendChannelNotice(const QString &ip, int port, std::uint8_t type, const panels::EncoderMulCommands &commands,
                       std::uint8_t ch)
{
    const QByteArray request = EncoderMulNotifyRequest(type, ch, commands);
    return EncoderReplyAnswers(EncoderExchange(ip, port, request, 4096, kEncoderMulNotifyTimeoutMs), request);
}

} // namespace

// Makes the exchange within the call, so the caller waits for the reply or the timeout. Returns 0
// once the device has confirmed, or -1 after reporting the failure.
int EncoderMulOwner::NotifyChannelChanged(std::uint8_t ch)
{
    if (!SendChannelNotice(MulDeviceIp(), MulDevicePort(), m_mulType, m_mulCommands, ch)) {
        MulReport(QStringLiteral("Program selection: the device did not confirm the change of channel %1").arg(ch));
        return -1;
    }
    return 0;
}

// Prepares a change of one byte in the on/off table followed by the channel notice; nothing is
// sent until the steps run. The index of the byte comes in as `at`, while `prg` serves only the
// message text. The fault text is shared with the caller and is set when the table cannot be read
// or has no such byte; a cancelled job, an unconfirmed write or an unconfirmed notice returns
// false and leaves it as it was.
TWriteSteps EncoderMulOwner::PrgOnOffSteps(std::uint8_t ch, std::uint8_t prg, int at, std::uint8_t value,
                                           const std::shared_ptr<QString> &fault) const
{
    // The members are copied into locals first, because using them inside the lambdas would
    // capture this and tie the steps to the life of the owner.
    const QString ip = MulDeviceIp();
    const int port = MulDevicePort();
    const std::uint8_t type = m_mulType;
    const panels::EncoderMulCommands commands = m_mulCommands;
    TWriteSteps steps;
    steps.push_back({QStringLiteral("program on/off table"), [=] {
                         const std::optional<QByteArray> table = ReadOnOffTable(ip, port, type, commands);
                         // Cancelling is checked between the read and the write, the last point
                         // where stopping leaves the device's table untouched. Without a job there
                         // is nothing to check and the step goes on.
                         const TDeviceJobState *job = ThreadDeviceJob();
                         if (job && job->Cancelled())
                             return false;
                         // A table larger than kOnOffTableRoom is refused just like a missing one,
                         // before anything is written.
                         if (!table || table->size() > kOnOffTableRoom) {
                             *fault = QStringLiteral("Program selection: the on/off table could not be read; nothing was changed");
                             return false;
                         }
                         // Valid positions run from 0 to size - 1, so a table of 64 bytes accepts
                         // 63 and refuses 64. The message shows the program counted from 1, so prg
                         // 0 reads as program 1, while the channel is shown as passed.
                         if (at < 0 || at >= table->size()) {
                             *fault = QStringLiteral("Program selection: the on/off table has no byte for channel %1 "
                                                     "program %2; nothing was changed")
                                          .arg(ch)
                                          .arg(int(prg) + 1);
                             return false;
                         }
                         // The whole table goes back with a single byte replaced, so the other
                         // programs keep the state just read from the device. With at = 5 only the
                         // sixth byte differs.
                         QByteArray switched = *table;
                         switched[at] = char(value);
                         return WriteOnOffTable(ip, port, type, commands, switched);
                     }});
    steps.push_back({QStringLiteral("change of channel %1").arg(ch),
                     [=] { return SendChannelNotice(ip, port, type, commands, ch); }});
    return steps;
}

int EncoderMulOwner::RefreshOutput()
{
    MulPressRefreshOutput();
    return 0;
}

QTreeWidgetItem *EncoderMulOwner::FindInputPrgNode(int ch, int prg)
{
    return PrgNodeAt(MulInputTree(), ch, prg);
}

// The caller's table is replaced only by a reply that answers the request; on failure it keeps its
// earlier content.
bool EncoderMulOwner::readTable(const QByteArray &request, QByteArray &table, int capacity, int timeoutMs)
{
    const QByteArray reply = EncoderExchange(MulDeviceIp(), MulDevicePort(), request, capacity, timeoutMs);
    if (!EncoderReplyAnswers(reply, request))
        return false;
    table = reply;
    return true;
}

bool EncoderMulOwner::ReadInputPrgTable(std::uint8_t ch, QByteArray &table, int capacity)
{
    return readTable(EncoderMulInputTableRequest(m_mulType, ch, m_mulCommands), table, capacity, MulTableTimeoutMs());
}

bool EncoderMulOwner::ReadOutputPrgTable(std::uint8_t ch, QByteArray &table, int capacity)
{
    return readTable(EncoderMulOutputTableRequest(m_mulType, ch, m_mulCommands), table, capacity,
                     MulOutputTableTimeoutMs());
}

namespace {

// A fetch of one table per request, by its index: the exchange of that request, or nothing where the
// unit gave no reply that answers it. It holds copies only, to run in a device job.
std::function<std::optional<QByteArray>(int index)> TableFetch(const QString &ip, int port,
                                                               std::vector<QByteArray> requests, int capacity,
                                                               int timeoutMs)
{
    return [ip, port, requests = std::move(requests), capacity, timeoutMs](int index) -> std::optional<QByteArray> {
        // Indexes count the requests from 0: with four of them 0 to 3 are fetched, while -1 and 4
        // give nothing without contacting the device.
        if (index < 0 || std::size_t(index) >= requests.size())
            return std::nullopt;
        const QByteArray &request = requests[std::size_t(index)];
        QByteArray reply = EncoderExchange(ip, port, request, capacity, timeoutMs);
        if (!EncoderReplyAnswers(reply, request))
            return std::nullopt;
        return reply;
    };
}

} // namespace

// Index 0 fetches channel 1, so with three channels index 2 fetches channel 3. The requests are
// built here, and a later change of type or commands does not reach a fetch already handed out. A
// count of zero or less gives a fetch that returns nothing for every index.
std::function<std::optional<QByteArray>(int index)> EncoderMulOwner::OutputTableFetch(int channels, int capacity) const
{
    std::vector<QByteArray> requests;
    for (int ch = 1; ch <= channels; ++ch)
        requests.push_back(EncoderMulOutputTableRequest(m_mulType, std::uint8_t(ch), m_mulCommands));
    return TableFetch(MulDeviceIp(), MulDevicePort(), std::move(requests), capacity, MulOutputTableTimeoutMs());
}

// The index is the position in `channels`, not a channel number: for {2, 5}, index 1 fetches
// channel 5.
std::function<std::optional<QByteArray>(int index)> EncoderMulOwner::InputTableFetch(const std::vector<int> &channels,
                                                                                     int capacity) const
{
    std::vector<QByteArray> requests;
    for (const int ch : channels)
        requests.push_back(EncoderMulInputTableRequest(m_mulType, std::uint8_t(ch), m_mulCommands));
    return TableFetch(MulDeviceIp(), MulDevicePort(), std::move(requests), capacity, MulTableTimeoutMs());
}

// On entry `length` says how many bytes of the buffer to clear; on success it becomes the size of
// the table read, and on failure it stays as it was.
bool EncoderMulOwner::ReadPrgOnOff(std::span<std::uint8_t> buffer, int &length)
{
    const std::optional<QByteArray> table = ReadOnOffTable(MulDeviceIp(), MulDevicePort(), m_mulType, m_mulCommands);
    // The count is held within the buffer: with 256 bytes, a length of 300 clears 256 and a length
    // of -1 clears none. Clearing comes before the result is tested, so a failed read leaves zeros
    // in that range instead of old states.
    const std::size_t clear = std::min<std::size_t>(buffer.size(), std::size_t(std::max(0, length)));
    std::fill_n(buffer.begin(), clear, std::uint8_t(0));
    // A table that does not fit is refused whole, not cut short.
    if (!table || std::size_t(table->size()) > buffer.size())
        return false;
    std::copy_n(reinterpret_cast<const std::uint8_t *>(table->constData()), table->size(), buffer.begin());
    length = int(table->size());
    return true;
}

// Sends the caller's table as it stands, without reading the device's table first, so it has to be
// complete. The bytes are passed as a view, and a failure is reported before false is returned.
bool EncoderMulOwner::WritePrgOnOff(std::span<const std::uint8_t> table)
{
    if (WriteOnOffTable(MulDeviceIp(), MulDevicePort(), m_mulType, m_mulCommands,
                        QByteArrayView(reinterpret_cast<const char *>(table.data()), qsizetype(table.size()))))
        return true;
    MulReport(QStringLiteral("Program selection: the device did not confirm the program on/off table"));
    return false;
}

// Returns the size of the reply in bytes, or -1 when none came. The reply is not compared with the
// request here, so a positive result says only that the device sent something back.
int EncoderMulOwner::SendPrgRecord(const TPrgInfo &program)
{
    const QByteArray reply = EncoderExchange(MulDeviceIp(), MulDevicePort(), EncoderMulRecordRequest(m_mulType, program, m_mulCommands),
                                             1024, kRecordEchoTimeoutMs);
    return reply.isEmpty() ? -1 : int(reply.size());
}

void EncoderMulOwner::AddPrgNode(QTreeWidgetItem *parent, int image, const TPrgInfo &program, const QString &name,
                                 int number)
{
    AddProgramNodeBrief(parent, image, program, name, number);
}

} // namespace orvik
