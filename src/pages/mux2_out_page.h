#pragma once

#include "pages/core/mux2_settings.h"
#include "pages/core/mux_shared_state.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {
class TAboutBox5;
class TRateChart;
class TfrPidFilter;
} // namespace orvik

namespace orvik::pages {

class TPageHost;

// The two-output multiplexer's page (tree type 2): output bitrate, transport stream id and SDT
// insertion, the realtime monitor on the window's shared monitor timer, and the PID remapping lists
// of the eight input channels.
class TMux2OutPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kType = 2;

    TMux2OutPage(TPageHost &host, TMuxSharedState &shared, QWidget *parent = nullptr);
    ~TMux2OutPage() override;

    void tabMuxShow();     // the first tab becomes the active one
    void TabSheet32Show(); // bitrate and TS id, for a type-2 node only
    void BitBtn6Click();   // read bitrate
    void BitBtn7Click();   // set bitrate
    void BitBtn8Click();   // read TS id
    void BitBtn9Click();   // set TS id
    void BitBtn18Click();  // read SDT flag
    void BitBtn19Click();  // set SDT flag
    void TabSheet33Show(); // monitor on
    void TabSheet33Hide(); // monitor off
    void Timer2Tick();     // one monitor poll (off the GUI thread)
    void BitBtn16Click();  // PID lists: Refresh
    void BitBtn12Click();  // Add
    void BitBtn15Click();  // Edit
    void BitBtn13Click();  // Delete
    void BitBtn17Click();  // Clear
    void BitBtn14Click();  // Send
    void ListView4ColumnClick();
    void edtOut2MuxTimeoutChange();

    // The PID rows as the list holds them; a row whose texts do not convert raises ConversionError.
    std::vector<Mux2PidRow> PidRows() const;
    void SetPidRows(const std::vector<Mux2PidRow> &rows);

    // The "PID Pass" dialog; the window hands its shared one, otherwise the page makes its own.
    std::function<TAboutBox5 *()> PidPassDialog;

    int MuxInputTimeout = 10000; // ms, the input-program read's time-out
    TMuxSharedState &Shared;

    QTabWidget *PageControl8 = nullptr;
    QWidget *TabSheetChannels = nullptr; // "CH Parameters "
    QWidget *TabSheet32 = nullptr;       // Remote Setting
    QWidget *TabSheet33 = nullptr;       // Realtime Monitor
    QWidget *TabSheet34 = nullptr;       // NIT
    QWidget *TabSheet35 = nullptr;       // PID
    QWidget *TabSheet42 = nullptr;       // PID Filter
    QLineEdit *Edit18 = nullptr;         // bitrate, Mbit/s
    QLineEdit *Edit19 = nullptr;         // TS id
    QRadioButton *RadioButton67 = nullptr; // SDT "Enable"
    QRadioButton *RadioButton68 = nullptr; // SDT "Disable"
    QPushButton *BitBtn6 = nullptr, *BitBtn7 = nullptr, *BitBtn8 = nullptr, *BitBtn9 = nullptr;
    QPushButton *BitBtn18 = nullptr, *BitBtn19 = nullptr;
    QLineEdit *edtMulCurBitRate = nullptr;
    QLineEdit *edtMulCurPrgNum = nullptr;
    QLineEdit *edtMulCurMaxBitRate = nullptr;
    TRateChart *Chart1 = nullptr;
    QTreeWidget *ListView4 = nullptr;
    QPushButton *BitBtn16 = nullptr, *BitBtn12 = nullptr, *BitBtn15 = nullptr, *BitBtn13 = nullptr;
    QPushButton *BitBtn17 = nullptr, *BitBtn14 = nullptr;
    QLineEdit *edtOut2MuxTimeout = nullptr;
    TfrPidFilter *frPidFilter1 = nullptr; // made when its tab is first shown

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showMonitor(const std::optional<Mux2Monitor> &monitor);
    void showSettings(const Mux2Settings &settings, bool bitrate, bool tsId);
    bool runPidPass(const QString &channel, const QString &oldPid, const QString &newPid);
    QWidget *buildRemoteSetting();
    QWidget *buildMonitor();
    QWidget *buildPidLists();

    TPageHost &m_host;
    QPointer<TMuxSharedState> m_shared; // the window may free it before its pages
    std::unique_ptr<TAboutBox5> m_ownPidPass;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

} // namespace orvik::pages
