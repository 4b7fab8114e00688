/*
 * Fills in the parts of the shared transmux panel that differ for this unit: port names, hidden
 * pages and the page for tuner, cable input and QAM output. Two bindings, m_satellite and
 * m_qamInputBlock, lie over the same block, and m_qam points to the one whose form is shown. The
 * unit's variant picks the form through showForm, which takeVariant and btnGetInputClick call.
 * After a Get or a Set both bindings hold the same kept bytes, so a change of form loses nothing.
 * Activation clears the controls, asks the variant and then triggers a Get.
 */
#include "panels/d10/d10_qpsk_transmux_panel.h"

#include "editors/programs/fm_program_order.h"
#include "editors/programs/fr_pid_filter.h"
#include "panels/core/d10_blocks.h"
#include "panels/core/d85_blocks.h"
#include "panels/transmux/float_data_keys.h"
#include "panels/transmux/transmux_mux_page.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/char_key_filter.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <initializer_list>
#include <optional>
#include <utility>

namespace orvik {

using panels::kD10BlockSize;
using panels::kD10DeviceType;

namespace {

// Reads four bytes as a little-endian number, highest byte first in the loop: B6 03 00 00 gives 0,
// 0, 3 and then 3 * 256 + 182 = 950. The 64-bit result keeps values from 2^31 up positive. The
// block must reach at least to offset + 3.
std::int64_t d10U32(const QByteArray &block, int offset)
{
    std::int64_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | std::uint8_t(block.at(offset + k));
    // The cast in the loop matters where char is signed: without it a byte such as B6 would be
    // sign-extended and overwrite the higher bytes.
    return value;
}

// Caption and control rows of one group box.
void d10AddRows(QGridLayout *grid, std::initializer_list<std::pair<const char *, QWidget *>> rows)
{
    // Starts after the rows the grid already counts, so a second call on the same grid would
    // append rather than overlap.
    int row = grid->rowCount();
    for (const auto &[caption, control] : rows) {
        // A null caption is for controls with a title of their own, such as the radio groups: they
        // get no label and span both columns.
        if (caption)
            grid->addWidget(new QLabel(QString::fromLatin1(caption), control->parentWidget()), row, 0);
        grid->addWidget(control, row++, caption ? 1 : 0, 1, caption ? 1 : 2);
    }
}

} // namespace

// Hands the device type to the base and sets the name; the controls of this panel come into being
// in buildQamPage.
TfmQpskToTransMux::TfmQpskToTransMux(QWidget *owner) : TfmD4E(owner, kD10DeviceType)
{
    setObjectName(QStringLiteral("TfmQpskToTransMux"));
}

TfmQpskToTransMux::~TfmQpskToTransMux() = default;

// The input, output and short names follow one port order, so a port has the same index in each
// list. The QPSK port is at index 2 and ASI 3 comes after it at index 3; sorting one list by name
// would mislabel ports.
TTransmuxProfile TfmQpskToTransMux::muxProfile() const
{
    return {std::uint8_t(kD10DeviceType),
            {QStringLiteral("ASI IN 1"), QStringLiteral("ASI IN 2"), QStringLiteral("QPSK IN"), QStringLiteral("ASI IN 3")},
            {QStringLiteral("ASI OUT 1"), QStringLiteral("ASI OUT 2"), QStringLiteral("QPSK OUT"),
             QStringLiteral("ASI OUT 3")},
            {QStringLiteral("ASI1"), QStringLiteral("ASI2"), QStringLiteral("QPSK"), QStringLiteral("ASI3")}};
}

// The base runs first, so the captions and page visibility set here are the ones that remain.
void TfmQpskToTransMux::InitUI()
{
    TfmD4E::InitUI();
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTS_ID")))
        label->setText(QStringLiteral("TS ID"));
    if (auto *label = findChild<QLabel *>(QStringLiteral("lblTeleOrgNetworkId")))
        label->setText(QStringLiteral("Original Network ID"));
    // Nothing on this unit uses the PID filter, and its program order is not offered.
    pgcMain->setTabVisible(pgcMain->indexOf(tabPidFilter), false);
    // Both pages are hidden, not removed, so the indexes of the other tabs do not move.
    pgcMain->setTabVisible(pgcMain->indexOf(fmProgram_order1), false);
}

// Builds the page in a fixed order: first the named controls, then the key filters, then the two
// bindings, which need the controls to exist. tabParameters, edtFreq, edtSymbol_rate and
// btnPsiEdit are inherited members that get their widgets here.
void TfmQpskToTransMux::buildQamPage()
{
    tabParameters = Named(new QWidget(pgcMain), "tabParameters");
    auto *page = new QVBoxLayout(tabParameters);
    auto *inputs = new QHBoxLayout;
    page->addLayout(inputs);

    gbInTuner = Named(new QGroupBox(QStringLiteral("Tuner"), tabParameters), "gbInTuner");
    edtTunerFreq1 = Named(new QLineEdit(gbInTuner), "edtTunerFreq1");
    edtTunerFreq2 = Named(new QLineEdit(gbInTuner), "edtTunerFreq2");
    edtTunerSymbolRate = Named(new QLineEdit(gbInTuner), "edtTunerSymbolRate");
    rbTunerVolLnb = Named(new RadioGroup(QStringLiteral("LNB Voltage"), gbInTuner), "rbTunerVolLnb");
    rgTuner22KHz = Named(new RadioGroup(QStringLiteral("22KHz"), gbInTuner), "rgTuner22KHz");
    d10AddRows(new QGridLayout(gbInTuner), {{"Satellite Freq. (MHz)", edtTunerFreq1},
                                            {"LNB Freq (MHz)", edtTunerFreq2},
                                            {"Symbol Rate(Msps)", edtTunerSymbolRate},
                                            {nullptr, rbTunerVolLnb},
                                            {nullptr, rgTuner22KHz}});
    inputs->addWidget(gbInTuner);

    gbInQam = Named(new QGroupBox(QStringLiteral("In Qam"), tabParameters), "gbInQam");
    cbInQamMode = Named(new QComboBox(gbInQam), "cbInQamMode");
    edtInQamFreq = Named(new QLineEdit(gbInQam), "edtInQamFreq");
    edtInQamSymbol_rate = Named(new QLineEdit(gbInQam), "edtInQamSymbol_rate");
    cbpassthroughCtrl = Named(new QComboBox(gbInQam), "cbpassthroughCtrl");
    d10AddRows(new QGridLayout(gbInQam), {{"Qam Mode", cbInQamMode},
                                          {"Freq (MHz)", edtInQamFreq},
                                          {"Symbol Rate(Msps)", edtInQamSymbol_rate},
                                          {"pass through", cbpassthroughCtrl}});
    inputs->addWidget(gbInQam);
    // The page starts in the satellite form, in step with m_qamInput being false and with m_qam
    // being set to m_satellite below.
    gbInQam->setVisible(false);

    auto *out = Named(new QGroupBox(QStringLiteral("QAM"), tabParameters), "gbQam");
    edtFreq = Named(new QLineEdit(out), "edtFreq");
    edtSymbol_rate = Named(new QLineEdit(out), "edtSymbol_rate");
    edtRf = Named(new QLineEdit(out), "edtRf");
    cbQamMode = Named(new QComboBox(out), "cbQamMode");
    cbCenterFreqMode = Named(new QComboBox(out), "cbCenterFreqMode");
    rgEncodeMode = Named(new RadioGroup(QStringLiteral("Encode Mode"), out), "rgEncodeMode");
    rgFreqReverse = Named(new RadioGroup(QStringLiteral("Spectrum Invert"), out), "rgFreqReverse");
    rgNitInsert = Named(new RadioGroup(QStringLiteral("NIT Insertion"), out), "rgNitInsert");
    d10AddRows(new QGridLayout(out), {{"Freq (MHz)", edtFreq},
                                      {"Symbol Rate(Msps)", edtSymbol_rate},
                                      {"RF ATT(dB)", edtRf},
                                      {"Qam Mode", cbQamMode},
                                      {"IF Setting", cbCenterFreqMode},
                                      {nullptr, rgEncodeMode},
                                      {nullptr, rgFreqReverse},
                                      {nullptr, rgNitInsert}});
    page->addWidget(out);

    btnPsiEdit = Named(new QPushButton(QStringLiteral("SI Edit"), tabParameters), "btnPsiEdit");
    auto *tools = new QHBoxLayout;
    tools->addWidget(btnPsiEdit);
    tools->addStretch(1);
    page->addLayout(tools);
    page->addStretch(1);
    addQamPageButtons(tabParameters, page, QStringLiteral("Refresh"), QStringLiteral("Set"));
    // The doubled ampersand is Qt's way to show a single one; a lone one would mark a shortcut
    // letter.
    pgcMain->addTab(tabParameters, QStringLiteral("QPSK && QAM"));

    BindKeyFilter(edtTunerFreq1, KeyFilterKind::Decimal);
    BindKeyFilter(edtTunerFreq2, KeyFilterKind::Decimal);
    for (QLineEdit *edit : {edtTunerSymbolRate, edtFreq, edtSymbol_rate, edtRf, edtInQamFreq, edtInQamSymbol_rate})
        BindFloatDataKeys(edit);

    // Both forms lie over the same block: the satellite binder sets the shared controls up, the
    // QAM-input one finds them and fills only its own lists.
    const TAddressGetters bound{[this] { return m_ipCopy; }, [this] { return GetDevicePort(); }};
    // The address comes from m_ipCopy, the same source btnGetInputClick uses for its read, while
    // the port is asked for at each call.
    m_satellite = new TBlockBinding(tabParameters, panels::kD10SatelliteLayout, panels::D10Requests(), bound);
    m_satellite->binder().Bind();
    m_qamInputBlock = new TBlockBinding(tabParameters, panels::kD10QamInputLayout, panels::D10Requests(), bound);
    m_qamInputBlock->binder().Find();
    // Only these two lists belong to the QAM-input form alone. Their choices are looked up by
    // object name, so the names given above must match rows of kD10QamInputLayout, as the result
    // of FindRow is used unchecked.
    for (QComboBox *combo : {cbInQamMode, cbpassthroughCtrl})
        FillStringsTable(combo, FindRow(panels::kD10QamInputLayout, combo->objectName())->choices);
    // Runs on the collected block and stops a Set by throwing, which the guard in btnSetInputClick
    // catches. The satellite frequency is at offset 0 and the LNB frequency at offset 4: 11300 and
    // 10000 MHz differ by 1300 and pass, 10600 and 10000 differ by 600 and are refused. The hook
    // sits on the satellite binding only, so the QAM-input form is not held to this rule.
    m_satellite->afterCollect = [](QByteArray &block) {
        if (!panels::D85FrequencyDifferenceOk(d10U32(block, 0), d10U32(block, 4)))
            throw ConversionError(
                QStringLiteral("The difference between the Sat.Freq and the LNB Freq must be from 950 to 2150MHz"));
    };
    m_qam = m_satellite;

    connect(btnPsiEdit, &QPushButton::clicked, this, [this] { ShowTableEditor(GetDeviceIp(), 2); });
}

// Switches the visible group and m_qam together, so the form the user sees is the one a Set
// collects. If the form stays the same nothing is shown again, and values already typed survive
// the variant query that precedes a Set.
void TfmQpskToTransMux::showForm(bool qamInput)
{
    TBlockBinding *was = m_qam;
    m_qamInput = qamInput;
    m_qam = qamInput ? m_qamInputBlock : m_satellite;
    gbInQam->setVisible(qamInput);
    gbInTuner->setVisible(!qamInput);
    // A variant that comes after the read (or changes before a Set) shows the block read in the form
    // it chose: a Set collects that form, never the start values it held while hidden.
    if (was && m_qam != was)
        m_qam->Show();
}

// Waits for the reply. Only kD10QamInputVariant selects the QAM-input form; every other variant
// that is reported selects the satellite form.
void TfmQpskToTransMux::takeVariant()
{
    bool ok = false;
    const unsigned variant = QueryHardwareVariant(GetDeviceIp(), GetDevicePort(), &ok);
    if (ok)
        showForm(variant == panels::kD10QamInputVariant);
}

// Reads the block and the variant in one job, then takes them over here in order: choose the form,
// give both bindings the block, show it.
void TfmQpskToTransMux::btnGetInputClick()
{
    // The block waits up to seconds, the variant after it: one device job on copies, taken only once
    // it is Done for the unit it began with. After a Cancel both forms keep what they held.
    struct Read {
        BlockExchangeResult result = BlockExchangeResult::NotSent;
        QByteArray block;
        // Stays empty when the query was not made or got no reply, which keeps "unknown" apart
        // from a variant number of 0.
        std::optional<unsigned> variant;
    };
    const TDeviceJobResult<Read> read = RunDeviceJob<Read>(
        this, QStringLiteral("Reading the input settings"),
        [ip = m_ipCopy, port = GetDevicePort(), requests = m_qam->requests()](TDeviceJobState &job) {
            // The buffer is given its full size before the read.
            Read got{BlockExchangeResult::NotSent, QByteArray(kD10BlockSize, '\0'), std::nullopt};
            got.result = ReadDeviceBlock(ip, port, requests, got.block);
            // The variant is asked only after a good read that was not cancelled, which spares a
            // second wait whose answer would not be used.
            if (got.result == BlockExchangeResult::Ok && !job.Cancelled()) {
                bool ok = false;
                const unsigned variant = QueryHardwareVariant(ip, port, &ok);
                if (ok)
                    got.variant = variant;
            }
            return got;
        });
    // Without a finished result nothing is touched, neither the form nor the kept bytes.
    if (!read)
        return;
    if (read->result != BlockExchangeResult::Ok) {
        m_qam->TakeRead(read->result, read->block); // told, nothing taken
        return;
    }
    // With no variant in the result the current form stays and shows the new block.
    if (read->variant)
        showForm(*read->variant == panels::kD10QamInputVariant);
    // Both forms keep the block read, so the bytes neither shows go back as the device sent them.
    m_satellite->setKept(read->block, TBlockBinding::KeptFrom::Device);
    m_qamInputBlock->setKept(read->block, TBlockBinding::KeptFrom::Device);
    // Needed even after showForm: that call shows a block only when the form changes, and at that
    // point the binding still held the bytes from before this read.
    m_qam->Show();
}

// The variant comes first because it may change m_qam. If the unit reports the QAM-input variant
// while the satellite form is up, the form switches, fills from its kept bytes, and those are what
// Set collects.
void TfmQpskToTransMux::btnSetInputClick()
{
    takeVariant();
    // The guard's result is not needed: the step below copies whatever bytes m_qam keeps, together
    // with whether they go back to a device read or to an edit.
    GuardConversion([this] { m_qam->Set(); }, this);
    // A Set keeps what it wrote in the form it used; the other form starts from the same bytes.
    (m_qam == m_satellite ? m_qamInputBlock : m_satellite)
        ->setKept(m_qam->kept(), m_qam->readSinceBinding() ? TBlockBinding::KeptFrom::Device : TBlockBinding::KeptFrom::Edit);
}

// Clears the controls on deactivation too, so one unit's values do not stay on the page when the
// panel is left.
void TfmQpskToTransMux::activated(bool active)
{
    for (QLineEdit *edit : {edtTunerFreq1, edtTunerSymbolRate, edtTunerFreq2, edtFreq, edtRf, edtSymbol_rate})
        edit->clear();
    for (QComboBox *combo : {cbQamMode, cbCenterFreqMode})
        combo->setCurrentIndex(0);
    for (RadioGroup *group : {rbTunerVolLnb, rgTuner22KHz, rgEncodeMode, rgNitInsert, rgFreqReverse})
        group->setItemIndex(0);
    if (!active)
        return;
    // The variant is asked before the Get, so the read already starts through the binding of the
    // right form.
    takeVariant();
    cbInQamMode->setCurrentIndex(0);
    // Goes through the button rather than calling the method, so a disabled button also holds back
    // this automatic read.
    btnGetInput->click();
}

void TfmQpskToTransMux::PollStatus()
{
    // Block size and flag offset are passed in, as the lock flags lie inside this unit's settings
    // block.
    PollMonitorAndLockFlags(std::uint8_t(kD10DeviceType), kD10BlockSize, panels::kD10LockFlagsOffset);
}

TfmDev *CreateTfmQpskToTransMux(QWidget *owner)
{
    return new TfmQpskToTransMux(owner);
}

} // namespace orvik
