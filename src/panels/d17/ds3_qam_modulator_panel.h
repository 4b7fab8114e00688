#pragma once

#include "panels/d4e/d4e_transmux_panel.h"

class QComboBox;
class QLineEdit;

namespace orvik {

class RadioGroup;
class TfrmDs3QamMulPidPass;

// Panel of the DS3 QAM modulator with multiplexer (tree type 23, wire type 0x58): the transmux Mux
// page over its two channels (DS3 and ASI), a QAM page over the 16-byte QAM block with the TS id,
// ONID and PID mapping, the lock lamps and the monitor. Online means its IP under tree type 23; its
// own timer polls while it is.
class TfmDs3QamModulator : public TfmD4E {
    Q_OBJECT

public:
    explicit TfmDs3QamModulator(QWidget *owner = nullptr);
    ~TfmDs3QamModulator() override;

    void InitUI() override;
    void PollStatus() override;
    // The "MODX" settings file. Save writes the QAM page, both output lists as the device reports
    // them and the pass-through tables that arrive, into a file that replaces the old one only when
    // complete. Load checks the whole file before it sends anything (a bad file is refused with a
    // message), then replays it to the device.
    bool LoadDevCfg(const QString &fileName) override;
    bool SaveDevCfg(const QString &fileName) override;

    // The pass-through entry dialog the pass-through page opens (made on first use).
    TfrmDs3QamMulPidPass *passDialog();

    QLineEdit *edtRf = nullptr;
    QComboBox *cbQamMode = nullptr;
    QComboBox *cbCenterFreqMode = nullptr;
    QComboBox *cbds3Protocol = nullptr;
    RadioGroup *rgEncodeMode = nullptr;
    RadioGroup *rgFreqReverse = nullptr;
    RadioGroup *rgNitInsert = nullptr;

protected:
    void Timer1Timer() override;
    TTransmuxProfile muxProfile() const override;
    void buildQamPage() override;
    void activated(bool active) override;
    bool decimalIds() const override { return true; }
    bool hasParametersPage() const override { return false; }
    int passReadChannels() const override { return 2; }
    int passWriteChannels() const override { return 2; }
    bool passGetOnShow() const override { return false; }
    bool hasOwnNitSection() const override { return false; }
    bool deviceOnline() const override;

private:
    TfrmDs3QamMulPidPass *m_passDialog = nullptr;
};

TfmDev *CreateTfmDs3QamModulator(QWidget *owner);

} // namespace orvik
