/*
 * Builds the widgets the IP gateway panels share: a service address group, a page of twelve IP
 * rows, a rate monitor and a program tree page. The address pages work read-first: a read fills
 * the edits and records which unit they came from, and a write is tied to that record. The rate
 * monitor polls on a worker and adds each good answer to its chart. The tree page holds trees,
 * buttons and the table time-out, and turns a drag between its trees into a click on the select
 * button. An address has to be set first, since the reads, writes and polls here do nothing
 * without one.
 */
#include "panels/ipgw/ip_gateway_pages.h"

#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/settings/settings_store.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/block_set.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/edit_clamps.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/operator_action.h"
#include "toolbox/widgets/poll_off_gui_thread.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <cstdlib>
#include <limits>

namespace orvik {

namespace {

constexpr int kIpgwIpsTimeoutMs = 1000;
constexpr int kIpgwMonitorTimeoutMs = 1000;

// Joins stem and number into a widget's object name or caption, so ("lblIp", 3) gives "lblIp3".
// Callers pass the row number counted from 1, not the array index.
QString ipgwName(const char *stem, int n)
{
    return QString::fromLatin1(stem) + QString::number(n);
}

// Returns a pointer and a length into the array's own storage without copying. The QByteArray has
// to outlive the call that uses the result and must not be changed meanwhile.
ConstBytes ipgwPageBytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// Handed to the chart in this order, matching the series names: the first entry goes with TOTAL,
// the following ones with the numbered channels.
const char *const kIpgwSeriesColours[] = {"red",   "green",  "blue",   "aqua", "fuchsia", "yellow", "black",
                                         "maroon", "green", "navy", "purple", "teal",    "silver"};

} // namespace

// ---- Service address -----------------------------------------------------------------------------

TServiceAddressGroup::TServiceAddressGroup(int type, int timeoutMs, int replyBufferSize, const Names &names,
                                           QWidget *parent)
    : QGroupBox(parent), m_type(type), m_timeoutMs(timeoutMs), m_replyBufferSize(replyBufferSize)
{
    setObjectName(QString::fromLatin1(names.group));
    auto *grid = new QGridLayout(this);
    lblIp = new QLabel(this);
    lblMask = new QLabel(this);
    ipEdit = Named(new TIPEdit(this), QString::fromLatin1(names.ipPanel));
    maskEdit = Named(new TIPEdit(this), QString::fromLatin1(names.maskPanel));
    btnGet = Named(new QPushButton(this), QString::fromLatin1(names.get));
    btnSet = Named(new QPushButton(this), QString::fromLatin1(names.set));
    grid->addWidget(lblIp, 0, 0);
    grid->addWidget(ipEdit, 0, 1);
    grid->addWidget(lblMask, 1, 0);
    grid->addWidget(maskEdit, 1, 1);
    grid->addWidget(btnGet, 0, 2);
    grid->addWidget(btnSet, 1, 2);
    // Set stays off until Get has filled both edits, so the blank fields of a new group can't be
    // sent as an address and mask.
    btnSet->setEnabled(false);
    // The kept item remembers which unit the two edits were read from. Its callback switches Set
    // off again, undoing what a successful Get did.
    m_read = new TKeptItem(this, QStringLiteral("service address"), [this] { btnSet->setEnabled(false); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
    connect(btnGet, &QPushButton::clicked, this, [this] { Get(); });
    connect(btnSet, &QPushButton::clicked, this, [this] { Set(); });
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    DeclareControl(btnSet, DeviceButtonRole::Writes);
}

void TServiceAddressGroup::InitTexts(const QString &title, const QString &ipCaption, const QString &maskCaption)
{
    setTitle(title);
    lblIp->setText(ipCaption);
    lblMask->setText(maskCaption);
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
}

// Asks the unit for its service address and mask and shows them. Without an address, on a missing
// reply or on one that does not parse it returns false before touching the edits, the kept record
// or the Set button, so an earlier good read stays valid.
bool TServiceAddressGroup::Get()
{
    if (!m_address.isSet())
        return false;
    // The explicit length keeps the request at three bytes whatever the type byte is; taken as a C
    // string, a zero type byte would end it after the first.
    const QByteArray request("\x47" + QByteArray(1, char(m_type)) + "\x0A", 3);
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(m_replyBufferSize));
    const int length = SendRequestEx(m_address.ip(), m_address.port(), ipgwPageBytes(request), reply, m_timeoutMs);
    // Zero and negative lengths both count as no reply. The check has to come before the length is
    // used to build the view for the parser.
    if (length <= 0)
        return false;
    const auto value =
        panels::ParseServiceAddressReply(QByteArrayView(reinterpret_cast<const char *>(reply.data()), length));
    if (!value)
        return false;
    ipEdit->SetIP(value->address);
    maskEdit->SetIP(value->mask);
    // Records the ip and port as the origin of the values now shown. Set and keptWrite() build the
    // same key, so a change in one of the three has to be made in all of them.
    m_read->Filled({m_address.ip(), m_address.port(), {}});
    btnSet->setEnabled(true);
    return true;
}

// Sends the address and mask from the edits, provided RequireFilled accepts that they were read
// from the unit now bound. If it throws, GuardConversion returns false and nothing goes out. The
// outcome of the send itself is not passed on; writeStep() is the variant that reports it.
void TServiceAddressGroup::Set()
{
    if (!m_address.isSet())
        return;
    if (!GuardConversion([this] { RequireFilled({m_read}, {m_address.ip(), m_address.port(), {}}, btnSet, title()); },
                         this))
        return;
    const QByteArray request = panels::ServiceAddressWrite(m_type, {ipEdit->GetIP(), maskEdit->GetIP()});
    // The request is copied into a fixed 2048-byte buffer and its real size passed separately.
    // std::copy does not check the room, so a request must never grow past 2048 bytes.
    std::array<std::uint8_t, 2048> buffer{};
    std::copy(request.begin(), request.end(), buffer.begin());
    SendRequest(m_address.ip(), m_address.port(), buffer, int(request.size()), m_timeoutMs);
}

// Pairs the kept item with the bound unit, so that a larger write such as SetIps(true) can check
// this group together with its own block.
TKeptWrite TServiceAddressGroup::keptWrite() const
{
    return {m_read, {m_address.ip(), m_address.port(), {}}};
}

// Packs the write for a job that runs later. The edits are read and the request built here, while
// the returned function holds only copies of the ip, port, request and time-out. It therefore
// touches no widget, and edits made after this call don't alter what is sent. The step succeeds
// when SendRequest returns more than zero.
TWriteStep TServiceAddressGroup::writeStep() const
{
    const QByteArray request = panels::ServiceAddressWrite(m_type, {ipEdit->GetIP(), maskEdit->GetIP()});
    return {QStringLiteral("service address"), [ip = m_address.ip(), port = m_address.port(), request, timeoutMs = m_timeoutMs] {
                std::array<std::uint8_t, 2048> buffer{};
                std::copy(request.begin(), request.end(), buffer.begin());
                return SendRequest(ip, port, buffer, int(request.size()), timeoutMs) > 0;
            }};
}

// ---- IP settings page ----------------------------------------------------------------------------

TIpSettingsPage::TIpSettingsPage(const panels::TIpGatewayProfile &profile, QWidget *parent)
    : QWidget(parent), m_profile(profile)
{
    setObjectName(QStringLiteral("tabIpSetting"));
    auto *grid = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        const int n = i + 1;
        Row &row = rows[std::size_t(i)];
        row.lblIp = Named(new QLabel(this), ipgwName("lblIp", n));
        row.ipEdit = Named(new TIPEdit(this), ipgwName("pnlIp", n));
        row.lblPort = Named(new QLabel(this), ipgwName("lblPort", n));
        row.edtPort = Named(new QLineEdit(this), ipgwName("edtPort", n));
        row.rbUnicast = Named(new QRadioButton(this), ipgwName("rbUnicast", n));
        row.rbMulticast = Named(new QRadioButton(this), ipgwName("rbMulticast", n));
        // All the radio buttons share this page as parent, and Qt makes such siblings exclusive as
        // one set. A button group per row keeps the choices apart; without it, choosing Unicast in
        // row 1 would clear the choice in every other row.
        auto *cast = new QButtonGroup(this);
        cast->addButton(row.rbUnicast);
        cast->addButton(row.rbMulticast);
        row.rbMulticast->setChecked(true);
        // The clicked signal comes from the user's click and not from setChecked(), so filling the
        // rows from a read does not run castClicked. That is why showCast sets the enabled state
        // itself.
        connect(row.rbUnicast, &QRadioButton::clicked, this, [this, i] { castClicked(i); });
        connect(row.rbMulticast, &QRadioButton::clicked, this, [this, i] { castClicked(i); });
        int column = 0;
        grid->addWidget(row.lblIp, i, column++);
        grid->addWidget(row.ipEdit, i, column++);
        grid->addWidget(row.lblPort, i, column++);
        grid->addWidget(row.edtPort, i, column++);
        grid->addWidget(row.rbUnicast, i, column++);
        grid->addWidget(row.rbMulticast, i, column++);
        // The IGMP list exists only for profiles that have it. Code that uses cbIgmp has to allow
        // for rows without one.
        if (m_profile.igmp) {
            row.cbIgmp = Named(new QComboBox(this), ipgwName("cbIgmp", n));
            grid->addWidget(row.cbIgmp, i, column++);
        }
    }
    btnGetIps = Named(new QPushButton(this), QStringLiteral("btnGetIps"));
    btnSetIps = Named(new QPushButton(this), QStringLiteral("btnSetIps"));
    connect(btnGetIps, &QPushButton::clicked, this, [this] { GetIps(); });
    connect(btnSetIps, &QPushButton::clicked, this, [this] { GuardConversion([this] { SetIps(); }, this); });
    DeclareControl(btnGetIps, DeviceButtonRole::Reads);
    DeclareControl(btnSetIps, DeviceButtonRole::Writes);

    service = new TServiceAddressGroup(m_profile.type, 200, 2048,
                                       {"gbUnicastSetting", "pnlUnicastIp", "pnlUnicastMark", "btnUnicastSettingGet",
                                        "btnUnicastSettingSet"},
                                       this);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGetIps);
    buttons->addWidget(btnSetIps);
    buttons->addStretch();
    auto *page = new QVBoxLayout(this);
    page->addLayout(grid);
    page->addLayout(buttons);
    page->addWidget(service);
    page->addStretch();

