#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QByteArray>

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinder;
class TBlockBinding;
class TD83LayerPage;
class TD83PassPage;
class TRateChart;
class TYesNoShape;

// Panel of the ISDB-T modulator (device type 0x83). One 128-byte parameter block feeds the
// parameters page (with a row of controls per hierarchical layer A, B, C) and the SFN page; Get
// reads it whole, Set checks every field before it writes and then reads again. The network mode
// decides which controls are live, the transmission mode how the interleave codes read, and the
// segment counts of the three layers must add up to 13. The once-a-second poll lights the status
// lamps and slides the rate chart off the GUI thread. The layer-assignment and per-layer PID
// pass-through pages are TD83LayerPage and TD83PassPage.
class TfmD83 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD83(QWidget *owner = nullptr);
    ~TfmD83() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    TBlockBinding *params() const { return m_params; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabLayer = nullptr;
    QWidget *tabTransparentTransmit = nullptr;
    QWidget *tabSFNsetting = nullptr;
    QWidget *TabMonitor = nullptr;
    TD83LayerPage *layerPage = nullptr;
    TD83PassPage *passPage = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnGetSfn = nullptr;
    QPushButton *btnSetSfn = nullptr;
    QPushButton *btnNonLinear = nullptr; // "Linear DPD"
    QPushButton *Button2 = nullptr;      // "NonLinear DPD"
    QLineEdit *editSegNumberTotal = nullptr;
    QLineEdit *edtnsSFNOuputPower = nullptr;
    std::array<QComboBox *, 3> cbSegNumber{};
    std::array<QComboBox *, 3> cbCarriMod{};
    std::array<QComboBox *, 3> cbConCodRate{};
    std::array<QComboBox *, 3> cbInterLen{};
    std::array<QCheckBox *, 3> chkPartialReception{};
    std::array<TYesNoShape *, 10> lamps{};
    std::array<QLineEdit *, 4> rateEdits{}; // edtRate_InputAll, edtRate_A, edtRate_B, edtRate_C
    TRateChart *Chart1 = nullptr;

    // The rules, also run by Get.
    void cbchTransModeChange();
    void cbSeNumberChange();
    void cbchNetModeChange();

private:
    void onGet();
    void onSet();
    void showExtras(const QByteArray &block);
    void collectExtras(QByteArray &block);
    void showLamps(quint16 flags);
    void resetChart();
    void report(const QString &message);
    QWidget *named(const char *name) const;

    TBlockBinding *m_params = nullptr;
    std::array<std::unique_ptr<TBlockBinder>, 3> m_layers;
    std::shared_ptr<bool> m_pollBusy;
};

TfmDev *CreateTfmD83(QWidget *owner);

} // namespace orvik
