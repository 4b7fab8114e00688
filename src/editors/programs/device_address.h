#pragma once

#include <QtCore/QString>

#include <functional>

namespace orvik {

// Where a sub-frame sends its requests: the owner hands over an IP-text getter and a port getter,
// called at each exchange.
struct DeviceAddress {
    std::function<QString()> ip;
    std::function<int()> port;

    bool isSet() const { return ip && port; }
};

} // namespace orvik
