#pragma once

#include <QtCore/QString>

#include <functional>

namespace orvik {

// Where a panel or sub-frame sends its requests: two getters that the owner sets before the frame's
// set-up and that the frame asks at each exchange (device panels hand over their own bound IP text
// and bound port).
struct TAddressGetters {
    std::function<QString()> ip;
    std::function<int()> port;

    bool isSet() const { return bool(ip) && bool(port); }
};

} // namespace orvik
