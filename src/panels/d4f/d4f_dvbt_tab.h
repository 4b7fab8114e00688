#pragma once

#include "toolbox/tables/gain_levels.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/address_getters.h"

#include <QtCore/QByteArrayView>
#include <QtWidgets/QWidget>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace orvik {

class TBlockBinding;
class TYesNoShape;

// The DVB-T output tab of a 0x4F card: two outputs of two RF channels each. The modulation shared
// by all channels, three DAC values and per channel a frequency (MHz), a switch and a gain, plus an
// all-gain per output, travel as one 88-byte little-endian record ('G' 0x4F 0x3C / 0x3D). Gains are
// typed in dB and snapped to the gain tables. The status row of each channel (frequency, overflow
// lamp, effective rate) follows the card's output status read.
class TD4FDvbtTab : public QWidget
{
    Q_OBJECT

public:
    explicit TD4FDvbtTab(QWidget *parent = nullptr);
    ~TD4FDvbtTab() override;

    void SetCard(int card, TAddressGetters address);
    // Fills the lists and sets the captions (once).
    void SetupDvbtTab();

    void btnGetDvbtClick();
    void btnSetDvbtClick();
    // The output status read, off the GUI thread (one at a time); a failed read changes nothing.
    void RefreshStatus();
    bool statusBusy() const { return *m_statusBusy; }
    // The records of the 0x06 reply (16 bytes each, big-endian): output 1 takes records 0 and 1,
    // output 2 records 4 and 5. Records the data does not hold leave their channel as it was.
    void ShowDvbtOutputStatus(QByteArrayView records);
    TBlockBinding *binding() const { return m_binding; }

    QComboBox *cbGuardInterval = nullptr;
    QComboBox *cbConstellation = nullptr;
    QComboBox *cbbandwith = nullptr;
    QComboBox *cbTransMode = nullptr;
    QComboBox *cbConvRate = nullptr;
    QLineEdit *edtDAC_DSC = nullptr;
    QLineEdit *edtDAC_SNC = nullptr;
    QLineEdit *edtDAC_LAT = nullptr;
    QPushButton *btnGetDvbt = nullptr;
    QPushButton *btnSetDvbt = nullptr;
    std::array<QGroupBox *, 2> gbOut{};
    // [output][channel]
    std::array<std::array<QLineEdit *, 2>, 2> edtfrequency{};
    std::array<std::array<QCheckBox *, 2>, 2> chk_output_switch{};
    std::array<std::array<QLineEdit *, 2>, 2> edtout_gain{};
    std::array<QLineEdit *, 2> edtAllGain{};
    std::array<std::array<QLabel *, 2>, 2> lblFrequency{};
    std::array<std::array<QLabel *, 2>, 2> lblRate{};
    std::array<std::array<TYesNoShape *, 2>, 2> shaOverflow{};

private:
    void buildOutput(int output, QWidget *parent);
    void showGains(const QByteArray &record);
    void snapGains(QByteArray &record);

    int m_card = 1;
    TAddressGetters m_address;
    TBlockBinding *m_binding = nullptr;
    GainTable m_channelGains;
    GainTable m_allGains;
    std::vector<std::pair<QLabel *, TextId>> m_captions; // run-time captions from the shared texts
    std::shared_ptr<bool> m_statusBusy = std::make_shared<bool>(false);
};

} // namespace orvik
