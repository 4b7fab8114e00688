#pragma once

#include "toolbox/transport/selection.h"

namespace orvik {

class TForm1;

// Answers the toolbox's questions about the selected node from the main window's device tree.
// Installed for as long as it exists.
class TMainWindowSelection final : public SelectionProvider {
public:
    explicit TMainWindowSelection(const TForm1 &window);
    ~TMainWindowSelection() override;
    TMainWindowSelection(const TMainWindowSelection &) = delete;
    TMainWindowSelection &operator=(const TMainWindowSelection &) = delete;

    QString selectedIp() const override;
    int selectedPort() const override;
    int selectedType() const override;
    int selectedSubtype() const override;
    int selectedTypeKey() const override;

private:
    const TForm1 &m_window;
};

} // namespace orvik
