/*
 * Extends the shared card page with a data share group, a pass-through address table and a CA tree
 * for each output. The constructor builds all three, and SetupPage then adapts the output selector
 * to the card. Showing the pass-through or CA tab while online clicks that tab's read button, so
 * automatic reads take the same path as the operator's. Content that was read is marked with the
 * unit it came from, and for the CA tree with the output too; a table or CA write checks that mark
 * first, sends its request and then reads again, so the page shows what the device holds.
 */
#include "panels/d90/d90_card_page.h"

#include "editors/core/programs_mux_record.h"
#include "panels/core/d90_blocks.h"
#include "panels/core/qam_mux_blocks.h"
#include "panels/qam/qam_card_groups.h"
#include "toolbox/dialogs/dlg_modif_ca_pid.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/image_list.h"
#include "toolbox/widgets/image_tree_item.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QSignalBlocker>
#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <cstring>
#include <functional>
#include <vector>

namespace orvik {

using panels::CaLevel;

namespace {

// Passed as the type to the request builders and the table decoder; the headers spelled out on
// this page carry the same value as their second byte.
constexpr int kD90Type = 0x90;

QPushButton *d90Button(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// A view, not a copy: the array must outlive the span and stay unmodified while it is used.
std::span<const std::uint8_t> d90Bytes(const QByteArray &bytes)
{
    return {reinterpret_cast<const std::uint8_t *>(bytes.constData()), std::size_t(bytes.size())};
}

// The top byte comes first, so 0x01020304 prints as 1.2.3.4.
QString d90Dotted(std::uint32_t a)
{
    return QStringLiteral("%1.%2.%3.%4").arg(a >> 24).arg((a >> 16) & 0xFF).arg((a >> 8) & 0xFF).arg(a & 0xFF);
}

// Pre-order walk over the whole tree: the absolute index the tree's selection is remembered by.
void d90Walk(QTreeWidget *tree, const std::function<bool(QTreeWidgetItem *, int)> &visit)
{
    // One counter serves all levels, so a node's index is its place in visiting order: the root is
    // 0, its first child 1, that child's own child 2, and the root's second child 3. A visit that
    // returns true ends the walk on every level.
    int index = 0;
    std::function<bool(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *item) {
        if (visit(item, index++))
            return true;
        for (int k = 0; k < item->childCount(); ++k)
            if (walk(item->child(k)))
                return true;
        return false;
    };
    for (int k = 0; k < tree->topLevelItemCount(); ++k)
        if (walk(tree->topLevelItem(k)))
            return;
}

// A host-order word of a program record as the output-record read leaves it.
template <typename Word> Word d90HostWord(const std::array<std::uint8_t, TMuxPrgRecord::kSize> &record, int at)
{
    // Copied bytewise because the offset need not be aligned for the word type. The caller has to
    // keep the offset plus the word size within the record.
    Word w{};
    std::memcpy(&w, record.data() + at, sizeof w);
    return w;
}

} // namespace

// What the CA tree read of one output gave: the output's entries, then each program's record and
// entries, and each of its streams' entries. Read in a job on copies; shown once it is Done.
struct TD90CaStream
{
    std::uint32_t pid = 0;
    std::uint32_t type = 0;
    std::vector<panels::TCaPidEntry> entries;
};

struct TD90CaProgram
{
    // Kept whole because showCaTree later takes the program's name out of it.
    std::array<std::uint8_t, TMuxPrgRecord::kSize> record{};
    // The number that addresses this program in the CA requests, both when its entries are read
    // and when one of them is changed.
    std::uint32_t program = 0;
    std::vector<panels::TCaPidEntry> entries;
    std::vector<TD90CaStream> streams;
};

struct TD90CaTree
{
    std::vector<panels::TCaPidEntry> output;
    std::vector<TD90CaProgram> programs;
};

namespace {

// The CA entries of one level; none when the unit gave no whole answer.
std::vector<panels::TCaPidEntry> d90ReadCaEntries(const QString &ip, int port, int out, CaLevel level,
                                                  std::uint32_t program, std::uint32_t streamPid, int capacity)
{
    const QByteArray request = panels::CaReadRequest(kD90Type, level, out, program, streamPid);
    // Room for four leading bytes and the largest number of entries the level can hold.
    QByteArray payload(4 + capacity * panels::TCaPidEntry::kSize, '\0');
    auto bytes = std::span(reinterpret_cast<std::uint8_t *>(payload.data()), std::size_t(payload.size()));
    int carried = 0;
    if (!QueryPayloadEcho(ip, port, d90Bytes(request), bytes, 100, &carried))
        return {};
    // Only the bytes that really arrived are decoded, so the zero-filled rest of the buffer cannot
    // pass for entries. The lower bound of 0 keeps a negative count from turning into a huge size.
    return panels::DecodeCaEntries(d90Bytes(payload).first(std::size_t(std::max(carried, 0))), capacity);
}

// The whole tree of output `out`, a step a program; a Cancel ends the reads at once.
TD90CaTree d90ReadCaTree(TDeviceJobState &job, const QString &ip, int port, int out)
{
    TD90CaTree tree;
    tree.output = d90ReadCaEntries(ip, port, out, CaLevel::Output, 0, 0, panels::kCaOutputEntries);
    // Without a program count the tree holds just the output's own entries. Cancel is tested
    // before each further request, so at most the one under way is still waited for.
    const int programs = job.Cancelled() ? 0 : panels::D90GetOutPrgCount(ip, port, 1, out).value_or(0);
    for (int j = 0; j < programs && !job.Cancelled(); ++j) {
        job.Step(j, programs);
        TD90CaProgram program;
        // A record that did not come whole ends the list: no node carries a program number the
        // device did not give.
        if (!panels::D90GetOutPrgInfo(ip, port, program.record, 1, out, j))
            break;
        // The read leaves the record's words in host order; the program number is the 16-bit word at 10.
        program.program = d90HostWord<std::uint16_t>(program.record, 10);
        program.entries =
            d90ReadCaEntries(ip, port, out, CaLevel::Program, program.program, 0, panels::kCaProgramEntries);
        // The count comes from the device and is compared while still unsigned. A value such as
        // 0xFFFFFFFF is therefore cut to kMaxStreams; converted to int first it would be -1 and
        // slip past the limit.
        const std::uint32_t count = d90HostWord<std::uint32_t>(program.record, 84);
        const int streams = count > std::uint32_t(TMuxPrgRecord::kMaxStreams) ? TMuxPrgRecord::kMaxStreams : int(count);
        for (int k = 0; k < streams && !job.Cancelled(); ++k) {
            TD90CaStream stream;
            // Each stream takes 8 bytes, its PID first and its type 4 bytes later; the stream with
            // k = 2 starts 16 bytes after kStreamsOffset.
            stream.pid = d90HostWord<std::uint32_t>(program.record, TMuxPrgRecord::kStreamsOffset + 8 * k);
            stream.type = d90HostWord<std::uint32_t>(program.record, TMuxPrgRecord::kStreamsOffset + 8 * k + 4);
            stream.entries = d90ReadCaEntries(ip, port, out, CaLevel::Stream, program.program, stream.pid,
                                              panels::kCaProgramEntries);
            program.streams.push_back(std::move(stream));
        }
        // After a Cancel this may add a program with only part of its streams. That does no harm,
        // since btnRefreashClick shows a result only from a job that is Done.
        tree.programs.push_back(std::move(program));
    }
    return tree;
}

} // namespace

TfmD90CardPage::TfmD90CardPage(QWidget *parent, const TQamCardPageProfile &profile)
    : TQamCardPage(parent, profile)
{
    setObjectName(QStringLiteral("fmD90Param"));
    buildDataShare();
    buildPassThrough();
    buildCaTab();
    // Connected after the tabs exist, so adding them cannot start a read, and d90TabShown can
    // compare against their pointers.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmD90CardPage::d90TabShown);
}

void TfmD90CardPage::buildDataShare()
{
    // The service address group is hidden on this page; its controls still serve the hidden Get/Set.
    for (const char *name : {"lblIp", "lblMask", "pnlIp", "pnlMask", "btnGet", "btnSet"})
        if (auto *w = tabParams->findChild<QWidget *>(QLatin1String(name)))
            w->hide();
    btnPsiEdit->show();

    // The getters ask for the address on every call, so the group follows a later change of the
    // bound unit. Without address callbacks they give an empty text and port -1.
    TAddressGetters getters{[this] { return address().ip ? address().ip() : QString(); },
                            [this] { return address().port ? address().port() : -1; }};
    const TQamDataShareGroup share = MakeQamDataShareGroup(tabParams, kD90Type, getters);
    GroupBox3 = share.group;
    chkShareEMM = share.shareEmm;
    chkShareEMM->hide();
    chkShareNIT = share.shareNit;
    chkFilterInputCaInfo = share.filterInputCaInfo;
    btnGetData_share = share.get;
    btnSetData_share = share.set;
    m_dataShare = share.binding;
    // Index 0 puts the group above everything else on the tab. The cast is unchecked and relies on
    // the base page giving tabParams a vertical box layout.
    static_cast<QVBoxLayout *>(tabParams->layout())->insertWidget(0, GroupBox3);
}

void TfmD90CardPage::buildPassThrough()
{
    TabChannelPassthrough = new QWidget(PageControl1);
    TabChannelPassthrough->setObjectName(QStringLiteral("TabChannelPassthrough"));
    PageControl1->addTab(TabChannelPassthrough, QStringLiteral("Channel Passthrough"));
    auto *grid = new QGridLayout(TabChannelPassthrough);
    auto *label = new QLabel(QStringLiteral("IP"), TabChannelPassthrough);
    label->setObjectName(QStringLiteral("Label3"));
    auto *host = new QWidget(TabChannelPassthrough);
    host->setObjectName(QStringLiteral("pnlPassTableIp"));
    auto *fill = new QHBoxLayout(host);
    fill->setContentsMargins(0, 0, 0, 0);
    passTableIp = new TIPEdit(host);
    passTableIp->setObjectName(QStringLiteral("editPassTableIp"));
    for (int field = 0; field < 4; ++field)
        passTableIp->SetFieldRange(field, FieldRange(0, 255));
    fill->addWidget(passTableIp);
    lbPassTable = new QListWidget(TabChannelPassthrough);
    lbPassTable->setObjectName(QStringLiteral("lbPassTable"));
    btnPassTableAdd = d90Button(TabChannelPassthrough, "btnPassTableAdd", QStringLiteral("Add"));
    btnPassTableGet = d90Button(TabChannelPassthrough, "btnPassTableGet", QStringLiteral("Get"));
    btnPassTableDel = d90Button(TabChannelPassthrough, "btnPassTableDel", QStringLiteral("Del"));
    btnPassTableModify = d90Button(TabChannelPassthrough, "btnPassTableModify", QStringLiteral("Modify"));
    grid->addWidget(label, 0, 0);
    grid->addWidget(host, 0, 1);
    grid->addWidget(lbPassTable, 1, 0, 4, 2);
    grid->addWidget(btnPassTableAdd, 1, 2);
    grid->addWidget(btnPassTableGet, 2, 2);
    grid->addWidget(btnPassTableDel, 3, 2);
    grid->addWidget(btnPassTableModify, 4, 2);
    // Each kept item is given the way to empty its own widget, and is marked as filled with the
    // unit its content belongs to. The writes on this tab compare that mark with the unit bound at
    // the time.
    m_passTable = new TKeptItem(this, QStringLiteral("pass-through table"), [this] { lbPassTable->clear(); });
    m_passAddress = new TKeptItem(this, QStringLiteral("pass-through address"), [this] {
        // Without the blocker, a change signal raised by the reset would reach the handler below
        // and mark the emptied address as filled in for the bound unit.
        const QSignalBlocker quiet(passTableIp);
        passTableIp->SetIP(0);
    });
    // The address the operator types is this unit's to take.
    connect(passTableIp, &TIPEdit::fieldChanged, this, [this] { m_passAddress->Filled(boundUnit()); });
    DeclareControl(btnPassTableGet, DeviceButtonRole::Reads);
    for (QPushButton *button : {btnPassTableAdd, btnPassTableDel, btnPassTableModify})
        DeclareControl(button, DeviceButtonRole::Writes);
    connect(btnPassTableGet, &QPushButton::clicked, this, &TfmD90CardPage::btnPassTableGetClick);
    connect(btnPassTableAdd, &QPushButton::clicked, this, &TfmD90CardPage::btnPassTableAddClick);
    connect(btnPassTableDel, &QPushButton::clicked, this, &TfmD90CardPage::btnPassTableDelClick);
    connect(btnPassTableModify, &QPushButton::clicked, this, &TfmD90CardPage::btnPassTableModifyClick);
    // Picking a row copies its address into the edit. The mark is set after SetIP and names the
    // unit the table came from, so it overrides the bound unit that the change handler may just
    // have recorded.
    connect(lbPassTable, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        passTableIp->SetIP(item->data(Qt::UserRole).toUInt());
        if (m_passTable->IsFilled() && m_passTable->from())
            m_passAddress->Filled(*m_passTable->from());
    });
}

void TfmD90CardPage::buildCaTab()
{
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("CA"));
    auto *layout = new QHBoxLayout(TabSheet1);
    auto *left = new QVBoxLayout;
    btnRefreash = d90Button(TabSheet1, "btnRefreash", QStringLiteral("Refreash"));
    tvCa = new QTreeWidget(TabSheet1);
    tvCa->setObjectName(QStringLiteral("tvCa"));
    tvCa->setHeaderHidden(true);
    tvCa->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(btnRefreash);
    left->addWidget(tvCa, 1);
    layout->addLayout(left, 1);
    rgOut = new QGroupBox(QStringLiteral("Output Select"), TabSheet1);
    rgOut->setObjectName(QStringLiteral("rgOut"));
    new QVBoxLayout(rgOut);
    rgOutButtons = new QButtonGroup(rgOut);
    layout->addWidget(rgOut);
    // Needs the group box layout and the button group made above. SetupPage may replace these two
    // outputs later.
    setOutputItems(2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    muiModify = PopupMenu1->addAction(QStringLiteral("Modify"));
    muiModify->setObjectName(QStringLiteral("muiModify"));
    m_caTree = new TKeptItem(this, QStringLiteral("CA tree"), [this] { tvCa->clear(); });
    // The output chosen on another unit says nothing of this one: the selector goes back to the first.
    new TKeptState(this, [this] {
        if (QAbstractButton *first = rgOutButtons->button(0))
            first->setChecked(true);
    });
    DeclareControl(btnRefreash, DeviceButtonRole::Reads);
    DeclareControl(muiModify, DeviceButtonRole::Writes);
    // The CA entries of an output, a program and a stream; the program list of the output.
    const auto header = [](char command) { return QByteArray("\x47\x90", 2) + command; };
    DeclareReadRequests(this, {{header(0x57), 5},
                               {header(0x59), 9},
                               {header(0x5B), 13},
                               {header(char(panels::kMuxOutCount)), 5},
                               {header(char(panels::kMuxOutRecord)), 6}});
    connect(muiModify, &QAction::triggered, this, &TfmD90CardPage::muiModifyClick);
    connect(btnRefreash, &QPushButton::clicked, this, &TfmD90CardPage::btnRefreashClick);
    // Connected to the group rather than to single radio buttons, so it still holds after
    // setOutputItems has replaced them. The signal follows clicks only; setChecked in the code
    // selects an output without starting a read.
    connect(rgOutButtons, &QButtonGroup::idClicked, this, [this](int) { btnRefreash->click(); });
    connect(tvCa, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // Runs before the popup so that Modify is enabled or disabled for the node that is current
        // now.
        PrepareCaMenu();
        PopupMenu1->popup(tvCa->viewport()->mapToGlobal(at));
    });
}

