#pragma once

#include "editors/frames/d88_tuner_frames.h"
#include "panels/base/tfm_dev.h"

#include <QtCore/QByteArray>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace orvik {

class RadioGroup;
class TBlockBinding;
class TfmQamNIT;
class TfrPidFilter;
class TKeptItem;
class TYesNoShape;

// Panel of the four-input QAM modulator (device type 0x88). Each of its four channels takes one
// input (a DVB-C, DVB-S/S2 or DVB-T tuner, ASI or IP) and modulates it onto a QAM output channel.
// Get reads the 224-byte parameter block and the mode byte (roll-off, or the J.83 mode on later
// hardware); Set sends the mode byte and the block back, then reads them again. Every request goes
// to the address bound to the panel.
class TfmD88 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD88(QWidget *owner = nullptr);
    ~TfmD88() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;
    void WentOnline() override;

    // The block last read by Get (zeros before the first one) and the mode byte.
    QByteArray block() const;
    std::uint8_t modeByte() const { return m_mode; }
    int hardwareVariant() const { return m_variant; }
    const TD88InputFrames &inputFrames(int input) const { return m_inputs[std::size_t(input)]; }

    QTabWidget *pgc = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabPidFilter = nullptr;
    QWidget *tabNIt = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *tabIn = nullptr;
    QWidget *tabOut = nullptr;
    QTabWidget *PageControl1 = nullptr;
    std::array<QWidget *, 4> tabChannel{};
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

    QComboBox *cbCons = nullptr;
    QLineEdit *edtsymbol_rate = nullptr;
    QComboBox *cbbandwith = nullptr;
    QLineEdit *edtfrequency = nullptr;
    QComboBox *cbsrrc = nullptr;
    QLabel *lblsrrc = nullptr;
    QComboBox *cbItu_t_j_83_ = nullptr;
    QLabel *lblItu_t_j_83_ = nullptr;
    QLabel *lblOut_attenuation = nullptr;
    QComboBox *cbOut_attenuation = nullptr;
    std::array<QComboBox *, 4> cbout_gain{};
    std::array<QCheckBox *, 4> chk_output_switch{};
    std::array<QLabel *, 4> rateLabels{};
    std::array<TYesNoShape *, 4> overflowLamps{};
    std::array<TYesNoShape *, 4> lockLamps{};
    RadioGroup *rgFreqSet = nullptr;
    std::array<QLabel *, 5> Image{};
    std::array<QLabel *, 5> lblPos{};
    std::array<QLabel *, 5> lblFreq{};
    QLabel *Image7 = nullptr; // slot in use
    QLabel *Image8 = nullptr; // slot off or empty

    // PID filter page: one tab per channel with its PSI buttons and PID filter frame.
    QTabWidget *pgcCh = nullptr;
    std::array<QWidget *, 4> tabCh{};
    std::array<QPushButton *, 4> btnPsiParser{};
    std::array<QPushButton *, 4> btnPsiEdit{};
    std::array<TfrPidFilter *, 4> pidFilters{};
    std::array<TKeptItem *, 4> m_pidRead{};
    // NIT page.
    TfmQamNIT *fmQamNIT1 = nullptr;
    QComboBox *cbNitSendTo = nullptr;

    // Where the PID filter commands and the first input's PSI parse go (the device's fixed port;
    // tests point it at a fake device).
    int pidFilterPort;

private:
    void buildOutputPage();
    void buildPidFilterPage();
    void buildNitPage();
    // Program selection: read with Get, written with Set.
    void readProgramSelection();
    // True once the unit at `ip`:`port` echoed the lists (it holds copies only: it may run on a job's
    // worker).
    static bool sendExcludedPrograms(const QString &ip, int port, const std::array<std::vector<bool>, 4> &checks);
    std::array<std::vector<bool>, 4> programChecks() const;
    // 'G' 88 01 input to the port, the reply (up to 100 bytes) dropped.
    void sendPsiParse(int input, int port);
    void onPidRefresh(int channel);
    void onPidSetting(int channel);
    void onNitSend();
    // RequireFilled for the NIT the operator typed or loaded; false (and told) when there is none.
    void onGet();
    void onSet();
    // Block to controls.
    void ShowParams();
    // Controls to a copy of the block (raises ConversionError before anything is sent).
    QByteArray ReadParams();
    void showStatus(const QByteArray &status);
    void ShowSignal(const QByteArray &status);
    // Channel tabs by the feature record, lists by the hardware variant: a changed one, one not yet
    // known for the bound unit, or any answer while the lists are due again (a Get, an activation).
    void UpdateVariant();
    void applyVariant(bool featuresOk, int channels, bool variantOk, unsigned variant);
    // The lists and captions the output page starts with (what a variant-1 unit shows).
    void showStartLists();
    void onJ83Change();
    void onConsChange();
    // The five plan slots by the frequency mode and the output switches.
    void ShowFreqPlan();
    // The five slot frequencies from the start frequency and the channel width.
    void ShowFreqLabels();

    TBlockBinding *m_params = nullptr;
    std::array<TD88InputFrames, 4> m_inputs{};
    bool m_loaded = true;
    int m_variant = -1; // the bound unit's hardware variant; -1 until its status query answered
    bool m_variantListsDue = false; // the next answer applies its lists even if the variant is the same
    TKeptItem *m_variantRead = nullptr; // where m_variant (and the lists it picked) came from
    std::uint8_t m_mode = 0;
    std::shared_ptr<bool> m_pollBusy;
    TKeptItem *m_modeRead = nullptr;     // the mode byte Set sends back
    TKeptItem *m_programsRead = nullptr; // the program selection Set sends back
};

TfmDev *CreateTfmD88(QWidget *owner);

} // namespace orvik
