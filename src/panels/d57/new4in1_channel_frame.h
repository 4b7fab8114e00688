#pragma once

#include "toolbox/widgets/block_binder.h"

#include <QtWidgets/QFrame>

#include <cstdint>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTabWidget;
class QWidget;

namespace orvik {

class TExtrScrollBar;

// One channel of the 4-in-1 encoder of type 0x57: video, audio and system tabs over the channel's
// 100-byte record, plus the channel's aspect-ratio byte that the device keeps outside the record.
// The frame knows nothing of the device: its panel hands it a record to show and collects the
// record back. Construction only makes the controls; Init fills the lists and binds the checks.
class TfmNew4In1ChParam : public QFrame
{
    Q_OBJECT

public:
    explicit TfmNew4In1ChParam(QWidget *parent = nullptr);
    ~TfmNew4In1ChParam() override;

    // Captions, item lists (first items selected), bar ranges and the exit checks of the edits.
    // Called once by the panel.
    void Init();
    // Shows a record and the aspect byte (an aspect no item has shows "4:3"). A record that is not
    // 100 bytes long changes nothing. No control's change handler runs.
    void SetParams(const QByteArray &record, std::uint8_t aspect);
    // Builds the record from the controls into a copy of `record` (the record last shown) and
    // hands it back only when every field converted: a text that is not a number, a value past
    // its field or a PID above 0x1FFF raises ConversionError naming the field, and `record` and
    // `aspect` stay as they were. `aspect` comes in as read and stays so when the list shows no row.
    void GetParams(QByteArray &record, std::uint8_t &aspect) const;

    QTabWidget *pgcParam = nullptr;
    QWidget *tabVideo = nullptr;
    QWidget *tabAudio = nullptr;
    QWidget *tabSystem = nullptr;
    // Video page.
    QLabel *lblVideoFieldMode = nullptr;
    QLabel *lblResolution = nullptr;
    QLabel *lblAspect_ratio = nullptr;
    QLabel *lblBitrateMode = nullptr;
    QComboBox *cbVideoFieldMode = nullptr;
    QComboBox *cbResolution = nullptr;
    QComboBox *cbAspect_ratio = nullptr;
    QRadioButton *rbCBR = nullptr;
    QRadioButton *rbVBR = nullptr;
    QLabel *lblVideoBrightness = nullptr;
    QLabel *lblVideoContrast = nullptr;
    QLabel *lblVideoSaturation = nullptr;
    QLabel *lblVideoHue = nullptr;
    QWidget *pnlVideoBrightness = nullptr;
    QWidget *pnlVideoContrast = nullptr;
    QWidget *pnlVideoSaturation = nullptr;
    QWidget *pnlVideoHue = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    // Audio page.
    QLabel *lblAudioESMode = nullptr;
    QLabel *lblAudioSamplingFreq = nullptr;
    QLabel *lblAudioBitRate = nullptr;
    QLabel *lblAudioLayer = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    QComboBox *cbAudioSamplingFreq = nullptr;
    QComboBox *cbAudioBitRate = nullptr;
    QComboBox *cbAudioLayer = nullptr;
    QLabel *lblAudio_gain = nullptr;   // hidden with its panel
    QWidget *pnlAudio_gain = nullptr;  // hidden
    TExtrScrollBar *scbAudio_gain = nullptr;
    // System page.
    QLabel *lblSystemBitRate = nullptr;
    QLabel *lblVideoPID = nullptr;
    QLabel *lblAudioPID = nullptr;
    QLabel *lblPMTPID = nullptr;
    QLabel *lblPCRPID = nullptr;
    QLabel *lblprovider_name = nullptr;
    QLabel *lblprogram_name = nullptr;
    QLineEdit *edtSystemBitRate = nullptr;
    QLineEdit *edtVideoPID = nullptr;
    QLineEdit *edtAudioPID = nullptr;
    QLineEdit *edtPMTPID = nullptr;
    QLineEdit *edtPCRPID = nullptr;
    QLineEdit *edtprovider_name = nullptr;
    QLineEdit *edtprogram_name = nullptr;
    QCheckBox *chkBroadcast = nullptr;
    QCheckBox *chkMuxer = nullptr;

private:
    TExtrScrollBar *makeLevel(QWidget *page, QLabel *&label, QWidget *&panel, const char *name);

    std::unique_ptr<TBlockBinder> m_binder;
};

} // namespace orvik
