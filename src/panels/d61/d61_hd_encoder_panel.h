#pragma once

#include "panels/base/tfm_dev.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace orvik {

class RadioGroup;
class TBlockBinder;
class TBlockBinding;
class TExtrScrollBar;
class TIPEdit;
class TKeptItem;
struct TBlockLayout;

// The single-channel HD encoder panels: type 0x61 (tree type 97) and, as a profile of the same
// design, the HD encoder with two IP outputs (type 0x77). Three pages (video, audio, system) over one parameter block, plus the audio gain,
// the IP time-to-live and the null-packet filter. The video and audio choices follow the selected
// video input, and the device's hardware variant chooses the audio layer list and the gain range.
// Get reads gain, TTL, filter, then the block; a read that fails changes nothing shown or kept.
// Each single value is a kept item of the bound unit: rebinding clears it (and shows it gone), and
// Set refuses, sending nothing, until the block and every single value were read from the unit
// bound now. Set then asks, checks every field, and writes block, TTL, filter, gain.
//
// The two-output profile has no E1 outputs, no single IP address and no table-editor button; it
// keeps an address record per IP output beside the block, offers four ES modes (the ES mode stays
// disabled), never asks the hardware variant and sends without asking. Its Get reads gain, filter,
// TTL, both outputs, then the block; its Set, once all of them were read from the bound unit,
// writes block, TTL, gain, filter, output 1, output 2.
class TfmHigh_definition_encoder : public TfmDev {
    Q_OBJECT

public:
    explicit TfmHigh_definition_encoder(QWidget *owner = nullptr);
    ~TfmHigh_definition_encoder() override;

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    DeviceProbe IdentityProbe() const override;

    TBlockBinding *params() const { return m_params; }
    std::int32_t keptGain() const { return m_gain; }
    std::uint8_t keptTtl() const { return m_ttl; }
    std::uint8_t keptFilter() const { return m_filter; }
    // The two-output profile's kept record of output 1 or 2.
    const QByteArray &keptOutput(int output) const { return m_outputs[std::size_t(output - 1)]; }

    QTabWidget *pgcParam = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnTessaly = nullptr;
    RadioGroup *rgVideoInputMode = nullptr;
    RadioGroup *rgResolution = nullptr;
    RadioGroup *rgVideoFieldMode = nullptr;
    RadioGroup *rgBitrateCtrlMode = nullptr;
    QComboBox *cbAudioInputPort = nullptr;
    QComboBox *cbAudioLayer = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    TExtrScrollBar *scbAudio_gain = nullptr;
    TExtrScrollBar *scbOutput_stream = nullptr;
    TExtrScrollBar *scbVideo_stream = nullptr;
    TIPEdit *edtIp = nullptr;
    QSpinBox *CsedtTTL = nullptr;
    QCheckBox *chkFilterNullPkt = nullptr;
    QGroupBox *gbE1Out = nullptr;

    void btnGetClick();
    void btnSetClick();
    void rgVideoInputModeClick();
    // Enables, captions and fills the video and audio controls for the selected video input, and
    // asks the device for its hardware variant.
    void ApplyInputMode();

    // What tells the HD encoders apart.
    struct Profile {
        int wireType;   // the type byte of every request
        int panelType;  // what the online list files the device under
        const TBlockLayout *layout;
        bool twoIpOutputs = false;
    };

    TfmHigh_definition_encoder(QWidget *owner, const Profile &profile);

private:
    void build();
    void showOwnFields(const QByteArray &block);
    void collectOwnFields(QByteArray &block);
    // Every kept item a Set carries, each with the unit it goes to now.
    std::vector<TKeptWrite> keptWrites() const;
    void showOutput(std::size_t index);
    QWidget *named(const QString &name) const;
    void enable(std::initializer_list<const char *> names, bool on);

    const Profile &m_profile;
    TBlockBinding *m_params = nullptr;
    std::int32_t m_gain = 0;
    std::uint8_t m_ttl = 0;
    std::uint8_t m_filter = 0;
    TKeptItem *m_gainItem = nullptr;
    TKeptItem *m_ttlItem = nullptr;
    TKeptItem *m_filterItem = nullptr;
    bool m_uiReady = false;
    std::array<std::unique_ptr<TBlockBinder>, 2> m_outputBinders;
    std::array<QByteArray, 2> m_outputs;
    std::array<TKeptItem *, 2> m_outputItems{}; // the two-output profile only
};

TfmDev *CreateTfmHigh_definition_encoder(QWidget *owner);
// The HD encoder with two IP outputs (type 0x77).
TfmDev *CreateTfmD77(QWidget *owner);

} // namespace orvik
