#pragma once

#include "panels/core/d71_blocks.h"

#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;

namespace orvik {

class RadioGroup;
class TBlockBinder;
class TExtrScrollBar;
class TIPEdit;

// One channel page of the four-channel SPTS encoders: the channel's record of the main block and
// its entries of the side blocks (program number, service address, MAC, gateway and mask, and on
// 0x71 the H.264 profile and level). The two types differ in their record layout, their side blocks
// and their input-mode rules (ApplyInputMode, written per type).
class TSptsChannelFrame : public QFrame
{
    Q_OBJECT

public:
    struct Shape
    {
        const TBlockLayout *record;
        std::span<const panels::SptsSideBlock> sides;
        bool h264;                // profile, level, audio format, GOP size and the per-channel gain
        const char *bitrateBar;   // the video bit-rate bar's name
        const char *bitrateLabel; // and its label's
    };

    TSptsChannelFrame(const Shape &shape, QWidget *parent);
    ~TSptsChannelFrame() override;

    // Captions, lists (first items), level ranges and the MAC edits; once.
    virtual void InitFrame();
    // Which channel (0..3) the frame shows: its entry of every side block.
    void setChannelIndex(int channel) { m_channel = channel; }
    // Shows the record and each side block that was read (nothing for one that was not).
    void ShowRecord(const QByteArray &record, std::span<const std::optional<QByteArray>> sides);
    // Shows the channel's entry of each side block given (nothing for the others).
    void ShowSides(std::span<const std::optional<QByteArray>> sides);
    // Collects into the record and the side blocks; raises ConversionError naming the field, and then
    // nothing has changed.
    void CollectRecord(QByteArray &record, std::span<QByteArray> sides) const;
    virtual void ApplyInputMode() = 0;
    virtual void rgVideoInputModeClick() = 0;
    void rgResolutionClick() { ApplyInputMode(); }

    QTabWidget *pgcParam = nullptr;
    RadioGroup *rgVideoInputMode = nullptr;
    RadioGroup *rgResolution = nullptr;
    RadioGroup *rgVideoFieldMode = nullptr;
    RadioGroup *rgBitrateCtrlMode = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    TExtrScrollBar *scbVideoRate = nullptr; // scbVideo_stream or scbChannelBitrate
    TExtrScrollBar *scbAudio_gain = nullptr; // 0x71 only, hidden
    QComboBox *cbAudioSamplingFreq = nullptr;
    QComboBox *cbAudioBitRate = nullptr;
    QComboBox *cbAudioInputPort = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    QComboBox *cbAudioLayer = nullptr;
    QComboBox *cbAudio_format = nullptr; // 0x71 only
    QComboBox *cbH264_profile = nullptr; // 0x71 only
    QComboBox *cbH264_level = nullptr;   // 0x71 only
    QLineEdit *edtprogram_name = nullptr;
    QLineEdit *edtprovider_name = nullptr;
    QLineEdit *edtProgram_number = nullptr;
    QCheckBox *chkIp_out_enable = nullptr;
    TIPEdit *edtIp = nullptr;
    TIPEdit *edtService_ip = nullptr;
    TIPEdit *edtMask = nullptr;
    TIPEdit *edtGateway = nullptr;
    std::array<QLineEdit *, 6> edtMac{};

protected:
    QWidget *named(const char *name) const;
    void enable(std::initializer_list<const char *> names, bool on) const;
    // Captions the field-mode group and its first two items.
    void captionFieldMode(const QString &caption, const char *first, const char *second) const;
    virtual void afterShow() {}

private:
    Shape m_shape;
    std::unique_ptr<TBlockBinder> m_record;
    std::vector<std::unique_ptr<TBlockBinder>> m_sides;
    int m_channel = 0;
    bool m_ready = false;
};

// The 0x71 channel frame: the per-channel audio gain travels outside the blocks, in a hidden bar
// whose range follows the device's status word.
class TfmD71Ch : public TSptsChannelFrame
{
    Q_OBJECT

public:
    explicit TfmD71Ch(QWidget *parent = nullptr);

    void ApplyInputMode() override;
    void rgVideoInputModeClick() override;

    std::int32_t gain() const { return m_gain; }
    void setGain(std::int32_t gain) { m_gain = gain; }
    // The gain the bar holds now (what Set sends).
    std::int32_t shownGain() const;
    void SetGainRange(int minimum, int maximum);

protected:
    void afterShow() override;

private:
    std::int32_t m_gain = 0;
};

// The 0x73 channel frame: the video input is the device's and cannot be changed here.
class TfmD73Ch : public TSptsChannelFrame
{
    Q_OBJECT

public:
    explicit TfmD73Ch(QWidget *parent = nullptr);

    void InitFrame() override;
    void ApplyInputMode() override;
    void rgVideoInputModeClick() override;
};

} // namespace orvik
