/*
 * Shows the IP inputs of one card as rows of settings and live status, and reads and writes them
 * over the network. InitUI must run first, since it makes the buttons and the layout; the rows
 * themselves are built once by EnsureRows, on the first show or the first use. Get fills each
 * row's `read` block and its controls, and Set collects new blocks from the controls on top of
 * those, so Set depends on an earlier Get. RefreshStatus polls separately and touches only lamps,
 * gauge, rates and jitter. The profile decides which columns, layouts and requests apply.
 */
#include "panels/qam/qam_input_page.h"

#include "panels/core/qam_card_blocks.h"
#include "panels/qam/qam_collect.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/yes_no_shape.h"
#include "toolbox/widgets/device_job.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace orvik {

using panels::kQamInputLayout;
using panels::kQamInputLayout16;
using panels::kQamInputStatusLayout;
using panels::kQamInputStatusLayout24;
using panels::QamInputRequests;
using panels::QamInputStatusRequest;
using panels::QamRecordValue;
using panels::RequestStatusBlocks;

namespace {

// Column widths, shared by the header line and every row.
enum QamInputColumn { kQiCaption, kQiIp, kQiPort, kQiMode, kQiBitrate, kQiUnit, kQiMulticast, kQiIpLock, kQiTsLock,
                      kQiOverflow, kQiBuffer, kQiTotal, kQiValid, kQiJitter, kQiColumns };
// Indexed by QamInputColumn, so the entries must stay in the order of the enum. A column added
// without a width here would get 0, as the array is sized by kQiColumns.
constexpr int kQamInputWidths[kQiColumns] = {56, 152, 60, 84, 64, 36, 70, 36, 36, 64, 84, 64, 64, 84};
// Both the range of the buffer gauge and the limit its value is clamped to; the two have to agree,
// see showStatusRecord.
constexpr int kQamBufferMaximum = 16384;

// The header captions of a copy, by column (nullptr: no header over it).
struct TQamInputCaptions
{
    // The tables below fill these fields by position, so a field added here needs its text at the
    // same place in all four of them.
    const char *ip, *port, *mode, *bitrate, *multicast, *lock, *ipLock, *tsLock, *overflow, *buffer, *rates, *total,
        *valid, *jitter;
};

constexpr TQamInputCaptions kQamCaptions91{"IP address", "Port", "anti jitter", "Input bitrate set", "Multicast", "LOCK",
                                           "IP", "TS", "Overflow", "TS buffer", "Bitrate(Mbps)", "Total", "Valid",
                                           "Input jitter"};
// The null bitrate and jitter texts belong to columns the 16 layout does not have. The null lock
// and rates texts give empty headings, which EnsureRows then hides for Type86.
constexpr TQamInputCaptions kQamCaptions86{"IP address", "Port", "Mode", nullptr, "Multicast", nullptr, "Ip_locked",
                                           "Ts_locked", "Overflow", "Buffer_status", nullptr, "Total bit rate",
                                           "Effective bit rate", nullptr};
constexpr TQamInputCaptions kQamCaptions90{"IP Address", "Port", "Anti Jitter", "Input Bitrate", "Multicast", "LOCK",
                                           "IP", "TS", "Overflow", "TS Buffer", "Bitrate(Mbps)", "Total", "Valid",
                                           "Input Jitter"};
constexpr TQamInputCaptions kQamCaptionsShared{"IP Address", "Port", "Anti Jitter", "Input bitrate set", "Multicast",
                                               "Lock", "IP", "TS", "Overflow", "TS Buffer", "Bitrate", "Total ",
                                               "Valid", "Input jitter"};

// Canonical leaves the switch and gets the 0x91 captions, as would a value outside the enum. The
// result refers to a constant table, so it may be kept.
const TQamInputCaptions &qamInputCaptions(QamInputHeaders headers)
{
    switch (headers) {
    case QamInputHeaders::Type86:
        return kQamCaptions86;
    case QamInputHeaders::Type90:
        return kQamCaptions90;
    case QamInputHeaders::Shared:
        return kQamCaptionsShared;
    case QamInputHeaders::Canonical:
        break;
    }
    return kQamCaptions91;
}

// Makes one fixed-width cell and appends it to the line, so the order of the calls is the order of
// the columns. A width above 0 replaces the one from the table, which the mode column needs.
template <class W>
W *qamInputCell(QWidget *parent, QHBoxLayout *line, const char *name, int column, int width = 0)
{
    auto *w = new W(parent);
    w->setObjectName(QLatin1String(name));
    w->setFixedWidth(width > 0 ? width : kQamInputWidths[column]);
    line->addWidget(w);
    return w;
}

// A null text still gives a label of full width: it keeps the place of its column, so the captions
// after it stay above their cells.
QLabel *qamInputHeader(QWidget *parent, QHBoxLayout *line, const char *name, const char *text, int width)
{
    auto *label = new QLabel(text ? QString::fromUtf8(text) : QString(), parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedWidth(width);
    line->addWidget(label);
    return label;
}

// Rates arrive in thousandths of the unit shown. The fixed form turns 4250 into " 4.25", padded to
// five characters; the shortest form adds the unit itself, as the copy that uses it has no rates
// heading to name it.
QString qamRateText(std::int64_t value, bool shortestForm)
{
    if (shortestForm)
        return UnitsToDecimal(value, 3) + QStringLiteral("Mbps");
    return QString::asprintf("%5.2f", double(value) * 0.001);
}

} // namespace

// Blocks until the reply or the time-out, so RefreshStatus runs it off the GUI thread. A failed
// query and an empty reply both give nullopt, which leaves the rows as they are.
std::optional<QByteArray> RequestStatus(int type, int card, const QString &ip, int port)
{
    const QByteArray request = QamInputStatusRequest(type, card);
    std::array<std::uint8_t, 1248 - 4> records{};
    int carried = 0;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(request.constData());
    if (!QueryPayloadEcho(ip, port, ConstBytes(bytes, std::size_t(request.size())), records, 500, &carried)
        || carried <= 0)
        return std::nullopt;
    // Only the bytes that came are copied, not the whole buffer: showStatusRecord tells from this
    // size which records are complete, and zeros at the end would pass for real readings.
    return QByteArray(reinterpret_cast<const char *>(records.data()), carried);
}

TQamInputPage::TQamInputPage(QWidget *parent, const TQamInputPageProfile &profile)
    : QFrame(parent)
    , m_profile(profile)
    , m_reads(this, profile.rows, QStringLiteral("input"))
{
    setObjectName(QStringLiteral("fmChannel_cfg"));
    // Bound to another device: the rows show the not-read state and Set waits for a Get again.
    new TKeptState(this, [this] {
        const TBlockLayout &layout = m_profile.block16 ? kQamInputLayout16 : kQamInputLayout;
        for (int i = 0; i < int(m_rows.size()); ++i) {
            if (!m_rows[std::size_t(i)].binder)
                continue; // a status row: nothing of it is written
            m_rows[std::size_t(i)].read.clear();
            // The box emits toggled only when its state changes, so the IP edit is set to follow
            // it by a direct call as well.
            m_rows[std::size_t(i)].binder->Show(QByteArray(layout.size, '\0'));
            multicastClicked(i);
        }
    });
}

// The binders are deleted by hand here, while the row widgets they work on still exist; those go
// later, when the base class destroys its children.
TQamInputPage::~TQamInputPage()
{
    for (TQamInputRow &row : m_rows)
        delete row.binder;
}

// Only stores the values. Get, Set and the status poll take card and address from here when they
// start, so nothing is sent until one of them runs.
void TQamInputPage::SetCard(int card, TAddressGetters address)
{
    m_card = card;
    m_address = std::move(address);
}

// Must run before the rows can be built: EnsureRows takes a null btnGet as the sign that it has
// not, and later casts this widget's layout to the QVBoxLayout made here. The buttons join the
// layout only there, below the rows.
void TQamInputPage::InitUI()
{
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(2, 2, 2, 2);
    btnGet = new QPushButton(Text(TextId::Get), this);
    btnGet->setObjectName(QStringLiteral("btnGet"));
    btnSet = new QPushButton(Text(TextId::Set), this);
    btnSet->setObjectName(QStringLiteral("btnSet"));
    DeclareControl(btnGet, DeviceButtonRole::Reads);
    // Only the full view writes its rows; the status views hide Set, which then sends nothing.
    DeclareControl(btnSet, m_profile.view == QamInputView::Full ? DeviceButtonRole::Writes : DeviceButtonRole::None);
    // Get reads each input by hand (47 t 03 card input).
    const QByteArray inputRead = QamInputRequests(m_profile.type, 0, 0).readRequest;
    // The poll reads the inputs' status while the unit is listed online: 47 t 05 card, or for 0x4F
    // sixteen records a request (47 4f 2d card first).
    DeclareReadRequests(this, {{inputRead.left(3), int(inputRead.size())},
                               {QamInputStatusRequest(m_profile.type, 0).left(3), 4},
                               {QByteArray("\x47\x4f", 2) + char(panels::kQamInputStatus16), 5}});
    connect(btnGet, &QPushButton::clicked, this, &TQamInputPage::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TQamInputPage::btnSetClick);
    // Hiding is not the whole guard. Set itself refuses every view but Full, while Get refuses
    // only StatusOnly, whose rows have no binder to show a block.
    if (m_profile.view != QamInputView::Full) {
        btnGet->hide();
        btnSet->hide();
    }
}

// Zero-based, so index 0 is the row captioned IN01. Rows are built on demand; an index past the
// end, or any index before InitUI, throws std::out_of_range.
const TQamInputRow &TQamInputPage::row(int index)
{
    EnsureRows();
    return m_rows.at(std::size_t(index));
}

void TQamInputPage::showEvent(QShowEvent *event)
{
    EnsureRows();
    QFrame::showEvent(event);
}

// Builds headings, captions and rows once. A call before InitUI returns without setting the flag,
// so a later call can still build them. Show, Get, Set, row and the status poll all start here, as
// any of them may come first.
void TQamInputPage::EnsureRows()
{
    if (m_rowsMade || !btnGet)
        return;
    m_rowsMade = true;
    const TQamInputCaptions &caps = qamInputCaptions(m_profile.headers);
    const bool statusOnly = m_profile.view == QamInputView::StatusOnly;
    const bool statusView = m_profile.view == QamInputView::StatusView;
    const bool settings = !statusOnly;
    const bool jitter = !m_profile.block16;
    const bool bitrate = !m_profile.block16;
    const TBlockLayout &layout = m_profile.block16 ? kQamInputLayout16 : kQamInputLayout;
    auto *page = static_cast<QVBoxLayout *>(this->layout());

    // Two header lines: the headings over the lamps and the rates, then the column captions.
    auto *headings = new QWidget(this);
    headings->setObjectName(QStringLiteral("pnlHeadings"));
    auto *top = new QHBoxLayout(headings);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(6);
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlHeaders"));
    auto *line = new QHBoxLayout(header);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    // The mode column holds a mode no row names as its list tells it ("12: not one of this list's
    // values"), two digits wide.
    const TFieldRow *modeRow = FindRow(layout, u"cbMode");
    // The table's 84 is the least width; the list's own need, measured with the two-digit value
    // 99, can widen the column. Headers and rows both have to use this result or the columns after
    // the mode drift apart.
    const int modeWidth = std::max(kQamInputWidths[kQiMode], modeRow ? ListWidthTelling(modeRow->choices, 99) : 0);
    const auto w = [modeWidth](int c) { return c == kQiMode ? modeWidth : kQamInputWidths[c]; };
    // Skips the seven setting columns and the gap of 6 after each, to bring the LOCK heading above
    // the lamps. With the mode at 84 that is 522 + 42 = 564; a status view skips only the caption
    // column, 56 + 6 = 62.
    const int settingsWidth = w(kQiCaption) + w(kQiIp) + w(kQiPort) + w(kQiMode) + w(kQiBitrate) + w(kQiUnit)
                              + w(kQiMulticast) + 6 * 7;
    top->addSpacing(settings && !statusView ? settingsWidth : w(kQiCaption) + 6);
    QLabel *lock = qamInputHeader(headings, top, "Label20", caps.lock, w(kQiIpLock) + w(kQiTsLock) + 6);
    top->addSpacing(w(kQiOverflow) + w(kQiBuffer) + 12);
    QLabel *rates = qamInputHeader(headings, top, "Label21", caps.rates, w(kQiTotal) + w(kQiValid) + 6);
    top->addStretch();

    qamInputHeader(header, line, "lblCaptions", nullptr, w(kQiCaption));
    QList<QLabel *> settingHeaders;
    if (settings) {
        settingHeaders << qamInputHeader(header, line, "Label1", caps.ip, w(kQiIp))
                       << qamInputHeader(header, line, "Label2", caps.port, w(kQiPort))
                       << qamInputHeader(header, line, "lblMode", caps.mode, w(kQiMode));
        // One caption spans the edit, the gap and the unit label: 64 + 6 + 36 = 106.
        if (bitrate)
            settingHeaders << qamInputHeader(header, line, "Label3", caps.bitrate, w(kQiBitrate) + w(kQiUnit) + 6);
        settingHeaders << qamInputHeader(header, line, "lblMulticast_enas", caps.multicast, w(kQiMulticast));
    }
    QLabel *ipLockHead = qamInputHeader(header, line, "lblIp_locked", caps.ipLock, w(kQiIpLock));
    qamInputHeader(header, line, "lblTs_locked", caps.tsLock, w(kQiTsLock));
    QLabel *overflowHead = qamInputHeader(header, line, "lblOverflow", caps.overflow, w(kQiOverflow));
    QLabel *bufferHead = qamInputHeader(header, line, "lblBuffur_status", caps.buffer, w(kQiBuffer));
    qamInputHeader(header, line, "lblAll_stream_rate", caps.total, w(kQiTotal));
    qamInputHeader(header, line, "lblValid_stream_rate", caps.valid, w(kQiValid));
    QLabel *jitterHead = jitter ? qamInputHeader(header, line, "lblinput_jiter", caps.jitter, w(kQiJitter)) : nullptr;
    line->addStretch();
    if (m_profile.headers == QamInputHeaders::Type86) {
        lock->hide();
        rates->hide();
    }
    // What stays visible in this view is the TS lamp with the total and valid rates. The rows hide
    // the matching cells below, and since a layout gives hidden widgets no room, both lines close
    // up alike.
    if (statusView) {
        for (QLabel *h : settingHeaders)
            h->hide();
        for (QLabel *h : {ipLockHead, overflowHead, bufferHead, jitterHead})
            if (h)
                h->hide();
        rates->setText(QStringLiteral("Bitrate(Mbps)  "));
    }

    QWidget *rowsHost = this;
    QVBoxLayout *rowsLayout = page;
    // The rows go into a scroll area in this view; in the others they are added to the page
    // directly.
    if (statusOnly) {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("ScrollBox1"));
        scroll->setWidgetResizable(true);
        rowsHost = new QWidget(scroll);
        rowsLayout = new QVBoxLayout(rowsHost);
        scroll->setWidget(rowsHost);
    }
    page->addWidget(headings);
    page->addWidget(header);
    // setWidget moved the rows' host under the viewport of the scroll area, so the scroll area is
    // its grandparent. Without the host's new parent this chain would not reach it, so it must
    // come after setWidget.
    if (statusOnly)
        page->addWidget(rowsHost->parentWidget()->parentWidget(), 1);

