/*
 * Carries out the exchanges with the remultiplexer, one request and one reply at a time, all
 * through D89Exchange. The reads ask for item 0, 1 and so on, taking the end of the list from a
 * count in the replies or, for the pass-through table, from a reply without a usable entry. They
 * collect into local data, so a lost reply never leaves the caller with half a list. Writes of
 * several records are built as ordered steps: D89SfnOutputWrites hands its steps back, while
 * WriteD89PassTable gives them to WriteInTurn itself.
 */
#include "panels/core/d89_exchange.h"

#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <functional>
#include <initializer_list>

namespace orvik::panels {

namespace {

// Sends the request and returns the reply; nothing without one.
std::optional<QByteArray> D89Exchange(const QString &ip, int port, const QByteArray &request, int bufferSize,
                                      int timeoutMs)
{
    // One buffer serves both ways: the request goes out of it and the reply comes back into it. It
    // is made at least as long as the request, so a long program description still fits when it
    // exceeds bufferSize.
    QByteArray buffer(std::max<qsizetype>(bufferSize, request.size()), '\0');
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(ip, port,
                                   MutableBytes(reinterpret_cast<std::uint8_t *>(buffer.data()), size_t(buffer.size())),
                                   int(request.size()), timeoutMs);
    // Only a negative length means no reply. A length of 0 gives an empty array that still counts
    // as an answer, so callers check sizes themselves.
    if (length < 0)
        return std::nullopt;
    return buffer.left(length);
}

constexpr int kD89MuxBufferSize = 1024;
constexpr int kD89MaxChannelRead = 128;

QByteArray D89MuxRequest(std::initializer_list<int> bytes)
{
    QByteArray request("\x47\x89", 2);
    for (int b : bytes)
        request.append(char(b & 0xFF));
    return request;
}

// Program 0, 1, ... of a channel list: the count at `countAt`, the program's block after it.
std::optional<std::vector<TD89PrgRecord>> D89ReadPrograms(const QString &ip, int port, int channel, int timeoutMs,
                                                          int countAt, const std::function<QByteArray(int)> &request)
{
    // `countAt` is where the count byte sits, which for both callers equals the length of the
    // request. The count is taken anew from each reply; with a count of 3, indexes 0, 1 and 2 are
    // asked for and the loop ends at 2 + 1 >= 3.
    std::vector<TD89PrgRecord> programs;
    for (int index = 0; index < kD89MaxChannelRead; ++index) {
        const auto reply = D89Exchange(ip, port, request(index), kD89MuxBufferSize, timeoutMs);
        // A program the count announced that did not come leaves the list unread.
        if (!reply || (index > 0 && reply->size() <= countAt))
            return std::nullopt;
        // Reached only for index 0, since a short reply to a later program has already returned
        // above.
        if (reply->size() <= countAt)
            break;
        const int count = std::min<int>(static_cast<std::uint8_t>((*reply)[countAt]), kD89MaxChannelRead);
        if (count == 0)
            break;
        TD89PrgRecord record;
        // The size check above guarantees at least countAt + 1 bytes, so the slice is in range,
        // though it may be empty.
        ReadD89PrgTlv(QByteArrayView(*reply).sliced(countAt + 1), record);
        record.channel = std::uint32_t(channel);
        record.index = std::uint32_t(index);
        programs.push_back(std::move(record));
        if (index + 1 >= count)
            break;
    }
    return programs;
}

} // namespace

bool D89ParseInput(const QString &ip, int port, int channel, int timeoutMs)
{
    return D89Exchange(ip, port, D89MuxRequest({0x03, channel - 1}), kD89MuxBufferSize, timeoutMs).has_value();
}

std::optional<std::vector<TD89PrgRecord>> ReadD89InputChannel(const QString &ip, int port, int channel,
                                                              int timeoutMs)
{
    // The request is 47 89 04, channel, index: five bytes, hence the count at offset 5. The output
    // variant below has seven.
    return D89ReadPrograms(ip, port, channel, timeoutMs, 5,
                           [channel](int index) { return D89MuxRequest({0x04, channel - 1, index}); });
}

std::optional<std::vector<TD89PrgRecord>> ReadD89OutputChannel(const QString &ip, int port, int output, int layer,
                                                               int channel, int timeoutMs)
{
    return D89ReadPrograms(ip, port, channel, timeoutMs, 7, [=](int index) {
        return D89MuxRequest({0x05, layer, channel - 1, output, index});
    });
}

// The reply is dropped, so a caller cannot tell from this call whether the device answered.
void D89SelectProgram(const QString &ip, int port, int channel, int index, int layer)
{
    D89Exchange(ip, port, D89MuxRequest({0x07, channel - 1, index, 0x01, layer}), kD89MuxBufferSize,
                kD89MuxTimeoutMs);
}

// Byte order differs from D89SelectProgram: the layer comes first and the index last.
void D89UnselectProgram(const QString &ip, int port, int output, int layer, int channel, int index)
{
    D89Exchange(ip, port, D89MuxRequest({0x08, layer, channel - 1, output, index}), kD89MuxBufferSize,
                kD89MuxTimeoutMs);
}

bool D89ModifyProgram(const QString &ip, int port, int output, int layer, int channel, int index,
                      const TD89PrgRecord &record)
{
    // The block is built before anything is sent. True then means only that the request was handed
    // over, as its reply is ignored.
    const std::optional<QByteArray> block = WriteD89PrgTlv(record);
    if (!block)
        return false;
    D89Exchange(ip, port, D89MuxRequest({0x06, layer, channel - 1, output, index}) + *block, kD89MuxBufferSize,
                kD89MuxTimeoutMs);
    return true;
}

bool ReadD89SfnOutput(const QString &ip, int port, int output, TD89SfnOutput &sfn, int timeoutMs)
{
    const auto common = D89Exchange(ip, port, D89SfnCommonRequest(output), 1024, timeoutMs);
    // The record follows five bytes, the length of the common request.
    if (!common || common->size() < 5 + kD89SfnCommonSize)
        return false;
    TD89SfnOutput read;
    read.common = common->mid(5, kD89SfnCommonSize);
    // Site 0 is asked for even when the device has no sites, because the count arrives only in
    // site replies. The cap also bounds the index: a device count of 40 becomes 32, and the loop
    // ends at i = 31, the last slot of the array.
    for (int i = 0;; ++i) {
        const auto reply = D89Exchange(ip, port, D89SfnSiteRequest(output, i), 1024, timeoutMs);
        if (!reply)
            return false;
        const auto site = ParseD89SfnSiteReply(*reply);
        if (!site)
            return false;
        read.count = std::min(site->deviceCount, kD89MaxSfnSites);
        read.sites[size_t(i)] = site->site;
        if (i + 1 >= read.count)
            break;
    }
    sfn = read;
    return true;
}

TWriteSteps D89SfnOutputWrites(const QString &ip, int port, int output, const TD89SfnOutput &sfn, int timeoutMs)
{
    // The steps run after this function has returned, so each holds its own copy of address, port
    // and request.
    const auto answered = [ip, port, timeoutMs](const QByteArray &request) {
        return [ip, port, timeoutMs, request] { return D89Exchange(ip, port, request, 1024, timeoutMs).has_value(); };
    };
    const int name = output + 1;
    TWriteSteps steps{{QStringLiteral("SFN of output %1").arg(name), answered(D89SfnCommonWrite(output, sfn.common))}};
    const int count = std::clamp(sfn.count, 0, kD89MaxSfnSites);
    // A count of 3 makes four steps with the common record, a count of 0 still makes two.
    for (int i = 0; i < std::max(count, 1); ++i)
        steps.push_back({QStringLiteral("SFN site %1 of output %2").arg(i + 1).arg(name),
                         answered(D89SfnSiteWrite(output, i, sfn.sites[size_t(i)]))});
    return steps;
}

std::optional<std::vector<TD89PassEntry>> ReadD89PassTable(const QString &ip, int port, int timeoutMs)
{
    std::vector<TD89PassEntry> entries;
    for (std::uint32_t index = 0; index < std::uint32_t(kD89MaxPassEntries); ++index) {
        const auto reply = D89Exchange(ip, port, D89PassReadRequest(index), 131072, timeoutMs);
        if (!reply)
            return std::nullopt;
        // Offset 8 is the length of the read request; an entry needs another 8 bytes after it.
        if (reply->size() < 8 + kD89PassEntrySize)
            break;
        const auto entry = DecodeD89PassEntry(reply->mid(8, kD89PassEntrySize));
        if (!entry)
            break;
        entries.push_back(*entry);
    }
    return entries;
}

std::optional<TWritesInTurn> WriteD89PassTable(const QString &ip, int port, const std::vector<TD89PassEntry> &entries,
                                               int timeoutMs)
{
    if (entries.size() > size_t(kD89MaxPassEntries))
        return std::nullopt;
    // One more than the entries, for the clearing step.
    const int total = int(entries.size()) + 1;
    int index = 0;
    // `index` is touched only while the steps are being built; each step keeps its own number in
    // `done`. With three entries the progress calls are (0, 4) to (3, 4), each made before its
    // request goes out.
    const auto answered = [ip, port, timeoutMs, total, &index](const QByteArray &request) {
        return [ip, port, timeoutMs, request, done = index++, total] {
            StepThreadJob(done, total);
            return D89Exchange(ip, port, request, 1024, timeoutMs).has_value();
        };
    };
    // Clearing has to be the first step, or it would wipe entries already written. It is a
    // pass-through write with index 0xFFFFFFFF and no entry behind it.
    TWriteSteps steps{{QStringLiteral("clearing the table"), answered(QByteArray("\x47\x89\x0A\x01\xFF\xFF\xFF\xFF", 8))}};
    for (size_t i = 0; i < entries.size(); ++i)
        steps.push_back({QStringLiteral("entry %1").arg(i + 1), answered(D89PassWriteRequest(std::uint32_t(i), entries[i]))});
    return WriteInTurn(steps);
}

} // namespace orvik::panels
