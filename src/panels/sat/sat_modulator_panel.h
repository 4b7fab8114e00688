#pragma once

#include "panels/base/tfm_dev.h"
#include "toolbox/tables/text_value.h"

#include <QtCore/QByteArray>
#include <QtCore/QPointer>

#include <array>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QWidget;

namespace orvik {

class TBissProgramPage;
class TBlockBinding;
class TExtrScrollBar;
class TIPEdit;
class TKeptItem;
struct TBlockLayout;

// What tells the two satellite modulator panels apart.
struct TSatModProfile
{
    int deviceType = 0;
    const TBlockLayout *layout = nullptr;
    // DVB-S2: the IP input address, the SFN page, the two switches, the BISS pages shown and the
    // whole hardware-variant table. DVB-S: mode, MODCOD, pilot and BISS controls kept hidden (their
    // bytes go back as read) and two variant rows.
    bool dvbS2 = true;
    double symbolRateMinimum = 0.05;
    const char *outputCaption = "Output";
};

// The satellite modulator panel: one 72-byte parameter and BISS block read and written whole.
// Get checks the hardware variant (which labels, lists and pages show), reads the block and, on the
// DVB-S2 modulator, the IP input address. Set checks every field, BISS words included, before its
// first datagram, writes the block (and the input address) and reads the device again. A write the
// device does not answer is noted in the report list. BISS words are never logged, reported or
// stored; a word left as shown goes back exactly as read.
class TSatModulatorPanel : public TfmDev
{
    Q_OBJECT

public:
    TSatModulatorPanel(const TSatModProfile &profile, QWidget *owner);
    ~TSatModulatorPanel() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    TBlockBinding *params() const { return m_params; }
    // The BISS program selection page (DVB-S2 only), made on first use.
    TBissProgramPage *programPage();
    // The hardware variant last applied; empty until the first check after an activation.
    std::optional<unsigned> appliedVariant() const { return m_variant; }

    QTabWidget *PageControl1 = nullptr;
    QWidget *tabParam = nullptr;
    QWidget *tabFSN = nullptr;
    QWidget *tabBiss = nullptr;
    QWidget *tabBissPrgSel = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *Button1 = nullptr; // Get on the BISS page
    QPushButton *Button2 = nullptr; // Set on the BISS page
    QToolButton *sbtnRF_ATTUp = nullptr;
    QToolButton *sbtnRF_ATTDown = nullptr;
    QPushButton *btnFsnGet = nullptr;
    QPushButton *btnFsnSet = nullptr;
    QLabel *lblRF = nullptr;
    QLabel *lblRF_ATT = nullptr;
    QLabel *lblModuCodeSel = nullptr;
    QLabel *lblIpInPort = nullptr;
    QLineEdit *edtIpInPort = nullptr;
    QCheckBox *chkRF_10MCLK = nullptr;
    QCheckBox *chkRF_24V = nullptr;
    TIPEdit *ipInput = nullptr;
    QGroupBox *GroupBox1 = nullptr;

    // Mode rule: the MODCOD list of the mode (value -1: none selected).
    void ApplyModulationMode(int mode);
    // Asks the device's hardware variant and applies its row when it differs from the last one.
    void ApplyHardwareVariant();
    // Applies the row of a variant word (once per change).
    void applyVariant(unsigned variant);

private:
    void buildParamPage();
    void buildSfnPage();
    void buildBissPage();
    void onGet();
    // Writes the parameters (and the input address) as a job: false only when the job did not end
    // Done (its runner told it), so that nothing is read after it.
    bool onSet();
    void onAttenuation(const char *text);
    void onSymbolRateExit(QLineEdit *edit);
    void applyWordModeRule();
    void onSfnGet();
    void onSfnSet();
    void showBlockExtras(const QByteArray &block);
    void collectBlockExtras(QByteArray &block);
    void showInputIp();
    QByteArray collectInputIp() const;
    void report(const QString &message);

    TSatModProfile m_profile;
    TBlockBinding *m_params = nullptr;
    TBissProgramPage *m_programs = nullptr;
    std::optional<unsigned> m_variant;
    std::shared_ptr<bool> m_variantBusy;

    // The BISS words: each edit, the shown text (a word left as shown goes back as read).
    struct BissWord
    {
        QLineEdit *edit = nullptr;
        int offset = 0;
        int shownBytes = 0;
        const char *name = "";
        QString shown;
    };
    std::array<BissWord, 3> m_words{};
    std::array<TExtrScrollBar *, 6> m_adjusters{};
    std::array<int, 6> m_shownAdjusters{};

    QByteArray m_inputIp; // last read D76InputIpBlock (24 bytes)
    QByteArray m_sfn;     // last read D76SfnBlock (4 bytes)
    TKeptItem *m_inputIpItem = nullptr;
    TKeptItem *m_sfnItem = nullptr;
};

} // namespace orvik
