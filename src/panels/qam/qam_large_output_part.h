#pragma once

#include "toolbox/tables/gain_levels.h"
#include "toolbox/tables/text_value.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/block_exchange.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtWidgets/QFrame>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvik {

class TBlockBinding;
class TKeptItem;
class TYesNoShape;
struct TUnitPart;

// Where a copy of the large part learns which lists to show.
enum class QamVariantSource {
    None,              // 0x4C: DVB-C lists and the roll-off always; no annex
    StatusWord,        // 0x4A: the hardware variant of the status query, as read
    StatusWordSwapped, // 0x90: the same with its two bytes exchanged
    OutputMode,        // 0x4F: the output mode the card page hands over
};

// One copy of the large output part.
struct TQamLargePartProfile
{
    int type = 0x4A;
    QamVariantSource source = QamVariantSource::StatusWord;
    int dvbcVariant = 1;       // the variant (or mode) that shows the DVB-C lists and the roll-off
    int j83Variant = 6;        // the variant that shows the annex; -1: every value but dvbcVariant
    int mapsAnnexFrom = 6;     // Set's annex-to-roll-off step and the J.83 B symbol rates act for this
    bool mapsAnnexAbove = false; // ... or any larger value
    bool annexListsOnGet = false; // 0x90, 0x4F: a Get refills the lists by the annex it shows
    bool variantListsOnGet = true; // 0x4F: the mode lists are applied when the mode is given, not by a Get
    bool wideAnnexA = false;       // the annex handler offers 8, 7 and 6 MHz for J.83 A (0x90, 0x4F)
    bool wideAnnexAInLists = false; // ... and so do the mode lists for roll-off 0.15 (0x4F)
    bool readBack = true;           // a Set is followed by a Get
    bool bilingualCaptions = false; // 0x4A, 0x4F
    bool gainCaptionAlone = false;  // 0x4F: the gain row caption is "Out Gain" alone
    bool numberedTitles = true;     // column titles "CH1".."CH12" by part (0x90, 0x4A, 0x4C)
    bool frequencyMode = false;     // 0x4F: frequency mode list, block word 56
    // The part of the second output design of 0x4F: the 76-byte block (0x3A / 0x3B) with the output
    // frequencies; constellation, symbol rate, bandwidth, frequency mode and annex travel from Get
    // to Set in controls never shown; the roll-off is shown only for variant 0; every Get reads the
    // variant again and re-applies the lists.
    bool v2 = false;
};

TQamLargePartProfile QamLargePartProfile(int type);
TQamLargePartProfile QamV2PartProfile();

// The hardware variant word of the status query (200 ms), with its two bytes exchanged when
// `swapped`; nothing when the device did not answer with it.
std::optional<unsigned> QueryQamPartVariant(const QString &ip, int port, bool swapped);

// The block a large part will send and the gain texts its edits take once every part of the Set
// has converted.
struct TQamLargePartSet
{
    QByteArray block;
    std::array<QString, 5> gainTexts; // channels 1 to 4, then all channels
};

// One part's read in a device job, made on copies: the result and the block, and for the second
// design the variant read after a block that came.
struct TQamPartRead
{
    BlockExchangeResult result = BlockExchangeResult::NotSent;
    QByteArray block;
    std::optional<unsigned> variant;
};

// The large QAM output part: four RF channels sharing constellation, symbol rate, start frequency,
// bandwidth and roll-off (or, on devices with J.83 annexes, the annex), with a switch and a typed
// gain per channel and one for all four, snapped to the level tables. Read with 'G' T 0x01 card part,
// written with 'G' T 0x02 card part; the live frequency, overflow and rate of each channel below.
class TQamLargeOutputPart : public QFrame
{
    Q_OBJECT

public:
    TQamLargeOutputPart(QWidget *parent, const TQamLargePartProfile &profile);

    void InitPart(int card, int part, TAddressGetters address);

