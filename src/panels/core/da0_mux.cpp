/*
 * Builds the transcoder's request bytes and decodes its pass-through replies. Requests start with
 * the three head bytes from DA0Request, and DA0ReplyAnswers later compares those bytes with a
 * reply. DecodeDA0PidPass makes that check and then hands over to DecodePidPassEntries, which
 * looks at no head byte itself, so a direct caller must have matched the reply first. The
 * functions keep no state between calls.
 */
#include "panels/core/da0_mux.h"

#include "toolbox/psi/prg_tlv.h"

#include <algorithm>

namespace orvik::panels {

QByteArray DA0Request(int command, std::initializer_list<int> bytes)
{
    QByteArray request("\x47\xA0", 2);
    request += char(command);
    for (int b : bytes)
        request += char(b);
    return request;
}

bool DA0ReplyAnswers(QByteArrayView reply, QByteArrayView request)
{
    return reply.size() >= 3 && request.size() >= 3 && reply.first(3) == request.first(3);
}

QByteArray DA0RecordRequest(const TPrgInfo &program)
{
    QByteArray entry;
    const int length = WritePrgTlvFull(program, entry);
    // The length counts 0x01, the index byte and the entry, but not the closing 0xFF bytes: an
    // entry of 300 bytes gives 302, sent as 0x01 0x2E.
    QByteArray request = DA0Request(kDA0WriteRecord, {int(program.channel & 0xFF), ((length + 2) >> 8) & 0xFF,
                                                      (length + 2) & 0xFF, 0x01, int((program.index + 1) & 0xFF)});
    request += entry.left(length);
    request += QByteArray(4, char(0xFF)); // the rest of the device's buffer, as it expects
    return request;
}

std::optional<DA0PidPassChannel> DecodePidPassEntries(QByteArrayView reply, int channel)
{
    // Five bytes with a count of zero are a valid empty list, distinct from no result.
    if (reply.size() < 5)
        return std::nullopt;
    const int announced = std::uint8_t(reply[4]);
    const int carried = int((reply.size() - 5) / kDA0PidPassWire);
    // A 17-byte reply announcing 3 entries carries (17 - 5) / 5 = 2 whole ones, so two are
    // decoded, the last two bytes are ignored and cut is set.
    const int count = std::min({announced, carried, kDA0PidPassRoom});
    DA0PidPassChannel out;
    out.cut = count < announced;
    for (int i = 0; i < count; ++i) {
        const QByteArrayView wire = reply.sliced(5 + kDA0PidPassWire * i, kDA0PidPassWire);
        PidPassEntry e;
        e.inputChannel = std::uint8_t(channel);
        e.output = std::uint8_t(wire[0]);
        // Without the unsigned casts, a byte of 0x80 or above could sign-extend and spoil the PID.
        e.inputPid = std::uint16_t(std::uint8_t(wire[1]) << 8 | std::uint8_t(wire[2]));
        e.outputPid = std::uint16_t(std::uint8_t(wire[3]) << 8 | std::uint8_t(wire[4]));
        out.entries.push_back(e);
    }
    return out;
}

QByteArray EncodePidPassEntries(const std::vector<PidPassEntry> &entries)
{
    QByteArray bytes;
    for (const PidPassEntry &e : entries) {
        bytes += char(e.output);
        bytes += char(e.inputPid >> 8);
        bytes += char(e.inputPid & 0xFF);
        bytes += char(e.outputPid >> 8);
        bytes += char(e.outputPid & 0xFF);
    }
    return bytes;
}

std::optional<DA0PidPassChannel> DecodeDA0PidPass(QByteArrayView reply, int channel)
{
    if (!DA0ReplyAnswers(reply, DA0Request(kDA0ReadPidPass, {channel, 0, 0, 0})))
        return std::nullopt;
    return DecodePidPassEntries(reply, channel);
}

QByteArray DA0PidPassRequest(int channel, const std::vector<PidPassEntry> &entries)
{
    return DA0Request(kDA0WritePidPass, {channel, int(entries.size())}) + EncodePidPassEntries(entries);
}

QString DA0OutputName(int output)
{
    switch (output) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("A,B");
    default: return {};
    }
}

QStringList DA0PidPassRow(const PidPassEntry &entry)
{
    // Upper-casing applies to the digits before the prefix is joined, so the x stays small.
    const auto hex4 = [](int v) { return QStringLiteral("0x") + QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper(); };
    return {hex4(entry.inputChannel), DA0OutputName(entry.output), hex4(entry.inputPid), hex4(entry.outputPid)};
}

} // namespace orvik::panels
