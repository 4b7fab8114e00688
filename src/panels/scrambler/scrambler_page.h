#pragma once

#include "panels/core/ac_table.h"
#include "panels/core/scrambler_blocks.h"
#include "panels/core/scrambler_checks.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QFrame>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TAboutBox10;
class TBlockBinder;
class TfmDev;
class TIPEdit;
class TYesNoShape;

// The owner's program list of one card output: the number of programs (nothing when the device did
// not answer), and the 328-byte output program record of one position (machine order; false, the
// record untouched, when no whole record came).
using ScramblerPrgCountFunc = std::function<std::optional<int>(const QString &ip, int port, int card, int outCh)>;
using ScramblerPrgInfoFunc = std::function<bool(const QString &ip, int port,
                                                std::span<std::uint8_t, panels::kOutputProgramRecordSize> record,
                                                int card, int outCh, int position)>;

// The scrambler page that the multiplex pages of the QAM card panels and the QAM modulator panel
// embed: four SimulCrypt CA channels of one card output, the programs with their scrambled
// components and per-program ECM ids, ECM PIDs and AC indexes, crypto period, output bitrate and
// scrambler address. Every request goes to the owner's address and port. The page classes differ
// only by their profile row (panels/core/scrambler_blocks.h).
//
// The owner calls InitUI once, sets Owner (and, where its profile leaves them to the owner, TypeByte
// and SwapBytes), the two program functions, SetCard and SetOutCh, in any order; it clicks btnRefresh
// to read the device, calls ResetView(true) before the page is shown again and PollLinkStatus once
// a second while the device is online (its read runs off the GUI thread; LinkPollPending says whether
// one is out).
class TfmScramblerPage : public QFrame
{
    Q_OBJECT

public:
    TfmScramblerPage(const panels::ScramblerProfile &profile, QWidget *parent = nullptr);
    ~TfmScramblerPage() override;

    // The page's own virtual operations, in slot order.
    virtual void Reserved();
    virtual void ResetView(bool full);
    virtual void PollLinkStatus();
    bool LinkPollPending() const { return *m_linkPollBusy; }

    // What the QAM panels call before showing the page again: ResetView(full).
    void PrepareShow(bool full) { ResetView(full); }

    void InitUI();
    void SetCard(std::uint32_t card);
    void SetOutCh(std::uint32_t outCh);
    // Declares Refresh as a read and the page's own read requests (configuration block, AC table,
    // link status) for its type byte: the owner calls it once TypeByte is set.
    void DeclareReads();

    TfmDev *Owner = nullptr;
    std::uint32_t TypeByte = 0;
    ScramblerPrgCountFunc GetPrgCount;
    ScramblerPrgInfoFunc GetPrgInfo;
    bool SwapBytes = true;

    const panels::ScramblerProfile &Profile() const { return m_profile; }
    const panels::ScramblerConfig &Config() const { return m_config; }
    std::uint32_t CardNo() const { return m_cardNo; }
    std::uint32_t OutCh() const { return m_outCh; }

    // The scrambler config get; false (block and controls unchanged) unless a whole, echoed block came.
    bool ReadConfig();
    void BuildProgramTree();
    // The position of the program that holds the selected node; 0 for the root, -1 for none.
    int CurrentProgramIndex() const;
    void ReadAcTable();
    void WriteAcTable();

    // The controls of one CA channel (index 0 to 3 = CH1 to CH4).
    struct ChannelControls
    {
        QLineEdit *ecmgIp = nullptr;
        QLineEdit *ecmgPort = nullptr;
        QLineEdit *emmPid = nullptr;
        QLineEdit *emmgTcpPort = nullptr;
        QLineEdit *emmgUdpPort = nullptr;
        QLineEdit *superCasId = nullptr;
        QComboBox *emmgMode = nullptr;
        QLineEdit *ecmChId = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *acIndex = nullptr;
        QLineEdit *ecmPid = nullptr;
        QLineEdit *ecmId = nullptr;
        QComboBox *protocolVersion = nullptr;
    };
    std::array<ChannelControls, panels::kScramblerChannels> Channels{};

