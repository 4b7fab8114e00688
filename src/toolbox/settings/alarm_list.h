#pragma once

#include <QtCore/QByteArray>

#include <array>

namespace orvik {

// The alarm list of a device's answer to the alarm poll ('G' 0x95): family byte, code count, then
// the 16-bit alarm codes as they lie in the reply (no byte-order change).
struct TAlarmList
{
    quint8 family = 0;
    quint8 count = 0;
    std::array<quint16, 255> codes{};
};

// Fills the list from a reply: family = byte 2, count = byte 3, codes from byte 4. A reply shorter
// than its count claims keeps only the codes it holds (count lowered to match); a reply shorter
// than four bytes gives an empty list and false.
bool ParseAlarmList(TAlarmList &list, const QByteArray &reply);

} // namespace orvik
