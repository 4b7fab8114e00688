/*
 * Builds the tabbed modulator panel for device type 0x83 and keeps it in step with the device. The
 * parameter and SFN pages edit one block held by m_params: a Get shows it and passes it to
 * showExtras for the layer rows, lamps and power text, and a Set gathers the layer rows through
 * collectExtras. The chosen network mode then decides which controls are live. PollStatus fetches
 * flags and rates off the GUI thread, stores the flags in the kept block and feeds the chart.
 * Controls are largely found by object name, so they must exist before bindings and lookups use
 * them.
 */
#include "panels/d83/d83_isdbt_modulator_panel.h"

#include "editors/frames/rate_chart.h"
#include "panels/base/t_main_interface.h"
#include "panels/core/d83_blocks.h"
#include "panels/d83/d83_layer_pages.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtCore/QtEndian>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace orvik {

using namespace panels;

namespace {

// The two requests of one poll run one after the other, so their waits add up when the device is
// silent.
constexpr int kD83StatusTimeoutMs = 1000;
constexpr int kD83RateTimeoutMs = 200;

// Indexed by layer. The constructor gives the labels these names and cbchNetModeChange finds them
// again by the same table.
const char *const kD83LayerLabels[3] = {"lblLayerA", "lblLayerB", "lblLayerC"};
// The multiplexing controls of the layer and pass-through pages: live only in MFN TS.
const char *const kD83MuxControls[] = {"GroupBox1", "rgSiTableLayerSelect", "btnGetPrgInf", "btnParse",
                                       "btnAdd",    "btnModif",             "btnClear",     "btnDel",
                                       "btn_tt_get", "btn_tt_set",          "edtOldPid",    "edtNewPid"};
// Live only in SFN (each with its caption).
const char *const kD83SfnControls[] = {"edtnSFNADelayTime",     "edtnSFNFreqOffset",  "edtnSFNManualOffset",
                                       "edtnsSFNBroadcastAddr", "edtnsSFNOuputPower", "edtnsSFNSIPInfor",
                                       "nsSFNBroadcastAddr0x"};
// Live only in MFN TS (each with its caption).
const char *const kD83MfnTsControls[] = {"cbchGuardInter", "cbchTransMode"};
// InitUI hides each of these together with its caption, the widget named "lbl" plus the control's
// name.
const char *const kD83HiddenControls[] = {"edtnRFFreq", "edtchRFATT", "edtnIFFreq", "edtnIFATT"};
// The names, prefixes and colours below share one index with the rates of a poll: 0 for the whole
// input, 1 to 3 for layers A to C. A change of order has to be made in all of them.
const char *const kD83RateNames[4] = {"edtRate_InputAll", "edtRate_A", "edtRate_B", "edtRate_C"};
const char *const kD83RatePrefixes[4] = {"Input All:", "Layer A:", "Layer B:", "Layer C:"};
const QColor kD83SeriesColours[4] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(255, 255, 0), QColor(255, 0, 255)};

// Sets both roles because it paints line edits, which fill with Base, as well as combo boxes,
// which may draw with Button. It works on a copy of the widget's palette, so the other colours
// stay.
void d83Paint(QWidget *w, const QColor &colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, colour);
    p.setColor(QPalette::Button, colour);
    w->setPalette(p);
}

// A 'G' 0x83 request from a zeroed buffer; the reply (empty when none came).
QByteArray d83Exchange(const QString &ip, int port, std::uint8_t command, int timeoutMs)
{
    // One buffer serves both directions: the first three bytes are the request, and the reply is
    // read from the start of the same buffer afterwards.
    std::vector<std::uint8_t> buffer(32768, 0);
    buffer[0] = 0x47;
    buffer[1] = 0x83;
    buffer[2] = command;
    const int got = SendRequest(ip, port, buffer, 3, timeoutMs);
    // A negative count means failure and becomes an empty array, so callers need only look at the
    // size. The bytes are copied, so the result outlives the buffer.
    return got < 0 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(buffer.data()), got);
}

