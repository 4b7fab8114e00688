#pragma once

#include "toolbox/widgets/block_binder.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace orvik {

// TBlockBinder::Collect whose conversion message names the control that failed ("Symbol Rate:
// 'abc' is not a valid floating point value"); `where` (optional) is added to the name ("Input
// bitrate set (IN03)").
QByteArray QamCollectNamed(const TBlockBinder &binder, const QByteArray &base, const QByteArray &read,
                           const QString &where = {});

} // namespace orvik
