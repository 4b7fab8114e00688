#pragma once

#include <QtCore/QString>

#include <vector>

class QWidget;

namespace orvik {

class TForm1;

namespace test {

// One sheet of the main window's operation area: a registered or built-in panel, or a built-in page.
struct TSheetUnderTest {
    QString name;          // the panel's class name, or the page's object name
    QWidget *sheet;        // the tab sheet
    QWidget *content;      // what the sheet scrolls: the panel, the frame or the page's controls
};

// Makes every panel and page the main window can show: the start-up and lazy registered panels, the
// built-in panels (also those whose type the enabled lists leave out) and the built-in pages; then
// lists the sheets in tab order, the frequency-point page first.
std::vector<TSheetUnderTest> MakeEverySheet(TForm1 &window);

// Hides every tab but the sheet's, makes it current and lets the layouts settle.
void ShowOnlySheet(TForm1 &window, QWidget *sheet);

} // namespace test
} // namespace orvik
