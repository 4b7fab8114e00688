/*
 * Builds the tabbed panel of an ISDB-T unit and carries its parameters between the unit and the
 * controls. A Get reads the blocks one by one in a job, keeps the bytes that came and shows them
 * through the block binders; a Set collects the controls into copies, writes them in turn and
 * reads back after full success. Kept items record which unit each block, PMT layer table and send
 * speed was read from, and a Set depends on them, so values of one unit do not go to another.
 * Construction creates the controls; InitUI must follow to fill the lists and captions.
 */
#include "panels/d89/d89_isdbt_remux_panel.h"
#include "editors/nit/typed_nit.h"

#include "panels/core/d89_exchange.h"
#include "editors/nit/local_time_offset_frame.h"
#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_list.h"
#include "panels/d89/d89_mux_page.h"
#include "panels/d89/d89_nit_frame.h"
#include "toolbox/psi/isdb_mux_exchange.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/device_job.h"

#include <QtGui/QPalette>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD89ReadTimeoutMs = 1000;
// The reply length QueryCmd4 reports is compared with this: four bytes on top of the one byte per
// PMT, so a reply that ends inside the table falls short of it.
constexpr int kD89PmtReplySize = 4 + kD89PmtCount;

const char *const kD89LayerNames[] = {"A", "B", "C"};
// Captions and object-name keys of the send speeds, kept in the same order. The position is also
// the table number that goes into GetTableSpeed and SetTableSpeed, so reordering these arrays
// would send a speed to a different table.
const char *const kD89TableNames[] = {"PAT", "PMT", "CAT", "NIT", "SDT", "TOT/TDT"};
const char *const kD89TableKeys[] = {"Pat", "Pmt", "Cat", "Nit", "Sdt", "Tot"};
// The layer groups use a different set from the speeds above: PMT is absent because each PMT has
// its own row on the PMT pages, and TOT and TDT are two groups here although they share one send
// speed.
const char *const kD89SiKeys[] = {"PAT", "CAT", "NIT", "SDT", "TOT", "TDT"};

// Hands over the array's own memory as pointer and length, so the array must stay alive and
// unchanged while the result is in use. The write steps hold their QByteArray by value for this
// reason and make the view only inside the call.
ConstBytes D89Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())};
}

// Output numbers appear in two forms in object names: this suffix counts from one, while D89ChKey
// counts from zero. Output 0 therefore has names ending in "_out1" and layer groups named with
// "Ch00".
QString D89OutSuffix(int output) { return QStringLiteral("_out%1").arg(output + 1); }
QString D89ChKey(int output) { return QStringLiteral("Ch0%1").arg(output); }

// A block read whose reply must echo the request and carry the whole block.
std::optional<QByteArray> D89ReadBlock(const QString &ip, int port, const QByteArray &request, int size)
{
    QByteArray out(size, '\0');
    int carried = 0;
    // The order of the two tests matters: the query fills carried before it is compared. A reply
    // that echoes the request but brings fewer than size bytes counts as no reply, so a block
    // padded with zeros is not taken for the unit's own.
    if (!QueryPayloadEcho(ip, port, D89Bytes(request),
                          MutableBytes(reinterpret_cast<std::uint8_t *>(out.data()), size_t(size)), kD89ReadTimeoutMs,
                          &carried)
        || carried < size)
        return std::nullopt;
    return out;
}

QComboBox *D89Combo(QWidget *parent, const QString &name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(name);
    return combo;
}

QLabel *D89Label(QWidget *parent, const QString &name, const QString &text)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The window colour when the total is right, red on every control of the sum otherwise.
void D89Colour(QWidget *control, bool right)
{
    // Both roles are set because the total is a line edit and the segment counts are combo boxes,
    // and styles commonly paint the first with Base and the second with Button. The normal colours
    // come from the application palette, not from the control, whose own palette may still hold
    // the red of an earlier call.
    QPalette palette = control->palette();
    const QColor colour = right ? QApplication::palette().color(QPalette::Base) : QColor(Qt::red);
    palette.setColor(QPalette::Base, colour);
    palette.setColor(QPalette::Button, right ? QApplication::palette().color(QPalette::Button) : colour);
    control->setPalette(palette);
}

} // namespace

