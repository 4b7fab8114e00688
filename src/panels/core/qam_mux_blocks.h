#pragma once

#include "editors/core/programs_mux_record.h"
#include "toolbox/transport/block_layout.h"

#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// The multiplex pages of the multi-card QAM multiplexer-modulators: program lists of the inputs
// and output channels, program selection, the output transport-stream parameters and the PID
// pass-through list. Every request is 'G', the type byte, the command, the card number, then the
// output channel, input or program position as the command needs; numbers are big-endian.

namespace orvik::panels {

enum QamMuxCommand : std::uint8_t {
    kMuxNitSend = 0x04, // 'G' 0x04 card outCh, no type byte
    kMuxOutModeGet = 0x07,
    kMuxOutModeSet = 0x08,
    kMuxBindingGet = 0x09,
    kMuxBindingSet = 0x0A,
    kMuxTsParamsGet = 0x0B,
    kMuxSelect = 0x0C,
    kMuxUnselect = 0x0D,
    kMuxModify = 0x0E,
    kMuxTsParamsSet = 0x0F,
    kMuxPassGet = 0x10,
    kMuxPassAdd = 0x11,
    kMuxPassDelete = 0x12,
    kMuxOutCount = 0x13,
    kMuxOutRecord = 0x14,
    kMuxParse = 0x15,
    kMuxInCount = 0x16,
    kMuxInRecord = 0x17,
    kMuxPrgSelected = 0x1A,
    kMuxPidMapGet = 0x23,
    kMuxPidMapSet = 0x24,
    kMuxOutMap = 0x99,
};

// What one copy of the multiplex page sends: its type byte, its record layout and its time-outs.
struct TMuxExchange {
    std::uint8_t type = 0x91;
    MuxPrgLayout layout = MuxPrgLayout::Canonical;
    bool outSourceWords = true; // output records carry the source input in their first word
    int readTimeoutMs = 1000;   // counts, records, select and unselect
    int mapTimeoutMs = 1000;    // the program-to-outputs map
    int pidMapGetTimeoutMs = 1000;
    int pidMapSetTimeoutMs = 2000;
    int tsParamsTimeoutMs = 1000;
    bool inputsPerOutCh = false; // 0x4F: the input requests (0x15, 0x16, 0x17, 0x99) carry the output channel
};
// The profile row of a type (0x91, 0x4A, 0x4D, 0x4F, 0x86, 0x90, 0x4C); any other type gets 0x91's
// row with its own type byte.
TMuxExchange MuxExchangeOf(int type);

// ---- Program lists ------------------------------------------------------------------------------

// The number of programs of an output channel or an input; 0 when the exchange fails (a reply of
// only the echo fails).
int MuxGetOutPrgCount(const TMuxExchange &x, const QString &ip, int port, int card, int outCh);
// `outCh` goes into the input requests only where the exchange says so.
int MuxGetInPrgCount(const TMuxExchange &x, const QString &ip, int port, int card, int input, int outCh = 0);
// Record `index` (from 0); false (record untouched) when the exchange fails. A reply shorter than
// the record fails too: a record is never padded.
bool MuxGetOutPrgRecord(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index,
                        TMuxPrgRecord &record);
bool MuxGetInPrgRecord(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index,
                       TMuxPrgRecord &record, int outCh = 0);
// The whole program list of an output channel or an input: the count, then every record; nothing
// when any of these reads failed or came short (a list read in part replaces nothing).
std::optional<std::vector<TMuxPrgRecord>> MuxReadOutPrgList(const TMuxExchange &x, const QString &ip, int port,
                                                            int card, int outCh);
std::optional<std::vector<TMuxPrgRecord>> MuxReadInPrgList(const TMuxExchange &x, const QString &ip, int port,
                                                           int card, int input, int outCh = 0);

// The output channels into which an input program is multiplexed (the 0x99 reply: a count, then up
// to 256 channel numbers).
struct TPrgOutMap {
    static constexpr int kMaxChannels = 256;
    static constexpr int kSize = 4 + 4 * kMaxChannels;
    int count = 0;
    std::array<qint32, kMaxChannels> channels{};

    // "1,3,4".
    QString joined() const;
};
// Bounded by the list's room and by the bytes given.
TPrgOutMap DecodePrgOutMap(std::span<const std::uint8_t> payload);
// A failed exchange gives a count of 0.
TPrgOutMap MuxGetPrgOutMap(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index,
                           int outCh = 0);

// Selection and edits; true when the device echoed the request.
bool MuxSelectProgram(const TMuxExchange &x, const QString &ip, int port, int card, int input, int index, int outCh);
bool MuxUnselectProgram(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index);
// A negative time-out counts as 0, which waits the socket's 60 s.
bool MuxParseInput(const TMuxExchange &x, const QString &ip, int port, int card, int input, int timeoutMs,
                   int outCh = 0);
bool MuxModifyProgram(const TMuxExchange &x, const QString &ip, int port, int card, int outCh, int index,
                      const TMuxPrgRecord &record);

// The output-program functions the scrambler pages list their programs with: the count (nothing
// without an echoed reply that carries it), and record `index` converted to host order into
// `record` (false, the record untouched, when the exchange fails or the record came short).
std::optional<int> D91GetOutPrgCount(const QString &ip, int port, int card, int outCh);
bool D91GetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index);
std::optional<int> D4AGetOutPrgCount(const QString &ip, int port, int card, int outCh);
bool D4AGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index);
std::optional<int> D4DGetOutPrgCount(const QString &ip, int port, int card, int outCh);
bool D4DGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index);
std::optional<int> D4FGetOutPrgCount(const QString &ip, int port, int card, int outCh);
bool D4FGetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index);
std::optional<int> D90GetOutPrgCount(const QString &ip, int port, int card, int outCh);
bool D90GetOutPrgInfo(const QString &ip, int port, std::span<std::uint8_t, TMuxPrgRecord::kSize> record, int card,
                      int outCh, int index);

// ---- Declared blocks ----------------------------------------------------------------------------

// The fixed head of the program record in its two layouts (the names and streams follow it).
extern const TBlockLayout kMuxPrgRecordLayout;
extern const TBlockLayout kMuxPrgRecordFirstLayout;

// The output transport-stream parameters (commands 0x0B get, 0x0F set): TS ID, original network
// ID, SDT send (word at 8, 1 = send) and NIT insertion (word at 12, 1 = insert), then the output
// address, port, IP enable byte and a reserved byte sent as 0. The two switch words are shown by
// radio pairs, which the pages handle themselves.
extern const TBlockLayout kMuxTsParamsLayout;
// The first design's 16-byte block: the same four words without the output address.
extern const TBlockLayout kMuxTsParams16Layout;
// Type 0x4D: the output bitrate in kbit/s (a big-endian word, typed in Mbit/s), and the service
// address block (service IP, mask, gateway, MAC address, two reserved bytes).
extern const TBlockLayout kMuxOutputBitrateLayout;
extern const TBlockLayout kMuxServiceBlockLayout;

} // namespace orvik::panels
