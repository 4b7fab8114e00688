#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/da0_blocks.h"

#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TBlockBinder;
class TExtrScrollBar;
class TRateChart;
class TYesNoShape;

// Panel of the H.264-to-MPEG-2 transcoder (device type 0xA0). Get reads the parameter and rate
// blocks (both, or nothing is shown), the audio-track names, the program list and the network
// block; Set writes the kept blocks back with only the shown fields changed, then reads again.
// Reset and Search run a Set with their counter byte raised; Search then follows the device's
// search state for up to 15 s. The status poll lights five lamps and feeds the monitor chart.
class TfmDA0 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmDA0(QWidget *owner = nullptr);
    ~TfmDA0() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    // The search loop's clock and wait (tests drive them; the wait lets window messages run).
    void setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait);

    bool haveBlocks() const { return m_haveBlocks; }
    const QByteArray &keptParams() const { return m_params; }

    QTabWidget *tabs = nullptr;
    QWidget *tabParams = nullptr;
    QWidget *tabMul = nullptr;
    QWidget *tbsPidTransparentTransport = nullptr;
    QWidget *tabMonitor = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnsearch = nullptr;
    QPushButton *btnreset = nullptr;
    QPushButton *btnSave = nullptr;
    QComboBox *cbav_seq = nullptr;
    QComboBox *cbresolution = nullptr;
    QComboBox *cbaudioSelect = nullptr;
    QComboBox *cbAudioESMode = nullptr;
    TExtrScrollBar *scbvolume = nullptr;
    TExtrScrollBar *scbVideo_stream = nullptr;
    QLabel *lblPrg_count = nullptr;
    QLabel *lblEffective_bitrate = nullptr;
    TRateChart *Chart1 = nullptr;
    TYesNoShape *shpSearchState[4] = {};
    TYesNoShape *shpLine = nullptr;

protected:
    void report(const QString &message);

private:
    void btnGetClick();
    void btnSetClick() { setWithCounter(-1); }
    void btnresetClick() { setWithCounter(panels::kTranscoderResetCounterOffset); }
    void btnsearchClick();
    bool setWithCounter(int counterOffset);
    void fillResolution(int hardwareType);
    void showParams();
    void showAudioTracks();
    void fillProgramSelect();
    void readNetwork();
    void applyIpOutput();
    void tabMonitorShow();
    std::optional<QByteArray> read(int command, int size, int timeoutMs) const;
    bool write(int command, const QByteArray &block, int timeoutMs = 3000);

    std::unique_ptr<TBlockBinder> m_paramBinder;
    std::unique_ptr<TBlockBinder> m_rateBinder;
    std::unique_ptr<TBlockBinder> m_networkBinder;
    std::unique_ptr<TBlockBinder> m_statusBinder;
    QByteArray m_params;
    QByteArray m_rates;
    QByteArray m_network;
    bool m_haveBlocks = false;
    bool m_programChosen = false; // the operator picked a program since the last Get
    std::function<qint64()> m_nowMs;
    std::function<void(int)> m_wait;
};

TfmDev *CreateTfmDA0(QWidget *owner);

} // namespace orvik