TfmD89::TfmD89(QWidget *owner) : TfmDev(owner), m_versionBusy(std::make_shared<bool>(false))
{
    setObjectName(QStringLiteral("TfmD89"));
    FDevType = kD89DeviceType;
    // The blocks start as zeros at full size, before any page is built. ReadTransMode and
    // ShowParams index byte 1 without a length check, and they run from InitUI or a list change,
    // which can come before the first Get.
    for (int out = 0; out < kD89Outputs; ++out) {
        m_outParams[out] = QByteArray(kD89OutParamsSize, '\0');
        m_tsIds[out] = QByteArray(kD89TsIdsSize, '\0');
        m_siLayers[out] = QByteArray(kD89SiLayersSize, '\0');
    }
    m_common = QByteArray(kD89CommonParamsSize, '\0');

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // "Parameters" with its sub-pages and the Get and Set buttons below them.
    auto *parameters = new QWidget;
    parameters->setObjectName(QStringLiteral("tsParameters"));
    pgParameters = new QTabWidget(parameters);
    pgParameters->setObjectName(QStringLiteral("pgParameters"));
    auto *common = new QWidget;
    common->setObjectName(QStringLiteral("tsCommon"));
    // This page also creates btnTessaly, btnSpeedGet and btnSpeedSet, so it has to be built before
    // the connects further down use those pointers.
    buildCommonPage(common);
    pgParameters->addTab(common, QStringLiteral("Common"));
    for (int out = 0; out < kD89Outputs; ++out) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tsOut%1").arg(out + 1));
        buildOutPage(page, out);
        pgParameters->addTab(page, QStringLiteral("Out%1").arg(out + 1));
    }
    for (int out = 0; out < kD89Outputs; ++out) {
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("tsCh%1Pmt").arg(out + 1));
        buildPmtPage(page, out);
        pgParameters->addTab(page, QStringLiteral("CH%1 PMT").arg(out + 1));
    }
    for (int out = 0; out < kD89Outputs; ++out) {
        nitFrames[out] = new TfmD89Nit;
        nitFrames[out]->setObjectName(QStringLiteral("fmD89Nit%1").arg(out + 1));
        pgParameters->addTab(nitFrames[out], out == 0 ? QStringLiteral("NIT1") : QStringLiteral("Nit2"));
    }
    pgParameters->addTab(buildTotPage(), QStringLiteral("TOT  TDT"));
    btnGet = new QPushButton(parameters);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(parameters);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    // Set stays disabled until updateSetEnabled finds all the parameter items filled for the bound
    // unit, so the zero blocks from above cannot be written as settings.
    btnSet->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    auto *parametersLayout = new QVBoxLayout(parameters);
    parametersLayout->addWidget(pgParameters);
    parametersLayout->addLayout(buttons);
    PageControl1->addTab(parameters, QStringLiteral("Parameters"));

    fmD89Mul1 = new TfmD89Mul;
    PageControl1->addTab(fmD89Mul1, QStringLiteral("Mux"));
    fmD89TransparentTransmit1 = new TfmIsdbTransparentTransmit;
    fmD89TransparentTransmit1->setObjectName(QStringLiteral("fmD89TransparentTransmit1"));
    PageControl1->addTab(fmD89TransparentTransmit1, QStringLiteral("Transparent Transmit"));
    auto *sfnPage = new QWidget;
    sfnPage->setObjectName(QStringLiteral("tsSfn"));
    buildSfnPage(sfnPage);
    PageControl1->addTab(sfnPage, QStringLiteral("SFN"));
    fmNIT1 = new TfmNIT;
    fmNIT1->setObjectName(QStringLiteral("fmNIT1"));
    const int nitTab = PageControl1->addTab(fmNIT1, QStringLiteral("NIT"));
    // A NIT composed for one unit goes only to it: binding another forgets it (its Set is the
    // panel's own, which asks first).
    m_typedNit = new TTypedNit(this, fmNIT1, [this] { return BoundUnit(); }, QStringLiteral("NIT"));
    // The page is built and its Send button is declared below like the other controls, but its tab
    // starts hidden. Code that needs the page back has to show the tab by this index.
    PageControl1->setTabVisible(nitTab, false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(btnGet, &QPushButton::clicked, this, &TfmD89::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmD89::btnSetClick);
    connect(btnSpeedGet, &QPushButton::clicked, this, &TfmD89::btnSpeedGetClick);
    connect(btnSpeedSet, &QPushButton::clicked, this, &TfmD89::btnSpeedSetClick);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmD89::btnTessalyClick);
    // Positions 0 to 6 belong to the seven blocks in the order of D89ParameterReads, and position
    // 7 + output to that output's PMT layer table. btnGetClick fills the items by the same
    // arithmetic, so the two must change together.
    for (int i = 0; i < 7 + kD89Outputs; ++i)
        m_paramItems.push_back(new TKeptItem(this, i < 7 ? QStringLiteral("parameters") : QStringLiteral("PMT layers")));
    // Rebinding empties every block and list; each item clears itself.
    new TKeptState(this, [this] { forgetDevice(); });
    // The speeds have one item for each pair of output and table instead of one for the whole
    // group. When some speed replies are lost, the ones that came can still be written back and
    // the others are left out of the Set.
    for (int out = 0; out < kD89Outputs; ++out) {
        m_sfnRead[out] = new TKeptItem(this, QStringLiteral("SFN output %1").arg(out + 1));
        for (int table = 0; table < kTables; ++table)
            m_speedsRead[out][table] = new TKeptItem(this, QStringLiteral("table send speeds"));
    }
    m_passRead = new TKeptItem(this, QStringLiteral("pass-through table"));
    m_totTimeRead = new TKeptItem(this, QStringLiteral("TOT time"));
    // Tells the base panel which buttons read from the unit and which write to it; a new button
    // that talks to the unit needs its role declared here too. In the request list that follows,
    // the explicit lengths matter: two of the prefixes end in a zero byte, which a plain C string
    // would drop.
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    DeclareControl(btnSpeedGet, DeviceButtonRole::Reads);
    DeclareControl(btnSpeedSet, DeviceButtonRole::Writes);
    DeclareControl(fmD89TransparentTransmit1->btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(fmD89TransparentTransmit1->btnSetTransparentTransmitTable, DeviceButtonRole::Writes);
    DeclareControl(fmNIT1->btnSend, DeviceButtonRole::Writes);
    // The reads that carry an output, layer, channel, index or table: the parameter blocks, the PMT
    // layers, the table send speeds, the SFN data and sites, the pass-through entries, the NITs in
    // pieces, the local time offsets, and the programs of the Mux page.
    DeclareReadRequests(this, {{QByteArray("\x47\x89\x30", 3), 4},
                               {QByteArray("\x47\x89\x09", 3), 5},
                               {QByteArray("\x47\x89\x0c\x00", 4), 5},
                               {QByteArray("\x47\x89\x34", 3), 4},
                               {QByteArray("\x47\x89\x22", 3), 5},
                               {QByteArray("\x47\x89\x0d", 3), 5},
                               {QByteArray("\x47\x89\x0d", 3), 9},
                               {QByteArray("\x47\x89\x0a\x00", 4), 8},
                               {QByteArray("\x47\x89\x24", 3), 12},
                               {QByteArray("\x47\x89\x2c", 3), 5},
                               {QByteArray("\x47\x89\x03", 3), 4},
                               {QByteArray("\x47\x89\x04", 3), 5},
                               {QByteArray("\x47\x89\x05", 3), 7}});
}

