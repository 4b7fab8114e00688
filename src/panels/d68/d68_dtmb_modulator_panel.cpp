/*
 * Runs the parameter page of a DTMB modulator and hosts two further pages, for multiplexing and
 * for PID pass-through. A Get asks for the hardware variant first, because the variant decides
 * where RF, input port and level offset lie in the parameter block, and then reads the features,
 * the parameters and the network block. Set, Submit and the DPD commands are held back until a
 * block was read; Set collects both blocks before it writes either, and ends with a new Get. A
 * poll fetches the variant and the DPD status in the background and shares m_variant with Get.
 */
#include "panels/d68/d68_dtmb_modulator_panel.h"

#include "panels/base/t_main_interface.h"
#include "panels/core/d68_blocks.h"
#include "panels/d68/d68_mux_pages.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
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
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

// Runs one read of a Get that no block binding makes and tells its failure once, naming the read
// (`part`) with what its exchange noted (a reply that came short of what the read needs: short).
// True when the read came whole.
bool d68NamedRead(const QString &ip, int port, const QString &part, const std::function<bool()> &read)
{
    // Stays empty when the read fails without the collector being told of a failure; value_or
    // below then reports ShortReply. When several failures come, the last one is kept.
    std::optional<ExchangeFailureKind> noted;
    bool ok = false;
    {
        // The inner block ends the collector's life before the report below is made, so that
        // report is not collected in its turn.
        const TExchangeFailureCollectorScope collect(
            [&noted](const TExchangeFailure &failure, bool) { noted = failure.kind; });
        ok = read();
    }
    if (!ok)
        ReportExchangeFailure(
            {ip, port, QString(), QString(), noted.value_or(ExchangeFailureKind::ShortReply), QString(), part});
    return ok;
}

// Used for the DPD commands and also for the status request of the poll.
constexpr int kD68DpdTimeoutMs = 500;
constexpr int kD68RecommendTimeoutMs = 100;

// Controls the running-state rule enables before it applies the mode (each with its caption).
const char *const kD68RunningControls[] = {
    "edtBDReceiveAddr", "cbDMB_TH_GI",   "chkDpd_Enable",      "chkDpd_NonLinear", "cbEXT_CLk_SEL",
    "edtFreq",          "edtIf_electrical_level", "edtIF_freq", "chkInsertNIT",    "edtMaxDelayOffset",
    "cbMod_State",      "chkModu_On",    "edtRf",              "cbRunning_State",  "chkSpec_Inv",
    "cbTime_Inter_Depth", "cbTrans_mode", "cbTS_InputPort"};
// Disabled at index 0 of cbRunning_State. runningStateRule enables the names of the list above
// before it disables these, so a name added here must stand there too, or it stays disabled after
// the state changes. The same holds for the next list, used at index 1.
const char *const kD68MfnDisabled[] = {"edtMaxDelayOffset", "edtBDReceiveAddr"};
const char *const kD68SfnDisabled[] = {"cbMod_State", "cbTime_Inter_Depth", "cbDMB_TH_GI", "cbTrans_mode",
                                       "cbEXT_CLk_SEL"};
// Shown only below variant 49.
const char *const kD68IfControls[] = {"chkDpd_NonLinear", "chkDpd_Enable", "edtIf_electrical_level", "edtIF_freq"};

// Fills a list and selects its first row with the signals blocked. This matters for cbStatus,
// whose index change is connected to a DPD command: without the block, filling it would try to
// send one.
void d68FillList(QComboBox *list, TextValueTable rows)
{
    const QSignalBlocker quiet(list);
    list->clear();
    for (const TTextValue &row : rows)
        list->addItem(QString::fromUtf8(row.text), row.value);
    list->setCurrentIndex(0);
}

// Gives 255 when no row is selected. Callers that write into a block they have read check the
// index first, so that 255 does not replace the value read.
int d68ListValue(const QComboBox *list)
{
    return list->currentIndex() < 0 ? 255 : list->currentData().toInt();
}

