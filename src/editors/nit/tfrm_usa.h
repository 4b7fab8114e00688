#pragma once

#include "editors/core/nit_vct_dialog_record.h"

#include <QtWidgets/QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvik {

struct TVctRecord;

// The ATSC virtual channel table editor ("TVCT" or "CVCT"): the table's modulation mode, carrier
// frequency and TS id and one grid row per virtual channel. It closes only when every number of
// the grid and the edits converts.
class Tfrm_USA : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_USA(QWidget *parent = nullptr);

    // Shows the device record (host order) and writes the edits back into it; the caller sends
    // the record only when the result is 1.
    int ExecuteDeviceVct(TVctRecord &record);
    int RunVctDialog(TVctDialogRecord &record);
    void ShowVct(const TVctDialogRecord &record);
    // The controls as a record, or nothing with the first text that does not convert.
    std::optional<TVctDialogRecord> ReadVct(QString *error) const;

    void done(int result) override;

    QLabel *lblTransportStreamID;
    QLineEdit *edtTransportStreamID;
    QLineEdit *edtModulationMode;
    QLineEdit *edtCarrierFrequency;
    QLineEdit *edtChannelTSID;
    QTableWidget *sgDevNameManage;
    QPushButton *btnAddIpAndPort;
    QPushButton *btnDelIp;
    QPushButton *OKBtn;
    QPushButton *CancelBtn;

public slots:
    void btnAddIpAndPortClick();
    void btnDelIpClick();
};

} // namespace orvik
