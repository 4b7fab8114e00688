#pragma once

class QLineEdit;

namespace orvik {

// The limits of one kind of hexadecimal edit (PIDs), kept by a frame as a constant and bound to
// its edits:
//   static constexpr TExit_Value16_Limit kPid{0, 0x1FFF};
//   kPid.Bind(edtVideoPID);
// On exit the edit is repaired with ClampHexEdit and these limits: above the maximum it shows the
// maximum, below the minimum or not hexadecimal the minimum, each as four upper-case digits.
struct TExit_Value16_Limit
{
    int minimum;
    int maximum;

    void EditExit(QLineEdit *edit) const;
    // The binding keeps its own copy of the limits.
    void Bind(QLineEdit *edit) const;
};

} // namespace orvik
