/*
 * Passes 32-bit choice values through combo box items, cast to int on the way in and back to
 * unsigned on the way out.
 */
#include "editors/frames/frame_choices.h"

#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QComboBox>

namespace orvik {

void FillChoices(QComboBox *combo, const frames::FrameChoices &rows, bool selectFirst)
{
    const QSignalBlocker quiet(combo);
    items::Clear(combo);
    for (const frames::FrameChoice &row : rows)
        items::Add(combo, row.text, int(row.value));
    // Empty rows also end at -1, since there is no row 0 to select.
    combo->setCurrentIndex(selectFirst && !rows.empty() ? 0 : -1);
}

void SelectChoice(QComboBox *combo, std::uint32_t value)
{
    SelectByObject(combo, int(value));
}

std::uint32_t ChoiceValue(const QComboBox *combo, std::uint32_t noneValue)
{
    return std::uint32_t(SelectedObject(combo, qint64(noneValue)));
}

} // namespace orvik
