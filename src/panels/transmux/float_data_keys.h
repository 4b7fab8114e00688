#pragma once

class QLineEdit;

namespace orvik {

// The key rule of the transmux panels' decimal edits: digits, backspace and one decimal point pass;
// a point is dropped while the edit is empty or already holds one; every other typed character is
// dropped. Keys that type nothing (arrows, Delete) are left alone.
void BindFloatDataKeys(QLineEdit *edit);

} // namespace orvik
