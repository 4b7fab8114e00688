#pragma once

#include <QtCore/QString>

namespace orvik {

// The program's own four-part version number (the build's version record).
struct ProgramVersion
{
    int majorNumber = 0;
    int minorNumber = 0;
    int releaseNumber = 0;
    int buildNumber = 0;
};

// The version this program was built with; all 0 when the build carries no version information.
ProgramVersion GetProgramVersion();

// "major.minor.build" (the third number is left out: 9.0.0.4 gives "9.0.4").
QString FormatProgramVersion(const ProgramVersion &version);

} // namespace orvik