    m_binding = new TBlockBinding(this, *m_profile.addressLayout, panels::IpgwAddressRequests(m_profile.type), {});
    // One byte of each row is shown by two radio buttons, so these hooks carry it between block
    // and widgets: showCast after a block is shown, collectCast after one is collected.
    m_binding->afterShow = [this](const QByteArray &block) { showCast(block); };
    m_binding->afterCollect = [this](QByteArray &block) { collectCast(block); };
}

// The binding and the service group each hold their own copy of the getters. Both must be given
// the new ones, or the rows and the service address would talk to different units.
void TIpSettingsPage::setAddress(const TAddressGetters &address)
{
    m_address = address;
    m_binding->setAddress(address);
    service->setAddress(address);
}

// Sets the captions and then binds the fields. With numberedRows the address labels read IP1 to
// IP12, otherwise each reads just IP.
void TIpSettingsPage::InitUI(bool numberedRows)
{
    for (int i = 0; i < 12; ++i) {
        Row &row = rows[std::size_t(i)];
        row.lblIp->setText(numberedRows ? ipgwName("IP", i + 1) : QStringLiteral("IP"));
        row.lblPort->setText(QStringLiteral("Port"));
        row.rbUnicast->setText(Text(TextId::Unicast));
        row.rbMulticast->setText(Text(TextId::Multicast));
    }
    btnGetIps->setText(Text(TextId::Get));
    btnSetIps->setText(Text(TextId::Set));
    service->InitTexts(QStringLiteral("Service Address"), QStringLiteral("IP Address"), QStringLiteral("Subnet Mask"));
    // Port exit checks; the IGMP lists filled with "No" chosen, without their change event.
    m_binding->binder().Bind();
}

