#pragma once

#include "panels/base/tfm_dev.h"
#include "toolbox/widgets/kept_item.h"
#include "panels/core/d4e_blocks.h"
#include "panels/core/transmux_nit.h"
#include "toolbox/transport/pid_lists.h"

#include <array>
#include <functional>
#include <memory>
#include <span>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;

namespace orvik {

class TBlockBinding;
class TKeptItem;
class TD4EInputFrame;
class TfrPidFilter;
class TfmMonitor1Out;
class TfmNIT;
class TYesNoShape;
class TfmProgram_order;
struct TTransmuxProfile;
class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;
class TTransmuxMuxPage;

// Panel of the four-input transmux (device type 0x4E). Its Mux page holds the device's program
// lists and selects programs through the on/off table; it also keeps the pass-through tables and
// the 188-byte settings block and exchanges them with the bound device. Nothing is read at
// construction; activating the panel of an online device reads the settings block.
class TfmD4E : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD4E(QWidget *owner = nullptr);
    ~TfmD4E() override;

    // The Monitor and NIT pages are made when first shown (or asked for).
    TfmMonitor1Out *monitorFrame();
    TfmNIT *nitFrame();

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    bool LoadDevCfg(const QString &fileName) override;
    bool SaveDevCfg(const QString &fileName) override;
    void InitUI() override;
    void SetImageList(TImageList *images) override;
    // Off the GUI thread: the monitor counters (only while the Monitor page shows), a fresh copy of
    // the settings block for the lamps and gauges (the block a Set sends stays the last Get's), and
    // the status record for the variant.
    void PollStatus() override;
    bool pollBusy() const { return *m_pollBusy; }
    // The status record (off the GUI thread): the standard selector shows for variant 2 only.
    void RefreshDeviceStatus();

    // The copy of the bound address the block requests use (at most 16 characters).
    QString deviceIpCopy() const { return m_ipCopy; }

    // ---- Model ----------------------------------------------------------------------------------
    // The settings block as last read (or written); zeros before the first read.
    TBlockBinding *settingsBlock() const { return m_qam; }
    // True once a settings read of the bound device succeeded; Set is disabled before.
    bool settingsRead() const { return IsFilledForBound(m_settingsRead); }
    const TPrgInfoList &inputPrograms(int channel) const;
    const TPrgInfoList &outputPrograms(int channel) const;
    // Channels 1..8.
    const TPidPairList &passTable(int channel) const;

    // ---- QAM page ----------------------------------------------------------------------------------
    // Get: the settings block into the page (a failed read changes nothing). Set: the page into the
    // block as read, every field checked before anything is sent; only after a read of this device.
    virtual void btnGetInputClick();
    virtual void btnSetInputClick();
    // The constellation list follows the standard; under J.83B the constellation fixes the symbol rate.
    void cbStandardChange();
    void cbConstellationChange();

    // ---- Parameters page ---------------------------------------------------------------------------
    // Gets leave their control as it was without a value in the reply; Sets refuse a bad text with
    // a message and send nothing.
    void btnGetStreamIdClick();
    void btnSetStreamIdClick();
    void btnPidMappingGetClick();
    void btnPidMappingSetClick();
    void btnOrgNetworkIdGetClick();
    void btnOrgNetworkIdSetClick();
    void btnGetSDTClick();
    void btnSetSDTClick();

    // ---- NIT page ------------------------------------------------------------------------------------
    // Builds the NIT (the unit's own section when cbPutDescriptorUnderTheFirstTSloop is ticked) and
    // sends it to the bound device; every panel of this class shares one version counter.
    void fmNIT1btnSendClick();

    // ---- Exchanges with the bound device ----------------------------------------------------------
    // Re-reads one channel's (1..4) input or output program list; out-of-range channels send nothing.
    bool RefreshInput(int channel);
    bool RefreshOutput(int channel);
    // Reads the pass-through tables of channels 1..8 as a job; a silent channel keeps its table.
    // Returns the number of channels that answered (and marks them in `answered` when given); -1,
    // with every table kept, when the job did not end Done (a Cancel).
    int ReadPassTables(std::array<bool, panels::kD4EPassReadChannels> *answered = nullptr);
    // Writes the tables of channels 1..4 (empty ones too) in turn, stopping at the first channel not
    // echoed; each is kept as the unit's once it went. True when every channel echoed.
    bool WritePassTables(const std::array<TPidPairList, panels::kD4EChannels> &tables);
    void setPassTable(int channel, const TPidPairList &list);