// Replaces all radio buttons and selects the first. The count must be at least 1, because the last
// line uses button 0 without a test.
void TfmD90CardPage::setOutputItems(int count)
{
    for (QAbstractButton *b : rgOutButtons->buttons()) {
        rgOutButtons->removeButton(b);
        delete b;
    }
    for (int k = 0; k < count; ++k) {
        auto *radio = new QRadioButton(QStringLiteral("Output %1").arg(k + 1), rgOut);
        radio->setObjectName(QStringLiteral("rgOutItem%1").arg(k + 1));
        // Button ids start at 0 while the labels start at 1: the button "Output 3" has id 2, and
        // selectedOutput adds the 1 back.
        rgOutButtons->addButton(radio, k);
        DeclareControl(radio, DeviceButtonRole::Reads); // choosing an output reads its CA tree
        rgOut->layout()->addWidget(radio);
    }
    rgOutButtons->button(0)->setChecked(true);
}

void TfmD90CardPage::SetupPage()
{
    // The base set-up runs before the card number is asked for. Cards other than 1 keep the two
    // outputs made in buildCaTab.
    TQamCardPage::SetupPage();
    // The panel's form gives card 1's output selector all eight outputs.
    if (card() == 1)
        setOutputItems(8);
}

void TfmD90CardPage::d90TabShown(int index)
{
    QWidget *tab = PageControl1->widget(index);
    // Offline, a tab change reads nothing and the tab keeps what it shows.
    if (!online())
        return;
    if (tab == TabChannelPassthrough)
        btnPassTableGet->click();
    else if (tab == TabSheet1)
        btnRefreash->click();
}

