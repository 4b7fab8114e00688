#pragma once

#include "panels/core/d83_programs.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class RadioGroup;

using TD83Report = std::function<void(const QString &)>;

// The layer-assignment page of the ISDB-T modulator: the input's programs as parsed by the device,
// the hierarchical layers each program goes into, and the layer that carries the SI tables.
class TD83LayerPage : public QWidget
{
    Q_OBJECT

public:
    TD83LayerPage(TAddressGetters address, TD83Report report, QWidget *parent = nullptr);

    const panels::TD83ProgramTable &table() const { return m_table; }

    QTreeWidget *TreeView1 = nullptr;
    QWidget *GroupBox1 = nullptr;
    QCheckBox *chkbLayerA = nullptr;
    QCheckBox *chkbLayerB = nullptr;
    QCheckBox *chkbLayerC = nullptr;
    RadioGroup *rgSiTableLayerSelect = nullptr;
    QPushButton *btnGetPrgInf = nullptr;
    QPushButton *btnParse = nullptr;

    void btnParseClick();
    void btnGetPrgInfClick();

private:
    void showLayers(QTreeWidgetItem *node);
    void layerClicked();
    void listPrograms();
    int programAt(QTreeWidgetItem *node) const; // the record index of a root node, else -1
    bool send(const QByteArray &datagram, const QString &what);
    void showSiLayer();
    TUnitPart unit() const { return {m_address.ip(), m_address.port(), {}}; }

    TAddressGetters m_address;
    TD83Report m_report;
    panels::TD83ProgramTable m_table;
    // The program table with its SI table layer, as last read whole: from which unit.
    TKeptItem *m_programs = nullptr;
    bool m_followTree = true;
};

// The per-layer PID pass-through page: the rows belong to the layer tab they were read for; Add,
// Modify, Delete and Clear change only the list, Set sends it once that layer was read.
class TD83PassPage : public QWidget
{
    Q_OBJECT

public:
    TD83PassPage(TAddressGetters address, TD83Report report, QWidget *parent = nullptr);

    QTabBar *TabSet1 = nullptr;
    QTreeWidget *lvTransparentTransmit = nullptr;
    QLineEdit *edtOldPid = nullptr;
    QLineEdit *edtNewPid = nullptr;
    QPushButton *btn_tt_get = nullptr;
    QPushButton *btn_tt_set = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModif = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnClear = nullptr;

    void btnGetClick();
    void btnSetClick();

private:
    int layer() const;
    TUnitPart layerUnit() const;

    TAddressGetters m_address;
    TD83Report m_report;
    // The list as read: from which unit and layer ("layer N"); another layer or unit shows none.
    TKeptItem *m_list = nullptr;
};

} // namespace orvik
