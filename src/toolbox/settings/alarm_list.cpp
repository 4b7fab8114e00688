/*
 * Decodes an alarm poll reply into a fixed-size list, trusting the count byte only as far as the
 * bytes present.
 */
#include "toolbox/settings/alarm_list.h"

#include <cstring>

namespace orvik {

bool ParseAlarmList(TAlarmList &list, const QByteArray &reply)
{
    list = TAlarmList{};
    if (reply.size() < 4)
        return false;
    list.family = static_cast<quint8>(reply.at(2));
    const int claimed = static_cast<quint8>(reply.at(3));
    // A 9-byte reply claiming 5 codes holds (9 - 4) / 2 = 2; the odd byte is ignored.
    const int held = static_cast<int>((reply.size() - 4) / 2);
    list.count = static_cast<quint8>(qMin(claimed, held));
    for (int i = 0; i < list.count; ++i)
        std::memcpy(&list.codes[static_cast<size_t>(i)], reply.constData() + 4 + 2 * i, sizeof(quint16));
    return true;
}

} // namespace orvik
