#pragma once

#include "panels/qam/qam_card_page.h"

#include <cstdint>

class QAction;
class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinding;
class TIPEdit;
class TKeptItem;
struct TD90CaTree;
struct TUnitPart;

// The card page of type 0x90: the common card page with the device's data-share setting on its
// Parameters tab (the service address controls are there but hidden), the channel pass-through
// table (up to 24 addresses the device passes on) and the CA tree (CA system ids and PIDs of one
// output, its programs and their streams) whose entries can get a new CA PID.
class TfmD90CardPage : public TQamCardPage
{
    Q_OBJECT

public:
    TfmD90CardPage(QWidget *parent, const TQamCardPageProfile &profile);

    void SetupPage() override;

    // Channel pass-through table.
    void btnPassTableGetClick();
    void btnPassTableAddClick();
    void btnPassTableDelClick();
    void btnPassTableModifyClick();

    // CA tree: rebuilt for the chosen output; the node at the same position is selected again.
    void btnRefreashClick();
    void showCaTree(const TD90CaTree &read, int out);
    // Enables "Modify" exactly when the selected node carries a CA entry.
    void PrepareCaMenu();
    void muiModifyClick();

    QWidget *TabChannelPassthrough = nullptr;
    QWidget *TabSheet1 = nullptr; // "CA"
    QGroupBox *GroupBox3 = nullptr;
    QCheckBox *chkShareEMM = nullptr;
    QCheckBox *chkShareNIT = nullptr;
    QCheckBox *chkFilterInputCaInfo = nullptr;
    QPushButton *btnGetData_share = nullptr;
    QPushButton *btnSetData_share = nullptr;
    TIPEdit *passTableIp = nullptr;
    QListWidget *lbPassTable = nullptr;
    QPushButton *btnPassTableAdd = nullptr;
    QPushButton *btnPassTableGet = nullptr;
    QPushButton *btnPassTableDel = nullptr;
    QPushButton *btnPassTableModify = nullptr;
    QPushButton *btnRefreash = nullptr;
    QTreeWidget *tvCa = nullptr;
    QGroupBox *rgOut = nullptr;
    QButtonGroup *rgOutButtons = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *muiModify = nullptr;

    // Item roles of a CA entry node.
    enum CaRole { kCaLevelRole = 0x0100 + 1, kCaPidRole, kCaProgramRole, kCaStreamRole };

private:
    void buildDataShare();
    void buildPassThrough();
    void buildCaTab();
    void setOutputItems(int count);
    void d90TabShown(int index);
    int selectedOutput() const;
    void sendPassTable(std::uint8_t command, std::uint32_t address);
    TUnitPart boundUnit(QByteArray part = {}) const;
    QByteArray outputPart() const;

    TBlockBinding *m_dataShare = nullptr;
    // The pass-through table as the bound unit gave it, the address in the edit (picked from that
    // table or typed), and the CA tree of the chosen output: Del, Add, Modify and the CA PID change
    // send only these, to the unit (and output) they came from.
    TKeptItem *m_passTable = nullptr;
    TKeptItem *m_passAddress = nullptr;
    TKeptItem *m_caTree = nullptr;
};

TQamCardPage *MakeD90CardPage(QWidget *parent, const TQamCardPageProfile &profile);

} // namespace orvik
