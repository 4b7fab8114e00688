#pragma once

#include "shell/core/dev_node_record.h"
#include "shell/dialogs/equipment_dialog.h"

namespace orvik {

// "Edit Equipment": the facts of an existing device node. Enter in the name or address closes it
// without confirming.
class TAboutBox2 : public TEquipmentDialog {
    Q_OBJECT

public:
    explicit TAboutBox2(QWidget *parent = nullptr);

    // The index of the first entry of that kind, or 0.
    int FindDevClassIndex(int type, int subtype) const;

    // The caller's preparation from the node's own record: Edit1 and the list enabled, name,
    // address, kind and port of the record, the address label by its type.
    void PrepareFrom(const TDevNodeRecord &record);

    // Switches the address label only.
    void ComboBox1Change() override;
};

} // namespace orvik
