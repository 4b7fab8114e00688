#pragma once

#include <QtCore/QStringList>

class QWidget;

namespace orvik::test {

// What is wrong with the controls under root as laid out now: two visible sibling controls that
// intersect, a control that sticks out of its parent (so no scrolling reaches it), or a control
// smaller than the minimum its layout promises it (its minimum size hint, as the size policy reads it),
// or an edit, spin box or list that cuts its text: the text it shows (a list's placeholder while it
// shows no row, an edit's placeholder while it is empty) needs more width than the control gives it.
// Every page of a tab widget inside root is shown in turn and checked (its signals held back, so no
// page handler runs), also a page the variant of the unit read leaves out, then the first page shown
// before comes back.
//
// Not checked: what is hidden (a page of a stacked widget that is not current is shown in turn
// only if the stack is a tab widget's), windows (dialogs), and the parts Qt composes its own
// controls of (the children named "qt_..."; the children of spin boxes, combo boxes, tab bars and
// of scroll areas themselves). Whatever a scroll area's viewport holds is checked, except that it
// may stick out of the viewport: that is what the scroll area scrolls.
QStringList LayoutFaults(QWidget *root);

} // namespace orvik::test
