#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

struct TLcnBlock;
struct TLcnChannelList;
struct TLcnService;

// The logical channel descriptor editor: which descriptor (0x83 or 0x87) and, per channel list,
// its id, name, country code and services. LoadBlock fills it from a block, SaveBlock writes it
// back; the caller saves only after OK.
class TfrmLcn : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLcn(QWidget *parent = nullptr);

    void LoadBlock(const TLcnBlock &block);
    void SaveBlock(TLcnBlock &block) const;

    QRadioButton *rb83;
    QRadioButton *rb87;
    QTreeWidget *lvLcn;
    QLineEdit *edtlblChannel_list_id;
    QLineEdit *edtChannel_list_name;
    QComboBox *cbCountry_code;
    QLineEdit *edtShort_country_code;
    QPushButton *btnAdd;
    QPushButton *btnModify;
    QPushButton *btnDel;
    QPushButton *btnClear;
    QTreeWidget *lvLcnItem;
    QLineEdit *edtService_id;
    QCheckBox *chkVisible_service_flag;
    QLineEdit *edtLogical_channel_number;
    QPushButton *btnItemAdd;
    QPushButton *btnItemModify;
    QPushButton *btnItemDel;
    QPushButton *btnItemClear;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

    static constexpr int kMaxLists = 32;
    static constexpr int kMaxServices = 255;

public slots:
    void cbCountry_codeChange();
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    void btnItemAddClick();
    void btnItemModifyClick();
    void btnItemDelClick();
    void btnItemClearClick();

private:
    bool ReadServiceEdits(TLcnService &service);
    bool ReadChannelListEdits(TLcnChannelList &list);
    void showList(QTreeWidgetItem *item);
    void showService(QTreeWidgetItem *item);
    void addServiceRow(const TLcnService &service);
    void addListRow(const TLcnChannelList &list);
    void lvLcnSelectItem();
    void lvLcnItemSelectItem();
    void error(const QString &text);
};

} // namespace orvik
