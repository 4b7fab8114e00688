#include "editors/frames/tfm_dvbt_out_tarv.h"

#include "editors/core/frames_tuner_units.h"
#include "editors/frames/frame_choices.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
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

const QColor kTarvLampOff(0xC0, 0xC0, 0xC0);
constexpr int kReplyBufferSize = 1024;
constexpr int kTimeoutMs = 500;

// The rows of the form, top to bottom; the caption of each is set by InitUI.
enum Row {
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
        shapeOverflow[i]->setBrushColor(kTarvLampOff);
        lblStatusRate[i] = new QLabel(QStringLiteral("0"), this);
        named(cbGuardIntervalCh[i], QStringLiteral("cbGuardInterval") + ch);
        named(cbConstellationCh[i], QStringLiteral("cbConstellation") + ch);
        named(cbConvRateCh[i], QStringLiteral("cbConvRate") + ch);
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
    const std::tuple<int, QWidget *, QString> common[] = {
        {RowBandwidth, cbbandwith, QStringLiteral("cbbandwith")}, {RowTransMode, cbTransMode, QStringLiteral("cbTransMode")},
        {RowDacDsc, edtDAC_DSC, QStringLiteral("edtDAC_DSC")},    {RowDacSnc, edtDAC_SNC, QStringLiteral("edtDAC_SNC")},
        {RowDacLat, edtDAC_LAT, QStringLiteral("edtDAC_LAT")},    {RowAllGain, edtAllGain1, QStringLiteral("edtAllGain1")},
    };
    for (const auto &[row, widget, name] : common) {
        named(widget, name);
        grid->addWidget(widget, row + 1, 1);
    }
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
    connect(btnGetDvbt, &QPushButton::clicked, this, &TfmDvbtOutTarv::btnGetDvbtClick);
    connect(btnSetDvbt, &QPushButton::clicked, this, [this] { GuardConversion([this] { btnSetDvbtClick(); }, this); });
    connect(TabSet1, &QTabBar::currentChanged, this, &TfmDvbtOutTarv::TabSet1Change);
}

QLabel *TfmDvbtOutTarv::captionAt(int row) const { return m_captions[std::size_t(row)]; }

void TfmDvbtOutTarv::InitUI()
{
    for (int row = 0; row < RowCount; ++row)
        captionAt(row)->setText(CaptionText(row));
    for (int i = 0; i < 2; ++i) {
        FillChoices(cbGuardIntervalCh[i], DvbtOutGuardIntervals());
        FillChoices(cbConstellationCh[i], DvbtOutConstellations());
        FillChoices(cbConvRateCh[i], DvbtOutCodeRates());
    }
    FillChoices(cbbandwith, DvbtOutBandwidths());
    FillChoices(cbTransMode, DvbtOutTransmissionModes());
    m_outputGains = DvbtOutputGainTable();
    m_commonGains = DvbtCommonGainTable();
    {
        const QSignalBlocker quiet(TabSet1);
        while (TabSet1->count() > 0)
            TabSet1->removeTab(0);
        for (const FrameChoice &pair : DvbtOutPairs())
            TabSet1->setTabData(TabSet1->addTab(pair.text), pair.value);
        TabSet1->setCurrentIndex(0);
    }
    // The first tab is chosen, so its pair is the one Get and Set address.
    m_pair = std::uint8_t(TabSet1->tabData(0).toUInt());
    lblColumn[0]->setText(QStringLiteral("CH1"));
    lblColumn[1]->setText(QStringLiteral("CH2"));
}

void TfmDvbtOutTarv::TabSet1Change(int index)
{
    if (index < 0)
        return;
    m_pair = std::uint8_t(TabSet1->tabData(index).toUInt());
    const int first = m_pair == 2 ? 3 : 1;
    lblColumn[0]->setText(QStringLiteral("CH%1").arg(first));
    lblColumn[1]->setText(QStringLiteral("CH%1").arg(first + 1));
    if (OwnerDevOnline && OwnerDevOnline())
        btnGetDvbt->click();
}

