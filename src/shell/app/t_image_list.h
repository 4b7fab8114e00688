#pragma once

#include <QtCore/QHash>
#include <QtGui/QIcon>

namespace orvik {

// The main window's image lists: the device tree's node images and the images handed to panels.
// Images are drawn on first use (a coloured lamp per index), so no picture files are needed.
class TImageList {
public:
    // Tree images: a frequency point, a device that answered, one that did not, and the three
    // status images of the IP-QAM devices.
    static constexpr int kFreqPoint = 0;
    static constexpr int kOnline = 47;
    static constexpr int kOffline = 48;
    static constexpr int kStatus1 = 49;
    static constexpr int kStatus2 = 50;
    static constexpr int kStatus3 = 51;

    QIcon icon(int index) const;

private:
    mutable QHash<int, QIcon> m_icons;
};

} // namespace orvik
