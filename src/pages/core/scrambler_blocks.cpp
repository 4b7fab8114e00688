/*
 * Reads, edits and writes the scrambler's configuration block and its protocol versions. The block
 * is edited in memory: ReadScramblerConfig fills it and finds the channel count, the Collect
 * functions check the page's texts and store them, and SendScramblerConfig sends it back with that
 * same count. Per-channel fields sit in records found through an offset table, while the remaining
 * fields are addressed from the start of the block. The exit checks work on single texts while the
 * user edits and do not touch the block.
 */
#include "pages/core/scrambler_blocks.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"

#include <algorithm>
#include <span>

namespace orvik::pages {

namespace {

namespace ScrRec = ScramblerRecordField;
const std::array kScramblerRecordRows{ScrRec::EcmgIp,  ScrRec::SuperCasId, ScrRec::EcmgPort, ScrRec::EcmChId,
                                      ScrRec::EmmPid,  ScrRec::EmmgPort,   ScrRec::EmmgMode, ScrRec::Active};
const std::array kScramblerBlockRows{ScramblerField::OutputBitrate, ScramblerField::CryptoPeriod};

const QString kScrEmpty = QStringLiteral("param not allow empty");
const QString kScrIpError = QStringLiteral("IP Address Error");
const QString kScrRange = QStringLiteral("Range Hex(0--1fff)");
const QString kScrChannelEmpty = QStringLiteral("channel param not allow empty");
const QString kScrPortRange = QStringLiteral("Range(0--65535)");

std::span<std::uint8_t> scrRecord(std::array<std::uint8_t, kScramblerBlockSize> &bytes, int channel)
{
    // A view into the block, not a copy, so writes through it change the block itself. The channel
    // counts from 0 and is not range-checked here.
    return std::span(bytes).subspan(std::size_t(kScramblerRecordOffsets[std::size_t(channel)]),
                                    std::size_t(kScramblerRecordSize));
}

std::span<const std::uint8_t> scrRecord(const std::array<std::uint8_t, kScramblerBlockSize> &bytes, int channel)
{
    return std::span(bytes).subspan(std::size_t(kScramblerRecordOffsets[std::size_t(channel)]),
                                    std::size_t(kScramblerRecordSize));
}

// Dotted-quad text to the four bytes, first octet first; the page's check has passed.
std::int64_t scrIpValue(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    std::int64_t value = 0;
    for (const QString &p : parts)
        value = (value << 8) | (p.toInt() & 0xFF);
    return value;
}

// A 16-bit decimal field as Confirm reads it: a number of 0..65535 or a refusal.
std::optional<std::int64_t> scrWord(const QString &text)
{
    const std::int64_t v = StrToInt(text); // raises for a text that is not a number
    if (v < 0 || v > 0xFFFF)
        return std::nullopt;
    return v;
}

} // namespace

const TBlockLayout kScramblerRecordLayout{"ScramblerChannelRecord", kScramblerRecordSize, kScramblerRecordRows,
                                          SetStart::LastRead};
const TBlockLayout kScramblerBlockLayout{"ScramblerConfigBlock", kScramblerBlockSize, kScramblerBlockRows,
                                         SetStart::LastRead};

std::optional<int> ScramblerChannelCountForReply(int replyLength)
{
    // The reply length alone tells the channel count; 3 is the header before the block. Two block
    // lengths stand for four channels, and a length not listed here counts as no configuration.
    if (replyLength == 3 + kScramblerBlockSize || replyLength == 3 + 520)
        return 4;
    if (replyLength == 3 + kScramblerTwoChannelSize)
        return 2;
    return std::nullopt;
}

std::int64_t ScramblerBlock::get(int channel, const TFieldRow &recordRow) const
{
    // The row's offset counts from the start of the channel's record, so rows of the block itself
    // must go through the overload without a channel.
    return ReadFieldValue(scrRecord(bytes, channel), recordRow);
}

void ScramblerBlock::set(int channel, const TFieldRow &recordRow, std::int64_t value)
{
    WriteFieldValue(scrRecord(bytes, channel), recordRow, value);
}

std::int64_t ScramblerBlock::get(const TFieldRow &blockRow) const
{
    return ReadFieldValue(bytes, blockRow);
}

void ScramblerBlock::set(const TFieldRow &blockRow, std::int64_t value)
{
    WriteFieldValue(bytes, blockRow, value);
}

std::uint16_t ScramblerBlock::ecmPid(int channel, int slot) const
{
    const auto r = scrRecord(bytes, channel);
    // Two bytes per slot, low byte first; the slot is not checked against the record's number of
    // slots.
    const auto at = std::size_t(ScrRec::EcmPids + 2 * slot);
    return std::uint16_t(r[at] | (r[at + 1] << 8));
}

void ScramblerBlock::setEcmPid(int channel, int slot, std::uint16_t pid)
{
    auto r = scrRecord(bytes, channel);
    const auto at = std::size_t(ScrRec::EcmPids + 2 * slot);
    // 0x1ABC is stored as 0xBC 0x1A, the order ecmPid reads.
    r[at] = std::uint8_t(pid & 0xFF);
    r[at + 1] = std::uint8_t(pid >> 8);
}

std::uint8_t ScramblerBlock::acIndex(int channel, int slot) const
{
    return scrRecord(bytes, channel)[std::size_t(ScrRec::AcIndices + slot)];
}

void ScramblerBlock::setAcIndex(int channel, int slot, std::uint8_t index)
{
    scrRecord(bytes, channel)[std::size_t(ScrRec::AcIndices + slot)] = index;
}

// ---- Checks -------------------------------------------------------------------------------------------

bool ScramblerIpv4Ok(const QString &text)
{
    // Three dots and none at either end; an empty part in the middle, as in 1..2.3, is caught in
    // the loop.
    if (text.count(QLatin1Char('.')) != 3 || text.startsWith(QLatin1Char('.')) || text.endsWith(QLatin1Char('.')))
        return false;
    for (const QString &part : text.split(QLatin1Char('.'))) {
        if (part.isEmpty() || part.size() > 3)
            return false;
        // isDigit also accepts digits of other scripts, which the comparison with '9' rules out.
        for (const QChar c : part)
            if (!c.isDigit() || c.unicode() > '9')
                return false;
        if (part.toInt() > 255)
            return false;
    }
    return true;
}

QString ScramblerPortExitText(const QString &text)
{
    // Blank text is handled first because StrToInt raises for text that is not a number.
    if (text.trimmed().isEmpty())
        return QStringLiteral("1");
    const int value = StrToInt(text);
    // Values are pulled into 1 to 64000: 64001 becomes "64000" and 0 becomes "1". A value already
    // inside comes back exactly as typed.
    if (value >= 64001)
        return QStringLiteral("64000");
    if (value <= 0)
        return QStringLiteral("1");
    return text;
}

ScramblerPidRule ScramblerPidExitRule(ScramblerPidEdit edit, int channel)
{
    // Rows: channel 1, 2, 3, 4.
    static constexpr std::array<ScramblerPidRule, 4> kEmm{{
        {true, false, true},
        {true, true, false},
        {false, true, true},
        {false, true, true},
    }};
    // Differs from the EMM table only in the first channel's row.
    static constexpr std::array<ScramblerPidRule, 4> kEcm{{
        {true, true, false},
        {true, true, false},
        {false, true, true},
        {false, true, true},
    }};
    return (edit == ScramblerPidEdit::EmmPid ? kEmm : kEcm)[std::size_t(channel)];
}

ScramblerExitCheck CheckScramblerPidExit(ScramblerPidEdit edit, int channel, const QString &text)
{
    const ScramblerPidRule rule = ScramblerPidExitRule(edit, channel);
    ScramblerExitCheck check;
    check.text = text;
    // Must precede the padding, which would turn an empty text into "0000" and let it pass as PID
    // 0.
    if (text.isEmpty()) {
        check.message = kScrEmpty;
        check.focusBack = rule.focusOnEmpty;
        return check;
    }
    // On channels that pad, "1ff" becomes "01ff" and the PID 0x1FF. The padded text is handed back
    // even when the range check then fails.
    if (rule.padZeros && text.size() < 4)
        check.text = QString(4 - text.size(), QLatin1Char('0')) + text;
    const int value = HexTextToInt(check.text);
    if (value < 0 || value > kScramblerMaxPid) {
        check.message = kScrRange;
        check.focusBack = rule.focusOnRange;
        return check;
    }
    check.pid = std::uint16_t(value);
    return check;
}

ScramblerExitCheck CheckScramblerSuperCasExit(const QString &text)
{
    ScramblerExitCheck check;
    check.text = text;
    // Only the length is looked at: "12ab" becomes "000012ab", and whether the text is hexadecimal
    // shows when CollectScramblerChannel converts it.
    if (text.isEmpty())
        check.message = kScrEmpty;
    else if (text.size() < 8)
        check.text = QString(8 - text.size(), QLatin1Char('0')) + text;
    return check;
}

bool ScramblerKeyStrict(ScramblerKeyEdit edit, int channel)
{
    // Channels count from 0, so >= 2 means the third and fourth and >= 3 the fourth alone.
    switch (edit) {
    case ScramblerKeyEdit::Ip: return channel >= 2;
    case ScramblerKeyEdit::DecimalNumber: return channel >= 3;
    case ScramblerKeyEdit::EmmgPort: return channel >= 2;
    case ScramblerKeyEdit::EmmPid: return channel >= 3;
    case ScramblerKeyEdit::HexNumber: return false;
    }
    return false;
}

// ---- Confirm ------------------------------------------------------------------------------------------

std::optional<QString> CollectScramblerChannel(ScramblerBlock &block, int channel, const ScramblerChannelTexts &texts)
{
    try {
        // The texts are checked and converted before the first set, so a refusal up to there
        // leaves the block as it was. Keep new checks above the writes.
        if (!ScramblerIpv4Ok(texts.ecmgIp) || !ScramblerIpv4Ok(texts.redundantIp))
            return kScrIpError;
        const auto ecmgPort = scrWord(texts.ecmgPort);
        const auto redundantPort = scrWord(texts.redundantPort);
        const auto ecmChId = scrWord(texts.ecmChId);
        // Only the port of the chosen mode is read; the other edit may hold anything without
        // blocking Confirm.
        const auto emmgPort = scrWord(texts.emmgMode != 0 ? texts.udpPort : texts.tcpPort);
        if (!ecmgPort || !redundantPort || !ecmChId || !emmgPort)
            return kScrPortRange;
        const int emmPid = HexTextToInt(texts.emmPid);
        if (emmPid < 0 || emmPid > kScramblerMaxPid)
            return kScrRange;
        // Going through an unsigned 32-bit value keeps an id with its top bit set from turning
        // negative when it widens to the 64 bits that set takes.
        const auto superCas = std::uint32_t(HexTextToInt(texts.superCasId));

        block.set(channel, ScrRec::EcmgIp, scrIpValue(texts.ecmgIp));
        block.set(channel, ScrRec::EcmgPort, *ecmgPort);
        block.set(channel, ScrRec::EcmChId, *ecmChId);
        block.set(channel, ScrRec::EmmPid, emmPid);
        block.set(channel, ScrRec::SuperCasId, superCas);
        block.set(channel, ScrRec::EmmgMode, std::uint8_t(texts.emmgMode));
        block.set(channel, ScrRec::EmmgPort, *emmgPort);
        // An Enable box showing what the block holds keeps its byte (a unit's 0x18 stays 0x18).
        if (texts.active != (block.get(channel, ScrRec::Active) != 0))
            block.set(channel, ScrRec::Active, texts.active ? 1 : 0);
        // The redundant address and port are chosen by channel through their row but lie at block
        // offsets, hence the overload without a channel.
        block.set(ScramblerRedundantIpRow(channel), scrIpValue(texts.redundantIp));
        block.set(ScramblerRedundantPortRow(channel), *redundantPort);
        return std::nullopt;
    } catch (const ConversionError &e) {
        // A text that does not convert is reported in the same way as a failed check, so the
        // caller handles one kind of result.
        return e.message();
    }
}

std::optional<QString> CollectScramblerBasics(ScramblerBlock &block, const QString &bitrateMbps,
                                              const QString &cryptoPeriod)
{
    try {
        // Mbit/s with three decimals is kbit/s: "38.5" gives 38500, and finer digits are dropped.
        const std::int64_t kbits = DecimalToUnits(bitrateMbps, 3, FinerDigits::Drop);
        const std::int64_t seconds = StrToInt(cryptoPeriod);
        // Both values are tested before either is stored, so the pair changes together or not at
        // all.
        if (!FieldFits(ScramblerField::OutputBitrate, kbits))
            return QStringLiteral("Output Bitrate out of range");
        if (!FieldFits(ScramblerField::CryptoPeriod, seconds))
            return QStringLiteral("Crypto Period out of range");
        block.set(ScramblerField::OutputBitrate, kbits);
        block.set(ScramblerField::CryptoPeriod, seconds);
        return std::nullopt;
    } catch (const ConversionError &e) {
        return e.message();
    }
}

QString ScramblerBitrateText(std::uint32_t kbits)
{
    return UnitsToDecimal(kbits, 3);
}

// ---- Exchanges ----------------------------------------------------------------------------------------

std::optional<ScramblerConfigRead> ReadScramblerConfig(const QString &ip, int port)
{
    const std::array<std::uint8_t, 4> request{0x47, kScramblerFamily, kScramblerReadConfig, 0x00};
    std::array<std::uint8_t, 1024> reply{};
    const int n = SendRequestEx(ip, port, request, reply, kScramblerReadTimeoutMs);
    const auto count = ScramblerChannelCountForReply(n);
    if (!count)
        return std::nullopt;
    ScramblerConfigRead read;
    read.channelCount = *count;
    // The block starts after the three header bytes. The length check above makes n - 3 one of the
    // known block sizes, never negative.
    std::copy_n(reply.begin() + 3, n - 3, read.block.bytes.begin());
    return read;
}

QByteArray ScramblerConfigDatagram(const ScramblerBlock &block, int channelCount)
{
    // Any count other than 4 sends the short block, so the count should be the one
    // ReadScramblerConfig returned.
    const int length = channelCount == 4 ? kScramblerBlockSize : kScramblerTwoChannelSize;
    QByteArray datagram("\x47\x40\x04", 3);
    datagram.append(reinterpret_cast<const char *>(block.bytes.data()), length);
    return datagram;
}

void SendScramblerConfig(const QString &ip, int port, const ScramblerBlock &block, int channelCount)
{
    const QByteArray datagram = ScramblerConfigDatagram(block, channelCount);
    std::array<std::uint8_t, 554> reply{};
    // The reply is received but neither examined nor reported, so the caller does not learn
    // whether the device took the block.
    SendRequestEx(ip, port,
                                {reinterpret_cast<const std::uint8_t *>(datagram.constData()),
                                 std::size_t(datagram.size())},
                                reply, kScramblerWriteTimeoutMs);
}

std::optional<std::array<std::uint8_t, kScramblerChannels>> ReadScramblerProtocolVersions(const QString &ip, int port)
{
    const std::array<std::uint8_t, 4> request{0x47, kScramblerFamily, kScramblerProtocolVersions, 0x00};
    std::array<std::uint8_t, 1024> reply{};
    int n = -1;
    // The versions are bytes 4 to 7, so an echoed header is not enough; the reply needs at least 8
    // bytes.
    if (!SendRequestCheckEcho(ip, port, request, reply, kScramblerVersionTimeoutMs, &n) || n < 8)
        return std::nullopt;
    return std::array<std::uint8_t, kScramblerChannels>{reply[4], reply[5], reply[6], reply[7]};
}

void SendScramblerProtocolVersions(const QString &ip, int port, const std::array<std::uint8_t, kScramblerChannels> &v)
{
    std::array<std::uint8_t, 1024> buffer{};
    // The same command as the read, told apart by the fourth byte: 0x00 reads and 0x01 writes. The
    // versions take the places they have in the read's reply.
    const std::array<std::uint8_t, 8> request{0x47, kScramblerFamily, kScramblerProtocolVersions, 0x01,
                                              v[0], v[1], v[2], v[3]};
    std::copy(request.begin(), request.end(), buffer.begin());
    // Only the first 8 bytes of the larger buffer are given as the request's length.
    SendRequest(ip, port, buffer, int(request.size()), kScramblerVersionTimeoutMs);
}

} // namespace orvik::pages
