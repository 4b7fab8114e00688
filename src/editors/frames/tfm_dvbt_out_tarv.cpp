/*
 * Edits the DVB-T output settings of one pair of channels at a time and shows the status of both.
 * The controls are tied to a byte block through m_binding, which Get, Set, ShowBlock and
 * CollectBlock all go through. Gains need an extra step: the block holds codes while the edits
 * show tenths, so showGains and snapGains translate through two tables after the binding has shown
 * or collected the block. The card number and the chosen tab select the device requests, which
 * must be rebuilt when either changes. InitUI loads captions, choices, gain tables and tabs and
 * belongs before the first block is shown.
 */
#include "editors/frames/tfm_dvbt_out_tarv.h"

#include "editors/core/frames_bytes.h"
#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace frames;

namespace {


// The rows of the form, top to bottom; the caption of each is set by InitUI.
enum Row {
    // The order is the order on screen, and each value also indexes m_captions. RowCount must stay
    // last, as it bounds the loops that make and fill the captions.
    RowGuard,
    RowConstellation,
    RowCodeRate,
    RowFrequency,
    RowSwitch,
    RowGain,
    RowBandwidth,
    RowTransMode,
    RowDacDsc,
    RowDacSnc,
    RowDacLat,
    RowAllGain,
    RowStatusFrequency,
    RowOverflow,
    RowRate,
    RowCount
};

// A new row needs a case here, or its caption stays blank. RowSwitch is blank on purpose: it has
// its own case with an empty text.
QString CaptionText(int row)
{
    switch (row) {
    case RowGuard: return Text(TextId::GuardInterval);
    case RowConstellation: return Text(TextId::Constellation);
    case RowCodeRate: return Text(TextId::ConvolutionalCodes);
    case RowFrequency: return QStringLiteral("Set Freq") + QStringLiteral("(MHz)");
    case RowSwitch: return QString();
    case RowGain: return Text(TextId::OutGain);
    case RowBandwidth: return QStringLiteral("Bandwith");
    case RowTransMode: return Text(TextId::TransportMode);
    case RowDacDsc: return QStringLiteral("DAC_DSC");
    case RowDacSnc: return QStringLiteral("DAC_SNC");
    case RowDacLat: return QStringLiteral("DAC_LAT");
    case RowAllGain: return Text(TextId::AllGain);
    case RowStatusFrequency: return Text(TextId::Frequency);
    case RowOverflow: return Text(TextId::Overflow);
    case RowRate: return Text(TextId::EffectiveBitrate);
    default: return QString();
    }
}

} // namespace

