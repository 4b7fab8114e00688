/*
 * Two device pages built on one small request layer: a head of 47 83, a command byte and a payload
 * go out, and whatever bytes come back are the answer. The first page reads a program table into
 * memory, mirrors it in a tree and writes back layer choices; the second edits a list of PID pairs
 * for one layer and sends it whole. Each page ties what it read to the unit it came from through a
 * kept item, and writes are refused until that item is filled for the bound unit, so a read has to
 * come first.
 */
#include "panels/d83/d83_layer_pages.h"

#include "panels/core/d83_blocks.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/si_name_tables.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"
#include "toolbox/widgets/read_requests.h"

#include <QtCore/QtEndian>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace orvik {

using namespace panels;

namespace {

constexpr int kD83lTimeoutMs = 1000;
constexpr int kD83lBuffer = 1024;
// Item data role under which a top-level tree row keeps its index into m_table.programs; programAt
// reads it back.
constexpr int kD83lRecordRole = Qt::UserRole + 7;

// Builds head, command and payload in that order. For example command 0x13 with d83lDword(5) gives
// 47 83 13 05 00 00 00.
QByteArray d83lRequest(std::uint8_t command, const QByteArray &payload = {})
{
    // The explicit length takes exactly the two head bytes, whatever their values; the payload is
    // appended as it is.
    return QByteArray("\x47\x83", 2) + char(command) + payload;
}

QByteArray d83lDword(quint32 value)
{
    // Sized to four bytes first, because qToLittleEndian writes straight into the array's storage.
    QByteArray b(4, '\0');
    qToLittleEndian<quint32>(value, b.data());
    return b;
}

// Sends from a zeroed 1024-byte buffer; the reply (empty when none came).
QByteArray d83lExchange(const QString &ip, int port, const QByteArray &datagram)
{
    // The buffer serves both ways: the request goes out of it and the reply is read back from it.
    // It is at least 1024 bytes and grows to the datagram when that is longer, so the copy below
    // always fits.
    std::vector<std::uint8_t> buffer(std::size_t(std::max<qsizetype>(kD83lBuffer, datagram.size())), 0);
    std::copy(datagram.begin(), datagram.end(), buffer.begin());
    const int got = SendRequest(ip, port, buffer, int(datagram.size()), kD83lTimeoutMs);
    // A negative result becomes an empty array, so callers test for failure by size alone.
    // Otherwise just the received bytes are copied out, without the zero fill behind them.
    return got < 0 ? QByteArray() : QByteArray(reinterpret_cast<const char *>(buffer.data()), got);
}

QByteArray d83lExchange(const TAddressGetters &address, const QByteArray &datagram)
{
    return d83lExchange(address.ip(), address.port(), datagram);
}

// Four hexadecimal digits, zero padded and in lower case: 0x1FF reads "01ff".
QString d83lHex4(std::uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0'));
}

// A PID typed in hexadecimal: refused (ConversionError) when not a number or past 16 bits.
std::uint16_t d83lPid(QLineEdit *edit, const QString &text)
{
    // The prefix is added here since the operator types bare digits beside a "0x" label. "1FFF"
    // gives 8191 and passes; "10000" gives 65536 and is refused below.
    const int value = HexTextToInt(QStringLiteral("0x") + text.trimmed());
    if (value < 0 || value > 0xFFFF) {
        // The edit may be null, as when a list row is converted; then there is no field to send
        // the operator back to.
        if (edit)
            edit->setFocus();
        throw ConversionError(QStringLiteral("'%1' is out of range (0 to FFFF)").arg(text));
    }
    // The range test above makes this narrowing lossless.
    return std::uint16_t(value);
}

} // namespace

// ---- Layer assignment -----------------------------------------------------------------------------

