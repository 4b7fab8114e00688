#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// The QPSK-to-QAM adapter (tree type 6): requests 'G' 'B' command. A 19-byte parameter block
// (numbers little-endian), program lists that arrive as numbered runs of datagrams of 46-byte
// records, and a 32-byte program selection.

namespace orvik::pages {

inline constexpr int kQpskToQamParamsSize = 19;
inline constexpr int kQpskToQamRecordSize = 46;
inline constexpr int kQpskToQamMaxPrograms = 43;
inline constexpr int kQpskToQamSelectionSize = 32;
inline constexpr int kQpskToQamDatagramSize = 1006;
inline constexpr int kQpskToQamParamsTimeoutMs = 500;
inline constexpr int kQpskToQamParseTimeoutMs = 10000;
inline constexpr int kQpskToQamListTimeoutMs = 300;
inline constexpr int kQpskToQamSelectionTimeoutMs = 300;

inline constexpr std::uint8_t kQpskToQamReadParams = 0x01;
inline constexpr std::uint8_t kQpskToQamWriteParams = 0x02;
inline constexpr std::uint8_t kQpskToQamParse = 0x05;
inline constexpr std::uint8_t kQpskToQamReadPrograms = 0x06;
inline constexpr std::uint8_t kQpskToQamReadSelection = 0x07;
inline constexpr std::uint8_t kQpskToQamWriteSelection = 0x08;

namespace QpskToQamField {
inline constexpr TFieldRow OutputFrequency = DecimalRow("Edit85", 3, 4, 2).Caption("Output Freq").Unit("MHz");
inline constexpr TFieldRow QamSymbolRate = DecimalRow("Edit86", 7, 2, 3).Caption("Symbol_Rate").Unit("Msym/s");
inline constexpr TFieldRow TunerFrequency = WholeRow("Edit83", 9, 2).Caption("Tuner Freq").Unit("MHz");
inline constexpr TFieldRow TunerSymbolRate = WholeRow("Edit84", 11, 2).Caption("Tuner Symbol_Rate");
inline constexpr TFieldRow Attenuation = DecimalRow("Edit87", 14, 1, 1).Caption("RF ATT").Unit("dB");
inline constexpr TFieldRow QamMode = WholeRow("ComboBox13", 15, 1);
inline constexpr TFieldRow FreqReverse = WholeRow("RadioButton65", 16, 1);
inline constexpr TFieldRow InputMode = WholeRow("ComboBox14", 17, 1);
} // namespace QpskToQamField

extern const TBlockLayout kQpskToQamParamsLayout;

struct QpskToQamParams
{
    std::array<std::uint8_t, kQpskToQamParamsSize> bytes{};

    std::int64_t get(const TFieldRow &row) const;
    void set(const TFieldRow &row, std::int64_t value);
    bool operator==(const QpskToQamParams &) const = default;
};

// One program of a list: numbers little-endian, the streams that count (the first always, the
// following ones up to the first type 0, at most 8), PIDs cut to 13 bits.
struct QpskToQamProgram
{
    std::uint16_t number = 0;
    std::uint16_t pcrPid = 0;
    std::uint16_t pmtPid = 0;
    std::vector<std::pair<std::uint8_t, std::uint16_t>> streams; // type, PID
    QByteArray name; // the 15 name bytes
};

// The records of an assembled list, at most 43; a remainder shorter than a record is ignored.
std::vector<QpskToQamProgram> ParseQpskToQamPrograms(const QByteArray &assembled);

// An edit's exit check: inclusive bounds in the edit's unit, the scale its text is read at, and
// the message shown when the value lies outside.
struct QpskToQamRange
{
    const char *edit;
    std::int64_t minimum; // in units of 10^-scale
    std::int64_t maximum;
    int scale;
    const char *message;
};
extern const std::array<QpskToQamRange, 5> kQpskToQamRanges;
// Nothing when the text lies in the range (an empty text is not checked); else the message.
// Raises ConversionError for text that is not a number.
std::optional<QString> CheckQpskToQamRange(const QpskToQamRange &range, const QString &text);

// ---- Exchanges ------------------------------------------------------------------------------------

struct QpskToQamListResult
{
    int status = -1;             // -1 without a datagram, else the length of the last one
    bool empty = false;          // the first datagram said there are no programs
    QByteArray assembled;        // bytes 6.. of each datagram, in arrival order
};
// Sends 'G' 'B' command and gathers the list datagrams (the first one's byte 5 gives how many);
// each receive waits up to `timeoutMs`.
QpskToQamListResult ReadQpskToQamList(const QString &ip, int port, std::uint8_t command, int timeoutMs);
// 19-byte read; only a whole block counts.
std::optional<QpskToQamParams> ReadQpskToQamParamBlock(const QString &ip, int port);
// Reply bytes 3..34; a reply that does not carry all 32 counts as none.
std::optional<std::array<std::uint8_t, kQpskToQamSelectionSize>> ReadQpskToQamSelectionBytes(const QString &ip,
                                                                                            int port);
// The block with header 'G' 'B' 0x02, and 'G' 'B' 0x08 + the selection; neither awaits a reply.
bool SendQpskToQamParams(const QString &ip, int port, const QpskToQamParams &params);
bool SendQpskToQamSelection(const QString &ip, int port,
                            const std::array<std::uint8_t, kQpskToQamSelectionSize> &selection);

} // namespace orvik::pages
