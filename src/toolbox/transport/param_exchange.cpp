/*
 * Gets and sets single device parameters, each with one request and one reply. Every exchange goes
 * through a short-lived ParamBuffer: Run lays down 3 to 5 header bytes and the data to set, sends
 * them and takes the reply into the same storage. Get then copies the value from the offset where
 * the header ended, which assumes that a reply carries as many leading bytes as its request
 * header. No state is kept between calls.
 */
#include "toolbox/transport/param_exchange.h"

#include "toolbox/transport/exchange.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace orvik {

namespace {

// Zeroed buffer of `capacity` bytes holding header + data; the reply replaces it.
struct ParamBuffer {
    explicit ParamBuffer(size_t capacity) : bytes(capacity, 0) {}
    std::vector<std::uint8_t> bytes;
    int length = -1;
    bool refused = false;

    // The reply length or -1; a refusal of the unit gives -1 and sets `refused`.
    int Run(const QString &ip, int port, std::initializer_list<std::uint8_t> header, ConstBytes data, int timeoutMs)
    {
        // Neither copy checks bounds, so the capacity must cover header plus data; the largest
        // request here is 5 + 20 = 25 bytes in a buffer of 1044.
        std::copy(header.begin(), header.end(), bytes.begin());
        // An empty view may hold a null pointer, which memcpy must not be given even for 0 bytes;
        // every Get comes this way.
        if (!data.empty())
            std::memcpy(bytes.data() + header.size(), data.data(), data.size());
        // The length covers only header and data, while the whole buffer is passed so that the
        // reply can be longer than the request.
        const int n = SendRequestOrRefusal(ip, port, bytes, static_cast<int>(header.size() + data.size()), timeoutMs);
        // A refusal is folded into -1 so that Supplied and CopyOut treat it as no reply; the flag
        // keeps the difference for Get.
        refused = n == kReplyRefused;
        length = refused ? -1 : n;
        return length;
    }
    // The reply supplied bytes [offset, offset + count).
    bool Supplied(size_t offset, size_t count) const { return length >= 0 && static_cast<size_t>(length) >= offset + count; }
    // Copies buffer bytes from `offset`, zeros where the reply did not reach.
    void CopyOut(size_t offset, void *out, size_t count) const
    {
        // Zeros go in first, so a reply that ends inside the value still leaves defined bytes:
        // with offset 4 and count 4, a 6-byte reply gives 2 copied bytes and 2 zeros.
        std::memset(out, 0, count);
        // The sign is tested before the cast, because -1 as size_t would pass for a huge length.
        if (length > 0 && static_cast<size_t>(length) > offset)
            std::memcpy(out, bytes.data() + offset, std::min(count, static_cast<size_t>(length) - offset));
    }
    bool Refused() const { return refused; }
    // Sends the header alone; `out` := `count` reply bytes from the header's end (zeros where the
    // reply did not reach). The reply length or -1; with Refusal::Reported a refusal gives
    // kParamRefused and leaves `out` untouched.
    enum class Refusal { Ignored, Reported };
    int Get(const QString &ip, int port, std::initializer_list<std::uint8_t> header, void *out, size_t count,
            int timeoutMs, Refusal refusal = Refusal::Ignored)
    {
        Run(ip, port, header, {}, timeoutMs);
        // This must come before CopyOut, which would zero `out`. With Refusal::Ignored a refusal
        // ends as zeros and -1.
        if (refusal == Refusal::Reported && Refused())
            return kParamRefused;
        CopyOut(header.size(), out, count);
        return length;
    }
};

constexpr size_t kByteCapacity = 1025;
constexpr size_t kDwordCapacity = 1028;
constexpr size_t kServiceIpCapacity = 1044;
constexpr int kParamTimeoutMs = 500;

// The view borrows `value` and must not outlive it; the setters pass their own parameter, which
// lives until Run has returned.
ConstBytes RawBytes(const std::uint32_t &value)
{
    return {reinterpret_cast<const std::uint8_t *>(&value), sizeof value};
}

} // namespace

// The length from Get is dropped, since a reply of 1 to 3 bytes has a positive length but no
// value; Supplied asks for at least 4 bytes.
bool GetByteParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t &out)
{
    ParamBuffer buf(kByteCapacity);
    buf.Get(ip, port, {b0, b1, b2}, &out, 1, kParamTimeoutMs);
    return buf.Supplied(3, 1);
}

