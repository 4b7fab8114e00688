#pragma once

#include "panels/d70/d70_scrambler_v2_panel.h"
#include "toolbox/transport/udp_socket.h"

class QSocketNotifier;
class QTimer;

namespace orvik {

// A link status poll under way: the socket waits for its reply while the window goes on. Complete
// wherever the panel is made or destroyed.
struct TfmD70::LinkPoll
{
    CUdpSocket socket;
    QSocketNotifier *notifier = nullptr;
    QTimer *timer = nullptr;
};

} // namespace orvik