// Carries one poll from the worker to the GUI callback. statusOk is needed because flags of 0 are
// a valid answer, all lamps green, and must not be confused with no answer. The rates have no such
// mark.
struct TD83PollResult
{
    bool statusOk = false;
    quint16 flags = 0;
    TD83Rates rates;
};

} // namespace

// Creates the pages and controls first, then the bindings, then the connections. The order
// matters: the lookups of cbchNetMode and cbchTransMode near the end search the existing children
// by name, and a control that isn't there yet would silently get no connection.
TfmD83::TfmD83(QWidget *owner) : TfmDev(owner), m_pollBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD83"));
    FDevType = kD83DeviceType;

    PageControl1 = MakeNamed<QTabWidget>(this, "PageControl1");
    tabParams = MakeNamed<QWidget>(PageControl1, "tabParams");
    tabLayer = MakeNamed<QWidget>(PageControl1, "tabLayer");
    tabTransparentTransmit = MakeNamed<QWidget>(PageControl1, "tabTransparentTransmit");
    tabSFNsetting = MakeNamed<QWidget>(PageControl1, "tabSFNsetting");
    TabMonitor = MakeNamed<QWidget>(PageControl1, "TabMonitor");
    PageControl1->addTab(tabParams, QStringLiteral("Parameters"));
    PageControl1->addTab(tabLayer, QStringLiteral("Layer"));
    PageControl1->addTab(tabTransparentTransmit, QStringLiteral("PID Transparent Transmit"));
    PageControl1->addTab(tabSFNsetting, QStringLiteral("SFN Setting"));
    PageControl1->addTab(TabMonitor, QStringLiteral("Monitor"));
    // The two page widgets get functions rather than values, so they ask for the panel's address
    // at the time of use.
    const TAddressGetters pageAddress{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    const TD83Report pageReport = [this](const QString &message) { report(message); };
    layerPage = new TD83LayerPage(pageAddress, pageReport, tabLayer);
    (new QVBoxLayout(tabLayer))->addWidget(layerPage);
    passPage = new TD83PassPage(pageAddress, pageReport, tabTransparentTransmit);
    (new QVBoxLayout(tabTransparentTransmit))->addWidget(passPage);

    // Parameters page: the declared fields, the layer rows, the lamps, Get/Set and the DPD buttons.
    auto *paramsBox = new QWidget(tabParams);
    auto *paramsGrid = new QGridLayout(paramsBox);
    TBlockBinder(paramsBox, kD83ParamsPageView).LayOut(paramsGrid);
    edtnsSFNOuputPower = MakeNamed<QLineEdit>(paramsBox, "edtnsSFNOuputPower");
    edtnsSFNOuputPower->setReadOnly(true);
    // Read after LayOut has filled the grid, so the power row lands below the declared fields.
    const int powerLine = paramsGrid->rowCount();
    // The name has to be "lbl" plus the name of the edit: cbchNetModeChange builds it that way to
    // enable the caption together with its field.
    auto *lblPower = MakeNamed<QLabel>(paramsBox, "lbledtnsSFNOuputPower");
    lblPower->setText(QStringLiteral("SFN Ouput Power"));
    paramsGrid->addWidget(lblPower, powerLine, 0);
    paramsGrid->addWidget(edtnsSFNOuputPower, powerLine, 1);

    auto *layersBox = MakeNamed<QGroupBox>(tabParams, "gbLayers");
    auto *layers = new QGridLayout(layersBox);
    // Object name and caption of each column. They go to grid columns 1 to 5, as column 0 holds
    // the layer names.
    const char *const columns[5][2] = {{"lblchSegNumber", "Segments"},
                                       {"lblchCarriMod", "Carrier Modulation"},
                                       {"lblchConCodRate", "Code Rate"},
                                       {"lblInterLen", "Time Interleave"},
                                       {"lblchPartialReception", "Partial Reception"}};
    for (int c = 0; c < 5; ++c) {
        auto *label = MakeNamed<QLabel>(layersBox, columns[c][0]);
        label->setText(QString::fromUtf8(columns[c][1]));
        layers->addWidget(label, 0, c + 1);
    }
    for (int l = 0; l < kD83Layers; ++l) {
        auto *label = MakeNamed<QLabel>(layersBox, kD83LayerLabels[l]);
        // Counts on from the letter A: l = 2 gives "Layer C". The label names come from a table of
        // three, so kD83Layers can't grow without it.
        label->setText(QStringLiteral("Layer ") + QChar(u'A' + l));
        layers->addWidget(label, l + 1, 0);
        cbSegNumber[size_t(l)] = MakeNamed<QComboBox>(layersBox, D83LayerControl(l, D83LayerColumn::Segments));
        cbCarriMod[size_t(l)] = MakeNamed<QComboBox>(layersBox, D83LayerControl(l, D83LayerColumn::Modulation));
        cbConCodRate[size_t(l)] = MakeNamed<QComboBox>(layersBox, D83LayerControl(l, D83LayerColumn::CodeRate));
        cbInterLen[size_t(l)] = MakeNamed<QComboBox>(layersBox, D83LayerControl(l, D83LayerColumn::Interleave));
        chkPartialReception[size_t(l)] =
            MakeNamed<QCheckBox>(layersBox, D83LayerControl(l, D83LayerColumn::PartialReception));
        layers->addWidget(cbSegNumber[size_t(l)], l + 1, 1);
        layers->addWidget(cbCarriMod[size_t(l)], l + 1, 2);
        layers->addWidget(cbConCodRate[size_t(l)], l + 1, 3);
        layers->addWidget(cbInterLen[size_t(l)], l + 1, 4);
        layers->addWidget(chkPartialReception[size_t(l)], l + 1, 5);
        // The signal also fires when a Get changes the selection, but not when the index stays the
        // same; showExtras therefore calls the handler itself as well.
        connect(cbSegNumber[size_t(l)], &QComboBox::currentIndexChanged, this, [this] { cbSeNumberChange(); });
    }
    auto *lblTotal = MakeNamed<QLabel>(layersBox, "lblSegNumberTotal");
    lblTotal->setText(QStringLiteral("Total"));
    editSegNumberTotal = MakeNamed<QLineEdit>(layersBox, "editSegNumberTotal");
    editSegNumberTotal->setReadOnly(true);
    // Row 4 is the first free one: the headings take row 0 and the three layers rows 1 to 3.
    layers->addWidget(lblTotal, 4, 0);
    layers->addWidget(editSegNumberTotal, 4, 1);

    auto *lampsBox = MakeNamed<QGroupBox>(tabParams, "gbStatus");
    auto *lampGrid = new QGridLayout(lampsBox);
    // Matched to kD83Lamps by index only, so a lamp added or moved there needs the same change
    // here.
    const char *const lampCaptions[10] = {"PLL Unlock", "RF Unlock", "TS Lose",  "TS Overflow",     "TS Underflow",
                                          "IIP Lose",   "SYNC Lose", "PPS Lose", "Internal Error", "Temperature Alarm"};
    for (size_t i = 0; i < lamps.size(); ++i) {
        lamps[i] = MakeNamed<TYesNoShape>(lampsBox, kD83Lamps[i].control);
        // Green until flags have been read, the same colour showLamps uses for a clear bit.
        lamps[i]->setLamp(LampColour::Green);
        // Five lamps to a row, each taking two columns for lamp and caption: i = 7 gives row 1,
        // column 2 * 2 = 4, with its caption in column 5.
        lampGrid->addWidget(lamps[i], int(i / 5), int(i % 5) * 2);
        lampGrid->addWidget(new QLabel(QString::fromUtf8(lampCaptions[i]), lampsBox), int(i / 5), int(i % 5) * 2 + 1);
    }

    btnGet = MakeNamed<QPushButton>(tabParams, "btnGet");
    btnSet = MakeNamed<QPushButton>(tabParams, "btnSet");
    btnNonLinear = MakeNamed<QPushButton>(tabParams, "btnNonLinear");
    Button2 = MakeNamed<QPushButton>(tabParams, "Button2");
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnGet, btnSet, btnNonLinear, Button2})
        buttons->addWidget(b);
    buttons->addStretch();
    auto *params = new QVBoxLayout(tabParams);
    params->addWidget(paramsBox);
    params->addWidget(layersBox);
    params->addWidget(lampsBox);
    params->addLayout(buttons);
    params->addStretch();

    // SFN page.
    auto *sfnBox = new QWidget(tabSFNsetting);
    auto *sfnGrid = new QGridLayout(sfnBox);
    TBlockBinder(sfnBox, kD83SfnPageView).LayOut(sfnGrid);
    // These buttons run the same onGet and onSet as the pair on the parameter page, since the SFN
    // fields belong to the same block.
    btnGetSfn = MakeNamed<QPushButton>(tabSFNsetting, "btnGetSfn");
    btnSetSfn = MakeNamed<QPushButton>(tabSFNsetting, "btnSetSfn");
    auto *sfnButtons = new QHBoxLayout;
    sfnButtons->addWidget(btnGetSfn);
    sfnButtons->addWidget(btnSetSfn);
    sfnButtons->addStretch();
    auto *sfn = new QVBoxLayout(tabSFNsetting);
    sfn->addWidget(sfnBox);
    sfn->addLayout(sfnButtons);
    sfn->addStretch();

    // Monitor page: the chart is made when the page first shows.
    auto *monitor = new QVBoxLayout(TabMonitor);
    auto *rates = new QHBoxLayout;
    for (int i = 0; i < 4; ++i) {
        rateEdits[size_t(i)] = MakeNamed<QLineEdit>(TabMonitor, kD83RateNames[i]);
        rateEdits[size_t(i)]->setReadOnly(true);
        // The field takes the colour of its series, so the row of rates also serves as the chart's
        // legend.
        d83Paint(rateEdits[size_t(i)], kD83SeriesColours[i]);
        rates->addWidget(rateEdits[size_t(i)]);
    }
    TRateChart::Options chart;
    chart.colours.assign(std::begin(kD83SeriesColours), std::end(kD83SeriesColours));
    chart.axisMinimum = -5;
    chart.axisMaximum = 50;
    chart.window = 25;
    // Below the axis minimum of -5, so a point with this value falls outside the visible range.
    chart.emptyValue = -100;
    Chart1 = new TRateChart(chart, TabMonitor);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle(QStringLiteral("Monitor"));
    monitor->addLayout(rates);
    monitor->addWidget(Chart1, 1);

    (new QVBoxLayout(this))->addWidget(PageControl1);

    const TAddressGetters address{[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }};
    // Bound to the whole panel and not to one page, because the fields of this block are spread
    // over the parameter and SFN pages.
    m_params = new TBlockBinding(this, kD83ParamLayout, D83ParamRequests(), address);
    // Each layer has a binder of its own on the same block. They aren't part of m_params, so
    // InitUI, showExtras and collectExtras each have to go through them.
    for (int l = 0; l < kD83Layers; ++l)
        m_layers[size_t(l)] = std::make_unique<TBlockBinder>(this, D83LayerInBlock(l));
    m_params->afterShow = [this](const QByteArray &block) { showExtras(block); };
    m_params->afterCollect = [this](QByteArray &block) { collectExtras(block); };

    for (QPushButton *get : {btnGet, btnGetSfn})
        connect(get, &QPushButton::clicked, this, [this] { onGet(); });
    for (QPushButton *set : {btnSet, btnSetSfn})
        connect(set, &QPushButton::clicked, this, [this] { onSet(); });
    // The precorrection buttons read the parameters and hand over to the precorrection dialog.
    for (QPushButton *get : {btnGet, btnGetSfn, btnNonLinear, Button2})
        DeclareControl(get, DeviceButtonRole::Reads);
    for (QPushButton *set : {btnSet, btnSetSfn})
        DeclareControl(set, DeviceButtonRole::Writes);
    connect(btnNonLinear, &QPushButton::clicked, this, [this] {
        // click() runs onGet before it returns, so the test below comes after the attempt to read.
        btnGet->click();
        // The dialog is handed the spectrum inversion of the parameters: only the bound unit's.
        if (!m_params->item()->IsFilledFor(m_params->boundPart())) {
            report(QStringLiteral("Linear DPD: not opened, the parameters were not read from the device"));
            return;
        }
        ShowLinearPrecorrection(GetDeviceIp(), GetDevicePort(), kD83DeviceType,
                                quint8(m_params->kept().at(kD83SpecInvertOffset)), 1);
    });
    // This dialog is given only the address and device type, so nothing depends on the parameters
    // having been read.
    connect(Button2, &QPushButton::clicked, this, [this] {
        btnGet->click();
        ShowNonLinearPrecorrection(GetDeviceIp(), GetDevicePort(), kD83DeviceType);
    });
    // The mode lists have no member and are looked up by name. qobject_cast gives null for a
    // missing widget or another type, and then the connection is left out.
    if (auto *net = qobject_cast<QComboBox *>(named("cbchNetMode")))
        connect(net, &QComboBox::currentIndexChanged, this, [this] { cbchNetModeChange(); });
    if (auto *mode = qobject_cast<QComboBox *>(named("cbchTransMode")))
        connect(mode, &QComboBox::currentIndexChanged, this, [this] { cbchTransModeChange(); });
    // Parameters and Layer are read again each time they are shown, if the device is online.
    // Monitor starts with a fresh chart, and the other two pages cause nothing.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget *page = PageControl1->widget(index);
        if (page == tabParams && IsDeviceOnline())
            btnGet->click();
        else if (page == TabMonitor)
            resetChart();
        else if (page == tabLayer && IsDeviceOnline())
            layerPage->btnGetPrgInf->click();
    });
}