void TfmD90CardPage::btnPassTableGetClick()
{
    if (!address().isSet())
        return;
    const QByteArray request("\x47\x90\x54", 3);
    std::array<std::uint8_t, 512> reply{};
    const int got = SendRequestEx(address().ip(), address().port(), d90Bytes(request), reply, 500);
    // A missing or short reply keeps the list as it was.
    const auto rows = panels::DecodePassTable(kD90Type, std::span(reply).first(std::size_t(std::max(got, 0))));
    if (!rows)
        return;
    lbPassTable->clear();
    // Marked even when the table has no rows: an empty table the unit did report is an answer,
    // unlike a reply that could not be decoded.
    m_passTable->Filled(boundUnit());
    for (std::uint32_t a : *rows) {
        auto *item = new QListWidgetItem(d90Dotted(a), lbPassTable);
        // The row keeps the address as a number. Delete, Modify and a click on the row use this
        // value, so the dotted text is never parsed back.
        item->setData(Qt::UserRole, a);
    }
}

// Names the bound unit in the form the kept items compare. The part tells apart pieces of the same
// unit, such as its outputs; with no address bound the result has an empty IP and port 0.
TUnitPart TfmD90CardPage::boundUnit(QByteArray part) const
{
    if (!address().isSet())
        return {QString(), 0, std::move(part)};
    return {address().ip(), address().port(), std::move(part)};
}