TD83LayerPage::TD83LayerPage(TAddressGetters address, TD83Report report, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("D83LayerPage"));
    TreeView1 = MakeNamed<QTreeWidget>(this, "TreeView1");
    TreeView1->setHeaderHidden(true);
    auto *box = MakeNamed<QGroupBox>(this, "GroupBox1");
    box->setTitle(QStringLiteral("Program Layer"));
    GroupBox1 = box;
    chkbLayerA = MakeNamed<QCheckBox>(box, "chkbLayerA");
    chkbLayerB = MakeNamed<QCheckBox>(box, "chkbLayerB");
    chkbLayerC = MakeNamed<QCheckBox>(box, "chkbLayerC");
    chkbLayerA->setText(QStringLiteral("Layer A"));
    chkbLayerB->setText(QStringLiteral("Layer B"));
    chkbLayerC->setText(QStringLiteral("Layer C"));
    auto *boxes = new QVBoxLayout(box);
    for (QCheckBox *c : {chkbLayerA, chkbLayerB, chkbLayerC})
        boxes->addWidget(c);
    rgSiTableLayerSelect = MakeNamed<RadioGroup>(this, "rgSiTableLayerSelect");
    rgSiTableLayerSelect->setTitle(QStringLiteral("SI Table Layer"));
    {
        const QSignalBlocker quiet(rgSiTableLayerSelect);
        // Values 1 to 3 become "Layer A" to "Layer C" by counting up from 'A', and 4 is "Layer
        // ALL". The value, not the row index, is the byte sent to the device and compared with the
        // one read.
        for (int v = 1; v <= 4; ++v)
            rgSiTableLayerSelect->addItem(v == 4 ? QStringLiteral("Layer ALL") : QStringLiteral("Layer ") + QChar(u'A' + v - 1), v);
    }
    btnGetPrgInf = MakeNamed<QPushButton>(this, "btnGetPrgInf");
    btnGetPrgInf->setText(QStringLiteral("Get Program Info"));
    btnParse = MakeNamed<QPushButton>(this, "btnParse");
    btnParse->setText(QStringLiteral("Parse"));

    auto *side = new QVBoxLayout;
    side->addWidget(box);
    side->addWidget(rgSiTableLayerSelect);
    side->addWidget(btnParse);
    side->addWidget(btnGetPrgInf);
    side->addStretch();
    auto *page = new QHBoxLayout(this);
    page->addWidget(TreeView1, 1);
    page->addLayout(side);

    connect(btnParse, &QPushButton::clicked, this, [this] { btnParseClick(); });
    connect(btnGetPrgInf, &QPushButton::clicked, this, [this] { btnGetPrgInfClick(); });
    // Selecting a program ticks its layer boxes, except while layerClicked has switched this off
    // for its own re-read.
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *node) {
        if (m_followTree)
            showLayers(node);
    });
    // clicked is used because setChecked does not emit it, so filling the boxes from the table
    // cannot start a write to the device.
    for (QCheckBox *c : {chkbLayerA, chkbLayerB, chkbLayerC})
        connect(c, &QCheckBox::clicked, this, [this] { layerClicked(); });
    connect(rgSiTableLayerSelect, &RadioGroup::clicked, this, [this] {
        // The choice goes only to the unit whose program information (with its SI layer) was read.
        if (!GuardConversion([this] { RequireFilled({m_programs}, unit(), rgSiTableLayerSelect, QStringLiteral("Layer")); },
                             this)) {
            // The refused click has already moved the selection, so it is put back to the layer
            // last read, or to none.
            showSiLayer();
            return;
        }
        const int at = rgSiTableLayerSelect->itemIndex();
        const int value = at < 0 ? 255 : rgSiTableLayerSelect->itemValue(at);
        // The table takes the new layer only after an answer, so a later showSiLayer does not
        // present a choice the device left unanswered.
        if (send(d83lRequest(0x12, QByteArray(1, char(value))), QStringLiteral("SI table layer")))
            m_table.siLayer = std::uint8_t(value);
    });
    // Parse starts the device's own parse (no setting goes with it); the layer boxes write the
    // layers of the program chosen in the list read from the device; a click on an SI table layer
    // writes the operator's choice, once the unit's program information was read.
    DeclareControl(btnParse, DeviceButtonRole::Reads);
    DeclareControl(btnGetPrgInf, DeviceButtonRole::Reads);
    for (QCheckBox *c : {chkbLayerA, chkbLayerB, chkbLayerC})
        DeclareControl(c, DeviceButtonRole::Writes);
    for (int k = 0; k < rgSiTableLayerSelect->count(); ++k)
        DeclareControl(rgSiTableLayerSelect->button(k), DeviceButtonRole::Writes);
    // Bound to another device: the programs read from the one left behind go.
    m_programs = new TKeptItem(this, QStringLiteral("program information"), [this] {
        // The table is emptied before the widgets: with a count of 0, programAt finds no program
        // for any row.
        m_table = TD83ProgramTable{};
        TreeView1->clear();
        // Clearing the tree does not untick the boxes, because showLayers returns early when there
        // is no row; they are reset here by hand.
        for (QCheckBox *c : {chkbLayerA, chkbLayerB, chkbLayerC}) {
            const QSignalBlocker quiet(c);
            c->setChecked(false);
        }
        showSiLayer();
    });
    // The program records are read one by one: 47 83 13 <index, 4 bytes>.
    DeclareReadRequests(this, {{QByteArray("\x47\x83\x13", 3), 7}});
}

