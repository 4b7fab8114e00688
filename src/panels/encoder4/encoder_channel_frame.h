#pragma once

#include "panels/core/encoder_profile_block.h"
#include "toolbox/widgets/block_binder.h"

#include <QtWidgets/QFrame>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QTabWidget;
class QWidget;

namespace orvik {

class RadioGroup;
class TExtrScrollBar;

// The channel page of the four-channel H.264 encoders (types 0x66 and 0x87): video, audio and
// system tabs over one 104-byte channel record, whose declared rows the frame binds, plus the
// channel's H.264 profile and level, which the device keeps in its own block. The frame has no
// device binding: its panel hands it a record to show and collects the record back. The type
// frames add their own enable rules and values.
class TEncoderChannelFrame : public QFrame
{
    Q_OBJECT

public:
    struct Shape
    {
        bool audioGain = true;
        bool outResolution = true;
    };

    TEncoderChannelFrame(const TBlockLayout &layout, Shape shape, QWidget *parent = nullptr);
    ~TEncoderChannelFrame() override;

    // The record's rows, names and the profile pair (left as shown when none was read). Every
    // selection is made without running the controls' handlers.
    void ShowRecordFields(const QByteArray &record, const std::optional<panels::EncoderProfileLevel> &pair);
    // Collects into a copy of `record` (the bytes last read) and hands it back only when every
    // field converted; `pair` comes in as read, and a profile or level list showing no row leaves
    // its value as read: a text that is not a number, a value past its field or a PID above 0x1FFF
    // raises ConversionError naming the field, and `record` and `pair` stay as they were.
    void CollectRecordFields(QByteArray &record, panels::EncoderProfileLevel &pair) const;
    // Shows a profile pair alone (the not-read pair {0, 0} shows the first rows).
    void ShowProfilePair(const panels::EncoderProfileLevel &pair);

    const TBlockLayout &activeLayout() const { return m_binder->layout(); }

    QTabWidget *pgcParam = nullptr;
    QWidget *tabVideo = nullptr;
    QWidget *tabAudio = nullptr;
    QWidget *tabSystem = nullptr;
    // Video page.
    RadioGroup *rgVideoInputMode = nullptr;
    RadioGroup *rgVideoFieldMode = nullptr;
    RadioGroup *rgResolution = nullptr;
    RadioGroup *rgBitrateCtrlMode = nullptr;
    QLabel *lblVideoBrightness = nullptr;
    QLabel *lblVideoContrast = nullptr;
    QLabel *lblVideoSaturation = nullptr;
    QLabel *lblVideoHue = nullptr;
    QLabel *lblVideo_stream = nullptr;
    QWidget *pnlVideoBrightness = nullptr;
    QWidget *pnlVideoContrast = nullptr;
    QWidget *pnlVideoSaturation = nullptr;
    QWidget *pnlVideoHue = nullptr;
    QWidget *pnlVideo_stream = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    TExtrScrollBar *scbVideo_stream = nullptr;
    QLabel *lblOUTresolution = nullptr;  // only with Shape::outResolution
    QComboBox *cbOUTresolution = nullptr; // only with Shape::outResolution
    // Audio page.
    QLabel *lblAudioSamplingFreq = nullptr;
    QLabel *lblAudioBitRate = nullptr;
    QLabel *lblAudioInputPort = nullptr;
    QLabel *lblAudioLayer = nullptr;
    QLabel *lblAudioESMode = nullptr;
    QLabel *lblAudio_format = nullptr;
    QComboBox *cbAudioSamplingFreq = nullptr;
    QComboBox *cbAudioBitRate = nullptr;
    QComboBox *cbAudioInputPort = nullptr;
    QComboBox *cbAudioLayer = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    QComboBox *cbAudio_format = nullptr;
    QLabel *lblAudio_gain = nullptr;     // only with Shape::audioGain
    QWidget *pnlAudio_gain = nullptr;    // only with Shape::audioGain
    TExtrScrollBar *scbAudio_gain = nullptr;
    // System page.
    QLabel *lblprogram_name = nullptr;
    QLabel *lblprovider_name = nullptr;
    QLabel *lblPrg_number = nullptr;
    QLabel *lblPMTPID = nullptr;
    QLabel *lblVideoPID = nullptr;
    QLabel *lblAudioPID = nullptr;
    QLabel *lblPCRPID = nullptr;
    QLineEdit *edtprogram_name = nullptr;
    QLineEdit *edtprovider_name = nullptr;
    QLineEdit *edtPMTPID = nullptr;
    QLineEdit *edtVideoPID = nullptr;
    QLineEdit *edtAudioPID = nullptr;
    QLineEdit *edtPCRPID = nullptr;
    QLineEdit *edtPrg_number = nullptr;
    QCheckBox *chkMux_flag = nullptr;
    QComboBox *cbH264_profile = nullptr;
    QComboBox *cbH264_level = nullptr;

protected:
    // Fills every choice of the layout (first items selected, no handler run) and the profile and
    // level lists; the captions of the shared labels. Called by the type frame's InitFrame.
    void BuildChoices();
    // Switches to another profile of the declaration (same controls, other lists): later shows and
    // collects use it. Nothing is refilled here.
    void UseLayout(const TBlockLayout &layout);
    // Refills a radio group from a table, first item selected, without running its handler.
    static void RefillGroup(RadioGroup *group, TextValueTable rows);
    static void SetBarRange(TExtrScrollBar *bar, int minimum, int maximum);

private:
    TExtrScrollBar *makeLevel(QWidget *page, QLabel *&label, QWidget *&panel, const char *name);

    Shape m_shape;
    std::unique_ptr<TBlockBinder> m_binder;
};

} // namespace orvik