// Defined here and not in the class because the binders are held by unique_ptr, and TBlockBinder
// is a complete type at this point.
TfmD89::~TfmD89() = default;

// Bound to another device: every block, table and list read from the one left behind goes, the
// controls show the not-read state, and each Set waits for a read of the new one.
void TfmD89::forgetDevice()
{
    // -1000 means that no version code has been applied. Without this reset, a new unit with the
    // same code as the old one would be taken as already handled by applyVersionCode.
    m_lastVersionCode = -1000;
    for (int out = 0; out < kD89Outputs; ++out) {
        m_outParams[out] = QByteArray(kD89OutParamsSize, '\0');
        m_tsIds[out] = QByteArray(kD89TsIdsSize, '\0');
        m_siLayers[out] = QByteArray(kD89SiLayersSize, '\0');
        for (auto &row : pmtBoxes[out])
            for (QCheckBox *box : row) {
                const QSignalBlocker quiet(box);
                box->setChecked(false);
            }
        // A speed edit cannot hold zero, so 1, the lowest value of its range, is the not-read
        // state. It is not sent as a speed: btnSpeedSetClick skips a speed whose kept item is not
        // filled for the bound unit.
        for (QSpinBox *spin : speedEdits[out])
            spin->setValue(1);
        m_sfn[out] = TD89SfnOutput{};
        m_sfnCommonBinders[out]->Show(m_sfn[out].common);
        fillSiteTabs(out);
    }
    m_common = QByteArray(kD89CommonParamsSize, '\0');
    fmD89TransparentTransmit1->lvTransparentTransmit->clear();
    fmLocal_time_offse_frame1->lvNit->clear();
    fmLocal_time_offse_frame2->lvNit->clear();
    // Runs after the blocks were zeroed, because it draws from them; called earlier it would put
    // the old unit's values back on the controls. updateSetEnabled then follows the kept items.
    ShowParams();
    updateSetEnabled();
}

void TfmD89::buildCommonPage(QWidget *page)
{
    auto *grid = new QGridLayout;
    cbRefenceClock = D89Combo(page, QStringLiteral("cbRefenceClock"));
    grid->addWidget(D89Label(page, QStringLiteral("lblRefenceClock"), QStringLiteral("Reference Clock")), 0, 0);
    grid->addWidget(cbRefenceClock, 0, 1);
    cbchBackupSetting = D89Combo(page, QStringLiteral("cbchBackupSetting"));
    lblchBackupSetting = D89Label(page, QStringLiteral("lblchBackupSetting"), QString());
    grid->addWidget(lblchBackupSetting, 1, 0);
    grid->addWidget(cbchBackupSetting, 1, 1);
    btnTessaly = new QPushButton(page);
    btnTessaly->setObjectName(QStringLiteral("btnTessaly"));
    grid->addWidget(btnTessaly, 2, 1);
    // Created once the page's lists exist; they stay unfilled until InitUI calls Bind on this
    // binder.
    m_commonBinder = std::make_unique<TBlockBinder>(page, kD89CommonLayout);

    auto *speeds = new QGroupBox(QStringLiteral("Table Send Speed(Unit 200ms)"), page);
    speeds->setObjectName(QStringLiteral("gbTableSendSpeed"));
    auto *speedGrid = new QGridLayout(speeds);
    for (int out = 0; out < kD89Outputs; ++out)
        speedGrid->addWidget(new QLabel(QStringLiteral("Out%1").arg(out + 1), speeds), 0, out + 1);
    for (int table = 0; table < kTables; ++table) {
        speedGrid->addWidget(new QLabel(QString::fromLatin1(kD89TableNames[table]), speeds), table + 1, 0);
        // The grid has a row per table and a column per output, but speedEdits is indexed output
        // first. For example, speedEdits[1][2], the CAT speed of the second output, sits in row 3
        // and column 2, as row 0 and column 0 hold the captions.
        for (int out = 0; out < kD89Outputs; ++out) {
            auto *spin = new QSpinBox(speeds);
            spin->setObjectName(QStringLiteral("edt%1Ch%2").arg(QLatin1String(kD89TableKeys[table])).arg(out));
            // By the caption's unit of 200 ms, the range runs from 0.2 seconds at 1 to 600 seconds
            // at 3000, and 5 stands for one second. Values read outside the range are handled in
            // btnSpeedGetClick, which keeps them beside the edit.
            spin->setRange(1, 3000);
            spin->setValue(1);
            speedEdits[out][table] = spin;
            speedGrid->addWidget(spin, table + 1, out + 1);
        }
    }
    btnSpeedGet = new QPushButton(QStringLiteral("Get"), speeds);
    btnSpeedGet->setObjectName(QStringLiteral("btnSpeedGet"));
    btnSpeedSet = new QPushButton(QStringLiteral("Set"), speeds);
    btnSpeedSet->setObjectName(QStringLiteral("btnSpeedSet"));
    speedGrid->addWidget(btnSpeedGet, kTables + 1, 1);
    speedGrid->addWidget(btnSpeedSet, kTables + 1, 2);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(speeds);
    layout->addStretch();
}

