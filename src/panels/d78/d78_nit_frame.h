#pragma once

#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

struct TIsdbNitTsEntry;

// The decoder's ISDB-T NIT: whether it is sent, its version, network id and name, and up to 20
// transport-stream entries edited with the NIT entry dialog. Get and Set move the whole block in
// pieces; nothing is read when the page shows. Requests go where the owner's getters say.
class TfmD78Nit : public QWidget
{
public:
    using Report = std::function<void(const QString &)>;
    // Edits an entry in place; true when confirmed.
    using EditEntry = std::function<bool(TIsdbNitTsEntry &)>;

    explicit TfmD78Nit(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setSelector(int selector) { m_selector = selector; }
    void setReport(Report report) { m_report = std::move(report); }
    // Replaces the entry dialog (tests).
    void setEditEntry(EditEntry edit) { m_edit = std::move(edit); }
    void InitTexts() {}

    // Fills one row from an entry (the row keeps a copy).
    void ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry);
    static TIsdbNitTsEntry RowEntry(const QTreeWidgetItem *row);

    void btnNit1GetClick();
    void btnNit1SetClick();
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

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;
    void refuse(const QString &message);

    TAddressGetters m_address;
    int m_selector = 0;
    Report m_report;
    EditEntry m_edit;
};

} // namespace orvik