    QTabWidget *PageControl2 = nullptr;
    QTabWidget *pgc = nullptr;
    QTreeWidget *PrgTree = nullptr;
    QWidget *pnlIp = nullptr;
    TIPEdit *IpEdit = nullptr;
    QLineEdit *edtCryptoPeriod = nullptr;
    QLineEdit *edtScramblerOutputStream = nullptr;
    QLineEdit *Edit45 = nullptr;
    TYesNoShape *shpEcmg1 = nullptr;
    TYesNoShape *shpEmmg1 = nullptr;
    QLabel *Label155 = nullptr;
    QLabel *Label258 = nullptr;
    QPushButton *btnTableAC = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnParsePrg = nullptr;
    QPushButton *btnTessaly = nullptr;

protected:
    void btnRefreshClick();
    void btnConfirmClick();
    void btnTableACClick();
    void btnTessalyClick();
    void PrgTreeChange();
    void PrgTreeItemChanged(QTreeWidgetItem *item);
    void pgcChange();
    void channelEnableClick(int channel);
    void acIndexChange(int channel);
    void ecmIdExit(int channel);
    void ecmPidExit(int channel);
    void emmgModeChange(int channel);

private:
    void buildForm();
    void ensureBinder();
    void bindChecks();
    void applyExit(QLineEdit *edit, const std::function<panels::ScramblerExit(const QString &)> &check);
    void applyCaptions();
    void checkMarksFromMasks();
    // One report-list row naming the device, the page, the block whose read failed ("AC table",
    // "scrambler configuration") with the card and output, and what failed.
    void reportFailure(const QString &block, const QString &what,
                       ExchangeFailureKind kind = ExchangeFailureKind::ShortReply);
    // The masks of `config` (the block as read) with only the components the operator clicked put
    // over them: a box left as it was shown, a bit past the program's components and a program past
    // the tree go back as read.
    void masksFromCheckMarks(panels::ScramblerConfig &config) const;
    // Notes the marks the tree shows now as the ones shown from the block.
    void noteMarksShown();
    void showProgramFields();
    void showAcIndexes();
    void setLamps(int channel, bool ecmgUp, bool emmgUp);
    void showLinkStatus(const std::optional<panels::ScramblerLinkStatus> &status);
    QString rootPrefix() const;
    bool rootCaptionRefreshes() const;
    panels::ScramblerConfig collectConfig() const;
    std::uint8_t typeByte() const;
    WireOrder order() const;
    std::array<std::uint8_t, 5> header(std::uint8_t command) const;
    QString ownerIp() const;
    int ownerPort() const;
    bool configValidForCurrent() const;
    void invalidateConfig();
    // The configuration controls in their not-read state (the zero block shown, no EMMG port).
    void showConfigNotRead();
    // The unit, card, output channel, type byte and byte order a configuration is read for.
    TUnitPart configPart() const;
    QTreeWidgetItem *root() const;

    const panels::ScramblerProfile &m_profile;
    panels::ScramblerConfig m_config;
    std::unique_ptr<TBlockBinder> m_binder;
    std::uint32_t m_cardNo = 0;
    std::uint32_t m_outCh = 0;
    std::vector<panels::OutputProgramRecord> m_programs;
    bool m_updatingTree = false;
    bool m_initialised = false;
    std::shared_ptr<bool> m_linkPollBusy = std::make_shared<bool>(false);

    // What the last whole config get was read for; Confirm sends only for the same.
    struct ConfigSource
    {
        QString ip;
        int port = 0;
        std::uint32_t card = 0;
        std::uint32_t outCh = 0;
        std::uint8_t type = 0;
        WireOrder order = WireOrder::BigEndian;
        bool operator==(const ConfigSource &) const = default;
    };
    // Where the configuration shown was read (unit, card, output channel, type, byte order); Confirm
    // sends only to the same.
    TKeptItem *m_configRead = nullptr;
    // The AC table last read whole from the card output (configPart), and its rows: AC Table shows
    // these in the program's one AC dialog and sends what the operator confirmed only to that output.
    TKeptItem *m_acRead = nullptr;
    QList<AcTableRow> m_acRows;
    // The program's AC dialog, else (a page outside the console) one of its own.
    TAboutBox10 *acTableDialog();
    TAboutBox10 *m_ownAcDialog = nullptr;
    // Each CA channel's protocol-version text as the list showed it when the block was read.
    std::array<QString, panels::kScramblerChannels> m_protocolShown;
    // Where the program tree was read whole; a read that does not come whole keeps a tree of the
    // same source and empties one of another.
    std::optional<ConfigSource> m_treeSource;
    // Each program's component marks as the tree showed them from the block (bit k: component k).
    std::vector<std::uint32_t> m_marksShown;
    ConfigSource currentSource() const;
};

// The page of the 0x91 QAM card panel (its PSI/SI editor button shown).
class TfmD91Scrambler : public TfmScramblerPage
{
    Q_OBJECT
public:
    explicit TfmD91Scrambler(QWidget *parent = nullptr);
};

// The page of the 0x4A QAM card panel.
class TfmD4AScrambler : public TfmScramblerPage
{
    Q_OBJECT
public:
    explicit TfmD4AScrambler(QWidget *parent = nullptr);
};

// The page of the 0x4D QAM card panel (Refresh shows the protocol versions).
class TfmD4DScrambler : public TfmScramblerPage
{
    Q_OBJECT
public:
    explicit TfmD4DScrambler(QWidget *parent = nullptr);
};

// The page of the 0x4F QAM card panel and of the QAM modulator: the owner sets TypeByte and, for a
// device that takes little-endian numbers, clears SwapBytes.
class TfmD4FScrambler : public TfmScramblerPage
{
    Q_OBJECT
public:
    explicit TfmD4FScrambler(QWidget *parent = nullptr);
};

} // namespace orvik
