/*
 * Handles the common part of the encoder's main block and the small exchanges beside it. The main
 * block is described by rows and a request set, while TTL, service IP and monitor data are
 * exchanged directly here. Those direct calls build a three-byte header, send it through
 * EncoderExchange and accept a reply only if EncoderReplyAnswers matches it to the request. The
 * device type is a parameter of these calls, so encoders of another type can share them.
 */
#include "panels/core/d66_blocks.h"

#include "panels/core/encoder_mul_exchange.h"

namespace orvik::panels {

namespace {

// The two enable flags are stored inverted: OnOff(0, 1) makes a ticked box 0 and a cleared one 1.
// Only bytes 416 to 434 have rows here; the layout starts from the last read block so that the
// channel records and output resolutions around them survive a write.
constexpr TFieldRow kD66CommonRows[] = {
    IpRow("ipOutput", 424).BigEndian().Caption("IP Address"),
    WholeRow("edtPort", 428, 2).Caption("Port"),
    WholeRow("scbOutput_stream", 416, 4).Caption("Output Bitrate"),
    HexRow("edtorg_network_id", 430, 2).Caption("Original Network ID(0x)"),
    HexRow("edtTrans_stream_id", 432, 2).Caption("Transport Stream ID(0x)"),
    FlagRow("chkIp_out_enable", 420, 4).OnOff(0, 1).Caption("IP Output Enable"),
    FlagRow("chkSDT_insert", 434, 1).OnOff(0, 1).Caption("SDT Insertion"),
};

QByteArray d66Header(std::uint8_t type, int command)
{
    QByteArray request("G", 1);
    request.append(char(type));
    request.append(char(command));
    return request;
}

// The reply bytes after the 3-byte header, when the reply answers the request and carries `need`.
std::optional<QByteArray> d66Payload(const QString &ip, int port, const QByteArray &request, int need, int timeoutMs)
{
    const QByteArray reply = EncoderExchange(ip, port, request, 2048, timeoutMs);
    // The length test counts the header too: a 20-byte payload needs a reply of at least 23 bytes.
    // It must pass before the slice below, which requires that range to exist; bytes beyond it are
    // dropped.
    if (!EncoderReplyAnswers(reply, request) || reply.size() < 3 + need)
        return std::nullopt;
    return reply.sliced(3, need);
}

} // namespace

const TBlockLayout kD66ParamLayout{"D66 main block", kD66BlockSize, kD66CommonRows, SetStart::LastRead};

TBlockRequests D66Requests()
{
    TBlockRequests requests;
    requests.readRequest = d66Header(kD66DeviceType, 0x01);
    requests.writeHeader = d66Header(kD66DeviceType, 0x02);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

std::optional<std::uint8_t> GetEncoderTtl(const QString &ip, int port, std::uint8_t type)
{
    const auto payload = d66Payload(ip, port, d66Header(type, 0x08), 1, kEncoderSideTimeoutMs);
    if (!payload)
        return std::nullopt;
    // Index 0 exists because the payload was requested with a length of one.
    return std::uint8_t(payload->at(0));
}

bool SetEncoderTtl(const QString &ip, int port, std::uint8_t type, std::uint8_t ttl)
{
    const QByteArray request = d66Header(type, 0x09) + QByteArray(1, char(ttl));
    return EncoderReplyAnswers(EncoderExchange(ip, port, request, 2048, kEncoderSideTimeoutMs), request);
}

std::optional<QByteArray> GetEncoderServiceIp(const QString &ip, int port, std::uint8_t type)
{
    return d66Payload(ip, port, d66Header(type, 0x62), 20, kEncoderSideTimeoutMs);
}

bool SetEncoderServiceIp(const QString &ip, int port, std::uint8_t type, const QByteArray &block)
{
    // A longer block is cut and a shorter one padded with zeros, so the request is 23 bytes
    // whatever the caller passes.
    const QByteArray request = d66Header(type, 0x63) + block.left(20).leftJustified(20, '\0');
    return EncoderReplyAnswers(EncoderExchange(ip, port, request, 2048, kEncoderSideTimeoutMs), request);
}

// Works on the whole reply including its three-byte header, which it does not compare;
// GetEncoderMonitorSample does that first. A four-byte reply still gives the program count, with a
// rate of 0.
EncoderMonitorSample EncoderMonitorFromReply(QByteArrayView reply)
{
    EncoderMonitorSample sample;
    if (reply.size() < 4)
        return sample;
    sample.programCount = std::uint8_t(reply[3]);
    const int high = reply.size() > 4 ? std::uint8_t(reply[4]) : 0;
    const int low = reply.size() > 5 ? std::uint8_t(reply[5]) : 0;
    // The count is big-endian, unlike the main block's numbers. Bytes 0x01 0xF4 make 500, and 500
    // * 188 / 125 gives 752. Multiplying before dividing keeps the precision, and the largest
    // product, 65535 * 188, fits an int.
    sample.rateKbps = (high * 256 + low) * 188 / 125;
    return sample;
}

EncoderMonitorSample GetEncoderMonitorSample(const QString &ip, int port, std::uint8_t type)
{
    const QByteArray request = d66Header(type, 0x03);
    const QByteArray reply = EncoderExchange(ip, port, request, 1024, kEncoderMonitorTimeoutMs);
    // An unanswered request gives the same zeros as a device that reports no programs and no rate,
    // so callers cannot tell the two apart.
    if (!EncoderReplyAnswers(reply, request))
        return {};
    return EncoderMonitorFromReply(reply);
}

} // namespace orvik::panels
