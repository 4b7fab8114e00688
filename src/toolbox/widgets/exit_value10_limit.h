#pragma once

#include "toolbox/tables/value_limits.h"

class QLineEdit;

namespace orvik {

// The limits of one kind of decimal edit, kept by a panel as a constant and bound to its edits:
//   static constexpr TExit_Value10_Limit kFrequency{110, 870, 0.000001};
//   kFrequency.Bind(editFrequency);
// On exit the edit is repaired with ClampFloatEdit and these limits.
// The limits themselves are the core TValueLimits, so field rows and file checks share them.
struct TExit_Value10_Limit : TValueLimits
{
    void EditExit(QLineEdit *edit) const;
    // The binding keeps its own copy of the limits.
    void Bind(QLineEdit *edit) const;
};

} // namespace orvik