// Decodes the block kept by the binding instead of reading the widgets. The result is empty when
// that block does not decode for the profile's entry count, so callers must check the size before
// indexing.
std::vector<panels::TIpChannelEntry> TIpSettingsPage::entries() const
{
    return panels::DecodeIpChannelBlock(m_binding->kept(), m_profile.entryCount).value_or(std::vector<panels::TIpChannelEntry>{});
}

bool TIpSettingsPage::GetIps()
{
    // A failed read changes nothing: the rows keep what they show.
    return m_binding->Get() == BlockExchangeResult::Ok;
}

// Shows each row's cast byte. A row takes 8 bytes and the flag is byte 6 of it, so row 3 (i = 2)
// is read at 8 * 2 + 6 = 22. Any non-zero value counts as multicast. The block must hold all
// twelve rows, 96 bytes, as the index is not checked here.
void TIpSettingsPage::showCast(const QByteArray &block)
{
    for (int i = 0; i < 12; ++i) {
        Row &row = rows[std::size_t(i)];
        const bool multicast = block[8 * i + 6] != 0;
        (multicast ? row.rbMulticast : row.rbUnicast)->setChecked(true);
        // The address edit is open only for multicast rows, the same rule castClicked applies
        // after a click.
        row.ipEdit->setEnabled(multicast);
    }
}

