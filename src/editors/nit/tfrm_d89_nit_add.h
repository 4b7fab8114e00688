#pragma once

#include <QtWidgets/QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

struct TIsdbNitTsEntry;

// The ISDB-T NIT entry dialog: one transport stream of an ISDB-T NIT with its TS information
// descriptor and terrestrial delivery system descriptor. OK closes it only when every field
// converts, so an entry is never half written.
class TfrmD89NitAdd : public QDialog {
    Q_OBJECT
public:
    explicit TfrmD89NitAdd(QWidget *parent = nullptr);

    // Loads the entry, shows the dialog and, on OK, writes it back and returns true.
    bool Execute(TIsdbNitTsEntry &entry);
    // The controls written into the entry; an error text (entry unchanged) when one does not convert.
    // A list showing no row (the entry held a value none of its rows holds) keeps the entry's value.
    QString readBack(TIsdbNitTsEntry &entry) const;

    void done(int result) override;

    QLineEdit *edtTransport_stream_id;
    QLineEdit *edtOriginal_network_id;
    QLineEdit *edtTSName;
    QLineEdit *edtKeyID;
    QLineEdit *edtTransTypeInfo;
    QTreeWidget *lvXY;
    QLineEdit *edtXy;
    QPushButton *btnXyAdd;
    QPushButton *btnXyDel;
    QPushButton *btnXyModify;
    QCheckBox *chkTerrDelSysDes_Use;
    QComboBox *cbGuard_interval;
    QLineEdit *edtAreaCode;
    QComboBox *cbTransmissionMode;
    QTreeWidget *lvFrequency;
    QLineEdit *edtFrequency;
    QPushButton *btnFrequencyAdd;
    QPushButton *btnFrequencyDel;
    QPushButton *btnFrequencyModify;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

private:
    void listButtons(QTreeWidget *list, QLineEdit *edit, QPushButton *add, QPushButton *del,
                     QPushButton *modify, int maxRows);
};

// The type-0x78 panel's twin of the dialog: same form, same behaviour.
class TfrmD78NitAdd : public TfrmD89NitAdd {
    Q_OBJECT
public:
    using TfrmD89NitAdd::TfrmD89NitAdd;
};

} // namespace orvik
