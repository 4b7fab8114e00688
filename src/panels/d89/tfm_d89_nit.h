#pragma once

#include <QtWidgets/QWidget>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

struct TIsdbNitTsEntry;

// One ISDB-T NIT of the ISDB-T remultiplexer (selector 0 or 1): NIT in use, version, network id and
// name, and the list of transport streams, each row keeping its entry. Get shows the device's
// block only when all of it arrived; Set checks every field before the first piece goes out and
// refuses a value past its field with a message.
class TfmD89Nit : public QWidget
{
public:
    // Edits an entry in place; true when confirmed.
    using EditEntry = std::function<bool(TIsdbNitTsEntry &)>;

    explicit TfmD89Nit(QWidget *parent = nullptr);

    void InitUI();
    void setEditEntry(EditEntry edit) { m_edit = std::move(edit); }

    int selector = 0;
    std::function<QString()> OnGetIp;
    std::function<int()> OnGetPort;

    void btnNit1GetClick();
    void btnNit1SetClick();
    void btnQam_AddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    void ShowEntry(QTreeWidgetItem *row, const TIsdbNitTsEntry &entry);
    static TIsdbNitTsEntry EntryOf(const QTreeWidgetItem *row);

    QTreeWidget *lvNit = nullptr;
    QLineEdit *edtNetworkName = nullptr;
    QLineEdit *edtVersion_number = nullptr;
    QLineEdit *edtNetwork_id = nullptr;
    QCheckBox *chkNit_enable = nullptr;
    QPushButton *btnNit1Get = nullptr;
    QPushButton *btnNit1Set = nullptr;
    QPushButton *btnQam_Add = nullptr;
    QPushButton *btnModify = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnClear = nullptr;

private:
    void message(const QString &text);
    EditEntry m_edit;
};

} // namespace orvik
