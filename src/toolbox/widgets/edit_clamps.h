#pragma once

#include <functional>

class QLineEdit;

// Repairs of number edits. The console does not refuse what the operator types; when an edit loses
// focus its text is repaired: clamped to the range and, for decimal edits, cut down to a multiple of
// the step; hexadecimal edits are clamped and rewritten as four upper-case digits.

namespace orvik {

// Runs the handler on the edit each time the edit loses focus (its exit). The binding lives as
// long as the edit. Free handlers with a fixed range (ExitPortRange) are bound with this.
void BindEditExit(QLineEdit *edit, std::function<void(QLineEdit *)> handler);

// Decimal repair: text that is not a number shows the minimum, a value below the minimum the
// minimum, above the maximum the maximum, otherwise the value cut down toward zero to a multiple
// of the step (3.37 with step 0.1 shows 3.3). An in-range value is always rewritten, also when
// unchanged. Exact decimal arithmetic; written without trailing zeros.
void ClampFloatEdit(QLineEdit *edit, double minimum, double maximum, double step);

// Hexadecimal repair: the text read as hexadecimal (with or without "0x"); text that does not
// convert counts as below the minimum. Below the minimum shows the minimum, above the maximum the
// maximum, each as at least four upper-case digits (255 is 00FF); a value in range stays as typed.
void ClampHexEdit(QLineEdit *edit, int minimum, int maximum);

// The port check of port edits: a whole number from 0 to 65535 (ClampFloatEdit with step 1).
// Bind it with BindEditExit(edit, ExitPortRange).
void ExitPortRange(QLineEdit *edit);

} // namespace orvik