void TfmD89::buildOutPage(QWidget *page, int output)
{
    const QString out = D89OutSuffix(output);
    auto *top = new QGridLayout;
    // The list is kept in modeLists because ReadTransMode needs it later. The label next to it
    // gets its text in InitUI, which finds it by its object name and uses the result without a
    // null check, so the two names must stay the same.
    modeLists[output] = D89Combo(page, QStringLiteral("cbchTransMode") + out);
    top->addWidget(D89Label(page, QStringLiteral("lblchTransMode") + out, QString()), 0, 0);
    top->addWidget(modeLists[output], 0, 1);
    top->addWidget(D89Label(page, QStringLiteral("lblCurrent_guard_interval") + out, QStringLiteral("Guard Interval")),
                   1, 0);
    top->addWidget(D89Combo(page, QStringLiteral("cbCurrent_guard_interval") + out), 1, 1);
    auto *partial = new QCheckBox(QStringLiteral("Partial Reception"), page);
    partial->setObjectName(QStringLiteral("chkPartialReception") + out);
    top->addWidget(partial, 2, 1);

    // The twelve layer lists: a row per layer under its label, a column per setting under its label.
    auto *layers = new QGridLayout;
    const QString columns[][2] = {{QStringLiteral("lblchSegNumber"), QStringLiteral("Seg Number")},
                                  {QStringLiteral("lblchCarriMod"), QStringLiteral("Carri Mod")},
                                  {QStringLiteral("lblchConCodRate"), QStringLiteral("Con Cod Rate")},
                                  {QStringLiteral("lblInterLen"), QStringLiteral("Inter Len")}};
    for (int c = 0; c < 4; ++c)
        layers->addWidget(D89Label(page, columns[c][0] + out, columns[c][1]), 0, c + 1);
    for (int layer = 0; layer < kLayers; ++layer) {
        const QString letter = QLatin1String(kD89LayerNames[layer]);
        layers->addWidget(D89Label(page, QStringLiteral("lblLayer") + letter + out, QStringLiteral("Layer ") + letter),
                          layer + 1, 0);
        segmentLists[output][layer] = D89Combo(page, QStringLiteral("cbLayer%1Segments").arg(letter) + out);
        modulationLists[output][layer] = D89Combo(page, QStringLiteral("cbLayer%1Modulation").arg(letter) + out);
        codeRateLists[output][layer] = D89Combo(page, QStringLiteral("cbLayer%1CodeRate").arg(letter) + out);
        interleaveLists[output][layer] = D89Combo(page, QStringLiteral("cbLayer%1Interleave").arg(letter) + out);
        layers->addWidget(segmentLists[output][layer], layer + 1, 1);
        layers->addWidget(modulationLists[output][layer], layer + 1, 2);
        layers->addWidget(codeRateLists[output][layer], layer + 1, 3);
        layers->addWidget(interleaveLists[output][layer], layer + 1, 4);
    }
    // The total is derived from the segment lists by ShowSegmentTotal and is not an input, hence
    // disabled. No block holds it.
    segmentTotals[output] = new QLineEdit(page);
    segmentTotals[output]->setObjectName(QStringLiteral("editSegNumberTotal") + out);
    segmentTotals[output]->setEnabled(false);
    layers->addWidget(D89Label(page, QStringLiteral("lblSegNumberTotal") + out, QStringLiteral("Total")), kLayers + 1,
                      0);
    layers->addWidget(segmentTotals[output], kLayers + 1, 1);
    m_outBinders[output] = std::make_unique<TBlockBinder>(page, kD89OutParamsLayout[output]);

    // Stream ids and bandwidth: laid out by their rows.
    auto *ids = new QGridLayout;
    // No control is created here for the stream ids: the binder places the rows of its layout into
    // the grid itself. A new field in that block belongs in kD89TsIdsLayout, not on this page.
    m_tsIdBinders[output] = std::make_unique<TBlockBinder>(page, kD89TsIdsLayout[output]);
    m_tsIdBinders[output]->LayOut(ids);

    // The layer of each table.
    auto *tables = new QHBoxLayout;
    // The groups are not kept in members. They belong to the page and carry names made of the
    // zero-based channel key and the table key, such as "rgCh00_chPAT", so the names must stay in
    // step with the SI layer layout.
    for (const char *key : kD89SiKeys) {
        auto *group = new RadioGroup(QString::fromLatin1(key), page);
        group->setObjectName(QStringLiteral("rg%1_ch%2").arg(D89ChKey(output), QLatin1String(key)));
        tables->addWidget(group);
    }
    m_siBinders[output] = std::make_unique<TBlockBinder>(page, kD89SiLayersLayout[output]);

    auto *layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addLayout(layers);
    layout->addLayout(ids);
    layout->addLayout(tables);
    layout->addStretch();

    // Connected last, when the interleave lists and the total that the handlers touch exist. A
    // change of mode renames the interleave entries, and a change in one of the segment lists
    // recounts the total of this output only.
    connect(modeLists[output], &QComboBox::currentIndexChanged, this, [this, output] { ReadTransMode(output); });
    for (QComboBox *segments : segmentLists[output])
        connect(segments, &QComboBox::currentIndexChanged, this, [this, output] { ShowSegmentTotal(output); });
}

