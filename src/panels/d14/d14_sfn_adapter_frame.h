#pragma once

#include "panels/base/block_panel.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TYesNoShape;

// The SFN adapter panel of a DTMB single-frequency network (tree type 20, family letter 'U'). One
// parameter block, kept in the panel (bytes 21..23 go back as last read), and an alarm lamp that the
// base timer's status poll colours without blocking the window.
class TfmSFN_AdapterFrame : public TfmBlockPanel {
    Q_OBJECT

public:
    explicit TfmSFN_AdapterFrame(QWidget *owner = nullptr);

    void InitUI() override;
    DeviceProbe IdentityProbe() const override;
    // Reads the alarm status off the GUI thread; the lamp changes when the answer comes.
    void PollStatus() override;

    TBlockBinding *Status() const { return m_status; }

    QLabel *lblAlarm;
    TYesNoShape *shpAlarm;
    QCheckBox *chkInsertNIT; // hidden, not carried

protected:
    void BindOnce() override;

private:
    TBlockBinding *m_status;
};

TfmDev *CreateTfmSFN_AdapterFrame(QWidget *owner);

} // namespace orvik
