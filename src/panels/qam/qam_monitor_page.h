#pragma once

#include "panels/qam/qam_card_subpages.h"

#include <QtWidgets/QFrame>

#include <memory>

class QComboBox;
class QLabel;
class QLineSeries;

namespace orvik {

class TRateChart;

// How a copy of the monitor page names its output channels.
enum class QamMonitorOutNames {
    Ch,     // CH01 .. running on across parts
    DaCh,   // DA01_CH01 .. (part, channel)
    Output, // the shared text "Output" without its blanks, then the running number
};

// One copy of the monitor page: the differences of the card types that share it.
struct TQamMonitorProfile
{
    int type = 0x91;
    bool sharedDirectionTexts = false; // "IN"/"Output" from the shared texts instead of INPUT/OUTPUT
    int inputs = 12;                   // 0x4A: set later by the panel (SetInputCount)
    int inputRecordSize = 28;          // 0x86: 24
    bool statusBlocks = false;         // 0x4F: the 256 records read by the 16-request status read
    QamMonitorOutNames outNames = QamMonitorOutNames::Ch;
    int parts = 1;
    int channelsPerPart = 4;
    double axisMaximum = 100;
    bool label2Untouched = false; // 0x86: Label2 is never hidden nor shown
};

// The copies, by type byte (0x86, 0x90, 0x91, 0x4A, 0x4C, 0x4D, 0x4F).
TQamMonitorProfile QamMonitorProfile(int type);

// The "Monitor" tab of a card page: the bit rate of one IP input (total and effective) or of one QAM
// output channel (effective), sampled on the panel's tick into a chart of 25 points that slides by
// one per tick. It sends no request of its own: it uses the input and output status reads, off the
// GUI thread. A tick that gets no usable rate plots -100 in both series, below the axis: a gap.
class TfmQamMonitor final : public QFrame, public TQamMonitorPage
{
    Q_OBJECT

public:
    TfmQamMonitor(QWidget *parent, const TQamMonitorProfile &profile);

    QWidget *widget() override { return this; }
    void SetCard(int card, TAddressGetters address) override;
    // Directions, first row selected, then cbDirectionChange: first channel, empty chart.
    void Init() override;
    void AddSample() override;

    // 0x4A: the number of inputs the panel found; the channel list is filled again.
    void SetInputCount(int count);
    void FillChannels();
    void ResetChart();
    int direction() const { return m_direction; }
    // A tick's status read is under way (it runs off the GUI thread).
    bool sampleBusy() const { return *m_busy; }
    // The chart; its view, axes and series are made on first show.
    TRateChart *chart() const { return m_chart; }

    QComboBox *cbDirection = nullptr;
    QComboBox *cbCh = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

private:
    void cbDirectionChange();
    void plot(double total, double effective);

    TQamMonitorProfile m_profile;
    int m_card = 1;
    TAddressGetters m_address;
    int m_direction = 0;
    int m_inputs = 0;
    TRateChart *m_chart = nullptr;
    quint64 m_generation = 0; // a reset drops the results of reads started before it
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};

// Makers for the card page profiles.
template <int Type>
TQamMonitorPage *MakeQamMonitor(QWidget *parent)
{
    return new TfmQamMonitor(parent, QamMonitorProfile(Type));
}

} // namespace orvik
