#pragma once

#include "pages/core/encoder_blocks.h"

#include <QtWidgets/QWidget>

#include <array>

class QLineEdit;
class QSlider;
class QTabWidget;

namespace orvik::pages {

class TBarEdit;
class TChoiceRadios;
class TPidEdits;

// One channel page of the 4-in-1 encoder (CH1..CH4): its record in the shared block and its GOP,
// bit-rate control and program number in the block's tail. The four pages are one class made from
// the four channel profiles; every control writes its field as it changes.
class TEncoder4In1Channel : public QWidget {
    Q_OBJECT

public:
    TEncoder4In1Channel(const Channel4In1Profile &profile, Encoder4In1ParamBlock &block, QWidget *parent = nullptr);

    const Channel4In1Profile &Profile() const { return m_profile; }
    // Shows the channel's fields of the block (the block keeps what the controls accept).
    void ShowChannel();
    // The channel's factory values (GOP and bit-rate control are left alone).
    void SetDefaults();

    QTabWidget *InnerTabs = nullptr;
    QSlider *ResolutionBar = nullptr;
    QSlider *EsModeBar = nullptr;
    QLineEdit *NameEdit = nullptr;
    QLineEdit *ProviderEdit = nullptr;
    QLineEdit *ProgramNumberEdit = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildVideoTab(QWidget *tab);
    void buildAudioTab(QWidget *tab);
    void buildSystemTab(QWidget *tab);
    void applyEsMode(int position);
    void applySdt(bool enabled, bool clearNames);
    TFieldRow at(const TFieldRow &recordRow) const { return m_profile.At(recordRow); }

    const Channel4In1Profile &m_profile;
    Encoder4In1ParamBlock &m_block;
    TChoiceRadios *m_fileMode = nullptr;
    TChoiceRadios *m_broadcast = nullptr;
    TChoiceRadios *m_bitrateControl = nullptr;
    TChoiceRadios *m_gop = nullptr;
    TChoiceRadios *m_layer = nullptr;
    TChoiceRadios *m_sampling = nullptr;
    TChoiceRadios *m_audioRate = nullptr;
    TChoiceRadios *m_sdt = nullptr;
    std::array<TBarEdit *, 4> m_pictures{};
    TBarEdit *m_outputRate = nullptr;
    TPidEdits *m_pids = nullptr;
};

} // namespace orvik::pages
