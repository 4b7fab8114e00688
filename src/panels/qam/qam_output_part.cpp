/*
 * Builds the controls of one small output part and moves its settings between them and the device
 * through a block binding. InitPart creates the controls under fixed object names, makes the
 * binding over them and has to run before the part is used. Settings come in through the binding,
 * by Get here or by the page's own job, and go out through Collect, which only builds the block
 * and leaves the sending to the page. ShowStatus is a path of its own: it changes the live labels
 * and lamps and leaves the settings alone.
 */
#include "panels/qam/qam_output_part.h"

#include "panels/core/qam_card_blocks.h"
#include "panels/qam/qam_collect.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::kQamOutputLayout;
using panels::kQamOutputLayout52;
using panels::kQamOutputStatusLayout;
using panels::QamOutputPartRequests;
using panels::QamRecordValue;

namespace {

// The parent owns the label, so callers that need it just for the layout can drop the pointer.
QLabel *qamPartLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

// Only stores the profile. Until InitPart has run there is no binding and there are no status
// controls, so Collect and ShowStatus must not be called yet.
TQamOutputPart::TQamOutputPart(QWidget *parent, const TQamOutputPartProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
{
    setObjectName(QStringLiteral("fmChannel_cfg_frame_InOne_Part"));
}

// Meant to run once per part: every call creates a full set of controls, a page layout and a
// binding, and removes nothing made before.
void TQamOutputPart::InitPart(int card, int part, TAddressGetters address)
{
    m_address = address;
    // The layout must match the controls created below: the same flag that picks the 52-byte block
    // leaves out the all-channel gain box.
    const TBlockLayout &layout = m_profile.block52 ? kQamOutputLayout52 : kQamOutputLayout;

    // Top row: the settings the four channels share.
    auto *top = new QWidget(this);
    top->setObjectName(QStringLiteral("Panel2"));
    auto *topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    // The caption labels are held in variables because the bilingual set-up at the end may replace
    // their texts.
    auto *lblCons = qamPartLabel(top, "lblCons", QStringLiteral("Constellation"));
    auto *lblSymbolRate = qamPartLabel(top, "lblsymbol_rate", Text(TextId::SymbolRate));
    auto *lblBandwidth = qamPartLabel(top, "lblbandwith", QStringLiteral("Bandwith"));
    auto *lblFrequency = qamPartLabel(top, "lblfrequency", QStringLiteral("Start Freq"));
    auto *lblRollOff = qamPartLabel(top, "lblsrrc", m_profile.block52 ? Text(TextId::RollOffFactor)
                                                                      : QStringLiteral("Roll off"));
    topRow->addWidget(lblCons);
    topRow->addWidget(MakeNamed<QComboBox>(top, "cbCons"));
    topRow->addWidget(lblSymbolRate);
    topRow->addWidget(MakeNamed<QLineEdit>(top, "edtsymbol_rate"));
    topRow->addWidget(qamPartLabel(top, "Label4", m_profile.block52 ? QStringLiteral("Mbps") : QStringLiteral("Msps")));
    topRow->addWidget(lblBandwidth);
    topRow->addWidget(MakeNamed<QComboBox>(top, "cbbandwith"));
    topRow->addWidget(lblFrequency);
    topRow->addWidget(MakeNamed<QLineEdit>(top, "edtfrequency"));
    topRow->addWidget(qamPartLabel(top, "Label2", QStringLiteral("MHz")));
    topRow->addWidget(lblRollOff);
    topRow->addWidget(MakeNamed<QComboBox>(top, "cbsrrc"));
    topRow->addStretch();

    // The channel grid: a column per channel, rows of status, then the gains.
    auto *grid = new QWidget(this);
    grid->setObjectName(QStringLiteral("PnlInStatus"));
    auto *cells = new QGridLayout(grid);
    cells->setContentsMargins(0, 0, 0, 0);
    auto *lblFrequencyTitle = qamPartLabel(grid, "lblFrequencyTitle", QStringLiteral("Frequency"));
    auto *lblOverflow = qamPartLabel(grid, "lblOverflow", QStringLiteral("Overflow"));
    auto *lblRate = qamPartLabel(grid, "lblValid_stream_rate", QStringLiteral("Effective bit rate"));
    auto *lblGain = qamPartLabel(grid, "Label3", QStringLiteral("Out gain(dB)"));
    cells->addWidget(lblFrequencyTitle, 1, 0);
    cells->addWidget(lblOverflow, 2, 0);
    cells->addWidget(lblRate, 3, 0);
    cells->addWidget(lblGain, 4, 0);
    for (int j = 0; j < 4; ++j) {
        // The strings live in local variables because MakeNamed and the label helper get bare
        // pointers into them. For j = 0 the names are lblCh1Title, chk_output_switch_1 and
        // cbout_gain1.
        const QByteArray title = "lblCh" + QByteArray::number(j + 1) + "Title";
        const QByteArray check = "chk_output_switch_" + QByteArray::number(j + 1);
        const QByteArray gain = "cbout_gain" + QByteArray::number(j + 1);
        auto *head = new QHBoxLayout;
        head->addWidget(qamPartLabel(grid, title.constData(), QStringLiteral("Ch%1").arg(j + 1)));
        head->addWidget(MakeNamed<QCheckBox>(grid, check.constData()));
        head->addStretch();
        // Column 0 holds the row titles, so channel j stands in column j + 1.
        cells->addLayout(head, 0, j + 1);
        // The four frequency labels share one object name, and so do the lamps and the rate
        // labels, so a search by name cannot tell the channels apart; the arrays indexed by
        // channel do that.
        m_frequency[std::size_t(j)] = qamPartLabel(grid, "lblFrequency", QStringLiteral("0"));
        m_overflow[std::size_t(j)] = MakeNamed<TYesNoShape>(grid, "shpOverflow");
        m_rate[std::size_t(j)] = qamPartLabel(grid, "lblRate", QStringLiteral("0"));
        cells->addWidget(m_frequency[std::size_t(j)], 1, j + 1);
        cells->addWidget(m_overflow[std::size_t(j)], 2, j + 1, Qt::AlignLeft);
        cells->addWidget(m_rate[std::size_t(j)], 3, j + 1);
        cells->addWidget(MakeNamed<QComboBox>(grid, gain.constData()), 4, j + 1);
    }
    // Stays null with the 52-byte block, which is why the caption step below tests it.
    QLabel *lblAllGain = nullptr;
    if (!m_profile.block52) {
        lblAllGain = qamPartLabel(grid, "Label1", QStringLiteral("All Gain"));
        cells->addWidget(lblAllGain, 4, 5);
        cells->addWidget(MakeNamed<QComboBox>(grid, "cbAllGain"), 4, 6);
    }

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    page->addWidget(top);
    page->addWidget(grid);

    // Made only now, when the controls it works on exist under their names. Type, card and part
    // are fixed in its requests from here on.
    m_binding = new TBlockBinding(this, layout, QamOutputPartRequests(m_profile.type, card, part), m_address);
    m_binding->binder().Bind();
    // No gain row is selected until a Get: a Set before then sends all ones for the gains.
    for (const char *gain : {"cbout_gain1", "cbout_gain2", "cbout_gain3", "cbout_gain4", "cbAllGain"})
        if (auto *combo = findChild<QComboBox *>(QLatin1String(gain)))
            ShowNoRow(combo);

    // Changes the visible texts only. The object names stay as they are, so lookups by name work
    // the same in either language.
    if (m_profile.bilingualCaptions) {
        lblBandwidth->setText(Text(TextId::Bandwidth));
        lblCons->setText(Text(TextId::Constellation));
        lblFrequency->setText(Text(TextId::StartFrequency));
        lblRollOff->setText(Text(TextId::RollOffFactor));
        if (lblAllGain)
            lblAllGain->setText(Text(TextId::AllGain));
        lblGain->setText(Text(TextId::OutGain));
        lblFrequencyTitle->setText(Text(TextId::Frequency));
        lblOverflow->setText(Text(TextId::Overflow));
        lblRate->setText(Text(TextId::EffectiveBitrate));
    }
}

// Before InitPart there is nothing to read with, and the answer is NotSent instead of a crash. The
// page's Get does not come through here: it takes the requests from binding() and runs them in its
// own job.
BlockExchangeResult TQamOutputPart::Get()
{
    return m_binding ? m_binding->Get() : BlockExchangeResult::NotSent;
}

QByteArray TQamOutputPart::Collect() const
{
    m_binding->RequireFilled(); // after a failed Get: "read the device first", not a dozen empty rows
    // The controls are collected over a start block made from the layout and the kept block. The
    // kept block itself is not changed here; the page replaces it through setKept after the write.
    return QamCollectNamed(m_binding->binder(), SetStartBlock(m_binding->layout(), m_binding->kept()),
                           m_binding->readBlock());
}

// Expects the bytes of a single channel's record, already cut out of the reply by the page, which
// is why the fields are looked up in record 0.
void TQamOutputPart::ShowStatus(int channel, std::span<const std::uint8_t> record)
{
    const auto frequency = QamRecordValue(record, 0, kQamOutputStatusLayout, "lblFrequency");
    const auto overflow = QamRecordValue(record, 0, kQamOutputStatusLayout, "shpOverflow");
    const auto rate = QamRecordValue(record, 0, kQamOutputStatusLayout, "lblRate");
    // All three values and the channel are checked before the first control changes, so a channel
    // does not show a mix of new and old values.
    if (!frequency || !overflow || !rate || channel < 0 || channel > 3)
        return;
    const auto c = std::size_t(channel);
    // The values come in thousandths: 474125 is shown as 474.125MHz, and the rate is treated the
    // same way.
    m_frequency[c]->setText(UnitsToDecimal(*frequency, 3) + QStringLiteral("MHz"));
    // Any value other than zero lights the lamp red.
    m_overflow[c]->setLamp(*overflow ? LampColour::Red : LampColour::Silver);
    m_rate[c]->setText(UnitsToDecimal(*rate, 3) + QStringLiteral("Mbps"));
}

} // namespace orvik
