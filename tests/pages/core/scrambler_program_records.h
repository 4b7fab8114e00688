#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace orvik::test {

// One 46-byte program record of the stand-alone scrambler's program pages.
inline QByteArray ScrProgramRecord(std::uint16_t number, std::uint16_t pmtPid, const QByteArray &name,
                                   std::initializer_list<std::pair<std::uint8_t, std::uint16_t>> streams)
{
    QByteArray r(46, '\0');
    auto word = [&](int at, std::uint16_t v) {
        r[at] = char(v & 0xFF);
        r[at + 1] = char(v >> 8);
    };
    word(0, number);
    word(2, pmtPid);
    word(4, std::uint16_t(pmtPid + 1));
    int j = 0;
    for (const auto &[type, pid] : streams) {
        r[6 + j] = char(type);
        word(14 + 2 * j, pid);
        ++j;
    }
    r.replace(30, name.size(), name);
    return r;
}

// The pages a device answers with: `data` cut into pages of `perPage` data bytes behind a 6-byte
// header whose byte 5 counts the pages.
// The pages echo the request 'G' 0x40 <command> (0x01 parse, 0x02 list) in their header.
inline std::vector<QByteArray> ScrProgramPages(const QByteArray &data, int perPage = 1000, char command = 0x01)
{
    std::vector<QByteArray> pages;
    for (int at = 0; at < data.size() || pages.empty(); at += perPage)
        pages.push_back(QByteArray("\x47\x40", 2) + command + QByteArray(3, '\0') + data.mid(at, perPage));
    for (QByteArray &p : pages)
        p[5] = char(pages.size());
    return pages;
}

} // namespace orvik::test