// Defined here, where TBlockBinder is a complete type, as the unique_ptr elements of m_layers need
// it for deletion.
TfmD83::~TfmD83() = default;

// Searches all descendants, not just direct children, so it also reaches controls inside the pages
// and group boxes. Gives null when no widget has the name, which callers have to test.
QWidget *TfmD83::named(const char *name) const
{
    return findChild<QWidget *>(QLatin1String(name));
}

void TfmD83::InitUI()
{
    // Binding comes first, because the change handlers called at the end of this method read the
    // current entries of the bound lists.
    m_params->binder().Bind();
    for (auto &layer : m_layers)
        layer->Bind();

    btnGet->setText(Text(TextId::Get));
    btnGetSfn->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    btnSetSfn->setText(Text(TextId::Set));
    btnNonLinear->setText(QStringLiteral("Linear DPD"));
    Button2->setText(QStringLiteral("NonLinear DPD"));

    for (const char *name : kD83HiddenControls) {
        for (const QString &n : {QString::fromLatin1(name), QString(QStringLiteral("lbl") + QLatin1String(name))})
            if (QWidget *w = findChild<QWidget *>(n))
                w->setVisible(false);
    }
    // Done before cbchNetModeChange runs, which has the last word on a control that its own lists
    // name too.
    for (const char *name : kD83SfnFixedControls) {
        if (QWidget *w = named(name))
            w->setEnabled(false);
    }
    // Only layer A offers partial reception; the boxes of B and C are hidden as well as disabled.
    // Whether A's box is live is settled afterwards by cbchNetModeChange.
    chkPartialReception[0]->setEnabled(true);
    for (int l = 1; l < kD83Layers; ++l) {
        chkPartialReception[size_t(l)]->setEnabled(false);
        chkPartialReception[size_t(l)]->setVisible(false);
    }

    // Called directly, since the signals come only with a change: without these calls the total,
    // the interleave lists and the enabled states would not match the first selection.
    cbchTransModeChange();
    cbSeNumberChange();
    cbchNetModeChange();
    PageControl1->setCurrentIndex(0);
    resetChart();
}

