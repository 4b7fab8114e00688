#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The single-program transcoder with a tuner (device type 0x92), and the program list, search
// status and card table that the transcoders and the HD decoder share.
//
// Parameter block (96 bytes, 'G' 0x92 0x11 / 0x12) and transcoder block (63 bytes, 0x18 / 0x19);
// numbers little-endian, IPv4 addresses in network order. The program list (0x13) comes in
// numbered fragments of 38-byte entries; the search status (0x17) is 15 bytes.

namespace orvik::panels {

inline constexpr int kD92DeviceType = 0x92;
inline constexpr int kD92ParamSize = 96;
inline constexpr int kD92TranscodeSize = 63;

inline constexpr int kD92ReadParams = 0x11;
inline constexpr int kD92WriteParams = 0x12;
inline constexpr int kD92ProgramList = 0x13;
inline constexpr int kD92SearchStatus = 0x17;
inline constexpr int kD92ReadTranscode = 0x18;
inline constexpr int kD92WriteTranscode = 0x19;

// Parameter-block bytes the panel handles by hand.
inline constexpr int kD92ProgramCountOffset = 12;
inline constexpr int kD92SelectedProgramOffset = 14;
inline constexpr int kD92TunerTypeOffset = 48;
inline constexpr int kD92HardwareTypeOffset = 50;
inline constexpr int kD92ResetCounterOffset = 51;
inline constexpr int kD92SearchCounterOffset = 52;
inline constexpr int kD92CardOffset = 56;
inline constexpr int kD92SignalStrengthOffset = 92;
inline constexpr int kD92SignalQualityOffset = 93;
// Transcoder-block names: provider 20 characters + NUL, program 20 characters NUL-padded.
inline constexpr int kD92ProviderOffset = 22;
inline constexpr int kD92ProgramNameOffset = 43;
inline constexpr int kD92NameChars = 20;

// Parameter fields both transcoders (0x92 and 0xA0) place alike: addresses, ports, IP output.
inline constexpr TFieldRow kTranscoderInputIpRow = IpRow("ipsrc_ip", 0).BigEndian().Caption("Input IP");
inline constexpr TFieldRow kTranscoderOutputIpRow = IpRow("ipdest_ip", 4).BigEndian().Caption("Output IP");
inline constexpr TFieldRow kTranscoderInputPortRow = WholeRow("edtsrc_port", 8, 2).Port().Caption("Port");
inline constexpr TFieldRow kTranscoderOutputPortRow = WholeRow("edtdest_port", 10, 2).Port().Caption("Port");
inline constexpr TFieldRow kTranscoderIpOutputRow = FlagRow("chkenableIPOutput", 35, 1).Caption("IP Output");
inline constexpr int kTranscoderSelectedProgramOffset = 14;
inline constexpr int kTranscoderHardwareTypeOffset = 50;
inline constexpr int kTranscoderResetCounterOffset = 51;
inline constexpr int kTranscoderSearchCounterOffset = 52;

inline constexpr int kD92HardwareSd = 17;
inline constexpr int kD92HardwareHd = 97;

// The declared rows of both blocks (names, card bytes, the selected program and the signal bytes
// are the panel's own).
extern const TBlockLayout kD92ParamLayout;
extern const TBlockLayout kD92TranscodeLayout;

// ---- Program list ---------------------------------------------------------------------------------

inline constexpr int kProgramListEntrySize = 38;
inline constexpr int kProgramListRoom = 256;

struct ProgramListEntry
{
    QString name;      // the 32-byte NUL-terminated name at offset 2
    bool scrambled = false; // byte 34 == 1
};

// Whole entries of the list data (a trailing part entry is dropped), at most 256.
std::vector<ProgramListEntry> DecodeProgramList(const QByteArray &data);

// Reads a fragmented program list: sends 'G' type command to ip:port and gathers the numbered
// fragments (each waits up to timeoutMs). The list data (fragment headers removed), or nothing when
// a fragment did not come, a datagram of another transfer came, or the count was 0. A failure is
// noted naming the list (`what`).
std::optional<QByteArray> ReadFragmentedProgramList(const QString &ip, int port, int type, int command,
                                                    int timeoutMs = 1000, const QString &what = QStringLiteral("program list"));

// The text of program-list entry j (from 0) in a program selection: "j+1 name", or j alone when
// the name is blank.
QString ProgramChoiceText(int j, const QString &name);

// ---- Card table -----------------------------------------------------------------------------------

// One row's choice on the card grid.
enum class CardChoice : std::int8_t { None = -1, Unselected = 0, CardA = 1, CardB = 2 };

inline constexpr int kCardBytes = 32;
inline constexpr int kCardPrograms = 128; // the block carries 128 programs, 2 bits each

// Splits the 32 card bytes into the choices of the first `programs` rows (byte n: programs 4n+1 ..
// 4n+4 from bits 7-6 down to 1-0; 3 is no choice). Rows past 128 get None.
std::vector<CardChoice> UnpackCardBytes(const QByteArray &cardBytes, int programs);
// Packs the choices of the first 128 rows (None as 0) into 32 bytes, first choice in bits 7-6.
QByteArray PackCardBytes(const std::vector<CardChoice> &choices);

// ---- Program search ---------------------------------------------------------------------------------

inline constexpr int kSearchStatusSize = 15;
inline constexpr int kSearchTimeoutMs = 15000;
inline constexpr int kSearchPollMs = 200;

struct ProgramSearchStatus
{
    int state = 0;
    int signalStrength = 0;
    int signalQuality = 0;
    int programs = 0;

    static ProgramSearchStatus Decode(const QByteArray &fifteenBytes);
};

// What the search loop needs: a clock, a wait, the status request, the progress steps, the message
// seam and, optionally, whether the operator cancelled (the loop then ends before its next request).
struct ProgramSearchHooks
{
    std::function<qint64()> nowMs;
    std::function<void(int ms)> wait;
    std::function<std::optional<ProgramSearchStatus>()> requestStatus;
    std::function<void(int shownSteps)> showSteps; // 1..3 progress shapes shown
    std::function<void(const QString &text)> message;
    std::function<bool()> cancelled;
};

// The search's steps, for a progress bar: states 1, 2 and 3.
inline constexpr int kSearchSteps = 3;

// Polls the search status every 200 ms for up to 15 s: states 1..3 show the progress steps, 3 also
// reports the programs found and ends the search, 254 and 255 end it with their message, 4 ends it
// silently; a failed request ends the loop, and so does a cancel. The last status read, or nothing
// when the last request failed, none was made or the operator cancelled.
std::optional<ProgramSearchStatus> RunProgramSearch(const ProgramSearchHooks &hooks);

} // namespace orvik::panels