// The SI table layer as read; none before a read.
void TD83LayerPage::showSiLayer()
{
    // The selection is set from code here, and must not be taken for an operator's choice.
    const QSignalBlocker quiet(rgSiTableLayerSelect);
    // The null test on m_programs below allows a call made before the constructor has assigned it.
    int at = -1;
    if (m_programs && m_programs->IsFilled())
        for (int i = 0; i < rgSiTableLayerSelect->count(); ++i)
            if (rgSiTableLayerSelect->itemValue(i) == m_table.siLayer)
                at = i;
    // After a read, a layer value that matches no button selects the first one; 7, for instance,
    // is none of 1 to 4 and gives index 0.
    if (at < 0 && m_programs && m_programs->IsFilled())
        at = 0;
    rgSiTableLayerSelect->setItemIndex(at);
}

// Sends one write and reports under the given name when nothing came back. Any non-empty reply
// counts as an answer.
bool TD83LayerPage::send(const QByteArray &datagram, const QString &what)
{
    if (!d83lExchange(m_address, datagram).isEmpty())
        return true;
    m_report(what + QStringLiteral(": the device did not answer"));
    return false;
}

void TD83LayerPage::btnParseClick()
{
    // A reply of more than two bytes counts as done, and the fresh result is then fetched through
    // the other button's click, which does nothing while that button is disabled.
    if (d83lExchange(m_address, d83lRequest(0x10)).size() > 2)
        btnGetPrgInf->click();
    else
        m_report(QStringLiteral("Parse: the device did not answer"));
}

