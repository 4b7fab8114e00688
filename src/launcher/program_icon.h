#pragma once

#include <QtGui/QIcon>

namespace orvik {

// The launcher's own icon: window icon of the dialog and the picture of the About box.
QIcon KestrunIcon();

} // namespace orvik
