#pragma once

#include "editors/core/nit_isdb_entry.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QWidget>

#include <functional>
#include <vector>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

// An ISDB-T NIT as the devices keep it: whether it is sent, its version, network id and name, and the
// list of transport streams, each row keeping its entry and edited with the NIT entry dialog. Each
// device moves the block its own way in Get and Set; this frame holds the controls and the list.
// The block goes back whole, so a Set waits until a Get of the bound device showed one (requireRead);
// bound to another device, the frame forgets what it showed.
class TIsdbNitFrame : public QWidget
{
public:
    // Edits an entry in place; true when confirmed.
    using EditEntry = std::function<bool(TIsdbNitTsEntry &)>;

    struct Look
    {
        QString title;          // of the messages
        QString deleteCaption;  // "Delete" or "Del"
        int maxEntries = 0;     // 0: the list is not bounded here
    };

    TIsdbNitFrame(QWidget *parent, const Look &look);

    // Replaces the entry dialog (tests).
    void setEditEntry(EditEntry edit) { m_edit = std::move(edit); }

    // Fills one row from an entry (the row keeps a copy).
    static void ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry);
    static TIsdbNitTsEntry RowEntry(const QTreeWidgetItem *row);

    virtual void btnNit1GetClick() = 0;
    virtual void btnNit1SetClick() = 0;
    void btnQam_AddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

    QCheckBox *chkNit_enable = nullptr;
    QLineEdit *edtVersion_number = nullptr;
    QLineEdit *edtNetwork_id = nullptr;
    QLineEdit *edtNetworkName = nullptr;
    QTreeWidget *lvNit = nullptr;
    QPushButton *btnNit1Get = nullptr;
    QPushButton *btnNit1Set = nullptr;
    QPushButton *btnQam_Add = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnClear = nullptr;

protected:
    // Shows a block that was read whole from `from`.
    void showBlock(const TUnitPart &from, int version, int networkId, bool inUse, const QByteArray &name,
                   const std::vector<TIsdbNitTsEntry> &entries);
    std::vector<TIsdbNitTsEntry> rowEntries() const;
    void refuse(const QString &message);
    // True once a block of `to` was shown; else refuses ("Read the device first").
    bool requireRead(const TUnitPart &to);

    EditEntry m_edit;

private:
    Look m_look;
    TKeptItem *m_read = nullptr;
};

} // namespace orvik