void TD83LayerPage::btnGetPrgInfClick()
{
    // The summary holds the three head bytes, the SI table layer in byte 3 and a little-endian
    // program count in bytes 4 to 7. So 47 83 11 02 05 00 00 00 means SI layer 2 and five
    // programs.
    const QByteArray summary = d83lExchange(m_address, d83lRequest(0x11));
    if (summary.size() < 8 || !summary.startsWith(d83lRequest(0x11))) {
        ShowMessageBox(this, QStringLiteral("Error"), QStringLiteral("Program Information"), QMessageBox::Ok,
                       QMessageBox::Warning);
        return;
    }
    // Taken before the records are read, so the list is credited to the unit that was bound when
    // the reading began.
    const TUnitPart from = unit();
    TD83ProgramTable table;
    table.siLayer = quint8(summary[3]);
    const quint32 announced = qFromLittleEndian<quint32>(summary.constData() + 4);
    // The count comes from the device and later indexes table.programs, so it is capped at the
    // table's capacity.
    table.count = std::min<quint32>(announced, kD83MaxPrograms);
    if (announced > quint32(kD83MaxPrograms))
        m_report(QStringLiteral("Program information: %1 programs announced, %2 listed").arg(announced).arg(kD83MaxPrograms));
    // A record a program, each waiting for its answer: a job with a step a program, whose work holds
    // only the address. Only a reply that holds the whole record counts; the first that does not ends
    // the read, and a read that did not come whole replaces nothing: a program shown without its
    // record would have its layers written from a blank one. A Cancel keeps the list too.
    const TDeviceJobResult<std::vector<QByteArray>> records = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Reading the program information"), int(table.count),
        [ip = m_address.ip(), port = m_address.port()](int index) -> std::optional<QByteArray> {
            const QByteArray reply = d83lExchange(ip, port, d83lRequest(0x13, d83lDword(quint32(index))));
            // The record starts at byte 8 of the reply, so a usable reply has those eight bytes
            // and a full record behind them, under the same three-byte head.
            if (reply.size() < 8 + kD83ProgramRecordSize || !reply.startsWith(d83lRequest(0x13)))
                return std::nullopt;
            return reply;
        });
    if (!records)
        return;
    // The records stop at the first failure, so their number plus one names the program that
    // failed: with 3 of 5 read, the message says program 4 of 5.
    if (records->size() < std::size_t(table.count)) {
        m_report(QStringLiteral("Program information: program %1 of %2 did not come whole; the list is as it was")
                     .arg(records->size() + 1)
                     .arg(table.count));
        return;
    }
    // Decoding goes into the local table; the length test made on each reply guarantees the slice
    // taken here.
    for (quint32 i = 0; i < table.count; ++i)
        table.programs[i] = TD83Program::decode(QByteArrayView((*records)[i]).sliced(8, kD83ProgramRecordSize));
    // The old table is replaced in one step, and the order after it matters: listPrograms draws
    // from m_table, and showSiLayer selects nothing until m_programs is filled.
    m_table = table;
    m_programs->Filled(from);
    NoteDeviceRead(this);
    listPrograms();
    showSiLayer();
}