// Writes the radio choice of each row into byte 6 of its 8 bytes, the counterpart of showCast.
void TIpSettingsPage::collectCast(QByteArray &block) const
{
    // A row's pair left as the read showed it keeps the byte read.
    const QByteArray read = m_binding->readBlock();
    for (int i = 0; i < 12; ++i) {
        const bool on = rows[std::size_t(i)].rbMulticast->isChecked();
        const int at = 8 * i + 6;
        // If the unit sent 2 in this byte, the row shows multicast, and leaving it so writes 2
        // back instead of 1. The size test covers the case where no block has been read: then the
        // plain 1 or 0 is used.
        block[at] = read.size() > at ? char(TwoStateValue(on, read[at] != 0, std::uint8_t(read[at]))) : char(on ? 1 : 0);
    }
}

void TIpSettingsPage::castClicked(int i)
{
    Row &row = rows[std::size_t(i)];
    row.ipEdit->setEnabled(row.rbMulticast->isChecked());
}

// Checks that the text is a whole number fitting the two-byte port field, ignoring blanks around
// it. On failure it puts the focus on the edit and throws the same error on, so the caller still
// stops and the user lands on the offending field.
void RequirePortText(QLineEdit *edit)
{
    static constexpr TFieldRow kPort = WholeRow("edtPort", 0, 2);
    try {
        FieldValueFromText(kPort, edit->text().trimmed());
    } catch (const ConversionError &) {
        edit->setFocus();
        throw;
    }
}

bool TIpSettingsPage::SetIps(bool withService)
{
    // The block was read from the bound unit, and every row is read and checked (ConversionError)
    // before the first row goes out: a port past 65535 is refused here, not repaired to the limit.
    // After a failed Get the rows are empty: say why nothing is written, not which row to fill.
    // The rows go one by one and stop at the first the unit does not echo; the block keeps the
    // rows that went.
    if (!m_address.isSet())
        return false;
    std::vector<TKeptWrite> items;
    // The service address joins the check made before anything is sent, so a service group not
    // read from this unit holds back the IP rows as well.
    if (withService)
        items.push_back(service->keptWrite());
    return SetBlocks({{m_binding}, items}, btnSetIps, PageCaptionOf(this),
              [this](TCollectedBlocks &) {
                  // Rows are checked from the top, and the first bad port throws, so that row gets
                  // the focus and the ones below it are not looked at.
                  for (const Row &row : rows)
                      RequirePortText(row.edtPort);
              },
              [this, withService](const TCollectedBlocks &blocks) {
                  TWriteSteps steps;
                  const QString ip = m_address.ip();
                  const int port = m_address.port();
                  const QByteArray header = m_binding->requests().writeHeader;
                  // Each row becomes one step: the write header plus the row number counted from
                  // 1, then the row's 8 bytes. Row 3 (i = 2) sends the header followed by 3, with
                  // block bytes 16 to 23. The function captures these by value, so it needs
                  // neither the page nor the block when it runs.
                  for (int i = 0; i < 12; ++i) {
                      const QByteArray rowHeader = header + char(i + 1);
                      const QByteArray row = blocks[0].mid(8 * i, 8);
                      steps.push_back({QStringLiteral("IP %1").arg(i + 1),
                                       [ip, port, rowHeader, row] {
                                           // The last values of the step give the row's place in
                                           // the block, offset 8 * i and length 8. They must match
                                           // the mid() call above, or the kept block would record
                                           // the wrong bytes as written.
                                           return SendHeaderAndDataEcho(ip, port, ipgwPageBytes(rowHeader),
                                                                        ipgwPageBytes(row));
                                       },
                                       {}, 0, 8 * i, 8});
                  }
                  // Added last, so the service address is written after the twelve rows, and not
                  // at all when one of them stops the run.
                  if (withService)
                      steps.push_back(service->writeStep());
                  return steps;
              });
}

