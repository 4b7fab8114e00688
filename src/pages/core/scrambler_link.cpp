#include "pages/core/scrambler_link.h"

#include "toolbox/transport/device_link.h"
#include "toolbox/transport/writes_in_turn.h"

#include <algorithm>
#include <array>

namespace orvik::pages {

std::optional<ScramblerLinkStatus> ReadScramblerLinkStatus(const QString &ip, int port)
{
    const std::array<std::uint8_t, 3> request{0x47, 0x40, kScramblerLinkStatus};
    std::array<std::uint8_t, 6> reply{};
    if (!ExchangeOnce(ip, port, request, reply, kScramblerLinkTimeoutMs, HeaderEcho(request, 6)))
        return std::nullopt;
    return ScramblerLinkStatus{std::uint16_t(reply[3] << 8 | reply[4]), reply[5]};
}

std::uint32_t ScramblerInputKbits(std::uint16_t count)
{
    return ((std::uint32_t(count) * 1504u) >> 10) * 125u / 128u;
}

QString ScramblerInputRateText(std::uint32_t kbits)
{
    // Up to three decimals, trailing zeros dropped, from the single-precision rate in Mbit/s.
    const float mbits = float(kbits) * 0.001f;
    QString number = QString::number(double(mbits), 'f', 3);
    while (number.endsWith(QLatin1Char('0')))
        number.chop(1);
    if (number.endsWith(QLatin1Char('.')))
        number.chop(1);
    if (number.isEmpty() || number.startsWith(QLatin1Char('.')))
        number.prepend(QLatin1Char('0'));
    return QStringLiteral("ASI IN (%1 Mbps)").arg(number);
}

ScramblerLinkFaults ScramblerChannelLinkFaults(std::uint8_t faults, int channel)
{
    // EMMG and ECMG bits of channels 1..4.
    static constexpr std::array<std::pair<std::uint8_t, std::uint8_t>, 4> kBits{
        {{0x04, 0x08}, {0x01, 0x02}, {0x10, 0x20}, {0x40, 0x80}}};
    const auto &[emmg, ecmg] = kBits[std::size_t(std::clamp(channel, 0, 3))];
    return {(faults & emmg) != 0, (faults & ecmg) != 0};
}

QList<AcTableEntry> DecodeScramblerAcEntries(QByteArrayView data)
{
    QList<AcTableEntry> entries;
    qsizetype at = 0;
    while (at + 2 <= data.size()) {
        const auto number = std::uint8_t(data[at]);
        const qsizetype indexLength = std::uint8_t(data[at + 1]);
        // Numbers compare as integers: nothing follows entry 255, so the 0 byte that ends the table
        // after it does not read as a further entry 0.
        if (!entries.isEmpty() && (indexLength == 0 || int(number) != int(entries.last().index) + 1))
            break;
        if (at + 3 + indexLength > data.size())
            break;
        const qsizetype dataLength = std::uint8_t(data[at + 2 + indexLength]);
        if (at + 3 + indexLength + dataLength > data.size())
            break;
        entries.append({number, data.sliced(at + 2, indexLength).toByteArray(),
                        data.sliced(at + 3 + indexLength, dataLength).toByteArray()});
        at += 3 + indexLength + dataLength;
    }
    return entries;
}

ScramblerAcTableRead ReadScramblerAcTable(const QString &ip, int port)
{
    ScramblerAcTableRead read;
    TDeviceLink link(ip, port);
    link.SetTimeout(kScramblerAcPageTimeoutMs);
    const std::array<std::uint8_t, 3> request{0x47, 0x40, kScramblerReadAcTable};
    if (!link.Send(request))
        return read;
    // Every page echoes the request in its 6-byte header.
    const TReplyRule pageRule = HeaderEcho(request, 6);

    std::array<std::uint8_t, kScramblerAcPageSize> page{};
    QByteArray data;
    int pages = 1;
    for (int k = 0; k < pages; ++k) {
        const TLinkReply got = link.Receive(page, pageRule);
        if (!got) {
            read.result = k == 0 ? ScramblerAcReadResult::NoReply : ScramblerAcReadResult::MissingPage;
            return read;
        }
        const int n = got.length;
        if (n == 6) {
            // A first page without data is the empty table and the last announced one may end the
            // table; one in between cuts it.
            if (k > 0 && k == pages - 1)
                break;
            read.result = k == 0 ? ScramblerAcReadResult::Empty : ScramblerAcReadResult::MissingPage;
            return read;
        }
        if (k == 0)
            pages = std::min<int>(page[5], kScramblerAcMaxPages);
        const int room = kScramblerAcTableLimit - int(data.size());
        data.append(reinterpret_cast<const char *>(page.data()) + 6, std::clamp(n - 6, 0, std::max(room, 0)));
    }
    read.result = ScramblerAcReadResult::Read;
    read.entries = DecodeScramblerAcEntries(data);
    return read;
}

QList<QByteArray> ScramblerAcTablePages(const QByteArray &packed)
{
    QList<QByteArray> pages;
    const qsizetype count = packed.size() / kScramblerAcPageData + 1;
    QByteArray image = packed;
    if (!image.isEmpty())
        image.append('\0');
    for (qsizetype k = 0; k < count; ++k) {
        QByteArray page(kScramblerAcPageSize, char(0xFF));
        page[0] = 0x47;
        page[1] = 0x40;
        page[2] = char(kScramblerWriteAcTable);
        page[3] = 0;
        page[4] = char(k);
        page[5] = char(count);
        const QByteArray chunk = image.mid(k * kScramblerAcPageData, kScramblerAcPageData);
        page.replace(6, chunk.size(), chunk);
        pages.append(page);
    }
    return pages;
}

AcTableStreamBuild PackScramblerAcTable(const QList<AcTableRow> &rows)
{
    // 8 pages at most: the page count is size / 1000 + 1.
    return BuildAcTableStream(rows, kScramblerAcTableLimit - 1);
}

bool SendScramblerAcPages(const QString &ip, int port, const QList<QByteArray> &pages, const QString &page)
{
    // The pages go back to back on one link; the unit answers none of them, so a page counts as
    // written once it left.
    TDeviceLink link(ip, port);
    TWriteSteps steps;
    for (qsizetype i = 0; i < pages.size(); ++i)
        steps.push_back({QStringLiteral("AC table page %1 of %2").arg(i + 1).arg(pages.size()),
                         [&link, datagram = pages[i]] { return link.Send(datagram); }});
    return WriteInTurnAndTell(steps, ip, port, page);
}

} // namespace orvik::pages
