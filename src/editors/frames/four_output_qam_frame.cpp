/*
 * Builds, fills and reads back the controls of a four-output QAM module and draws its outputs on a
 * row of five channel slots. The constructor makes the widgets and InitUI fills them; SetParams
 * puts a record into the controls and GetParams collects it again, while the wide forms convert to
 * and from the same packed record. The stored hardware variant decides which lists are offered and
 * whether the annex or the roll-off is visible. It is asked for again after each decoded status,
 * so a status update can refill lists. A refill must come before values are selected, which fixes
 * the order of steps in SetParams.
 */
#include "editors/frames/four_output_qam_frame.h"

#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <array>

namespace orvik {

using namespace frames;

namespace {


// Draws one slot of the channel diagram as a plain 24 by 16 block, green for on and silver for
// off.
QPixmap SlotPicture(bool on)
{
    QPixmap picture(24, 16);
    picture.fill(LampQColor(on ? LampColour::Green : LampColour::Silver));
    return picture;
}

// The gain and level captions share this text; it is trimmed so that each caller can append its
// unit with its own spacing.
QString GainCaptionBase() { return Text(TextId::OutGain).trimmed(); }

} // namespace

// Makes every control except the status part, which InitUI adds. The lists stay empty until InitUI
// fills them.
TfmOut4Qam::TfmOut4Qam(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmOut4Qam"));
    auto *layout = new QVBoxLayout(this);
    auto *settings = new QGridLayout;
    layout->addLayout(settings);
    int row = 0;
    // Caption, field rows of the settings part.
    auto addRow = [&](QLabel *&caption, QWidget *field, int column = 0) {
        caption = new QLabel(this);
        settings->addWidget(caption, row, column);
        settings->addWidget(field, row, column + 1);
        // A field in column 0 leaves the row open for its partner in column 2, and only the
        // partner moves on to the next row. Calls therefore have to come in pairs, left field
        // first.
        if (column == 0)
            return;
        ++row;
    };
    auto combo = [this](const char *name) {
        auto *c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    cbCons = combo("cbCons");
    edtsymbol_rate = edit("edtsymbol_rate");
    edtfrequency = edit("edtfrequency");
    edtfrequency->setText(QStringLiteral("800"));
    cbbandwith = combo("cbbandwith");
    cbsrrc = combo("cbsrrc");
    cbItu_t_j_83_ = combo("cbItu_t_j_83_");
    cbOut_attenuation = combo("cbOut_attenuation");
    cbRf_level_offset = combo("cbRf_level_offset");
    addRow(lblCons, cbCons);
    addRow(lblSymbolRate, edtsymbol_rate, 2);
    addRow(lblFrequency, edtfrequency);
    addRow(lblBandwidth, cbbandwith, 2);
    addRow(lblRollOff, cbsrrc);
    addRow(lblJ83, cbItu_t_j_83_, 2);
    addRow(lblLevel, cbOut_attenuation);
    addRow(lblRfLevelOffset, cbRf_level_offset, 2);

    auto *outputs = new QGridLayout;
    layout->addLayout(outputs);
    lblGain = new QLabel(this);
    outputs->addWidget(lblGain, 0, 0);
    for (int i = 0; i < 4; ++i) {
        // The temporary Latin-1 bytes live until the end of this statement, which is long enough
        // because combo() copies the name into a QString.
        cbout_gain[i] = combo(QStringLiteral("cbout_gain%1").arg(i + 1).toLatin1().constData());
        chk_output_switch[i] = new QCheckBox(QStringLiteral("CH%1").arg(i + 1), this);
        chk_output_switch[i]->setObjectName(QStringLiteral("chk_output_switch_%1").arg(i + 1));
        outputs->addWidget(cbout_gain[i], 0, i + 1);
        outputs->addWidget(chk_output_switch[i], 1, i + 1);
        // QCheckBox::clicked answers the operator only, not setChecked, so code that sets a switch
        // has to call rgFreqSetClick itself to redraw the slots.
        connect(chk_output_switch[i], &QCheckBox::clicked, this, &TfmOut4Qam::rgFreqSetClick);
    }

    rgFreqSet = new RadioGroup(this);
    rgFreqSet->setObjectName(QStringLiteral("rgFreqSet"));
    layout->addWidget(rgFreqSet);
    connect(rgFreqSet, &RadioGroup::clicked, this, &TfmOut4Qam::rgFreqSetClick);

    auto *diagram = new QGridLayout;
    layout->addLayout(diagram);
    lblFrequencyRow = new QLabel(this);
    diagram->addWidget(lblFrequencyRow, 0, 0);
    for (int s = 0; s < 5; ++s) {
        lblFreq[s] = new QLabel(this);
        lblFreq[s]->setObjectName(QStringLiteral("lblFreq%1").arg(s + 1));
        Image[s] = new QLabel(this);
        Image[s]->setObjectName(QStringLiteral("Image%1").arg(s + 1));
        Image[s]->setPixmap(SlotPicture(false));
        lblPos[s] = new QLabel(this);
        lblPos[s]->setObjectName(QStringLiteral("lblPos%1").arg(s + 1));
        diagram->addWidget(lblFreq[s], 0, s + 1);
        diagram->addWidget(Image[s], 1, s + 1);
        diagram->addWidget(lblPos[s], 2, s + 1);
    }

    connect(edtfrequency, &QLineEdit::editingFinished, this, &TfmOut4Qam::edtfrequencyExit);
    // currentIndexChanged also fires when code moves the row, so the handlers connected here and
    // below can run in the middle of a refill or of SetParams.
    connect(cbbandwith, &QComboBox::currentIndexChanged, this, &TfmOut4Qam::edtfrequencyExit);
    connect(cbItu_t_j_83_, &QComboBox::currentIndexChanged, this, &TfmOut4Qam::cbItu_t_j_83_Change);
    connect(cbCons, &QComboBox::currentIndexChanged, this, &TfmOut4Qam::cbConsChange);
}

void TfmOut4Qam::InitUI()
{
    // Opens rgFreqSetClick, which returns at once while this flag is false.
    m_loaded = true;
    FillChoices(cbCons, Out4QamConstellations());
    FillChoices(cbbandwith, Out4QamBandwidthsAtCreation());
    FillChoices(cbsrrc, Out4QamRollOffs());
    lblCons->setText(Text(TextId::Constellation));
    lblSymbolRate->setText(Text(TextId::SymbolRate));
    lblFrequency->setText(Text(TextId::StartFrequency));
    lblBandwidth->setText(Text(TextId::Bandwidth));
    lblRollOff->setText(Text(TextId::RollOffFactor));
    lblFrequencyRow->setText(Text(TextId::Frequency));
    lblRfLevelOffset->setText(Text(TextId::RfLevelOffset));
    rgFreqSet->setTitle(Text(TextId::FrequencyMode));
    lblGain->setText(GainCaptionBase() + QStringLiteral("(dB)  "));
    lblLevel->setText(GainCaptionBase() + QStringLiteral("(dB)   "));

    FillChoices(cbItu_t_j_83_, Out4QamAnnexes());
    // The form starts in the variant 0 layout, with the roll-off visible and the annex hidden;
    // ApplyVariantWord swaps them when a variant calls for it.
    cbItu_t_j_83_->hide();
    lblJ83->hide();

    for (QComboBox *gain : cbout_gain)
        FillChoices(gain, Out4QamGains(), false);
    FillChoices(cbOut_attenuation, OutputLevelListAtCreation().rows, false);
    FillChoices(cbRf_level_offset, Out4QamRfLevelOffsets(), false);

    // The status part: one column per output, rows declared once.
    if (!lblRate[0]) {
        auto *status = new QGroupBox(this);
        auto *grid = new QGridLayout(status);
        layout()->addWidget(status);
        const int lampSide = 16;
        for (int i = 0; i < 4; ++i) {
            grid->addWidget(new QLabel(QStringLiteral("Ch%1").arg(i + 1), status), 0, i + 1);
            lblRate[i] = new QLabel(QStringLiteral("0"), status);
            shapeOverflow[i] = new TYesNoShape(status);
            shapeLock[i] = new TYesNoShape(status);
            for (TYesNoShape *lamp : {shapeOverflow[i], shapeLock[i]}) {
                lamp->setFixedSize(lampSide, lampSide);
                lamp->setLamp(LampColour::Silver);
            }
            grid->addWidget(lblRate[i], 1, i + 1);
            grid->addWidget(shapeOverflow[i], 2, i + 1);
            grid->addWidget(shapeLock[i], 3, i + 1);
        }
        lblStatusRate = new QLabel(status);
        lblStatusOverflow = new QLabel(status);
        lblStatusLock = new QLabel(status);
        lblAllStreamRate = new QLabel(status);
        grid->addWidget(lblStatusRate, 1, 0);
        grid->addWidget(lblStatusOverflow, 2, 0);
        grid->addWidget(lblStatusLock, 3, 0);
        grid->addWidget(lblAllStreamRate, 4, 0);
    }
    lblStatusRate->setText(Text(TextId::EffectiveBitrate));
    lblStatusOverflow->setText(Text(TextId::Overflow));
    lblStatusLock->setText(Text(TextId::TsLocked));
    lblAllStreamRate->setText(Text(TextId::AllStreamRate));

    {
        // m_loaded is already true here, so without the blocker a click signal sent during the
        // rebuild would redraw the slots from a half-filled group.
        const QSignalBlocker quiet(rgFreqSet);
        rgFreqSet->clear();
        for (const FrameChoice &mode : Out4QamFrequencyModes())
            rgFreqSet->addItem(mode.text, int(mode.value));
    }
    // Placeholders until a record is shown: 800, 808, 816, 824 and 832, with the fifth slot
    // carrying no output. rgFreqSetClick and edtfrequencyExit replace them.
    for (int s = 0; s < 5; ++s) {
        lblPos[s]->setText(s < 4 ? QStringLiteral("CH%1").arg(s + 1) : QString());
        lblFreq[s]->setText(QString::number(800 + 8 * s));
    }
}

std::uint16_t TfmOut4Qam::queryVariant() const
{
    // Calling an empty std::function would throw, so both getters must be present before either is
    // used.
    if (!m_address.isSet())
        return 0;
    // Only a whole status record counts; anything else reads as variant 0.
    TDevStatusReply record;
    int recordBytes = 0;
    if (!QueryDeviceStatus(m_address.ip(), m_address.port(), record, &recordBytes)
        || recordBytes < TDevStatusReply::kSize)
        return 0;
    return record.hardwareVariant;
}

void TfmOut4Qam::setLevelCaption(OutputLevelUnit unit)
{
    lblLevel->setText(GainCaptionBase() + (unit == OutputLevelUnit::Dbm ? QStringLiteral("(dBm)  ")
                                                                         : QStringLiteral("(dB)  ")));
}

// Shared by the variant and annex paths. It replaces the rows of both lists, so a caller that
// wants to keep a selection must save it first. An empty rate text means the form has no rate of
// its own and the edit stays as it is.
void TfmOut4Qam::applyForm(const Out4QamVariantForm &form)
{
    FillChoices(cbCons, form.constellations);
    FillChoices(cbbandwith, form.bandwidths);
    if (!form.symbolRateText.isEmpty())
        edtsymbol_rate->setText(form.symbolRateText);
}

void TfmOut4Qam::applyVariant()
{
    ApplyVariantWord(queryVariant());
}

void TfmOut4Qam::ApplyVariantWord(std::uint16_t word)
{
    // The stored variant starts at 0, so a first word of 0 changes nothing and the lists from
    // InitUI stand. After ForgetVariant or RefreshVariant the optional is empty and differs from
    // every word, so even an unchanged variant is applied again.
    if (m_variant == word)
        return;
    m_variant = word;
    // A variant that changes after a read refills the lists: each keeps the value it stands for (the
    // row shown, or a value read that no row held, also in a list still empty when it was shown)
    // where its new rows hold it, else shows no row (the Set then gives back the record's value); it
    // never shows another row in its place. Only a list never shown a value takes the fill's row.
    std::array<std::pair<QComboBox *, std::optional<int>>, 3> held{};
    {
        // The values are taken before the first fill below, because filling replaces the rows they
        // are read from.
        std::size_t k = 0;
        for (QComboBox *list : {cbCons, cbbandwith, cbOut_attenuation})
            held[k++] = {list, HeldValue(list)};
    }
    // A variant without a level list of its own keeps the present rows and their caption. List and
    // unit change together, so the caption matches the numbers offered.
    if (const auto levels = OutputLevelListForVariant(word)) {
        FillChoices(cbOut_attenuation, levels->rows, false);
        setLevelCaption(levels->unit);
    }
    // The form depends on the roll-off as well as on the variant, so cbsrrc must already show the
    // right row when this runs; SetParams selects it first for that reason.
    const int rollOff = int(std::int64_t(SelectedObject(cbsrrc, -1)));
    const Out4QamVariantForm form = Out4QamFormForVariant(word, rollOff);
    // A variant that comes after a record was shown leaves its symbol rate (or what the operator
    // typed since): the rate the form's rule writes gives way to it.
    const QString rate = edtsymbol_rate->text();
    applyForm(form);
    if (m_recordShown)
        edtsymbol_rate->setText(rate);
    for (const auto &[list, value] : held)
        ReselectHeld(list, value);
    // Exactly one of the two pairs is visible. While the annex is shown, the roll-off list stays
    // hidden but still holds the value that GetParams reads.
    cbItu_t_j_83_->setVisible(form.annexShown);
    lblJ83->setVisible(form.annexShown);
    cbsrrc->setVisible(!form.annexShown);
    lblRollOff->setVisible(!form.annexShown);
}

void TfmOut4Qam::RefreshVariant()
{
    m_variant.reset();
    applyVariant();
}

void TfmOut4Qam::SetParams(const TOut4QamParams &params, std::uint8_t rollOff)
{
    // Has to precede RefreshVariant, which picks the form by the selected roll-off.
    SelectChoice(cbsrrc, rollOff);
    RefreshVariant();
    // A roll-off without an annex shows none, so no annex left from before derives another one.
    if (const auto annex = AnnexForRollOff(rollOff)) {
        // A changed annex row runs cbItu_t_j_83_Change, which refills the constellation and
        // bandwidth lists. That is why the annex is settled before the record's own values are
        // selected below.
        SelectChoice(cbItu_t_j_83_, std::uint32_t(*annex));
    } else {
        const QSignalBlocker quiet(cbItu_t_j_83_);
        ShowNoRow(cbItu_t_j_83_);
    }

    // Holds back rgFreqSetClick while mode and switches are only partly loaded; it is called once
    // at the end instead.
    m_loaded = false;
    SelectChoice(cbCons, params.constellation);
    SelectChoice(cbbandwith, params.bandwidth);
    for (int i = 0; i < 4; ++i)
        SelectChoice(cbout_gain[i], params.gain[i]);
    SelectChoice(cbOut_attenuation, params.outputLevel);
    SelectChoice(cbRf_level_offset, params.rfLevelOffset);
    SelectByObject(rgFreqSet, params.frequencyMode);
    // Written after the constellation, since a new constellation row can make cbConsChange put an
    // annex B rate in this edit. The record holds thousandths, so 6875 shows as 6.875; the start
    // frequency below holds hundredths.
    edtsymbol_rate->setText(UnitsToDecimal(params.symbolRate, 3));
    edtfrequency->setText(UnitsToDecimal(params.startFrequency, 2));
    for (int i = 0; i < 4; ++i) {
        const QSignalBlocker quiet(chk_output_switch[i]);
        chk_output_switch[i]->setChecked(params.outputSwitch[i] == 1);
    }
    m_loaded = true;
    m_recordShown = true;
    rgFreqSetClick();
    edtfrequencyExit();
}

void TfmOut4Qam::GetParams(TOut4QamParams &params, std::uint8_t &rollOff)
{
    // From variant 4 on the operator picks an annex rather than a roll-off, so the roll-off is
    // derived from annex and constellation and selected in the hidden list, where it is read
    // further down. With no annex row, or no derived value, that list stays as it was. Only a
    // control changes here, so the record is still intact if a text below fails to convert.
    if (m_variant && *m_variant > 3) {
        const std::uint32_t annex = ChoiceValue(cbItu_t_j_83_, kNoDwordChoice);
        if (annex <= 2) {
            if (const auto derived = RollOffForAnnex(J83Annex(annex), ChoiceValue(cbCons, params.constellation)))
                SelectChoice(cbsrrc, *derived);
        }
    }
    // The texts first: a text that is not a number leaves the record as it was. A list showing no
    // row (a value read that none of its rows holds) gives back the record's value, or the roll-off
    // that came in.
    const std::uint32_t symbolRate = UnitsFromText(edtsymbol_rate->text(), 3);
    const std::uint32_t frequency = UnitsFromText(edtfrequency->text(), 2);
    params.constellation = std::uint8_t(ChoiceValue(cbCons, params.constellation));
    params.symbolRate = symbolRate;
    params.startFrequency = frequency;
    params.bandwidth = ChoiceValue(cbbandwith, params.bandwidth);
    rollOff = std::uint8_t(ChoiceValue(cbsrrc, rollOff));
    for (int i = 0; i < 4; ++i) {
        params.gain[i] = std::uint8_t(ChoiceValue(cbout_gain[i], params.gain[i]));
        // A switch left as the read showed it (only 1 shows on) keeps the byte read.
        params.outputSwitch[i] = std::uint8_t(
            TwoStateValue(chk_output_switch[i]->isChecked(), params.outputSwitch[i] == 1, params.outputSwitch[i]));
    }
    params.outputLevel = std::uint16_t(ChoiceValue(cbOut_attenuation, params.outputLevel));
    params.rfLevelOffset = std::uint8_t(ChoiceValue(cbRf_level_offset, params.rfLevelOffset));
    params.frequencyMode = std::uint8_t(SelectedObject(rgFreqSet, params.frequencyMode));
}

void TfmOut4Qam::SetParamsWide(const TOut4QamWideParams &params)
{
    // The packed record has no roll-off field, so PackedFromWide hands it out separately through
    // the reference.
    std::uint8_t rollOff = 0;
    const TOut4QamParams packed = PackedFromWide(params, rollOff);
    SetParams(packed, rollOff);
}

void TfmOut4Qam::GetParamsWide(TOut4QamWideParams &params)
{
    std::uint8_t rollOff = 0;
    // Starting from the caller's record gives GetParams the values to fall back on for lists
    // showing no row. If GetParams throws, the assignment below is not reached and the wide record
    // keeps its contents.
    TOut4QamParams packed = PackedFromWide(params, rollOff);
    GetParams(packed, rollOff);
    params = WideFromPacked(packed, rollOff);
}

bool TfmOut4Qam::ShowOutputStatus(QByteArrayView block)
{
    // Decoding finishes before any widget is touched, so a rejected block leaves the last status
    // on display.
    const auto status = DecodeD4AStatusBlock(block);
    if (!status)
        return false;
    showStatus(*status);
    return true;
}

bool TfmOut4Qam::ShowOutputStatusKbps(QByteArrayView entries)
{
    const auto status = DecodeD4FStatusEntries(entries);
    if (!status)
        return false;
    showStatus(*status);
    return true;
}

void TfmOut4Qam::showStatus(const TOut4QamStatus &status)
{
    for (int i = 0; i < 4; ++i) {
        // The status widgets do not exist before InitUI, so there is nothing to fill yet; the
        // variant is still applied after the loop.
        if (!lblRate[i])
            break;
        shapeOverflow[i]->setLamp(status[i].overflow ? LampColour::Red : LampColour::Silver);
        // The rate comes in bits per second and six decimals turn it into megabits: 38441123 reads
        // 38.441123Mbps.
        lblRate[i]->setText(UnitsToDecimal(status[i].bitsPerSecond, 6) + QStringLiteral("Mbps"));
        // The lock state is optional; when the status carries none, the lamp keeps its last
        // colour.
        if (status[i].locked)
            shapeLock[i]->setLamp(*status[i].locked ? LampColour::Green : LampColour::Silver);
    }
    // With the address getters set, each status shown costs one more exchange with the device. An
    // unchanged variant ends there, a new one refills the lists.
    applyVariant();
}

void TfmOut4Qam::rgFreqSetClick()
{
    if (!m_loaded)
        return;
    // Each of the five slots gets an output number counted from 1, or a value of 0 or less for an
    // empty slot. The test on output comes first in the condition below because it guards the
    // index: output 3 reads chk_output_switch[2], and an empty slot reads no switch.
    const auto placed = SlotsForFrequencyMode(int(SelectedObject(rgFreqSet, -1)));
    for (int s = 0; s < 5; ++s) {
        const int output = placed[s];
        m_slotOn[s] = output > 0 && chk_output_switch[output - 1]->isChecked();
        lblPos[s]->setText(output > 0 ? QStringLiteral("CH%1").arg(output) : QString());
        Image[s]->setPixmap(SlotPicture(m_slotOn[s]));
    }
}

void TfmOut4Qam::edtfrequencyExit()
{
    // The labels follow the start frequency exactly (a start of 802.5 MHz reads 802.5M, 810.5M, ...);
    // a text that is not a number leaves them as they are.
    const auto start = TryDecimalToUnits(edtfrequency->text(), 2, FinerDigits::Drop);
    if (!start)
        return;
    // Everything is in hundredths of a MHz: a start of 800 is 80000 and an 8 MHz step is 800, so
    // the labels run 800M, 808M, 816M, 824M, 832M.
    const std::int64_t step = ChannelStepMhz(ChoiceValue(cbbandwith, kNoDwordChoice)) * 100;
    for (int k = 0; k < 5; ++k)
        lblFreq[k]->setText(UnitsToDecimal(*start + k * step, 2) + QStringLiteral("M"));
}

void TfmOut4Qam::cbItu_t_j_83_Change()
{
    const std::uint32_t annex = ChoiceValue(cbItu_t_j_83_, kNoDwordChoice);
    // Annexes are numbered 0 to 2; a list showing no row falls out here too, and the form stays as
    // it is.
    if (annex > 2)
        return;
    applyForm(Out4QamFormForAnnex(J83Annex(annex)));
    // The new form may have changed the bandwidth, and with it the spacing of the slot labels.
    edtfrequencyExit();
}

void TfmOut4Qam::cbConsChange()
{
    // The rate follows the constellation only from variant 4 on and only under annex B. In other
    // cases, or when the constellation has no annex B rate, the edit keeps its text.
    if (!m_variant || *m_variant < 4 || ChoiceValue(cbItu_t_j_83_, kNoDwordChoice) != std::uint32_t(J83Annex::B))
        return;
    const QString text = AnnexBSymbolRateText(ChoiceValue(cbCons, kNoDwordChoice));
    if (!text.isEmpty())
        edtsymbol_rate->setText(text);
}

} // namespace orvik
