#pragma once

#include "editors/frames/rate_chart.h"
#include "panels/base/tfm_dev.h"
#include "panels/core/d79_blocks.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QChart;

namespace orvik {

class TBlockBinding;
class TIPEdit;
class TKeptChannels;
class TLastPicked;
class TfmNIT;

// The panel of the two-output IP remultiplexers (types 0x79 and 0x60): program trees of the twelve
// inputs and of outputs A and B with routing, the IP outputs, the output parameters, the PID
// pass-through list, the NIT page and the real-time monitor. What the two types do differently is
// the profile row of their exchanges and the features below; TfmD79 adds the snapshots.
class TfmIpMux2Out : public TfmDev {
    Q_OBJECT

public:
    struct Features
    {
        bool originalNetworkId;  // the ONID groups, EIT multiplexing, ECM insertion, network group
        bool nitItemSend;        // the NIT goes as item 0x0007/0x0008 (else the NIT frame's own send)
        bool reportRefreshInput; // Refresh Input appends a report entry
        bool registryTimeOut;    // the list time-out edit is loaded from and stored to TimeOut121
        bool hexPassChannel;     // the pass list shows and reads the input channel in hexadecimal
        bool enableAfterIpGet;   // the IP output Get runs the check-box handlers afterwards
    };

    TfmIpMux2Out(QWidget *owner, const panels::TIpMuxProfile &profile, const Features &features);
    ~TfmIpMux2Out() override;

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void PollStatus() override;
    bool monitorBusy() const { return *m_monitorBusy; }

    // Handlers of the pages.
    void btnRefreshInputClick();
    void RefreshOutputA();
    void RefreshOutputB();
    void btnSelectChaPrgClick();
    void btnSelectChbPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void btnGetClick();
    void btnSetClick();
    void btnGetTransparentTransmitTableClick();
    void btnSetTransparentTransmitTableClick();
    void btnAddClick();
    void btnModify_TT_TableClick();
    void btnDeleteClick();
    void btnClearClick();
    void fmNIT1btnSendClick();
    void btnTessalyClick();
    void tbsRemoteParametersShow();
    // Reads the whole device into the panel.
    virtual void RefreshAll();

    const panels::TIpMuxProfile &profile() const { return m_profile; }
    const TPrgInfoList &inputList(int channel) const;
    const TPrgInfoList &outputList(int channel) const;
    const QList<panels::TPassThroughRow> &passRows() const { return m_passRows; }
    std::int64_t maxRateA() const { return m_maxRateA; }
    std::int64_t maxRateB() const { return m_maxRateB; }

    // The dialogs, answered by tests: the pass-through entry (the row to store, nothing when
    // cancelled; `current` is the row being modified or null), the program editor (true after OK),
    // and the outside PSI/SI table editor.
    std::function<std::optional<panels::TPassThroughRow>(const panels::TPassThroughRow *current)> editPassRow;
    std::function<bool(TPrgInfo &program)> editProgram;
    std::function<void(const QString &ip, int kind)> openTableEditor;

    QTabWidget *PageControl1 = nullptr;
    QWidget *tbsChunnelData = nullptr;
    QWidget *tbsRemoteParameters = nullptr;
    QWidget *tbsPidTransparentTransport = nullptr;
    QWidget *tbsRealTimeData = nullptr;
    QWidget *tbsNitTable = nullptr;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *tvOut2Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshCha = nullptr;
    QPushButton *btnRefreshChb = nullptr;
    QPushButton *btnSelectChaPrg = nullptr;
    QPushButton *btnSelectChbPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QCheckBox *chbEnableAIpOut = nullptr;
    QCheckBox *chbEnableBIpOut = nullptr;
    TIPEdit *pnlIpA = nullptr;
    TIPEdit *pnlIpB = nullptr;
    QLineEdit *edtAPort = nullptr;
    QLineEdit *edtBPort = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QLabel *lblTimeOut = nullptr;
    QLineEdit *edtMuxTimeout = nullptr;

    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnNetGet = nullptr;
    QPushButton *btnNetSet = nullptr;
    std::array<QCheckBox *, 12> chkCh{};

