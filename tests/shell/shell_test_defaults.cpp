// The shell's tests drive the main window without devices on the network: its presence monitor
// stays off unless a test turns it on for itself.
#include "shell/app/t_form1.h"

namespace {

const bool kMonitorOffByDefault = [] {
    orvik::MonitorStartOptions().startOnShow = false;
    return true;
}();

} // namespace
