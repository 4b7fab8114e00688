/*
 * Ties the byte positions of three device blocks to named values. The output record is described
 * by row tables, which the two layouts hand to the generic block code, while the tuner block and
 * the monitor reply are read by plain functions at fixed offsets. The request builders fill in
 * bytes and time-outs but send nothing. No state is kept here, and tuner and input numbers count
 * from 1.
 */
#include "panels/core/d93_blocks.h"

namespace orvik::panels {

namespace {

// Tables A and B differ in control names alone, so a changed offset or width belongs in both. A
// stored rate of 38014 shows as 38.014 Mbps.
constexpr TFieldRow kD93RecordRowsA[] = {
    HexRow("edtoriginal_network_idA", 0, 4).Caption("Original Network ID"),
    DecimalRow("edtbOutput_stream_A", 4, 4, 3).Finer(FinerDigits::Drop).Caption("Output").Unit("Mbps"),
    HexRow("edtStreamId_A", 8, 2).Caption("TS ID"),
    FlagRow("chkSdtA", 10, 1),
    FlagRow("ChkNitA", 11, 1),
    IpRow("pnlout_ip_addrA", 12),
    WholeRow("edtout_portA", 16, 2),
    FlagRow("chkout_ip_enableA", 18, 1),
};

constexpr TFieldRow kD93RecordRowsB[] = {
    HexRow("edtoriginal_network_idB", 0, 4).Caption("Original Network ID"),
    DecimalRow("edtbOutput_stream_B", 4, 4, 3).Finer(FinerDigits::Drop).Caption("Output").Unit("Mbps"),
    HexRow("edtStreamId_B", 8, 2).Caption("TS ID"),
    FlagRow("chkSdtB", 10, 1),
    FlagRow("ChkNitB", 11, 1),
    IpRow("pnlout_ip_addrB", 12),
    WholeRow("edtout_portB", 16, 2),
    FlagRow("chkout_ip_enableB", 18, 1),
};

// Starts at the highest byte and shifts down to the lowest: 10 27 00 00 gives 0x2710, or 10000.
// The cast stops a byte above 0x7F from being sign-extended over the others. There is no bounds
// check, so the caller must ensure four bytes from `at`.
std::uint32_t d93U32(const QByteArray &block, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(block[at + i]);
    return v;
}

// Outside the block the answer is 0, which a caller cannot tell from a stored 0.
std::uint8_t d93Byte(const QByteArray &block, int at)
{
    return at >= 0 && at < block.size() ? std::uint8_t(block[at]) : 0;
}

} // namespace

const TBlockLayout kD93RecordLayoutA{"D93 remote parameters A", kD93RecordSize, kD93RecordRowsA, SetStart::LastRead};
const TBlockLayout kD93RecordLayoutB{"D93 remote parameters B", kD93RecordSize, kD93RecordRowsB, SetStart::LastRead};

TBlockRequests D93TunerRequests()
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x93\x01", 3);
    requests.writeHeader = QByteArray("\x47\x93\x02", 3);
    requests.readTimeoutMs = 1000;
    requests.writeTimeoutMs = 3000;
    requests.writeReply = WriteReply::EchoHeader;
    return requests;
}

D93InputFrame D93FrameOfKind(std::uint8_t kind)
{
    switch (kind) {
    case 0: return D93InputFrame::Asi;
    case 2: return D93InputFrame::Dvbc;
    case 3:
    case 4: return D93InputFrame::Dvbs;
    case 5:
    case 6: return D93InputFrame::Dvbt;
    default: return D93InputFrame::None;
    }
}

std::uint8_t D93InputKind(const QByteArray &block, int tuner)
{
    return d93Byte(block, 104 + tuner - 1);
}

bool D93InputLocked(const QByteArray &block, int input)
{
    return d93Byte(block, 96 + input - 1) == 1;
}

// Tuner 3 has its strength at 118 + 4 x 2 = 126 and its quality at 127.
std::uint8_t D93SignalStrength(const QByteArray &block, int tuner)
{
    return d93Byte(block, 118 + 4 * (tuner - 1));
}

std::uint8_t D93SignalQuality(const QByteArray &block, int tuner)
{
    return d93Byte(block, 119 + 4 * (tuner - 1));
}

TTunerInputParams D93TunerParams(const QByteArray &block, int tuner)
{
    if (block.size() < kD93TunerBlockSize || tuner < 1 || tuner > kD93Tuners)
        return {};
    return TunerInputRecordAt(block, kTunerInputRecordSize * (tuner - 1));
}

// Uses the same bounds as D93TunerParams, but a short block or a bad tuner number leaves the block
// unchanged without any signal.
void D93PutTunerParams(QByteArray &block, int tuner, const TTunerInputParams &params)
{
    if (block.size() < kD93TunerBlockSize || tuner < 1 || tuner > kD93Tuners)
        return;
    PutTunerInputRecordAt(block, kTunerInputRecordSize * (tuner - 1), params);
}

TBlockRequests D93RecordRequests(int output)
{
    TBlockRequests requests;
    requests.readRequest = QByteArray("\x47\x93\x0A", 3) + char(output);
    requests.writeHeader = QByteArray("\x47\x93\x0B", 3) + char(output);
    requests.readTimeoutMs = 9000;
    requests.writeTimeoutMs = 9000;
    requests.writeReply = WriteReply::None;
    requests.checkEcho = false;
    return requests;
}

TD93Monitor D93DecodeMonitor(QByteArrayView reply)
{
    TD93Monitor m;
    // Three echoed bytes, two 4-byte rates and two 1-byte counts make 13; this check is what
    // permits the unchecked reads below.
    if (reply.size() < 3 + 10)
        return m;
    const QByteArray bytes = reply.toByteArray();
    m.rateA = d93U32(bytes, 3);
    m.rateB = d93U32(bytes, 7);
    m.programsA = std::uint8_t(bytes[11]);
    m.programsB = std::uint8_t(bytes[12]);
    return m;
}

std::optional<QByteArray> D93NitDatagram(int output, QByteArrayView packets, QString *refusal)
{
    // 4 head bytes, 2 length bytes and 3 closing zeros leave 2039 bytes for packets.
    const qsizetype size = 4 + 2 + packets.size() + 3;
    if (size > kD93NitMaxDatagram) {
        if (refusal)
            *refusal = QStringLiteral("The NIT takes %1 bytes; the device takes at most %2 in one datagram.")
                           .arg(size)
                           .arg(kD93NitMaxDatagram);
        return std::nullopt;
    }
    QByteArray out("\x47\x93\x04", 3);
    out.append(char(output));
    // Low byte first, counting the packets alone: 1880 bytes go out as 58 07.
    out.append(char(packets.size() & 0xFF)).append(char((packets.size() >> 8) & 0xFF));
    out.append(packets.data(), packets.size());
    out.append(QByteArray(3, '\0'));
    return out;
}

} // namespace orvik::panels
