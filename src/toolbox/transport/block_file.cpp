/*
 * Saves a device block to disk behind a magic prefix and reads it back, with the outcome in one
 * result record. Both directions compare the block's length with the layout, but only loading
 * passes the values through CheckBlock. ok stays false until the last step, so an early return
 * carries a message and an empty block.
 */
#include "toolbox/transport/block_file.h"

#include <QtCore/QFile>
#include <QtCore/QSaveFile>

namespace orvik {

TBlockFileResult SaveBlockFile(const QString &path, QByteArrayView magic, const TBlockLayout &layout,
                               const QByteArray &block)
{
    TBlockFileResult result;
    if (block.size() != layout.size) {
        result.message = QStringLiteral("The block holds %1 bytes, not %2.").arg(block.size()).arg(layout.size);
        return result;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        result.message = QStringLiteral("Cannot create %1: %2").arg(path, file.errorString());
        return result;
    }
    file.write(magic.data(), magic.size());
    file.write(block);
    // QSaveFile remembers a failed write and commit then returns false, so this one test covers
    // both writes above.
    if (!file.commit()) {
        result.message = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return result;
    }
    result.ok = true;
    result.block = block;
    return result;
}

TBlockFileResult LoadBlockFile(const QString &path, QByteArrayView magic, const TBlockLayout &layout)
{
    TBlockFileResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("Cannot open %1: %2").arg(path, file.errorString());
        return result;
    }
    // One byte more than the file should hold tells a longer file from a right one.
    const QByteArray bytes = file.read(magic.size() + layout.size + 1);
    // With a 4-byte magic and a 9-byte block, up to 14 bytes are asked for and exactly 13 pass.
    if (bytes.size() != magic.size() + layout.size || !bytes.startsWith(magic)) {
        result.message = QStringLiteral("%1 is not a settings file of this device.").arg(path);
        return result;
    }
    // Rows count their offsets from the start of the block, so the magic has to go before the
    // check.
    const QByteArray block = bytes.mid(magic.size());
    const QString fault =
        CheckBlock(layout, {reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())});
    if (!fault.isEmpty()) {
        result.message = fault;
        return result;
    }
    result.ok = true;
    result.block = block;
    return result;
}

} // namespace orvik