void TfmD83::SetActive(bool active)
{
    // The base class goes first, so that IsActive() below already gives the new state.
    // Deactivating sends no request.
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline())
        btnGet->click();
}

// Sends no reset command itself; it only reads the parameters again so the page follows the
// device.
void TfmD83::FactorySetting()
{
    btnGet->click();
}

// The fields outside the layout are filled through the afterShow hook, which calls showExtras.
void TfmD83::onGet()
{
    m_params->Get();
}

// Writes the parameters and reads them back. A false result from the guard ends it there, with no
// message from here and no reread, so the user's entries stay on the page.
void TfmD83::onSet()
{
    // Starts as NotSent, so it counts as a failure unless Set itself reports Ok.
    BlockExchangeResult result = BlockExchangeResult::NotSent;
    if (!GuardConversion([&] { result = m_params->Set(); }, this))
        return;
    if (result != BlockExchangeResult::Ok)
        report(QStringLiteral("Set: the device did not answer the parameters"));
    // Runs after a failed Set too: the page should show what the device holds, not what was meant
    // to be sent.
    btnGet->click();
}

// Shows the parts of the block that the main layout leaves out: layer rows, output power and
// lamps. The three handlers come last because they work from the values just shown, and their
// signals may not have fired if no index changed.
void TfmD83::showExtras(const QByteArray &block)
{
    for (auto &layer : m_layers)
        layer->Show(block);
    edtnsSFNOuputPower->setText(D83OutputPowerText(qFromLittleEndian<quint16>(block.constData() + kD83OutputPowerOffset)));
    // The flags are the first two bytes of the block, low byte first; PollStatus writes fresh ones
    // to the same place.
    showLamps(qFromLittleEndian<quint16>(block.constData()));
    cbSeNumberChange();
    cbchTransModeChange();
    cbchNetModeChange();
}

