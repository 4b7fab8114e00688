#include "editors/core/nit_vct_dialog_record.h"

#include "toolbox/psi/byte_order.h"

#include <algorithm>
#include <cstring>

namespace orvik {

TVctDialogRecord TVctDialogRecord::fromDevice(const TVctRecord &record)
{
    TVctDialogRecord d;
    d.modulationMode = static_cast<quint16>(record.modulationMode);
    d.carrierFrequency = record.carrierFrequency;
    d.channelTsId = record.transportStreamId;
    const int n = std::min<int>(record.channelCount, kMaxChannels);
    for (int i = 0; i < n; ++i) {
        const TVctChannel &c = record.channels[static_cast<size_t>(i)];
        const auto end = std::find(c.shortName.begin(), c.shortName.end(), '\0');
        d.channels.append({c.programNumber, QString::fromLatin1(c.shortName.data(), end - c.shortName.begin()),
                           c.majorChannelNumber, c.minorChannelNumber, c.sourceId});
    }
    return d;
}

void TVctDialogRecord::toDevice(TVctRecord &record) const
{
    record.modulationMode = modulationMode;
    record.carrierFrequency = carrierFrequency;
    record.transportStreamId = channelTsId;
    const int n = std::min<int>(static_cast<int>(channels.size()), kMaxChannels);
    record.channelCount = static_cast<quint16>(n);
    for (int i = 0; i < n; ++i) {
        const TVctDialogChannel &from = channels[i];
        TVctChannel &c = record.channels[static_cast<size_t>(i)];
        c.programNumber = static_cast<quint16>(from.programNumber);
        c.majorChannelNumber = static_cast<quint16>(from.majorChannelNumber);
        c.minorChannelNumber = static_cast<quint16>(from.minorChannelNumber);
        c.sourceId = static_cast<quint16>(from.sourceId);
        const QByteArray name = from.shortName.toLatin1().left(7);
        c.shortName.fill('\0');
        std::memcpy(c.shortName.data(), name.constData(), static_cast<size_t>(name.size()));
    }
}

} // namespace orvik