// ---- Monitor -------------------------------------------------------------------------------------

TIpGatewayMonitor::TIpGatewayMonitor(const panels::TIpGatewayProfile &profile, QWidget *parent)
    : QWidget(parent), m_profile(profile)
{
    TRateChart::Options options;
    for (const char *colour : kIpgwSeriesColours)
        options.colours.push_back(QColor(QString::fromLatin1(colour)));
    options.axisMinimum = -5;
    options.axisMaximum = m_profile.axisMaximum;
    options.window = kPoints;
    options.legend = true;
    Chart1 = Named(new TRateChart(options, this), QStringLiteral("Chart1"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Chart1);
}

// Clears the chart and starts the labels again at 1 to kPoints. The loop has no step of its own:
// the counter is raised inside the body and ends at kPoints, so the first sample added is labelled
// kPoints + 1.
void TIpGatewayMonitor::InitMonitorChart()
{
    Chart1->Reset();
    QStringList names{QStringLiteral("TOTAL")};
    for (int s = 1; s < kSeries; ++s)
        names.append(Text(TextId::Ch) + QString::number(s));
    Chart1->setSeriesNames(names);
    m_labels.clear();
    for (m_counter = 0; m_counter < kPoints;)
        m_labels.append(QString::number(++m_counter));
    Chart1->setTitle(Text(TextId::RealtimeMonitor));
}

// Starts one read of the rates and returns without waiting for the answer. m_pollBusy is shared
// with PollOffGuiThread from call to call. A read that fails yields an empty result, for which no
// sample is added, so the chart shows no false zero.
bool TIpGatewayMonitor::Poll()
{
    if (!m_address.isSet())
        return false;
    // The address and profile are copied before the worker starts, so its function never reaches
    // into this widget while the window is using it.
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const panels::TIpGatewayProfile profile = m_profile;
    using Rates = std::optional<std::array<double, kSeries>>;
    // The device is read on a worker: the window never waits for it.
    return PollOffGuiThread<Rates>(
        this, m_pollBusy,
        [ip, port, profile]() -> Rates {
            const QByteArray request("\x47" + QByteArray(1, char(profile.type)) + QByteArray(1, char(profile.monitorCommand)),
                                     3);
            std::vector<std::uint8_t> payload(static_cast<std::size_t>(profile.monitorPayload));
            int carried = 0;
            // A reply that carries fewer bytes than the profile's payload is dropped whole;
            // otherwise the unfilled zero bytes at the end would be parsed as rates.
            if (!QueryPayloadEcho(ip, port, ipgwPageBytes(request), payload, kIpgwMonitorTimeoutMs, &carried)
                || carried < profile.monitorPayload)
                return std::nullopt;
            const auto rates = panels::ParseMonitorRates(
                profile, QByteArrayView(reinterpret_cast<const char *>(payload.data()), qsizetype(payload.size())));
            if (!rates)
                return std::nullopt;
            // The chart gets each rate divided by 1000, so a parsed value of 38000 is drawn as
            // 38.0. The profile's axis maximum has to be in that same scale.
            std::array<double, kSeries> shown{};
            for (int s = 0; s < kSeries; ++s)
                shown[std::size_t(s)] = double((*rates)[std::size_t(s)]) / 1000.0;
            return shown;
        },
        [this](const Rates &rates) {
            if (rates)
                addSample(*rates);
        });
}

// Adds one sample and moves the labels on by one, dropping the oldest so that their number stays
// the same.
void TIpGatewayMonitor::addSample(const std::array<double, kSeries> &rates)
{
    ++m_counter;
    Chart1->AddSample(rates);
    if (!m_labels.isEmpty())
        m_labels.removeFirst();
    m_labels.append(QString::number(m_counter));
    // Wraps after the label is made: counter 999 becomes 1000, is labelled 1000 and is then set to
    // 0, so the next label is 1. The label 0 never appears.
    m_counter %= 1000;
}

// ---- Mux page ------------------------------------------------------------------------------------

TIpGatewayMuxPage::TIpGatewayMuxPage(const Options &options, QWidget *parent) : QWidget(parent), m_options(options)
{
    setObjectName(QStringLiteral("tabMul"));
    auto makeTree = [this](const char *name) {
        auto *tree = Named(new QTreeWidget(this), QString::fromLatin1(name));
        tree->setHeaderHidden(true);
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return tree;
    };
    tvInputProgram = makeTree("tvInputProgram");
    // Without the output tree, the tree and its three buttons are not made. Later code, including
    // InitUI and dropAt, tests these pointers before use, and new code has to do the same.
    if (options.outputTree)
        tvOut1Program = makeTree("tvOut1Program");
    btnRefreshInput = Named(new QPushButton(this), QStringLiteral("btnRefreshInput"));
    if (options.outputTree) {
        btnRefreshOut = Named(new QPushButton(this), QStringLiteral("btnRefreshOut"));
        btnSelectPrg = Named(new QPushButton(this), QStringLiteral("btnSelectPrg"));
        btnUnSelect = Named(new QPushButton(this), QStringLiteral("btnUnSelect"));
    }
    if (options.modifyButton)
        btnModifPrg = Named(new QPushButton(this), QStringLiteral("btnModifPrg"));
    // The refreshes read; what the program buttons do is the panel's to declare.
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    if (btnRefreshOut)
        DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    lblInputRefreshTimeOut = Named(new QLabel(this), QStringLiteral("lblInputRefreshTimeOut"));
    edtTransMux_Timeout = Named(new QLineEdit(this), QStringLiteral("edtTransMux_Timeout"));
    connect(edtTransMux_Timeout, &QLineEdit::editingFinished, this,
            [this] { GuardConversion([this] { TimeoutExit(); }, this); });

    auto *buttons = new QVBoxLayout;
    for (QPushButton *button : {btnRefreshInput, btnRefreshOut, btnSelectPrg, btnUnSelect, btnModifPrg})
        if (button)
            buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(lblInputRefreshTimeOut);
    buttons->addWidget(edtTransMux_Timeout);
    auto *row = new QHBoxLayout(this);
    row->addWidget(tvInputProgram, 1);
    row->addLayout(buttons);
    if (tvOut1Program)
        row->addWidget(tvOut1Program, 1);

    // Mouse events of an item view arrive at its viewport, so the filter goes there and not on the
    // tree. Either option installs it; whether a finished drag does anything is decided by the
    // drop option at release.
    if (options.dragStart || options.drop)
        tvInputProgram->viewport()->installEventFilter(this);
}

void TIpGatewayMuxPage::InitUI()
{
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    if (btnRefreshOut)
        btnRefreshOut->setText(QStringLiteral("Refresh Output"));
    if (btnSelectPrg)
        btnSelectPrg->setText(Text(TextId::SelectProgram));
    if (btnUnSelect)
        btnUnSelect->setText(Text(TextId::CancelProgram));
    if (btnModifPrg)
        btnModifPrg->setText(Text(TextId::ModifyProgram));
    lblInputRefreshTimeOut->setText(QStringLiteral("Input Refresh Timeout(sec)  "));
    // The setting is held in milliseconds and shown in whole seconds, rounded down: 1500 shows as
    // 1.
    const int ms = ReadRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName));
    edtTransMux_Timeout->setText(QString::number(ms / 1000));
}

