#pragma once

#include "pages/core/en_mul_blocks.h"
#include "panels/base/dtv_dev_gui.h"

#include <QtWidgets/QWidget>

#include <array>
#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTimer;
class QTreeWidget;

namespace orvik {
class TIPEdit;
class TRateChart;
class TYesNoShape;
class TfmNIT;
class TfrPidFilter;
} // namespace orvik

namespace orvik::pages {

class TPageHost;
class TfmEnParams;

// The super encoder's frame (tree type 13), inline in the main window's tab: four encoder channels
// and the general output settings, the multiplexer's pages (program control, monitor, PID filter,
// NIT) and the channel alarm lamps. Requests go to the device IP the main window hands over and to
// the port of the node selected in the tree.
class TfmEn_Mul : public QWidget, public DTV_DEV_GUI {
    Q_OBJECT

public:
    explicit TfmEn_Mul(TPageHost &host, QWidget *parent = nullptr);
    ~TfmEn_Mul() override;

    // Captions, lists, trees and the first pages (the main window calls it once, when shown).
    void Init();
    void SetDeviceIp(const QString &ip) { m_deviceIp = ip.left(16); }
    QString DeviceIp() const { return m_deviceIp; }
    // On the GUI thread: the monitor hands these over.
    void DevOnline(const QString &ip, int type) override;
    void DevOffline(const QString &ip, int type) override;
    bool Online() const { return m_online; }
    void ShowAlarms(const QByteArray &reply, const QString &ip);

    void btnGetClick();
    void btnSetClick();
    // The controls from a general block (the channel frames included).
    void FillFromGeneralBlock(const EncGeneralBlock &block);
    // The general block and the IP output block from the controls; false, after telling the
    // operator why, when a field does not convert or lies past its field.
    bool BuildBlocks(EncGeneralBlock &general, IpOutBlock &ipOut);
    void Timer1Timer();
    void ShowCounters(const EncCounters &counters);
    static int MaxRate();
    static void ResetMaxRateForTest();

    std::uint16_t HardwareVariant = 0;
    std::array<TfmEnParams *, kEnChannels> fmEnParams{};
    std::array<TYesNoShape *, kEnChannels> Lamps{}; // Shape3..Shape6

    QTabWidget *pgcEnMul = nullptr;
    QWidget *tabEn = nullptr;
    QTabWidget *PageControl3 = nullptr;
    QWidget *tabGeneralParams = nullptr;
    QLineEdit *edtbOutput_stream = nullptr;
    QLineEdit *edtOrgNetworkId = nullptr;
    QLineEdit *edtStreamId = nullptr;
    QRadioButton *rbNitEnable = nullptr, *rbNitDisable = nullptr; // rgNitInsert items 0 and 1
    TIPEdit *ServiceAddress = nullptr;
    TIPEdit *OutAddress = nullptr;
    QLineEdit *edtIpOutPort = nullptr;
    QCheckBox *chkOutEnable = nullptr;
    QCheckBox *chkFilterNullPkt = nullptr;
    QComboBox *cbIp_out_mode = nullptr;
    QComboBox *cbAsi_out_channel = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnTableEditor = nullptr;

    QWidget *TabSheet2 = nullptr;
    QTabWidget *pgcMul = nullptr;
    QWidget *TabSheet31 = nullptr; // program control
    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QLabel *lblTimeout = nullptr;
    QWidget *tabMonitor = nullptr;
    QLineEdit *edtCurPrgCount = nullptr, *edtCurStream = nullptr, *edtMaxStream = nullptr;
    TRateChart *Chart1 = nullptr;
    QTimer *Timer1 = nullptr;
    QWidget *TabSheet52 = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr;
    QWidget *TabSheet34 = nullptr;
    TfmNIT *fmNIT1 = nullptr;

private:
    QWidget *buildGeneralPage();
    QWidget *buildProgramControl();
    QWidget *buildMonitor();
    void autoClicked();
    void sendNit();
    void paintLamps(const std::array<bool, kEnChannels> &red);
    void pageChanged();
    int port() const;

    TPageHost &m_host;
    QString m_deviceIp;
    std::atomic<bool> m_online{false};
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik::pages
