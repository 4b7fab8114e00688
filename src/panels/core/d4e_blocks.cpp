#include "panels/core/d4e_blocks.h"

#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/multi_datagram.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/transport/transmux_params.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvik::panels {

namespace {

constexpr int kD4ESettingsTimeoutMs = 3000;
constexpr int kD4EParamTimeoutMs = 200;
// Room for one channel's program information block (128 programs and their CA lists).
constexpr int kD4EProgramBlockRoom = 128 * 1024;
constexpr int kD4ERebuildRoom = 4096;
// Room for a pass-through reply: 3 echoed bytes, the count and 255 pairs.
constexpr int kD4EPassReplyRoom = 1 + 255 * 4;

std::uint32_t d4eGet32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

void d4ePut32(std::uint8_t *p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
    p[2] = std::uint8_t(v >> 16);
    p[3] = std::uint8_t(v >> 24);
}

// Sends a parameter get ('G' type 01 parameter 00) and returns the reply length (-1 without one).
int d4eParamGet(const QString &ip, int port, std::uint8_t type, std::uint8_t parameter,
                std::array<std::uint8_t, 2048> &buf)
{
    buf.fill(0);
    buf[0] = 0x47;
    buf[1] = type;
    buf[2] = 0x01;
    buf[3] = parameter;
    buf[4] = 0x00;
    return SendRequest(ip, port, buf, 5, kD4EParamTimeoutMs);
}

bool d4eReadPrograms(const QString &ip, int port, std::uint8_t type, std::uint8_t command, int channel,
                     int timeoutMs, TPrgInfoList &list, TCaList &caList)
{
    list.clear();
    caList = TCaList{};
    if (channel < 1 || channel > 255)
        return false;
    std::vector<std::uint8_t> block(kD4EProgramBlockRoom);
    const int n = command == 0x07
                      ? RequestMultiDatagram3(ip, port, type, command, std::uint8_t(channel), block, timeoutMs)
                      : RequestMultiDatagram4(ip, port, type, command, 0x00, std::uint8_t(channel), block, timeoutMs);
    if (n <= 0)
        return false;
    const QByteArrayView reply(block.data(), n);
    if (!ReadPrgTlvV4(reply, list, caList)) {
        list.clear();
        caList = TCaList{};
        return false;
    }
    return true;
}

} // namespace

TD4EInputRecord TD4EInputRecord::decode(std::span<const std::uint8_t, kSize> bytes)
{
    TD4EInputRecord r;
    r.frequency = d4eGet32(&bytes[0]);
    r.lnbFrequency = d4eGet32(&bytes[4]);
    r.symbolRate = d4eGet32(&bytes[8]);
    r.mode = bytes[12];
    r.option = bytes[13];
    r.spare = {bytes[14], bytes[15]};
    return r;
}

void TD4EInputRecord::encode(std::span<std::uint8_t, kSize> bytes) const
{
    d4ePut32(&bytes[0], frequency);
    d4ePut32(&bytes[4], lnbFrequency);
    d4ePut32(&bytes[8], symbolRate);
    bytes[12] = mode;
    bytes[13] = option;
    bytes[14] = spare[0];
    bytes[15] = spare[1];
}

TD4ESettingsBlock TD4ESettingsBlock::decode(QByteArrayView payload)
{
    TD4ESettingsBlock b;
    std::memcpy(b.raw.data(), payload.data(), size_t(std::min<qsizetype>(payload.size(), kD4ESettingsSize)));
    const std::uint8_t *p = b.raw.data();
    for (int i = 0; i < kD4EChannels; ++i) {
        b.inputType[i] = p[i];
        b.inputs[i] = TD4EInputRecord::decode(std::span<const std::uint8_t, 16>(p + 8 + 16 * i, 16));
        b.strength[i] = p[72 + 4 * i];
        b.quality[i] = p[73 + 4 * i];
        b.outputSwitch[i] = p[108 + i];
        b.tsLocked[i] = p[112 + i];
        b.overflow[i] = p[116 + i];
    }
    b.outFrequency = d4eGet32(p + 88);
    b.outSymbolRate = d4eGet32(p + 92);
    b.bandwidth = std::int32_t(d4eGet32(p + 96));
    b.attenuation = std::int16_t(p[100] | (p[101] << 8));
    b.constellation = p[102];
    b.nitInsert = p[103];
    b.lockFlags = p[104];
    b.standard = p[186];
    return b;
}

QByteArray TD4ESettingsBlock::encode() const
{
    std::array<std::uint8_t, kD4ESettingsSize> out = raw;
    std::uint8_t *p = out.data();
    for (int i = 0; i < kD4EChannels; ++i) {
        p[i] = inputType[i];
        inputs[i].encode(std::span<std::uint8_t, 16>(p + 8 + 16 * i, 16));
        p[72 + 4 * i] = strength[i];
        p[73 + 4 * i] = quality[i];
        p[108 + i] = outputSwitch[i];
        p[112 + i] = tsLocked[i];
        p[116 + i] = overflow[i];
    }
    d4ePut32(p + 88, outFrequency);
    d4ePut32(p + 92, outSymbolRate);
    d4ePut32(p + 96, std::uint32_t(bandwidth));
    p[100] = std::uint8_t(std::uint16_t(attenuation));
    p[101] = std::uint8_t(std::uint16_t(attenuation) >> 8);
    p[102] = constellation;
    p[103] = nitInsert;
    p[104] = lockFlags;
    p[186] = standard;
    return QByteArray(reinterpret_cast<const char *>(p), kD4ESettingsSize);
}

