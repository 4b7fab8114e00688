#pragma once

#include "editors/frames/rate_chart.h"
#include "panels/core/ip_gateway_blocks.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/kept_item.h"

#include <QtCore/QPoint>
#include <QtCore/QStringList>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QWidget>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

namespace orvik {

class TBlockBinding;
class TIPEdit;

// The device's own address and subnet mask. Set stays disabled until a Get of the bound device
// brought both numbers: untouched edits would give the device 0.0.0.0. The owner calls Forget when
// the panel is bound to another device.
class TServiceAddressGroup : public QGroupBox
{
    Q_OBJECT

public:
    struct Names {
        const char *group, *ipPanel, *maskPanel, *get, *set;
    };
    TServiceAddressGroup(int type, int timeoutMs, int replyBufferSize, const Names &names, QWidget *parent = nullptr);

    void setAddress(TAddressGetters address) { m_address = std::move(address); }
    void InitTexts(const QString &title, const QString &ipCaption, const QString &maskCaption);
    bool Get();
    void Set();
    // For a Set that writes the address after other datagrams of the same unit: the read it needs,
    // and the datagram as the edits hold it now (true once the unit echoed it).
    TKeptWrite keptWrite() const;
    TWriteStep writeStep() const;

    TIPEdit *ipEdit = nullptr;
    TIPEdit *maskEdit = nullptr;
    QLabel *lblIp = nullptr;
    QLabel *lblMask = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    int m_type;
    int m_timeoutMs;
    int m_replyBufferSize;
    TAddressGetters m_address;
    // The address and mask as read; rebinding clears it and turns Set off (the button shows it).
    TKeptItem *m_read = nullptr;
};

// Raises ConversionError, with the edit focused, for a port that is not a whole number from 0 to
// 65535: a port past its field is refused, never cut.
void RequirePortText(QLineEdit *edit);

// The "IP Setting" page: twelve address rows (address, port, unicast or multicast, and on the
// receiver the IGMP version) with their Get and Set, and the service address group.
class TIpSettingsPage : public QWidget
{
    Q_OBJECT

public:
    TIpSettingsPage(const panels::TIpGatewayProfile &profile, QWidget *parent = nullptr);

    void setAddress(const TAddressGetters &address);
    // Captions: rows "IP1".."IP12" (the multiplexer) or "IP" and "Port".
    void InitUI(bool numberedRows);

    // Reads the address block; on success keeps and shows it. A failed read changes nothing.
    bool GetIps();
    // Checks every row's port, then writes rows 1 to 12, one datagram each, and with `withService`
    // the service address after them, in one write that stops at the first datagram not echoed.
    // Raises ConversionError (nothing sent) when a port is not a whole number from 0 to 65535.
    // True when every datagram went.
    bool SetIps(bool withService = false);

    // The block as last read or written, entry by entry.
    std::vector<panels::TIpChannelEntry> entries() const;
    TBlockBinding *binding() const { return m_binding; }

    struct Row {
        QLabel *lblIp = nullptr;
        QLabel *lblPort = nullptr;
        TIPEdit *ipEdit = nullptr;
        QLineEdit *edtPort = nullptr;
        QRadioButton *rbUnicast = nullptr;
        QRadioButton *rbMulticast = nullptr;
        QComboBox *cbIgmp = nullptr;
    };
    std::array<Row, 12> rows;
    QPushButton *btnGetIps = nullptr;
    QPushButton *btnSetIps = nullptr;
    TServiceAddressGroup *service = nullptr;

private:
    void showCast(const QByteArray &block);
    void collectCast(QByteArray &block) const;
    void castClicked(int row);

    panels::TIpGatewayProfile m_profile;
    TAddressGetters m_address;
    TBlockBinding *m_binding = nullptr;
};

// The real-time monitor: 13 series (total and channels 1 to 12) of 25 points, each sample labelled
// with a counter that runs 1 .. 1000 and starts again.
class TIpGatewayMonitor : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPoints = 25;
    static constexpr int kSeries = 13;

    TIpGatewayMonitor(const panels::TIpGatewayProfile &profile, QWidget *parent = nullptr);
    void setAddress(TAddressGetters address) { m_address = std::move(address); }
    // The initial 25 invisible points of every series, labelled 1 to 25; the counter ends at 25.
    void InitMonitorChart();
    // Starts reading the rates off the window's thread (false when a read is still running); its
    // reply adds one point to each series, a read without a usable reply adds nothing.
    bool Poll();
    bool pollBusy() const { return *m_pollBusy; }

    int counter() const { return m_counter; }
    // The labels of the points, oldest first (shared by all series).
    const QStringList &labels() const { return m_labels; }
    const QList<QPointF> &points(int index) const { return Chart1->points(index); }

    TRateChart *Chart1 = nullptr;

private:
    panels::TIpGatewayProfile m_profile;
    TAddressGetters m_address;
    void addSample(const std::array<double, kSeries> &rates);

    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
    QStringList m_labels;
    int m_counter = 0;
};

// The "Mux " page: the input tree and (except on the receiver) the output tree, the buttons of the
// program-selection helper, and the program-table time-out shared by every IP gateway panel. With
// `drop` set, an input program dragged onto an output channel node is selected for that channel.
class TIpGatewayMuxPage : public QWidget
{
    Q_OBJECT

public:
    struct Options {
        bool outputTree = true;
        bool modifyButton = false;
        bool dragStart = false;
        bool drop = false;
    };
    TIpGatewayMuxPage(const Options &options, QWidget *parent = nullptr);

    void InitUI();
    // Root and channel nodes, expanded.
    static void BuildTree(QTreeWidget *tree, const QString &rootText, const QStringList &channelTexts);
    static QStringList ChannelTexts(const QString &prefix, int first, int last);

    // Stores the time-out edit's whole seconds as milliseconds; raises ConversionError (nothing
    // stored) for a text that is not a whole number.
    void TimeoutExit();

    // A drag is under way (past the threshold, left button held).
    bool dragging() const { return m_dragging; }

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLabel *lblInputRefreshTimeOut = nullptr;
    QLineEdit *edtTransMux_Timeout = nullptr;

    static constexpr int kDragThreshold = 6;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dropAt(const QPoint &globalPos);

    Options m_options;
    bool m_tracking = false;
    bool m_dragging = false;
    QPoint m_pressPoint;
};

} // namespace orvik
