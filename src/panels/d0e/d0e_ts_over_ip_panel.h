#pragma once

#include "panels/base/tfm_dev.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvik {

class RadioGroup;
class TBlockBinding;
class TKeptItem;
class TIPEdit;
class TRateChart;

// Panel of the TS-over-IP adapter (tree type 14, family letter 'I'). Get reads the stream
// settings, the encryption switch, the password and the input address, one exchange each; Set
// checks every field first, then writes the four. While the device is online the two stream rates
// are read once a second and charted over the last 25 samples.
//
// The password edit is masked; its text is read and written as the device speaks it and is never
// logged or kept anywhere else.
class TfmTsOverIp : public TfmDev {
    Q_OBJECT

public:
    explicit TfmTsOverIp(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    DeviceProbe IdentityProbe() const override;
    // Reads the rates off the GUI thread; the texts and the chart follow when the reply comes.
    void PollStatus() override;

    TBlockBinding *rates() const { return m_rates; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabMonitor = nullptr;
    QWidget *pnlIp = nullptr;
    QWidget *pnlInput = nullptr;
    TIPEdit *ipStream = nullptr;
    TIPEdit *ipInput = nullptr;
    QLineEdit *edtPort = nullptr;
    QLineEdit *edtInpu_port = nullptr;
    QLineEdit *edtPassword = nullptr;
    QCheckBox *chkEncrypt = nullptr;
    RadioGroup *rgDirection = nullptr;
    RadioGroup *rgProtocol = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    TRateChart *Chart1 = nullptr;
    QLineEdit *edtIP2ASI = nullptr;
    QLineEdit *edtASI2IP = nullptr;

private:
    void btnGetClick();
    void btnSetClick();
    void showRates(const QByteArray &block);

    TBlockBinding *m_stream = nullptr;
    TBlockBinding *m_encrypt = nullptr;
    TBlockBinding *m_input = nullptr;
    TKeptItem *m_password = nullptr;
    TBlockBinding *m_rates = nullptr;
    bool m_bound = false;
};

TfmDev *CreateTfmTsOverIp(QWidget *owner);

} // namespace orvik
