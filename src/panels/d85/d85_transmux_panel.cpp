/*
 * Lays out and runs the QPSK and QAM page that this panel puts into the transmux pages inherited
 * from TfmD4E. buildQamPage() creates the controls and then hands their tab to a TBlockBinding,
 * which moves values between them and the device block described by kD85Layout. A hook on the
 * binding checks each tuner's frequency pair in the collected block. Activation empties the page
 * and starts a read through the inherited Get button, while polling passes this device's block
 * size and flag offset to the base class.
 */
#include "panels/d85/d85_transmux_panel.h"

#include "editors/frames/tfm_monitor1_out.h"
#include "panels/core/d85_blocks.h"
#include "panels/transmux/float_data_keys.h"
#include "panels/transmux/transmux_mux_page.h"
#include "toolbox/transport/program_order.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <optional>

namespace orvik {

namespace {

// Reads four bytes, lowest first, so B6 03 00 00 gives 0x03B6 = 950. The cast to uint8_t keeps a
// byte such as 0xB6 from turning negative where char is signed, and the 64-bit type keeps a top
// byte of 0x80 or more positive. The block must hold at least offset + 4 bytes.
std::int64_t d85U32(const QByteArray &block, int offset)
{
    return std::int64_t(std::uint8_t(block.at(offset))) | (std::int64_t(std::uint8_t(block.at(offset + 1))) << 8)
           | (std::int64_t(std::uint8_t(block.at(offset + 2))) << 16)
           | (std::int64_t(std::uint8_t(block.at(offset + 3))) << 24);
}

} // namespace

TfmD85::TfmD85(QWidget *owner) : TfmD4E(owner, panels::kD85DeviceType)
{
    setObjectName(QStringLiteral("TfmD85"));
}

TfmD85::~TfmD85() = default;

QStringList TfmD85::channelNames() const
{
    // QPSK and ASI alternate, so index 2 is the second QPSK input, not the first ASI one.
    return {QStringLiteral("QPSK IN 1"), QStringLiteral("ASI  IN 1"), QStringLiteral("QPSK IN 2"),
            QStringLiteral("ASI  IN 2")};
}

void TfmD85::InitUI()
{
    // The base runs first, so the two captions set below replace whatever it gave those labels. A
    // label that is not found is skipped.
    TfmD4E::InitUI();
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTS_ID")))
        label->setText(QStringLiteral("TS ID"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTeleOrgNetworkId")))
        label->setText(QStringLiteral("Original Network ID"));
}

// The order matters here: every control is created under tabParameters before the binding is made
// on that tab and Bind() is called. The combo boxes and radio groups get no entries in this
// method, as their choices come from the layout's rows.
void TfmD85::buildQamPage()
{
    tabParameters = Named(new QWidget(pgcMain), "tabParameters");
    auto *page = new QVBoxLayout(tabParameters);
    auto *grid = new QGridLayout;
    page->addLayout(grid);

    // Builds one tuner box and stores the new controls through the reference parameters, so the
    // same code fills the members of both tuners. The object names must come in the order
    // satellite frequency, LNB frequency, symbol rate, polarisation, tone; a swapped pair would
    // name the wrong controls.
    const auto tuner = [this](const char *name, const QString &title, QLineEdit *&sat, QLineEdit *&lnb,
                              QLineEdit *&rate, RadioGroup *&polarisation, RadioGroup *&tone,
                              const std::array<const char *, 5> &names) {
        auto *box = Named(new QGroupBox(title, tabParameters), name);
        auto *g = new QGridLayout(box);
        sat = Named(new QLineEdit(box), names[0]);
        lnb = Named(new QLineEdit(box), names[1]);
        rate = Named(new QLineEdit(box), names[2]);
        polarisation = Named(new RadioGroup(box), names[3]);
        tone = Named(new RadioGroup(box), names[4]);
        g->addWidget(new QLabel(QStringLiteral("Sat. Frequency(MHz)"), box), 0, 0);
        g->addWidget(sat, 0, 1);
        g->addWidget(new QLabel(QStringLiteral("LNB Frequency(MHz)"), box), 1, 0);
        g->addWidget(lnb, 1, 1);
        g->addWidget(new QLabel(QStringLiteral("Symbol Rate(Msps)"), box), 2, 0);
        g->addWidget(rate, 2, 1);
        g->addWidget(polarisation, 3, 0, 1, 2);
        g->addWidget(tone, 4, 0, 1, 2);
        BindKeyFilter(sat, KeyFilterKind::Decimal);
        BindKeyFilter(lnb, KeyFilterKind::Decimal);
        BindFloatDataKeys(rate);
        return box;
    };
    gbTuner0 = tuner("gbTuner0", QStringLiteral("Tuner 1"), edtTuner0Freq1, edtTuner0Freq2, edtTuner0SymbolRate,
                     rbTuner0VolLnb, rgTuner022KHz,
                     {"edtTuner0Freq1", "edtTuner0Freq2", "edtTuner0SymbolRate", "rbTuner0VolLnb", "rgTuner022KHz"});
    gbTuner1 = tuner("gbTuner1", QStringLiteral("Tuner 2"), edtTuner1Freq1, edtTuner1Freq2, edtTuner1SymbolRate,
                     rbTuner1VolLnb, rgTuner122KHz,
                     {"edtTuner1Freq1", "edtTuner1Freq2", "edtTuner1SymbolRate", "rbTuner1VolLnb", "rgTuner122KHz"});
    grid->addWidget(gbTuner0, 0, 0);
    grid->addWidget(gbTuner1, 0, 1);

    auto *out = Named(new QGroupBox(QStringLiteral("QAM"), tabParameters), "gbQam");
    auto *q = new QGridLayout(out);
    edtFreq = Named(new QLineEdit(out), "edtFreq");
    edtSymbol_rate = Named(new QLineEdit(out), "edtSymbol_rate");
    edtRf = Named(new QLineEdit(out), "edtRf");
    cbQamMode = Named(new QComboBox(out), "cbQamMode");
    cbCenterFreqMode = Named(new QComboBox(out), "cbCenterFreqMode");
    rgEncodeMode = Named(new RadioGroup(QStringLiteral("Encode Mode"), out), "rgEncodeMode");
    rgFreqReverse = Named(new RadioGroup(QStringLiteral("Spectrum Invert"), out), "rgFreqReverse");
    rgNitInsert = Named(new RadioGroup(QStringLiteral("NIT Insertion"), out), "rgNitInsert");
    int row = 0;
    // The row number advances only after the control is placed, so a caption and its control share
    // a row. The five pairs take rows 0 to 4, and the radio groups below follow on rows 5 to 7
    // across both columns.
    for (const auto &[caption, control] : std::initializer_list<std::pair<const char *, QWidget *>>{
             {"Frequency(MHz)", edtFreq},
             {"Symbol Rate(Msps)", edtSymbol_rate},
             {"RF ATT(dB)", edtRf},
             {"Qam Mode", cbQamMode},
             {"IF Setting", cbCenterFreqMode}}) {
        q->addWidget(new QLabel(QString::fromLatin1(caption), out), row, 0);
        q->addWidget(control, row++, 1);
    }
    q->addWidget(rgEncodeMode, row++, 0, 1, 2);
    q->addWidget(rgFreqReverse, row++, 0, 1, 2);
    q->addWidget(rgNitInsert, row++, 0, 1, 2);
    grid->addWidget(out, 1, 0, 1, 2);
    for (QLineEdit *edit : {edtFreq, edtSymbol_rate, edtRf})
        BindFloatDataKeys(edit);
    addQamPageButtons(tabParameters, page, QStringLiteral("Refresh"), QStringLiteral("Set"));
    // Qt reads a single ampersand in a tab text as a shortcut marker, so it is doubled to show
    // one.
    pgcMain->addTab(tabParameters, QStringLiteral("QPSK && QAM"));

    // The address goes in as two functions rather than values, so the binding can follow a later
    // change of unit without being rebuilt.
    m_qam = new TBlockBinding(tabParameters, panels::kD85Layout, panels::D85Requests(),
                              {[this] { return m_ipCopy; }, [this] { return GetDevicePort(); }});
    m_qam->binder().Bind();
    // Runs on the block built from the controls and refuses it by throwing ConversionError. Each
    // tuner takes 16 bytes with its two frequencies in the first eight, so the pairs lie at 0 and
    // 4 for the first tuner and at 16 and 20 for the second. For example, 12000 and 10750 MHz
    // differ by 1250, inside the range the message gives. Both tuners are checked whichever input
    // is in use.
    m_qam->afterCollect = [](QByteArray &block) {
        for (int tuner = 0; tuner < 2; ++tuner) {
            const int at = tuner * 16;
            if (!panels::D85FrequencyDifferenceOk(d85U32(block, at), d85U32(block, at + 4)))
                throw ConversionError(
                    QStringLiteral("The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz"));
        }
    };
}

// The controls are reset on deactivation as well as activation, so values of an earlier read do
// not stay on the page. The reset comes before the click, because afterwards it could wipe what
// the read has just shown. In Qt, click() does nothing while the button is disabled.
void TfmD85::activated(bool active)
{
    for (QLineEdit *edit : {edtTuner0Freq1, edtTuner1Freq1, edtTuner0SymbolRate, edtTuner1SymbolRate, edtTuner0Freq2,
                            edtTuner1Freq2, edtFreq, edtRf, edtSymbol_rate})
        edit->clear();
    for (QComboBox *combo : {cbQamMode, cbCenterFreqMode})
        combo->setCurrentIndex(0);
    for (RadioGroup *group : {rbTuner0VolLnb, rbTuner1VolLnb, rgTuner022KHz, rgTuner122KHz, rgEncodeMode, rgNitInsert,
                              rgFreqReverse})
        group->setItemIndex(0);
    // The block is read on activation whether or not the device is online.
    if (active)
        btnGetInput->click();
}

void TfmD85::PollStatus()
{
    // The device type 0x85 fits in one byte, so the cast loses nothing.
    PollMonitorAndLockFlags(std::uint8_t(panels::kD85DeviceType), panels::kD85BlockSize, panels::kD85LockFlagsOffset);
}

TfmDev *CreateTfmD85(QWidget *owner)
{
    return new TfmD85(owner);
}

} // namespace orvik
