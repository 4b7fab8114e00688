#pragma once

#include "shell/dialogs/equipment_dialog.h"

namespace orvik {

// "Add Equipment": the facts of a new device node. Name and address take at most 20 characters;
// Enter in them acts as OK.
class TAboutBox1XX : public TEquipmentDialog {
    Q_OBJECT

public:
    explicit TAboutBox1XX(QWidget *parent = nullptr);

    // The caller's preparation: Edit1 enabled, the first kind selected, name and address empty, and
    // the dialog fitted to that kind.
    void Prepare();

    // The analog modulator takes a serial address and no port; types 1 and 9 use port 1000, all
    // others 2007.
    void ComboBox1Change() override;

signals:
    // The caption the main window's Info Box shows for the address row ("SMC ADDRESS" or "IP Address").
    void addressCaptionChanged(const QString &caption);
};

} // namespace orvik
