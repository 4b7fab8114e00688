#pragma once

#include <QtCore/QByteArray>

#include <cstdint>
#include <vector>

namespace orvik::test {

// A program table reply of the two-output multiplexer, built field by field.
struct Mux2TableImage {
    struct Entry {
        std::uint16_t pmt = 0;
        std::uint16_t pcr = 0;
        std::vector<std::uint16_t> words; // up to 8 stream words
        QByteArray name;                  // padded with spaces to 15
        std::uint8_t routing = 0;
        std::uint16_t number = 0;
        // Per CA row: the scrambled flag and the ECM PID of this program.
        std::vector<std::pair<std::uint8_t, std::uint16_t>> ca;
    };
    struct CaRow {
        std::uint16_t caSystemId = 0;
        std::uint16_t emmPid = 0;
    };

    QByteArray echo;
    std::vector<Entry> entries;
    std::vector<CaRow> caRows; // written for channel 1 only (withCa)
    bool withCa = false;

    QByteArray bytes() const
    {
        QByteArray out = echo;
        out.append(char(entries.size()));
        auto le = [&](std::uint16_t v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
        auto be = [&](std::uint16_t v) { out.append(char(v >> 8)).append(char(v & 0xFF)); };
        for (const Entry &e : entries) {
            le(e.pmt);
            le(e.pcr);
            for (int i = 0; i < 8; ++i)
                le(i < int(e.words.size()) ? e.words[std::size_t(i)] : 0);
            out.append(e.name.leftJustified(15, ' ', true));
            out.append(char(e.routing));
        }
        be(std::uint16_t(2 * entries.size()));
        for (const Entry &e : entries)
            be(e.number);
        if (!withCa)
            return out;
        be(std::uint16_t(caRows.size() * (4 + 3 * entries.size())));
        for (std::size_t r = 0; r < caRows.size(); ++r) {
            be(caRows[r].caSystemId);
            be(caRows[r].emmPid);
            for (const Entry &e : entries) {
                const auto ca = r < e.ca.size() ? e.ca[r] : std::pair<std::uint8_t, std::uint16_t>{0, 0};
                out.append(char(ca.first));
                be(ca.second);
            }
        }
        return out;
    }
};

} // namespace orvik::test
