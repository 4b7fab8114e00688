#pragma once

#include <QtCore/QString>

namespace orvik::pages {

// What a device page of the main window needs of the window: the node selected in the device tree,
// read anew at every exchange (the pages have no binding of their own), and the window's version
// read-out. The main window implements it; page tests give a stand-in.
class TPageHost {
public:
    virtual ~TPageHost() = default;

    virtual QString SelectedIp() const = 0;
    virtual int SelectedPort() const = 0;
    // The selected node shows the online image.
    virtual bool SelectedOnline() const = 0;
    // Reads the selected device's versions into the Info Box.
    virtual void ShowDeviceVersion() = 0;
};

} // namespace orvik::pages
