#include "toolbox/transport/fragmented_list.h"

#include <QtCore/QList>

#include <algorithm>

namespace orvik {

namespace {

bool listIsFragmented(QByteArrayView first, int headerLength)
{
    return first.size() > headerLength + 2 && quint8(first[headerLength - 2]) == 1;
}

int announcedFragments(QByteArrayView first, int headerLength)
{
    return quint8(first[headerLength + 2]);
}

// The list bytes a fragment datagram carries, from offset H + 3: all of them (a fragment carrying
// more than its 1000-byte slot holds cuts the list; none is trimmed to fit).
QByteArrayView fragmentBytes(QByteArrayView datagram, int headerLength)
{
    const qsizetype from = headerLength + 3;
    if (datagram.size() <= from)
        return {};
    return datagram.sliced(from);
}

bool fragmentsFit(int headerLength, int fragments)
{
    return headerLength + qsizetype(kListFragmentBytes) * fragments <= kFragmentedListRoom;
}

} // namespace

QByteArray JoinListFragments(QByteArrayView first, const QList<QByteArray> &further, int headerLength)
{
    if (first.isEmpty())
        return {};
    if (!listIsFragmented(first, headerLength))
        return first.toByteArray();
    const int fragments = announcedFragments(first, headerLength);
    if (fragments == 0 || !fragmentsFit(headerLength, fragments) || further.size() < fragments - 1)
        return {};
    QByteArray out = first.first(headerLength).toByteArray();
    out.reserve(headerLength + qsizetype(kListFragmentBytes) * fragments);
    for (int i = 0; i < fragments; ++i) {
        const QByteArrayView bytes = fragmentBytes(i == 0 ? first : QByteArrayView(further[i - 1]), headerLength);
        // A fragment before the last that is short of its slot cuts the list, and so does any that
        // carries more than its slot holds.
        if ((i + 1 < fragments && bytes.size() < kListFragmentBytes) || bytes.size() > kListFragmentBytes)
            return {};
        out += bytes;
    }
    return out;
}

} // namespace orvik