TfmDvbtOutTarv::TfmDvbtOutTarv(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("fmDvbtOutTarv"));
    auto *layout = new QVBoxLayout(this);
    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    layout->addWidget(TabSet1);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    for (int row = 0; row < RowCount; ++row) {
        m_captions.push_back(new QLabel(this));
        // Grid row 0 is taken by the channel headings, so each form row sits one lower: RowGuard,
        // which is 0, goes to grid row 1.
        grid->addWidget(m_captions.back(), row + 1, 0);
    }
    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    for (int i = 0; i < 2; ++i) {
        const QString ch = QStringLiteral("Ch%1").arg(i + 1);
        lblColumn[i] = new QLabel(this);
        grid->addWidget(lblColumn[i], 0, i + 1);
        cbGuardIntervalCh[i] = new QComboBox(this);
        cbConstellationCh[i] = new QComboBox(this);
        cbConvRateCh[i] = new QComboBox(this);
        edtfrequency[i] = new QLineEdit(this);
        chk_output_switch[i] = new QCheckBox(this);
        edtout_gain[i] = new QLineEdit(this);
        lblStatusFrequency[i] = new QLabel(QStringLiteral("0"), this);
        shapeOverflow[i] = new TYesNoShape(this);
        shapeOverflow[i]->setFixedSize(16, 16);
        shapeOverflow[i]->setLamp(LampColour::Silver);
        lblStatusRate[i] = new QLabel(QStringLiteral("0"), this);
        named(cbGuardIntervalCh[i], QStringLiteral("cbGuardInterval") + ch);
        named(cbConstellationCh[i], QStringLiteral("cbConstellation") + ch);
        named(cbConvRateCh[i], QStringLiteral("cbConvRate") + ch);
        // The leading 1 is part of the name and the channel follows it, giving edtfrequency11 and
        // edtfrequency12; the combo boxes above end in Ch1 and Ch2 instead.
        named(edtfrequency[i], QStringLiteral("edtfrequency1%1").arg(i + 1));
        named(chk_output_switch[i], QStringLiteral("chk_output_switch_1%1").arg(i + 1));
        named(edtout_gain[i], QStringLiteral("edtout_gain1%1").arg(i + 1));
        const std::pair<int, QWidget *> cells[] = {
            {RowGuard, cbGuardIntervalCh[i]}, {RowConstellation, cbConstellationCh[i]},
            {RowCodeRate, cbConvRateCh[i]},   {RowFrequency, edtfrequency[i]},
            {RowSwitch, chk_output_switch[i]}, {RowGain, edtout_gain[i]},
            {RowStatusFrequency, lblStatusFrequency[i]}, {RowOverflow, shapeOverflow[i]},
            {RowRate, lblStatusRate[i]},
        };
        for (const auto &[row, widget] : cells)
            grid->addWidget(widget, row + 1, i + 1);
    }
    cbbandwith = new QComboBox(this);
    cbTransMode = new QComboBox(this);
    edtDAC_DSC = new QLineEdit(this);
    edtDAC_SNC = new QLineEdit(this);
    edtDAC_LAT = new QLineEdit(this);
    edtAllGain1 = new QLineEdit(this);
    // These controls apply to both channels, so there is one of each, placed in the first
    // channel's column.
    const std::tuple<int, QWidget *, QString> common[] = {
        {RowBandwidth, cbbandwith, QStringLiteral("cbbandwith")}, {RowTransMode, cbTransMode, QStringLiteral("cbTransMode")},
        {RowDacDsc, edtDAC_DSC, QStringLiteral("edtDAC_DSC")},    {RowDacSnc, edtDAC_SNC, QStringLiteral("edtDAC_SNC")},
        {RowDacLat, edtDAC_LAT, QStringLiteral("edtDAC_LAT")},    {RowAllGain, edtAllGain1, QStringLiteral("edtAllGain1")},
    };
    for (const auto &[row, widget, name] : common) {
        named(widget, name);
        grid->addWidget(widget, row + 1, 1);
    }
    // Column 2 is free in this row because the common gain has a single edit in column 1.
    grid->addWidget(new QLabel(QStringLiteral("(-16.0db ~ +6.0db)"), this), RowAllGain + 1, 2);

    auto *buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    btnGetDvbt = new QPushButton(QStringLiteral("Get"), this);
    btnGetDvbt->setObjectName(QStringLiteral("btnGetDvbt"));
    btnSetDvbt = new QPushButton(QStringLiteral("Set"), this);
    btnSetDvbt->setObjectName(QStringLiteral("btnSetDvbt"));
    buttons->addStretch(1);
    buttons->addWidget(btnGetDvbt);
    buttons->addWidget(btnSetDvbt);
    DeclareControl(btnGetDvbt, DeviceButtonRole::Reads);
    DeclareControl(btnSetDvbt, DeviceButtonRole::Writes);
    connect(btnGetDvbt, &QPushButton::clicked, this, &TfmDvbtOutTarv::btnGetDvbtClick);
    // Set turns typed texts into numbers, which can fail, so its click runs inside the conversion
    // guard; Get has no text to convert and is connected directly.
    connect(btnSetDvbt, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnSetDvbtClick(); }, this); });
    connect(TabSet1, &QTabBar::currentChanged, this, &TfmDvbtOutTarv::TabSet1Change);

    // Made in the constructor, since SetAddressGetters and SetCardNumber use it without a check
    // and may be called before InitUI.
    m_binding = new TBlockBinding(this, DvbtOutLayout(), DvbtOutRequests(m_card, m_pair), {});
    m_binding->afterShow = [this](const QByteArray &block) { showGains(block); };
    m_binding->afterCollect = [this](QByteArray &block) { snapGains(block); };
}

void TfmDvbtOutTarv::SetAddressGetters(TAddressGetters getters) { m_binding->setAddress(std::move(getters)); }

void TfmDvbtOutTarv::SetCardNumber(std::uint8_t card)
{
    m_card = card;
    updateRequests();
}

// The requests are built from the card and pair of the moment, so a method that changes m_card or
// m_pair has to call this before the next Get or Set.
void TfmDvbtOutTarv::updateRequests() { m_binding->setRequests(DvbtOutRequests(m_card, m_pair)); }

// The row is not checked, so it must lie between 0 and RowCount - 1.
QLabel *TfmDvbtOutTarv::captionAt(int row) const { return m_captions[std::size_t(row)]; }

