#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

// Program selection and PID filters of the four-input QAM modulator (type 0x88).
//
// 'G' 88 18 k: the reply echoes the 4-byte request, then a program count and 16-byte entries (a
// length byte, at most 15, and the name). 'G' 88 16 / 17: four excluded-program lists one after
// the other, each an input byte, a count and that many 0-based program indexes. 'G' 88 05 / 06:
// a 1024-byte PID bitmap, bit b of byte j standing for PID 8j + b (set = blocked).

namespace orvik::panels {

// The device takes the PID filter commands (and the first input's PSI parse) on this port.
inline constexpr int kD88PidFilterPort = 2007;
inline constexpr int kD88PidCount = 8192;
inline constexpr int kD88PidBitmapSize = 1024;
inline constexpr int kD88ListBufferSize = 1024;
inline constexpr int kD88MaxPrograms = (kD88ListBufferSize - 5) / 16; // 63

// The names of a 'G' 88 18 reply (echo included): only entries the reply holds whole are read, at
// most kD88MaxPrograms; a name length above 15 counts as 15 and a zero byte ends the name.
QStringList DecodeD88ProgramNames(QByteArrayView reply);

struct TD88ExcludedList
{
    int count = 0;                      // as the device declared it
    std::vector<std::uint8_t> indexes;  // those the reply held
    bool operator==(const TD88ExcludedList &) const = default;
};
using TD88ExcludedLists = std::array<TD88ExcludedList, 4>;

// The four lists after the 3-byte echo; a list cut short by the end of the reply keeps the
// indexes received, and the lists after it are empty.
TD88ExcludedLists DecodeD88ExcludedLists(QByteArrayView lists);
// The four lists as 'G' 88 17 carries them, input i written as i.
QByteArray EncodeD88ExcludedLists(const TD88ExcludedLists &lists);

// Which of `programCount` rows show checked (the program goes through): all, except the excluded
// indexes inside the list, unless the excluded count is above the program count (then all).
std::vector<bool> D88ProgramChecks(int programCount, const TD88ExcludedList &excluded);
// The excluded list of a check list's states: the indexes of the unchecked rows.
TD88ExcludedList D88ExcludedFromChecks(const std::vector<bool> &checked);

using TD88PidFlags = std::bitset<kD88PidCount>;
// `bitmap` must hold kD88PidBitmapSize bytes.
TD88PidFlags DecodeD88PidBitmap(QByteArrayView bitmap);
QByteArray EncodeD88PidBitmap(const TD88PidFlags &flags);
// "PID:0x0000" .. "PID:0x1FFF".
QString D88PidRowText(int pid);

} // namespace orvik::panels
