/*
 * Adds the failing control's name to a conversion error, so that a message about a block of many
 * fields tells which one to correct.
 */
#include "panels/qam/qam_collect.h"

#include "toolbox/tables/conversion_error.h"

namespace orvik {

QByteArray QamCollectNamed(const TBlockBinder &binder, const QByteArray &base, const QByteArray &read,
                           const QString &where)
{
    try {
        return binder.Collect(base, read);
    } catch (const ConversionError &error) {
        const TFieldRow *row = FindRow(binder.layout(), binder.failedControl());
        // Without a row or a caption, the control's own name serves.
        QString name = row && row->caption ? QString::fromUtf8(row->caption) : binder.failedControl();
        if (!where.isEmpty())
            name += QStringLiteral(" (%1)").arg(where);
        throw ConversionError(QStringLiteral("%1: %2").arg(name, error.message()));
    }
}

} // namespace orvik