void TfmDvbtOutTarv::InitUI()
{
    for (int row = 0; row < RowCount; ++row)
        captionAt(row)->setText(CaptionText(row));
    m_binding->binder().Bind(); // fills the choice lists of the block's rows
    FillStringsTable(cbTransMode, DvbtOutTransmissionModes());
    cbTransMode->setCurrentIndex(0);
    // Loaded before any block is shown or collected: showGains looks up codes in these tables and
    // snapGains looks up typed texts.
    m_outputGains = DvbtOutputGainTable();
    m_commonGains = DvbtCommonGainTable();
    {
        // The bar's currentChanged signal is already connected. Adding the first tab to an empty
        // bar makes it current before setTabData has stored its pair, so without the blocker
        // TabSet1Change would read pair 0 and, with the device online, click Get.
        const QSignalBlocker quiet(TabSet1);
        // Old tabs go first, so calling InitUI again does not double them.
        while (TabSet1->count() > 0)
            TabSet1->removeTab(0);
        for (const FrameChoice &pair : DvbtOutPairs())
            TabSet1->setTabData(TabSet1->addTab(pair.text), pair.value);
        TabSet1->setCurrentIndex(0);
    }
    // The first tab is chosen, so its pair is the one Get and Set address.
    m_pair = std::uint8_t(TabSet1->tabData(0).toUInt());
    updateRequests();
    // Set by hand, as the blocked signal kept TabSet1Change from doing it.
    lblColumn[0]->setText(QStringLiteral("CH1"));
    lblColumn[1]->setText(QStringLiteral("CH2"));
}

void TfmDvbtOutTarv::TabSet1Change(int index)
{
    // QTabBar reports -1 when no tab is left, and then there is no pair to read.
    if (index < 0)
        return;
    m_pair = std::uint8_t(TabSet1->tabData(index).toUInt());
    // Must come before the click below, which would otherwise read the block of the previous pair.
    updateRequests();
    // Pair 2 shows CH3 and CH4; any other value shows CH1 and CH2.
    const int first = m_pair == 2 ? 3 : 1;
    lblColumn[0]->setText(QStringLiteral("CH%1").arg(first));
    lblColumn[1]->setText(QStringLiteral("CH%1").arg(first + 1));
    // The callback may be unset, hence the first test. Using click() takes the same path as the
    // operator's own click and does nothing while the button is disabled.
    if (OwnerDevOnline && OwnerDevOnline())
        btnGetDvbt->click();
}

void TfmDvbtOutTarv::btnGetDvbtClick() { m_binding->Get(); }

void TfmDvbtOutTarv::btnSetDvbtClick() { m_binding->Set(); }

void TfmDvbtOutTarv::ShowBlock(const QByteArray &block)
{
    // A block that setKept does not take leaves the controls as they were.
    if (m_binding->setKept(block))
        m_binding->Show();
}

QByteArray TfmDvbtOutTarv::CollectBlock() const { return m_binding->Collect(); }

void TfmDvbtOutTarv::showGains(const QByteArray &block)
{
    for (int i = 0; i < 2; ++i) {
        // A code without a row in the table leaves the edit's text unchanged.
        if (const auto row = GainRowForCode(m_outputGains, GetLe32(block, kDvbtOutGainOffsets[std::size_t(i)])))
            edtout_gain[i]->setText(TenthsText(row->tenths));
    }
    if (const auto row = GainRowForCode(m_commonGains, GetLe32(block, kDvbtOutCommonGainOffset)))
        edtAllGain1->setText(TenthsText(row->tenths));
}

// Every gain text is converted first; only then are the codes written and the edits show the rows
// they were snapped to.
void TfmDvbtOutTarv::snapGains(QByteArray &block)
{
    // Collected in locals so that a text that fails to convert, even the last one, leaves the
    // block and all three edits untouched.
    std::array<GainRow, 2> gains;
    for (int i = 0; i < 2; ++i)
        gains[i] = SnapGainText(m_outputGains, edtout_gain[i]->text());
    const GainRow common = SnapGainText(m_commonGains, edtAllGain1->text());
    for (int i = 0; i < 2; ++i) {
        PutLe32(block, kDvbtOutGainOffsets[std::size_t(i)], gains[i].code);
        // The edit then shows the gain whose code is in the block, which may differ from what was
        // typed.
        edtout_gain[i]->setText(TenthsText(gains[i].tenths));
    }
    PutLe32(block, kDvbtOutCommonGainOffset, common.code);
    edtAllGain1->setText(TenthsText(common.tenths));
}

bool TfmDvbtOutTarv::ShowStatus(QByteArrayView entries)
{
    // Entries that cannot be decoded change no label and lamp; the caller learns of it from the
    // false result.
    const auto status = DecodeDvbtOutStatus(entries);
    if (!status)
        return false;
    for (int i = 0; i < 2; ++i) {
        // Three decimal places turn kHz into MHz, and below kbps into Mbps: 474000 kHz is 474 MHz.
        lblStatusFrequency[i]->setText(UnitsText((*status)[i].frequencyKhz, 3) + QStringLiteral("MHz"));
        shapeOverflow[i]->setLamp((*status)[i].overflow ? LampColour::Red : LampColour::Silver);
        lblStatusRate[i]->setText(UnitsText((*status)[i].rateKbps, 3) + QStringLiteral("Mbps"));
    }
    return true;
}

} // namespace orvik