// A positive result tells only that a reply came; its bytes are not examined here.
int SetByteParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t value)
{
    ParamBuffer buf(kByteCapacity);
    const std::uint8_t data[1] = {value};
    return buf.Run(ip, port, {b0, b1, b2}, data, kParamTimeoutMs);
}

// Refusal::Reported lets the caller tell a refusal (-3) from a failed exchange (-1), where `out`
// becomes 0.
int GetByteParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4, std::uint8_t &out, int timeoutMs)
{
    ParamBuffer buf(kByteCapacity);
    return buf.Get(ip, port, {b0, b1, b2, b3, b4}, &out, 1, timeoutMs, ParamBuffer::Refusal::Reported);
}

int SetByteParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t b4, std::uint8_t value)
{
    ParamBuffer buf(kByteCapacity);
    const std::uint8_t data[1] = {value};
    return buf.Run(ip, port, {b0, b1, b2, b3, b4}, data, kParamTimeoutMs);
}

// Unlike the five-byte form, a refusal is not told apart here: it gives -1 and sets `out` to 0.
int GetByteParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                  std::uint8_t &out, int timeoutMs)
{
    ParamBuffer buf(kByteCapacity);
    return buf.Get(ip, port, {b0, b1, b2, b3}, &out, 1, timeoutMs);
}

int SetDwordParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint32_t value)
{
    ParamBuffer buf(kDwordCapacity);
    return buf.Run(ip, port, {b0, b1, b2, b3}, RawBytes(value), kParamTimeoutMs);
}

// The record starts at reply byte 5, so a 15-byte reply fills 10 bytes and zeros the rest; the
// returned length is the only sign of that.
int GetBlock20Param5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     std::uint8_t b4, TBlock20 &out, int timeoutMs)
{
    ParamBuffer buf(kServiceIpCapacity);
    return buf.Get(ip, port, {b0, b1, b2, b3, b4}, out.data(), out.size(), timeoutMs, ParamBuffer::Refusal::Reported);
}

int SetBlock20Param5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                     std::uint8_t b4, const TBlock20 &block)
{
    ParamBuffer buf(kServiceIpCapacity);
    return buf.Run(ip, port, {b0, b1, b2, b3, b4}, block, kParamTimeoutMs);
}

// No byte swap takes place: reply bytes 00 00 01 F4 read as 0xF4010000 on a little-endian host
// until the caller swaps them.
bool GetDwordParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t &out)
{
    ParamBuffer buf(kDwordCapacity);
    buf.Get(ip, port, {b0, b1, b2}, &out, 4, kParamTimeoutMs);
    return buf.Supplied(3, 4);
}

int SetDwordParam(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint32_t value)
{
    ParamBuffer buf(kDwordCapacity);
    return buf.Run(ip, port, {b0, b1, b2}, RawBytes(value), kParamTimeoutMs);
}

int GetDwordParam4(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint32_t &out)
{
    return GetDwordParam4Timeout(ip, port, b0, b1, b2, b3, out, kParamTimeoutMs);
}

int GetDwordParam4Timeout(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                          std::uint8_t b3, std::uint32_t &out, int timeoutMs)
{
    ParamBuffer buf(kDwordCapacity);
    return buf.Get(ip, port, {b0, b1, b2, b3}, &out, 4, timeoutMs);
}

int GetDwordParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint32_t &out, int timeoutMs)
{
    ParamBuffer buf(kDwordCapacity);
    return buf.Get(ip, port, {b0, b1, b2, b3, b4}, &out, 4, timeoutMs, ParamBuffer::Refusal::Reported);
}

int SetDwordParam5(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3,
                   std::uint8_t b4, std::uint32_t value)
{
    ParamBuffer buf(kDwordCapacity);
    return buf.Run(ip, port, {b0, b1, b2, b3, b4}, RawBytes(value), kParamTimeoutMs);
}

// The reply must reach 3 + 20 = 23 bytes for true; a shorter one still overwrites `out`, with
// zeros at its end.
bool GetServiceIpBlock(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                       TServiceIpBlock &out)
{
    ParamBuffer buf(kServiceIpCapacity);
    buf.Get(ip, port, {b0, b1, b2}, out.data(), out.size(), kParamTimeoutMs);
    return buf.Supplied(3, out.size());
}

int SetServiceIpBlock(const QString &ip, int port, std::uint8_t b0, std::uint8_t b1, std::uint8_t b2,
                      const TServiceIpBlock &block)
{
    ParamBuffer buf(kServiceIpCapacity);
    return buf.Run(ip, port, {b0, b1, b2}, block, kParamTimeoutMs);
}

} // namespace orvik
