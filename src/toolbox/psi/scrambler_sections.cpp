/*
 * Reads a PMT or CAT section from the scrambler and sends an edited one back behind the header
 * bytes that came with it. A read passes through a request builder, exchange, checkReply and the
 * section decoder, and stores its section and header only when the decoder succeeded. A write
 * encodes the section, after which sendWrite wraps it with BuildScramblerWrite and sends one
 * datagram. The kept headers link the two directions: a read of the same kind has to succeed
 * before a write can go out.
 */
#include "toolbox/psi/scrambler_sections.h"

#include "toolbox/psi/crc32_mpeg2.h"
#include "toolbox/psi/debug_output.h"
#include "toolbox/transport/selection.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/udp_socket.h"

#include <algorithm>
#include <cstring>

namespace orvik {
namespace {

using Header = std::array<quint8, kScramblerHeaderSize>;

// Sends the request to the selected node's port and receives the reply (at most 2048 bytes), which
// must echo the request's header and carry the 10-byte header of a section reply. The reply's
// length, else -1 (nothing came, or no reply of the scrambler's), kScramblerNotG (it does not echo
// the request) or kScramblerShortReply; whatever came is in `reply`.
int exchange(const QString &ip, const QByteArray &request, QByteArray &reply)
{
    const int port = SelectedPort();
    if (port < 0)
        return -1;
    // Sized in advance because the receive fills this memory directly; the resize below cuts it to
    // what arrived.
    reply = QByteArray(2048, '\0');
    const TLinkReply got = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(request)), LinkBytes(reply),
                                        kOpenRecvTimeoutMs,
                                        TReplyRule{LinkBytes(QByteArrayView(request).first(3)), kScramblerHeaderSize});
    // A negative length becomes 0, so the caller gets an empty reply.
    reply.resize(std::max(got.length, 0));
    if (got.length > 0)
        DebugHexDump(QByteArrayView(reply).first(std::min<qsizetype>(50, reply.size())));
    if (got.outcome == LinkOutcome::NotEchoed)
        return kScramblerNotG;
    if (got.outcome == LinkOutcome::Short)
        return kScramblerShortReply;
    return got ? got.length : -1;
}

// Hands out the header of a reply that passed; a result that is not a length passes through.
int checkReply(int n, const QByteArray &reply, Header &header)
{
    if (n <= 0)
        return n;
    // The copy relies on exchange having turned a reply of fewer than ten bytes into
    // kScramblerShortReply.
    std::memcpy(header.data(), reply.constData(), header.size());
    return n;
}

// Wraps and sends an encoded section; a missing header or an overlong section is reported before a
// port is looked up.
int sendWrite(const QString &ip, const std::optional<Header> &header, const QByteArray &section)
{
    if (!header)
        return kScramblerNoHeader;
    const QByteArray datagram = BuildScramblerWrite(*header, section);
    if (datagram.isEmpty())
        return kScramblerSectionTooLong;
    // Dumps header, section and the four CRC bytes but not the 0xFF fill; the empty check above
    // keeps this length within the datagram.
    DebugHexDump(QByteArrayView(datagram).first(kScramblerHeaderSize + section.size() + 4));
    const int port = SelectedPort();
    if (port < 0)
        return -1;
    // The scrambler does not answer a section write.
    return SendDatagram(ip, port, datagram) ? 0 : -1;
}

} // namespace

TScramblerKeptHeaders &KeptScramblerHeaders()
{
    // Built on the first call and kept until the process ends; both headers start empty.
    static TScramblerKeptHeaders headers;
    return headers;
}

QByteArray ScramblerPmtReadRequest(quint16 number)
{
    QByteArray r("G\x40\x08", 3);
    // High byte first: number 0x0102 ends the request with 01 02.
    r.append(char(number >> 8)).append(char(number));
    return r;
}

