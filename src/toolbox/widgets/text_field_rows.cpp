/*
 * Moves text between line edits and fixed slices of a device block, one table row per field. Both
 * directions resolve a row through the same lookup, so a row skipped when shown is also skipped
 * when collected. Collecting works on a copy of the block and hands it over only after the last
 * row has been encoded.
 */
#include "toolbox/widgets/text_field_rows.h"

#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/device_text.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {

QLineEdit *TextFieldEdit(QWidget *root, const TTextFieldRow &row, const QByteArray &block)
{
    // The sliced() calls rely on this check, since they do not clamp. A field may end exactly at
    // the block's end: offset 16 with size 31 needs 47 bytes.
    if (!root || !row.control || row.offset < 0 || row.size <= 0 || row.offset + row.size > block.size())
        return nullptr;
    return root->findChild<QLineEdit *>(QLatin1String(row.control));
}

QString TextFieldName(const TTextFieldRow &row)
{
    return QString::fromUtf8(row.caption && *row.caption ? row.caption : row.control);
}

} // namespace

void ShowTextFields(QWidget *root, std::span<const TTextFieldRow> rows, const QByteArray &block)
{
    for (const TTextFieldRow &row : rows) {
        QLineEdit *edit = TextFieldEdit(root, row, block);
        if (!edit)
            continue;
        const QSignalBlocker quiet(edit);
        edit->setText(DecodeDeviceText(QByteArrayView(block).sliced(row.offset, row.size)));
    }
}

void CollectTextFields(QWidget *root, std::span<const TTextFieldRow> rows, QByteArray &block)
{
    QByteArray collected = block;
    for (const TTextFieldRow &row : rows) {
        QLineEdit *edit = TextFieldEdit(root, row, block);
        if (!edit)
            continue;
        const QByteArrayView original = QByteArrayView(block).sliced(row.offset, row.size);
        const DeviceTextBytes bytes = EncodeDeviceText(edit->text(), row.size, original);
        if (!bytes.ok() || bytes.cut) {
            edit->setFocus();
            throw ConversionError(bytes.ok() ? QStringLiteral("%1: '%2' is longer than %3 bytes")
                                                   .arg(TextFieldName(row), edit->text())
                                                   .arg(row.size)
                                             : TextFieldName(row) + QStringLiteral(": ") + bytes.error);
        }
        // Filling up to exactly row.size keeps the block's length, so the offsets of the other
        // rows stay valid.
        QByteArray field = bytes.bytes.left(row.size);
        field.append(QByteArray(row.size - field.size(), '\0'));
        collected.replace(row.offset, row.size, field);
    }
    block = collected;
}

} // namespace orvik
