#pragma once

#include <QtCore/QString>

namespace orvik {

// What the toolbox knows of the node selected in the main window's device tree. The main window
// installs one provider at start-up; without a provider nothing is selected. GUI thread only.
class SelectionProvider {
public:
    virtual ~SelectionProvider() = default;
    // IP text of the selected node; empty when nothing is selected ("d" for a frequency point).
    virtual QString selectedIp() const = 0;
    // UDP port of the selected device node; -1 when nothing is selected or the tree is empty.
    virtual int selectedPort() const = 0;
    // Stored device type (0 to 255) of the selected node; 0 when nothing is selected.
    virtual int selectedType() const = 0;
    // Hardware subtype of the selected node; 0 when nothing is selected.
    virtual int selectedSubtype() const = 0;
    // The selected node's type, or -1 when nothing is selected or the tree is empty.
    virtual int selectedTypeKey() const = 0;
};

// Installs the provider (nullptr removes it). The caller keeps ownership and must remove the
// provider before destroying it.
void InstallSelectionProvider(SelectionProvider *provider);
SelectionProvider *InstalledSelectionProvider();

QString SelectedIp();
int SelectedPort();
int SelectedType();
int SelectedSubtype();
int SelectedTypeKey();

} // namespace orvik