bool D4EReadSettings(const QString &ip, int port, std::uint8_t type, TD4ESettingsBlock &block)
{
    const std::uint8_t request[3] = {0x47, type, 0x03};
    std::array<std::uint8_t, kD4ESettingsSize> payload{};
    if (!QueryPayloadEcho(ip, port, request, payload, kD4ESettingsTimeoutMs))
        return false;
    block = TD4ESettingsBlock::decode(QByteArrayView(payload.data(), kD4ESettingsSize));
    return true;
}

bool D4EWriteSettings(const QString &ip, int port, std::uint8_t type, const TD4ESettingsBlock &block)
{
    const std::uint8_t header[3] = {0x47, type, 0x04};
    const QByteArray bytes = block.encode();
    return SendHeaderAndDataEcho(ip, port, header,
                                 ConstBytes(reinterpret_cast<const std::uint8_t *>(bytes.constData()),
                                            size_t(bytes.size())));
}

bool D4EReadInputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                          TPrgInfoList &list, TCaList &caList)
{
    return d4eReadPrograms(ip, port, type, 0x07, channel, timeoutMs, list, caList);
}

bool D4EReadOutputPrograms(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs,
                           TPrgInfoList &list, TCaList &caList)
{
    return d4eReadPrograms(ip, port, type, 0x09, channel, timeoutMs, list, caList);
}

void D4ERebuildOutput(const QString &ip, int port, std::uint8_t type, int channel)
{
    if (channel < 1 || channel > 255)
        return;
    std::vector<std::uint8_t> room(kD4ERebuildRoom);
    RequestMultiDatagram4(ip, port, type, 0x09, 0x01, std::uint8_t(channel), room, kD4ERebuildTimeoutMs);
}

bool D4EReadOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<std::uint8_t, kD4EOnOffSize> table)
{
    return GetParamBlock(ip, port, type, 0x01, 2, table);
}

bool D4EWriteOnOffTable(const QString &ip, int port, std::uint8_t type,
                        std::span<const std::uint8_t, kD4EOnOffSize> table)
{
    return SetParamBlock(ip, port, type, 0x02, 2, 2, table);
}

bool D4EReadPassTable(const QString &ip, int port, std::uint8_t type, int channel, TPidPairList &list)
{
    if (channel < 1 || channel > 255)
        return false;
    const std::uint8_t request[4] = {0x47, type, 0x13, std::uint8_t(channel)};
    std::array<std::uint8_t, kD4EPassReplyRoom> block{};
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, request, block, 3000, &carried) || carried < 1)
        return false;
    // Only the bytes the reply carried count: a cut reply must not read as zero pairs.
    return ParsePidPairBlock(std::span<const std::uint8_t>(block.data(), size_t(carried)), list);
}

bool D4EWritePassTable(const QString &ip, int port, std::uint8_t type, int channel, const TPidPairList &list)
{
    if (channel < 1 || channel > 255)
        return false;
    std::array<std::uint8_t, TPidPairList::kMaxEntries * 4> pairs{};
    const int n = PackPidPairBlock(pairs, list);
    if (n < 0)
        return false;
    return SetPidPassTable(ip, port, type, std::uint8_t(channel), std::span<const std::uint8_t>(pairs.data(), size_t(n)));
}

std::uint32_t D4EReadTsId(const QString &ip, int port, std::uint8_t type, bool &ok)
{
    const std::uint8_t header[5] = {0x47, type, 0x01, 0x06, 0x00};
    return GetParam32(ip, port, header, &ok);
}

bool D4EWriteTsId(const QString &ip, int port, std::uint8_t type, std::uint32_t tsId)
{
    const std::uint8_t header[9] = {0x47, type, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00};
    return SetParam32(ip, port, header, tsId) > 0;
}

std::uint32_t D4EReadOnid(const QString &ip, int port, std::uint8_t type, bool &ok)
{
    std::array<std::uint8_t, 2048> buf{};
    const int n = d4eParamGet(ip, port, type, 0x07, buf);
    ok = n >= 13;
    return ok ? d4eGet32(buf.data() + 9) : 0;
}

bool D4EWriteOnid(const QString &ip, int port, std::uint8_t type, std::uint32_t onid)
{
    const std::uint8_t header[9] = {0x47, type, 0x02, 0x07, 0x00, 0x01, 0x00, 0x04, 0x00};
    return SetParam32(ip, port, header, onid) > 0;
}

bool D4EReadSdtOn(const QString &ip, int port, std::uint8_t type, bool &ok)
{
    std::array<std::uint8_t, 2048> buf{};
    const int n = d4eParamGet(ip, port, type, 0x05, buf);
    ok = n >= 10;
    return ok && buf[9] == 1;
}

bool D4EWriteSdtOn(const QString &ip, int port, std::uint8_t type, bool on)
{
    std::array<std::uint8_t, 2048> buf{};
    const std::uint8_t request[10] = {0x47, type, 0x02, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, std::uint8_t(on ? 1 : 0)};
    std::copy(std::begin(request), std::end(request), buf.begin());
    return SendRequest(ip, port, buf, 10, kD4EParamTimeoutMs) > 0;
}

bool D4EReadPidMapping(const QString &ip, int port, std::uint8_t type, bool &ok)
{
    std::array<std::uint8_t, 2048> buf{};
    buf[0] = 0x47;
    buf[1] = type;
    buf[2] = 0x0A;
    buf[3] = 0x00;
    const int n = SendRequest(ip, port, buf, 4, kD4EParamTimeoutMs);
    ok = n > 4;
    return ok && buf[4] == 0;
}

bool D4EWritePidMapping(const QString &ip, int port, std::uint8_t type, bool remap)
{
    const std::uint8_t header[4] = {0x47, type, 0x0A, 0x01};
    return SetInvertedFlag(ip, port, header, remap) > 0;
}

} // namespace orvik::panels