void TfmD89::buildPmtPage(QWidget *page, int output)
{
    auto *scroll = new QScrollArea(page);
    scroll->setObjectName(QStringLiteral("sbCh%1").arg(output));
    scroll->setWidgetResizable(true);
    // The rows get no parent here because setWidget below hands them to the scroll area, which
    // then owns them together with the boxes.
    auto *rows = new QWidget;
    auto *grid = new QGridLayout(rows);
    grid->setVerticalSpacing(4);
    grid->addWidget(D89Label(rows, QStringLiteral("lblCh%1PMT").arg(output), QStringLiteral("PMT")), 0, 0);
    for (int layer = 0; layer < kLayers; ++layer)
        grid->addWidget(D89Label(rows, QStringLiteral("lblCh%1Layer%2").arg(output).arg(QLatin1String(kD89LayerNames[layer])),
                                 QStringLiteral("Layer %1").arg(QLatin1String(kD89LayerNames[layer]))),
                        0, layer + 1);
    for (int row = 0; row < kD89PmtCount; ++row) {
        grid->addWidget(new QLabel(QStringLiteral("PMT%1").arg(row + 1, 2, 10, QLatin1Char('0')), rows), row + 1, 0);
        for (int layer = 0; layer < kLayers; ++layer) {
            auto *box = new QCheckBox(rows);
            // Names count PMTs from one with two digits, while the array index and the tag count
            // from zero. The box at row 0, layer 1 of output 0 is "chkCh0Pmt01LayerB" with tag 0.
            box->setObjectName(QStringLiteral("chkCh%1Pmt%2Layer%3")
                                   .arg(output)
                                   .arg(row + 1, 2, 10, QLatin1Char('0'))
                                   .arg(QLatin1String(kD89LayerNames[layer])));
            box->setProperty("tag", row);
            pmtBoxes[output][row][layer] = box;
            grid->addWidget(box, row + 1, layer + 1);
            // clicked is used and not toggled, so only the operator's action starts the one-layer
            // rule. The setChecked calls in showPmtTable, forgetDevice and the handler itself do
            // not emit clicked and cannot re-enter it.
            connect(box, &QCheckBox::clicked, this,
                    [this, output, row, layer] { pmtLayerCheckClick(output, row, layer); });
        }
    }
    // The empty row after the last PMT takes the spare height, which keeps the rows packed at the
    // top when the page is taller than the table.
    grid->setRowStretch(kD89PmtCount + 1, 1);
    scroll->setWidget(rows);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(scroll);
}

// Has to run once after construction and before the panel is used: it sets the button texts, hands
// the Mux page its owner before that page's own InitUI, and binds the lists. For each output, the
// mode, total and site tabs are refreshed only after Bind, since they depend on the filled lists.
void TfmD89::InitUI()
{
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    lblchBackupSetting->setText(QStringLiteral("Backup Setting"));
    btnTessaly->setText(QStringLiteral("PSI/SI Editor"));
    fmD89Mul1->SetOwner(this);
    fmD89Mul1->InitUI();
    initOtherPages();
    m_commonBinder->Bind();
    for (int out = 0; out < kD89Outputs; ++out) {
        // Fills every list with its table (the interleave lists with mode 1's) and selects item 0.
        m_outBinders[out]->Bind();
        m_tsIdBinders[out]->Bind();
        m_siBinders[out]->Bind();
        m_sfnCommonBinders[out]->Bind();
        m_sfnSiteBinders[out]->Bind();
        findChild<QLabel *>(QStringLiteral("lblchTransMode") + D89OutSuffix(out))
            ->setText(QStringLiteral("transmission mode"));
        // Brings byte 1 of the block and the interleave captions in line with the mode just
        // selected by Bind, so that they agree even if the selection did not change and no signal
        // came.
        ReadTransMode(out);
        ShowSegmentTotal(out);
        fillSiteTabs(out);
    }
    pgParameters->setCurrentIndex(0);
    PageControl1->setCurrentIndex(0);
}

// The version code is forgotten first so that the backup setting is decided again on each
// activation. The state is then asked after the base class has handled the call. The click starts
// the same Get as the operator's; Qt ignores click() on a disabled button, so no read starts while
// Get is disabled.
void TfmD89::SetActive(bool active)
{
    m_lastVersionCode = -1000;
    TfmDev::SetActive(active);
    if (IsActive() && IsDeviceOnline()) {
        UpdateBackupVisibility();
        btnGet->click();
    }
}

void TfmD89::FactorySetting()
{
    btnGet->click();
}

// A poll only refreshes whether the backup setting is visible. It does not read parameters, so it
// cannot overwrite what the operator is editing.
void TfmD89::PollStatus()
{
    UpdateBackupVisibility();
}

void TfmD89::UpdateBackupVisibility()
{
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    if (ip.isEmpty())
        return;
    // The worker gets the address by value and does not touch the panel. Back on the panel, the
    // answer is used only if the bound address is still the one asked, so a late reply from a unit
    // left behind is dropped. A failed query gives nullopt and leaves the visibility as it was.
    PollOffGuiThread<std::optional<unsigned>>(
        this, m_versionBusy,
        [ip, port]() -> std::optional<unsigned> {
            bool ok = false;
            const unsigned code = QueryDeviceVersionCode(ip, port, &ok);
            return ok ? std::optional<unsigned>(code) : std::nullopt;
        },
        [this, ip, port](const std::optional<unsigned> &code) {
            if (code && ip == GetDeviceIp() && port == GetDevicePort())
                applyVersionCode(*code);
        });
}

void TfmD89::applyVersionCode(unsigned code)
{
    // Polls bring the same code again and again; only a change gets past here. SetActive and
    // forgetDevice put m_lastVersionCode back to -1000 to let the next answer through even if it
    // is equal.
    if (int(code) == m_lastVersionCode)
        return;
    m_lastVersionCode = int(code);
    // The backup setting came with version 6.4: the code compared as a number with 6.4.
    const bool shown = double(code) >= 6.4;
    cbchBackupSetting->setVisible(shown);
    lblchBackupSetting->setVisible(shown);
}

