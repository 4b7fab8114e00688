/*
 * Builds the parameter page of a modulator panel and moves one block of settings between its
 * controls and the device. A read runs as a device job, goes into the binding and then greys the
 * controls that the running state does not use. A write collects the controls before the job
 * starts, and the block becomes the kept one only after the device has accepted it; the callers
 * then read again. The spin arrows pass through that same write. InitUI has to fill the lists
 * before any of this shows sensible values.
 */
#include "panels/d51/d51_cofdm_modulator_panel.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/nit/typed_nit.h"
#include "panels/core/d51_blocks.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using panels::kD51Layout;

namespace {

// The controls that only an SFN uses, and those an SFN takes from the network.
constexpr const char *kD51SfnOnly[] = {"edtMaxDelayOffset", "edtBDReceiveAddr"};
constexpr const char *kD51MfnOnly[] = {"cbDVB_T_Cons", "cbDVB_T_GI", "cbDVB_T_Alpha", "cbTrans_BW",
                                       "cbHP_Rate",    "cbLP_Rate",  "cbTrans_mode",  "cbEXT_CLk_SEL"};
// The TS input port keeps its state whatever the mode.
constexpr const char *kD51ModeFree = "cbTS_InputPort";

// Spin steps are worked in micro-units, so a typed value keeps its digits through the step.
constexpr int kD51StepScale = 6;
// Has to stay ten to the power of kD51StepScale, or an arrow would no longer step by 1: with six
// decimals, 1 is 1000000 units.
constexpr std::int64_t kD51StepUnits = 1000000;

// Gives the control's position in the layout table, or -1 for a name the table does not hold. The
// same number serves as the grid row of the spin buttons and as the binder's control index, so the
// order of the table matters to both.
int d51RowIndex(const char *control)
{
    for (std::size_t i = 0; i < kD51Layout.rows.size(); ++i) {
        if (QLatin1StringView(kD51Layout.rows[i].control) == QLatin1StringView(control))
            return int(i);
    }
    return -1;
}

QToolButton *d51SpinButton(QWidget *parent, const char *name, Qt::ArrowType arrow)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1StringView(name));
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    return button;
}

} // namespace

TfmD51::TfmD51(QWidget *owner) : TfmDev(owner)
{
    setObjectName(QStringLiteral("TfmD51"));
    FDevType = panels::kD51DeviceType;

    auto *fill = new QVBoxLayout(this);
    fill->setContentsMargins(0, 0, 0, 0);
    pgc = new QTabWidget(this);
    pgc->setObjectName(QStringLiteral("pgc"));
    pgc->setDocumentMode(true);
    fill->addWidget(pgc);

    tabParameters = new QWidget(pgc);
    tabParameters->setObjectName(QStringLiteral("tabParameters"));
    // The title stays empty until InitUI sets it, and so do the captions of btnGet and btnSet.
    pgc->addTab(tabParameters, QString());
    auto *column = new QVBoxLayout(tabParameters);
    auto *grid = new QGridLayout;
    column->addLayout(grid);
    // The address goes in as two functions and not as values, so the binding can ask for the unit
    // that is bound at the time of use.
    m_params = new TBlockBinding(this, kD51Layout, panels::D51Requests(),
                                 {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
    // Lays out the rows first; the spin buttons below are then added to the same grid, in column 3
    // of their own row.
    m_params->binder().LayOut(grid);

    // Spin buttons beside the two attenuations.
    const auto addSpin = [&](const char *control, QToolButton *&up, QToolButton *&down, const char *upName,
                             const char *downName) {
        auto *pair = new QWidget(tabParameters);
        auto *arrows = new QVBoxLayout(pair);
        arrows->setContentsMargins(0, 0, 0, 0);
        arrows->setSpacing(0);
        up = d51SpinButton(pair, upName, Qt::UpArrow);
        down = d51SpinButton(pair, downName, Qt::DownArrow);
        arrows->addWidget(up);
        arrows->addWidget(down);
        grid->addWidget(pair, d51RowIndex(control), 3);
        // The pointer `control` is copied into the handler. It points to a string literal, so it
        // is still valid when the button is clicked long after the constructor has returned.
        connect(up, &QToolButton::clicked, this, [this, control] { StepAttenuation(control, 1); });
        connect(down, &QToolButton::clicked, this, [this, control] { StepAttenuation(control, -1); });
    };
    addSpin("edtRf", sbtnRfUp, sbtnRfDown, "sbtnRfUp", "sbtnRfDown");
    addSpin("edtIf_electrical_level", sbtnIfUp, sbtnIfDown, "sbtnIf_electrical_levelUp",
            "sbtnIf_electrical_levelDown");

    lblInput_Sel = new QLabel(tabParameters);
    lblInput_Sel->setObjectName(QStringLiteral("lblInput_Sel"));
    lblInput_Sel->hide();
    cbInput_Sel = new QComboBox(tabParameters);
    cbInput_Sel->setObjectName(QStringLiteral("cbInput_Sel"));
    cbInput_Sel->hide();

    auto *buttons = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("NonLinear DPD"), tabParameters);
    Button2->setObjectName(QStringLiteral("Button2"));
    btnNonLinear = new QPushButton(QStringLiteral("Linear DPD"), tabParameters);
    btnNonLinear->setObjectName(QStringLiteral("btnNonLinear"));
    btnGet = new QPushButton(tabParameters);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(tabParameters);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    buttons->addWidget(Button2);
    buttons->addWidget(btnNonLinear);
    buttons->addStretch();
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    column->addLayout(buttons);
    column->addStretch();

    // The NIT page is built and its send works, but nothing shows the page.
    tabNit = new QWidget(pgc);
    tabNit->setObjectName(QStringLiteral("tabNit"));
    pgc->addTab(tabNit, QStringLiteral("Nit"));
    auto *nitFill = new QVBoxLayout(tabNit);
    fmNIT1 = new TfmNIT(tabNit);
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    nitFill->addWidget(fmNIT1);
    fmNIT1->setSendHandler([this] { SendNit(); });
    // The unit is passed as a function too, so a later binding to another unit is seen when it is
    // asked for.
    new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("Nit"));
    pgc->setTabVisible(pgc->indexOf(tabNit), false);

    connect(btnGet, &QPushButton::clicked, this, &TfmD51::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmD51::btnSetClick);
    connect(Button2, &QPushButton::clicked, this, [this] {
        btnGet->click();
        ShowNonLinearPrecorrection(GetDeviceIp(), GetDevicePort(), FDevType);
    });
    connect(btnNonLinear, &QPushButton::clicked, this, [this] {
        // click() returns only after the read has ended, because the handler runs directly and
        // waits for its job. The kept block is therefore looked at after the read and not before
        // it.
        btnGet->click();
        // The cast keeps a byte above 127 from turning negative where char is signed: 0xFF gives
        // 255, not -1.
        const int spectrumInversion = std::uint8_t(m_params->kept().at(9));
        ShowLinearPrecorrection(GetDeviceIp(), GetDevicePort(), FDevType, spectrumInversion, 1);
    });
    // The precorrection buttons read the parameters and hand over to the precorrection dialog.
    for (QPushButton *get : {btnGet, Button2, btnNonLinear})
        DeclareControl(get, DeviceButtonRole::Reads);
    // The arrows step an attenuation and write the parameters at once.
    for (QObject *set : std::initializer_list<QObject *>{btnSet, sbtnRfUp, sbtnRfDown, sbtnIfUp, sbtnIfDown})
        DeclareControl(set, DeviceButtonRole::Writes);
}

