/*
 * Talks to the DS3 adapter in single request and reply exchanges and turns its stream counts into
 * rates and display texts. A status passes from ReadDs3Status through DecodeDs3Status; the page's
 * rate text comes from Ds3RateKbits followed by Ds3RateText.
 */
#include "pages/core/ds3_status.h"

#include "toolbox/tables/decimal_text.h"
#include "toolbox/transport/exchange.h"

#include <array>

namespace orvik::pages {

// Reads up to index 10 without a length check, so the caller must supply all 11 bytes.
Ds3Status DecodeDs3Status(const std::uint8_t *reply)
{
    Ds3Status status;
    status.ds3ToAsiMode = reply[3];
    status.asiToDs3Mode = reply[4];
    status.ds3ToAsiLocked = reply[5] == 1;
    status.asiToDs3Locked = reply[6] == 1;
    status.ds3ToAsiCount = std::uint16_t(reply[7] | (reply[8] << 8));
    status.asiToDs3Count = std::uint16_t(reply[9] | (reply[10] << 8));
    return status;
}

std::int64_t Ds3RateKbits(std::uint16_t count)
{
    // Both steps round down, so their order matters: a count of 100 gives 150400, shifted to 146,
    // then 18250 / 128 = 142.
    return ((std::int64_t(count) * 1504) >> 10) * 125 / 128;
}

QString Ds3RateText(std::int64_t kbits)
{
    if (kbits == 0)
        return QStringLiteral("0.0");
    QString text = UnitsToDecimal(kbits, 3);
    // Removes just the zero before the point, so 142 shows as ".142" while a rate of 1000 or more
    // keeps its whole part.
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    return text;
}

QString Ds3LockText(bool locked)
{
    return locked ? QStringLiteral("Lock") : QStringLiteral("Un Lock");
}

std::optional<Ds3Status> ReadDs3Status(const QString &ip, int port)
{
    const std::array<std::uint8_t, 3> request{0x47, 0x41, 0x01};
    std::array<std::uint8_t, kDs3StatusSize> reply{};
    if (SendRequestEx(ip, port, request, reply, kDs3StatusTimeoutMs) != kDs3StatusSize)
        return std::nullopt;
    return DecodeDs3Status(reply.data());
}

bool SetDs3Modes(const QString &ip, int port, std::uint8_t ds3ToAsi, std::uint8_t asiToDs3)
{
    const std::array<std::uint8_t, 5> request{0x47, 0x41, 0x02, ds3ToAsi, asiToDs3};
    std::array<std::uint8_t, 5> reply{};
    // Zero or more bytes count as success; the reply's content is not examined.
    return SendRequestEx(ip, port, request, reply, kDs3SetTimeoutMs) >= 0;
}

} // namespace orvik::pages
