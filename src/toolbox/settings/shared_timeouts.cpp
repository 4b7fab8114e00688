/*
 * Defines two shared time-outs, constant-initialised, so they hold the default before any dynamic
 * initialiser runs.
 */
#include "toolbox/settings/shared_timeouts.h"

#include "toolbox/settings/settings_store.h"

namespace orvik {

int g_4outmux_timeout = SettingsStore::kDefaultTimeoutMs;
int g_TransMux_Timeout = SettingsStore::kDefaultTimeoutMs;

} // namespace orvik