// Rebuilds the tree from m_table, which deletes the former rows: item pointers held from before
// the call are no longer valid.
void TD83LayerPage::listPrograms()
{
    TreeView1->clear();
    for (quint32 i = 0; i < m_table.count; ++i) {
        const TD83Program &p = m_table.programs[i];
        auto *node = new QTreeWidgetItem(TreeView1, {p.name + D83LayerSuffix(p.layerCode)});
        // The index is stored on the program row alone; its child rows carry none.
        node->setData(0, kD83lRecordRole, int(i));
        new QTreeWidgetItem(node, {QStringLiteral("PRGNUM:%1").arg(p.number, 4, 10, QLatin1Char('0'))});
        // toUpper also turns the "0x" into "0X", so the prefix is restored afterwards: 0x1ff ends
        // up as "PMTPID:0x01FF".
        new QTreeWidgetItem(node, {QStringLiteral("PMTPID:0x%1").arg(p.pmtPid, 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"))});
        new QTreeWidgetItem(node, {QStringLiteral("PCRPID:0x%1").arg(p.pcrPid, 4, 16, QLatin1Char('0')).toUpper().replace(QStringLiteral("0X"), QStringLiteral("0x"))});
        auto *streams = new QTreeWidgetItem(node, {QStringLiteral("elementary pids")});
        for (int s = 0; s < p.streamCount; ++s) {
            auto *stream = new QTreeWidgetItem(streams, {QStringLiteral("Stream Type:") + StreamTypeName(p.streamTypes[size_t(s)])});
            // Here the prefix stays outside the upper-casing, so it needs no repair.
            new QTreeWidgetItem(stream, {QStringLiteral("Elem PID:0x") + QStringLiteral("%1").arg(p.streamPids[size_t(s)], 4, 16, QLatin1Char('0')).toUpper()});
        }
    }
    // Making the first program current also shows its layers through currentItemChanged, unless
    // m_followTree is off.
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
}

// Index of the program a row stands for, or -1 for a null row, a child row, a row without an index
// or an index past the current count. Callers must test for -1 before indexing the table.
int TD83LayerPage::programAt(QTreeWidgetItem *node) const
{
    if (!node || node->parent())
        return -1;
    const QVariant data = node->data(0, kD83lRecordRole);
    return data.isValid() && data.toInt() < int(m_table.count) ? data.toInt() : -1;
}

void TD83LayerPage::showLayers(QTreeWidgetItem *node)
{
    const int at = programAt(node);
    if (at < 0)
        return;
    // The layer code is unpacked into three flags in the order A, B, C, matching the boxes below.
    const std::array<bool, 3> on = D83LayersOfCode(m_table.programs[size_t(at)].layerCode);
    QCheckBox *const boxes[3] = {chkbLayerA, chkbLayerB, chkbLayerC};
    for (int i = 0; i < 3; ++i) {
        const QSignalBlocker quiet(boxes[i]);
        boxes[i]->setChecked(on[size_t(i)]);
    }
}

void TD83LayerPage::layerClicked()
{
    // The current row may be a stream or PID line; the climb ends at its program row, the kind
    // programAt accepts.
    QTreeWidgetItem *node = TreeView1->currentItem();
    while (node && node->parent())
        node = node->parent();
    const int at = programAt(node);
    if (at < 0)
        return;
    // The other layers of the program go back as read: only from the unit they were read from.
    if (!GuardConversion([this] { RequireFilled({m_programs}, unit(), GroupBox1, QStringLiteral("Layer")); }, this)) {
        // Undoes the refused tick by showing the layers held in the table again.
        showLayers(node);
        return;
    }
    // The code covers all three boxes together, so changing one layer sends the state of the other
    // two with it.
    const int code = D83LayerCode(chkbLayerA->isChecked(), chkbLayerB->isChecked(), chkbLayerC->isChecked());
    TD83Program &program = m_table.programs[size_t(at)];
    program.layerCode = std::uint8_t(code);
    // The payload is the program's index in four little-endian bytes, then the layer code: program
    // 2 goes out as 47 83 20 02 00 00 00 and the code.
    send(d83lRequest(0x20, d83lDword(quint32(at)) + char(code)), QStringLiteral("Program layers"));
    // Copied out now because the re-read overwrites m_table, and program is a reference into it.
    const std::uint16_t number = program.number;
    // While this is off, neither the rebuilt tree nor the reselection below touches the boxes, so
    // they stay as clicked. It has to be set back at the end, or selecting a program would no
    // longer show its layers.
    m_followTree = false;
    btnGetPrgInf->click();
    // The re-read may have replaced every row, so node must not be used from here on. The program
    // is found again by its number; the first match wins, and without one the current row stays as
    // the read left it.
    for (int i = 0; i < TreeView1->topLevelItemCount(); ++i) {
        QTreeWidgetItem *root = TreeView1->topLevelItem(i);
        const int index = programAt(root);
        if (index >= 0 && m_table.programs[size_t(index)].number == number) {
            TreeView1->setCurrentItem(root);
            break;
        }
    }
    m_followTree = true;
}

// ---- PID pass-through per layer -------------------------------------------------------------------

TD83PassPage::TD83PassPage(TAddressGetters address, TD83Report report, QWidget *parent)
    : QWidget(parent), m_address(std::move(address)), m_report(std::move(report))
{
    setObjectName(QStringLiteral("D83PassPage"));
    TabSet1 = MakeNamed<QTabBar>(this, "TabSet1");
    // The tab carries the layer number 1 to 3 as its data, and layer() sends that number rather
    // than the zero-based tab index.
    for (int v = 1; v <= 3; ++v)
        TabSet1->setTabData(TabSet1->addTab(QStringLiteral("Layer ") + QChar(u'A' + v - 1)), v);
    TabSet1->setCurrentIndex(0);
    lvTransparentTransmit = MakeNamed<QTreeWidget>(this, "lvTransparentTransmit");
    lvTransparentTransmit->setColumnCount(2);
    lvTransparentTransmit->setHeaderLabels({Text(TextId::InputPidHex), Text(TextId::OutputPidHex)});
    lvTransparentTransmit->setRootIsDecorated(false);
    edtOldPid = MakeNamed<QLineEdit>(this, "edtOldPid");
    edtNewPid = MakeNamed<QLineEdit>(this, "edtNewPid");
    btn_tt_get = MakeNamed<QPushButton>(this, "btn_tt_get");
    btn_tt_set = MakeNamed<QPushButton>(this, "btn_tt_set");
    btnAdd = MakeNamed<QPushButton>(this, "btnAdd");
    btnModif = MakeNamed<QPushButton>(this, "btnModif");
    btnDel = MakeNamed<QPushButton>(this, "btnDel");
    btnClear = MakeNamed<QPushButton>(this, "btnClear");
    btn_tt_get->setText(Text(TextId::Get));
    btn_tt_set->setText(Text(TextId::Set));
    btnAdd->setText(Text(TextId::Add));
    btnModif->setText(Text(TextId::Modify));
    btnDel->setText(Text(TextId::Delete));
    btnClear->setText(Text(TextId::Clear));

    auto *edits = new QGridLayout;
    edits->addWidget(new QLabel(QStringLiteral("Old PID 0x"), this), 0, 0);
    edits->addWidget(edtOldPid, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("New PID 0x"), this), 1, 0);
    edits->addWidget(edtNewPid, 1, 1);
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {btnAdd, btnModif, btnDel, btnClear, btn_tt_get, btn_tt_set})
        buttons->addWidget(b);
    buttons->addLayout(edits);
    buttons->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(lvTransparentTransmit, 1);
    body->addLayout(buttons);
    auto *page = new QVBoxLayout(this);
    page->addWidget(TabSet1);
    page->addLayout(body);

    // The list shown belongs to the layer it was read for: another layer, or another device, shows
    // none until read.
    m_list = new TKeptItem(this, QStringLiteral("PID pass-through list"), [this] { lvTransparentTransmit->clear(); });
    // Connected after m_list exists, since the handler uses it and adding or selecting tabs above
    // can already change the current one.
    connect(TabSet1, &QTabBar::currentChanged, this, [this] { m_list->Forget(); });
    DeclareControl(btn_tt_get, DeviceButtonRole::Reads);
    DeclareControl(btn_tt_set, DeviceButtonRole::Writes);
    connect(btn_tt_get, &QPushButton::clicked, this, [this] { btnGetClick(); });
    connect(btn_tt_set, &QPushButton::clicked, this, [this] { btnSetClick(); });
    // The table of one layer is read with the layer: 47 83 16 <layer>.
    DeclareReadRequests(this, {{QByteArray("\x47\x83\x16", 3), 4}});
    connect(btnAdd, &QPushButton::clicked, this, [this] {
        GuardConversion(
            [this] {
                // Both fields are checked before a row is made, and the results are dropped: the
                // row keeps the text as typed, and Set converts it again. A refused value throws
                // out of the block and leaves the list alone.
                d83lPid(edtOldPid, edtOldPid->text());
                d83lPid(edtNewPid, edtNewPid->text());
                auto *row = new QTreeWidgetItem(lvTransparentTransmit, {edtOldPid->text(), edtNewPid->text()});
                lvTransparentTransmit->setCurrentItem(row);
            },
            this);
    });
    DeclareControl(btnModif, DeviceButtonRole::None); // edits a row of the list
    connect(btnModif, &QPushButton::clicked, this, [this] {
        QTreeWidgetItem *row = lvTransparentTransmit->currentItem();
        if (!row)
            return;
        GuardConversion(
            [&] {
                // Both values are checked before either cell is written, so a bad second PID
                // cannot leave the row half changed.
                d83lPid(edtOldPid, edtOldPid->text());
                d83lPid(edtNewPid, edtNewPid->text());
                row->setText(0, edtOldPid->text());
                row->setText(1, edtNewPid->text());
            },
            this);
    });
    // Deleting an item takes it out of its tree, and deleting null does nothing, so no row needs
    // to be selected. The device keeps its table until Set.
    connect(btnDel, &QPushButton::clicked, this, [this] { delete lvTransparentTransmit->currentItem(); });
    connect(btnClear, &QPushButton::clicked, this, [this] { lvTransparentTransmit->clear(); });
    connect(lvTransparentTransmit, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *row) {
        // No current row, as after Clear, leaves the typed PIDs in the edits.
        if (!row)
            return;
        edtOldPid->setText(row->text(0));
        edtNewPid->setText(row->text(1));
    });
}

