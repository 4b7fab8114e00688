/*
 * Edits the settings of two DVB-T outputs with two channels each, and shows their running status
 * beside them. The settings travel as one record through m_binding; two hooks on it translate the
 * gains, which the record holds as table codes and the edits show as text. SetCard supplies the
 * address and the card's requests, and SetupDvbtTab has to run before the first Get or Set,
 * because it binds the controls and loads the gain tables. The status takes a path of its own:
 * RefreshStatus queries it off the GUI thread, and ShowDvbtOutputStatus writes it to labels and
 * lamps.
 */
#include "panels/d4f/d4f_dvbt_tab.h"

#include "editors/core/frames_bytes.h"
#include "editors/core/frames_dvbt_out.h"
#include "editors/core/frames_tuner_units.h"
#include "panels/core/d4f_blocks.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/texts/language.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace orvik {

using panels::kD4FDvbtAllGainOffsets;
using panels::kD4FDvbtGainOffsets;

namespace {

// Records of the output status reply that the two outputs show: output 1 records 0 and 1, output
// 2 records 4 and 5.
constexpr std::array<int, 2> kD4FDvbtStatusRecords{0, 4};

QLabel *d4fDvbtLabel(QWidget *parent, const QString &name, const QString &text)
{
    return Named(new QLabel(text, parent), name);
}

} // namespace

TD4FDvbtTab::TD4FDvbtTab(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmD4FDvbt"));
    auto *page = new QVBoxLayout(this);
    auto *common = new QGridLayout;
    page->addLayout(common);
    // Each row sets exactly one of combo and edit and leaves the other null; the loop stores the
    // new control in the member through that pointer. A row without a caption id keeps its fixed
    // text in every language.
    const struct {
        const char *label;
        const char *control;
        QComboBox **combo;
        QLineEdit **edit;
        std::optional<TextId> caption;
        const char *text;
    } rows[] = {
        {"lblGuardInterval", "cbGuardInterval", &cbGuardInterval, nullptr, TextId::GuardInterval, "GuardInterval"},
        {"lblConstellation", "cbConstellation", &cbConstellation, nullptr, TextId::Constellation, "Constellation"},
        {"lblbandwith", "cbbandwith", &cbbandwith, nullptr, std::nullopt, "Bandwith"},
        {"lblTransMode", "cbTransMode", &cbTransMode, nullptr, TextId::TransportMode, "Transport mode"},
        {"lblConvRate", "cbConvRate", &cbConvRate, nullptr, TextId::ConvolutionalCodes, "Convolutional Codes"},
        {"lblDAC_DSC", "edtDAC_DSC", nullptr, &edtDAC_DSC, std::nullopt, "DAC_DSC"},
        {"lblDAC_SNC", "edtDAC_SNC", nullptr, &edtDAC_SNC, std::nullopt, "DAC_SNC"},
        {"lblDAC_LAT", "edtDAC_LAT", nullptr, &edtDAC_LAT, std::nullopt, "DAC_LAT"},
    };
    int at = 0;
    for (const auto &row : rows) {
        QLabel *label = d4fDvbtLabel(this, QLatin1String(row.label), QLatin1String(row.text));
        // The label and its text id are noted here, and the translated text is put in by
        // SetupDvbtTab.
        if (row.caption)
            m_captions.emplace_back(label, *row.caption);
        QWidget *control = nullptr;
        if (row.combo)
            control = *row.combo = MakeNamed<QComboBox>(this, QLatin1String(row.control));
        else
            control = *row.edit = MakeNamed<QLineEdit>(this, QLatin1String(row.control));
        // Four pairs of label and control share a grid row. The sixth entry has at = 5, so it goes
        // to row 1, with its label in column 2 and its control in column 3.
        common->addWidget(label, at / 4, (at % 4) * 2);
        common->addWidget(control, at / 4, (at % 4) * 2 + 1);
        ++at;
    }
    auto *outputs = new QHBoxLayout;
    page->addLayout(outputs);
    for (int output = 0; output < 2; ++output) {
        gbOut[std::size_t(output)] = Named(new QGroupBox(QStringLiteral("Out%1").arg(output + 1), this),
                                           QStringLiteral("gbOut%1").arg(output + 1));
        buildOutput(output, gbOut[std::size_t(output)]);
        outputs->addWidget(gbOut[std::size_t(output)]);
    }
    auto *buttons = new QHBoxLayout;
    page->addLayout(buttons);
    page->addStretch();
    btnGetDvbt = Named(new QPushButton(QStringLiteral("Get"), this), "btnGetDvbt");
    btnSetDvbt = Named(new QPushButton(QStringLiteral("Set"), this), "btnSetDvbt");
    buttons->addStretch();
    buttons->addWidget(btnGetDvbt);
    buttons->addWidget(btnSetDvbt);
    DeclareControl(btnGetDvbt, DeviceButtonRole::Reads);
    DeclareControl(btnSetDvbt, DeviceButtonRole::Writes);
    connect(btnGetDvbt, &QPushButton::clicked, this, &TD4FDvbtTab::btnGetDvbtClick);
    connect(btnSetDvbt, &QPushButton::clicked, this, &TD4FDvbtTab::btnSetDvbtClick);

    // Made last, when all the controls it serves exist. The address is still empty and the
    // requests are provisional; SetCard sets both.
    m_binding = new TBlockBinding(this, panels::kD4FDvbtLayout, panels::D4FDvbtRequests(m_card), {});
    m_binding->afterShow = [this](const QByteArray &record) { showGains(record); };
    // Runs after the controls have been collected into the record and before it is sent, so the
    // gain codes written by snapGains are the ones that go out.
    m_binding->afterCollect = [this](QByteArray &record) { snapGains(record); };
}

