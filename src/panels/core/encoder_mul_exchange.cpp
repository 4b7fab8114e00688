/*
 * Builds the program-selection requests of the encoders, runs an exchange with the device and
 * recognises replies. The request builders share one header helper, so a request starts with 'G',
 * the type byte and a command byte from the given command set, followed by its arguments. A caller
 * passes the finished bytes to EncoderExchange and tests the answer by its leading bytes; the
 * on/off table is cut from a reply after the same test. No state is kept between calls.
 */
#include "panels/core/encoder_mul_exchange.h"

#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"

#include <vector>

namespace orvik::panels {

namespace {

// Each tail value is narrowed to its low byte, so wider numbers must be split or masked by the
// caller.
QByteArray encMulHeader(std::uint8_t type, std::initializer_list<int> tail)
{
    QByteArray bytes;
    bytes.append('G');
    bytes.append(char(type));
    for (int b : tail)
        bytes.append(char(b));
    return bytes;
}

} // namespace

QByteArray EncoderMulNotifyRequest(std::uint8_t type, std::uint8_t ch, const EncoderMulCommands &commands)
{
    // The closing 0x01 is the sole difference from the output table request; a three-byte prefix
    // test cannot tell their replies apart.
    return encMulHeader(type, {commands.outputTable, ch, 0x01});
}

QByteArray EncoderMulInputTableRequest(std::uint8_t type, std::uint8_t ch, const EncoderMulCommands &commands)
{
    return encMulHeader(type, {commands.inputTable, ch});
}

QByteArray EncoderMulOutputTableRequest(std::uint8_t type, std::uint8_t ch, const EncoderMulCommands &commands)
{
    return encMulHeader(type, {commands.outputTable, ch, 0x00});
}

QByteArray EncoderMulOnOffReadRequest(std::uint8_t type, const EncoderMulCommands &commands)
{
    return encMulHeader(type, {commands.onOffRead, 0x02, 0x00});
}

QByteArray EncoderMulOnOffWriteRequest(std::uint8_t type, QByteArrayView table, const EncoderMulCommands &commands)
{
    // Two leading bytes and seven tail bytes make the nine-byte header that kEncoderMulOnOffHeader
    // counts.
    return encMulHeader(type, {commands.onOffWrite, 0x02, 0x00, 0x01, 0x00, 0xA0, 0x00}) + table.toByteArray();
}

QByteArray EncoderMulRecordRequest(std::uint8_t type, const TPrgInfo &program, const EncoderMulCommands &commands)
{
    QByteArray entry;
    // The entry is written first because the header carries its length. The added 2 equals the
    // zero and index bytes before the entry; the closing 0xFF bytes are not counted. A length of
    // 300 gives 302, sent as 0x01 0x2E.
    const int length = WritePrgTlv(program, entry);
    QByteArray request = encMulHeader(type, {commands.record, int(program.channel & 0xFF), ((length + 2) >> 8) & 0xFF,
                                             (length + 2) & 0xFF, 0x00, int((program.index + 1) & 0xFF)});
    request += entry;
    request += QByteArray(4, char(0xFF));
    return request;
}

std::optional<QByteArray> EncoderMulOnOffTable(QByteArrayView reply, std::uint8_t type,
                                               const EncoderMulCommands &commands)
{
    // A reply of exactly nine bytes has no table and is refused, so the slice below is never
    // empty.
    if (!EncoderReplyAnswers(reply, EncoderMulOnOffReadRequest(type, commands)) || reply.size() <= kEncoderMulOnOffHeader)
        return std::nullopt;
    return reply.sliced(kEncoderMulOnOffHeader).toByteArray();
}

bool EncoderReplyAnswers(QByteArrayView reply, QByteArrayView request, int prefix)
{
    // A request shorter than the prefix lowers the number of bytes compared; the size test must
    // come first because first(n) needs n bytes.
    const qsizetype n = qMin<qsizetype>(prefix, request.size());
    return reply.size() >= n && reply.first(n) == request.first(n);
}

QByteArray EncoderExchange(const QString &ip, int port, const QByteArray &request, int capacity, int timeoutMs)
{
    // At least one byte is allocated, so a zero or negative capacity cannot become a huge unsigned
    // size.
    std::vector<std::uint8_t> reply(std::size_t(qMax(1, capacity)));
    const int length = SendRequestEx(
        ip, port, ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())),
        MutableBytes(reply), timeoutMs);
    if (length <= 0)
        return {};
    // The length is capped at the buffer size, so the copy stays inside the buffer whatever length
    // is reported.
    return QByteArray(reinterpret_cast<const char *>(reply.data()), qMin<qsizetype>(length, qsizetype(reply.size())));
}

std::optional<int> EncoderTableTimeoutMs(const QString &secondsText)
{
    bool ok = false;
    const int seconds = secondsText.trimmed().toInt(&ok);
    if (!ok)
        return std::nullopt;
    // The range is settled before the multiplication, which therefore cannot overflow: "600" gives
    // 600000, while "0", "-5" and "601" give 60000.
    if (seconds <= 0 || seconds > 600)
        return 60000;
    return seconds * 1000;
}

} // namespace orvik::panels