// Can be called again: the lists, the clamps and the signal connection are set up on the first
// call only, since a second connection would run UpdateModeControls twice for each change. The
// captions are set on every call.
void TfmD51::InitUI()
{
    if (!m_bound) {
        m_params->binder().Bind(); // fills the lists (first rows) and binds the exit clamps
        FillStringsTable(cbInput_Sel, panels::D51InputChoices());
        cbInput_Sel->setCurrentIndex(0);
        // Connected after Bind has filled the lists, so the filling itself does not trigger
        // UpdateModeControls.
        if (auto *running = qobject_cast<QComboBox *>(m_params->binder().control(u"cbRunning_State")))
            connect(running, &QComboBox::currentIndexChanged, this, [this] { UpdateModeControls(); });
        m_bound = true;
    }
    fmNIT1->InitTexts();
    lblInput_Sel->setText(QStringLiteral("Input Select"));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    pgc->setCurrentWidget(tabParameters);
    pgc->setTabText(pgc->indexOf(tabParameters), Text(TextId::Parameters));
}

// The base call comes first because the test below asks IsActive() and not the argument. Reading
// through click() also means that a disabled Get button reads nothing.
void TfmD51::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

// Writes nothing to the device; it only reads the parameters again.
void TfmD51::FactorySetting()
{
    btnGet->click();
}

// The read of the parameters, waiting up to a second: a job on copies of the address and the
// request, taken as a Get takes it once the job is Done for this unit.
void TfmD51::btnGetClick()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const TDeviceJobResult<std::pair<BlockExchangeResult, QByteArray>> read =
        RunDeviceJob<std::pair<BlockExchangeResult, QByteArray>>(
            this, QStringLiteral("Reading the parameters"),
            [ip, port, requests = m_params->requests(), size = m_params->layout().size](TDeviceJobState &) {
                QByteArray block(size, '\0');
                const BlockExchangeResult result = ReadDeviceBlock(ip, port, requests, block);
                return std::pair{result, block};
            });
    // An empty result means the job delivered nothing, and the controls stay as they are. An
    // exchange that failed within a finished job does get past this test, and its result code goes
    // to TakeRead with the block.
    if (!read)
        return;
    m_params->TakeRead(read->first, read->second);
    // Called directly although the running state list is connected to it, because the list signals
    // only a change of index: a read that finds the state already shown would leave the greying
    // untouched. It has to follow TakeRead, since it looks at the block read.
    UpdateModeControls();
}