    // ---- Pass-through page -------------------------------------------------------------------------
    // Get: the tables of channels 1..8 as rows; rows of a channel that did not answer stay, with a
    // message. Set: the rows of channels 1..4 as tables, each channel sent, empty ones too.
    void PassGetClick();
    void PassSetClick();
    // The edit callback of the pass-through rows: the entry dialog, then the channels a Set writes
    // (1..4) and the 64-row limit per channel.
    bool EditPassItem(TTransparentTransmitItem &item);
    // The entry dialog (tests answer it): edits the item, true on OK.
    std::function<bool(TTransparentTransmitItem &item)> passEntryDialog;

    QTabWidget *pgcMain = nullptr;
    TTransmuxMuxPage *tabMux = nullptr;
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QWidget *tabParameters = nullptr;
    QTabWidget *pgcInOut = nullptr;
    QTabWidget *pgcTuner = nullptr;
    QPushButton *btnGetInput = nullptr;
    QPushButton *btnSetInput = nullptr;
    QPushButton *btnGetOrgSdt = nullptr;
    QPushButton *btnPsiEdit = nullptr;
    QCheckBox *cbPatIns = nullptr;
    QCheckBox *cbPmtIns = nullptr;
    QCheckBox *cbSdtIns = nullptr;
    QComboBox *cbsrc_interface = nullptr;
    QLineEdit *edtFreq = nullptr;
    QLineEdit *edtSymbol_rate = nullptr;
    QLineEdit *edtin_attenuation = nullptr;
    QComboBox *cbConstellation = nullptr;
    QLabel *lblStandard = nullptr;
    QComboBox *cbStandard = nullptr;
    QComboBox *cbbandwith = nullptr;
    QCheckBox *chkEnableInsertNIT = nullptr;
    std::array<QCheckBox *, panels::kD4EChannels> chk_output_switch{};
    // Per channel: the DVB-C, DVB-S, DVB-T and ASI frames.
    std::array<std::array<TD4EInputFrame *, 4>, panels::kD4EChannels> inputFrames{};

