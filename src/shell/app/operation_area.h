#pragma once

class QScrollArea;
class QTabWidget;
class QWidget;

namespace orvik {

// The operation area (the main window's page control) shows one sheet at a time, yet a tab widget
// asks for the largest minimum size of all its sheets, shown or not. Every sheet therefore holds what
// it shows in a scroll area: the sheet asks for little, its content keeps its own minimum size and
// scrolls when the area is smaller, and fills the area when it is larger.

// Puts content into a scroll area that fills sheet (which has no layout yet). Content's parent
// becomes the scroll area's viewport.
QScrollArea *HoldInScrollArea(QWidget *sheet, QWidget *content);

// For a sheet that built its own controls on itself: moves its layout and its child widgets into a
// new content widget held in a scroll area that fills the sheet. The sheet keeps its name and its
// place among the tabs.
QScrollArea *ScrollSheetContents(QWidget *sheet);

// The tab sheet of pages that holds widget (the widget itself when it is a sheet), or none.
QWidget *SheetOf(const QTabWidget *pages, QWidget *widget);

} // namespace orvik