    // A hardware variant (or output mode) answer of the unit bound now: stored as read from it, and
    // the lists applied when it changed or was not known for it (an output mode is applied at once).
    // An unanswered read is no variant: nothing changes. Binding another unit forgets it and brings
    // the lists back to their start; a Set needs the bound unit's own.
    void TakeVariant(unsigned value);
    unsigned variant() const { return m_variant; }
    // Whether the lists are those of the bound unit's own variant (always, for a copy without one).
    bool variantKnown() const;
    // Lists and visible pair for the stored variant and the selected roll-off.
    void ApplyVariantLists();

    // Reads the block on the window's thread: Reader's read, then TakeRead.
    BlockExchangeResult Get();
    // The part's read as a device job runs it: holds only copies of the address and the requests.
    std::function<TQamPartRead()> Reader() const;
    // Takes a job's read on the window's thread, once the job was Done for the unit bound now: a
    // block that came is kept and shown as a Get shows it; a read that failed is told, naming the
    // block, and changes nothing.
    BlockExchangeResult TakeRead(const TQamPartRead &read);
    // Set step by step: the roll-off that follows the annex, then the block to send (raises
    // ConversionError naming the control; no control changes), then the snapped gain texts.
    void MapAnnexToRollOff();
    TQamLargePartSet Collect() const;
    void ShowGainTexts(const TQamLargePartSet &set);
    // The write of `block` as a device job sends it, on copies: true once the unit answered it (the
    // answer is not compared beyond its head); the copy that reads back then reads the part again
    // into `back` (Reader).
    std::function<bool()> Sender(const QByteArray &block, std::shared_ptr<std::optional<TQamPartRead>> back) const;
    // Once the job was Done and the block went: the part keeps it as the unit's, then takes the
    // read-back. A read-back that failed is told, naming the block, and leaves the part unread: it
    // shows nothing the unit did not give, and the next Set asks for a Get first.
    void TakeWritten(const QByteArray &block, const std::optional<TQamPartRead> &back);

    void ShowStatus(int channel, std::span<const std::uint8_t> record);

    TBlockBinding *binding() const { return m_binding; }
    QLabel *frequencyLabel(int channel) const { return m_frequency.at(std::size_t(channel)); }
    QLabel *rateLabel(int channel) const { return m_rate.at(std::size_t(channel)); }
    TYesNoShape *overflowLamp(int channel) const { return m_overflow.at(std::size_t(channel)); }
    const TQamLargePartProfile &profile() const { return m_profile; }

private:
    bool showsAnnex() const;
    bool mapsAnnex() const;
    // Who changed the annex: the operator's pick selects each new list's first row; a read keeps the
    // values it shows.
    enum class AnnexBy { Operator, Read };
    void annexChanged(AnnexBy by);
    void constellationChanged();
    void afterShow(const QByteArray &block);
    void fillConstellations(std::span<const TTextValue> rows, AnnexBy by = AnnexBy::Read);
    void fillBandwidths(std::span<const TTextValue> rows, AnnexBy by = AnnexBy::Read);
    void showAnnexPair(bool annex);
    void showStartLists();
    static int gainOffset(std::size_t gain); // of edtout_gain1..4, edtAllGain in the block
    TUnitPart boundUnit() const;

    TQamLargePartProfile m_profile;
    TBlockBinding *m_binding = nullptr;
    TAddressGetters m_address;
    unsigned m_variant = 0;
    TKeptItem *m_variantRead = nullptr; // where m_variant came from (parts without one: none)
    std::optional<unsigned> m_readVariant; // the second design: the variant read with the block shown now
    GainTable m_channelGains = ChannelGainTable();
    GainTable m_allGains = AllChannelGainTable();
    QComboBox *cbCons = nullptr;
    QComboBox *cbbandwith = nullptr;
    QComboBox *cbsrrc = nullptr;
    QComboBox *cbItu_t_j_83_ = nullptr;
    QLabel *lblsrrc = nullptr;
    QLabel *lblItu_t_j_83_ = nullptr;
    QLineEdit *edtsymbol_rate = nullptr;
    QLineEdit *edtfrequency = nullptr;
    std::array<QLineEdit *, 5> m_gains{}; // edtout_gain1..4, edtAllGain
    std::array<QLabel *, 4> m_frequency{};
    std::array<QLabel *, 4> m_rate{};
    std::array<TYesNoShape *, 4> m_overflow{};
};

} // namespace orvik