// Replaces the whole content of a tree with a root and one node per channel, so program nodes and
// the selection are lost. A null tree is accepted, which lets panels without an output tree make
// the same call.
void TIpGatewayMuxPage::BuildTree(QTreeWidget *tree, const QString &rootText, const QStringList &channelTexts)
{
    if (!tree)
        return;
    tree->clear();
    auto *root = new QTreeWidgetItem(tree, QStringList{rootText});
    for (const QString &text : channelTexts)
        new QTreeWidgetItem(root, QStringList{text});
    tree->expandAll();
}

// Both ends are included: ("CH", 1, 3) gives CH1, CH2 and CH3. The list is empty when last is
// below first.
QStringList TIpGatewayMuxPage::ChannelTexts(const QString &prefix, int first, int last)
{
    QStringList texts;
    for (int n = first; n <= last; ++n)
        texts.append(prefix + QString::number(n));
    return texts;
}

// Stores the typed seconds as milliseconds. Text that is not a valid number throws ConversionError
// and leaves the setting as it was.
void TIpGatewayMuxPage::TimeoutExit()
{
    static constexpr TFieldRow kSeconds = WholeRow("edtTransMux_Timeout", 0, 4);
    const std::int64_t seconds = FieldValueFromText(kSeconds, edtTransMux_Timeout->text().trimmed());
    // Tested before multiplying, as the product must fit an int. With a 32-bit int the limit is
    // 2147483 seconds, stored as 2147483000; 2147484 is refused.
    if (seconds > std::numeric_limits<int>::max() / 1000)
        throw ConversionError(QStringLiteral("'%1' is not a valid time-out").arg(edtTransMux_Timeout->text()));
    WriteRegInt(QString::fromLatin1(panels::kIpGatewayTableTimeoutName), int(seconds * 1000));
}

