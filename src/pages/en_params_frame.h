#pragma once

#include "pages/core/en_params.h"

#include <QtWidgets/QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;
class QScrollBar;
class QTabWidget;

namespace orvik {
class TIPEdit;
}

namespace orvik::pages {

// The parameters of one super encoder channel: video, audio and system pages built from the value
// tables, and the general page (IP output) that the owner fills. Every list carries the device
// value of each item; FillFromRecords and BuildRecords convert to and from the channel's records.
class TfmEnParams : public QWidget {
    Q_OBJECT

public:
    explicit TfmEnParams(QWidget *parent = nullptr);

    // Captions, value tables and their defaults, the video lists, the first page of each page set.
    void Init();
    void FillFromRecords(const EncChannelRecord &channel, const EncPictureRecord &picture);
    // Both records from the controls; false, with `error` telling why, when a PID text does not
    // convert or the provider name cannot be written (the records are then untouched).
    bool BuildRecords(EncChannelRecord &channel, EncPictureRecord &picture, QString *error = nullptr) const;
    void EnableMpeg4Options();
    // Frame rates, display sizes and aspect ratios for the chosen video and encoding standards.
    void RebuildVideoLists();

    // Controls the owner and tests reach.
    QButtonGroup *bitrateMode() const { return m_bitrateMode; }
    QButtonGroup *encStandard() const { return m_encStandard; }
    QButtonGroup *mpeg4Profile() const { return m_mpeg4Profile; }
    QButtonGroup *audioFormat() const { return m_audioFormat; }
    QComboBox *tvStandard() const { return m_tvStandard; }
    QComboBox *videoBitrate() const { return m_videoBitrate; }
    QComboBox *maxVideoBitrate() const { return m_maxVideoBitrate; }
    QComboBox *frameRate() const { return m_frameRate; }
    QComboBox *displaySize() const { return m_displaySize; }
    QComboBox *aspectRatio() const { return m_aspectRatio; }
    QScrollBar *hueBar() const { return m_hue; }
    QLineEdit *providerEdit() const { return m_provider; }
    QLineEdit *videoPidEdit() const { return m_videoPid; }
    QCheckBox *autoCheck() const { return m_auto; }
    // The general page, filled and read by the owner.
    QLineEdit *ipOutPort() const { return m_ipOutPort; }
    TIPEdit *outAddress() const { return m_outAddress; }
    QLineEdit *transportStreamId() const { return m_tsId; }
    QLineEdit *originalNetworkId() const { return m_onId; }
    QCheckBox *outEnable() const { return m_outEnable; }

private:
    QButtonGroup *addRadios(QWidget *page, const char *name, const QString &title, TextValueTable rows);
    QComboBox *addCombo(QWidget *page, const char *name, const QString &title);
    QScrollBar *addBar(QWidget *page, const char *name, const QString &title, int minimum, int maximum);
    void bitrateModeClicked();

    QTabWidget *m_pages = nullptr;
    QTabWidget *m_paramPages = nullptr;
    QButtonGroup *m_bitrateMode = nullptr;
    QButtonGroup *m_sharpness = nullptr;
    QButtonGroup *m_encStandard = nullptr;
    QButtonGroup *m_mpeg4Profile = nullptr;
    QButtonGroup *m_gop = nullptr;
    QButtonGroup *m_audioBitrate = nullptr;
    QButtonGroup *m_audioFormat = nullptr;
    QButtonGroup *m_sampleRate = nullptr;
    QComboBox *m_tvStandard = nullptr;
    QComboBox *m_videoBitrate = nullptr;
    QComboBox *m_maxVideoBitrate = nullptr;
    QComboBox *m_frameRate = nullptr;
    QComboBox *m_displaySize = nullptr;
    QComboBox *m_aspectRatio = nullptr;
    QScrollBar *m_brightness = nullptr;
    QScrollBar *m_contrast = nullptr;
    QScrollBar *m_saturation = nullptr;
    QScrollBar *m_hue = nullptr;
    QScrollBar *m_audioGain = nullptr;
    QLineEdit *m_videoPid = nullptr;
    QLineEdit *m_audioPid = nullptr;
    QLineEdit *m_pcrPid = nullptr;
    QLineEdit *m_provider = nullptr;
    QCheckBox *m_auto = nullptr;
    QLineEdit *m_ipOutPort = nullptr;
    TIPEdit *m_outAddress = nullptr;
    QLineEdit *m_tsId = nullptr;
    QLineEdit *m_onId = nullptr;
    QCheckBox *m_outEnable = nullptr;
    QCheckBox *m_filterNullPkt = nullptr;
    bool m_filling = false;
    // The channel record last shown: a choice that shows none of its items sends its value from here.
    EncChannelRecord m_read{};
    // The picture record last shown and the provider text it showed: a name not edited goes back as
    // its bytes were read.
    EncPictureRecord m_readPicture{};
    QString m_providerShown;
};

} // namespace orvik::pages
