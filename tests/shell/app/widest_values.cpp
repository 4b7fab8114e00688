#include "widest_values.h"

#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <optional>
#include <span>

namespace orvik::test {

namespace widest_values {

// A choice: one past its greatest row's value (shown as no row, its value told); an edit: the
// widest value it must show.
std::optional<std::int64_t> widestValue(const TFieldRow &row)
{
    std::optional<std::int64_t> value;
    switch (row.kind) {
    case FieldKind::Choice:
        if (!row.choices.empty())
            value = std::max_element(row.choices.begin(), row.choices.end(), [](const TTextValue &a, const TTextValue &b) {
                        return a.value < b.value;
                    })->value + std::int64_t(1);
        break;
    case FieldKind::Decimal:
    case FieldKind::Whole:
    case FieldKind::Hex:
    case FieldKind::IPv4:
        value = WidestFieldValue(row);
        break;
    case FieldKind::Flag:
    case FieldKind::Lamp:
        break;
    }
    return value && FieldFits(row, *value) ? value : std::nullopt;
}

} // namespace widest_values

void ShowWidestValues(QWidget *root)
{
    for (TBlockBinding *binding : root->findChildren<TBlockBinding *>()) {
        const TBlockLayout &layout = binding->layout();
        QByteArray block = binding->kept();
        if (block.size() != layout.size)
            block = QByteArray(layout.size, '\0');
        const std::span<std::uint8_t> bytes(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size()));
        for (const TFieldRow &row : layout.rows) {
            if (row.offset < 0 || row.offset + row.width > layout.size)
                continue;
            if (const auto value = widest_values::widestValue(row))
                WriteFieldValue(bytes, row, *value);
        }
        binding->binder().Show(block);
    }
    // Hand-made lists whose rows carry a value are shown one past their greatest, as a read of a
    // value no row holds shows them (SelectByObject).
    for (QComboBox *list : root->findChildren<QComboBox *>()) {
        if (list->isEditable() || list->count() == 0 || items::Noted(list))
            continue;
        std::optional<int> top;
        for (int i = 0; i < list->count(); ++i) {
            bool number = false;
            const int value = list->itemData(i).toInt(&number);
            if (!number) {
                top.reset();
                break;
            }
            top = top ? std::max(*top, value) : value;
        }
        if (top)
            SelectByObject(list, *top + 1);
    }
}

} // namespace orvik::test