void TfmD89::updateSetEnabled()
{
    // All the items must be filled for the unit bound now: the seven blocks and the PMT layer
    // table of each output. One of them still missing keeps Set disabled, while items filled by an
    // earlier Get of the same unit still count.
    btnSet->setEnabled(NotFilledFor(paramItems(), BoundUnit()).empty());
}

// ---- Parameters Get and Set ---------------------------------------------------------------------

void TfmD89::btnGetClick()
{
    // Seven blocks and then each output's PMT layer table, each waiting for its answer: a job with a
    // step a read, whose work holds only the address. What came is taken once the job is Done (a
    // Cancel keeps every control and every kept block as it was).
    struct Reads
    {
        // An empty optional marks a read that failed or was not reached. It stays distinct from a
        // block of zeros, which is a valid answer.
        std::array<std::optional<QByteArray>, 7> blocks;
        std::array<std::optional<QByteArray>, kD89Outputs> pmt;
    };
    constexpr int steps = 7 + kD89Outputs;
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the parameters"), [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &state) {
            const auto &reads = D89ParameterReads();
            Reads got;
            // A lost block does not end the loop: the other blocks are still asked for, and a
            // later Get can fill the gap. Only a Cancel stops it, and it is tested before each
            // request.
            for (int i = 0; i < 7 && !state.Cancelled(); ++i) {
                state.Step(i, steps);
                const TD89Read &read = reads[size_t(i)];
                got.blocks[size_t(i)] = D89ReadBlock(ip, port, read.request, read.size);
            }
            for (int out = 0; out < kD89Outputs && !state.Cancelled(); ++out) {
                state.Step(7 + out, steps);
                QByteArray table(kD89PmtCount, '\0');
                const int length = QueryCmd4(ip, port, 0x47, 0x89, 0x34, std::uint8_t(out),
                                             MutableBytes(reinterpret_cast<std::uint8_t *>(table.data()), kD89PmtCount));
                if (length >= kD89PmtReplySize)
                    got.pmt[size_t(out)] = table;
            }
            return got;
        });
    if (!job)
        return;
    const auto &reads = D89ParameterReads();
    bool anyRead = false;
    for (int i = 0; i < 7; ++i) {
        const TD89Read &read = reads[size_t(i)];
        const std::optional<QByteArray> &block = job->blocks[size_t(i)];
        if (!block)
            continue;
        // The item is marked in the same pass that stores the bytes, so a filled item means that
        // the kept block came from this unit. A block that did not come is skipped before this,
        // and both its item and its old bytes stay.
        m_paramItems[size_t(i)]->Filled(BoundUnit());
        anyRead = true;
        switch (read.block) {
        case D89Block::OutParams: m_outParams[read.output] = *block; break;
        case D89Block::Common: m_common = *block; break;
        case D89Block::TsIds: m_tsIds[read.output] = *block; break;
        case D89Block::SiLayers: m_siLayers[read.output] = *block; break;
        // Present to cover the enum only; the PMT layer tables come through job->pmt and are
        // handled in the loop below.
        case D89Block::PmtLayers: break;
        }
    }
    if (job->blocks[6])
        ShowParams();
    // The PMT layer tables: only a reply that carries the whole table is shown; the grid keeps its
    // boxes otherwise, so a later Set does not put every PMT on no layer.
    for (int out = 0; out < kD89Outputs; ++out) {
        if (!job->pmt[size_t(out)])
            continue;
        showPmtTable(out, *job->pmt[size_t(out)]);
        m_paramItems[size_t(7 + out)]->Filled(BoundUnit());
        anyRead = true;
    }
    if (anyRead)
        NoteDeviceRead();
    updateSetEnabled();
}

void TfmD89::btnSetClick()
{
    // The collected bytes go into locals and not into the members, so a control that fails its
    // check on the second output leaves the kept blocks of the first untouched.
    std::array<QByteArray, kD89Outputs> outParams, tsIds, siLayers, pmt;
    QByteArray common;
    // Every control is checked before the first datagram goes out.
    const bool collected = GuardConversion(
        [&] {
            // Comes first inside the guard: the blocks passed to Collect below are zeros until a
            // read has filled them. If it or a later check fails, GuardConversion returns false
            // and no write step is built.
            RequireFilled(paramItems(), BoundUnit(), btnSet, QStringLiteral("Parameters"));
            for (int out = 0; out < kD89Outputs; ++out) {
                outParams[out] = m_outBinders[out]->Collect(m_outParams[out], m_outParams[out]);
                tsIds[out] = m_tsIdBinders[out]->Collect(m_tsIds[out], m_tsIds[out]);
                siLayers[out] = m_siBinders[out]->Collect(m_siLayers[out], m_siLayers[out]);
                pmt[out] = pmtTable(out);
            }
            common = m_commonBinder->Collect(m_common, m_common);
        },
        this);
    if (!collected)
        return;

    // Block by block, each only once the one before was echoed, each waiting for its echo: a job with
    // the progress form and Cancel, whose steps hold only the bytes collected above. A block is kept
    // as the unit's only once it went. Only a write that went whole is read back: after a stop or a
    // Cancel the controls keep what the operator set, and the row says what went.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    TWriteSteps steps;
    // A step holds the address, header and bytes by value and no pointer to the panel. The second
    // function captures keep by reference, which refers to the member passed in and not to this
    // lambda's parameter, so it stays valid after write returns; it stores the bytes as the
    // unit's.
    const auto write = [&](const QString &name, D89Block block, int out, const QByteArray &bytes, QByteArray &keep) {
        const QByteArray header = D89SetHeader(block, out);
        steps.push_back({name, [ip, port, header, bytes] { return SendHeaderAndDataEcho(ip, port, D89Bytes(header), D89Bytes(bytes)); },
                         [&keep, bytes] { keep = bytes; }});
    };
    const auto output = [](const char *what, int out) {
        return QStringLiteral("%1 of output %2").arg(QString::fromLatin1(what)).arg(out + 1);
    };
    // The order is all output parameters, the common block, all TS ids, all SI layers and then the
    // PMT layers. With two outputs that makes 2 + 1 + 2 + 2 + 2 = 9 steps, and a failure at the
    // third leaves the six after it unsent.
    for (int out = 0; out < kD89Outputs; ++out)
        write(output("parameters", out), D89Block::OutParams, out, outParams[out], m_outParams[out]);
    write(QStringLiteral("common parameters"), D89Block::Common, 0, common, m_common);
    for (int out = 0; out < kD89Outputs; ++out)
        write(output("TS ids", out), D89Block::TsIds, out, tsIds[out], m_tsIds[out]);
    for (int out = 0; out < kD89Outputs; ++out)
        write(output("SI layers", out), D89Block::SiLayers, out, siLayers[out], m_siLayers[out]);
    for (int out = 0; out < kD89Outputs; ++out) {
        const QByteArray table = pmt[out];
        // This step has no function to keep the bytes, because no member holds a PMT table: the
        // check boxes are the only copy, and pmtTable builds the bytes from them for each Set.
        steps.push_back({output("PMT layers", out), [ip, port, out, table] {
                             return SendCmd4(ip, port, 0x47, 0x89, 0x35, std::uint8_t(out), D89Bytes(table)) >= 0;
                         }});
    }
    if (RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the parameters"),
                                  {ip, port, QString(), QStringLiteral("part of the parameters")}, steps,
                                  QStringLiteral("Parameters")))
        btnGet->click();
}