TD4FDvbtTab::~TD4FDvbtTab() = default;

// One output's group: channel columns "Ch1", "Ch2"; rows of the typed settings, then the status
// rows (frequency, effective rate, overflow lamp) the output status read fills.
void TD4FDvbtTab::buildOutput(int output, QWidget *box)
{
    // The arrays are indexed by o, from 0, while object names and titles use n, from 1.
    const std::size_t o = std::size_t(output);
    const int n = output + 1;
    auto *grid = new QGridLayout(box);
    for (int ch = 0; ch < 2; ++ch)
        grid->addWidget(d4fDvbtLabel(box, QStringLiteral("lblCh%1Title%2").arg(ch + 1).arg(n), QStringLiteral("Ch%1").arg(ch + 1)),
                        0, ch + 1);
    QLabel *freqTitle = d4fDvbtLabel(box, QStringLiteral("lblfrequency%1").arg(n), QStringLiteral("Set Freq(MHz)"));
    QLabel *gainTitle = d4fDvbtLabel(box, QStringLiteral("Label%13").arg(n), QStringLiteral("Out gain (-2db ~ +2db)"));
    QLabel *allTitle = d4fDvbtLabel(box, QStringLiteral("Label%11").arg(n), QStringLiteral("All Gain"));
    QLabel *shownFreq = d4fDvbtLabel(box, QStringLiteral("lblFrequencyTitle%11").arg(n), QStringLiteral("Frequency"));
    QLabel *rateTitle = d4fDvbtLabel(box, QStringLiteral("lblValid_stream_rate%1").arg(n), QStringLiteral("Effective Bitrate"));
    QLabel *overflowTitle = d4fDvbtLabel(box, QStringLiteral("lblOverflow%1").arg(n), QStringLiteral("Overflow"));
    // These labels get translated texts in SetupDvbtTab. freqTitle is not in the list, so it keeps
    // the text given above.
    m_captions.emplace_back(gainTitle, TextId::OutGain);
    m_captions.emplace_back(allTitle, TextId::AllGain);
    m_captions.emplace_back(shownFreq, TextId::Frequency);
    m_captions.emplace_back(rateTitle, TextId::EffectiveBitrate);
    m_captions.emplace_back(overflowTitle, TextId::Overflow);
    grid->addWidget(freqTitle, 1, 0);
    grid->addWidget(gainTitle, 3, 0);
    grid->addWidget(allTitle, 4, 0);
    grid->addWidget(shownFreq, 5, 0);
    grid->addWidget(rateTitle, 6, 0);
    grid->addWidget(overflowTitle, 7, 0);
    for (int ch = 0; ch < 2; ++ch) {
        const std::size_t c = std::size_t(ch);
        // Output number, then channel number, both counted from 1: the second channel of the first
        // output gets the suffix 12, as in edtfrequency12.
        const QString suffix = QStringLiteral("%1%2").arg(n).arg(ch + 1);
        edtfrequency[o][c] = MakeNamed<QLineEdit>(box, QStringLiteral("edtfrequency") + suffix);
        chk_output_switch[o][c] = MakeNamed<QCheckBox>(box, QStringLiteral("chk_output_switch_") + suffix);
        edtout_gain[o][c] = MakeNamed<QLineEdit>(box, QStringLiteral("edtout_gain") + suffix);
        lblFrequency[o][c] = d4fDvbtLabel(box, QStringLiteral("lblFrequency") + suffix, QStringLiteral("0"));
        lblRate[o][c] = d4fDvbtLabel(box, QStringLiteral("lblRate") + suffix, QStringLiteral("0"));
        shaOverflow[o][c] = MakeNamed<TYesNoShape>(box, QStringLiteral("shaOverflow") + suffix);
        shaOverflow[o][c]->setFixedSize(16, 16);
        // Silver is also the colour for no overflow, so until the first status arrives the lamp
        // looks the same as it does without one.
        shaOverflow[o][c]->setLamp(LampColour::Silver);
        grid->addWidget(edtfrequency[o][c], 1, ch + 1);
        grid->addWidget(chk_output_switch[o][c], 2, ch + 1);
        grid->addWidget(edtout_gain[o][c], 3, ch + 1);
        grid->addWidget(lblFrequency[o][c], 5, ch + 1);
        grid->addWidget(lblRate[o][c], 6, ch + 1);
        grid->addWidget(shaOverflow[o][c], 7, ch + 1);
    }
    // There is one such edit per output, not per channel. It sits in the column of the first
    // channel, and the text with its range takes the place of the second.
    edtAllGain[o] = MakeNamed<QLineEdit>(box, QStringLiteral("edtAllGain%1").arg(n));
    grid->addWidget(edtAllGain[o], 4, 1);
    grid->addWidget(d4fDvbtLabel(box, QStringLiteral("Label%15").arg(n), QStringLiteral("(-16.0db ~ +6.0db)")), 4, 2);
}

