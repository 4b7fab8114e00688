#pragma once

#include "panels/base/tfm_dev.h"
#include "panels/core/d9c_blocks.h"

#include <memory>

class QComboBox;
class QLabel;
class QPushButton;
class QTabBar;

namespace orvik {

class TBlockBinding;
class TRateChart;

// Panel of the TS switch (device type 0x9C): which of the eight ASI inputs (or the automatic
// choice) goes to the output, and a chart of ten series with the rates of one view at a time: the
// inputs' effective rates, their total rates, or the output's total rate. While the device is
// online each timer tick reads the shown view's rates off the GUI thread.
class TfmD9C : public TfmDev
{
    Q_OBJECT

public:
    explicit TfmD9C(QWidget *owner = nullptr);

    void InitUI() override;
    void SetActive(bool active) override;
    void FactorySetting() override;
    void PollStatus() override;

    // Adds one sample of a view from the device's reply (an unusable reply plots zeros) and
    // labels it with the sample counter, which runs from 1 to 1000 and starts again at 1.
    void AddRateSample(panels::D9CView view, const QByteArray &reply);
    // The label of the last sample ("" before the first).
    const QString &lastSampleLabel() const { return m_lastLabel; }
    panels::D9CView shownView() const;
    TBlockBinding *input() const { return m_input; }
    // A rate read is running on a worker thread.
    bool pollBusy() const { return *m_pollBusy; }

    QLabel *lblInputSelect = nullptr;
    QComboBox *cbInputSelect = nullptr;
    QTabBar *TabSet1 = nullptr;
    TRateChart *Chart1 = nullptr;
    QPushButton *btnGet = nullptr;
    QPushButton *btnSet = nullptr;

private:
    TBlockBinding *m_input = nullptr;
    int m_sampleCounter = 0;
    QString m_lastLabel;
    bool m_bound = false;
    std::shared_ptr<bool> m_pollBusy = std::make_shared<bool>(false);
};

TfmDev *CreateTfmD9C(QWidget *owner);

} // namespace orvik
