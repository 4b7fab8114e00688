#pragma once

#include "editors/core/frames_dvbt_out.h"
#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;

namespace orvik {

class TYesNoShape;

// The DVB-T modulator outputs of one 0x4F card, two outputs at a time: the tab strip chooses the
// pair, Get and Set move the pair's 68-byte settings block ('G' 0x4F 0x42 / 0x43). The owner feeds
// the status row.
class TfmDvbtOutTarv : public QFrame
{
    Q_OBJECT

public:
    explicit TfmDvbtOutTarv(QWidget *parent = nullptr);

    void SetAddressGetters(TAddressGetters getters) { m_address = std::move(getters); }
    void InitUI();
    void SetCardNumber(std::uint8_t card) { m_card = card; }
    // Tells whether the owning panel's device is in the online list; a tab change reads the device
    // only then. Unset: never.
    std::function<bool()> OwnerDevOnline;

    std::uint8_t outputPair() const { return m_pair; }

    void btnGetDvbtClick();
    void btnSetDvbtClick();
    void TabSet1Change(int index);
    // Two 16-byte entries (big-endian), one per output of the shown pair; false for a shorter block.
    bool ShowStatus(QByteArrayView entries);
    void LoadBlock(const frames::TDvbtOutBlock &block);
    // Raises ConversionError for a text that is not a number; then neither the block nor an edit has
    // changed.
    void ReadBlock(frames::TDvbtOutBlock &block);

    // Controls of the pair: [0] the first output, [1] the second.
    std::array<QComboBox *, 2> cbGuardIntervalCh{};
    std::array<QComboBox *, 2> cbConstellationCh{};
    std::array<QComboBox *, 2> cbConvRateCh{};
    std::array<QLineEdit *, 2> edtfrequency{};  // edtfrequency11, edtfrequency12
    std::array<QCheckBox *, 2> chk_output_switch{};
    std::array<QLineEdit *, 2> edtout_gain{};
    std::array<QLabel *, 2> lblColumn{};
    std::array<QLabel *, 2> lblStatusFrequency{};
    std::array<TYesNoShape *, 2> shapeOverflow{};
    std::array<QLabel *, 2> lblStatusRate{};
    QComboBox *cbbandwith = nullptr;
    QLineEdit *edtDAC_DSC = nullptr;
    QLineEdit *edtDAC_SNC = nullptr;
    QLineEdit *edtDAC_LAT = nullptr;
    QLineEdit *edtAllGain1 = nullptr;
    QComboBox *cbTransMode = nullptr;
    QTabBar *TabSet1 = nullptr;
    QPushButton *btnGetDvbt = nullptr;
    QPushButton *btnSetDvbt = nullptr;

private:
    QLabel *captionAt(int row) const;

    TAddressGetters m_address;
    std::uint8_t m_card = 0;
    std::uint8_t m_pair = 0;
    frames::GainTable m_outputGains;
    frames::GainTable m_commonGains;
    std::vector<QLabel *> m_captions;
};

} // namespace orvik