// Sends one table change: 0x55 adds the address and 0x56 removes it. The reply is not interpreted;
// callers read the table again to show the outcome. The address must be set, which the callers
// test first.
void TfmD90CardPage::sendPassTable(std::uint8_t command, std::uint32_t addressWord)
{
    const QByteArray request = panels::PassTableRequest(kD90Type, command, addressWord);
    std::array<std::uint8_t, 512> reply{};
    SendRequestEx(address().ip(), address().port(), d90Bytes(request), reply, 500);
}

// Add sends the address in the edit: one the operator typed, or one picked from the table the bound
// unit gave.
void TfmD90CardPage::btnPassTableAddClick()
{
    if (!address().isSet())
        return;
    GuardConversion(
        [&] {
            // Comes before the send on purpose: when the address in the edit does not belong to
            // the bound unit, the check leaves the guarded block and nothing goes out.
            RequireFilled({m_passAddress}, boundUnit(), btnPassTableAdd, QStringLiteral("Channel Passthrough"));
            sendPassTable(0x55, passTableIp->GetIP());
            btnPassTableGet->click();
        },
        this);
}

void TfmD90CardPage::btnPassTableDelClick()
{
    QListWidgetItem *row = lbPassTable->currentItem();
    // The selection is tested as well because a list can have a current row that is not selected,
    // and such a row must not be deleted.
    if (!row || !row->isSelected() || !address().isSet())
        return;
    GuardConversion(
        [&] {
            RequireFilled({m_passTable}, boundUnit(), btnPassTableDel, QStringLiteral("Channel Passthrough"));
            // The row's address has to be read before the refresh that follows, which clears the
            // list and destroys the row.
            sendPassTable(0x56, row->data(Qt::UserRole).toUInt());
            btnPassTableGet->click();
        },
        this);
}

