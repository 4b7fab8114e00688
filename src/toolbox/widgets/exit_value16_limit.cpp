/*
 * Repairs a hexadecimal edit on exit: the bound lambda carries the limits and calls EditExit,
 * which uses ClampHexEdit.
 */
#include "toolbox/widgets/exit_value16_limit.h"

#include "toolbox/widgets/edit_clamps.h"

namespace orvik {

void TExit_Value16_Limit::EditExit(QLineEdit *edit) const
{
    ClampHexEdit(edit, minimum, maximum);
}

void TExit_Value16_Limit::Bind(QLineEdit *edit) const
{
    BindEditExit(edit, [limits = *this](QLineEdit *exited) { limits.EditExit(exited); });
}

} // namespace orvik
