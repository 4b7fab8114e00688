#include "panels/qam/qam_large_output_part.h"

#include "toolbox/transport/device_job_state.h"

#include "panels/core/qam_card_blocks.h"
#include "panels/core/qam_large_output_blocks.h"
#include "panels/qam/qam_collect.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/byte_order.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/device_job_state.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

QLabel *qamLargeLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

std::uint32_t qamLargeWord(const QByteArray &block, int offset)
{
    std::uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word = (word << 8) | std::uint8_t(block.at(offset + i));
    return word;
}

void qamLargePutWord(QByteArray &block, int offset, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        block[offset + i] = char(word >> (24 - 8 * i));
}

constexpr const char *kQamLargeGainNames[5] = {"edtout_gain1", "edtout_gain2", "edtout_gain3", "edtout_gain4",
                                               "edtAllGain"};
constexpr const char *kQamLargeGainCaptions[5] = {"Out Gain (Ch1)", "Out Gain (Ch2)", "Out Gain (Ch3)",
                                                  "Out Gain (Ch4)", "All Gain"};

} // namespace

TQamLargePartProfile QamLargePartProfile(int type)
{
    TQamLargePartProfile p;
    p.type = type;
    switch (type) {
    case 0x90:
        p.source = QamVariantSource::StatusWordSwapped;
        p.j83Variant = 4;
        p.mapsAnnexFrom = 4;
        p.annexListsOnGet = true;
        p.wideAnnexA = true;
        break;
    case 0x4C:
        p.source = QamVariantSource::None;
        p.readBack = false;
        break;
    case 0x4F:
        p.source = QamVariantSource::OutputMode;
        p.dvbcVariant = 0;
        p.j83Variant = -1;
        p.mapsAnnexFrom = 4;
        p.mapsAnnexAbove = true;
        p.annexListsOnGet = true;
        p.variantListsOnGet = false;
        p.wideAnnexA = true;
        p.wideAnnexAInLists = true;
        p.bilingualCaptions = true;
        p.gainCaptionAlone = true;
        p.numberedTitles = false;
        p.frequencyMode = true;
        break;
    default: // 0x4A
        p.bilingualCaptions = true;
        break;
    }
    return p;
}

TQamLargePartProfile QamV2PartProfile()
{
    TQamLargePartProfile p;
    p.type = 0x4F;
    p.source = QamVariantSource::StatusWord;
    p.dvbcVariant = 0;
    p.j83Variant = -1;
    p.mapsAnnexFrom = 4;
    p.mapsAnnexAbove = true;
    p.variantListsOnGet = false; // the Get reads the variant again first
    p.bilingualCaptions = true;
    p.numberedTitles = false;
    p.frequencyMode = true;
    p.v2 = true;
    return p;
}

std::optional<unsigned> QueryQamPartVariant(const QString &ip, int port, bool swapped)
{
    bool ok = false;
    const unsigned variant = QueryHardwareVariant(ip, port, &ok);
    if (!ok)
        return std::nullopt;
    return swapped ? unsigned(ByteSwap16(std::uint16_t(variant))) : variant;
}

