#pragma once

#include "panels/base/tfm_dev.h"

#include <memory>

class QLineEdit;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TRateChart;
class TYesNoShape;

// Panel of the ATSC-T modulator with linear DPD (device type 0x94): Get and Set of its parameter
// block, a once-a-second status poll (input lock lamps and the input bit rate, plotted), the input
// parse job followed in the shell's job-progress dialog, the linear precorrection dialog and the
// PSI/SI table editor.
class TfmD94 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD94(QWidget *owner = nullptr);
    ~TfmD94() override;

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    TBlockBinding *params() const { return m_params; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnParse = nullptr;
    QPushButton *btnNonLinear = nullptr;
    QPushButton *btnTessaly = nullptr;
    QLineEdit *edtBitrate = nullptr;
    TYesNoShape *shaASI1 = nullptr;
    TYesNoShape *shaASI2 = nullptr;
    TYesNoShape *shaSMPTE1 = nullptr;
    TYesNoShape *shaSMPTE2 = nullptr;
    TRateChart *Chart1 = nullptr;

    // Lamps, rate text and chart from a status reply (all zero when none came).
    void showStatus(const QByteArray &status);

private:
    void onSet();
    void onParse();
    void onLinearDpd();
    void report(const QString &message);

    TBlockBinding *m_params = nullptr;
    std::shared_ptr<bool> m_pollBusy;
};

TfmDev *CreateTfmD94(QWidget *owner);

} // namespace orvik
