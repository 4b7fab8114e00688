#pragma once

#include "editors/core/programs_spare_prg.h"

#include <QtWidgets/QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

// Edits one backup pair.
class TfmSparePrgItem : public QDialog
{
    Q_OBJECT

public:
    explicit TfmSparePrgItem(QWidget *parent = nullptr);

    // Shows the four values; on OK, once all four read as numbers from 0 to 255, writes them into
    // the item and returns true. Cancel returns false and leaves the item alone.
    bool Execute(TSparePrgItem &item);

    QLineEdit *edtSrcPort = nullptr;
    QLineEdit *edtSrcPrgSeq = nullptr;
    QLineEdit *edtBackupPort = nullptr;
    QLineEdit *edtBackupPrgSeq = nullptr;
    QLabel *lblSrcPort = nullptr;
    QLabel *lblSrcPrgSeq = nullptr;
    QLabel *lblBackupPort = nullptr;
    QLabel *lblBackupPrgSeq = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

private:
    void btnOkClick();

    TSparePrgItem m_read;
};

} // namespace orvik
