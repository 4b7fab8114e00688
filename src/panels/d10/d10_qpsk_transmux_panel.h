#pragma once

#include "panels/d4e/d4e_transmux_panel.h"

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace orvik {

class RadioGroup;

// Panel of the QPSK/QAM transmux (tree type 16, wire type 0x52), made once by the main window at
// start-up. It has the transmux pages (Mux, NIT, decimal TS id and ONID, pass-through, monitor) and
// a "QPSK && QAM" page over one 32-byte block: a satellite tuner input, or on the QAM-input variant
// (102) a cable input with a pass-through source, and the QAM output. The variant is asked when the
// panel is activated and with every Get and Set; a variant query without a reply keeps the form
// shown. The Pid Filter and Program Order pages are hidden.
class TfmQpskToTransMux : public TfmD4E {
    Q_OBJECT

public:
    explicit TfmQpskToTransMux(QWidget *owner = nullptr);
    ~TfmQpskToTransMux() override;

    void InitUI() override;
    // Off the GUI thread: the monitor counters (only while the Monitor page shows) and the block for
    // the input lock lamps; the block a Set sends stays the last Get's.
    void PollStatus() override;

    // Get: the block, then the variant; the block shows in the variant's form (a failed read changes
    // nothing). Set: the variant, then the form's fields over the block as last read, every field
    // checked (and on the satellite form the LNB rule) before the write.
    void btnGetInputClick() override;
    void btnSetInputClick() override;

    // Whether the QAM-input form is the one shown (and sent).
    bool qamInputForm() const { return m_qamInput; }
    TBlockBinding *satelliteBlock() const { return m_satellite; }
    TBlockBinding *qamInputBlock() const { return m_qamInputBlock; }

    QGroupBox *gbInTuner = nullptr;
    QGroupBox *gbInQam = nullptr;
    QLineEdit *edtTunerFreq1 = nullptr;
    QLineEdit *edtTunerFreq2 = nullptr;
    QLineEdit *edtTunerSymbolRate = nullptr;
    RadioGroup *rbTunerVolLnb = nullptr;
    RadioGroup *rgTuner22KHz = nullptr;
    QComboBox *cbInQamMode = nullptr;
    QLineEdit *edtInQamFreq = nullptr;
    QLineEdit *edtInQamSymbol_rate = nullptr;
    QComboBox *cbpassthroughCtrl = nullptr;
    QLineEdit *edtRf = nullptr;
    QComboBox *cbQamMode = nullptr;
    QComboBox *cbCenterFreqMode = nullptr;
    RadioGroup *rgEncodeMode = nullptr;
    RadioGroup *rgFreqReverse = nullptr;
    RadioGroup *rgNitInsert = nullptr;

protected:
    TTransmuxProfile muxProfile() const override;
    void buildQamPage() override;
    void activated(bool active) override;
    bool decimalIds() const override { return true; }
    bool setNeedsRead() const override { return false; }
    panels::TTransmuxNitVersion &nitVersion() override { return s_transMuxNitVersion; }

private:
    void showForm(bool qamInput);
    // Asks the bound device's variant; the form changes only when a reply came.
    void takeVariant();

    TBlockBinding *m_satellite = nullptr;
    TBlockBinding *m_qamInputBlock = nullptr;
    bool m_qamInput = false;
    // The version of the sections this panel builds itself, for the whole run.
    static inline panels::TTransmuxNitVersion s_transMuxNitVersion;
};

TfmDev *CreateTfmQpskToTransMux(QWidget *owner);

} // namespace orvik
