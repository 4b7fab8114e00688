#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace orvik {

struct TVctRecord;

// One virtual channel as the VCT editor shows it.
struct TVctDialogChannel {
    quint32 programNumber = 0;
    QString shortName;          // up to 64 characters in the editor; the device keeps 7
    quint32 majorChannelNumber = 0;
    quint32 minorChannelNumber = 0;
    quint32 sourceId = 0;

    bool operator==(const TVctDialogChannel &) const = default;
};

// The ATSC virtual channel table as the VCT editor holds it.
struct TVctDialogRecord {
    static constexpr int kMaxChannels = 64; // the room of the device record

    quint16 transportStreamId = 0;
    quint16 modulationMode = 0;
    quint32 carrierFrequency = 0;   // all 32 bits of the device field
    quint16 channelTsId = 0;
    QList<TVctDialogChannel> channels;

    bool operator==(const TVctDialogRecord &) const = default;

    // From a device record in host order; at most 64 channels are taken.
    static TVctDialogRecord fromDevice(const TVctRecord &record);
    // Into a device record (host order): the fields the editor owns; the unused word and the
    // byte after each short name stay as they were. At most 64 channels are written.
    void toDevice(TVctRecord &record) const;
};

} // namespace orvik
