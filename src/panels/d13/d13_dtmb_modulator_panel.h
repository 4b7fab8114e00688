#pragma once

#include "panels/base/block_panel.h"

class QComboBox;
class QGroupBox;
class QPushButton;

namespace orvik {

class TBlockBinding;

// The DTMB modulator panel (tree type 19, family letter 'T'). One parameter block, kept in the
// panel: Get replaces it only from a complete reply, Set sends the shown fields over it, so byte 0,
// which the panel does not show, goes back as last read. The Recommend group writes one of seven
// parameter sets over a fresh read and sends it.
class TfmDvb_t_china : public TfmBlockPanel {
    Q_OBJECT

public:
    explicit TfmDvb_t_china(QWidget *owner = nullptr);

    void InitUI() override;
    DeviceProbe IdentityProbe() const override;

    QGroupBox *gbRecommend;
    QComboBox *cbRecommend;
    QPushButton *btnSubmit;

public slots:
    // Reads the block, writes the chosen set into it, shows it and sends it.
    void btnSubmitClick();

protected:
    void BindOnce() override;
};

TfmDev *CreateTfmDvb_t_china(QWidget *owner);

} // namespace orvik