TQamLargeOutputPart::TQamLargeOutputPart(QWidget *parent, const TQamLargePartProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
{
}

void TQamLargeOutputPart::InitPart(int card, int part, TAddressGetters address)
{
    m_address = address;
    const bool hasAnnex = m_profile.source != QamVariantSource::None;

    // Top row: the settings the four channels share. The annex pair stands where the roll-off pair
    // is: one or the other is shown. The second design shows only the centre frequency here; the
    // rest carries values from Get to Set unseen.
    const bool v2 = m_profile.v2;
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    const auto unseen = [v2](QWidget *w) {
        if (v2)
            w->setVisible(false);
        return w;
    };
    if (hasAnnex) {
        lblItu_t_j_83_ = qamLargeLabel(top, "lblItu_t_j_83_", QStringLiteral("J.83"));
        cbItu_t_j_83_ = MakeNamed<QComboBox>(top, "cbItu_t_j_83_");
        topRow->addWidget(lblItu_t_j_83_);
        topRow->addWidget(cbItu_t_j_83_);
    }
    lblsrrc = qamLargeLabel(top, "lblsrrc", QStringLiteral("Roll off"));
    cbsrrc = MakeNamed<QComboBox>(top, "cbsrrc");
    topRow->addWidget(lblsrrc);
    topRow->addWidget(cbsrrc);
    auto *lblCons = qamLargeLabel(top, "lblCons", QStringLiteral("Constellation"));
    cbCons = MakeNamed<QComboBox>(top, "cbCons");
    topRow->addWidget(unseen(lblCons));
    topRow->addWidget(unseen(cbCons));
    topRow->addWidget(unseen(qamLargeLabel(top, "lblsymbol_rate", Text(TextId::SymbolRate))));
    edtsymbol_rate = MakeNamed<QLineEdit>(top, "edtsymbol_rate");
    topRow->addWidget(unseen(edtsymbol_rate));
    topRow->addWidget(unseen(qamLargeLabel(top, "Label4", QStringLiteral("Msps"))));
    auto *lblBandwidth = qamLargeLabel(top, "lblbandwith", QStringLiteral("Bandwith"));
    cbbandwith = MakeNamed<QComboBox>(top, "cbbandwith");
    topRow->addWidget(unseen(lblBandwidth));
    topRow->addWidget(unseen(cbbandwith));
    auto *lblFrequency = qamLargeLabel(top, "lblfrequency", v2 ? QStringLiteral("Center Freq") : QStringLiteral("Start Freq"));
    edtfrequency = MakeNamed<QLineEdit>(top, "edtfrequency");
    topRow->addWidget(lblFrequency);
    topRow->addWidget(edtfrequency);
    topRow->addWidget(qamLargeLabel(top, "Label2", QStringLiteral("MHz")));
    if (m_profile.frequencyMode) {
        topRow->addWidget(unseen(qamLargeLabel(top, "lblFreq_mode", QStringLiteral("Freq Mode"))));
        topRow->addWidget(unseen(MakeNamed<QComboBox>(top, "cbFreq_mode")));
    }
    topRow->addStretch();

    // The channel grid: a column per channel, rows of status, then the gain edits (and, in the
    // second design, the output frequencies).
    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("PnlInStatus"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    QLabel *lblFrequencyTitle = v2 ? nullptr : qamLargeLabel(grid, "lblFrequencyTitle", QStringLiteral("Frequency"));
    auto *lblOverflow = qamLargeLabel(grid, "lblOverflow", QStringLiteral("Overflow"));
    auto *lblRate = qamLargeLabel(grid, "lblValid_stream_rate", QStringLiteral("Effective bit rate"));
    auto *lblGain = qamLargeLabel(grid, "Label3", QStringLiteral("Out gain (-2db ~ +2db)"));
    if (lblFrequencyTitle)
        cells->addWidget(lblFrequencyTitle, 1, 0);
    cells->addWidget(lblOverflow, 2, 0);
    cells->addWidget(lblRate, 3, 0);
    cells->addWidget(lblGain, 4, 0);
    if (v2)
        cells->addWidget(qamLargeLabel(grid, "lblOut_freq", Text(TextId::FrequencyMHz)), 5, 0);
    for (int j = 0; j < 4; ++j) {
        const auto c = std::size_t(j);
        const QByteArray title = "lblCh" + QByteArray::number(j + 1) + "Title";
        const QByteArray check = "chk_output_switch_" + QByteArray::number(j + 1);
        const QString caption = m_profile.numberedTitles ? QStringLiteral("CH%1").arg(4 * (part - 1) + j + 1)
                                                         : QStringLiteral("Ch%1").arg(j + 1);
        auto *head = new QHBoxLayout;
        head->addWidget(qamLargeLabel(grid, title.constData(), caption));
        head->addWidget(MakeNamed<QCheckBox>(grid, check.constData()));
        head->addStretch();
        cells->addLayout(head, 0, j + 1);
        if (!v2) {
            m_frequency[c] = qamLargeLabel(grid, "lblFrequency", QStringLiteral("0"));
            cells->addWidget(m_frequency[c], 1, j + 1);
        }
        m_overflow[c] = MakeNamed<TYesNoShape>(grid, "shpOverflow");
        m_rate[c] = qamLargeLabel(grid, "lblRate", QStringLiteral("0"));
        m_gains[c] = MakeNamed<QLineEdit>(grid, kQamLargeGainNames[j]);
        cells->addWidget(m_overflow[c], 2, j + 1, Qt::AlignLeft);
        cells->addWidget(m_rate[c], 3, j + 1);
        cells->addWidget(m_gains[c], 4, j + 1);
        if (v2) {
            const QByteArray outFrequency = "edtOut_freq" + QByteArray::number(j + 1);
            cells->addWidget(MakeNamed<QLineEdit>(grid, outFrequency.constData()), 5, j + 1);
        }
    }
    auto *lblAllGain = qamLargeLabel(grid, "Label1", QStringLiteral("All Gain"));
    m_gains[4] = MakeNamed<QLineEdit>(grid, "edtAllGain");
    cells->addWidget(lblAllGain, 4, 5);
    cells->addWidget(m_gains[4], 4, 6);
    cells->addWidget(qamLargeLabel(grid, "Label5", QStringLiteral("(-16.0db ~ +6.0db)")), 4, 7);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    page->addWidget(top);
    page->addWidget(grid);

    const TBlockLayout &layout = v2 ? panels::kQamV2OutputLayout
                                 : m_profile.frequencyMode ? panels::kQamLargeOutputLayout4F
                                                           : panels::kQamLargeOutputLayout;
    TBlockRequests requests = v2 ? panels::QamV2OutputRequests(card, part)
                                 : panels::QamOutputPartRequests(m_profile.type, card, part);
    requests.reReadAfterSet = m_profile.readBack;
    m_binding = new TBlockBinding(this, layout, requests, m_address);
    // The page holds several parts of one layout: a row names which.
    m_binding->setPartName(QStringLiteral("%1 %2").arg(QString::fromUtf8(layout.name)).arg(part));
    m_binding->binder().Bind();
    m_binding->afterShow = [this](const QByteArray &block) { afterShow(block); };
    // The lists start as DVB-C: five constellations, 6 and 8 MHz.
    fillConstellations(panels::kQamConstellations);
    fillBandwidths(panels::kQamBandwidths);
    // The variant (or output mode) picks the lists a Get shows the block through and the roll-off a
    // Set maps the annex to: a value of the unit it was read from.
    if (hasAnnex)
        m_variantRead = new TKeptItem(this,
                                      m_profile.source == QamVariantSource::OutputMode ? QStringLiteral("output mode")
                                                                                       : QStringLiteral("hardware variant"),
                                      [this] {
                                          m_variant = 0;
                                          showStartLists();
                                      });

    if (hasAnnex) {
        FillStringsTable(cbItu_t_j_83_, panels::kQamAnnexes);
        showStartLists();
        // Only the operator's picks run the handlers; lists loaded from code do not.
        connect(cbItu_t_j_83_, &QComboBox::activated, this, [this] { annexChanged(AnnexBy::Operator); });
        connect(cbCons, &QComboBox::activated, this, [this] { constellationChanged(); });
    }

    if (m_profile.bilingualCaptions) {
        lblBandwidth->setText(Text(TextId::Bandwidth));
        lblCons->setText(Text(TextId::Constellation));
        if (!v2)
            lblFrequency->setText(Text(TextId::StartFrequency));
        lblsrrc->setText(Text(TextId::RollOffFactor));
        lblGain->setText(m_profile.gainCaptionAlone ? Text(TextId::OutGain)
                         : v2 ? Text(TextId::OutGain) + QStringLiteral("(-2db ~ +2db)")
                              : Text(TextId::OutGain).trimmed() + QStringLiteral("(-2db ~ +2db)   "));
        if (lblFrequencyTitle)
            lblFrequencyTitle->setText(Text(TextId::Frequency));
        lblOverflow->setText(Text(TextId::Overflow));
        lblRate->setText(Text(TextId::EffectiveBitrate));
        lblAllGain->setText(Text(TextId::AllGain));
    }
}

// The lists follow the variant, mode and annex. A refill a read causes keeps the value read or picked
// where its new rows carry it (else shows no row and notes it); the annex the operator picks selects
// each new list's first row, as the value read was one of the other annex's rows.
void TQamLargeOutputPart::fillConstellations(std::span<const TTextValue> rows, AnnexBy by)
{
    if (by == AnnexBy::Operator)
        RefillFirstRow(cbCons, rows);
    else
        RefillKeepingValue(cbCons, rows);
}

void TQamLargeOutputPart::fillBandwidths(std::span<const TTextValue> rows, AnnexBy by)
{
    if (by == AnnexBy::Operator)
        RefillFirstRow(cbbandwith, rows);
    else
        RefillKeepingValue(cbbandwith, rows);
}

void TQamLargeOutputPart::showStartLists()
{
    fillConstellations(panels::kQamConstellations);
    fillBandwidths(panels::kQamBandwidths);
    for (QComboBox *list : {cbCons, cbbandwith}) {
        const QSignalBlocker quiet(list);
        list->setCurrentIndex(0);
    }
    if (!cbItu_t_j_83_)
        return;
    {
        const QSignalBlocker quiet(cbItu_t_j_83_);
        cbItu_t_j_83_->setCurrentIndex(0);
    }
    showAnnexPair(false);
    // The second design's roll-off stays hidden until a list rule shows it for variant 0.
    if (m_profile.v2) {
        lblsrrc->setVisible(false);
        cbsrrc->setVisible(false);
    }
}

bool TQamLargeOutputPart::variantKnown() const
{
    return !m_variantRead || m_variantRead->IsFilledFor(boundUnit());
}

TUnitPart TQamLargeOutputPart::boundUnit() const
{
    return m_address.isSet() ? TUnitPart{m_address.ip(), m_address.port(), {}} : TUnitPart{};
}

void TQamLargeOutputPart::showAnnexPair(bool annex)
{
    if (!cbItu_t_j_83_)
        return;
    // The second design never leaves the annex on screen: in its J.83 lists neither pair is seen.
    lblItu_t_j_83_->setVisible(annex && !m_profile.v2);
    cbItu_t_j_83_->setVisible(annex && !m_profile.v2);
    lblsrrc->setVisible(!annex);
    cbsrrc->setVisible(!annex);
}

bool TQamLargeOutputPart::showsAnnex() const
{
    return m_profile.j83Variant < 0 ? m_variant != unsigned(m_profile.dvbcVariant)
                                    : m_variant == unsigned(m_profile.j83Variant);
}

bool TQamLargeOutputPart::mapsAnnex() const
{
    if (m_profile.source == QamVariantSource::None)
        return false;
    const unsigned from = unsigned(m_profile.mapsAnnexFrom);
    return m_profile.mapsAnnexAbove ? m_variant >= from : m_variant == from;
}

void TQamLargeOutputPart::TakeVariant(unsigned value)
{
    if (m_profile.source == QamVariantSource::None || !m_variantRead)
        return;
    const bool known = m_variantRead->IsFilledFor(boundUnit());
    m_variantRead->Filled(boundUnit());
    const bool mode = m_profile.source == QamVariantSource::OutputMode;
    if (!mode && known && value == m_variant)
        return;
    m_variant = mode ? value & 0xFFFF : value;
    // Lists applied over a block read keep what it shows (or what the operator typed since): the
    // symbol rate a list rule writes gives way to it as it does on a Get.
    const bool shown = m_binding->writable();
    const QString rate = edtsymbol_rate->text();
    ApplyVariantLists();
    if (shown)
        edtsymbol_rate->setText(rate);
}

void TQamLargeOutputPart::ApplyVariantLists()
{
    if (m_profile.source == QamVariantSource::None)
        return;
    if (m_variant == unsigned(m_profile.dvbcVariant)) {
        fillConstellations(panels::kQamConstellations);
        fillBandwidths(panels::kQamBandwidths);
        showAnnexPair(false);
        return;
    }
    if (!showsAnnex())
        return;
    showAnnexPair(true);
    switch (SelectedObject(cbsrrc, -1)) {
    case panels::kQamRollOff012:
        fillConstellations(panels::kQamJ83bConstellations);
        fillBandwidths(panels::kQamBandwidths6);
        edtsymbol_rate->setText(QStringLiteral("5.361"));
        break;
    case panels::kQamRollOff013:
        fillConstellations(panels::kQamJ83cConstellations);
        fillBandwidths(panels::kQamBandwidths6);
        break;
    case panels::kQamRollOff015:
        fillConstellations(panels::kQamConstellations);
        if (m_profile.v2)
            fillBandwidths(panels::kQamBandwidths86);
        else if (m_profile.wideAnnexAInLists)
            fillBandwidths(panels::kQamBandwidths876);
        else
            fillBandwidths(panels::kQamBandwidths8);
        break;
    case panels::kQamRollOff018:
        fillConstellations(panels::kQamJ83bConstellations);
        fillBandwidths(panels::kQamBandwidths6);
        edtsymbol_rate->setText(QStringLiteral("5.057"));
        break;
    default:
        break;
    }
}

void TQamLargeOutputPart::annexChanged(AnnexBy by)
{
    switch (SelectedObject(cbItu_t_j_83_, -1)) {
    case panels::kQamAnnexA:
        fillConstellations(panels::kQamConstellations, by);
        if (m_profile.wideAnnexA)
            fillBandwidths(panels::kQamBandwidths876, by);
        else
            fillBandwidths(panels::kQamBandwidths8, by);
        break;
    case panels::kQamAnnexC:
        fillConstellations(panels::kQamJ83cConstellations, by);
        fillBandwidths(panels::kQamBandwidths6, by);
        break;
    case panels::kQamAnnexB:
        fillConstellations(panels::kQamJ83bConstellations, by);
        fillBandwidths(panels::kQamBandwidths6, by);
        break;
    default:
        break;
    }
}

void TQamLargeOutputPart::constellationChanged()
{
    if (!mapsAnnex() || SelectedObject(cbItu_t_j_83_, -1) != panels::kQamAnnexB)
        return;
    const QString rate = QString::fromLatin1(panels::QamJ83bSymbolRate(int(SelectedObject(cbCons, -1))));
    if (!rate.isEmpty())
        edtsymbol_rate->setText(rate);
}

BlockExchangeResult TQamLargeOutputPart::Get()
{
    return TakeRead(Reader()());
}

std::function<TQamPartRead()> TQamLargeOutputPart::Reader() const
{
    if (!m_address.isSet())
        return [] { return TQamPartRead{}; };
    return [ip = m_address.ip(), port = m_address.port(), requests = m_binding->requests(),
            size = m_binding->layout().size, v2 = m_profile.v2] {
        TQamPartRead read;
        read.block = QByteArray(size, '\0');
        read.result = ReadDeviceBlock(ip, port, requests, read.block);
        // The second design reads the variant again after every block that came.
        if (read.result == BlockExchangeResult::Ok && v2)
            read.variant = QueryQamPartVariant(ip, port, false);
        return read;
    };
}

BlockExchangeResult TQamLargeOutputPart::TakeRead(const TQamPartRead &read)
{
    m_readVariant = read.variant;
    const BlockExchangeResult result = m_binding->TakeRead(read.result, read.block);
    m_readVariant.reset();
    return result;
}

void TQamLargeOutputPart::afterShow(const QByteArray &block)
{
    // The binder has selected the roll-off; the lists follow it (and the annex), then the
    // constellation and bandwidth are selected again in the lists as they now stand, and the
    // symbol rate a list rule wrote gives way to the device's.
    // The not-read state (a binding forgotten): the gain edits show no value either.
    const bool read = m_binding->writable();
    if (m_profile.v2) {
        // Every Get reads the variant again (Reader); an unanswered read keeps the last one read from
        // this unit.
        if (read && m_readVariant) {
            m_variant = *m_readVariant;
            m_variantRead->Filled(boundUnit());
        }
        ApplyVariantLists();
    } else if (m_profile.variantListsOnGet) {
        ApplyVariantLists();
    }
    if (cbItu_t_j_83_) {
        // A roll-off of no annex shows no annex (never the one shown before): the Set then maps
        // nothing and the roll-off goes back as read.
        SelectByObject(cbItu_t_j_83_, panels::QamAnnexOfRollOff(std::int32_t(qamLargeWord(block, 16))));
        if (m_profile.annexListsOnGet)
            annexChanged(AnnexBy::Read);
    }
    // The binder selects by the rows the variant's lists hold now (J.83 B 64QAM is 5).
    m_binding->binder().Show(block);
    // A gain code that is no row of its table has no text: the edit is left empty (the text it held
    // before is no value of this block) and says so, and a Set that finds it still empty sends the
    // code back as read. Not read, the edits are empty.
    for (std::size_t g = 0; g < m_gains.size(); ++g) {
        const std::uint32_t code = qamLargeWord(block, gainOffset(g));
        const auto row = GainRowForCode(g < 4 ? m_channelGains : m_allGains, code);
        m_gains[g]->setText(read && row ? GainText(*row) : QString());
        m_gains[g]->setPlaceholderText(read && !row ? QStringLiteral("as read (code %1)").arg(code) : QString());
    }
}

int TQamLargeOutputPart::gainOffset(std::size_t gain)
{
    return gain < 4 ? panels::kQamChannelGainOffsets[gain] : panels::kQamAllGainOffset;
}

void TQamLargeOutputPart::MapAnnexToRollOff()
{
    if (!mapsAnnex() || !cbItu_t_j_83_)
        return;
    const int rollOff = panels::QamRollOffOfAnnex(int(SelectedObject(cbItu_t_j_83_, -1)), int(SelectedObject(cbCons, -1)));
    if (rollOff >= 0)
        SelectByObject(cbsrrc, rollOff);
}

TQamLargePartSet TQamLargeOutputPart::Collect() const
{
    // After a failed Get, "read the device first", not a dozen empty rows; the lists and the annex
    // mapping need the bound unit's own variant too.
    if (m_variantRead)
        RequireFilled(std::vector<TKeptWrite>{m_binding->KeptWrite(), {m_variantRead, boundUnit()}}, this,
                      QString::fromUtf8(m_binding->layout().name));
    else
        m_binding->RequireFilled();
    TQamLargePartSet set;
    set.block = QamCollectNamed(m_binding->binder(), SetStartBlock(m_binding->layout(), m_binding->kept()),
                                 m_binding->readBlock());
    const QByteArray read = m_binding->readBlock();
    for (std::size_t g = 0; g < m_gains.size(); ++g) {
        const GainTable &table = g < 4 ? m_channelGains : m_allGains;
        // A code read that has no text goes back as read while its edit stays empty.
        if (m_gains[g]->text().isEmpty() && !read.isEmpty()
            && !GainRowForCode(table, qamLargeWord(read, gainOffset(g)))) {
            qamLargePutWord(set.block, gainOffset(g), qamLargeWord(read, gainOffset(g)));
            continue;
        }
        GainRow row;
        try {
            row = SnapGainText(table, m_gains[g]->text());
        } catch (const ConversionError &error) {
            m_gains[g]->setFocus();
            throw ConversionError(
                QStringLiteral("%1: %2").arg(QString::fromLatin1(kQamLargeGainCaptions[g]), error.message()));
        }
        qamLargePutWord(set.block, gainOffset(g), row.code);
        set.gainTexts[g] = GainText(row);
    }
    return set;
}

void TQamLargeOutputPart::ShowGainTexts(const TQamLargePartSet &set)
{
    for (std::size_t g = 0; g < m_gains.size(); ++g)
        if (!set.gainTexts[g].isNull())
            m_gains[g]->setText(set.gainTexts[g]);
}

std::function<bool()> TQamLargeOutputPart::Sender(const QByteArray &block,
                                                  std::shared_ptr<std::optional<TQamPartRead>> back) const
{
    std::function<TQamPartRead()> readBack;
    if (m_profile.readBack)
        readBack = Reader();
    return [ip = m_address.ip(), port = m_address.port(), requests = m_binding->requests(), block,
            back = std::move(back), readBack = std::move(readBack)] {
        if (!panels::SendQamPartBlock(ip, port, requests, block))
            return false;
        // The unit echoed the block; the part shows what the unit holds only as it reads it back. A
        // read-back the operator's Cancel cut short tells nothing of the unit: the block that went
        // stays what the part keeps.
        if (readBack) {
            TQamPartRead read = readBack();
            const TDeviceJobState *job = ThreadDeviceJob();
            if (!job || !job->Cancelled())
                *back = std::move(read);
        }
        return true;
    };
}

void TQamLargeOutputPart::TakeWritten(const QByteArray &block, const std::optional<TQamPartRead> &back)
{
    m_binding->setKept(block);
    if (!back)
        return;
    const BlockExchangeResult result = TakeRead(*back);
    if (result != BlockExchangeResult::Ok && result != BlockExchangeResult::NotSent)
        m_binding->Forget();
}

void TQamLargeOutputPart::ShowStatus(int channel, std::span<const std::uint8_t> record)
{
    const auto frequency = panels::QamRecordValue(record, 0, panels::kQamOutputStatusLayout, "lblFrequency");
    const auto overflow = panels::QamRecordValue(record, 0, panels::kQamOutputStatusLayout, "shpOverflow");
    const auto rate = panels::QamRecordValue(record, 0, panels::kQamOutputStatusLayout, "lblRate");
    if (!frequency || !overflow || !rate || channel < 0 || channel > 3)
        return;
    const auto c = std::size_t(channel);
    if (m_frequency[c])
        m_frequency[c]->setText(UnitsToDecimal(*frequency, 3) + QStringLiteral("MHz"));
    m_overflow[c]->setLamp(*overflow ? LampColour::Red : LampColour::Silver);
    m_rate[c]->setText(UnitsToDecimal(*rate, 3) + QStringLiteral("Mbps"));
}

} // namespace orvik
