/*
 * Copies the virtual channel table between the device record and the editor's own record, field by
 * field. Coming in, each fixed-size name is decoded to text; going out, names are encoded again
 * and the channel numbers are cut back to 16 bits. Both directions stop at kMaxChannels, so a
 * larger count never indexes past that many entries.
 */
#include "editors/core/nit_vct_dialog_record.h"

#include "toolbox/psi/byte_order.h"
#include "toolbox/texts/device_text.h"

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
        d.channels.append({c.programNumber, DecodeDeviceText(QByteArrayView(c.shortName.data(), c.shortName.size())),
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
    // Stores the limited count: 70 dialog channels are written as 64. Device entries past the
    // count keep their old contents.
    record.channelCount = static_cast<quint16>(n);
    for (int i = 0; i < n; ++i) {
        const TVctDialogChannel &from = channels[i];
        TVctChannel &c = record.channels[static_cast<size_t>(i)];
        c.programNumber = static_cast<quint16>(from.programNumber);
        c.majorChannelNumber = static_cast<quint16>(from.majorChannelNumber);
        c.minorChannelNumber = static_cast<quint16>(from.minorChannelNumber);
        c.sourceId = static_cast<quint16>(from.sourceId);
        // The dialog checks that every name encodes; one that does not is left empty.
        const QByteArray name = EncodeDeviceText(from.shortName, static_cast<qsizetype>(c.shortName.size())).bytes;
        // Clears the whole field first, since a shorter name would otherwise leave the tail of the
        // old one behind it.
        c.shortName.fill('\0');
        std::memcpy(c.shortName.data(), name.constData(), static_cast<size_t>(name.size()));
    }
}

} // namespace orvik