void TD4FDvbtTab::SetCard(int card, TAddressGetters address)
{
    m_card = card;
    // Copied before the parameter is moved into the binding below. RefreshStatus queries the
    // device without the binding, so the tab needs an address and a card number of its own.
    m_address = address;
    m_binding->setAddress(std::move(address));
    m_binding->setRequests(panels::D4FDvbtRequests(card));
}

void TD4FDvbtTab::SetupDvbtTab()
{
    m_binding->binder().Bind(); // fills the five lists, each left on its first item
    for (const auto &[label, id] : m_captions)
        label->setText(Text(id).trimmed());
    btnGetDvbt->setText(Text(TextId::Get).trimmed());
    btnSetDvbt->setText(Text(TextId::Set).trimmed());
    // Single channels and a whole output have separate tables because their ranges differ: the
    // labels give -2 to +2 dB for a channel and -16.0 to +6.0 dB for all.
    m_channelGains = ChannelGainTable();
    m_allGains = AllChannelGainTable();
}

// A failed read changes nothing; a good one shows the record.
void TD4FDvbtTab::btnGetDvbtClick()
{
    m_binding->Get();
}

// Every field converts (and every gain snaps) before the record is sent.
void TD4FDvbtTab::btnSetDvbtClick()
{
    GuardConversion([this] { m_binding->Set(); }, this);
}

