#pragma once

#include "editors/core/frames_choice_table.h"

#include <cstdint>

class QComboBox;

namespace orvik {

// Fills the choice from the rows, each item carrying its value as its object; selects the first
// row (selectFirst) or leaves the choice without a selection. The choice's signals stay quiet.
void FillChoices(QComboBox *combo, const frames::FrameChoices &rows, bool selectFirst = true);
// Selects the item that carries the value, or no item when none does (never another item's
// value), signals quiet.
void SelectChoice(QComboBox *combo, std::uint32_t value);
// The selected item's value, or noneValue when nothing is selected. A choice showing a value read
// collects with that value as noneValue, so a value no item carries goes back as read.
std::uint32_t ChoiceValue(const QComboBox *combo, std::uint32_t noneValue);

} // namespace orvik
