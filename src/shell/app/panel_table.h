#pragma once

#include "panels/base/t_dev_infos.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>

class QWidget;

namespace orvik {

class TForm1;
class TfmDev;

// One entry of the panel table: a panel (owned by its tab sheet) and the tree type that selects it.
struct TPanelEntry {
    TfmDev *panel = nullptr;
    int typeKey = 0;
};

constexpr int kPanelTableSize = 128;

// Every panel the main window makes, in creation order; entries are never removed.
extern std::array<TPanelEntry, kPanelTableSize> g_PanelTable;
extern int g_PanelCount;

// Panels whose SaveOnClose runs when the main window closes.
extern QList<TfmDev *> g_CloseList;

// Appends {panel, key}; a full table takes nothing.
void AddPanelEntry(TfmDev *panel, int typeKey);
// The panel of the first entry whose key matches, or none.
TfmDev *FindPanel(int typeKey);
// The panel registered for the stored type of the node selected in the device tree, or none.
TfmDev *SelectedPanel();
// Empties the table (the panels stay with their sheets); for a new main window.
void ClearPanelTable();

// Makes one panel on a new tab sheet of the main window's page control and brings it into the idle
// state: bound to 127.0.0.1 port 0, user interface built, inactive, with the panel image list.
// The panel is not yet in the panel table. With `eventsBetweenSteps` (a panel built while the window
// is up) the sheet's tab is hidden at once and the window's events run between the steps, as they
// run in a wait for a device.
void CreatePanelTab(const QString &caption, TfmDev *&panel, QWidget *&sheet, TForm1 &main,
                    TPanelFactory factory, bool eventsBetweenSteps = false);
// For the panel kinds built into the main window with a fixed caption: only when the type is enabled;
// the sheet is named "TabDev" and two hex digits, entered in the panel table, made addable, its tab
// hidden.
void CreateBuiltinPanelTab(TForm1 &main, int type, quint16 subtype, const QString &caption,
                           TPanelFactory factory);
// For registered panel types: when the type is enabled or the subtype is not 0; the same as above
// but not made addable (the main window does that itself). `eventsBetweenSteps` as for CreatePanelTab.
void CreateRegisteredPanelTab(TForm1 &main, int type, quint16 subtype, const QString &caption,
                              TPanelFactory factory, bool eventsBetweenSteps = false);

} // namespace orvik