// The selected entry (if any) goes and the address in the edit comes in its place; what is sent is
// checked before the first datagram.
void TfmD90CardPage::btnPassTableModifyClick()
{
    if (!address().isSet())
        return;
    QListWidgetItem *row = lbPassTable->currentItem();
    const bool replaces = row && row->isSelected();
    GuardConversion(
        [&] {
            // The edit's address is always sent, while the table matters only when a selected row
            // is to be removed. A plain addition therefore does not require a table that was read.
            std::vector<const TKeptItem *> sent{m_passAddress};
            if (replaces)
                sent.push_back(m_passTable);
            RequireFilled(sent, boundUnit(), btnPassTableModify, QStringLiteral("Channel Passthrough"));
            // Taken before the removal and the refresh, so the address added later is the one just
            // checked.
            const std::uint32_t added = passTableIp->GetIP();
            // With rows A and B, A selected and C in the edit, the order is: remove A, read the
            // table, add C, read again. With nothing selected only C is added. The row is not
            // touched after the first refresh, which destroys it.
            if (replaces) {
                sendPassTable(0x56, row->data(Qt::UserRole).toUInt());
                btnPassTableGet->click();
            }
            sendPassTable(0x55, added);
            btnPassTableGet->click();
        },
        this);
}

// Has to give the same text as the mark set in showCaTree, for example "output 3"; otherwise the
// check in muiModifyClick would refuse every change.
QByteArray TfmD90CardPage::outputPart() const
{
    return "output " + QByteArray::number(selectedOutput());
}

