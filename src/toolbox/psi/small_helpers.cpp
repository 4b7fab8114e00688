/*
 * Small stateless helpers for unpacking bits, testing replies, formatting integers, comparing
 * doubles and logging failed checks.
 */
#include "toolbox/psi/small_helpers.h"

#include <QtCore/QDebug>
#include <QtCore/QStringList>

#include <cstring>

namespace orvik {

void SplitByte2222(quint8 byte, quint8 &a, quint8 &b, quint8 &c, quint8 &d)
{
    // For example 0x1B, binary 00 01 10 11, gives 0, 1, 2, 3.
    a = (byte >> 6) & 3;
    b = (byte >> 4) & 3;
    c = (byte >> 2) & 3;
    d = byte & 3;
}

bool IsReplyValid(QByteArrayView reply)
{
    if (reply.size() < 2)
        return false;
    if (reply.size() < 4)
        return true;
    const auto *p = reinterpret_cast<const quint8 *>(reply.data());
    return !(p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF && p[3] == 0xFF);
}

QString JoinIntList(std::span<const qint32> values)
{
    QStringList parts;
    parts.reserve(qsizetype(values.size()));
    for (qint32 v : values)
        parts.append(QString::number(v));
    return parts.join(QLatin1Char(','));
}

QString IntToAnsiText(qint64 value) { return QString::number(value); }

int CompareDoubles(double x, double y)
{
    if (x > y)
        return 1;
    // A NaN fails both tests and gives -1 in either order, so values to be sorted must not contain
    // one.
    if (x == y)
        return 0;
    return -1;
}

int CompareDoubleItems(const void *a, const void *b)
{
    double x;
    double y;
    // Copying the bytes avoids requiring the records to be aligned for double.
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return CompareDoubles(x, y);
}

void DebugCheck(bool condition, const char *what)
{
    // A failed check only logs; the caller carries on.
    if (!condition)
        qWarning("check failed: %s", what ? what : "(unnamed)");
}

} // namespace orvik
