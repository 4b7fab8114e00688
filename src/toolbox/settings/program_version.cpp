/*
 * Turns the build's version macros into a ProgramVersion and formats it as text; unless all four
 * macros are defined, the record keeps its zeros and prints as "0.0.0".
 */
#include "toolbox/settings/program_version.h"

#include "orvik_build_version.h"

namespace orvik {

ProgramVersion GetProgramVersion()
{
#if defined(ORVIK_VERSION_MAJOR) && defined(ORVIK_VERSION_MINOR) && defined(ORVIK_VERSION_RELEASE) \
    && defined(ORVIK_VERSION_BUILD)
    return {ORVIK_VERSION_MAJOR, ORVIK_VERSION_MINOR, ORVIK_VERSION_RELEASE, ORVIK_VERSION_BUILD};
#else
    return {};
#endif
}

QString FormatProgramVersion(const ProgramVersion &version)
{
    return QStringLiteral("%1.%2.%3").arg(version.majorNumber).arg(version.minorNumber).arg(version.buildNumber);
}

} // namespace orvik
