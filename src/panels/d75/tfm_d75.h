#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TIPEdit;

// Panel of the communications machine (device type 0x75). Get reads the device's 92-byte block
// and shows it; Set writes the editable fields back (everything else as last read) and reads the
// device again; Save Cfg and Load Cfg keep the editable fields in an INI file. Loading only shows
// the file's values: the operator sends them with Set.
class TfmD75 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD75(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    void btnSaveCfgClick();
    void btnLoadCfgClick();

    TBlockBinding *params() const { return m_params; }

    // The file dialogs of Save Cfg and Load Cfg: the chosen file, empty when the operator
    // cancelled. Modal dialogs by default; tests answer them.
    std::function<QString()> chooseSaveFile;
    std::function<QString()> chooseOpenFile;

    QGroupBox *gbRx = nullptr;
    QGroupBox *gbTx = nullptr;
    QLineEdit *edtPMTPID = nullptr;
    QComboBox *cbPowSet = nullptr;
    QComboBox *cbbandRateCtrl = nullptr;
    QComboBox *cbTxRefch = nullptr;
    QComboBox *cbRxRefch = nullptr;
    TIPEdit *pnlipaddr = nullptr;
    TIPEdit *pnlipmask = nullptr;
    TIPEdit *pnlipgateaddr = nullptr;
    QCheckBox *chkuserServiceCtrl = nullptr;
    QCheckBox *chkclearCnt = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnSaveCfg = nullptr;
    QPushButton *btnLoadCfg = nullptr;

private:
    TBlockBinding *m_params = nullptr;
};

TfmDev *CreateTfmD75(QWidget *owner);

} // namespace orvik
