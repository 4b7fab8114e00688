/*
 * Turns a numeric id into display text by a linear search through a compiled-in table. Three
 * outcomes are possible: the text of the entry, the word "Unknown" for an id in the plain
 * device-type range that has no entry, and an empty string for the rest. The table is constant and
 * nothing is cached, so a lookup needs no set-up and can be made in any order.
 */
#include "toolbox/texts/string_table.h"

#include <iterator>

namespace orvik {

namespace {

constexpr int kMaxStringLength = 1023;
// Equals 50254, the id of type code 0xFE. Type 0xFF would be 50255 and lies outside the range, so
// it gets no "Unknown" fallback. The registered subtype names start at 50586, also above it.
constexpr int kLastPlainTypeId = kStringIdFirstDeviceType + 254;

// One id with its UTF-8 text. The type codes in the table are hexadecimal offsets: 50000 + 0x4F is
// id 50079. Some kinds have a text in both ranges, such as 106 and 50003, and the two may differ
// in spacing, so a change to one does not reach the other.
struct StringEntry
{
    int id;
    const char *text;
};

// clang-format off
constexpr StringEntry kStrings[] = {
    {102, "Orvik"},
    {103, "Customer"},

    // Device-kind texts of the shell.
    {104, "Encoder"},
    {105, "Multiplexer"},
    {106, "QAM  Modulator"},
    {107, "QPSK Modulator"},
    {108, "DS3 Network Adapter"},
    {109, "QPSK To QAM Adapter"},
    {110, "Stand Alone Scrambler"},
    {111, "4 IN 1 Encoder"},
    {112, "Analog Modulator"},
    {113, "4 Out Multiplexer"},
    {114, "Multiplexer(TeleText)"},
    {115, "Super Encoder"},
    {116, "Ip Gateway"},
    {117, "Splitter ASI"},
    {118, "Transmux"},
    {119, "E1 Adapter "},
    {120, "DVB-T Modulator"},
    {121, "DMB-TH Modulator"},
    {122, "SFN Adapter"},
    {123, "FreqPoint"},
    {124, "AddFreqPoint"},

    // Display names of the plain device types: 50000 + type code.
    {50000 + 0x00, "Unknown"},
    {50000 + 0x01, "Encoder"},
    {50000 + 0x02, "Multiplexer"},
    {50000 + 0x03, "QAM Modulator"},
    {50000 + 0x04, "QPSK Modulator"},
    {50000 + 0x05, "DS3 Network Adapter"},
    {50000 + 0x06, "QPSK To QAM Adapter"},
    {50000 + 0x07, "Splitter ASI"},
    {50000 + 0x08, "Stand Alone Scrambler"},
    {50000 + 0x09, "4 IN 1 Encoder"},
    {50000 + 0x0A, "Analog Modulator"},
    {50000 + 0x0B, "4 Out Multiplexer"},
    {50000 + 0x0C, "Multiplexer(TeleText)"},
    {50000 + 0x0D, "Super Encoder"},
    {50000 + 0x0E, "Ip Gateway"},
    {50000 + 0x0F, "2 Out Multiplexer"},
    {50000 + 0x10, "Transmux"},
    {50000 + 0x11, "E1 Adapter"},
    {50000 + 0x12, "DVB-T Modulator"},
    {50000 + 0x13, "DMB-TH Modulator"},
    {50000 + 0x14, "SFN Adapter"},
    {50000 + 0x15, "IP Encoder"},
    {50000 + 0x17, "DS3 QAM Modulator"},
    {50000 + 0x4A, "OV-MQ Series"},
    {50000 + 0x4B, "OV-S4B DVB S Modulator"},
    {50000 + 0x4C, "OV-814C EdgeQam"},
    {50000 + 0x4D, "OV-814D"},
    {50000 + 0x4E, "TransMuxB"},
    {50000 + 0x4F, "OV-MQ Series"},
    {50000 + 0x51, "COFDM Modulator"},
    {50000 + 0x53, "DVB-T Modulator"},
    {50000 + 0x54, "DMB-TH Modulator"},
    {50000 + 0x55, "SFN Adapter"},
    {50000 + 0x57, "New 4in1 Encoder"},
    {50000 + 0x59, "Ip Decoder"},
    {50000 + 0x5B, "OV-Q5B"},
    {50000 + 0x60, "12 In 2 Out IP Multiplexer"},
    {50000 + 0x61, "High Definition Encoder"},
    {50000 + 0x62, "Transcoder"},
    {50000 + 0x63, "ATSC-T Modulator"},
    {50000 + 0x65, "new ASI distributor"},
    {50000 + 0x66, "H.264 Encoder 4In1"},
    {50000 + 0x67, "IP GateWay Rx"},
    {50000 + 0x68, "DTMB_T"},
    {50000 + 0x69, "IP GateWay Mux"},
    {50000 + 0x70, "ScramblerV2"},
    {50000 + 0x71, "H.264 Encoder 4In1 (SPTS)"},
    {50000 + 0x72, "IP GateWay Tx"},
    {50000 + 0x73, "New 4in1 Encoder(SPTS)"},
    {50000 + 0x75, "Communications Machine"},
    {50000 + 0x76, "DVB S2 Modulator"},
    {50000 + 0x77, "OV-HD77 High Definition Encoder"},
    {50000 + 0x78, "HD H.264 Decoder"},
    {50000 + 0x79, "OV-M79 IP Multiplexer"},
    {50000 + 0x80, "OV-E9A 4 in 1 MPEG-2 H.264 SD Encoder"},
    {50000 + 0x83, "ISDB"},
    {50000 + 0x85, "Tuner Transmux"},
    {50000 + 0x86, "IPQAM"},
    {50000 + 0x87, "OV-E87"},
    {50000 + 0x88, "4IN1 QAM Modulator"},
    {50000 + 0x89, "ISDB_Mux"},
    {50000 + 0x90, "OV-8090 IPQAM NEW"},
    {50000 + 0x91, "OV-MQ Series"},
    {50000 + 0x92, "OV-T92 transcoder"},
    {50000 + 0x93, "Tuner Mux"},
    {50000 + 0x94, "OV-A94 ATSC-T Modulator"},
    {50000 + 0x9A, "OV-E9A 4 in 1 MPEG-2 H.264 SD Encoder"},
    {50000 + 0x9B, "OV-E9A 4 in 1 MPEG-2 H.264 SD Encoder"},
    {50000 + 0x9C, "OV-6200 TS Switch"},
    {50000 + 0xA0, "OV-TA0 H.264 To MPEG-2 Transcoder"},
    {50000 + 0xA2, "Tuner Gate Way"},

    // Display names of the registered hardware subtypes.
    {50586, "OV-MQ 4A-2000"},
    {51103, "OV-MQ 4F-4000"},
    {52127, "OV-MQ 4F-8000"},
    {53663, "OV-MQ 4F-E000"},
    {52383, "OV-MQ 4F-9"},
};
// clang-format on

} // namespace

QString LoadResString(int id)
{
    // The table need not be sorted. If an id were entered twice, the first entry would win and the
    // second would never be returned.
    for (const StringEntry &entry : kStrings) {
        // The cut is made after decoding, so the limit counts QString's UTF-16 units and not UTF-8
        // bytes.
        if (entry.id == id)
            return QString::fromUtf8(entry.text).left(kMaxStringLength);
    }
    // Reached only when the search found nothing: type 0x16 gives id 50022, which has no entry,
    // and so reads "Unknown".
    if (id >= kStringIdFirstDeviceType && id <= kLastPlainTypeId)
        return QStringLiteral("Unknown");
    // Callers can tell a missing entry by isEmpty(). This also covers a subtype id above the plain
    // range that has no entry, which does not fall back to "Unknown".
    return QString();
}

} // namespace orvik