// Converts the text of one edit. On bad text it puts the focus on that edit and throws on, so that
// the surrounding GuardConversion ends the action and the operator sees which field is meant.
std::int64_t d68TypedValue(const TFieldRow &row, QLineEdit *edit)
{
    try {
        return FieldValueFromText(row, edit->text());
    } catch (const ConversionError &) {
        edit->setFocus();
        throw;
    }
}

// Makes a deep copy, so the result may outlive the buffer it was cut from, as the poll's status
// does.
QByteArray d68Bytes(std::span<const std::uint8_t> bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size()));
}

// Sends header + data in a zeroed buffer; true when any reply came.
bool d68Send(const QString &ip, int port, const QByteArray &datagram, int bufferSize, int timeoutMs)
{
    // The same buffer carries the request out and takes the reply, so it must hold the larger of
    // the two.
    std::vector<std::uint8_t> buffer(std::size_t(std::max<qsizetype>(bufferSize, datagram.size())), 0);
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    // Only the arrival counts: the content of the reply is not looked at, and a reply of zero
    // bytes is still an answer.
    return SendRequest(ip, port, buffer, int(datagram.size()), timeoutMs) >= 0;
}

// Carries one poll from the background work to the GUI callback. The features mean something only
// with featuresOk set, and the status is empty when no matching reply came.
struct TD68PollResult
{
    unsigned variant = 0;
    bool variantChanged = false;
    bool featuresOk = false;
    TDevFeatures features;
    QByteArray status;
};

} // namespace

