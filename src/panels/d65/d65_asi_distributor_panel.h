#pragma once

#include "panels/base/tfm_dev.h"

#include <array>
#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace orvik {

class RadioGroup;
class TBlockBinding;
class TIPEdit;
class TRateChart;

// Panel of the ASI distributor (device type 0x65): which input, "ASI1" or "ASI2", each of the six
// outputs carries, and the device's service IP. While the monitor page is shown the rates of the
// two inputs are read once a second and charted; the highest rate of each input is kept as long
// as the panel lives.
class TfmD64Allocator : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD64Allocator(QWidget *owner = nullptr);

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    // Reads the input counts off the GUI thread while the monitor page is shown.
    void PollStatus() override;
    // The monitor page was shown: the chart starts afresh.
    void tabMonitorShow();

    TBlockBinding *rates() const { return m_rates; }

    QTabWidget *pgc = nullptr;
    QWidget *tabParm = nullptr;
    QWidget *tabMonitor = nullptr;
    std::array<RadioGroup *, 6> rgOUTChannel{};
    QLabel *lblService_ip = nullptr;
    QWidget *pnlService_ip = nullptr;
    TIPEdit *ipService = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    TRateChart *Chart1 = nullptr;
    QLineEdit *edtCurStream1 = nullptr;
    QLineEdit *edtMaxStream1 = nullptr;
    QLineEdit *edtCurStream2 = nullptr;
    QLineEdit *edtMaxStream2 = nullptr;

private:
    void btnGetClick();
    void btnSetClick();
    void showRates(const QByteArray &counts);

    TBlockBinding *m_outputs = nullptr;
    TBlockBinding *m_serviceIp = nullptr;
    TBlockBinding *m_rates = nullptr;
    std::array<std::int64_t, 2> m_maxRate{}; // kbit/s, never lowered
    bool m_bound = false;
};

TfmDev *CreateTfmD64Allocator(QWidget *owner);

} // namespace orvik
