#pragma once

#include <QtCore/QtGlobal>

namespace orvik {

// The English text of a device alarm code, or nullptr when the code has none (the caller decides
// what to show). The texts do not depend on the language.
const char *GetAlarmText(quint32 code);

} // namespace orvik