int TD83PassPage::layer() const
{
    // Falls back to layer 1 when no tab is current.
    return TabSet1->currentIndex() < 0 ? 1 : TabSet1->tabData(TabSet1->currentIndex()).toInt();
}

// The layer is part of the unit's identity, so a list read for layer 2 does not pass the check for
// a write to layer 3 of the same device.
TUnitPart TD83PassPage::layerUnit() const
{
    return {m_address.ip(), m_address.port(), "layer " + QByteArray::number(layer())};
}

// A read that does not come whole leaves the list as it was.
void TD83PassPage::btnGetClick()
{
    const QByteArray request = d83lRequest(0x16, QByteArray(1, char(layer())));
    const QByteArray reply = d83lExchange(m_address, request);
    // The reply is judged before the list is cleared; that order is what keeps the old rows when
    // it is too short or has another head.
    if (reply.size() < 8 || !reply.startsWith(request.left(3))) {
        m_report(QStringLiteral("PID pass-through table: no usable answer from the device; the list is as it was"));
        return;
    }
    lvTransparentTransmit->clear();
    // Marks the list as read for this unit and layer, which btnSetClick requires before it sends.
    m_list->Filled(layerUnit());
    NoteDeviceRead(this);
    // The rows are parsed from byte 4 on, behind the head and the byte that follows it.
    for (const TD83PassRow &row : D83PassRows(QByteArrayView(reply).sliced(4)))
        new QTreeWidgetItem(lvTransparentTransmit, {d83lHex4(row.oldPid), d83lHex4(row.newPid)});
}

