/*
 * Carries the transmux panels' traffic: block layouts for the settings and the tuner records, and
 * functions that each make one exchange with the device. No state is kept between calls; address,
 * port and device type are passed in. The reads tell a failed exchange from a real value by a
 * bool, either returned or passed as ok. Channel numbers start at 1 and are refused outside 1 to
 * 255, because they travel as one byte.
 */
#include "panels/core/d4e_blocks.h"

#include "toolbox/psi/prg_table_take.h"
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
constexpr int kD4EMonitorTimeoutMs = 100;
// Room for one channel's program information block (128 programs and their CA lists).
constexpr int kD4EProgramBlockRoom = 128 * 1024;
constexpr int kD4ERebuildRoom = 4096;
// Room for a pass-through reply: 3 echoed bytes, the count and 255 pairs.
constexpr int kD4EPassReplyRoom = 1 + 255 * 4;

// Builds the value from the low byte up, so the result does not depend on the host's byte order.
std::uint32_t d4eGet32(const std::uint8_t *p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

// Sends a parameter get ('G' type 01 parameter 00) and returns the reply length (-1 without one).
int d4eParamGet(const QString &ip, int port, std::uint8_t type, std::uint8_t parameter,
                std::array<std::uint8_t, 2048> &buf)
{
    // One buffer carries the request out and the reply back, so its contents on entry are lost.
    buf.fill(0);
    buf[0] = 0x47;
    buf[1] = type;
    buf[2] = 0x01;
    buf[3] = parameter;
    buf[4] = 0x00;
    return SendRequest(ip, port, buf, 5, kD4EParamTimeoutMs);
}

// Shared by the input (0x07) and output (0x09) reads. The block is first gathered from its
// datagrams and then parsed in one go, so a failed transfer ends before either list is touched.
bool d4eReadPrograms(const QString &ip, int port, std::uint8_t type, std::uint8_t command, int channel,
                     int timeoutMs, TPrgInfoList &list, TCaList &caList)
{
    if (channel < 1 || channel > 255)
        return false;
    std::vector<std::uint8_t> block(kD4EProgramBlockRoom);
    // The 0x09 request takes an extra byte, 0x00 for a read; D4ERebuildOutput sends 0x01 in the
    // same place.
    const int n = command == 0x07
                      ? RequestMultiDatagram3(ip, port, type, command, std::uint8_t(channel), block, timeoutMs)
                      : RequestMultiDatagram4(ip, port, type, command, 0x00, std::uint8_t(channel), block, timeoutMs);
    if (n <= 0)
        return false;
    const QByteArrayView reply(block.data(), n);
    return TakeWholePrgTable(reply, PrgTableForm::TlvV4, list, &caList) == PrgTableFault::None;
}

} // namespace

