#pragma once

#include "panels/base/tfm_dev.h"

class QPushButton;

namespace orvik {

class TBlockBinding;

// Panel of the ATSC-T modulator (device type 0x63). Get reads the modulator's 9-byte block, Set
// writes it (a write the device does not echo is reported in the report list). The shell's Local
// Save and Local Load keep the block in a 13-byte file ("ENC5" + block); a loaded file is checked,
// shown and sent to the device at once.
class TfmAtsc_t_modulatorFrame : public TfmDev {
    Q_OBJECT

public:
    explicit TfmAtsc_t_modulatorFrame(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    bool LoadDevCfg(const QString &fileName) override;
    bool SaveDevCfg(const QString &fileName) override;
    void InitUI() override;
    void FactorySetting() override;

    TBlockBinding *params() const { return m_params; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    void reportSet(int result);
    bool m_loading = false; // a file load is under way: its failure is told as the Local Load

    TBlockBinding *m_params = nullptr;
};

TfmDev *CreateTfmAtsc_t_modulatorFrame(QWidget *owner);

} // namespace orvik