void TfmDvbtOutTarv::btnGetDvbtClick()
{
    if (!m_address.isSet())
        return;
    const QByteArray request = BuildDvbtOutReadRequest(m_card, m_pair);
    std::array<std::uint8_t, kReplyBufferSize> buffer{};
    std::copy(request.begin(), request.end(), buffer.begin());
    const int length = SendRequest(m_address.ip(), m_address.port(), buffer, int(request.size()), kTimeoutMs);
    if (length <= 0)
        return;
    const QByteArrayView reply(buffer.data(), length);
    if (const auto block = DecodeDvbtOutReadReply(reply, request))
        LoadBlock(*block);
}

void TfmDvbtOutTarv::btnSetDvbtClick()
{
    if (!m_address.isSet())
        return;
    TDvbtOutBlock block = TDvbtOutBlock::allOnes();
    ReadBlock(block);
    const QByteArray request = BuildDvbtOutWriteRequest(m_card, m_pair, block);
    std::array<std::uint8_t, kReplyBufferSize> buffer{};
    std::copy(request.begin(), request.end(), buffer.begin());
    SendRequest(m_address.ip(), m_address.port(), buffer, int(request.size()), kTimeoutMs);
}

void TfmDvbtOutTarv::LoadBlock(const TDvbtOutBlock &block)
{
    SelectChoice(cbbandwith, block.bandwidth);
    edtDAC_DSC->setText(QString::number(block.dacDsc));
    edtDAC_SNC->setText(QString::number(block.dacSnc));
    edtDAC_LAT->setText(QString::number(block.dacLat));
    for (int i = 0; i < 2; ++i) {
        SelectChoice(cbGuardIntervalCh[i], block.guardInterval[i]);
        SelectChoice(cbConstellationCh[i], block.constellation[i]);
        SelectChoice(cbConvRateCh[i], block.codeRate[i]);
        if (const auto row = GainRowForCode(m_outputGains, block.gainCode[i]))
            edtout_gain[i]->setText(TenthsText(row->tenths));
        chk_output_switch[i]->setChecked(block.outputOn[i] == 1);
        edtfrequency[i]->setText(UnitsText(block.frequencyKhz[i], kDvbtFrequencyScale));
    }
    if (const auto row = GainRowForCode(m_commonGains, block.commonGainCode))
        edtAllGain1->setText(TenthsText(row->tenths));
}

void TfmDvbtOutTarv::ReadBlock(TDvbtOutBlock &block)
{
    TDvbtOutBlock read = block;
    read.bandwidth = ChoiceValue(cbbandwith, 0xFFFFFFFF);
    read.dacDsc = WholeFromText(edtDAC_DSC->text());
    read.dacSnc = WholeFromText(edtDAC_SNC->text());
    read.dacLat = WholeFromText(edtDAC_LAT->text());
    std::array<GainRow, 2> gains;
    for (int i = 0; i < 2; ++i) {
        read.guardInterval[i] = ChoiceValue(cbGuardIntervalCh[i], 0xFFFFFFFF);
        read.constellation[i] = ChoiceValue(cbConstellationCh[i], 0xFFFFFFFF);
        read.codeRate[i] = ChoiceValue(cbConvRateCh[i], 0xFFFFFFFF);
        read.frequencyKhz[i] = UnitsFromText(edtfrequency[i]->text(), kDvbtFrequencyScale);
        gains[i] = SnapGainText(m_outputGains, edtout_gain[i]->text());
        read.gainCode[i] = gains[i].code;
        read.outputOn[i] = chk_output_switch[i]->isChecked() ? 1 : 0;
    }
    const GainRow common = SnapGainText(m_commonGains, edtAllGain1->text());
    read.commonGainCode = common.code;
    // Every text converted: the gain edits show the rows they were snapped to.
    for (int i = 0; i < 2; ++i)
        edtout_gain[i]->setText(TenthsText(gains[i].tenths));
    edtAllGain1->setText(TenthsText(common.tenths));
    block = read;
}

bool TfmDvbtOutTarv::ShowStatus(QByteArrayView entries)
{
    const auto status = DecodeDvbtOutStatus(entries);
    if (!status)
        return false;
    for (int i = 0; i < 2; ++i) {
        lblStatusFrequency[i]->setText(UnitsText((*status)[i].frequencyKhz, 3) + QStringLiteral("MHz"));
        shapeOverflow[i]->setBrushColor((*status)[i].overflow ? QColor(Qt::red) : kTarvLampOff);
        lblStatusRate[i]->setText(UnitsText((*status)[i].rateKbps, 3) + QStringLiteral("Mbps"));
    }
    return true;
}

} // namespace orvik
