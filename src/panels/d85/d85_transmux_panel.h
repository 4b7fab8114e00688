#pragma once

#include "panels/d4e/d4e_transmux_panel.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace orvik {

class RadioGroup;

// Panel of the satellite transmux (device type 0x85): the pages of the four-input transmux with a
// QAM page of two DVB-S tuners and the QAM output over one 48-byte block, decimal TS id and ONID,
// no status query. Made at start-up: its Monitor and NIT pages are made when first shown.
class TfmD85 : public TfmD4E {
    Q_OBJECT

public:
    explicit TfmD85(QWidget *owner = nullptr);
    ~TfmD85() override;

    void InitUI() override;
    // Off the GUI thread: the monitor counters (only while the Monitor page shows) and the block for
    // the input lock lamps.
    void PollStatus() override;

    QGroupBox *gbTuner0 = nullptr;
    QGroupBox *gbTuner1 = nullptr;
    QLineEdit *edtTuner0Freq1 = nullptr;
    QLineEdit *edtTuner0Freq2 = nullptr;
    QLineEdit *edtTuner0SymbolRate = nullptr;
    QLineEdit *edtTuner1Freq1 = nullptr;
    QLineEdit *edtTuner1Freq2 = nullptr;
    QLineEdit *edtTuner1SymbolRate = nullptr;
    RadioGroup *rbTuner0VolLnb = nullptr;
    RadioGroup *rgTuner022KHz = nullptr;
    RadioGroup *rbTuner1VolLnb = nullptr;
    RadioGroup *rgTuner122KHz = nullptr;
    QLineEdit *edtRf = nullptr;
    QComboBox *cbQamMode = nullptr;
    QComboBox *cbCenterFreqMode = nullptr;
    RadioGroup *rgEncodeMode = nullptr;
    RadioGroup *rgFreqReverse = nullptr;
    RadioGroup *rgNitInsert = nullptr;

protected:
    QStringList channelNames() const override;
    void buildQamPage() override;
    void activated(bool active) override;
    bool decimalIds() const override { return true; }
    bool setNeedsRead() const override { return false; }
    panels::TTransmuxNitVersion &nitVersion() override { return s_d85NitVersion; }

private:
    static inline panels::TTransmuxNitVersion s_d85NitVersion;
};

TfmDev *CreateTfmD85(QWidget *owner);

} // namespace orvik
