#include "toolbox/transport/fragmented_list.h"

#include "toolbox/transport/udp_socket.h"

#include <QtCore/QList>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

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

// Copies at most 1000 list bytes of a fragment datagram to `at`.
void placeFragment(QByteArray &out, QByteArrayView datagram, int headerLength, qsizetype at)
{
    const qsizetype from = headerLength + 3;
    if (datagram.size() <= from)
        return;
    const qsizetype count = std::min<qsizetype>(datagram.size() - from, kListFragmentBytes);
    std::memcpy(out.data() + at, datagram.data() + from, size_t(count));
}

// Receives the next datagram that begins with `head`; at most kMaxForeign others are dropped.
int receiveWithHead(CUdpSocket &socket, std::span<std::uint8_t> buffer, QByteArrayView head)
{
    constexpr int kMaxForeign = 256;
    for (int dropped = 0; dropped <= kMaxForeign; ++dropped) {
        const int got = socket.Recv(buffer);
        if (got < 0 || head.isEmpty())
            return got;
        if (got >= head.size() && std::memcmp(buffer.data(), head.data(), size_t(head.size())) == 0)
            return got;
    }
    return -1;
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
    if (!fragmentsFit(headerLength, fragments) || further.size() < fragments - 1)
        return {};
    QByteArray out(headerLength + qsizetype(kListFragmentBytes) * fragments, '\0');
    std::memcpy(out.data(), first.data(), size_t(std::min<qsizetype>(first.size(), headerLength)));
    if (fragments > 0)
        placeFragment(out, first, headerLength, headerLength);
    for (int i = 1; i < fragments; ++i)
        placeFragment(out, further[i - 1], headerLength, headerLength + qsizetype(kListFragmentBytes) * i);
    return out;
}

QByteArray ReceiveFragmentedList(CUdpSocket &socket, int headerLength, QByteArrayView head)
{
    std::vector<std::uint8_t> buffer(static_cast<size_t>(kFragmentedListRoom));
    const int got = receiveWithHead(socket, buffer, head);
    if (got <= 0)
        return {};
    const QByteArrayView first(buffer.data(), got);
    if (!listIsFragmented(first, headerLength))
        return first.toByteArray();
    const int fragments = announcedFragments(first, headerLength);
    if (!fragmentsFit(headerLength, fragments))
        return {};
    QList<QByteArray> further;
    std::array<std::uint8_t, kListFragmentDatagram> piece{};
    for (int i = 1; i < fragments; ++i) {
        const int length = receiveWithHead(socket, piece, head);
        if (length < 0)
            return {};
        further.append(QByteArray(reinterpret_cast<const char *>(piece.data()), length));
    }
    return JoinListFragments(first, further, headerLength);
}

} // namespace orvik
