#pragma once

namespace orvik {

// The program's version text, as the About boxes and the title show it.
const char *programVersion();

} // namespace orvik