// Each layer takes the block left by the one before and returns it with its own fields put in, so
// the result must be assigned back every time; otherwise only one layer's edits would survive. The
// block as last read goes along as second argument.
void TfmD83::collectExtras(QByteArray &block)
{
    for (auto &layer : m_layers)
        block = layer->Collect(block, m_params->readBlock());
}

// Refills the interleave lists with the texts that belong to the chosen transmission mode, keeping
// each selection by position.
void TfmD83::cbchTransModeChange()
{
    auto *mode = qobject_cast<QComboBox *>(named("cbchTransMode"));
    // 255 stands for no selection or a missing control. If the table gives no texts for the value,
    // the lists stay as they are.
    const int value = mode && mode->currentIndex() >= 0 ? mode->currentData().toInt() : 255;
    const TextValueTable texts = D83InterleaveTexts(value);
    if (texts.empty())
        return;
    for (QComboBox *list : cbInterLen) {
        // Clearing and refilling would otherwise emit a change signal for each step.
        const QSignalBlocker quiet(list);
        const int at = list->currentIndex();
        list->clear();
        for (const TTextValue &row : texts)
            list->addItem(QString::fromUtf8(row.text), row.value);
        // Needed even when nothing was selected: adding the first item to an empty list selects
        // it, and setting the old index, -1 included, undoes that.
        list->setCurrentIndex(at);
    }
}

