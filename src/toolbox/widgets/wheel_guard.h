#pragma once

class QWidget;

namespace orvik {

// The mouse wheel over a page scrolls the page. A combo box, spin box, slider, scroll bar or tab bar
// under `page` that does not have the keyboard focus passes the wheel to the nearest scroll area that holds
// it (the page's own, or a list or scroll area inside it) and keeps its value; only a focused control
// changes with the wheel. Such controls no longer take the focus from the wheel either (their focus
// policy becomes Qt::StrongFocus), so a turn of the wheel never focuses a control and then changes
// it. The scroll bars of a scroll area are left alone: the wheel over them scrolls their area.
//
// One filter on the application serves every page marked, and reaches the controls made under it
// later (lazily built tabs, rows added after a read) as they are shown or moved under it.
void WheelScrollsPage(QWidget *page);

// Whether `control` is one the wheel leaves alone unless it has the focus (a combo box, spin box,
// slider, free scroll bar or tab bar under a page marked by WheelScrollsPage).
bool WheelPassesOver(const QWidget *control);

} // namespace orvik
