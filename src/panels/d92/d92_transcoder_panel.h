#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d92_blocks.h"
#include "toolbox/widgets/device_job.h"

#include <QtCore/QByteArray>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace orvik {

class TBlockBinder;
class TExtrScrollBar;
class TProgramCardGrid;
class TYesNoShape;

// Panel of the single-program transcoder with a tuner (device type 0x92). Get reads the transcoder
// and parameter blocks, the program list (numbered fragments) and the status; Set writes both
// blocks back from the last successful Get with only the shown fields changed, then reads again.
// Reset and Search bump their counter byte in a freshly read record (both blocks read whole from the
// bound unit, else nothing is sent); Search then follows the device's search state for up to 15 s. The status poll lights the TS-lock lamp and the gauges.
class TfmD92 : public TfmDev {
    Q_OBJECT

public:
    explicit TfmD92(QWidget *owner = nullptr);
    ~TfmD92() override;

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    // The search loop's clock and wait (tests drive them; the wait lets window messages run).
    void setSearchClock(std::function<qint64()> nowMs, std::function<void(int)> wait);

    // Reads the status now (Get and the search wait for it); the timer's poll reads it off the
    // window's thread, one read at a time.
    void ReadStatus();
    bool statusBusy() const { return *m_statusBusy; }
    bool haveBlocks() const { return IsFilledForBound(m_haveBlocks); }

    QTabWidget *tabs = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;
    QPushButton *btnsearch = nullptr;
    QPushButton *btnreset = nullptr;
    QPushButton *btnSave = nullptr;
    QComboBox *cbav_seq = nullptr;
    QLineEdit *edtprg_cnt = nullptr;
    QLineEdit *edthardwareType = nullptr;
    QLineEdit *edttunerType = nullptr;
    QLineEdit *edtprovider_name = nullptr;
    QLineEdit *edtprogram_name = nullptr;
    QProgressBar *ggeSignalStrenth = nullptr;
    QProgressBar *ggeSignalQuality = nullptr;
    TYesNoShape *shaTsLock = nullptr;
    TYesNoShape *shpSearchState[4] = {};
    TYesNoShape *shpLine = nullptr;
    TExtrScrollBar *scbvolume = nullptr;
    TExtrScrollBar *scbVideo_stream = nullptr;
    TProgramCardGrid *DrawGrid1 = nullptr;

private:
    void showStatus(const QByteArray &status);
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
    struct Record
    {
        QByteArray params;
        QByteArray transcode;
        bool transcodeRead = false;
    };

    void btnGetClick();
    void btnSetClick();
    void btnresetClick();
    void btnsearchClick();
    // Reads both blocks and writes them back with the counter at `offset` stepped; false, telling
    // the operator that `button` wrote nothing, when either read did not come back whole, and false
    // when the write stopped at a block the unit did not echo (or a job of the read or write did not
    // end Done: its runner told it).
    bool bumpCounter(int offset, QPushButton *button);
    // Reads both blocks as a job: nothing when the job did not end Done (its runner told it), else
    // the record, or nothing when the parameters did not come whole.
    TDeviceJobResult<std::optional<Record>> readParams();
    // Writes both blocks in turn as a job: nothing when the job did not end Done (its runner told
    // it), else whether every block went (a stop is told here).
    std::optional<bool> writeParams(const Record &record);
    void showParams(const Record &record);
    void showTranscode(const QByteArray &block);
    void readProgramList();
    void showProgramRoom();
    void enableTunerGroup();
    void applyIpOutput();

    std::unique_ptr<TBlockBinder> m_paramBinder;
    std::unique_ptr<TBlockBinder> m_transcodeBinder;
    QByteArray m_params;
    QByteArray m_transcode;
    TKeptItem *m_haveBlocks = nullptr;
    TKeptItem *m_programsRead = nullptr; // the program list and its card choices
    std::function<qint64()> m_nowMs;
    std::function<void(int)> m_wait;
};

TfmDev *CreateTfmD92(QWidget *owner);

} // namespace orvik
