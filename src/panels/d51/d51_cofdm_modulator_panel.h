#pragma once

#include "panels/base/tfm_dev.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace orvik {

class TBlockBinding;
class TfmNIT;

// Panel of the COFDM modulator (device type 0x51), an MFN or SFN DVB-T modulator. Get reads the
// 40-byte block and enables the controls of the running state; Set writes it and reads it again.
// The two attenuations have spin buttons that step by 1 dB, write and read at once. The two DPD
// buttons open the outside precorrection dialogs. A hidden NIT page sends the NIT composed for the
// bound unit in fragments.
class TfmD51 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD51(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;

    TBlockBinding *params() const { return m_params; }

    // Enables the controls by the running state shown: an MFN has no SFN offset and no BD address;
    // an SFN takes its modulation from the network and runs on the outer reference clock.
    void UpdateModeControls();
    // Steps an attenuation edit by `delta` dB, repairs it as leaving the edit does, then Set, Get.
    void StepAttenuation(const char *control, int delta);
    // The NIT page's Send: the NIT's packets as 'G' 0x51 0x0C fragments to the bound device, once the
    // operator composed or loaded the NIT for it.
    void SendNit();

    QTabWidget *pgc = nullptr;
    QWidget *tabParameters = nullptr;
    QWidget *tabNit = nullptr;
    TfmNIT *fmNIT1 = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *Button2 = nullptr;      // "NonLinear DPD"
    QPushButton *btnNonLinear = nullptr; // "Linear DPD"
    QToolButton *sbtnRfUp = nullptr;
    QToolButton *sbtnRfDown = nullptr;
    QToolButton *sbtnIfUp = nullptr;
    QToolButton *sbtnIfDown = nullptr;
    QLabel *lblInput_Sel = nullptr;   // hidden
    QComboBox *cbInput_Sel = nullptr; // hidden, not carried in the block

private:
    void btnGetClick();
    bool writeParams();
    void btnSetClick();
    void setRowEnabled(const char *control, bool enabled);

    TBlockBinding *m_params = nullptr;
    bool m_bound = false;
};

TfmDev *CreateTfmD51(QWidget *owner);

} // namespace orvik