    // Sized once before the loop, so the references into the vector stay valid. The signal
    // handlers below capture the index rather than a reference.
    m_rows.resize(std::size_t(m_profile.rows));
    for (int i = 0; i < m_profile.rows; ++i) {
        TQamInputRow &r = m_rows[std::size_t(i)];
        r.row = new QWidget(rowsHost);
        r.row->setObjectName(QStringLiteral("row%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        auto *cells = new QHBoxLayout(r.row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(6);
        r.caption = qamInputCell<QLabel>(r.row, cells, "lblIp", kQiCaption);
        // Padding to two digits only sets a minimum: the first row is IN01 and row 256 is IN256.
        QString caption = QStringLiteral("IN") + QString::number(i + 1).rightJustified(2, QLatin1Char('0'));
        // These blanks are part of the label's text, which is why Set trims the caption before
        // using it in a message or as the name of a step.
        if (m_profile.captionBlanks)
            caption += QStringLiteral("  ");
        r.caption->setText(caption);
        if (settings) {
            r.ip = qamInputCell<TIPEdit>(r.row, cells, "editIp", kQiIp);
            r.port = qamInputCell<QLineEdit>(r.row, cells, "edtPort", kQiPort);
            r.mode = qamInputCell<QComboBox>(r.row, cells, "cbMode", kQiMode, modeWidth);
            if (bitrate) {
                r.bitrate = qamInputCell<QLineEdit>(r.row, cells, "edtInputBitrateset", kQiBitrate);
                r.bitrateUnit = qamInputCell<QLabel>(r.row, cells, "lblInputBitrateset", kQiUnit);
                r.bitrateUnit->setText(QStringLiteral("Mbps"));
                // Off until the mode asks for a bitrate; modeChanged turns both on and off
                // together.
                r.bitrate->setEnabled(false);
                r.bitrateUnit->setEnabled(false);
            }
            r.multicast = qamInputCell<QCheckBox>(r.row, cells, "chkMulticast", kQiMulticast);
            r.binder = new TBlockBinder(r.row, layout);
            r.binder->Bind();
            // Only multicast group addresses can be typed; the edit follows the multicast box.
            r.ip->SetFieldRange(0, FieldRange(224, 239));
            r.ip->setEnabled(false);
            // The handlers find the row by its index, so rows must not be reordered or removed
            // once they are connected.
            connect(r.multicast, &QCheckBox::toggled, this, [this, i] { multicastClicked(i); });
            connect(r.mode, &QComboBox::currentIndexChanged, this, [this, i] { modeChanged(i); });
        }
        r.ipLock = qamInputCell<TYesNoShape>(r.row, cells, "shpIpLocked", kQiIpLock);
        r.tsLock = qamInputCell<TYesNoShape>(r.row, cells, "shpTsLocked", kQiTsLock);
        r.overflow = qamInputCell<TYesNoShape>(r.row, cells, "shpOverflow", kQiOverflow);
        r.buffer = qamInputCell<QProgressBar>(r.row, cells, "gaugeBuffer", kQiBuffer);
        r.buffer->setRange(0, kQamBufferMaximum);
        r.buffer->setValue(0);
        r.totalRate = qamInputCell<QLabel>(r.row, cells, "lblTotalRate", kQiTotal);
        r.validRate = qamInputCell<QLabel>(r.row, cells, "lblValidRate", kQiValid);
        const QString zero = m_profile.block16 ? QStringLiteral("0Mbps") : QStringLiteral("0");
        r.totalRate->setText(zero);
        r.validRate->setText(zero);
        if (jitter) {
            r.jitter = qamInputCell<QLabel>(r.row, cells, "lblJitter", kQiJitter);
            r.jitter->setText(QStringLiteral("0"));
        }
        cells->addStretch();
        // The cells are hidden, not left out, so the binder and showStatusRecord can go on using
        // them without a test for this view. The jitter label and the bitrate pair can be null,
        // hence the check.
        if (statusView) {
            for (QWidget *hidden : std::initializer_list<QWidget *>{r.caption, r.ip, r.port, r.mode, r.bitrate,
                                                                    r.bitrateUnit, r.multicast, r.ipLock, r.overflow,
                                                                    r.buffer, r.jitter})
                if (hidden)
                    hidden->hide();
        }
        rowsLayout->addWidget(r.row);
    }
    if (statusOnly)
        rowsLayout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addStretch();
    page->addLayout(buttons);
    if (!statusOnly)
        page->addStretch();
}

// The IP edit can be changed only while multicast is ticked. Needs a row with settings: a
// StatusOnly row has neither of the two controls.
void TQamInputPage::multicastClicked(int index)
{
    TQamInputRow &r = m_rows[std::size_t(index)];
    r.ip->setEnabled(r.multicast->isChecked());
}

// The bitrate can be edited only in the mode whose stored value is 1. The item's data decides, not
// its position in the list; with nothing selected the value is -1 and the edit is off. Rows of the
// 16 layout have no bitrate and return at once.
void TQamInputPage::modeChanged(int index)
{
    TQamInputRow &r = m_rows[std::size_t(index)];
    if (!r.bitrate)
        return;
    const int selected = r.mode->currentIndex();
    const int value = selected >= 0 ? r.mode->itemData(selected).toInt() : -1;
    r.bitrate->setEnabled(value == 1);
    r.bitrateUnit->setEnabled(value == 1);
}

// Reads all inputs as one job and then fills the rows on the page from its result. Rows are
// touched only after the job has ended, so a Cancel cannot leave some of them changed.
void TQamInputPage::btnGetClick()
{
    EnsureRows();
    if (!m_address.isSet() || m_profile.view == QamInputView::StatusOnly)
        return;
    const TBlockLayout &layout = m_profile.block16 ? kQamInputLayout16 : kQamInputLayout;
    // An input a request, each waiting for its answer: a job with a step an input, whose work holds
    // only the address and the requests. A reply that does not echo the request with the whole block
    // ends the pass: this input and the later ones keep what they show; a Cancel keeps every row.
    std::vector<TBlockRequests> requests;
    for (int i = 0; i < int(m_rows.size()); ++i)
        requests.push_back(QamInputRequests(m_profile.type, m_card, i + 1));
    const QString ip = m_address.ip();
    const int port = m_address.port();
    const int size = layout.size;
    const TDeviceJobResult<std::vector<QByteArray>> blocks = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the inputs"), int(requests.size()),
        [ip, port, size, requests](int index) -> std::optional<QByteArray> {
            QByteArray block(size, '\0');
            if (ReadDeviceBlock(ip, port, requests[std::size_t(index)], block) != BlockExchangeResult::Ok)
                return std::nullopt;
            return block;
        });
    if (!blocks)
        return;
    // Starts a new record for this address, and only inputs that answered are marked in it. If 5
    // of 14 answer, IN01 to IN05 are marked and shown, and Set can tell that the rest were not
    // read.
    m_reads.Begin({ip, port, {}});
    for (int i = 0; i < int(blocks->size()) && i < int(m_rows.size()); ++i) {
        const QByteArray &block = (*blocks)[std::size_t(i)];
        m_reads.Mark(i + 1);
        NoteDeviceRead(this);
        TQamInputRow &r = m_rows[std::size_t(i)];
        // Kept as received: Set hands it to Collect together with the controls, so it must belong
        // to the same input as the row.
        r.read = block;
        r.binder->Show(block);
        multicastClicked(i);
        // A combo box emits no change when the new block holds the mode already selected, so
        // profiles with this flag set the bitrate edit again here.
        if (m_profile.reapplyMode)
            modeChanged(i);
    }
}

// Works in three stages: check that the rows were read from this address, convert every row, then
// send. An error in the first two leaves before any step is made, so a bad value in the last row
// also stops the first from being sent.
void TQamInputPage::btnSetClick()
{
    EnsureRows();
    if (!m_address.isSet() || m_profile.view != QamInputView::Full)
        return;
    const TBlockLayout &layout = m_profile.block16 ? kQamInputLayout16 : kQamInputLayout;
    GuardConversion(
        [&] {
            // Rows a failed Get left as they were (another device's, or nothing) are not written:
            // say so rather than which row to fill.
            m_reads.Require({m_address.ip(), m_address.port(), {}}, this, QStringLiteral("Input"));
            // Every row converts before the first datagram goes out.
            std::vector<QByteArray> blocks;
            for (TQamInputRow &r : m_rows)
                blocks.push_back(QamCollectNamed(*r.binder, SetStartBlock(layout, {}), r.read, r.caption->text().trimmed()));
            // In turn, each input only once the unit answered the one before: the write stops at the
            // first it does not answer, and an input keeps as read only what went.
            const QString ip = m_address.ip();
            const int port = m_address.port();
            // A second pass repeats the whole list rather than each input: 14 rows give 28 steps,
            // IN01 to IN14 and then "IN01 again" to "IN14 again".
            const int passes = m_profile.twoPasses ? 2 : 1;
            TWriteSteps steps;
            for (int pass = 0; pass < passes; ++pass) {
                for (int i = 0; i < int(blocks.size()); ++i) {
                    const TBlockRequests requests = QamInputRequests(m_profile.type, m_card, i + 1);
                    const QByteArray block = blocks[std::size_t(i)];
                    const QByteArray request = requests.writeHeader + block;
                    const QString name = m_rows[std::size_t(i)].caption->text().trimmed();
                    // A step is its name, the sending and what to do once it succeeded. The
                    // sending holds copies and touches no widget; the last part reaches the row
                    // through its index and makes the block sent the new base for the next Set.
                    steps.push_back({pass == 0 ? name : name + QStringLiteral(" again"),
                                     [ip, port, request, timeoutMs = requests.writeTimeoutMs] {
                                         std::array<std::uint8_t, 1044> reply{};
                                         const int length = SendRequestEx(
                                             ip, port,
                                             ConstBytes(reinterpret_cast<const std::uint8_t *>(request.constData()),
                                                        std::size_t(request.size())),
                                             reply, timeoutMs);
                                         // A missing or very short reply is no answer.
                                         return length >= 3;
                                     },
                                     [this, i, block] { m_rows[std::size_t(i)].read = block; }});
                }
            }
            // An input a datagram (twice over for some types), each waiting for its answer: a job
            // with the progress form and Cancel.
            RunWritesInTurnJobAndTell(this, QStringLiteral("Writing the inputs"),
                                      {ip, port, QString(), QStringLiteral("part of the inputs")}, steps,
                                      QStringLiteral("Input"));
        },
        this);
}

// Asks for the status of all rows at once and shows it when the answer comes. Card, type and
// address are copied first, so the work off the GUI thread does not reach into the page.
void TQamInputPage::RefreshStatus()
{
    EnsureRows();
    if (!m_address.isSet())
        return;
    const int type = m_profile.type;
    const int card = m_card;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // StatusOnly has more rows than one reply is asked for, so its status comes from
    // RequestStatusBlocks; the other views make a single request.
    const bool blocks = m_profile.view == QamInputView::StatusOnly;
    PollOffGuiThread<std::optional<QByteArray>>(
        this, m_statusBusy,
        [type, card, ip, port, blocks] {
            return blocks ? RequestStatusBlocks(card, ip, port) : RequestStatus(type, card, ip, port);
        },
        [this](const std::optional<QByteArray> &records) {
            // No answer keeps the last readings on show instead of clearing them.
            if (!records)
                return;
            for (int i = 0; i < int(m_rows.size()); ++i)
                showStatusRecord(i, *records);
        });
}

// Records lie one after another without gaps, in row order: row 3, IN04, starts at three times the
// record size. A short reply therefore updates the first rows and leaves the later ones.
void TQamInputPage::showStatusRecord(int index, const QByteArray &records)
{
    const TBlockLayout &layout = m_profile.block16 ? kQamInputStatusLayout24 : kQamInputStatusLayout;
    const int offset = index * layout.size;
    // A record the reply did not carry in full leaves its row as it was.
    if (offset + layout.size > records.size())
        return;
    const auto bytes = std::span(reinterpret_cast<const std::uint8_t *>(records.constData()),
                                 std::size_t(records.size()));
    // A control for which no value is found counts as 0, which shows as a silver lamp, an empty
    // gauge or a zero rate.
    const auto value = [&](const char *control) { return QamRecordValue(bytes, offset, layout, control).value_or(0); };
    TQamInputRow &r = m_rows[std::size_t(index)];
    r.ipLock->setLamp(value("shpIpLocked") ? LampColour::Green : LampColour::Silver);
    r.tsLock->setLamp(value("shpTsLocked") ? LampColour::Green : LampColour::Silver);
    r.overflow->setLamp(value("shpOverflow") ? LampColour::Red : LampColour::Silver);
    // QProgressBar ignores a value outside its range and would keep the old one. Clamped, a
    // reading of 20000 shows as 16384, a full bar.
    r.buffer->setValue(int(std::clamp<std::int64_t>(value("gaugeBuffer"), 0, kQamBufferMaximum)));
    r.totalRate->setText(qamRateText(value("lblTotalRate"), m_profile.block16));
    r.validRate->setText(qamRateText(value("lblValidRate"), m_profile.block16));
    // Thousandths again, with three places: 250 becomes " 0.250ms". The label is null for the 16
    // layout, which has no jitter column.
    if (r.jitter)
        r.jitter->setText(QString::asprintf("%6.3f", double(value("lblJitter")) * 0.001) + QStringLiteral("ms"));
}

} // namespace orvik
