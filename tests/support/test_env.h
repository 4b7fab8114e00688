#pragma once

#include <QtCore/QString>

namespace orvik::test {

// Points the user's settings store (QSettings INI files) and the data folder at fresh temporary
// folders for the whole test process, so no test touches the developer's own settings. Called by
// the test mains before the application object exists.
void isolateTestEnvironment();

// The temporary folder that isolateTestEnvironment() created; tests may make sub-folders there.
QString testRoot();

} // namespace orvik::test
