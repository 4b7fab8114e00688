#pragma once

#include "panels/ipgw/ip_gateway_panel.h"

#include <QtCore/QList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class QComboBox;
class QPushButton;

namespace orvik {

class RadioGroup;
class TExtrScrollBar;
class TIpDecoderMul;
class TIpGatewayMuxPage;

// Panel of the multi-channel IP decoder (device type 0x59, built into the main window): input
// addresses and service address, input programs mapped to the twelve decoder channels (drag a
// program onto a channel), each channel's picture and sound, and the bit-rate monitor. The decode
// settings have no Set: a change goes to the device at once, as the channel's whole record, and only
// once a settings read of the bound device succeeded; a video format or an audio choice only once that
// channel's format or audio list was read from the bound device (else nothing goes, and the operator
// is told).
class TfmIpDecoder : public TIpGatewayPanel {
    Q_OBJECT

public:
    explicit TfmIpDecoder(QWidget *owner = nullptr);
    ~TfmIpDecoder() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void AddressChanged(bool changed) override;
    void FactorySetting() override;

    void btnGetClick();
    void btnSetClick();
    // A channel's video format as read (nothing: no format came).
    using VideoFormats = std::array<std::optional<int>, 12>;
    // Fills every channel page from the settings last read and each channel's video format from
    // `formats` (none: every format list stays as it was); sends nothing.
    void ShowDecodeSettings(const VideoFormats *formats);
    // Reads the audio selection and channel n's audio PIDs into its combo.
    void ShowChannelAudio(int n);

    // The controls of one decoder channel page.
    struct Channel {
        QWidget *page = nullptr;
        TExtrScrollBar *brightness = nullptr;
        TExtrScrollBar *contrast = nullptr;
        TExtrScrollBar *saturation = nullptr;
        TExtrScrollBar *volume = nullptr;
        QComboBox *videoFormat = nullptr;
        RadioGroup *audioChannel = nullptr;
        QComboBox *audioSelect = nullptr;
    };
    std::array<Channel, 12> channels;

    TIpDecoderMul *mul() const { return m_mul.get(); }
    bool settingsRead() const { return IsFilledForBound(m_settingsRead); }
    const QList<std::uint16_t> &audioPids(int n) const { return m_audio[std::size_t(n - 1)]; }

    TIpGatewayMuxPage *tabMul = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    void buildChannelPage(int n);
    void buildTrees();
    void recordChanged(int n);
    void videoFormatChanged(int n);
    void audioSelected(int n);
    void writeRecord(int n);
    // Shows channel n's video format as not read (the first item), sending nothing.
    void showFormatNotRead(int n);
    // Whether `item` was read from the bound unit; else tells the operator what `action` did not send.
    bool channelRead(const TKeptItem *item, QWidget *control, const QString &action);

    std::unique_ptr<TIpDecoderMul> m_mul;
    std::array<panels::TDecoderChannelParams, 12> m_params{};
    std::array<QList<std::uint16_t>, 12> m_audio{};
    QByteArray m_audioSelection = QByteArray(12, '\0');
    TKeptItem *m_settingsRead = new TKeptItem(this, QStringLiteral("decoder settings"));
    // Per channel: its video format and its audio PID list as read from the bound unit. A change of
    // the video format or of the audio choice goes only once the channel's own was read.
    std::array<TKeptItem *, 12> m_formatRead{};
    std::array<TKeptItem *, 12> m_audioRead{};
    bool m_showing = false;
};

TfmDev *CreateTfmIpDecoder(QWidget *owner);

} // namespace orvik