int TfmD90CardPage::selectedOutput() const
{
    const int id = rgOutButtons->checkedId();
    // Outputs count from 1 in the requests, so id 0 gives 1; with no button checked the id is -1
    // and the result is 0.
    return id < 0 ? 0 : id + 1;
}

void TfmD90CardPage::btnRefreashClick()
{
    if (!address().isSet()) {
        // With no unit bound, the entries and their mark are dropped together and only a bare root
        // remains.
        tvCa->clear();
        m_caTree->Clear();
        new QTreeWidgetItem(tvCa, QStringList{QStringLiteral("CA")});
        return;
    }
    // A read per level, program and stream, each waiting for its answer: one job whose work holds
    // only the address and the output. The tree is replaced only once the job is Done for this
    // unit; a Cancel leaves it as it was.
    const int out = selectedOutput();
    const TDeviceJobResult<TD90CaTree> read = RunDeviceJob<TD90CaTree>(
        this, QStringLiteral("Reading the CA tree"),
        [ip = address().ip(), port = address().port(), out](TDeviceJobState &job) { return d90ReadCaTree(job, ip, port, out); });
    if (!read)
        return;
    // Passes on the output that was read instead of asking the selector again, so the tree is
    // marked with its true origin.
    showCaTree(*read, out);
}

