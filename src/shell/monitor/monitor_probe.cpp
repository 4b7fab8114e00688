/*
 * Builds the monitor's probe, heartbeat, ping and alarm requests and judges the replies. Type
 * probes tell two kinds of device apart by whether the reply echoes the request. For the older
 * kinds, FindHeartbeatKind supplies the request that SendHeartbeat sends and the rule by which
 * HeartbeatAlive judges the reply. Alarm polling goes through QueryAlarms to DecodeAlarmReply, and
 * the resulting source and codes can then be turned into an image number and a message.
 */
#include "shell/monitor/monitor_probe.h"

#include "toolbox/texts/alarm_texts.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/udp_socket.h"

#include <QtCore/QProcess>

#include <arpa/inet.h>

#include <array>

namespace orvik {
namespace {

// One exchange of a three-byte probe; the reply length, or -1.
int Probe3(const QString &ip, int port, std::uint8_t b1, std::uint8_t b2, std::array<std::uint8_t, 1024> &buffer)
{
    // Zeroed for each probe, so bytes left from an earlier exchange cannot pass for an echo.
    buffer.fill(0);
    const std::array<std::uint8_t, 3> request{0x47, b1, b2};
    // The kind is told by whether the reply echoes the probe: any reply of the unit answers it.
    const TLinkReply reply = ExchangeOnce(ip, port, request, buffer, 200);
    return reply ? reply.length : -1;
}

bool Echoes3(const std::array<std::uint8_t, 1024> &buffer, int length, std::uint8_t b1, std::uint8_t b2)
{
    // The length is tested first because a shorter reply does not fill all three bytes compared
    // here.
    return length >= 3 && buffer[0] == 0x47 && buffer[1] == b1 && buffer[2] == b2;
}

QByteArray Bytes(std::initializer_list<std::uint8_t> bytes)
{
    QByteArray out;
    for (std::uint8_t b : bytes)
        out.append(static_cast<char>(b));
    return out;
}

std::uint16_t Swap(std::uint16_t w)
{
    return static_cast<std::uint16_t>((w << 8) | (w >> 8));
}

} // namespace

int ProbeDeviceType(const QString &ip, int port, int type)
{
    std::array<std::uint8_t, 1024> buffer{};
    if (type == 2 || type == 12) {
        const int n = Probe3(ip, port, 0x43, 0x01, buffer);
        // Silence says nothing about the kind, so the stored type is kept; a device that is
        // switched off is not reclassified.
        if (n < 0)
            return type;
        return Echoes3(buffer, n, 0x43, 0x01) ? 12 : 2;
    }
    if (type == 18 || type == 81 || type == 83) {
        const int n = Probe3(ip, port, 0x53, 0x03, buffer);
        if (n < 0)
            return type;
        // An echo turns a stored 81 into 83 but leaves 18 alone. PanelKeyForType maps 83 to 18, so
        // both open the same panel.
        if (Echoes3(buffer, n, 0x53, 0x03))
            return type == 18 ? 18 : 83;
        return 81;
    }
    return type;
}

int PanelKeyForType(int type)
{
    switch (type) {
    case 83: return 18;
    case 84: return 19;
    case 85: return 20;
    default: return type;
    }
}

std::optional<HeartbeatKind> FindHeartbeatKind(int type)
{
    static const std::array<HeartbeatKind, 11> kinds = {{
        {1, Bytes({0x05}), false, true, 1},
        {2, Bytes({0x47, 0x10}), true, false, 1},
        {3, Bytes({0x47, 0x44, 0x03}), false, false, 1},
        {4, Bytes({0x47, 0x35}), false, false, 1},
        {5, Bytes({0x47, 0x41, 0x01}), false, false, 1},
        {6, Bytes({0x47, 0x42, 0x06}), false, false, 1},
        {8, Bytes({0x47, 0x40, 0x07}), false, false, 1},
        {9, Bytes({0x01}), false, false, 1},
        {11, Bytes({0x47, 0x10}), false, false, 1},
        {12, Bytes({0x47, 0x43, 0x10}), true, false, 6},
        {13, Bytes({0x47, 0x48, 0x10}), false, false, 1},
    }};
    // Type 15 borrows the entry at index 8, which is type 11, and changes only the type number.
    // The index depends on the order of the table, so a row inserted before it would silently give
    // type 15 another heartbeat.
    if (type == 15) {
        HeartbeatKind kind = kinds[8];
        kind.type = 15;
        return kind;
    }
    for (const HeartbeatKind &kind : kinds) {
        if (kind.type == type)
            return kind;
    }
    return std::nullopt;
}

std::uint16_t NormaliseTypeWord(int t, std::uint16_t w)
{
    switch (t) {
    case 14:
        // A word above 0xFF is taken to have its bytes in the other order: 0x4900 becomes 0x0049,
        // which is 73 and therefore matches tree type 14. A word of 73 that arrives in the right
        // order is not swapped.
        if (w > 0xFF)
            w = Swap(w);
        return w == 73 ? 14 : w;
    case 18: return w == 83 ? 18 : w;
    case 19: return w == 84 ? 19 : w;
    case 20: return w == 85 ? 20 : w;
    case 21: return w == 86 ? 21 : w;
    case 0x86:
    case 0x90:
    case 0x91:
        return w > 0xFF ? Swap(w) : w;
    default:
        return w;
    }
}

int OnlineKey(int treeType)
{
    if (treeType == 16)
        return 0x52;
    if (treeType == 17)
        return 0x50;
    return treeType;
}

std::optional<QByteArray> SendHeartbeat(const QString &ip, int port, const QByteArray &request, int timeoutMs)
{
    // Any datagram of the unit tells that it is there (the oldest kinds answer without an echo);
    // HeartbeatAlive judges what came.
    std::array<std::uint8_t, 512> buffer{};
    const TLinkReply reply = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), buffer, timeoutMs);
    if (!reply)
        return std::nullopt;
    // Copied with an explicit length, so zero bytes inside the reply are kept.
    return QByteArray(reinterpret_cast<const char *>(buffer.data()), reply.length);
}