// A gain code no table row has leaves its edit's text.
void TD4FDvbtTab::showGains(const QByteArray &record)
{
    for (int output = 0; output < 2; ++output) {
        const std::size_t o = std::size_t(output);
        for (int ch = 0; ch < 2; ++ch) {
            // The four channel offsets are ordered output by output: 2 * o + c is 0 and 1 for the
            // first output, 2 and 3 for the second. snapGains writes with the same index, so the
            // two have to stay in step.
            const std::size_t c = std::size_t(ch);
            if (const auto row = GainRowForCode(m_channelGains, frames::GetLe32(record, kD4FDvbtGainOffsets[2 * o + c])))
                edtout_gain[o][c]->setText(GainText(*row));
        }
        if (const auto row = GainRowForCode(m_allGains, frames::GetLe32(record, kD4FDvbtAllGainOffsets[o])))
            edtAllGain[o]->setText(GainText(*row));
    }
}

// Every gain text converts first; only then are the codes written and the edits rewritten with the
// values they were snapped to.
void TD4FDvbtTab::snapGains(QByteArray &record)
{
    // The rows are gathered here first. If writing went along with converting, a text that failed
    // halfway would leave some codes and edits changed and others not.
    std::array<GainRow, 4> channels;
    std::array<GainRow, 2> all;
    for (std::size_t o = 0; o < 2; ++o) {
        for (std::size_t c = 0; c < 2; ++c)
            channels[2 * o + c] = SnapGainText(m_channelGains, edtout_gain[o][c]->text());
        all[o] = SnapGainText(m_allGains, edtAllGain[o]->text());
    }
    for (std::size_t o = 0; o < 2; ++o) {
        for (std::size_t c = 0; c < 2; ++c) {
            // Overwrites whatever the record holds at this offset with the code of the chosen row,
            // as a 32-bit little-endian value, the form showGains reads.
            frames::PutLe32(record, kD4FDvbtGainOffsets[2 * o + c], channels[2 * o + c].code);
            edtout_gain[o][c]->setText(GainText(channels[2 * o + c]));
        }
        frames::PutLe32(record, kD4FDvbtAllGainOffsets[o], all[o].code);
        edtAllGain[o]->setText(GainText(all[o]));
    }
}

void TD4FDvbtTab::RefreshStatus()
{
    // Without an address no query starts, and the labels and lamps keep what they show.
    if (!m_address.isSet())
        return;
    // Address and card are copied for the query, which runs off the GUI thread while SetCard may
    // change the members. The answer is shown only if one came, so a failed query leaves the last
    // values standing.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const int card = m_card;
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_statusBusy, [ip, port, card] { return QueryOutputStatus(panels::kD4FType, card, ip, port); },
        [this](const std::optional<QByteArray> &records) {
            if (records)
                ShowDvbtOutputStatus(*records);
        });
}

// Takes a reply of any length and treats the two outputs separately, so a short reply can still
// fill the first one.
void TD4FDvbtTab::ShowDvbtOutputStatus(QByteArrayView records)
{
    for (int output = 0; output < 2; ++output) {
        const std::size_t o = std::size_t(output);
        // Turns a record number into a byte position: the second output starts at record 4, thus 4
        // entry sizes into the reply. One decode yields the entries of both channels, here records
        // 4 and 5.
        const qsizetype at = kD4FDvbtStatusRecords[o] * frames::kDvbtOutStatusEntrySize;
        // sliced() must not start past the end of the view. A reply that ends exactly at this
        // position passes with an empty slice, and the decoding below decides on it.
        if (records.size() < at)
            continue;
        const auto status = frames::DecodeDvbtOutStatus(records.sliced(at));
        // An output whose records do not decode keeps its previous values, and the loop goes on to
        // the next one.
        if (!status)
            continue;
        for (std::size_t c = 0; c < 2; ++c) {
            // Showing three decimals turns kHz into MHz, and likewise kbps into Mbps for the rate:
            // 474000 kHz stands for 474 MHz.
            lblFrequency[o][c]->setText(frames::UnitsText((*status)[c].frequencyKhz, 3) + QStringLiteral("MHz"));
            shaOverflow[o][c]->setLamp((*status)[c].overflow ? LampColour::Red : LampColour::Silver);
            lblRate[o][c]->setText(frames::UnitsText((*status)[c].rateKbps, 3) + QStringLiteral("Mbps"));
        }
    }
}

} // namespace orvik