// The parameters collected (refused before anything is sent), then written as a job that waits up
// to 3 s for the echo: the block is the unit's only once it went. True when it went.
bool TfmD51::writeParams()
{
    QByteArray block;
    // The controls are read here, before the job starts, so the job itself works on the block
    // alone. An entry that cannot be converted ends the write at this point.
    if (!GuardConversion([&] { block = m_params->Collect(); }, this))
        return false;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // Both functions hold their own copy of the block, so what is kept is exactly what was sent,
    // even if a control changes in the meantime.
    return RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the parameters"), TJobWrites{ip, port, QStringLiteral("Set"), QStringLiteral("the parameters")},
        {{QStringLiteral("parameters"),
          [ip, port, requests = m_params->requests(), block] {
              return WriteDeviceBlock(ip, port, requests, block) == BlockExchangeResult::Ok;
          },
          [this, block] { m_params->setKept(block); }}});
}

void TfmD51::btnSetClick()
{
    // The read shows what the device holds after the write. When the write was refused or failed
    // there is no read, so the typed values are not overwritten.
    if (writeParams())
        btnGet->click();
}

// Enables or greys a control together with its caption, which is found by object name: "lbl"
// before the control's name, so edtRf goes with lbledtRf. Either one may be absent and is then
// skipped.
void TfmD51::setRowEnabled(const char *control, bool enabled)
{
    const QString name = QLatin1StringView(control);
    if (QWidget *w = m_params->binder().control(name))
        w->setEnabled(enabled);
    if (auto *caption = findChild<QLabel *>(QStringLiteral("lbl") + name))
        caption->setEnabled(enabled);
}

// Enables every row but the TS input port first and then greys by state. Without that first pass,
// a change from SFN to MFN would leave the modulation lists grey.
void TfmD51::UpdateModeControls()
{
    for (const TFieldRow &row : kD51Layout.rows) {
        if (QLatin1StringView(row.control) != QLatin1StringView(kD51ModeFree))
            setRowEnabled(row.control, true);
    }
    cbInput_Sel->setEnabled(true);
    lblInput_Sel->setEnabled(true);

    // The state picked, or for a list showing no row the state read: a state that is neither MFN
    // nor SFN greys nothing.
    auto *running = qobject_cast<QComboBox *>(m_params->binder().control(u"cbRunning_State"));
    const QByteArray read = m_params->readBlock();
    const int runningRow = d51RowIndex("cbRunning_State");
    // The state read counts only when the block has the full layout size; before that, MFN stands
    // in for it.
    const qint64 stateRead =
        runningRow >= 0 && read.size() == kD51Layout.size
            ? ReadFieldValue(std::span(reinterpret_cast<const std::uint8_t *>(read.constData()), std::size_t(read.size())),
                             kD51Layout.rows[std::size_t(runningRow)])
            : panels::kD51Mfn;
    const qint64 state = running ? SelectedObject(running, stateRead) : panels::kD51Mfn;
    if (state == panels::kD51Mfn) {
        for (const char *control : kD51SfnOnly)
            setRowEnabled(control, false);
    } else if (state == panels::kD51Sfn) {
        for (const char *control : kD51MfnOnly)
            setRowEnabled(control, false);
        // The list was greyed just above, but that stops only the user; code can still select a
        // row, so the outer clock is shown whatever was picked before.
        if (auto *clock = qobject_cast<QComboBox *>(m_params->binder().control(u"cbEXT_CLk_SEL")))
            SelectByObject(clock, panels::kD51OuterClock);
    }
}

// Steps the text in whole units to avoid floating-point rounding: 10.5 is 10500000 units, and a
// delta of 1 makes it 11500000, which is 11.5, while -1 gives 9.5. The result then goes through
// the row's own clamp, so a step at a limit does not pass it.
void TfmD51::StepAttenuation(const char *control, int delta)
{
    const int index = d51RowIndex(control);
    auto *edit = qobject_cast<QLineEdit *>(m_params->binder().control(index));
    if (!edit)
        return;
    const bool stepped = GuardConversion(
        [&] {
            // The conversion comes before setText, so a text that is not a number stays in the
            // edit and nothing is sent.
            const std::int64_t units = DecimalToUnits(edit->text(), kD51StepScale) + delta * kD51StepUnits;
            edit->setText(ClampFieldText(kD51Layout.rows[std::size_t(index)], UnitsToDecimal(units, kD51StepScale)));
        },
        this);
    if (!stepped)
        return;
    // If the write does not go through, the stepped value stays in the edit and no read follows.
    if (writeParams())
        RunStepsAsOneRequest({[this] { btnGet->click(); }, [this] { btnGet->click(); }});
}

// Run by the NIT page's send handler. The packets are asked of the page on each call, so each send
// carries what the page gives at that moment.
void TfmD51::SendNit()
{
    const QByteArray packets = fmNIT1->BuildNitPackets();
    // No reply is read: the fragments go out back to back.
    SendFragmentsTo(FDevIp, FDevPort, panels::D51NitHeader(), packets, panels::kD51NitBufferSize,
                                panels::kD51NitChunk);
}

TfmDev *CreateTfmD51(QWidget *owner)
{
    return new TfmD51(owner);
}

} // namespace orvik
