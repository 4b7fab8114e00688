/*
 * Asks the scrambler for its program list and turns the paged answer into ScramblerProgram
 * records. ReadScramblerPrograms sends one request, learns the page count from the first reply and
 * joins the data of the pages before DecodeScramblerPrograms sees it. The joining matters because
 * a record can straddle two pages: 1000 data bytes hold 21 records of 46 bytes and the first 34
 * bytes of the next.
 */
#include "pages/core/scrambler_programs.h"

#include "toolbox/texts/device_text.h"
#include "toolbox/transport/device_link.h"

#include <algorithm>
#include <array>

namespace orvik::pages {

namespace {

// Low byte first: 0x34 0x12 gives 0x1234. The caller makes sure that at + 1 is still inside the
// data.
std::uint16_t scrProgWord(const QByteArray &data, qsizetype at)
{
    return std::uint16_t(std::uint8_t(data[at]) | (std::uint8_t(data[at + 1]) << 8));
}

} // namespace

std::vector<ScramblerProgram> DecodeScramblerPrograms(const QByteArray &data)
{
    std::vector<ScramblerProgram> programs;
    for (qsizetype at = 0; at + kScramblerProgramRecordSize <= data.size(); at += kScramblerProgramRecordSize) {
        ScramblerProgram p;
        p.number = scrProgWord(data, at);
        p.pmtPid = scrProgWord(data, at + 2);
        p.pcrPid = scrProgWord(data, at + 4);
        for (int j = 0; j < kScramblerMaxStreams; ++j) {
            // Types lie at 6..13 and PIDs at 14..29 under the same index, so stream 2 has its type
            // at 8 and its PID at 18.
            const auto type = std::uint8_t(data[at + 6 + j]);
            if (type == 0)
                break;
            p.streams.push_back({type, std::uint16_t(scrProgWord(data, at + 14 + 2 * j) & 0x1FFF)});
        }
        p.name = DecodeDeviceText(QByteArrayView(data).sliced(at + 30, 15));
        programs.push_back(std::move(p));
    }
    return programs;
}

std::optional<std::vector<ScramblerProgram>> ReadScramblerPrograms(const QString &ip, int port, std::uint8_t command,
                                                                   int pageTimeoutMs)
{
    TDeviceLink link(ip, port);
    link.SetTimeout(pageTimeoutMs);
    const std::array<std::uint8_t, 3> request{0x47, 0x40, command};
    if (!link.Send(request))
        return std::nullopt;
    // Every page echoes the request in its 6-byte header.
    const TReplyRule pageRule = HeaderEcho(request, kScramblerProgramPageHeader);

    std::array<std::uint8_t, kScramblerProgramPageSize> page{};
    QByteArray data;
    int pages = 1;
    for (int k = 0; k < pages; ++k) {
        const TLinkReply got = link.Receive(page, pageRule);
        if (!got)
            return std::nullopt;
        const int n = got.length;
        if (k == 0) {
            pages = page[5];
            if (pages == 0)
                return std::nullopt;
        }
        // Pages past the limit are still received but add nothing: with 3000 bytes held, room is
        // 0.
        const int room = kScramblerProgramDataLimit - int(data.size());
        data.append(reinterpret_cast<const char *>(page.data()) + kScramblerProgramPageHeader,
                    std::min(n - kScramblerProgramPageHeader, std::max(room, 0)));
    }
    return DecodeScramblerPrograms(data);
}

} // namespace orvik::pages
