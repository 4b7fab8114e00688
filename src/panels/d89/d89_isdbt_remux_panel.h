#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d89_blocks.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QByteArray>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabBar;
class QTabWidget;
class QWidget;

namespace orvik {

class TTypedNit;

class TBlockBinder;
class TfmD89Mul;
class TfmD89Nit;
class TfmIsdbTransparentTransmit;
class TfmLocal_time_offse_frame;
class TfmNIT;
class TfmRegionAndDateTime;
struct TTransparentTransmitItem;

// Panel of the ISDB-T remultiplexer (device type 0x89): two ISDB-T outputs, each in up to three
// hierarchical layers.
//
// "Parameters" page: Get reads both outputs' transmission parameters, the common parameters, the
// stream ids, the table layers and both PMT layer tables; a block changes only from a whole echoed
// reply, and the controls are filled only when the last table-layer read succeeded. Set stays
// disabled until every block has been read from the bound device (so the bytes the panel does not
// show never go back as zeros); it checks every control before the first datagram, writes every
// block to the bound port and reads again. The "Common" page also carries the table send speeds.
// "SFN" page: the SFN data and transmitter sites of each output. "Mux" page: TfmD89Mul. "NIT1" and
// "Nit2": the device's two ISDB-T NITs. "Transparent Transmit": the PID pass-through table.
// "TOT  TDT": the device time and the local time offsets of both outputs. The page "NIT" (the shared
// NIT frame, sending its packets to the device) is built with its tab hidden.
class TfmD89 : public TfmDev {
    Q_OBJECT

public:
    static constexpr int kLayers = 3;
    static constexpr int kTables = 6; // PAT, PMT, CAT, NIT, SDT, TOT/TDT

    explicit TfmD89(QWidget *owner = nullptr);
    ~TfmD89() override;

    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;

    // Asks the device for its version code (off the GUI thread); a code other than the last one
    // seen shows the backup setting from 6.4 on and hides it below. No reply changes nothing.
    void UpdateBackupVisibility();

    // SFN writes of one output (0 or 1) with the stored SFN data.
    TWriteSteps SfnOutputWrites(int output) const;
    const panels::TD89SfnOutput &sfn(int output) const { return m_sfn[output]; }

    // The pass-through entry dialog; true when the item was accepted.
    bool EditPassItem(TTransparentTransmitItem &item);
    // The pass-through table; nothing when entry 0 got no reply (the list is kept).
    std::optional<std::vector<panels::TD89PassEntry>> ReadPassTable();
    bool WritePassTable(const std::vector<panels::TD89PassEntry> &entries);

    // The blocks as last read or last sent.
    const QByteArray &outParams(int output) const { return m_outParams[output]; }
    const QByteArray &commonParams() const { return m_common; }

    QTabWidget *PageControl1 = nullptr;
    std::array<TfmD89Nit *, panels::kD89Outputs> nitFrames{}; // "NIT1" (selector 0), "Nit2" (1)
    TfmIsdbTransparentTransmit *fmD89TransparentTransmit1 = nullptr;
    TfmRegionAndDateTime *fmRegionAndDateTime1 = nullptr;
    TfmRegionAndDateTime *fmRegionAndDateTime2 = nullptr;
    TfmLocal_time_offse_frame *fmLocal_time_offse_frame1 = nullptr;
    TfmLocal_time_offse_frame *fmLocal_time_offse_frame2 = nullptr;
    QPushButton *btnTotGet = nullptr;
    QPushButton *btnTotSet = nullptr;
    TfmNIT *fmNIT1 = nullptr; // the hidden "NIT" page
    TTypedNit *m_typedNit = nullptr;
    TfmD89Mul *fmD89Mul1 = nullptr; // the "Mux" page
    QTabWidget *pgParameters = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

    // "Common"
    QComboBox *cbRefenceClock = nullptr;
    QComboBox *cbchBackupSetting = nullptr;
    QLabel *lblchBackupSetting = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnSpeedGet = nullptr;
    QPushButton *btnSpeedSet = nullptr;
    std::array<std::array<QSpinBox *, kTables>, panels::kD89Outputs> speedEdits{}; // [output][table]

    // "Out1", "Out2"
    std::array<QComboBox *, panels::kD89Outputs> modeLists{};
    std::array<QLineEdit *, panels::kD89Outputs> segmentTotals{};
    std::array<std::array<QComboBox *, kLayers>, panels::kD89Outputs> segmentLists{};
    std::array<std::array<QComboBox *, kLayers>, panels::kD89Outputs> modulationLists{};
    std::array<std::array<QComboBox *, kLayers>, panels::kD89Outputs> codeRateLists{};
    std::array<std::array<QComboBox *, kLayers>, panels::kD89Outputs> interleaveLists{};

