/*
 * Repairs a decimal edit on exit: the bound lambda carries the limits and calls EditExit, which
 * hands them to ClampFloatEdit.
 */
#include "toolbox/widgets/exit_value10_limit.h"

#include "toolbox/widgets/edit_clamps.h"

namespace orvik {

void TExit_Value10_Limit::EditExit(QLineEdit *edit) const
{
    ClampFloatEdit(edit, minimum, maximum, step);
}

void TExit_Value10_Limit::Bind(QLineEdit *edit) const
{
    BindEditExit(edit, [limits = *this](QLineEdit *exited) { limits.EditExit(exited); });
}

} // namespace orvik
