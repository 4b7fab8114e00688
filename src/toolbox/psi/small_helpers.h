#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QString>

#include <cstdint>
#include <span>

namespace orvik {

// a = bits 7-6, b = bits 5-4, c = bits 3-2, d = bits 1-0.
void SplitByte2222(quint8 byte, quint8 &a, quint8 &b, quint8 &c, quint8 &d);
// The inverse of SplitByte2222.
constexpr quint8 PackByte2222(quint8 a, quint8 b, quint8 c, quint8 d)
{
    return quint8(((a & 3) << 6) | ((b & 3) << 4) | ((c & 3) << 2) | (d & 3));
}

// True when the reply has at least 2 bytes and its first 32-bit word is not 0xFFFFFFFF (a reply
// of 2 or 3 bytes has no full word and counts as valid).
bool IsReplyValid(QByteArrayView reply);

// The decimal texts of a list of values joined by "," without blanks ("1,5,12"); empty for none.
QString JoinIntList(std::span<const qint32> values);
QString IntToAnsiText(qint64 value);

// 1 when x > y, 0 when equal, -1 otherwise.
int CompareDoubles(double x, double y);
// CompareDoubles of the doubles that begin two records (a qsort-style comparison).
int CompareDoubleItems(const void *a, const void *b);

// Marks a limit that a device reply must keep; a failed check is logged.
void DebugCheck(bool condition, const char *what = nullptr);

} // namespace orvik