    QWidget *tabSystem = nullptr;
    QLineEdit *edtStreamId = nullptr;
    QPushButton *btnGetStreamId = nullptr;
    QPushButton *btnSetStreamId = nullptr;
    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QPushButton *btnPidMappingGet = nullptr;
    QPushButton *btnPidMappingSet = nullptr;
    QLineEdit *edtOrgNetworkId = nullptr;
    QPushButton *btnOrgNetworkIdGet = nullptr;
    QPushButton *btnOrgNetworkIdSet = nullptr;
    QRadioButton *rbSDT_Send = nullptr;
    QRadioButton *rbSDT_Not_Send = nullptr;
    QPushButton *btnGetSDT = nullptr;
    QPushButton *btnSetSDT = nullptr;
    TfrPidFilter *tabPidFilter = nullptr;
    QWidget *tabNitParameters = nullptr;
    TfmNIT *fmNIT1 = nullptr;
    QCheckBox *cbPutDescriptorUnderTheFirstTSloop = nullptr;
    QWidget *tabMonitor = nullptr;
    TfmMonitor1Out *fmMonitor = nullptr;
    // The Out page's status lamps per channel (channels 2..4 hidden).
    std::array<TYesNoShape *, panels::kD4EChannels> overflowLamps{};
    std::array<TYesNoShape *, panels::kD4EChannels> tsLockLamps{};
    TfmTransparentTransmit *fmTransparentTransmit1 = nullptr;
    TfmProgram_order *fmProgram_order1 = nullptr;

protected:
    // The status poll of the panels built on this one that show only the monitor and the lock lamps
    // (0x85, the DS3 modulator): off the window's thread, one at a time; the monitor's counters while
    // its page shows (zeros when unanswered), the lamps from the settings block's lock-flag byte. The
    // block a Set sends stays the last Get's.
    void PollMonitorAndLockFlags(std::uint8_t wireType, int blockSize, int lockFlagsOffset);
    // The satellite transmux shares the pages and differs where these say.
    TfmD4E(QWidget *owner, int type);
    virtual QStringList channelNames() const;
    // The Mux page's channels and lamps (the channel names of both trees and lamps by default).
    virtual TTransmuxProfile muxProfile() const;
    // Pages this unit has besides Mux, QAM, Pid Filter, Monitor, NIT and Program Order.
    virtual bool hasParametersPage() const { return true; }
    virtual bool hasTransparentPage() const { return true; }
    // The pass-through channels read by Get (1..n) and written by Set (1..m), and whether showing the
    // page reads them.
    virtual int passReadChannels() const { return panels::kD4EPassReadChannels; }
    virtual int passWriteChannels() const { return panels::kD4EChannels; }
    virtual bool passGetOnShow() const { return true; }
    // The NIT page's "Put descriptor under the first TS loop" box.
    virtual bool hasOwnNitSection() const { return true; }
    // Whether the bound device is in the online list.
    virtual bool deviceOnline() const { return IsDeviceOnline(); }
    // The TS id, ONID and PID mapping controls, on `page`; the owner lays them out.
    void buildIdControls(QWidget *page);
    virtual void buildQamPage();
    // After the shared part of SetActive: this unit's QAM page and reads.
    virtual void activated(bool active);
    // The TS id and ONID edits: hexadecimal here, decimal on the satellite unit.
    virtual bool decimalIds() const { return false; }
    // Set of the settings block only after a read of the bound device.
    virtual bool setNeedsRead() const { return true; }
    virtual panels::TTransmuxNitVersion &nitVersion() { return s_nitVersion; }
    void addQamPageButtons(QWidget *page, QBoxLayout *layout, const QString &getText, const QString &setText);
    void forgetSettings();
    std::uint8_t typeByte() const { return std::uint8_t(FDevType); }
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    TBlockBinding *m_qam = nullptr;
    QString m_ipCopy;

private:
    void pageShown(int index);
    void buildSystemPage();
    void showBlock(const QByteArray &block);
    void collectBlock(QByteArray &block);
    void fillConstellations(int standard);
    void showStatusBlock(const QByteArray &block);
    void takeStatus(const TDevStatusReply &status);

    // The input settings as read; rebinding forgets them and the network ID typed for the unit left.
    TKeptItem *m_settingsRead = new TKeptItem(this, QStringLiteral("input settings"), [this] {
        forgetSettings();
        if (edtOrgNetworkId)
            edtOrgNetworkId->clear();
    });
    std::array<TPidPairList, panels::kD4EPassReadChannels> m_pass{};
    // What the one-value Sets and the pass-through Set write, and where it came from: the tables
    // when a Get read every channel a Set writes; the TS ID read or typed; PID mapping and SDT read.
    TKeptItem *m_passKept = nullptr;
    TKeptItem *m_tsIdKept = nullptr;
    TKeptItem *m_pidMapKept = nullptr;
    TKeptItem *m_sdtKept = nullptr;
    // The bytes read (a pair left as the read showed it sends its byte); until a read, the values no
    // choice shows (1: not mapped, 0: SDT not sent), so a choice sends its own 0 or 1.
    std::uint8_t m_pidMapByte = 1;
    std::uint8_t m_sdtByte = 0;
    TKeptItem *m_onidKept = nullptr;
    TUnitPart boundUnit() const;
    TfrmTransparentTransmitTpl *m_passDialog = nullptr;
    bool m_passAdding = false;
    TImageList *m_images = nullptr;
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    TDevStatusReply m_status;
    static inline panels::TTransmuxNitVersion s_nitVersion;
    bool m_uiBuilt = false;
};

TfmDev *CreateTfmD4E(QWidget *owner);

} // namespace orvik
