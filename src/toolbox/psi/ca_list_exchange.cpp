/*
 * Frames a channel's CA list as one request and sends it. The sender relies on the builder's empty
 * result to stop, so a list that cannot be encoded never goes out.
 */
#include "toolbox/psi/ca_list_exchange.h"

#include "toolbox/psi/prg_tlv.h"
#include "toolbox/transport/exchange.h"

#include <array>
#include <cstring>

namespace orvik {

QByteArray BuildCaListRequest(quint8 b0, quint8 b1, quint8 b2, quint8 channel, const TCaList &caList)
{
    QByteArray item;
    if (WriteCaListTlv(caList, item) < 0)
        return {};
    QByteArray request;
    request.reserve(8 + item.size());
    request.append(char(b0)).append(char(b1)).append(char(b2)).append(char(channel));
    // Counts the item alone, not the 8 bytes before it: a 300-byte item gives 01 2C in a 308-byte
    // request.
    request.append(char(item.size() >> 8)).append(char(item.size()));
    request.append(2, '\0');
    request.append(item);
    return request;
}

int SendCaList(quint8 b0, quint8 b1, quint8 b2, const QString &ip, int port, quint8 channel,
               const TCaList &caList)
{
    const QByteArray request = BuildCaListRequest(b0, b1, b2, channel, caList);
    if (request.isEmpty())
        return -1;
    std::array<std::uint8_t, 1024> buffer{};
    std::memcpy(buffer.data(), request.constData(), size_t(request.size()));
    return SendRequest(ip, port, buffer, int(request.size()), 1000);
}

} // namespace orvik
