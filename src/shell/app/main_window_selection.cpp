/*
 * Forwards the toolbox's selection queries to the main window, asking it afresh on each call and
 * keeping no copy. The window is held by reference, so it must outlive this object.
 */
#include "shell/app/main_window_selection.h"

#include "shell/app/t_form1.h"

namespace orvik {

TMainWindowSelection::TMainWindowSelection(const TForm1 &window)
    : m_window(window)
{
    InstallSelectionProvider(this);
}

TMainWindowSelection::~TMainWindowSelection()
{
    // Another provider may have been installed since; it must stay in place.
    if (InstalledSelectionProvider() == this)
        InstallSelectionProvider(nullptr);
}

QString TMainWindowSelection::selectedIp() const { return m_window.SelectedIp(); }
int TMainWindowSelection::selectedPort() const { return m_window.SelectedPort(); }
int TMainWindowSelection::selectedType() const { return m_window.SelectedType(); }
int TMainWindowSelection::selectedSubtype() const { return m_window.SelectedSubtype(); }
int TMainWindowSelection::selectedTypeKey() const { return m_window.SelectedTypeKey(); }

} // namespace orvik
