#pragma once

class QWidget;

namespace orvik::test {

// Shows in every control bound to a block under root (every TBlockBinding's binder) the widest text a
// unit may give it: a choice a value past its rows' (the list tells it in its box), an edit the
// value of WidestFieldValue. What the bindings keep does not change. The layout
// check then finds the edits and lists too narrow for a value read (LayoutFaults).
void ShowWidestValues(QWidget *root);

} // namespace orvik::test