bool HeartbeatAlive(const HeartbeatKind &kind, const QByteArray &reply)
{
    // The minimum differs by kind: type 12 needs 6 bytes, so a 5-byte reply does not count as
    // alive, while one byte is enough for the others.
    if (reply.isEmpty() || reply.size() < kind.minReplyLength)
        return false;
    return !(reply.size() >= 2 && static_cast<std::uint8_t>(reply[0]) == 0xFF
             && static_cast<std::uint8_t>(reply[1]) == 0xFF);
}

bool ProbeE1Adapter(const QString &ip, int port)
{
    std::array<std::uint8_t, 1024> buffer{};
    buffer[0] = 0x47;
    buffer[1] = 0x50;
    buffer[2] = 0x04;
    const int n = SendRequest(ip, port, buffer, 3, 3000);
    // The buffer starts out holding the request itself, so the three byte comparisons alone would
    // also hold with no reply; the length test is what proves that something arrived.
    return n >= 4 && buffer[0] == 0x47 && buffer[1] == 0x50 && buffer[2] == 0x04;
}

std::optional<QStringList> PingArguments(const QString &ip)
{
    in_addr address{};
    if (!ParseIpv4(ip, &address))
        return std::nullopt;
    // The address is written out again from its parsed form, so text such as a leading dash can
    // never reach ping as an option.
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address, text, sizeof text))
        return std::nullopt;
    // One echo request, one second to wait for its answer.
    return QStringList{QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), QStringLiteral("1"),
                       QString::fromLatin1(text)};
}

bool StartPing(const QString &ip)
{
    const auto arguments = PingArguments(ip);
    if (!arguments)
        return false;
    QProcess process;
    process.setProgram(QStringLiteral("ping"));
    process.setArguments(*arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    // True means only that ping was launched. Its output is discarded and its exit code is not
    // collected, so the result says nothing about the device.
    return process.startDetached();
}

std::optional<AlarmReply> DecodeAlarmReply(const QByteArray &reply)
{
    if (reply.size() < 4 || static_cast<std::uint8_t>(reply[0]) != 0x47
        || static_cast<std::uint8_t>(reply[1]) != 0x95)
        return std::nullopt;
    AlarmReply out;
    out.raw = reply;
    out.source = static_cast<std::uint8_t>(reply[2]);
    const int count = static_cast<std::uint8_t>(reply[3]);
    const int whole = (reply.size() - 4) / 2;
    // The count byte is not relied on alone: with a count of 3 but only 5 bytes after the header,
    // two whole codes are read and the odd byte is ignored. No more than 8 codes are taken in any
    // case.
    const int n = std::min({count, whole, 8});
    for (int i = 0; i < n; ++i) {
        const auto lo = static_cast<std::uint8_t>(reply[4 + 2 * i]);
        const auto hi = static_cast<std::uint8_t>(reply[5 + 2 * i]);
        // Bytes 0x34 0x12 give the code 0x1234.
        out.codes.push_back(static_cast<std::uint16_t>(lo | (hi << 8)));
    }
    return out;
}

std::optional<AlarmReply> QueryAlarms(const QString &ip, int port)
{
    const std::array<std::uint8_t, 2> request = {0x47, 0x95};
    // 20 bytes hold the 4-byte header and 8 two-byte codes, the same limit that DecodeAlarmReply
    // applies.
    std::array<std::uint8_t, 20> buffer{};
    const TLinkReply reply = ExchangeOnce(ip, port, request, buffer, 100, HeaderEcho(request));
    if (!reply)
        return std::nullopt;
    return DecodeAlarmReply(QByteArray(reinterpret_cast<const char *>(buffer.data()), reply.length));
}

int AlarmImageKind(std::uint8_t source)
{
    switch (source) {
    case 0x40: return 7;
    case 0x41: return 11;
    case 0x42: return 4;
    case 0x43: return 2;
    case 0x44: return 3;
    case 0x45: return 1;
    case 0x46: return 9;
    default: return 0;
    }
}

QString AlarmMessage(std::uint16_t code)
{
    if (const char *text = GetAlarmText(code))
        return QString::fromUtf8(text);
    // Only the digits are upper-cased, so the "0x" prefix stays as it is: code 0x1ab ends in
    // "0x01AB".
    return QStringLiteral("Unknown Error Code:0x") + QStringLiteral("%1").arg(code, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace orvik