    // "CH1 PMT", "CH2 PMT": [output][PMT][layer]
    std::array<std::array<std::array<QCheckBox *, kLayers>, panels::kD89PmtCount>, panels::kD89Outputs> pmtBoxes{};

    // "SFN"
    QPushButton *sfnGet = nullptr;
    QPushButton *sfnSet = nullptr;
    std::array<QWidget *, panels::kD89Outputs> sitePanels{};
    std::array<QTabBar *, panels::kD89Outputs> siteTabs{};
    std::array<QPushButton *, panels::kD89Outputs> siteAdd{};
    std::array<QPushButton *, panels::kD89Outputs> siteDelete{};

private:
    void buildCommonPage(QWidget *page);
    void buildOutPage(QWidget *page, int output);
    void buildPmtPage(QWidget *page, int output);
    void buildSfnPage(QWidget *page);
    QWidget *buildTotPage();
    void initOtherPages();
    void passGetClick();
    void passSetClick();
    void btnTotGetClick(bool set);
    void fmNIT1btnSendClick();
    QWidget *buildSfnOutput(int output);

    void btnGetClick();
    void btnSetClick();
    void btnSpeedGetClick();
    void btnSpeedSetClick();
    void btnTessalyClick();
    void ShowParams();
    void ReadTransMode(int output);
    void FillInterleaveLists(int output, int mode);
    void ShowSegmentTotal(int output);
    void pmtLayerCheckClick(int output, int row, int layer);
    void showPmtTable(int output, const QByteArray &table);
    QByteArray pmtTable(int output) const;
    void applyVersionCode(unsigned code);
    void updateSetEnabled();
    void forgetDevice();

    void sfnGetClick();
    void sfnSetClick();
    void siteAddClick(int output);
    void siteDeleteClick(int output);
    void siteTabChange(int output, int index);
    void StoreSfnSite(int output);
    void ShowSfnSite(int output, int site);
    void fillSiteTabs(int output);

    std::array<std::unique_ptr<TBlockBinder>, panels::kD89Outputs> m_outBinders;
    std::unique_ptr<TBlockBinder> m_commonBinder;
    std::array<std::unique_ptr<TBlockBinder>, panels::kD89Outputs> m_tsIdBinders;
    std::array<std::unique_ptr<TBlockBinder>, panels::kD89Outputs> m_siBinders;
    std::array<std::unique_ptr<TBlockBinder>, panels::kD89Outputs> m_sfnCommonBinders;
    std::array<std::unique_ptr<TBlockBinder>, panels::kD89Outputs> m_sfnSiteBinders;

    std::array<QByteArray, panels::kD89Outputs> m_outParams;
    QByteArray m_common;
    std::array<QByteArray, panels::kD89Outputs> m_tsIds;
    std::array<QByteArray, panels::kD89Outputs> m_siLayers;
    std::array<panels::TD89SfnOutput, panels::kD89Outputs> m_sfn;
    // The site whose edits the site panel shows (-1: none yet).
    std::array<int, panels::kD89Outputs> m_shownSite{{-1, -1}};
    // The Parameters blocks, one per read of a Get (the seven blocks, then each output's PMT layer
    // table): Set waits for every one of them from the bound device. Rebinding runs forgetDevice.
    std::vector<TKeptItem *> m_paramItems;
    // What else was read from the bound device: each SFN output, each table send speed, the
    // pass-through table. A Set sends only that.
    std::array<TKeptItem *, panels::kD89Outputs> m_sfnRead{};
    std::array<std::array<TKeptItem *, kTables>, panels::kD89Outputs> m_speedsRead{};
    // Each speed as read and as its edit showed it (1..3000): an edit not moved since sends the read.
    std::array<std::array<quint32, kTables>, panels::kD89Outputs> m_speedValues{};
    std::array<std::array<int, kTables>, panels::kD89Outputs> m_speedShown{};
    TKeptItem *m_passRead = nullptr;
    TKeptItem *m_totTimeRead = nullptr; // the device time the TOT page shows
    std::vector<const TKeptItem *> paramItems() const { return {m_paramItems.begin(), m_paramItems.end()}; }
    int m_lastVersionCode = -1000;
    std::shared_ptr<bool> m_versionBusy;
};

TfmDev *CreateTfmD89(QWidget *owner);

} // namespace orvik
