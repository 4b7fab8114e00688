#pragma once

#include "panels/d70/d70_scrambler_v2_panel.h"
#include "toolbox/transport/device_link.h"

class QSocketNotifier;
class QTimer;

namespace orvik {

// A link status poll under way: the exchange waits for its reply while the window goes on. Complete
// wherever the panel is made or destroyed.
struct TfmD70::LinkPoll
{
    LinkPoll(const QString &ip, int port) : exchange(ip, port) {}

    TPendingExchange exchange;
    QSocketNotifier *notifier = nullptr;
    QTimer *timer = nullptr;
};

} // namespace orvik
