#pragma once

namespace orvik {

// Program-wide list-read time-outs in milliseconds that several panels share and replace from
// their own time-out edits. They start at 10000; the main window loads them from the settings
// store when it is created. GUI thread only.
extern int g_4outmux_timeout;
extern int g_TransMux_Timeout;

} // namespace orvik