// Draws all controls of the seven blocks from the kept bytes, dropping edits not yet sent. The PMT
// boxes are not part of it.
void TfmD89::ShowParams()
{
    for (int out = 0; out < kD89Outputs; ++out) {
        m_outBinders[out]->Show(m_outParams[out]);
        // The mode is taken from the block and not from the list. The cast keeps a byte above 127
        // from turning negative. Show has already selected the interleave positions by then, and
        // this only changes the entries behind them.
        FillInterleaveLists(out, static_cast<std::uint8_t>(m_outParams[out][1]));
        ShowSegmentTotal(out);
    }
    m_commonBinder->Show(m_common);
    for (int out = 0; out < kD89Outputs; ++out) {
        m_tsIdBinders[out]->Show(m_tsIds[out]);
        m_siBinders[out]->Show(m_siLayers[out]);
    }
}

void TfmD89::ReadTransMode(int output)
{
    const int mode = int(SelectedObject(modeLists[output], 255));
    // The mode goes into the kept block as soon as the list changes, before a Set. Byte 1 of
    // m_outParams is therefore the mode on the screen and not necessarily the one last read from
    // the unit.
    m_outParams[output][1] = char(mode);
    FillInterleaveLists(output, mode);
}

void TfmD89::FillInterleaveLists(int output, int mode)
{
    const TextValueTable table = D89InterleaveTable(mode);
    // A mode without an interleave table leaves the lists with their former entries, so they are
    // not emptied by an unknown mode byte.
    if (table.empty())
        return;
    // The code 0..3 stays with the position; only the length it stands for changes.
    for (QComboBox *list : interleaveLists[output]) {
        // Refilling a list moves its current index, so the position is saved first and the signals
        // are held back meanwhile. Position 2 stays 2 if the new table has four entries; a
        // position past the end of a shorter table becomes -1, meaning nothing selected.
        const QSignalBlocker quiet(list);
        const int index = list->currentIndex();
        FillStringsTable(list, table);
        list->setCurrentIndex(index < list->count() ? index : -1);
    }
}

// Adds up the segments of the layers from the text of the lists; a text that is not a number
// counts as 0. An ISDB-T channel has 13 segments, so 1 + 12 + 0 shows in normal colours, while 1 +
// 10 + 0 gives 11 and turns the total and all the lists of that output red.
void TfmD89::ShowSegmentTotal(int output)
{
    int total = 0;
    for (QComboBox *list : segmentLists[output])
        total += list->currentText().toInt();
    segmentTotals[output]->setText(QString::number(total));
    const bool right = total == 13;
    D89Colour(segmentTotals[output], right);
    for (QComboBox *list : segmentLists[output])
        D89Colour(list, right);
}

// Clears the other layers of the row after a click and leaves the clicked box as Qt set it.
// Clicking a checked box therefore leaves the whole row empty, which pmtTable reads as 0, no
// layer.
void TfmD89::pmtLayerCheckClick(int output, int row, int layer)
{
    // At most one layer per PMT.
    for (int other = 0; other < kLayers; ++other) {
        if (other == layer)
            continue;
        QCheckBox *box = pmtBoxes[output][row][other];
        const QSignalBlocker quiet(box);
        box->setChecked(false);
    }
}

void TfmD89::showPmtTable(int output, const QByteArray &table)
{
    for (int row = 0; row < kD89PmtCount; ++row) {
        // Without the cast a byte of 0xFF could become -1 where char is signed, pass the test
        // below and clear the row. As 255 it is skipped. With three layers, 0 clears all boxes, 2
        // checks layer B only, and 4 or more leaves the row unchanged.
        const int value = static_cast<std::uint8_t>(table[row]);
        if (value > kLayers)
            continue; // not a layer: the row stays as it is
        for (int layer = 0; layer < kLayers; ++layer) {
            QCheckBox *box = pmtBoxes[output][row][layer];
            const QSignalBlocker quiet(box);
            box->setChecked(value == layer + 1);
        }
    }
}

