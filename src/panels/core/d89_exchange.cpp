#include "panels/core/d89_exchange.h"

#include "toolbox/transport/exchange.h"

#include <algorithm>

namespace orvik::panels {

namespace {

// Sends the request and returns the reply; nothing without one.
std::optional<QByteArray> D89Exchange(const QString &ip, int port, const QByteArray &request, int bufferSize,
                                      int timeoutMs)
{
    QByteArray buffer(std::max<qsizetype>(bufferSize, request.size()), '\0');
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(ip, port,
                                   MutableBytes(reinterpret_cast<std::uint8_t *>(buffer.data()), size_t(buffer.size())),
                                   int(request.size()), timeoutMs);
    if (length < 0)
        return std::nullopt;
    return buffer.left(length);
}

} // namespace

bool ReadD89SfnOutput(const QString &ip, int port, int output, TD89SfnOutput &sfn, int timeoutMs)
{
    const auto common = D89Exchange(ip, port, D89SfnCommonRequest(output), 1024, timeoutMs);
    if (!common || common->size() < 5 + kD89SfnCommonSize)
        return false;
    TD89SfnOutput read;
    read.common = common->mid(5, kD89SfnCommonSize);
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

void WriteD89SfnOutput(const QString &ip, int port, int output, const TD89SfnOutput &sfn, int timeoutMs)
{
    D89Exchange(ip, port, D89SfnCommonWrite(output, sfn.common), 1024, timeoutMs);
    const int count = std::clamp(sfn.count, 0, kD89MaxSfnSites);
    for (int i = 0; i < std::max(count, 1); ++i)
        D89Exchange(ip, port, D89SfnSiteWrite(output, i, sfn.sites[size_t(i)]), 1024, timeoutMs);
}

std::optional<std::vector<TD89PassEntry>> ReadD89PassTable(const QString &ip, int port, int timeoutMs)
{
    std::vector<TD89PassEntry> entries;
    for (std::uint32_t index = 0; index < std::uint32_t(kD89MaxPassEntries); ++index) {
        const auto reply = D89Exchange(ip, port, D89PassReadRequest(index), 131072, timeoutMs);
        if (!reply)
            return index == 0 ? std::nullopt : std::optional(entries);
        if (reply->size() < 8 + kD89PassEntrySize)
            break;
        const auto entry = DecodeD89PassEntry(reply->mid(8, kD89PassEntrySize));
        if (!entry)
            break;
        entries.push_back(*entry);
    }
    return entries;
}

bool WriteD89PassTable(const QString &ip, int port, const std::vector<TD89PassEntry> &entries, int timeoutMs)
{
    if (entries.size() > size_t(kD89MaxPassEntries))
        return false;
    D89Exchange(ip, port, QByteArray("\x47\x89\x0A\x01\xFF\xFF\xFF\xFF", 8), 1024, timeoutMs);
    for (size_t i = 0; i < entries.size(); ++i)
        D89Exchange(ip, port, D89PassWriteRequest(std::uint32_t(i), entries[i]), 1024, timeoutMs);
    return true;
}

} // namespace orvik::panels