// Adds up the segments of the layers and paints the total and all segment lists red while the sum
// differs from kD83SegmentTotal. It changes colours only, not the selections. Texts of "1", "12"
// and an empty one give 1 + 12 + 0 = 13, since toInt() returns 0 for text that isn't a number.
void TfmD83::cbSeNumberChange()
{
    int total = 0;
    for (QComboBox *list : cbSegNumber)
        total += list->currentText().trimmed().toInt();
    editSegNumberTotal->setText(QString::number(total));
    // The normal colour is taken from the panel's own palette, as the painted widgets may already
    // be red.
    const QColor colour = total == kD83SegmentTotal ? palette().color(QPalette::Base) : QColor(Qt::red);
    d83Paint(editSegNumberTotal, colour);
    for (QComboBox *list : cbSegNumber)
        d83Paint(list, colour);
}

// Enables the controls that apply to the chosen network mode. Entry data 0 turns on the MFN TS
// group and 2 the SFN group; for any other value, including the 255 used when nothing is selected,
// both groups are off.
void TfmD83::cbchNetModeChange()
{
    auto *net = qobject_cast<QComboBox *>(named("cbchNetMode"));
    const int mode = net && net->currentIndex() >= 0 ? net->currentData().toInt() : 255;
    const bool mfnTs = mode == 0;
    const bool sfn = mode == 2;
    // Names without a widget are skipped, so the lists may hold controls of any page. With a
    // caption, the widget named "lbl" plus the control's name follows the same state.
    auto setLive = [this](const char *name, bool on, bool withCaption) {
        if (QWidget *w = named(name))
            w->setEnabled(on);
        if (withCaption)
            if (QWidget *w = findChild<QWidget *>(QStringLiteral("lbl") + QLatin1String(name)))
                w->setEnabled(on);
    };
    for (int l = 0; l < kD83Layers; ++l) {
        for (QWidget *w : std::initializer_list<QWidget *>{cbSegNumber[size_t(l)], cbCarriMod[size_t(l)],
                                                           cbConCodRate[size_t(l)], cbInterLen[size_t(l)]})
            w->setEnabled(mfnTs);
        // Keeps the rule from InitUI that partial reception belongs to layer A alone; the boxes of
        // the others stay disabled in every mode.
        chkPartialReception[size_t(l)]->setEnabled(mfnTs && l == 0);
        // The layer labels are captions themselves, so no second "lbl" widget is looked up.
        setLive(kD83LayerLabels[l], mfnTs, false);
    }
    setLive("chkchDeMuxEnable", mfnTs, false);
    for (const char *name : kD83MuxControls)
        setLive(name, mfnTs, false);
    for (const char *name : kD83SfnControls)
        setLive(name, sfn, true);
    for (const char *name : kD83MfnTsControls)
        setLive(name, mfnTs, true);
}

