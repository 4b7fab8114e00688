#pragma once

#include <QtCore/QString>

namespace orvik {

class TessalyLibrary;

// The launcher's run: opens the table editor library at libraryPath and shows the dialog until it
// is closed. When the library or its entry is missing, one message names the file looked for and
// the run ends at once, as the program cannot work without it. Returns the program's exit code.
int RunKestrun(TessalyLibrary &tessaly, const QString &libraryPath);

} // namespace orvik