    QTreeWidget *lvTransparentTransmit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnModify_TT_Table = nullptr;
    QPushButton *btnClear = nullptr;
    QPushButton *btnGetTransparentTransmitTable = nullptr;
    QPushButton *btnSetTransparentTransmitTable = nullptr;

    std::array<QLineEdit *, 3> monitorA{}; // program count, current rate, largest rate
    std::array<QLineEdit *, 3> monitorB{};
    TRateChart *Chart1 = nullptr; // output A and output B

    TfmNIT *fmNIT1 = nullptr;

protected:
    // A change was made to the device (the type 0x79 takes a snapshot here).
    virtual void DeviceChanged() {}
    panels::TIpMuxTarget target() const;
    const Features &features() const { return m_features; }
    // The Get button of an item's group, by the item.
    QPushButton *itemGetButton(std::uint16_t item) const;

private:
    struct Lists;

    void buildChannelPage();
    void buildParametersPage();
    void buildPassPage();
    void buildMonitorPage();
    void buildNitPage();
    void addItemGroup(QWidget *parent, class QGridLayout *grid, int row, std::uint16_t item, const char *title,
                      const char *getName, const char *setName);
    void initTexts();
    void rebuildTrees();
    void fillInputNode(const TPrgInfoList &list, QTreeWidgetItem *node);
    void refreshOutput(QTreeWidget *tree);
    // Takes an output channel's list read on a job's worker into the kept lists: the kept list when it
    // came whole, null (the kept list unchanged) otherwise. A table not read whole is noted in
    // `notTaken` (told once by the press) and leaves the channel not read, so Modify Program refuses
    // it.
    const TPrgInfoList *takeOutputList(int channel, const std::optional<QByteArray> &reply, TPrgTablesNotTaken &notTaken);
    TPrgTablesNotTaken outputTablesNotTaken(const QString &action) const;
    void selectInto(int route);
    bool setPrgRoute(QTreeWidgetItem *node, int route);
    void showInputRoute(int channel, int index, int route);
    QTreeWidget *pickedOutputTree() const;

    void itemGet(std::uint16_t item);
    void itemSet(std::uint16_t item);
    void eitGet();
    void eitSet();
    void pidMappingGet();
    void pidMappingSet();
    void ipOutputEnable(bool a);
    void timeOutChanged(const QString &text);
    void showPassRows();
    // Rebinding: what was read from the device bound before is forgotten (m_passKnown's forget).
    void forgetReadValues();
    QRadioButton *disableRadio(std::uint16_t item) const;
    bool acceptPassRow(const panels::TPassThroughRow &row, int replacing);
    void showMonitor(const panels::TD79Monitor &monitor);

    panels::TIpMuxProfile m_profile;
    Features m_features;
    std::unique_ptr<Lists> m_lists;
    QList<panels::TPassThroughRow> m_passRows;
    TKeptItem *m_passKnown = nullptr; // the list was read from the bound device, or cleared by the operator
    // Which output channels' lists came whole from the bound device (what Modify Program starts from).
    std::unique_ptr<TKeptChannels> m_outputReads;
    TBlockBinding *m_net = nullptr;
    TLastPicked *m_pickedTree = nullptr;
    std::int64_t m_maxRateA = 0;
    std::int64_t m_maxRateB = 0;
    std::shared_ptr<bool> m_monitorBusy = std::make_shared<bool>(false);
    std::vector<std::pair<std::uint16_t, QPushButton *>> m_itemGets;
    std::vector<std::pair<std::uint16_t, QPushButton *>> m_itemSets;
    std::vector<std::pair<std::uint16_t, QRadioButton *>> m_disableRadios;
    QPushButton *btnMulGet = nullptr;
    QPushButton *btnPidMappingGet = nullptr;
    // The switches' values as read (the output parameter items by id, the two IP output enables, the
    // EIT channel bytes): a switch left as the read showed it sends its value read.
    std::map<std::uint16_t, std::int64_t> m_itemsRead;
    std::array<std::uint8_t, 2> m_ipOutOnRead{};
    QByteArray m_eitRead;
};

} // namespace orvik
