/*
 * Converts program names, excluded-program lists and PID bitmaps between the device's bytes and
 * the forms a panel shows. Excluded lists go from bytes to indexes to check states, and back the
 * same way for a write. The decoders stop where the received data ends.
 */
#include "panels/core/d88_programs.h"

#include "toolbox/texts/device_text.h"

#include <algorithm>

namespace orvik::panels {

QStringList DecodeD88ProgramNames(QByteArrayView reply)
{
    QStringList names;
    if (reply.size() < 5)
        return names;
    const int declared = std::min<int>(quint8(reply[4]), kD88MaxPrograms);
    // A 40-byte reply declaring 3 names gives (40 - 5) / 16 = 2.
    const int held = int((reply.size() - 5) / 16);
    const int count = std::min(declared, held);
    for (int n = 0; n < count; ++n) {
        const QByteArrayView entry = reply.sliced(5 + 16 * n, 16);
        const int length = std::min<int>(quint8(entry[0]), 15);
        QByteArrayView name = entry.sliced(1, length);
        const qsizetype zero = name.indexOf('\0');
        if (zero >= 0)
            name = name.first(zero);
        names << DecodeDeviceText(name);
    }
    return names;
}

TD88ExcludedLists DecodeD88ExcludedLists(QByteArrayView lists)
{
    TD88ExcludedLists out;
    qsizetype at = 0;
    for (TD88ExcludedList &list : out) {
        if (at + 2 > lists.size())
            break;
        // Lists are assigned by position; the input byte before the count is skipped.
        list.count = quint8(lists[at + 1]);
        at += 2;
        const qsizetype held = std::min<qsizetype>(list.count, lists.size() - at);
        for (qsizetype i = 0; i < held; ++i)
            list.indexes.push_back(quint8(lists[at + i]));
        at += list.count;
        // With a count of 5 and 3 bytes left, the list keeps count 5 and three indexes.
        if (held < list.count)
            break;
    }
    return out;
}

QByteArray EncodeD88ExcludedLists(const TD88ExcludedLists &lists)
{
    QByteArray out;
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const auto &indexes = lists[i].indexes;
        out.append(char(i));
        // The length comes from the indexes held, not from `count`, so it matches the bytes that
        // follow.
        out.append(char(indexes.size()));
        for (std::uint8_t index : indexes)
            out.append(char(index));
    }
    return out;
}

std::vector<bool> D88ProgramChecks(int programCount, const TD88ExcludedList &excluded)
{
    // A negative count would turn into a huge size without the limit at 0.
    std::vector<bool> checked(std::size_t(std::max(programCount, 0)), true);
    if (excluded.count > programCount)
        return checked;
    for (std::uint8_t index : excluded.indexes)
        if (index < programCount)
            checked[index] = false;
    return checked;
}

TD88ExcludedList D88ExcludedFromChecks(const std::vector<bool> &checked)
{
    TD88ExcludedList list;
    // Indexes are single bytes, so rows from 256 on cannot be expressed.
    for (std::size_t row = 0; row < checked.size() && row < 256; ++row)
        if (!checked[row])
            list.indexes.push_back(std::uint8_t(row));
    list.count = int(list.indexes.size());
    return list;
}

TD88PidFlags DecodeD88PidBitmap(QByteArrayView bitmap)
{
    TD88PidFlags flags;
    const int bytes = std::min<int>(int(bitmap.size()), kD88PidBitmapSize);
    for (int j = 0; j < bytes; ++j) {
        const auto byte = quint8(bitmap[j]);
        // The lowest bit comes first: byte 2 holding 0x05 sets PIDs 16 and 18.
        for (int b = 0; b < 8; ++b)
            if (byte >> b & 1)
                flags.set(std::size_t(8 * j + b));
    }
    return flags;
}

QByteArray EncodeD88PidBitmap(const TD88PidFlags &flags)
{
    QByteArray bitmap(kD88PidBitmapSize, '\0');
    for (int pid = 0; pid < kD88PidCount; ++pid)
        if (flags.test(std::size_t(pid)))
            bitmap[pid / 8] = char(quint8(bitmap[pid / 8]) | 1u << (pid % 8));
    return bitmap;
}

QString D88PidRowText(int pid)
{
    // Only the digits are upper-cased, so the prefix keeps its small x: 256 gives PID:0x0100.
    return QStringLiteral("PID:0x") + QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace orvik::panels
