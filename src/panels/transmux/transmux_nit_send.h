#pragma once

#include "panels/core/transmux_nit.h"

#include <QtCore/QString>

#include <cstdint>

class QCheckBox;
class QWidget;

namespace orvik {

class TfmNIT;

// The NIT Send of the transmux units: with `underFirstLoop` ticked the unit's own section (the name
// under each cable entry, the panel class's version counter), otherwise the frame's NIT; the packets
// go to ip:port as 'G' type 0x0C fragments. A section that cannot be built is refused with a
// message and nothing is sent. Returns whether packets were sent.
bool SendTransmuxNitPage(TfmNIT *frame, const QCheckBox *underFirstLoop, panels::TTransmuxNitVersion &version,
                         const QString &ip, int port, std::uint8_t type, QWidget *parent);

} // namespace orvik
