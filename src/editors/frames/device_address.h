#pragma once

#include <QtCore/QString>

#include <functional>

namespace orvik {

// How a sub-frame that sends its own requests learns its device's address: two getters that its
// owner sets before the frame's set-up and that the frame asks at each exchange (device panels hand
// over their own GetDeviceIp and GetDevicePort).
struct TAddressGetters {
    std::function<QString()> ip;
    std::function<int()> port;

    bool isSet() const { return bool(ip) && bool(port); }
};

} // namespace orvik
