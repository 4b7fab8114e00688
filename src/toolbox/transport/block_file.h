#pragma once

#include "toolbox/transport/block_layout.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

// The settings file of a panel's block: a magic word, then the block exactly as on the wire
// ("ENC5" + the 9-byte block). Written whole through QSaveFile, so a failed save leaves the old
// file as it was; read whole and checked before anything is shown or sent.

namespace orvik {

struct TBlockFileResult
{
    bool ok = false;
    QByteArray block;  // the block (Load), empty on failure
    QString message;   // what to show when !ok
};

// Writes magic + block. On failure the message says why (the file is not touched).
TBlockFileResult SaveBlockFile(const QString &path, QByteArrayView magic, const TBlockLayout &layout,
                               const QByteArray &block);
// Reads the file; ok only when it is exactly magic + layout.size bytes, begins with the magic and
// the block passes CheckBlock (every row inside its table and limits). Otherwise a message and no
// block.
TBlockFileResult LoadBlockFile(const QString &path, QByteArrayView magic, const TBlockLayout &layout);

} // namespace orvik