// Runs the drag by hand in three stages: a left press on a program node starts tracking, a move
// past the threshold turns it into a drag, and the release drops it. Events that return true don't
// reach the tree; the others do, so an ordinary click still selects the node.
bool TIpGatewayMuxPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != tvInputProgram->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_dragging = false;
        m_tracking = mouse->button() == Qt::LeftButton
                     && IsPrgNode(tvInputProgram->itemAt(mouse->position().toPoint()));
        if (m_tracking)
            m_pressPoint = mouse->position().toPoint();
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_dragging)
            return true; // the input selection stays on the dragged program
        if (!m_tracking)
            break;
        const QPoint delta = mouse->position().toPoint() - m_pressPoint;
        // Distance on either axis is enough. The button is tested again because its release may
        // have gone unseen, and a move without it must not start a drag.
        if ((std::abs(delta.x()) >= kDragThreshold || std::abs(delta.y()) >= kDragThreshold)
            && (mouse->buttons() & Qt::LeftButton)) {
            m_tracking = false;
            m_dragging = true;
            tvInputProgram->viewport()->setCursor(Qt::DragMoveCursor);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_tracking = false;
        if (m_dragging) {
            // The drag state and cursor are reset before dropAt, because the click made there runs
            // its handlers at once and they should find the page at rest.
            m_dragging = false;
            tvInputProgram->viewport()->unsetCursor();
            if (m_options.drop)
                dropAt(mouse->globalPosition().toPoint());
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// Completes a drag by choosing the channel under the pointer and pressing the select button.
// Nothing happens outside the output tree's viewport, on a node that is not a channel, or when the
// input tree's current item is not a program.
void TIpGatewayMuxPage::dropAt(const QPoint &globalPos)
{
    if (!tvOut1Program || !btnSelectPrg)
        return;
    QWidget *viewport = tvOut1Program->viewport();
    const QPoint local = viewport->mapFromGlobal(globalPos);
    if (!viewport->rect().contains(local))
        return;
    QTreeWidgetItem *target = tvOut1Program->itemAt(local);
    if (!IsChNode(target) || !IsPrgNode(tvInputProgram->currentItem()))
        return;
    // The channel has to be made current before the click, since the select action works on the
    // selections of the two trees. Going through the button also means that a disabled one blocks
    // the drop, as click() then does nothing.
    tvOut1Program->setCurrentItem(target);
    btnSelectPrg->click();
}

} // namespace orvik