// Each lamp picks its own bit by the table, so bits and lamps needn't be in the same order: for a
// lamp on bit 3, flags of 0x0008 give red and 0x0007 green.
void TfmD83::showLamps(quint16 flags)
{
    for (size_t i = 0; i < lamps.size(); ++i)
        lamps[i]->setLamp((flags >> kD83Lamps[i].bit) & 1 ? LampColour::Red : LampColour::Green);
}

void TfmD83::resetChart()
{
    Chart1->Reset();
}

// Polls whichever page is shown, since one answer serves both the lamps on the parameter page and
// the chart. Address and port are copied first because the exchanges run off the GUI thread.
void TfmD83::PollStatus()
{
    if (!IsDeviceOnline())
        return;
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    PollOffGuiThread<TD83PollResult>(
        this, m_pollBusy,
        [ip, port] {
            TD83PollResult r;
            const QByteArray status = d83Exchange(ip, port, 0x15, kD83StatusTimeoutMs);
            // The reply must repeat the three request bytes and hold two more for the flags, hence
            // at least 5. A reply that is shorter or starts otherwise leaves statusOk false, and
            // the lamps keep their state.
            if (status.size() >= 5 && status.startsWith(QByteArray("\x47\x83\x15", 3))) {
                r.statusOk = true;
                r.flags = qFromLittleEndian<quint16>(status.constData() + 3);
            }
            // Asked for even when the status request failed, so the rates don't depend on it.
            r.rates = D83RatesFromReply(d83Exchange(ip, port, 0x21, kD83RateTimeoutMs));
            return r;
        },
        [this](const TD83PollResult &r) {
            if (r.statusOk) {
                // Only the flag bytes of the kept block are replaced, so it agrees with the lamps
                // while the parameters stay as read. The kept block must hold at least two bytes.
                QByteArray kept = m_params->kept();
                qToLittleEndian<quint16>(r.flags, kept.data());
                m_params->setKept(kept);
                showLamps(r.flags);
            }
            // Every tick moves the chart on; a tick without rates plots zeros.
            const auto &m = r.rates.mbps;
            Chart1->AddSample({double(m[0]), double(m[1]), double(m[2]), double(m[3])});
            // Puts prefix, value and unit together without spaces: 12.5 at index 1 reads "Layer
            // A:12.5Mbps".
            for (int i = 0; i < 4; ++i)
                rateEdits[size_t(i)]->setText(QLatin1String(kD83RatePrefixes[i]) + QString::number(m[size_t(i)])
                                              + QStringLiteral("Mbps"));
        });
}

// Common outlet for failure messages; the layer and pass-through pages reach it through the
// function given to them in the constructor.
void TfmD83::report(const QString &message)
{
    ReportDeviceFailure(message);
}

TfmDev *CreateTfmD83(QWidget *owner)
{
    return new TfmD83(owner);
}

} // namespace orvik
