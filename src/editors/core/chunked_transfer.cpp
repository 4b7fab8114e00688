#include "editors/core/chunked_transfer.h"

#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace orvik {

namespace {

using ChunkedId = std::array<std::uint8_t, 4>;
using ChunkedBuffer = std::array<std::uint8_t, 2048>;

// Write datagrams after the start: 0x01 id data, 0x02 id.
constexpr std::uint8_t kChunkedData = 0x01;
constexpr std::uint8_t kChunkedWriteEnd = 0x02;
// Read reply whose first byte ends the transfer.
constexpr std::uint8_t kChunkedReadEnd = 0x02;
// Chunk requests of one read: the index is 16 bits.
constexpr std::uint32_t kChunkedMaxRequests = 65536;
// What a read sets aside at once for the body the device announced; more as chunks come.
constexpr size_t kChunkedReserve = 64 * 1024;

bool ChunkedSameId(const std::uint8_t *p, const ChunkedId &id)
{
    return std::equal(id.begin(), id.end(), p);
}

} // namespace

bool SendChunkedData(const QString &ip, int port, std::span<const std::uint8_t> header,
                     std::span<const std::uint8_t> data, int timeoutMs)
{
    ChunkedBuffer buf{};
    if (data.size() > kMaxChunkedBody || header.size() + 6 > buf.size())
        return false;
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        return false;
    }
    // The unit's replies name the chunk it wants and the session: {index u16, session id (4)}.
    const TReplyRule wanted{{}, 6};

    std::copy(header.begin(), header.end(), buf.begin());
    WriteBe16(buf.data() + header.size(), kChunkSize);
    WriteBe32(buf.data() + header.size() + 2, static_cast<std::uint32_t>(data.size()));
    link.Send(std::span(buf).first(header.size() + 6));
    link.SetTimeout(timeoutMs);

    ChunkedId id{};
    const size_t chunks = (data.size() + kChunkSize - 1) / kChunkSize;
    std::vector<bool> sent(chunks, false);
    size_t unsent = chunks;
    bool opened = false;
    if (link.Receive(buf, wanted)) {
        opened = true;
        size_t chunk = ReadBe16(buf.data());
        std::copy_n(buf.data() + 2, 4, id.begin());
        // Each chunk may be asked for again, but a device that never moves on must not hold us.
        size_t budget = 4 * chunks + 16;
        while (unsent > 0 && chunk < chunks && budget-- > 0) {
            const size_t offset = chunk * kChunkSize;
            const size_t length = std::min<size_t>(kChunkSize, data.size() - offset);
            buf[0] = kChunkedData;
            std::copy(id.begin(), id.end(), buf.begin() + 1);
            std::memcpy(buf.data() + 5, data.data() + offset, length);
            link.Send(std::span(buf).first(5 + length));
            if (!sent[chunk]) {
                sent[chunk] = true;
                --unsent;
                StepThreadJob(int(chunks - unsent), int(chunks));
            }
            if (!link.Receive(buf, wanted) || unsent == 0)
                break;
            const size_t next = ReadBe16(buf.data());
            if ((next != chunk && next != chunk + 1) || !ChunkedSameId(buf.data() + 2, id))
                break;
            chunk = next;
        }
    }
    buf[0] = kChunkedWriteEnd;
    std::copy(id.begin(), id.end(), buf.begin() + 1);
    link.Send(std::span(buf).first(5));
    return opened && unsent == 0;
}

int ReadChunkedReply(const QString &ip, int port, std::span<const std::uint8_t> request, TData &data, int timeoutMs,
                     bool *complete)
{
    if (complete)
        *complete = false;
    TDeviceLink link(ip, port);
    if (!link.IsOpen()) {
        NoteLinkOutcome(ip, port, LinkOutcome::NotSent);
        return 0;
    }

    ChunkedBuffer buf{};
    link.SetTimeout(timeoutMs);
    // The first reply: {flag, session id (4), body length u32}; it does not echo the request.
    if (!link.Exchange(request, buf, TReplyRule{{}, 9}))
        return 0;
    ChunkedId id;
    std::copy_n(buf.data() + 1, 4, id.begin());
    const std::uint32_t size = ReadBe32(buf.data() + 5);
    if (size > kMaxChunkedBody)
        return 0;
    // The body grows as its chunks come: a garbled first reply that announces megabytes costs
    // nothing until they do.
    std::vector<std::uint8_t> body;
    body.reserve(std::min<size_t>(size, kChunkedReserve));

    size_t missing = size;
    bool done = false;
    for (std::uint32_t index = 0; index < kChunkedMaxRequests; ++index) {
        std::uint8_t chunkRequest[6];
        WriteBe16(chunkRequest, static_cast<std::uint16_t>(index));
        std::copy(id.begin(), id.end(), chunkRequest + 2);
        const TLinkReply got = link.Exchange(chunkRequest, buf, TReplyRule{{}, 1});
        if (!got)
            break;
        const int n = got.length;
        if (buf[0] == kChunkedReadEnd) {
            done = missing == 0;
            break;
        }
        if (n < 5 || !ChunkedSameId(buf.data() + 1, id))
            break;
        const size_t take = std::min(static_cast<size_t>(n) - 5, missing);
        body.insert(body.end(), buf.begin() + 5, buf.begin() + 5 + static_cast<std::ptrdiff_t>(take));
        missing -= take;
        // Blocks of the announced size, as they come.
        StepThreadJob(int((size - missing + kChunkSize - 1) / kChunkSize), int((size + kChunkSize - 1) / kChunkSize));
    }
    if (complete)
        *complete = done;
    if (!done)
        return 0;
    data.SetSize(static_cast<int>(size));
    if (size)
        std::memcpy(data.Data(), body.data(), size);
    return static_cast<int>(size);
}

} // namespace orvik
