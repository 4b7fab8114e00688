#pragma once

#include "editors/frames/tuner_input_frame_set.h"
#include "panels/qam/qam_card_page.h"

#include <QtCore/QByteArray>

#include <array>
#include <memory>
#include <optional>

class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinding;
class TKeptItem;
struct TUnitPart;
class TfmAsi;
class TfmDvbc;
class TfmDvbs;
class TfmDvbt;
class TfmOut4Qam;
class TYesNoShape;

// The card page of type 0x4A (one card): the common card page with a second "OUT" tab that holds
// the four-output QAM frame, read and written as one 224-byte block (0x53/0x54) plus the roll-off
// byte (0x80/0x81); an "Eit Time" tab (0x69/0x6A); and a "Tuner" tab with eight tuner inputs, each
// shown with the frame of its kind, read and written as one 200-byte block (0x25/0x26), whose
// signal gauges and sixteen pairs of lock lamps (0x27) follow the device on every tick.
class TfmD4AParam : public TQamCardPage
{
    Q_OBJECT

public:
    explicit TfmD4AParam(QWidget *parent);

    void SetupPage() override;
    // The panel's tick: the common refresh, then the four-QAM status while its tab is shown.
    void RefreshActiveTab();
    // The output page and the four-QAM frame forget the hardware variant; online they read it again
    // (off the GUI thread), offline it is read on the first online tick.
    void ResetOutputVariants(bool online);

    void btnOut4QamGetClick();
    void btnOut4QamSetClick();
    // The block of the last successful four-QAM read (wire order), empty before one.
    const QByteArray &out4QamKept() const { return m_out4QamKept; }
    bool pollPending() const { return *m_out4QamBusy || *m_variantBusy || *m_tunerBusy; }

    void btnGetTunerClick();
    void btnSetTunerClick();
    // The tuner block of the last successful read (empty before one).
    const QByteArray &tunerKept() const { return m_tunerKept; }

    QWidget *tabOut2 = nullptr;
    TfmOut4Qam *fmOut4Qam1 = nullptr;
    QPushButton *btnOut4QamGet = nullptr;
    QPushButton *btnOut4QamSet = nullptr;
    QPushButton *btnPsi2Edit = nullptr;

    QWidget *TabEitTime = nullptr;
    QPushButton *btnEitTimeGet = nullptr;
    QPushButton *btnEitTimeSet = nullptr;
    TBlockBinding *eitTimes() const { return m_eit; }

    QWidget *tabTuner = nullptr;
    QTabWidget *pgcTuner = nullptr;
    QPushButton *btnGetTuner = nullptr;
    QPushButton *btnSetTuner = nullptr;
    using TunerFrames = TTunerInputFrames;
    static constexpr int kTunerChannels = 8;
    static constexpr int kLockLamps = 16;
    std::array<TunerFrames, kTunerChannels> tuners{};
    std::array<TYesNoShape *, kLockLamps> shaInput_lock{};
    std::array<TYesNoShape *, kLockLamps> shaTs_lock{};

private:
    void d4aTabShown(int index);
    void readOut4QamVariant();
    void setCaptions();
    void buildEitTab();
    void buildTunerTab();
    void makeTunerFrames();
    void refreshTuners();
    void showTuners(const QByteArray &block);
    void forgetBlocks();

    QByteArray m_out4QamKept;
    std::shared_ptr<bool> m_out4QamBusy = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_variantBusy = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_tunerBusy = std::make_shared<bool>(false);
    TBlockBinding *m_eit = nullptr;
    QByteArray m_tunerKept;
    // Where the kept tuner block, four-QAM block and roll-off were read.
    TKeptItem *m_tunerRead = nullptr;
    TKeptItem *m_out4QamRead = nullptr;
    // The binding of the unit the 4-QAM block was last asked of.
    std::optional<TShownUnit> m_out4QamAsked;
    TKeptItem *m_rollOffRead = nullptr;
    std::uint8_t m_rollOff = 0; // the roll-off read (kept with m_rollOffRead)
    TUnitPart boundUnit() const;
};

} // namespace orvik
