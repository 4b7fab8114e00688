/*
 * Hands out the version text as a static literal; callers never free it.
 */
#include "toolbox/version.h"

namespace orvik {

const char *programVersion()
{
    return "1.0.0";
}

} // namespace orvik