// The reverse of showPmtTable: each PMT gets one byte, 0 for no layer or the layer's position plus
// one, so layer C gives 3. The lowest checked layer wins, though pmtLayerCheckClick and
// showPmtTable leave at most one checked.
QByteArray TfmD89::pmtTable(int output) const
{
    QByteArray table(kD89PmtCount, '\0');
    for (int row = 0; row < kD89PmtCount; ++row) {
        for (int layer = 0; layer < kLayers; ++layer) {
            if (pmtBoxes[output][row][layer]->isChecked()) {
                table[row] = char(layer + 1);
                break;
            }
        }
    }
    return table;
}

// ---- Table send speeds --------------------------------------------------------------------------

void TfmD89::btnSpeedGetClick()
{
    // A speed a request, table by table and output by output, each waiting for its answer: a job
    // with a step a speed, whose work holds only the address. The speeds are taken once the job is
    // Done (a Cancel keeps every edit).
    using Speeds = std::array<std::array<std::optional<quint32>, kTables>, kD89Outputs>;
    const TDeviceJobResult<Speeds> speeds = RunDeviceJob<Speeds>(
        this, QStringLiteral("Reading the table send speeds"),
        [ip = GetDeviceIp(), port = GetDevicePort()](TDeviceJobState &job) {
            Speeds got;
            for (int table = 0; table < kTables; ++table)
                for (int out = 0; out < kD89Outputs && !job.Cancelled(); ++out) {
                    // Steps count along the outputs within a table: with two outputs, table 2 of
                    // output 1 is step 2 * 2 + 1 = 5. Results are stored output first, like
                    // speedEdits. After a Cancel the outer loop still runs on, but it sends
                    // nothing more.
                    job.Step(table * kD89Outputs + out, kTables * kD89Outputs);
                    quint32 value = 0;
                    if (GetTableSpeed(ip, port, quint8(out), quint8(table), value))
                        got[std::size_t(out)][std::size_t(table)] = value;
                }
            return got;
        });
    if (!speeds)
        return;
    for (int table = 0; table < kTables; ++table) {
        for (int out = 0; out < kD89Outputs; ++out) {
            const std::optional<quint32> read = (*speeds)[std::size_t(out)][std::size_t(table)];
            // No reply leaves the edit as it was.
            if (read) {
                const quint32 value = *read;
                // The edit holds 1..3000; a speed read past that shows at the nearest end and,
                // not moved, goes back as read.
                speedEdits[out][table]->setValue(int(std::min<quint32>(value, 3000)));
                // The value read and the value shown are both kept. A speed of 5000 is stored as
                // 5000 and shown as 3000, and 0 is shown as 1. The limit is applied before the
                // cast to int, as a very large quint32 could otherwise turn negative and show as
                // 1.
                m_speedValues[out][table] = value;
                m_speedShown[out][table] = speedEdits[out][table]->value();
                m_speedsRead[out][table]->Filled(BoundUnit());
                NoteDeviceRead();
            }
        }
    }
}

// Only the speeds read from the bound device go back; none read, nothing is sent.
void TfmD89::btnSpeedSetClick()
{
    // None read, nothing is sent: the check names the first (every one is missing).
    const bool any = std::ranges::any_of(m_speedsRead, [this](const auto &out) {
        return std::ranges::any_of(out, [this](const TKeptItem *item) { return IsFilledForBound(item); });
    });
    if (!any && !GuardConversion([&] { RequireFilled({m_speedsRead[0][0]}, BoundUnit(), btnSpeedSet,
                                                     QStringLiteral("Table Send Speed")); }, this))
        return;
    // Speed by speed, each only once the one before was echoed.
    const QString ip = GetDeviceIp();
    const int port = GetDevicePort();
    TWriteSteps steps;
    for (int table = 0; table < kTables; ++table)
        for (int out = 0; out < kD89Outputs; ++out)
            if (IsFilledForBound(m_speedsRead[out][table])) {
                const int shown = speedEdits[out][table]->value();
                // An edit that still shows what the read put there sends the value read, so 5000
                // shown as 3000 goes back as 5000; moved to 2999, it sends 2999. This keeps a Set
                // from changing speeds that the operator did not touch.
                const quint32 value = shown == m_speedShown[out][table] ? m_speedValues[out][table] : quint32(shown);
                steps.push_back({QStringLiteral("%1 speed of output %2").arg(QString::fromLatin1(kD89TableNames[table])).arg(out + 1),
                                 [ip, port, out, table, value] {
                                     // The step returns success for any result that is not
                                     // negative. Unlike the parameters, the speeds are not read
                                     // again after the writes.
                                     return SetTableSpeed(ip, port, quint8(out), quint8(table), value) >= 0;
                                 }});
            }
    // A speed a datagram, each waiting for its echo: a job with the progress form and Cancel.
    RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the table send speeds"),
                              {ip, port, QString(), QStringLiteral("part of the speeds")}, steps,
                              QStringLiteral("Table Send Speed"));
}

void TfmD89::btnTessalyClick()
{
    // The editor gets the bound address and nothing from the panel's kept blocks, so parameters
    // edited here but not yet sent are not passed to it.
    ShowIsdbTableEditor(GetDeviceIp(), 2);
}

// Only constructs the panel. The caller still has to call InitUI before the panel is shown or
// activated, since the lists are empty and Get and Set have no text until then.
TfmDev *CreateTfmD89(QWidget *owner)
{
    return new TfmD89(owner);
}

} // namespace orvik
