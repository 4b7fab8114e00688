#pragma once

#include "panels/base/block_panel.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvik {

class TBlockBinding;
class TfmNIT;

// The DVB-T modulator panel (tree type 18, family letter 'S'). One parameter block: Get shows a
// complete reply, Set builds the block afresh from the controls (reserved bytes 0). A NIT page,
// hidden, sends the NIT in fragments.
class TfmDvb_t_euro : public TfmBlockPanel {
    Q_OBJECT

public:
    explicit TfmDvb_t_euro(QWidget *owner = nullptr);

    void InitUI() override;
    DeviceProbe IdentityProbe() const override;

    QTabWidget *PageControl1;
    QWidget *tabParameters;
    QWidget *tabNit;
    // The NIT page's frame, made on first use: nothing shows the page, so start-up does not build it.
    TfmNIT *NitFrame();
    QLabel *lblInput_Sel;   // hidden
    QComboBox *cbInput_Sel; // hidden, not carried in the block

public slots:
    // The NIT page's Send: the NIT's packets as 'G' 'S' 0x0C fragments to the bound device.
    void SendNit();

protected:
    void BindOnce() override;

private:
    TfmNIT *fmNIT1 = nullptr;
};

TfmDev *CreateTfmDvb_t_euro(QWidget *owner);

} // namespace orvik
