#pragma once

#include "panels/base/tfm_dev.h"

#include <array>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace orvik {

class TBlockBinding;
class TExtrScrollBar;
class TKeptItem;
struct TBlockLayout;
struct TBlockRequests;

// The single-channel IP encoder panel (tree type 21, wire type 0x56), and the design the SDI
// encoder (type 0x62) shares. One flat page: the main parameter block, and on the IP encoder the
// audio gain, the audio delay and GOP block and the service address block. Get reads them in that
// order (gain, block, delay and GOP, service address); a read that fails changes nothing shown.
// Set checks every field of every block before its first datagram, then writes block, gain, delay
// and GOP, service address. Every request goes to the bound address and port.
class TfmIp_Encoder : public TfmDev {
    Q_OBJECT

public:
    explicit TfmIp_Encoder(QWidget *owner = nullptr);

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    DeviceProbe IdentityProbe() const override;

    TBlockBinding *params() const { return m_params; }
    TBlockBinding *delayGop() const { return m_delayGop; }
    TBlockBinding *service() const { return m_service; }
    std::int32_t keptGain() const { return m_gain; }

    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnTessaly = nullptr; // the PSI/SI editor (IP encoder only)
    QLineEdit *edtprovider_name = nullptr;
    QLineEdit *edtprogram_name = nullptr;
    QRadioButton *rbCBR = nullptr;
    QRadioButton *rbVBR = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    TExtrScrollBar *scbOutput_stream = nullptr;
    TExtrScrollBar *scbAudio_gain = nullptr; // IP encoder only
    TExtrScrollBar *scbGop_size = nullptr;   // IP encoder only
    QGroupBox *gbE1Out = nullptr;            // IP encoder only
    std::array<QCheckBox *, 4> chkChannelOut{}; // Out1..Out4

    void btnGetClick();
    void btnSetClick();

    // What tells the two encoders apart.
    struct Profile {
        int wireType;      // 0x56 or 0x62
        int panelType;     // what the online list files the device under
        const TBlockLayout *layout;
        TBlockRequests (*requests)();
        int vbrAt;
        bool ipEncoder;    // gain, delay and GOP, service address, hue rule, E1 outputs, table editor
    };

protected:
    TfmIp_Encoder(QWidget *owner, const Profile &profile);

private:
    void build();
    void showOwnFields(const QByteArray &block);
    void collectOwnFields(QByteArray &block);
    void reportSet();

    const Profile &m_profile;
    TBlockBinding *m_params = nullptr;
    TBlockBinding *m_delayGop = nullptr;
    TBlockBinding *m_service = nullptr;
    std::int32_t m_gain = 0;
    TKeptItem *m_gainItem = nullptr;
    bool m_uiReady = false;
};

TfmDev *CreateTfmIp_Encoder(QWidget *owner);

} // namespace orvik