void TfmD90CardPage::showCaTree(const TD90CaTree &read, int out)
{
    // The selection is remembered by position because the nodes themselves are about to be
    // destroyed. Position 0 is the root, which also serves when nothing was selected.
    int remembered = 0;
    if (QTreeWidgetItem *selected = tvCa->currentItem())
        d90Walk(tvCa, [&](QTreeWidgetItem *item, int index) {
            if (item != selected)
                return false;
            remembered = index;
            return true;
        });
    // Must follow the walk above, as the selected pointer dangles from here on. The mark is
    // dropped too and set again only once the new tree is complete.
    tvCa->clear();
    m_caTree->Clear();
    auto *root = new QTreeWidgetItem(tvCa, QStringList{QStringLiteral("CA")});
    // Stores on each entry node what a change request needs to address it: level, PID, program and
    // stream. Program and stream title nodes get none of these roles, which is how the menu tells
    // them from entries.
    auto addEntries = [&](QTreeWidgetItem *parent, const std::vector<panels::TCaPidEntry> &entries, CaLevel level,
                          std::uint32_t program, std::uint32_t streamPid) {
        for (const panels::TCaPidEntry &e : entries) {
            auto *node = new TImageTreeItem(parent, panels::CaPidEntryText(e), TImageList::kCaEntry);
            node->setData(0, kCaLevelRole, int(level));
            node->setData(0, kCaPidRole, int(e.caPid));
            node->setData(0, kCaProgramRole, program);
            node->setData(0, kCaStreamRole, streamPid);
        }
    };

    addEntries(root, read.output, CaLevel::Output, 0, 0);
    for (const TD90CaProgram &program : read.programs) {
        // The name occupies up to 32 bytes from offset 20 and ends at the first zero byte, or
        // after all 32 when there is none.
        const QByteArrayView name(reinterpret_cast<const char *>(program.record.data() + 20),
                                  qsizetype(::strnlen(reinterpret_cast<const char *>(program.record.data() + 20), 32)));
        auto *programNode = new QTreeWidgetItem(root, QStringList{DecodeDeviceText(name)});
        addEntries(programNode, program.entries, CaLevel::Program, program.program, 0);
        for (const TD90CaStream &stream : program.streams) {
            // The PID is padded to four hexadecimal digits, so 256 appears as 0100.
            auto *streamNode = new QTreeWidgetItem(
                programNode, QStringList{QStringLiteral("%1,Stream PID:%2")
                                             .arg(StreamTypeName(int(stream.type)),
                                                  QString::number(stream.pid, 16).toUpper().rightJustified(4, QLatin1Char('0')))});
            addEntries(streamNode, stream.entries, CaLevel::Stream, program.program, stream.pid);
        }
    }
    tvCa->expandAll();
    // Every entry node holds what this unit gave for the output it was read for.
    m_caTree->Filled(boundUnit("output " + QByteArray::number(out)));
    // Stays the root if the new tree has fewer nodes than the remembered position. A position that
    // still exists may hold a different node than before, since only the index is compared.
    QTreeWidgetItem *again = root;
    d90Walk(tvCa, [&](QTreeWidgetItem *item, int index) {
        if (index != remembered)
            return false;
        again = item;
        return true;
    });
    tvCa->setCurrentItem(again);
}

void TfmD90CardPage::PrepareCaMenu()
{
    QTreeWidgetItem *item = tvCa->currentItem();
    // A node without the level role returns an invalid value, so Modify is disabled on the root
    // and on program and stream titles.
    muiModify->setEnabled(item && item->data(0, kCaLevelRole).isValid());
}

void TfmD90CardPage::muiModifyClick()
{
    QTreeWidgetItem *item = tvCa->currentItem();
    if (!item || !item->data(0, kCaLevelRole).isValid() || !address().isSet())
        return;
    // The mark must match both the bound unit and the output selected now. If output 2 is chosen
    // but its read is cancelled, the tree still belongs to output 1 and the change is refused here
    // instead of going to the wrong output.
    if (!GuardConversion([&] { RequireFilled({m_caTree}, boundUnit(outputPart()), tvCa, QStringLiteral("CA")); },
                         this))
        return;
    const auto oldPid = std::uint16_t(item->data(0, kCaPidRole).toInt());
    // The dialog refuses a new PID that is not hexadecimal or lies above 0x1FFF.
    const std::optional<quint16> newPid = TdlgModifCa_PID::Execute(this, PopupMenu1->pos(), oldPid);
    if (!newPid)
        return;
    const auto level = CaLevel(item->data(0, kCaLevelRole).toInt());
    // The entry is identified by level, output, program, stream and its old PID rather than by its
    // position in the tree.
    const QByteArray request =
        panels::CaChangeRequest(kD90Type, level, selectedOutput(), item->data(0, kCaProgramRole).toUInt(),
                                item->data(0, kCaStreamRole).toUInt(), oldPid, *newPid);
    std::array<std::uint8_t, 1> answer{};
    QueryPayloadEcho(address().ip(), address().port(), d90Bytes(request), answer, 100);
    // The answer is not evaluated; reading the tree again shows whether the unit took the new PID.
    btnRefreash->click();
}

// Hands the page out as its base type, so the code that creates it can work with TQamCardPage
// alone.
TQamCardPage *MakeD90CardPage(QWidget *parent, const TQamCardPageProfile &profile)
{
    return new TfmD90CardPage(parent, profile);
}

} // namespace orvik
