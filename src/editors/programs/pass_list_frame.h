#pragma once

#include <QtWidgets/QWidget>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

// The shape shared by the PID pass-through lists and the backup program list: a report list whose
// rows own their records, with Add, Delete, Modify, Clear, Get and Set. Delete and Clear are the
// frame's own; Add and Modify are the derived frame's; Get and Set belong to the owner.
class PassListFrame : public QWidget
{
    Q_OBJECT

public:
    explicit PassListFrame(QWidget *parent = nullptr);

    QTreeWidgetItem *selectedRow() const;
    // The six button captions in the current language, Clear's being `clearText`.
    void setButtonTexts(const QString &clearText);

    QPushButton *btnAdd = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr;
    QPushButton *btnSetTransparentTransmitTable = nullptr;
    QTreeWidget *lvTransparentTransmit = nullptr;

protected:
    virtual void btnAddClick() = 0;
    virtual void btnModifyClick() = 0;
    void btnDelClick();
    void btnClearClick();
    // Connects the four list buttons to the handlers above; derived constructors call it.
    void bindListButtons();
};

} // namespace orvik