namespace {

constexpr TTextValue kD4EInputTypeRows[] = {{"ASI", 0}, {"IP", 1}, {"DVB-C", 2}, {"DVB-S", 3}, {"DVB-S2", 4},
                                            {"DVB-T", 5}};
constexpr TTextValue kD4EQamRows[] = {{"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
constexpr TTextValue kD4EJ83aRows[] = {{"16QAM", 0}, {"32QAM", 1}, {"64QAM", 2}, {"128QAM", 3}, {"256QAM", 4}};
constexpr TTextValue kD4EJ83bRows[] = {{"64QAM", 0}, {"256QAM", 1}};
constexpr TTextValue kD4EStandardRows[] = {{"J.83A(DVB-C)", 0}, {"J.83B", 1}};
// The stored value, not the position in the list, is what travels: 8MHz comes second but has value
// 0.
constexpr TTextValue kD4EBandwidthRows[] = {{"6MHz", 1}, {"8MHz", 0}};
constexpr TTextValue kD4EPolarisationRows[] = {{"Vertical(13V)", 0}, {"Horizontal(18V)", 1}};
constexpr TTextValue kD4EToneRows[] = {{"OFF", 0}, {"ON", 1}};
constexpr TTextValue kD4EDvbtBandwidthRows[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};
constexpr TTextValue kD4ETransModeRows[] = {{"2K", 0}, {"8K", 1}};

// Frequency is stored in 10 kHz steps, so 474.25 MHz goes out as 47425 in bytes 88 to 91.
constexpr TFieldRow kD4EQamFieldRows[] = {
    ChoiceRow("cbsrc_interface", 0, 1, kD4EInputTypeRows).ReadOnly().NoneWhenAbsent(),
    DecimalRow("edtFreq", 88, 4, 2).Limits({48, 870, 0.25}),
    DecimalRow("edtSymbol_rate", 92, 4, 3).Limits({0, 7, 0.001}),
    ChoiceRow("cbbandwith", 96, 4, kD4EBandwidthRows).Signed().NoneWhenAbsent(),
    DecimalRow("edtin_attenuation", 100, 2, 1).Signed(),
    FlagRow("chkEnableInsertNIT", 103, 1),
    FlagRow("chk_output_switch_1", 108, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_2", 109, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_3", 110, 1).OnlyOnValue(),
    FlagRow("chk_output_switch_4", 111, 1).OnlyOnValue(),
    ChoiceRow("cbStandard", 186, 1, kD4EStandardRows).NoneWhenAbsent(),
};

constexpr TFieldRow kD4EDvbcRows[] = {
    DecimalRow("edtdvbcFreq", 0, 4, 2),
    WholeRow("edtdvbcSymbolRate", 8, 4),
    ChoiceRow("cbdvbcConstellation", 12, 1, kD4EQamRows).NoneWhenAbsent(),
};

// Offsets count from the start of the channel's record: for channel 3 that is 8 + 16 x 2 = 40, so
// its tone is byte 53 of the settings block.
constexpr TFieldRow kD4EDvbsRows[] = {
    WholeRow("edtdvbsSatFreq", 0, 4),
    WholeRow("edtdvbsLNBFreq", 4, 4),
    WholeRow("edtdvbsSymbolRate", 8, 4),
    ChoiceRow("cbdvbsVolLNB", 12, 1, kD4EPolarisationRows).NoneWhenAbsent(),
    ChoiceRow("cbdvbs22KHz", 13, 1, kD4EToneRows).NoneWhenAbsent(),
};

// Frequency keeps three decimals here and two in the DVB-C record, so 474 MHz is 474000 here but
// 47400 there. The same four bytes must be read with the layout of the input type in use.
constexpr TFieldRow kD4EDvbtRows[] = {
    DecimalRow("edtdvbtFreq", 0, 4, 3),
    ChoiceRow("cbdvbtBandwidth", 12, 1, kD4EDvbtBandwidthRows).NoneWhenAbsent(),
    ChoiceRow("cbdvbtTransMode", 13, 1, kD4ETransModeRows).NoneWhenAbsent(),
};

} // namespace

const TBlockLayout kD4EQamLayout{"transmux settings", kD4ESettingsSize, kD4EQamFieldRows, SetStart::LastRead};
const TBlockLayout kD4EDvbcLayout{"transmux DVB-C input", kD4EInputRecordSize, kD4EDvbcRows, SetStart::LastRead};
const TBlockLayout kD4EDvbsLayout{"transmux DVB-S input", kD4EInputRecordSize, kD4EDvbsRows, SetStart::LastRead};
const TBlockLayout kD4EDvbtLayout{"transmux DVB-T input", kD4EInputRecordSize, kD4EDvbtRows, SetStart::LastRead};
const TextValueTable kD4EQamChoices{kD4EQamRows};
const TextValueTable kD4EJ83aChoices{kD4EJ83aRows};
const TextValueTable kD4EJ83bChoices{kD4EJ83bRows};

TBlockRequests D4ESettingsRequests(std::uint8_t type)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47", 1) + char(type) + char(0x03);
    requests.writeHeader = QByteArray("\x47", 1) + char(type) + char(0x04);
    requests.readTimeoutMs = kD4ESettingsTimeoutMs;
    requests.writeTimeoutMs = kD4ESettingsTimeoutMs;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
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

void D4ERebuildOutput(const QString &ip, int port, std::uint8_t type, int channel, int timeoutMs)
{
    if (channel < 1 || channel > 255)
        return;
    // The reply needs room even though nothing reads it. No result comes back, so a caller that
    // needs the new output reads it with D4EReadOutputPrograms.
    std::vector<std::uint8_t> room(kD4ERebuildRoom);
    RequestMultiDatagram4(ip, port, type, 0x09, 0x01, std::uint8_t(channel), room, timeoutMs);
}

bool D4EReadOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<std::uint8_t> table)
{
    return GetParamBlock(ip, port, type, 0x01, 2, table);
}

bool D4EWriteOnOffTable(const QString &ip, int port, std::uint8_t type, std::span<const std::uint8_t> table)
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
    // A negative length must stop here: converted to size_t it would ask for a huge span. Zero is
    // a valid result, an empty list.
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
    // The 04 00 at the end matches the four-byte value that follows; the one-byte SDT write has 01
    // 00 there.
    const std::uint8_t header[9] = {0x47, type, 0x02, 0x06, 0x00, 0x01, 0x00, 0x04, 0x00};
    return SetParam32(ip, port, header, tsId) > 0;
}

