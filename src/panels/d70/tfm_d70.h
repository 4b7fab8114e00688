#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d70_blocks.h"

#include <array>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinder;
class TYesNoShape;

// The program parse's time-out in milliseconds, shared by every ScramblerV2 panel: the parse
// time-out edit (seconds) times 1000.
extern int ScramblerV2ParseTimeout;

// Panel of the ScramblerV2 (device type 0x70): four SimulCrypt CA channels with their ECMG and
// EMMG links, the per-program ECM PIDs, ECM ids and AC indexes, the scrambled components of each
// input program, the AC table, the output bit rate and crypto period, and each channel's ECMG
// protocol version. Every request goes to the bound address and port.
//
// Activation reads everything (TYPE8). Confirm is enabled once the configuration block and the four
// ECM id tables have come whole from the bound device; it checks every field, then sends the block
// in fragments, the protocol versions and the four ECM id tables.
class TfmD70 : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD70(QWidget *owner = nullptr);
    ~TfmD70() override;

    void SetDevice(const QString &ip, int port) override;
    void SetActive(bool active) override;
    void InitUI() override;
    void FactorySetting() override;
    void SetImageList(TImageList *images) override;

    void TYPE8();
    // The configuration get and the four ECM id table gets; false (nothing changed) unless the
    // whole block came.
    bool ReadConfig();
    void ReadProtocolVersions();
    void WriteProtocolVersions();
    void RefreshJob();
    // AC table get into the AC table list and the four selectors; AC table set from the list.
    void DataCA();
    void DataAC();

    const panels::D70Config &Config() const { return m_config; }
    const panels::D70EcmIdTable &EcmIds(int channel) const { return m_ecmIds[std::size_t(channel)]; }
    int CurrentProgram() const { return m_program; }

    struct ChannelControls
    {
        QLineEdit *ecmgIp = nullptr;
        QLineEdit *ecmgPort = nullptr;
        QLineEdit *emmPid = nullptr;
        QLineEdit *emmgTcpPort = nullptr;
        QLineEdit *emmgUdpPort = nullptr;
        QLineEdit *superCasId = nullptr;
        QComboBox *commType = nullptr;
        QLineEdit *ecmChId = nullptr;
        QCheckBox *enable = nullptr;
        QComboBox *acIndex = nullptr;
        QLineEdit *ecmPid = nullptr;
        QLineEdit *ecmId = nullptr;
        QComboBox *protocolVersion = nullptr;
    };
    std::array<ChannelControls, panels::kD70Channels> Channels{};

    QTabWidget *pgc = nullptr;
    QTreeWidget *TreeView4 = nullptr;
    QLineEdit *Edit38 = nullptr;
    QLineEdit *Edit45 = nullptr;
    QLineEdit *edtScramblerOutputStream = nullptr;
    QLineEdit *edtCryptoPeriod = nullptr;
    QLineEdit *edtScramblerParseTimeout = nullptr;
    TYesNoShape *shpEcmg1 = nullptr;
    TYesNoShape *shpEmmg1 = nullptr;
    QLabel *Label155 = nullptr;
    QLabel *Label258 = nullptr;
    QLabel *Label49 = nullptr;
    QPushButton *btnConfirm = nullptr;
    QPushButton *btnRefresh = nullptr;
    QPushButton *btnParsePrg = nullptr;
    QPushButton *btnTessaly = nullptr;
    QPushButton *btnTableAC = nullptr;

protected:
    void btnConfirmClick();
    void btnRefreshClick();
    void btnTessalyClick();
    void btnTableACClick();
    void acIndexChange(int channel);
    void edtScramblerParseTimeoutChange();

private:
    void buildForm();
    void setLamps(bool ecmgUp, bool emmgUp);
    void clearAcSelectors();
    void addAcSelectorItem(const QString &name);
    void showConfig();
    panels::D70Config collectConfig() const;
    std::array<std::uint8_t, 4> collectProtocolVersions() const;
    void sendProtocolVersions(const std::array<std::uint8_t, 4> &versions);
    QTreeWidgetItem *root() const;

    std::unique_ptr<TBlockBinder> m_binder;
    panels::D70Config m_config;
    std::array<panels::D70EcmIdTable, panels::kD70Channels> m_ecmIds{};
    std::array<std::uint8_t, panels::kD70Programs> m_masks{};
    int m_program = 0;
    bool m_initialised = false;
};

TfmDev *CreateTfmD70(QWidget *owner);

} // namespace orvik
