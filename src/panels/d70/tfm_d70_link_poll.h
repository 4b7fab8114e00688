#pragma once

#include "panels/d70/tfm_d70.h"
#include "toolbox/transport/udp_socket.h"

class QSocketNotifier;
class QTimer;

namespace orvik {

// A link status poll under way: the socket waits for its reply while the window goes on. Complete
// wherever the panel is constructed or destroyed.
struct TfmD70::LinkPoll
{
    CUdpSocket socket;
    QSocketNotifier *notifier = nullptr;
    QTimer *timer = nullptr;
};

} // namespace orvik
