#pragma once

#include <optional>

class QComboBox;

namespace orvik {

// Lists whose rows carry no value of their own: the device value is a row's position (an index into
// a table read apart, a mode numbered by its rows). Selects that row with the list's signals blocked;
// a position the rows do not reach shows no row and tells the value ("7: not one of this list's
// values"), so an empty box never hides the unit's setting. `none`, the field's code for "nothing
// chosen", shows no row and tells nothing. Whoever collects the list keeps the value read for a
// list showing no row.
void SelectRowOrTell(QComboBox *list, int position, std::optional<int> none = std::nullopt);

} // namespace orvik
