#pragma once

// The network side of the presence and alarm monitor: what it sends to one device and how it
// judges the answer. Plain functions; they block the calling thread for their time-outs.

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace orvik {

// Refines a stored type by probing the device where one type can stand for two kinds:
// 2 or 12 -> 0x47 0x43 0x01 (12 when echoed, else 2); 18, 81, 83 -> 0x47 0x53 0x03 (echoed: 18
// stays 18, else 83; another reply: 81). No reply, or any other type: unchanged.
int ProbeDeviceType(const QString &ip, int port, int type);

// The panel key a refined type opens: 83 (a DVB-T modulator that answered the DVB-T probe) opens
// the DVB-T modulator panel of key 18, 84 that of key 19, 85 that of key 20.
int PanelKeyForType(int type);

// The port on which the oldest encoders (type 1) answer, whatever port their node names.
inline constexpr int kOldEncoderFixedPort = 1000;

// The oldest kinds answer a heartbeat of their own instead of the status query.
struct HeartbeatKind {
    int type = 0;
    QByteArray request;
    bool ping = false;         // the ping command runs first
    bool fixedPort = false;    // heartbeat and alarm poll go to the monitor's fixed port, not the node's
    int minReplyLength = 1;
};
// Nothing for the newer kinds (and for 100).
std::optional<HeartbeatKind> FindHeartbeatKind(int type);

// The type word a newer-kind device answers, normalised for the comparison with tree type `t`.
std::uint16_t NormaliseTypeWord(int t, std::uint16_t w);

// The online-list key of a tree type: 0x52 for 16, 0x50 for 17, the type itself otherwise.
int OnlineKey(int treeType);

// One heartbeat exchange on a socket of its own (1000 ms): sends the request and receives one
// datagram of up to 512 bytes from the device's address. Returns the reply, or nothing.
std::optional<QByteArray> SendHeartbeat(const QString &ip, int port, const QByteArray &request, int timeoutMs = 1000);
// A heartbeat reply that counts: not starting 0xFF 0xFF and at least the kind's minimum length.
bool HeartbeatAlive(const HeartbeatKind &kind, const QByteArray &reply);

// The E1 adapter probe: 0x47 0x50 0x04 (3000 ms); alive when the reply is at least 4 bytes and echoes it.
bool ProbeE1Adapter(const QString &ip, int port);

// The ping command line for a device address: nothing when the text is not a dotted IPv4 address.
// The program is "ping", the arguments the address as parsed (never the raw text).
std::optional<QStringList> PingArguments(const QString &ip);
// Starts ping detached (no shell, no wait). False when the address is not IPv4 or it did not start.
bool StartPing(const QString &ip);

// The answer to the alarm poll ('G' 0x95, 100 ms, up to 20 bytes).
struct AlarmReply {
    std::uint8_t source = 0;            // byte 2: family of the device
    std::vector<std::uint16_t> codes;   // low byte first; at most the count, at most what arrived
    QByteArray raw;
};
// Decodes a reply: it must echo 0x47 0x95 and hold at least 4 bytes; nothing otherwise.
std::optional<AlarmReply> DecodeAlarmReply(const QByteArray &reply);
std::optional<AlarmReply> QueryAlarms(const QString &ip, int port);

// The report image of an alarm by the device's family byte; 0 outside 0x40..0x46.
int AlarmImageKind(std::uint8_t source);
// The alarm's message: its text, or "Unknown Error Code:0x" and four upper-case hex digits.
QString AlarmMessage(std::uint16_t code);

} // namespace orvik
