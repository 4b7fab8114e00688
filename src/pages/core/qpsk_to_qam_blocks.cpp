/*
 * Talks to the QPSK-to-QAM adapter and decodes its replies. Parameters are read as one raw block,
 * changed in place through field rows and sent back under a write header. A program list is first
 * gathered by ReadQpskToQamList, whose assembled bytes then suit ParseQpskToQamPrograms.
 * CheckQpskToQamRange tests edit texts on its own and touches no block.
 */
#include "pages/core/qpsk_to_qam_blocks.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>

namespace orvik::pages {

namespace {

namespace QamF = QpskToQamField;
const std::array kQpskToQamRows{QamF::OutputFrequency, QamF::QamSymbolRate, QamF::TunerFrequency,
                                QamF::TunerSymbolRate, QamF::Attenuation,   QamF::QamMode,
                                QamF::FreqReverse,     QamF::InputMode};

std::uint16_t qamLe16(const char *at)
{
    // The casts to unsigned keep a byte of 0x80 or more from being sign-extended over the other:
    // 0x34 0x92 gives 0x9234.
    return std::uint16_t(std::uint8_t(at[0]) | (std::uint8_t(at[1]) << 8));
}

bool qamSendOnly(const QString &ip, int port, const QByteArray &datagram)
{
    return SendDatagram(ip, port, datagram);
}

} // namespace

const TBlockLayout kQpskToQamParamsLayout{"QpskToQamParams", kQpskToQamParamsSize, kQpskToQamRows,
                                          SetStart::LastRead};

std::int64_t QpskToQamParams::get(const TFieldRow &row) const
{
    return ReadFieldValue(bytes, row);
}

void QpskToQamParams::set(const TFieldRow &row, std::int64_t value)
{
    WriteFieldValue(bytes, row, value);
}

std::vector<QpskToQamProgram> ParseQpskToQamPrograms(const QByteArray &assembled)
{
    std::vector<QpskToQamProgram> programs;
    // Whole records only: 100 bytes hold two records, and the last 8 bytes are left out.
    const int count = std::min<int>(int(assembled.size() / kQpskToQamRecordSize), kQpskToQamMaxPrograms);
    for (int j = 0; j < count; ++j) {
        const char *record = assembled.constData() + j * kQpskToQamRecordSize;
        QpskToQamProgram program;
        program.number = qamLe16(record);
        program.pcrPid = qamLe16(record + 2);
        program.pmtPid = qamLe16(record + 4);
        for (int s = 0; s < 8; ++s) {
            const auto type = std::uint8_t(record[6 + s]);
            // Type 0 ends the streams, except in the first slot, which is kept whatever its type.
            if (s > 0 && type == 0)
                break;
            // Types lie at 6 to 13 and their PIDs at 14 to 29, two bytes each. The mask drops the
            // top three bits: 0xE101 becomes PID 0x0101.
            program.streams.emplace_back(type, std::uint16_t(qamLe16(record + 14 + 2 * s) & 0x1FFF));
        }
        program.name = QByteArray(record + 30, 15);
        programs.push_back(program);
    }
    return programs;
}

// Bounds are scaled integers: 4800 at scale 2 is 48 MHz, and 6952 at scale 3 is 6.952.
const std::array<QpskToQamRange, 5> kQpskToQamRanges{{
    {"Edit83", 950, 2150, 0, "Input Value Outof Range Min=950 Max=2150MHz"},
    {"Edit84", 1000, 45000, 0, "Input Value Outof Range Min=1 Max=45"},
    {"Edit85", 4800, 87000, 2, "Input Value Outof Range Min=48 Max=870"},
    {"Edit86", 0, 6952, 3, "Input Value Outof Range Min=0 Max=6.952"},
    {"Edit87", 0, 160, 1, "Input Value Outof Range Min=0,Max=16"},
}};

std::optional<QString> CheckQpskToQamRange(const QpskToQamRange &range, const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Digits finer than the scale still count: 6.9521 is past 6.952.
    const std::int64_t fine = DecimalToUnits(text, range.scale + 3, FinerDigits::Drop);
    // The text is read with three more decimals than the scale, so the bounds are multiplied by
    // 1000 to match: 6.9521 becomes 6952100, above 6952000.
    if (fine < range.minimum * 1000 || fine > range.maximum * 1000)
        return QString::fromLatin1(range.message);
    return std::nullopt;
}

QpskToQamListResult ReadQpskToQamList(const QString &ip, int port, std::uint8_t command, int timeoutMs)
{
    QpskToQamListResult result;
    TDeviceLink link(ip, port);
    const std::array<std::uint8_t, 3> request{0x47, 0x42, command};
    link.SetTimeout(timeoutMs);
    if (!link.Send(request))
        return result;
    std::array<std::uint8_t, kQpskToQamDatagramSize> buffer{};
    // Every datagram of the list echoes the request; the list is noted once, whole or not.
    const TReplyRule rule = HeaderEcho(request);
    // Stands for the first datagram only, until its byte 5 gives the real count.
    int expected = 1;
    for (int received = 0; received < expected; ++received) {
        const TLinkReply got = link.ReceivePart(buffer, rule);
        if (!got) {
            // A failure after the first datagram is noted as a cut list, unless it was cancelled.
            // The parts gathered so far are dropped, so a caller never gets half a list.
            const bool cut = received > 0 && got.outcome != LinkOutcome::Cancelled;
            NoteLinkOutcome(ip, port, cut ? LinkOutcome::Cut : got.outcome);
            result.status = -1;
            result.assembled.clear();
            return result;
        }
        const int n = got.length;
        if (received == 0) {
            // A datagram too short to hold byte 5 is treated like a count of 0, an empty list and
            // not an error.
            expected = n > 5 ? buffer[5] : 0;
            if (expected == 0) {
                NoteLinkOutcome(ip, port, LinkOutcome::Answered);
                result.status = n;
                result.empty = true;
                return result;
            }
        }
        if (n > 6)
            result.assembled.append(reinterpret_cast<const char *>(buffer.data()) + 6, n - 6);
        result.status = n;
    }
    NoteLinkOutcome(ip, port, LinkOutcome::Answered);
    return result;
}

std::optional<QpskToQamParams> ReadQpskToQamParamBlock(const QString &ip, int port)
{
    const std::array<std::uint8_t, 3> request{0x47, 0x42, kQpskToQamReadParams};
    QpskToQamParams params;
    // The reply lands directly in the block, header included, which is why the field offsets start
    // at 3.
    if (SendRequestEx(ip, port, request, params.bytes, kQpskToQamParamsTimeoutMs) != kQpskToQamParamsSize)
        return std::nullopt;
    return params;
}

std::optional<std::array<std::uint8_t, kQpskToQamSelectionSize>> ReadQpskToQamSelectionBytes(const QString &ip,
                                                                                            int port)
{
    const std::array<std::uint8_t, 3> request{0x47, 0x42, kQpskToQamReadSelection};
    // The buffer is larger than needed; 35 bytes, the header and the selection, are enough.
    std::array<std::uint8_t, 103> reply{};
    if (SendRequestEx(ip, port, request, reply, kQpskToQamSelectionTimeoutMs) < 3 + kQpskToQamSelectionSize)
        return std::nullopt;
    std::array<std::uint8_t, kQpskToQamSelectionSize> selection{};
    std::copy_n(reply.begin() + 3, kQpskToQamSelectionSize, selection.begin());
    return selection;
}

bool SendQpskToQamParams(const QString &ip, int port, const QpskToQamParams &params)
{
    QByteArray datagram(reinterpret_cast<const char *>(params.bytes.data()), kQpskToQamParamsSize);
    // The header is written into the copy, so the caller's block keeps the bytes it was read with.
    datagram[0] = 0x47;
    datagram[1] = 0x42;
    datagram[2] = char(kQpskToQamWriteParams);
    return qamSendOnly(ip, port, datagram);
}

bool SendQpskToQamSelection(const QString &ip, int port,
                            const std::array<std::uint8_t, kQpskToQamSelectionSize> &selection)
{
    QByteArray datagram("\x47\x42\x08", 3);
    datagram.append(reinterpret_cast<const char *>(selection.data()), kQpskToQamSelectionSize);
    return qamSendOnly(ip, port, datagram);
}

} // namespace orvik::pages
