#pragma once

#include "pages/core/encoder_blocks.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QSlider;
class QTabWidget;

namespace orvik::pages {

class TBarEdit;
class TChoiceRadios;
class TPageHost;

// The single-channel encoder's page (tree type 1): video, audio and system settings of its raw
// 113-byte parameter block. Every control writes its field as it changes; Refresh reads the block
// from the selected node and shows it, Confirm sends it as it stands.
class TEncoderPage : public QWidget {
    Q_OBJECT

public:
    TEncoderPage(TPageHost &host, QWidget *parent = nullptr);

    // The buttons under the device tree while a type-1 node is selected.
    void BitBtn1Click(); // Refresh
    void BitBtn2Click(); // Confirm

    void ShowEncoderBlock();
    // Factory values into the page and the block; Confirm when the selected node is online.
    void SetEncoderDefaults();
    // The settings file: false (after its message) when the file could not be written.
    bool SaveEncoderFile(const QString &path);
    // Loads, shows and confirms a settings file; a file that cannot be opened, is short or is of
    // another kind shows a message and changes and sends nothing.
    bool LoadEncoderFile(const QString &path);

    const EncoderParamBlock &Block() const { return m_block; }

    QTabWidget *PageControl7 = nullptr;
    QSlider *TrackBar1 = nullptr; // resolution, positions 0..4
    QSlider *TrackBar2 = nullptr; // audio ES mode, positions 0..3
    QLineEdit *Edit9 = nullptr;   // program name
    QLineEdit *Edit10 = nullptr;  // provider name

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildVideoTab(QWidget *tab);
    void buildAudioTab(QWidget *tab);
    void buildSystemTab(QWidget *tab);
    void applyInputMode(std::int64_t code);
    void applyEsMode(int position);
    void applySdt(bool enabled, bool clearNames);
    void setPicture(int index, int value);
    // Whether the block came from the selected node, a file or the factory values; else says why
    // nothing is written.
    bool requireFilled();

    TPageHost &m_host;
    EncoderParamBlock m_block;
    TKeptItem *m_filled = nullptr; // read from the selected node, loaded from a file or factory values
    TChoiceRadios *m_inputMode = nullptr;
    TChoiceRadios *m_fileMode = nullptr;
    TChoiceRadios *m_broadcast = nullptr;
    TChoiceRadios *m_gop = nullptr;
    TChoiceRadios *m_layer = nullptr;
    TChoiceRadios *m_sampling = nullptr;
    TChoiceRadios *m_audioRate = nullptr;
    TChoiceRadios *m_interface = nullptr;
    TChoiceRadios *m_sdt = nullptr;
    TChoiceRadios *m_bitrateControl = nullptr;
    std::array<TBarEdit *, 8> m_pictures{};
    TBarEdit *m_outputRate = nullptr;
    class TPidEdits *m_pids = nullptr;
};

} // namespace orvik::pages