// The list replaces the layer's table on the device: it goes only once that layer's table was read
// from the bound device, so an unread layer is never emptied or given another unit's rows.
void TD83PassPage::btnSetClick()
{
    if (!GuardConversion(
            [this] { RequireFilled({m_list}, layerUnit(), this, QStringLiteral("PID Transparent Transmit")); }, this))
        return;
    // The row count is checked before any conversion. Zero rows pass, so clearing a list that was
    // read and pressing Set sends an empty table.
    const int count = lvTransparentTransmit->topLevelItemCount();
    if (count > kD83PassMaxEntries) {
        ShowMessageBox(this,
                       QStringLiteral("The table has %1 rows; the device takes at most %2. Nothing was sent.")
                           .arg(count)
                           .arg(kD83PassMaxEntries),
                       QStringLiteral("PID Transparent Transmit"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    QList<TD83PassRow> rows;
    // All rows are converted before anything is sent: one bad PID stops the whole write, and the
    // device does not receive part of a table.
    const bool ok = GuardConversion(
        [&] {
            for (int i = 0; i < count; ++i) {
                QTreeWidgetItem *row = lvTransparentTransmit->topLevelItem(i);
                // A null edit is passed because the text comes from a list row, not from an input
                // field.
                rows.append({d83lPid(nullptr, row->text(0)), d83lPid(nullptr, row->text(1))});
            }
        },
        this);
    if (!ok)
        return;
    // The layer byte follows the command, then the encoded rows. d83lExchange enlarges its buffer
    // should the datagram pass 1024 bytes.
    const QByteArray datagram = d83lRequest(0x17, QByteArray(1, char(layer()))) + D83PassTable(rows);
    if (d83lExchange(m_address, datagram).isEmpty())
        m_report(QStringLiteral("PID pass-through table: the device did not answer"));
}

} // namespace orvik
