#pragma once

#include "editors/core/frames_out4qam.h"
#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace orvik {

class RadioGroup;
class TYesNoShape;

// One QAM output module with four RF outputs on adjacent channels. The owner reads and writes the
// settings records with its own commands; the frame itself asks the device only for its hardware
// variant (one status exchange), by which it adapts its lists.
class TfmOut4Qam : public QFrame
{
    Q_OBJECT

public:
    explicit TfmOut4Qam(QWidget *parent = nullptr);

    virtual void Reserved() {}
    // Forgets the stored variant and applies the variant again.
    virtual void RefreshVariant();
    // Forgets the stored variant without asking the device; ApplyVariantWord adapts the lists to a
    // word the owner read (nothing when it is the stored one).
    void ForgetVariant() { m_variant.reset(); }
    void ApplyVariantWord(std::uint16_t word);

    void SetAddressGetters(TAddressGetters getters) { m_address = std::move(getters); }
    void InitUI();

    void SetParams(const frames::TOut4QamParams &params, std::uint8_t rollOff);
    // Reads the controls into the frame's fields of the record the frame was shown from; the owner's
    // bytes stay. The roll-off comes in as read and goes out as collected. A list showing no row
    // leaves the record's value (or the roll-off that came in) as read. Raises ConversionError for a
    // symbol rate or frequency that is not a number (the record is untouched).
    void GetParams(frames::TOut4QamParams &params, std::uint8_t &rollOff);
    void SetParamsWide(const frames::TOut4QamWideParams &params);
    // The same on the wide record the frame was shown from.
    void GetParamsWide(frames::TOut4QamWideParams &params);

    // The 0x4A status block (224 bytes) and the four 0x4F status entries (64 bytes), as they come from
    // the device (big-endian). A shorter block changes nothing and returns false.
    bool ShowOutputStatus(QByteArrayView block);
    bool ShowOutputStatusKbps(QByteArrayView entries);

    std::optional<std::uint16_t> storedVariant() const { return m_variant; }
    bool slotPictureOn(int slot) const { return m_slotOn[std::size_t(slot)]; }

    QComboBox *cbCons = nullptr;
    QLineEdit *edtsymbol_rate = nullptr;
    QLineEdit *edtfrequency = nullptr;
    QComboBox *cbbandwith = nullptr;
    QComboBox *cbsrrc = nullptr;
    QComboBox *cbItu_t_j_83_ = nullptr;
    RadioGroup *rgFreqSet = nullptr;
    std::array<QComboBox *, 4> cbout_gain{};
    std::array<QCheckBox *, 4> chk_output_switch{};
    QComboBox *cbOut_attenuation = nullptr;
    QComboBox *cbRf_level_offset = nullptr;
    std::array<QLabel *, 5> lblFreq{};
    std::array<QLabel *, 5> lblPos{};
    std::array<QLabel *, 5> Image{};
    std::array<QLabel *, 4> lblRate{};
    std::array<TYesNoShape *, 4> shapeOverflow{};
    std::array<TYesNoShape *, 4> shapeLock{};

    QLabel *lblCons = nullptr;
    QLabel *lblSymbolRate = nullptr;
    QLabel *lblFrequency = nullptr;
    QLabel *lblBandwidth = nullptr;
    QLabel *lblRollOff = nullptr;
    QLabel *lblJ83 = nullptr;
    QLabel *lblGain = nullptr;
    QLabel *lblLevel = nullptr;
    QLabel *lblRfLevelOffset = nullptr;
    QLabel *lblStatusRate = nullptr;
    QLabel *lblStatusOverflow = nullptr;
    QLabel *lblStatusLock = nullptr;
    QLabel *lblAllStreamRate = nullptr;
    QLabel *lblFrequencyRow = nullptr;

    void rgFreqSetClick();
    void edtfrequencyExit();
    void cbItu_t_j_83_Change();
    void cbConsChange();

private:
    void applyVariant();
    void showStatus(const frames::TOut4QamStatus &status);
    void setLevelCaption(frames::OutputLevelUnit unit);
    void applyForm(const frames::Out4QamVariantForm &form);
    std::uint16_t queryVariant() const;

    TAddressGetters m_address;
    bool m_loaded = false;
    bool m_recordShown = false; // SetParams showed a record: a later variant keeps its symbol rate
    std::optional<std::uint16_t> m_variant = std::uint16_t(0);
    std::array<bool, 5> m_slotOn{};
};

} // namespace orvik