// The length is spelled out because the fourth byte is zero, where a C string would end.
QByteArray ScramblerCatReadRequest() { return QByteArray("G\x40\x08\x00\x01", 5); }

QByteArray BuildScramblerWrite(const Header &header, const QByteArray &section)
{
    // The limit is 193 - 10 - 4 = 179 bytes; a section of exactly 179 leaves no room for fill.
    if (section.size() > kScramblerMaxSection)
        return {};
    QByteArray out(reinterpret_cast<const char *>(header.data()), kScramblerHeaderSize);
    // The kept header echoes the read request, whose byte 2 is 0x08, so it must be changed for a
    // write.
    out[2] = 0x09;
    out.append(section);
    // The CRC covers the section alone, not the header.
    const quint32 crc = Crc32Mpeg2(section);
    out.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    // A 100-byte section makes 114 bytes so far and gets 79 bytes of fill.
    out.append(kScramblerDatagramSize - out.size(), char(0xFF));
    return out;
}

int GetScramblerPmt(CPmt &pmt, quint16 number, const QString &ip)
{
    QByteArray reply;
    Header header{};
    const int n = checkReply(exchange(ip, ScramblerPmtReadRequest(number), reply), reply, header);
    if (n <= 0)
        return n;
    // Decoding into a local object leaves the caller's pmt and the kept header as they were when
    // the section is damaged.
    CPmt read;
    if (!read.Read(QByteArrayView(reply).sliced(kScramblerHeaderSize)))
        return kScramblerBadSection;
    pmt = std::move(read);
    KeptScramblerHeaders().pmt = header;
    return n;
}

int SendScramblerPmt(CPmt &pmt, const QString &ip)
{
    // Tested here as well as in sendWrite, so that without a header the lengths in pmt are not
    // touched.
    if (!KeptScramblerHeaders().pmt)
        return kScramblerNoHeader;
    CPmt written = pmt;
    QByteArray section;
    if (!written.Write(section))
        return kScramblerSectionTooLong;
    // Only the two recomputed lengths go back to the caller, and they stay updated even if
    // sendWrite then fails.
    pmt.programInfoLength = written.programInfoLength;
    pmt.sectionLength = written.sectionLength;
    return sendWrite(ip, KeptScramblerHeaders().pmt, section);
}

int GetScramblerPmtV1(TCA_section &section, const QString &ip)
{
    QByteArray reply;
    Header header{};
    const int n = checkReply(exchange(ip, ScramblerCatReadRequest(), reply), reply, header);
    if (n <= 0)
        return n;
    TCA_section read;
    if (!read.decodeSection(QByteArrayView(reply).sliced(kScramblerHeaderSize)))
        return kScramblerBadSection;
    section = read;
    // Kept apart from the PMT header, so reading one kind does not change what heads a write of
    // the other.
    KeptScramblerHeaders().cat = header;
    return n;
}

int SendScramblerPmtV1(const TCA_section &section, const QString &ip)
{
    if (!KeptScramblerHeaders().cat)
        return kScramblerNoHeader;
    QByteArray bytes;
    if (!section.encodeSection(bytes))
        return kScramblerSectionTooLong;
    return sendWrite(ip, KeptScramblerHeaders().cat, bytes);
}

QString ScramblerResultText(int result)
{
    switch (result) {
    case kScramblerNotG:
    case kScramblerShortReply:
        return QStringLiteral("The scrambler's reply is not a section reply.");
    case kScramblerBadSection:
        return QStringLiteral("The section in the scrambler's reply is damaged; nothing was changed.");
    case kScramblerNoHeader:
        return QStringLiteral("Read the section from the scrambler before sending it.");
    case kScramblerSectionTooLong:
        return QStringLiteral("The section is too long for the scrambler (at most %1 bytes); nothing was sent.")
            .arg(kScramblerMaxSection);
    default:
        return QStringLiteral("The scrambler did not answer.");
    }
}

} // namespace orvik