// Builds and connects the widgets; the lists and most texts come later, in InitUI. The connections
// are therefore already live when the lists are filled.
TfmD68::TfmD68(QWidget *owner) : TfmDev(owner), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD68"));
    FDevType = kD68DeviceType;

    PageControl1 = MakeNamed<QTabWidget>(this, "PageControl1");
    tabParams = MakeNamed<QWidget>(PageControl1, "tabParams");
    tabMul = MakeNamed<QWidget>(PageControl1, "tabMul");
    tabTransparentTransport = MakeNamed<QWidget>(PageControl1, "tabTransparentTransport");
    PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
    PageControl1->addTab(tabMul, QStringLiteral("Multiplexing"));
    PageControl1->addTab(tabTransparentTransport, QStringLiteral("PID Transparent Transport"));
    const TAddressGetters pageAddress{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    const TD68Report pageReport = [this](const QString &message) { report(message); };
    mulPage = new TD68MulPage(pageAddress, pageReport, tabMul);
    (new QVBoxLayout(tabMul))->addWidget(mulPage);
    passPage = new TD68PassPage(pageAddress, pageReport, tabTransparentTransport);
    (new QVBoxLayout(tabTransparentTransport))->addWidget(passPage);

    // Parameters: the declared rows, then the rows whose place in the block depends on the variant.
    m_paramGrid = new QGridLayout;
    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    m_params = new TBlockBinding(tabParams, kD68ParamLayout, D68ParamRequests(), address);
    m_params->binder().LayOut(m_paramGrid);
    // The binding has laid out its declared rows by now, so rowCount gives the first free row for
    // those added by hand.
    int line = m_paramGrid->rowCount();
    // Adds caption, control and optional unit in columns 0, 1 and 2. The caption is named "lbl"
    // plus the control's name, such as "lbledtRf", and the enabling and hiding code finds it by
    // that name; the unit is found by its column.
    auto addHand = [&](const char *caption, const char *name, QWidget *control, const char *unit) {
        auto *label = new QLabel(QString::fromUtf8(caption), tabParams);
        label->setObjectName(QStringLiteral("lbl") + QLatin1String(name));
        m_paramGrid->addWidget(label, line, 0);
        m_paramGrid->addWidget(control, line, 1);
        if (unit)
            m_paramGrid->addWidget(new QLabel(QString::fromUtf8(unit), tabParams), line, 2);
        ++line;
    };
    edtRf = MakeNamed<QLineEdit>(tabParams, "edtRf");
    addHand("RF Attenuation", "edtRf", edtRf, "db");
    cbTS_InputPort = MakeNamed<QComboBox>(tabParams, "cbTS_InputPort");
    addHand("TS Input Port", "cbTS_InputPort", cbTS_InputPort, nullptr);
    edtnRF_LevelOffset = MakeNamed<QLineEdit>(tabParams, "edtnRF_LevelOffset");
    addHand("RF Level Offset", "edtnRF_LevelOffset", edtnRF_LevelOffset, "dbm");

    auto *netBox = MakeNamed<QGroupBox>(tabParams, "GroupBox1");
    auto *netGrid = new QGridLayout(netBox);
    m_net = new TBlockBinding(netBox, kD68NetLayout, D68NetRequests(), address);
    m_net->binder().LayOut(netGrid);

    auto *gbRecommend = MakeNamed<QGroupBox>(tabParams, "gbRecommend");
    auto *recommend = new QHBoxLayout(gbRecommend);
    cbRecommend = MakeNamed<QComboBox>(gbRecommend, "cbRecommend");
    btnSubmit = MakeNamed<QPushButton>(gbRecommend, "btnSubmit");
    recommend->addWidget(cbRecommend);
    recommend->addWidget(btnSubmit);

    auto *gbNonDpdTask = MakeNamed<QGroupBox>(tabParams, "gbNonDpdTask");
    auto *dpd = new QGridLayout(gbNonDpdTask);
    btnNonDpdOff = MakeNamed<QPushButton>(gbNonDpdTask, "btnNonDpdOff");
    btnNonDpdUpdate = MakeNamed<QPushButton>(gbNonDpdTask, "btnNonDpdUpdate");
    btnNonDpdHold = MakeNamed<QPushButton>(gbNonDpdTask, "btnNonDpdHold");
    btnCancel = MakeNamed<QPushButton>(gbNonDpdTask, "btnCancel");
    cbStatus = MakeNamed<QComboBox>(gbNonDpdTask, "cbStatus");
    // Hidden but connected below: a change of its index by code still issues a DPD command.
    cbStatus->setVisible(false);
    DpdGauge = MakeNamed<QProgressBar>(gbNonDpdTask, "DpdGauge");
    DpdGauge->setValue(0);
    lblStatus = MakeNamed<QLabel>(gbNonDpdTask, "lblStatus");
    pnlDpdUpdating = MakeNamed<QWidget>(gbNonDpdTask, "pnlDpdUpdating");
    pnlDpdUpdating->setVisible(false);
    shpDpdFeedback = MakeNamed<TYesNoShape>(gbNonDpdTask, "shpDpdFeedback");
    auto *lblFeedback = MakeNamed<QLabel>(gbNonDpdTask, "lblFeedback");
    lblDevMessage = MakeNamed<QLabel>(gbNonDpdTask, "lblDevMessage");
    dpd->addWidget(btnNonDpdOff, 0, 0);
    dpd->addWidget(btnNonDpdUpdate, 0, 1);
    dpd->addWidget(btnNonDpdHold, 0, 2);
    dpd->addWidget(btnCancel, 0, 3);
    dpd->addWidget(lblStatus, 1, 0);
    dpd->addWidget(DpdGauge, 1, 1, 1, 2);
    dpd->addWidget(pnlDpdUpdating, 1, 3);
    dpd->addWidget(lblFeedback, 2, 0);
    dpd->addWidget(shpDpdFeedback, 2, 1);
    dpd->addWidget(lblDevMessage, 3, 0, 1, 4);
    dpd->addWidget(cbStatus, 4, 0);

    btnGet = MakeNamed<QPushButton>(tabParams, "btnGet");
    btnSet = MakeNamed<QPushButton>(tabParams, "btnSet");
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();

    auto *params = new QVBoxLayout(tabParams);
    params->addLayout(m_paramGrid);
    params->addWidget(netBox);
    params->addWidget(gbRecommend);
    params->addWidget(gbNonDpdTask);
    params->addLayout(buttons);
    params->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addWidget(PageControl1);

    // These two hooks handle the fields the declared layout can't place, since their offsets
    // depend on the variant: one shows them from a block read, the other writes them into a block
    // collected for Set.
    m_params->afterShow = [this](const QByteArray &block) { showVariantFields(block); };
    m_params->afterCollect = [this](QByteArray &block) { collectVariantFields(block); };

    connect(btnGet, &QPushButton::clicked, this, [this] { onGet(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { onSet(); });
    connect(btnSubmit, &QPushButton::clicked, this, [this] { onSubmit(); });
    // The DPD buttons (and the hidden task list) command a modulator whose parameters were read (Get)
    // since binding; else nothing goes and the panel says why.
    const auto dpdButton = [this](QPushButton *button, int task, bool cancel) {
        connect(button, &QPushButton::clicked, this, [this, task, cancel] { guardedDpdCommand(task, cancel); });
        DeclareControl(button, DeviceButtonRole::Writes);
    };
    // Off and Cancel both carry task 0; only the cancel flag tells the two commands apart.
    dpdButton(btnNonDpdOff, 0, false);
    dpdButton(btnNonDpdUpdate, 1, false);
    dpdButton(btnNonDpdHold, 2, false);
    dpdButton(btnCancel, 0, true);
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    DeclareControl(btnSubmit, DeviceButtonRole::Writes);
    if (auto *state = tabParams->findChild<QComboBox *>(QStringLiteral("cbRunning_State")))
        connect(state, &QComboBox::currentIndexChanged, this, [this] { runningStateRule(); });
    connect(cbStatus, &QComboBox::currentIndexChanged, this, [this] { guardedDpdCommand(d68ListValue(cbStatus), false); });
    DeclareControl(cbStatus, DeviceButtonRole::Writes);
}

TfmD68::~TfmD68() = default;

void TfmD68::InitUI()
{
    PageControl1->setCurrentIndex(0);
    // Both pages stay hidden until applyFeatures takes a feature record that asks for them.
    PageControl1->setTabVisible(PageControl1->indexOf(tabMul), false);
    PageControl1->setTabVisible(PageControl1->indexOf(tabTransparentTransport), false);

    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    btnSubmit->setText(QStringLiteral("Submit"));
    btnCancel->setText(QStringLiteral("Cancel"));
    btnNonDpdOff->setText(QStringLiteral("OFF"));
    btnNonDpdUpdate->setText(QStringLiteral("Update"));
    btnNonDpdHold->setText(QStringLiteral("Hold"));
    findChild<QGroupBox *>(QStringLiteral("gbRecommend"))->setTitle(QStringLiteral("Recommend"));
    findChild<QGroupBox *>(QStringLiteral("gbNonDpdTask"))->setTitle(QStringLiteral("NON DPD TASK"));
    findChild<QGroupBox *>(QStringLiteral("GroupBox1"))->setTitle(QStringLiteral("IP Address"));
    findChild<QLabel *>(QStringLiteral("lblFeedback"))->setText(QStringLiteral("feedback"));
    lblStatus->clear();
    PageControl1->setTabText(PageControl1->indexOf(tabMul), Text(TextId::Multiplexing));
    PageControl1->setTabText(PageControl1->indexOf(tabTransparentTransport), Text(TextId::PidTransparentTransport));
    mulPage->InitTexts();
    passPage->InitTexts();

    m_params->binder().Bind();
    m_net->binder().Bind();
    d68FillList(cbTS_InputPort, kD68PortsAuto);
    // Remembers which table the list was filled from. applyVariantLists compares table addresses,
    // so this must be set together with each refill.
    m_ports = &kD68PortsAuto;
    enableVariantFields();
    d68FillList(cbRecommend, kD68RecommendedModes);
    d68FillList(cbStatus, kD68DpdTasks);
}

// Reads the unit as soon as the panel becomes active and the device is online. The base class
// takes the new state first, because IsActive() is asked right after; click() does nothing while
// the button is disabled.
void TfmD68::SetActive(bool active)
{
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

void TfmD68::FactorySetting()
{
    btnGet->click();
}

// Works with m_variant as it stands and does not ask the unit for it, so a caller must have set it
// first, as onGet does.
void TfmD68::ApplyHardwareVariant()
{
    applyVariantLists(m_variant);
    TDevFeatures features;
    const bool ok = d68NamedRead(GetDeviceIp(), GetDevicePort(), QStringLiteral("features"), [&] {
        return QueryDeviceFeatures(GetDeviceIp(), GetDevicePort(), features) >= 0;
    });
    applyFeatures(ok, features);
}

// Hides or shows each IF control together with its caption and unit, then changes the port list if
// the variant calls for another one. Does no exchange itself, so the poll's GUI callback can use
// it too.
void TfmD68::applyVariantLists(unsigned variant)
{
    const bool hide = D68HidesIfControls(variant);
    for (const char *name : kD68IfControls) {
        for (const QString &n : {QString::fromLatin1(name), QString(QStringLiteral("lbl") + QLatin1String(name))}) {
            if (auto *w = tabParams->findChild<QWidget *>(n))
                w->setVisible(!hide);
        }
        // The unit beside an edit.
        if (auto *w = tabParams->findChild<QWidget *>(QLatin1String(name))) {
            int row = 0, column = 0, rows = 0, columns = 0;
            const int at = m_paramGrid->indexOf(w);
            // indexOf gives -1 for a widget that does not lie directly in this grid; there is then
            // no unit cell to look for.
            if (at >= 0) {
                m_paramGrid->getItemPosition(at, &row, &column, &rows, &columns);
                if (QLayoutItem *unit = m_paramGrid->itemAtPosition(row, 2); unit && unit->widget())
                    unit->widget()->setVisible(!hide);
            }
        }
    }
    // Only a different list is rebuilt, and it keeps the port shown where it holds it (a poll may
    // bring the variant after the Get): a Get whose read then fails keeps the port shown.
    if (const TextValueTable *ports = D68PortsForVariant(variant); ports && ports != m_ports) {
        // Reached only with a table other than the one shown. A variant for which no table comes
        // back leaves the list as it is.
        RefillKeepingValue(cbTS_InputPort, *ports);
        m_ports = ports;
    }
}

// A failed read or an unchanged record leaves the pages as they are, so a lost answer does not
// make visible pages vanish.
void TfmD68::applyFeatures(bool ok, const TDevFeatures &features)
{
    if (!ok || features == m_features)
        return;
    // The byte at index 2 of the encoded record decides for both pages at once: zero hides them,
    // any other value shows them.
    const bool pages = features.encode()[2] != 0;
    PageControl1->setTabVisible(PageControl1->indexOf(tabMul), pages);
    PageControl1->setTabVisible(PageControl1->indexOf(tabTransparentTransport), pages);
    m_features = features;
}

// Shows the variant-dependent fields of a block just read. It notes in m_shownFields which kind of
// layout the controls now hold, which collectVariantFields later compares with the variant Set
// finds. Variant 1 uses the byte layout and variants from 33 the word layout; for any other, such
// as 2, the texts are left alone.
void TfmD68::showVariantFields(const QByteArray &block)
{
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size()));
    m_shownFields = D68FieldsOfVariant(m_variant);
    enableVariantFields();
    if (m_variant == 1) {
        edtRf->setText(FieldText(kD68RfByteRow, ReadFieldValue(bytes, kD68RfByteRow)));
        // The cast keeps a byte such as 0x80 at 128, where a signed char would give -128.
        SelectByObject(cbTS_InputPort, quint8(block[kD68PortByteOffset]));
        edtnRF_LevelOffset->setText(QStringLiteral("0"));
    } else if (m_variant >= 33) {
        edtRf->setText(FieldText(kD68RfWordRow, ReadFieldValue(bytes, kD68RfWordRow)));
        SelectByObject(cbTS_InputPort, quint8(block[kD68PortWordOffset]));
        edtnRF_LevelOffset->setText(FieldText(kD68LevelOffsetRow, ReadFieldValue(bytes, kD68LevelOffsetRow)));
    }
}

// A field the variant lacks is never offered for typing: it is disabled, with its caption.
void TfmD68::enableVariantFields()
{
    const auto enable = [this](const char *name, bool on) {
        for (const QString &n : {QString::fromLatin1(name), QString(QStringLiteral("lbl") + QLatin1String(name))}) {
            if (auto *w = tabParams->findChild<QWidget *>(n))
                w->setEnabled(on);
        }
    };
    // RF and port can be edited in either layout, the level offset only in the word layout; for
    // variant 1 it is shown as 0 and written as 0.
    enable("edtRf", m_shownFields != D68VariantFields::None);
    enable("cbTS_InputPort", m_shownFields != D68VariantFields::None);
    enable("edtnRF_LevelOffset", m_shownFields == D68VariantFields::Words);
}

// Puts the variant-dependent fields into the block Set is about to write. It goes by
// m_collectVariant, which onSet must fill before collecting, so a poll that changes m_variant has
// no say in the layout written.
void TfmD68::collectVariantFields(QByteArray &block) const
{
    auto bytes = std::span(reinterpret_cast<std::uint8_t *>(block.data()), std::size_t(block.size()));
    // Only the fields the controls show go: when the variant read by Set carries other ones than
    // the block shown, these bytes go back as read.
    if (D68FieldsOfVariant(m_collectVariant) != m_shownFields)
        return;
    if (m_collectVariant == 1) {
        WriteFieldValue(bytes, kD68RfByteRow, d68TypedValue(kD68RfByteRow, edtRf));
        // With no port selected the byte in the block is left alone; d68ListValue would give 255
        // here.
        if (cbTS_InputPort->currentIndex() >= 0)
            block[kD68PortByteOffset] = char(d68ListValue(cbTS_InputPort));
        WriteFieldValue(bytes, kD68LevelOffsetRow, 0);
    } else if (m_collectVariant >= 33) {
        // Both texts are converted before either is written, so a bad level offset throws while
        // the RF word is still untouched.
        const std::int64_t rf = d68TypedValue(kD68RfWordRow, edtRf);
        const std::int64_t level = d68TypedValue(kD68LevelOffsetRow, edtnRF_LevelOffset);
        WriteFieldValue(bytes, kD68RfWordRow, rf);
        if (cbTS_InputPort->currentIndex() >= 0)
            block[kD68PortWordOffset] = char(d68ListValue(cbTS_InputPort));
        WriteFieldValue(bytes, kD68LevelOffsetRow, level);
    }
}

// Enables the whole set first and then disables what the chosen state does not use, so the result
// does not depend on the state before. An index other than 0 or 1, such as -1 for no selection,
// disables nothing further.
void TfmD68::runningStateRule()
{
    auto setEnabled = [this](const char *name, bool on) {
        for (const QString &n : {QString::fromLatin1(name), QString(QStringLiteral("lbl") + QLatin1String(name))}) {
            if (auto *w = tabParams->findChild<QWidget *>(n))
                w->setEnabled(on);
        }
    };
    for (const char *name : kD68RunningControls)
        setEnabled(name, true);
    // Must follow the loop: that has just enabled edtRf and cbTS_InputPort, which a variant
    // without these fields must not offer.
    enableVariantFields();
    auto *state = qobject_cast<QComboBox *>(m_params->binder().control(QStringLiteral("cbRunning_State")));
    if (!state)
        return;
    if (state->currentIndex() == 0) {
        for (const char *name : kD68MfnDisabled)
            setEnabled(name, false);
    } else if (state->currentIndex() == 1) {
        for (const char *name : kD68SfnDisabled)
            setEnabled(name, false);
        // A single-frequency network runs on the external reference.
        if (auto *clock = qobject_cast<QComboBox *>(m_params->binder().control(QStringLiteral("cbEXT_CLk_SEL")))) {
            // The list was disabled just above, so the operator can't choose here; the index is
            // set by code, without its change signal.
            const QSignalBlocker quiet(clock);
            clock->setCurrentIndex(1);
        }
    }
}

// The variant must be known before m_params->Get(), because showVariantFields picks the offsets by
// it. A named read that fails is reported but does not stop the reads after it.
void TfmD68::onGet()
{
    // The Get's first reads are no block's: each that fails is told naming it.
    d68NamedRead(GetDeviceIp(), GetDevicePort(), QStringLiteral("hardware variant"), [&] {
        bool ok = false;
        m_variant = QueryHardwareVariant(GetDeviceIp(), GetDevicePort(), &ok);
        return ok;
    });
    ApplyHardwareVariant();
    m_params->Get();
    // Called directly as well, because a block that brings the same running state causes no index
    // change and so no signal.
    runningStateRule();
    m_net->Get();
}

void TfmD68::onSet()
{
    // Both blocks were read from this unit, before anything is sent (the variant query included):
    // before a read the network rows show zeros, an input and local IP of 0.0.0.0 and a zero MAC.
    if (!GuardConversion([&] { RequireFilled({m_params, m_net}, btnSet, QStringLiteral("Parameters")); }, this))
        return;
    // Kept apart from m_variant, which still describes the block shown; collectVariantFields
    // compares the two layouts.
    m_collectVariant = QueryHardwareVariant(GetDeviceIp(), GetDevicePort());
    QByteArray params;
    QByteArray net;
    // Both blocks are collected before the first write, so a bad text in the network rows also
    // keeps the parameters from being sent.
    if (!GuardConversion(
            [&] {
                params = m_params->Collect();
                net = m_net->Collect();
            },
            this))
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    // The network settings follow only once the unit echoed the parameters. The unit does not answer
    // them: their time-out is waited as ever, and they count once they left. Each waits: a job with the
    // progress form and Cancel, after which nothing more goes (no read-back).
    const QByteArray netWrite = m_net->requests().writeHeader + net;
    // Copied out here so that the network step's work holds plain values and need not touch the
    // binding.
    const int netTimeoutMs = m_net->requests().writeTimeoutMs;
    const TJobWrites writes{ip, port, QString(), QStringLiteral("part of the parameters")};
    const TDeviceJobResult<TWritesInTurn> job = RunWritesInTurnJob(
        this, QStringLiteral("Writing the parameters"), writes,
        {{QStringLiteral("parameters"),
          BlockWriteSend(ip, port, m_params->requests(), params),
          [this, params] { m_params->setKept(params); }},
         {QStringLiteral("network settings"),
          [ip, port, netWrite, netTimeoutMs] {
              std::vector<std::uint8_t> reply(1044);
              const TLinkReply got = ExchangeOnce(ip, port, LinkBytes(QByteArrayView(netWrite)), reply, netTimeoutMs);
              return got.outcome != LinkOutcome::NotSent && got.outcome != LinkOutcome::Cancelled;
          },
          [this, net] { m_net->setKept(net); }}});
    if (!job)
        return;
    TellWritesInTurn(*job, ip, port, QStringLiteral("Parameters"));
    // Reads back after a write that stopped halfway too, so the panel shows what the unit now
    // holds.
    btnGet->click();
}

void TfmD68::onSubmit()
{
    // The recommended set goes to a modulator read (Get) since binding.
    if (!GuardConversion([this] { m_params->RequireFilled(QStringLiteral("the recommended mode")); }, this))
        return;
    // The request is the three header bytes and one byte with the value of the chosen mode.
    QByteArray request("\x47\x68\x0E", 3);
    request.append(char(d68ListValue(cbRecommend)));
    if (!d68Send(GetDeviceIp(), GetDevicePort(), request, 1024, kD68RecommendTimeoutMs))
        report(QStringLiteral("Recommend: the device did not answer"));
    // Also follows when no answer came: silence does not prove that the unit left the mode as it
    // was, and the read shows it.
    btnGet->click();
}

// The one gate for the four DPD buttons and the hidden list. sendDpdCommand checks nothing itself,
// so new callers should come through here.
void TfmD68::guardedDpdCommand(int task, bool cancel)
{
    if (GuardConversion([this] { m_params->RequireFilled(QStringLiteral("the DPD command")); }, this))
        sendDpdCommand(task, cancel);
}

void TfmD68::sendDpdCommand(int task, bool cancel)
{
    const QByteArray datagram = QByteArray("\x47\x68\x06", 3) + D68DpdCommand(std::uint8_t(task), cancel);
    if (!d68Send(GetDeviceIp(), GetDevicePort(), datagram, 1132, kD68DpdTimeoutMs))
        report(QStringLiteral("DPD: the device did not answer the command"));
}

void TfmD68::PollStatus()
{
    if (!IsDeviceOnline())
        return;
    // Address and variant are copied before the background work starts, so that work reads no
    // member of the panel.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    const unsigned stored = m_variant;
    PollOffGuiThread<TD68PollResult>(
        this, m_pollBusy,
        [ip, port, stored] {
            TD68PollResult r;
            r.variant = QueryHardwareVariant(ip, port);
            // Compared with the copy taken at the start; the feature record is asked for only when
            // the variant differs, which spares an exchange on other polls.
            r.variantChanged = r.variant != stored;
            if (r.variantChanged)
                r.featuresOk = QueryDeviceFeatures(ip, port, r.features) >= 0;
            // Display only: a status that did not come shows as zeros.
            std::vector<std::uint8_t> buffer(1132, 0);
            buffer[0] = 0x47;
            buffer[1] = 0x68;
            buffer[2] = 0x05;
            const int got = SendRequest(ip, port, buffer, 3, kD68DpdTimeoutMs);
            // Accepts only a reply that repeats the three request bytes, then takes at most
            // kD68DpdSize bytes after them. A reply of exactly 3 bytes gives an empty status, and
            // a short one is cut at its real length, so the buffer's zeros are not taken for data.
            r.status = got >= 3 && buffer[0] == 0x47 && buffer[1] == 0x68 && buffer[2] == 0x05
                           ? d68Bytes(std::span(buffer).subspan(3, std::size_t(std::min(got - 3, kD68DpdSize))))
                           : QByteArray();
            return r;
        },
        [this](const TD68PollResult &r) {
            // Back on the GUI side. Lists and pages follow the new variant, but m_shownFields
            // stays with the block last shown, so a Set before the next Get still knows which
            // layout the edits hold.
            if (r.variantChanged) {
                m_variant = r.variant;
                applyVariantLists(r.variant);
                applyFeatures(r.featuresOk, r.features);
            }
            showDpdStatus(r.status);
        });
}

void TfmD68::showDpdStatus(const QByteArray &status)
{
    const TD68DpdStatus s = TD68DpdStatus::decode(status);
    // Limited while still unsigned: 250 shows as 100, and a value above the int range can't turn
    // negative in the cast.
    DpdGauge->setValue(int(std::min<std::uint32_t>(s.progress, 100)));
    lblStatus->setText(D68DpdStateText(s.state));
    pnlDpdUpdating->setVisible(s.state == 1);
    shpDpdFeedback->setLamp(s.feedback ? LampColour::Red : LampColour::Green);
    lblDevMessage->setText(s.message);
}

void TfmD68::report(const QString &message)
{
    ReportDeviceFailure(message);
}

TfmDev *CreateTfmD68(QWidget *owner)
{
    return new TfmD68(owner);
}

} // namespace orvik
