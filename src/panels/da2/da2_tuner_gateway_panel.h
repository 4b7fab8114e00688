#pragma once

#include "editors/frames/tuner_input_frame_set.h"
#include "panels/base/tfm_dev.h"
#include "toolbox/transport/device_identity.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TIPEdit;
class TKeptItem;
class TYesNoShape;
class TfmOutput_param;

// Panel of the tuner gateway (device type 0xA2): up to eight tuner or ASI inputs, each sent out as
// an IP stream. Get reads the parameter block, the packet modes, the SFN mode and the gateway and
// mask; Set sends them back in that order. The device's feature record decides how many input and
// output channels show; the status poll lights the lock and overflow lamps and moves the signal
// gauges. Every request goes to the address bound to the panel.
class TfmDA2 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmDA2(QWidget *owner = nullptr);
    ~TfmDA2() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    const TTunerInputFrames &inputFrames(int channel) const { return m_inputs[std::size_t(channel)]; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QTabWidget *pgc = nullptr;
    QWidget *tabParameters = nullptr;
    QWidget *tabIn = nullptr;
    QWidget *tabOut = nullptr;
    QTabWidget *pgcIn = nullptr;
    QTabWidget *pgcOut = nullptr;
    std::array<QWidget *, 8> tabInChannel{};
    std::array<QWidget *, 8> tabOutChannel{};
    std::array<TfmOutput_param *, 8> outputs{};

    // "Parameters" page.
    std::array<QLineEdit *, 6> edtMac{};
    TIPEdit *ipServiceIP = nullptr;
    std::array<QLabel *, 8> lblChannel{};
    std::array<TYesNoShape *, 8> lockLamps{};
    std::array<TYesNoShape *, 8> overflowLamps{};
    QLabel *lblSFN = nullptr;
    QComboBox *cbSFN = nullptr;
    QLabel *lblGateway = nullptr;
    TIPEdit *ipGateway = nullptr;
    QLabel *lblMask = nullptr;
    TIPEdit *ipMask = nullptr;

private:
    void buildParametersPage();
    void onGet();
    void onSet();
    // Queries the feature record and applies it when it differs from the last one kept.
    void UpdateFeatures();
    void applyFeatures(bool ok, const TDevFeatures &features);
    void showStatus(const QByteArray &block);

    TBlockBinding *m_params = nullptr;
    TBlockBinding *m_status = nullptr;
    TBlockBinding *m_sfn = nullptr;
    TBlockBinding *m_gateway = nullptr;
    std::array<TTunerInputFrames, 8> m_inputs{};
    // The input kinds of the last Get; Set sends them back.
    std::array<std::uint8_t, 8> m_kinds{};
    std::array<std::uint8_t, 8> m_packetModes{};
    TKeptItem *m_modesRead = nullptr;
    TDevFeatures m_features{};
    std::shared_ptr<bool> m_pollBusy;
};

TfmDev *CreateTfmDA2(QWidget *owner);

} // namespace orvik