std::uint32_t D4EReadOnid(const QString &ip, int port, std::uint8_t type, bool &ok)
{
    std::array<std::uint8_t, 2048> buf{};
    const int n = d4eParamGet(ip, port, type, 0x07, buf);
    // Nine bytes come before the value, so a whole reply has at least 9 + 4 = 13.
    ok = n >= 13;
    return ok ? d4eGet32(buf.data() + 9) : 0;
}

bool D4EWriteOnid(const QString &ip, int port, std::uint8_t type, std::uint32_t onid)
{
    const std::uint8_t header[9] = {0x47, type, 0x02, 0x07, 0x00, 0x01, 0x00, 0x04, 0x00};
    return SetParam32(ip, port, header, onid) > 0;
}

bool D4EReadSdtOn(const QString &ip, int port, std::uint8_t type, bool &ok, std::uint8_t *byte)
{
    std::array<std::uint8_t, 2048> buf{};
    const int n = d4eParamGet(ip, port, type, 0x05, buf);
    // The value is one byte here, so 9 + 1 = 10 bytes are enough. On a shorter reply the result is
    // false and byte is left alone, so only ok separates a failed read from a switch that is off.
    ok = n >= 10;
    if (ok && byte)
        *byte = buf[9];
    return ok && buf[9] == 1;
}

bool D4EWriteSdtOn(const QString &ip, int port, std::uint8_t type, bool on)
{
    return D4EWriteSdtByte(ip, port, type, on ? 1 : 0);
}

bool D4EWriteSdtByte(const QString &ip, int port, std::uint8_t type, std::uint8_t value)
{
    std::array<std::uint8_t, 2048> buf{};
    const std::uint8_t request[10] = {0x47, type, 0x02, 0x05, 0x00, 0x01, 0x00, 0x01, 0x00, value};
    std::copy(std::begin(request), std::end(request), buf.begin());
    return SendRequest(ip, port, buf, 10, kD4EParamTimeoutMs) > 0;
}

bool D4EReadPidMapping(const QString &ip, int port, std::uint8_t type, bool &ok, std::uint8_t *byte)
{
    std::array<std::uint8_t, 2048> buf{};
    buf[0] = 0x47;
    buf[1] = type;
    buf[2] = 0x0A;
    buf[3] = 0x00;
    const int n = SendRequest(ip, port, buf, 4, kD4EParamTimeoutMs);
    // The value sits at index 4, directly after four bytes, without the nine-byte lead of the
    // parameter replies.
    ok = n > 4;
    if (ok && byte)
        *byte = buf[4];
    return ok && buf[4] == 0;
}

bool D4EWritePidMapping(const QString &ip, int port, std::uint8_t type, bool remap)
{
    const std::uint8_t header[4] = {0x47, type, 0x0A, 0x01};
    return SetInvertedFlag(ip, port, header, remap) > 0;
}

bool D4EWritePidMappingByte(const QString &ip, int port, std::uint8_t type, std::uint8_t value)
{
    std::array<std::uint8_t, 2048> buf{};
    const std::uint8_t request[5] = {0x47, type, 0x0A, 0x01, value};
    std::copy(std::begin(request), std::end(request), buf.begin());
    return SendRequest(ip, port, buf, 5, 200) > 0;
}

bool D4EReadMonitor(const QString &ip, int port, std::uint8_t type, int &programCount, std::uint32_t &rate)
{
    // Both results are cleared before the request so that a failure cannot leave an earlier
    // reading in place.
    programCount = 0;
    rate = 0;
    const std::uint8_t request[3] = {0x47, type, 0x10};
    std::array<std::uint8_t, 5> payload{};
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, request, payload, kD4EMonitorTimeoutMs, &carried) || carried < 5)
        return false;
    // Byte 0 is the count and bytes 1 to 4 the rate: 05 10 27 00 00 gives 5 programs and a rate of
    // 10000.
    programCount = payload[0];
    rate = d4eGet32(payload.data() + 1);
    return true;
}

int D4EDeviceVariant(const TDevStatusReply &status)
{
    // Any one of the three being set selects word30, even when word30 itself is 0; the result is
    // then 0 and hardwareVariant is not consulted.
    if (status.subtype != 0 || status.word28 != 0 || status.word30 != 0)
        return status.word30;
    // Only the low 9 bits count: 0x0202 gives 2.
    return status.hardwareVariant & 0x1FF;
}

} // namespace orvik::panels
