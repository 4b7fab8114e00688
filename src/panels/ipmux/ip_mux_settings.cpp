// The settings pages of the two-output remultiplexer panel: IP outputs, output parameters, PID
// pass-through and the NIT send.

#include "panels/ipmux/d79_ip_mux_two_output.h"
#include "panels/ipmux/two_output_mux_parts.h"

#include "editors/nit/dvb_nit_frame.h"
#include "editors/programs/transparent_transmit_dialogs.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/control_helpers.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/fault_messages.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/read_requests.h"
#include "toolbox/widgets/ip_edit.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

using namespace panels;

namespace {

// The output-parameter groups, one item each, in page order.
struct IpMuxItemGroup
{
    // The id ties a row to D79FindItem, whose result buildParametersPage uses without a null test,
    // so an id put here must be one that D79FindItem knows. The same id later finds the row's
    // buttons, its Disable radio, its value read and its kept record.
    std::uint16_t item;
    // Shown as the label in the first column, and again as the check box's own text where the item
    // is built as a check box.
    const char *title;
    const char *getButton;
    const char *setButton;
    // Needed wherever the item's style is Flag, because the Disable radio takes its object name
    // from here. The Enable radio is named after the item's own control instead.
    const char *disableRadio; // Flag items: the Disable radio button
    const char *designText;   // edits: the text before any Get
    bool allTypes;            // false: type 0x79 only
    const char *what;         // what a Set refused for want of a value names
};

// One row gives a label, a control, a Get and Set pair and a kept record, laid out in the order
// written here. A row added here is not read when the page is shown until its id also goes into
// the list in tbsRemoteParametersShow.
constexpr IpMuxItemGroup kIpMuxItemGroups[] = {
    {0x0001, "Total Bitrate", "btnGet_Output_stream_A", "btnSet_Output_stream_A", nullptr, "54.000", true,
      "total bitrate of output A"},
    {0x0003, "TS ID", "btnGetStreamId_A", "btnSetStreamId_A", nullptr, "0", true, "TS ID of output A"},
    {0x000B, "SDT Insertion", "btnChASdtInsertGet", "btnChASdtInsertSet", "rbSDT_InsertADisable", nullptr, true,
      "SDT insertion of output A"},
    {0x0009, "NIT Insertion", "btnChANitInsertGet", "btnChANitInsertSet", "rbChA_NitInsertDi", nullptr, true,
      "NIT insertion of output A"},
    {0x0013, "A Original Network ID(0x)", "btnChAOrg_network_idGet", "ChAOrg_network_idSet", nullptr, "", false,
      "original network ID of output A"},
    {0x0002, "Total Bitrate", "btnGet_Output_stream_B", "btnSet_Output_stream_B", nullptr, "54.000", true,
      "total bitrate of output B"},
    {0x0004, "TS ID", "btnGetStreamId_B", "btnSetStreamId_B", nullptr, "0", true, "TS ID of output B"},
    {0x000C, "SDT Insertion", "btnChBSdtInsertGet", "btnChBSdtInsertSet", "rbSDT_InsertBDisable", nullptr, true,
      "SDT insertion of output B"},
    {0x000A, "NIT Insertion", "btnChBNitInsertGet", "btnChBNitInsertSet", "rbChB_NitInsertDi", nullptr, true,
      "NIT insertion of output B"},
    {0x0014, "B Original Network ID(0x)", "btnChBOrg_network_idGet", "btnChBOrg_network_idSet", nullptr, "", false,
      "original network ID of output B"},
    {0x0016, "ECM Descriptor Insertion", "btnCA_PMT_GET", "btnCA_PMT_SET", nullptr, nullptr, false,
      "ECM descriptor insertion"},
};

// Builds the bytes a Set sends: a buffer of the item's full length, into which the field
// description places the value.
QByteArray ipmuxValueBytes(const TD79Item &item, std::int64_t value)
{
    // The buffer starts as zeros, so bytes of the item that its field does not cover go out as
    // zero.
    QByteArray bytes(item.length, '\0');
    WriteFieldValue({reinterpret_cast<std::uint8_t *>(bytes.data()), size_t(bytes.size())}, item.row, value);
    return bytes;
}

// The reverse of ipmuxValueBytes, using the same field description, so a value written by one is
// read back alike by the other.
std::int64_t ipmuxValueOf(const TD79Item &item, const QByteArray &bytes)
{
    return ReadFieldValue({reinterpret_cast<const std::uint8_t *>(bytes.constData()), size_t(bytes.size())},
                          item.row);
}

// The typed text as the item's value; refused (ConversionError) when it does not convert or lies
// past the field or its limits.
std::int64_t ipmuxTypedValue(const TD79Item &item, const QString &text)
{
    // Text that does not convert is refused by this call. The limits are tested afterwards, on a
    // value that did convert.
    const std::int64_t value = FieldValueFromText(item.row, text);
    if (!FieldValueAllowed(item.row, value))
        throw ConversionError(OutOfRangeMessage(item.row, text));
    return value;
}

// "192.168.001.010" and a NUL: the four octets, or nothing for any other text.
std::optional<std::array<std::uint8_t, 4>> ipmuxParseAddressText(const QByteArray &value)
{
    // The text ends at the first NUL, or at the end of the array when there is none. Blanks around
    // it are dropped before it is split.
    const QByteArray text = value.left(value.indexOf('\0') < 0 ? value.size() : value.indexOf('\0')).trimmed();
    const QList<QByteArray> parts = text.split('.');
    // "10.0.1" gives three parts and is refused here. "10..0.1" gives four, and its empty part
    // then fails to convert in the loop.
    if (parts.size() != 4)
        return std::nullopt;
    std::array<std::uint8_t, 4> octets{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        // The base is fixed at 10 because the octets come padded with zeros: "010" must give 10,
        // where automatic base detection would take it as octal and give 8.
        const int v = parts[i].trimmed().toInt(&ok, 10);
        // The range is tested on the int, before the cast below. Cast first, 256 would wrap to 0
        // and pass as an octet.
        if (!ok || v < 0 || v > 255)
            return std::nullopt;
        octets[size_t(i)] = std::uint8_t(v);
    }
    return octets;
}

QByteArray ipmuxAddressText(const TIPEdit *edit)
{
    QByteArray text = QString::asprintf("%3.3d.%3.3d.%3.3d.%3.3d", edit->GetField(0), edit->GetField(1),
                                        edit->GetField(2), edit->GetField(3))
                          .toLatin1();
    // QByteArray does not count its own hidden terminator in its size, so the NUL has to be
    // appended to become one of the bytes sent.
    text.append('\0');
    return text;
}

// The output is a pair of bits, 1 for A and 2 for B, so 3 is both. Any other value gives an empty
// text, which leaves the cell blank for a row read with such an output.
QString ipmuxOutputText(int output)
{
    switch (output) {
    case 1: return QStringLiteral("A");
    case 2: return QStringLiteral("B");
    case 3: return QStringLiteral("A,B");
    default: return {};
    }
}

void ipmuxWarn(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QString(), QMessageBox::Ok, QMessageBox::Warning);
}

void ipmuxPassMessage(QWidget *parent, const QString &text)
{
    ShowMessageBox(parent, text, QStringLiteral("PID Pass"), QMessageBox::Ok, QMessageBox::Warning);
}

// The records of what the panel read from its bound unit, one per parameter item and one each for
// the IP outputs, the EIT multiplexing mask and the PID remapping: children of the panel, found by
// name. Only a read of the bound unit that came whole fills one; rebinding clears them all.
constexpr std::uint16_t kIpMuxIpOutputsKept = 0xFF01;
// These two keys share the number space of the item ids, since both go through ipmuxKeptName. A
// new key must differ from every item id in use, or two records would get the same object name.
constexpr std::uint16_t kIpMuxPidRemapKept = 0xFF02;

// The id is written as four hexadecimal digits, so 0x000B gives "ipmuxKept000b" and 0xFF02 gives
// "ipmuxKeptff02". Making and finding a record both go through here and must stay in step.
QString ipmuxKeptName(std::uint16_t item)
{
    return QStringLiteral("ipmuxKept%1").arg(item, 4, 16, QLatin1Char('0'));
}

// Call it once for each key while the panel is being built. The handlers look the record up when
// they run and most of them use it without a null test.
void ipmuxMakeKept(QObject *panel, std::uint16_t item, const QString &what)
{
    auto *kept = new TKeptItem(panel, what);
    kept->setObjectName(ipmuxKeptName(item));
}

// Gives null when no record was made for the key, as happens for an item whose group this type of
// unit does not have.
TKeptItem *ipmuxKept(const QObject *panel, std::uint16_t item)
{
    // The records hang directly on the panel, so the search stays at that level and does not walk
    // through the widgets of the pages.
    return panel->findChild<TKeptItem *>(ipmuxKeptName(item), Qt::FindDirectChildrenOnly);
}

} // namespace

// ---- Construction ----------------------------------------------------------------------------------

void TfmIpMux2Out::buildParametersPage()
{
    // The page is made without a parent; addTab below hands it to the tab widget, which then owns
    // it.
    tbsRemoteParameters = Named(new QWidget, "tbsRemoteParameters");
    PageControl1->addTab(tbsRemoteParameters, QString());
    auto *page = new QVBoxLayout(tbsRemoteParameters);
    auto *grid = new QGridLayout;
    page->addLayout(grid);
    int row = 0;
    for (const IpMuxItemGroup &group : kIpMuxItemGroups) {
        if (!group.allTypes && !m_features.originalNetworkId)
            continue;
        // From here the item decides which control is built: a radio pair for the Flag style, a
        // check box for a field of the Flag kind, and a line edit for the rest. itemGet, itemSet
        // and forgetReadValues tell them apart again by casting the widget.
        const TD79Item *item = D79FindItem(group.item);
        grid->addWidget(new QLabel(QString::fromLatin1(group.title), tbsRemoteParameters), row, 0);
        // This name becomes the object name of the control. itemGet, itemSet and forgetReadValues
        // find the widget by it, so it must be unique within the panel.
        const char *control = item->row.control;
        if (item->style == D79ItemStyle::Flag) {
            auto *box = new QWidget(tbsRemoteParameters);
            auto *radios = new QHBoxLayout(box);
            radios->setContentsMargins(0, 0, 0, 0);
            auto *enable = Named(new QRadioButton(QStringLiteral("Enable"), box), control);
            auto *disable = Named(new QRadioButton(QStringLiteral("Disable"), box), group.disableRadio);
            radios->addWidget(enable);
            radios->addWidget(disable);
            // Must come before the list of choices further down, which asks disableRadio for this
            // very button and would otherwise get null.
            m_disableRadios.emplace_back(group.item, disable);
            grid->addWidget(box, row, 1);
        } else if (item->row.kind == FieldKind::Flag) {
            grid->addWidget(Named(new QCheckBox(QString::fromLatin1(group.title), tbsRemoteParameters),
                                         control),
                            row, 1);
        } else {
            auto *edit = Named(new QLineEdit(QString::fromLatin1(group.designText), tbsRemoteParameters),
                                      control);
            // The connection below uses textEdited, which Qt emits for the user's typing but not
            // for setText or clear. A value shown by itemGet or emptied by forgetReadValues
            // therefore does not count as typed.
            grid->addWidget(edit, row, 1);
            // A value the operator typed is his for the bound unit.
            connect(edit, &QLineEdit::textEdited, this,
                    [this, id = group.item] { ipmuxKept(this, id)->Filled(BoundUnit()); });
        }
        auto *get = MakeMuxButton(tbsRemoteParameters, group.getButton, "Get");
        auto *set = MakeMuxButton(tbsRemoteParameters, group.setButton, "Set");
        grid->addWidget(get, row, 2);
        grid->addWidget(set, row, 3);
        // The id is copied into the handler, because the handler runs long after the loop variable
        // is gone.
        connect(get, &QPushButton::clicked, this, [this, id = group.item] { itemGet(id); });
        connect(set, &QPushButton::clicked, this, [this, id = group.item] { itemSet(id); });
        DeclareControl(get, DeviceButtonRole::Reads);
        DeclareControl(set, DeviceButtonRole::Writes);
        ipmuxMakeKept(this, group.item, QString::fromLatin1(group.what));
        // A flag's Set carries the operator's choice alone: an Enable or Disable radio or the check
        // box clicked is his for the bound unit, read or not.
        QList<QAbstractButton *> choices;
        // Both radios of a pair are listed, since choosing Disable is as much a choice as choosing
        // Enable. The signal used is clicked, which setChecked does not emit, so showing a value
        // read does not pass for the operator's choice. For a line edit the list stays empty.
        if (item->style == D79ItemStyle::Flag)
            choices << findChild<QRadioButton *>(QLatin1String(control)) << disableRadio(group.item);
        else if (item->row.kind == FieldKind::Flag)
            choices << findChild<QCheckBox *>(QLatin1String(control));
        for (QAbstractButton *choice : choices)
            connect(choice, &QAbstractButton::clicked, this,
                    [this, id = group.item] { ipmuxKept(this, id)->Filled(BoundUnit()); });
        // These two lists hold just the groups that were built. forgetReadValues walks the Set
        // list to learn which item controls it has to empty.
        m_itemGets.emplace_back(group.item, get);
        m_itemSets.emplace_back(group.item, set);
        // Counted only for groups that were built, so a skipped group leaves no gap in the grid.
        ++row;
    }

    if (m_features.originalNetworkId) {
        auto *eit = Named(new QGroupBox(QStringLiteral("EIT Multiplexing Enable"), tbsRemoteParameters),
                                 "rgMultiplexing");
        auto *boxes = new QGridLayout(eit);
        // Six boxes to a row, with column 6 left for the buttons: k = 7 is CH8 and lands in row 1,
        // column 1. Without this feature the array keeps its null pointers, which eitGet and
        // eitSet test for.
        for (int k = 0; k < kIpMuxChannels; ++k) {
            chkCh[size_t(k)] = new QCheckBox(QStringLiteral("CH") + QString::number(k + 1), eit);
            chkCh[size_t(k)]->setObjectName(QStringLiteral("chkCh") + QString::number(k + 1));
            boxes->addWidget(chkCh[size_t(k)], k / 6, k % 6);
        }
        btnMulGet = MakeMuxButton(eit, "btnMulGet", "Get");
        auto *mulSet = MakeMuxButton(eit, "btnMulSet", "Set");
        boxes->addWidget(btnMulGet, 0, 6);
        boxes->addWidget(mulSet, 1, 6);
        connect(btnMulGet, &QPushButton::clicked, this, &TfmIpMux2Out::eitGet);
        connect(mulSet, &QPushButton::clicked, this, &TfmIpMux2Out::eitSet);
        DeclareControl(btnMulGet, DeviceButtonRole::Reads);
        DeclareControl(mulSet, DeviceButtonRole::Writes);
        // The EIT item is not in kIpMuxItemGroups, so its record is made here and exists only on
        // units with this feature.
        ipmuxMakeKept(this, 0x0015, QStringLiteral("EIT multiplexing"));
        page->addWidget(eit);
    }

    auto *mapping = Named(new QGroupBox(QStringLiteral("PID Remapping"), tbsRemoteParameters), "gbPidMapping");
    auto *mapRow = new QHBoxLayout(mapping);
    rbPidMap = Named(new QRadioButton(QStringLiteral("Yes"), mapping), "rbPidMap");
    rbPidNotMap = Named(new QRadioButton(QStringLiteral("No"), mapping), "rbPidNotMap");
    btnPidMappingGet = MakeMuxButton(mapping, "btnPidMappingGet", "Get");
    auto *mapSet = MakeMuxButton(mapping, "btnPidMappingSet", "Set");
    for (QWidget *w : std::initializer_list<QWidget *>{rbPidMap, rbPidNotMap, btnPidMappingGet, mapSet})
        mapRow->addWidget(w);
    connect(btnPidMappingGet, &QPushButton::clicked, this, &TfmIpMux2Out::pidMappingGet);
    connect(mapSet, &QPushButton::clicked, this, &TfmIpMux2Out::pidMappingSet);
    btnTessaly = MakeMuxButton(mapping, "btnTessaly", "PSI/SI Editor");
    mapRow->addWidget(btnTessaly);
    connect(btnTessaly, &QPushButton::clicked, this, &TfmIpMux2Out::btnTessalyClick);
    DeclareControl(btnPidMappingGet, DeviceButtonRole::Reads);
    DeclareControl(mapSet, DeviceButtonRole::Writes);
    DeclareControl(btnTessaly, DeviceButtonRole::None); // opens the outside table editor
    // The remapping is read and written by calls of its own rather than as an item, so its record
    // goes under a key outside the item ids.
    ipmuxMakeKept(this, kIpMuxPidRemapKept, QStringLiteral("PID remapping"));
    // The remapping Set carries the operator's choice alone, as a flag's does.
    for (QRadioButton *radio : {rbPidMap, rbPidNotMap})
        connect(radio, &QRadioButton::clicked, this,
                [this] { ipmuxKept(this, kIpMuxPidRemapKept)->Filled(BoundUnit()); });
    page->addWidget(mapping);

    // Without this feature there is no network group, and m_net, btnNetGet and btnNetSet stay
    // null.
    if (m_features.originalNetworkId) {
        auto *net = Named(new QGroupBox(tbsRemoteParameters), "gbNetwork");
        auto *netGrid = new QGridLayout(net);
        netGrid->addWidget(Named(new QLabel(QStringLiteral("Physical Address"), net), "lblPhysicalAddress"),
                           0, 0);
        auto *macs = new QHBoxLayout;
        for (int i = 1; i <= 6; ++i) {
            auto *mac = new QLineEdit(QStringLiteral("FF"), net);
            mac->setObjectName(QStringLiteral("edtMac") + QString::number(i));
            mac->setMaxLength(2);
            macs->addWidget(mac);
        }
        netGrid->addLayout(macs, 0, 1);
        const std::pair<const char *, const char *> addresses[] = {
            {"lblGateway", "Gateway"}, {"lblMask", "Mask"}, {"lblSrv_ip", "Service IP"}};
        const char *edits[] = {"pnlGateway", "pnlMask", "pnlSrv_ip"};
        for (int i = 0; i < 3; ++i) {
            netGrid->addWidget(Named(new QLabel(QString::fromLatin1(addresses[i].second), net),
                                            addresses[i].first),
                               i + 1, 0);
            netGrid->addWidget(Named(new TIPEdit(net), edits[i]), i + 1, 1);
        }
        btnNetGet = MakeMuxButton(net, "btnNetGet", "Get");
        btnNetSet = MakeMuxButton(net, "btnNetSet", "Set");
        netGrid->addWidget(btnNetGet, 4, 0);
        netGrid->addWidget(btnNetSet, 4, 1);
        page->addWidget(net);
        // The address and port are handed over as functions, so the binding can ask for the device
        // bound at the time instead of keeping the one known while the panel was built.
        m_net = new TBlockBinding(this, kD79NetLayout, D79NetRequests(),
                                  {[this] { return GetDeviceIp(); }, [this] { return GetDevicePort(); }});
        m_net->OwnButtons(btnNetGet, btnNetSet); // Set only once a Get of the bound unit came whole
    }
    page->addStretch();

    // The channel page's buttons (made before this page) read and write too.
    for (QPushButton *read : {btnRefreshInput, btnRefreshCha, btnRefreshChb, btnGet})
        DeclareControl(read, DeviceButtonRole::Reads);
    for (QPushButton *write : {btnSelectChaPrg, btnSelectChbPrg, btnUnSelect, btnModifPrg, btnSet})
        DeclareControl(write, DeviceButtonRole::Writes);
    // The IP output controls sit on the channel page, but their record is made here with the
    // others. It has to exist before the first Get or Set of the IP outputs, since btnGetClick
    // uses it without a null test.
    ipmuxMakeKept(this, kIpMuxIpOutputsKept, QStringLiteral("IP outputs"));
    // Hand-sent reads: an item, an input or output list, the routing table, a pass-through table and
    // the PID remapping.
    const auto prefix = [type = char(m_profile.type)](std::initializer_list<char> tail) {
        // The length is given and the tail is appended one char at a time, because some prefixes
        // hold zero bytes at which a C string would end. With a profile type of 0x79 the routing
        // table's prefix is the five bytes 47 79 04 00 00.
        QByteArray bytes("\x47", 1);
        bytes.append(type);
        for (char c : tail)
            bytes.append(c);
        return bytes;
    };
    // The type byte comes from the profile, so the same list serves each type this panel is built
    // for.
    DeclareReadRequests(this, {{prefix({'\x01'}), 5},
                               {prefix({'\x03'}), 4},
                               {prefix({'\x08'}), 5},
                               {prefix({'\x04', '\x00', '\x00'}), 5},
                               {prefix({'\x13'}), 4},
                               {prefix({'\x0A', '\x00'}), 4}});
}

void TfmIpMux2Out::buildPassPage()
{
    tbsPidTransparentTransport = Named(new QWidget, "tbsPidTransparentTransport");
    PageControl1->addTab(tbsPidTransparentTransport, QString());
    auto *page = new QVBoxLayout(tbsPidTransparentTransport);
    lvTransparentTransmit = Named(new QTreeWidget(tbsPidTransparentTransport), "lvTransparentTransmit");
    // The list is flat, and its row numbers are indexes into m_passRows: Modify and Delete take
    // the row's position straight as the index. Sorting the widget by itself would make them act
    // on the wrong entry.
    lvTransparentTransmit->setRootIsDecorated(false);
    lvTransparentTransmit->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTransparentTransmit->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The headers differ by type, but in the rows only the input channel changes its form.
    // showPassRows writes the PIDs in hexadecimal for both.
    if (m_features.hexPassChannel)
        lvTransparentTransmit->setHeaderLabels({QStringLiteral("Input Channel"), QStringLiteral("Output Channel"),
                                                QStringLiteral("Input PID(0x)"), QStringLiteral("Output PID(0x)")});
    else
        lvTransparentTransmit->setHeaderLabels({QStringLiteral("Input Channel Number"),
                                                QStringLiteral("Output Channel Number"), QStringLiteral("Input PID"),
                                                QStringLiteral("Output PID")});
    page->addWidget(lvTransparentTransmit, 1);
    auto *buttons = new QHBoxLayout;
    btnAdd = MakeMuxButton(tbsPidTransparentTransport, "btnAdd", "Add");
    btnDelete = MakeMuxButton(tbsPidTransparentTransport, "btnDelete", "Delete");
    btnModify_TT_Table = MakeMuxButton(tbsPidTransparentTransport, "btnModify_TT_Table", "Modify");
    btnClear = MakeMuxButton(tbsPidTransparentTransport, "btnClear", "Clear");
    btnGetTransparentTransmitTable = MakeMuxButton(tbsPidTransparentTransport, "btnGetTransparentTransmitTable", "Get");
    btnSetTransparentTransmitTable = MakeMuxButton(tbsPidTransparentTransport, "btnSetTransparentTransmitTable", "Set");
    for (QPushButton *b : {btnAdd, btnDelete, btnModify_TT_Table, btnClear, btnGetTransparentTransmitTable,
                           btnSetTransparentTransmitTable})
        buttons->addWidget(b);
    page->addLayout(buttons);
    connect(btnAdd, &QPushButton::clicked, this, &TfmIpMux2Out::btnAddClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfmIpMux2Out::btnDeleteClick);
    connect(btnModify_TT_Table, &QPushButton::clicked, this, &TfmIpMux2Out::btnModify_TT_TableClick);
    DeclareControl(btnModify_TT_Table, DeviceButtonRole::None); // edits a row of the list
    connect(btnClear, &QPushButton::clicked, this, &TfmIpMux2Out::btnClearClick);
    connect(btnGetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmIpMux2Out::btnGetTransparentTransmitTableClick);
    connect(btnSetTransparentTransmitTable, &QPushButton::clicked, this,
            &TfmIpMux2Out::btnSetTransparentTransmitTableClick);
    DeclareControl(btnGetTransparentTransmitTable, DeviceButtonRole::Reads);
    DeclareControl(btnSetTransparentTransmitTable, DeviceButtonRole::Writes);

    // The default for the replaceable dialog. What it returns is not yet checked against the
    // unit's limits; Add and Modify pass it to acceptPassRow before it enters the list.
    editPassRow = [this](const TPassThroughRow *current) -> std::optional<TPassThroughRow> {
        TfrmTransparentTransmit dialog(this);
        dialog.InitTexts();
        dialog.lblInputRange->setText(QStringLiteral("(1~12)"));
        if (!m_features.hexPassChannel)
            dialog.setWindowTitle(current ? QStringLiteral("Modify") : QStringLiteral("Add"));
        if (current) {
            dialog.edtInChId->setText(QString::number(current->inputChannel));
            // An output no item carries shows no item and stays as the row holds it.
            SelectByObject(dialog.edtOutChId, current->output);
            // PIDs are offered as four upper-case hexadecimal digits without a prefix, so 0x1F
            // appears as "001F".
            dialog.edtOldPid->setText(QStringLiteral("%1").arg(current->inputPid, 4, 16, QLatin1Char('0')).toUpper());
            dialog.edtNewPid->setText(QStringLiteral("%1").arg(current->outputPid, 4, 16, QLatin1Char('0')).toUpper());
        }
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        const TransparentTransmitValues &values = dialog.values();
        TPassThroughRow row;
        row.inputChannel = values.inputChannel;
        if (m_features.hexPassChannel) {
            bool ok = false;
            const int channel = dialog.edtInChId->text().trimmed().toInt(&ok, 16);
            // Text that is no hexadecimal number from 0 to 255 becomes channel 0. Channels start
            // at 1, so acceptPassRow then refuses the row with its message about the channel
            // range.
            row.inputChannel = ok && channel >= 0 && channel <= 255 ? std::uint8_t(channel) : 0;
        }
        // With no output chosen in the dialog, a modified row keeps the output it had, even one
        // the box has no entry for, and a new row gets output A.
        row.output = std::uint8_t(values.outputChannel.value_or(current ? current->output : 1));
        row.inputPid = values.oldPid;
        row.outputPid = values.newPid;
        return row;
    };
}

// Drops both the values a later Set would send back and the item controls that showed them, so
// that what belonged to one unit is not written to the next.
void TfmIpMux2Out::forgetReadValues()
{
    // The maxima, the network block, the pass-through list and the values of the output settings
    // belong to the device that was bound: an emptied value is read again or typed before a Set.
    m_maxRateA = 0;
    m_maxRateB = 0;
    // A switch chosen for the next unit sends its 1 or 0, never a value the last one gave.
    m_itemsRead.clear();
    // With a remembered byte of 0 a ticked box differs from what was read and sends 1, while an
    // unticked one sends 0.
    m_ipOutOnRead = {};
    m_eitRead.clear();
    m_passRows.clear();
    showPassRows();
    // The program rows shown were the other unit's: Select, Cancel and Modify act on rows read again.
    rebuildTrees();
    // Emptying these controls emits neither textEdited nor clicked, so it does not mark the item's
    // record as filled for the new unit. A radio found here is the Enable one, and its partner
    // comes from disableRadio.
    for (const auto &[item, button] : m_itemSets) {
        QWidget *control = findChild<QWidget *>(QLatin1String(D79FindItem(item)->row.control));
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->clear();
        else if (auto *radio = qobject_cast<QRadioButton *>(control))
            ClearRadioPair(radio, disableRadio(item));
        else if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(false);
    }
    ClearRadioPair(rbPidMap, rbPidNotMap);
    edtAPort->clear();
    edtBPort->clear();
}

// Gives null for an item that is not a radio pair or whose group was not built, so callers that
// might meet such an item have to test the result.
QRadioButton *TfmIpMux2Out::disableRadio(std::uint16_t item) const
{
    for (const auto &[flagItem, radio] : m_disableRadios)
        if (flagItem == item)
            return radio;
    return nullptr;
}

// Gives null when this panel has no group for the item, for instance the original network ID on a
// unit without that feature.
QPushButton *TfmIpMux2Out::itemGetButton(std::uint16_t item) const
{
    for (const auto &[id, button] : m_itemGets)
        if (id == item)
            return button;
    return nullptr;
}

// ---- IP outputs ---------------------------------------------------------------------------------------

void TfmIpMux2Out::ipOutputEnable(bool a)
{
    // Changes only the panel: the address, the port and the port's label follow the tick. Nothing
    // is sent to the unit until Set.
    const bool on = (a ? chbEnableAIpOut : chbEnableBIpOut)->isChecked();
    (a ? pnlIpA : pnlIpB)->setEnabled(on);
    (a ? edtAPort : edtBPort)->setEnabled(on);
    if (QWidget *label = findChild<QWidget *>(QLatin1String(a ? "lblAPort" : "lblBPort")))
        label->setEnabled(on);
}

void TfmIpMux2Out::btnGetClick()
{
    // The six items are read first; the outputs show them only when every one came whole and the
    // addresses are addresses, so a cut read leaves what a later Set writes as it was.
    const TIpMuxTarget to = target();
    // Each output has three consecutive items starting at the id given: enable, address text,
    // port. For A these are 0x000D, 0x000E and 0x000F, for B 0x0010, 0x0011 and 0x0012.
    const std::tuple<std::uint16_t, QCheckBox *, TIPEdit *, QLineEdit *> outputs[] = {
        {0x000D, chbEnableAIpOut, pnlIpA, edtAPort}, {0x0010, chbEnableBIpOut, pnlIpB, edtBPort}};
    struct Read {
        std::uint8_t on = 0;
        std::array<std::uint8_t, 4> octets{};
        std::uint32_t port = 0;
    };
    // Both outputs are collected here first. No control and no remembered byte is touched before
    // the second loop, so a failure on output B also leaves output A as it was.
    std::array<Read, 2> reads;
    for (size_t k = 0; k < 2; ++k) {
        const std::uint16_t first = std::get<0>(outputs[k]);
        // Each read below runs only if the one before it succeeded, so the single test of the port
        // covers a missing enable byte, a missing or malformed address and a missing port. After a
        // failure no further requests are made.
        const auto on = D79GetItem(to, m_profile, *D79FindItem(first));
        const auto text = on ? D79GetItem(to, m_profile, *D79FindItem(first + 1)) : std::nullopt;
        const auto octets = text ? ipmuxParseAddressText(*text) : std::nullopt;
        const TD79Item &portItem = *D79FindItem(first + 2);
        const auto port = octets ? D79GetItem(to, m_profile, portItem) : std::nullopt;
        if (!port)
            return;
        reads[k] = {quint8(on->at(0)), *octets, std::uint32_t(ipmuxValueOf(portItem, *port))};
    }
    for (size_t k = 0; k < 2; ++k) {
        const auto &[first, box, address, port] = outputs[k];
        // Only the value 1 ticks the box. A byte of 2 shows as off, yet it is remembered on the
        // next line so that Set can send 2 back if the box is left alone.
        SetCheckedSilently(box, reads[k].on == 1);
        m_ipOutOnRead[k] = reads[k].on;
        for (int f = 0; f < 4; ++f)
            address->SetField(f, reads[k].octets[size_t(f)]);
        port->setText(QString::number(reads[k].port));
    }
    // One record covers both outputs, so it is filled only here, once both are shown.
    ipmuxKept(this, kIpMuxIpOutputsKept)->Filled(BoundUnit());
    NoteDeviceRead();
    if (m_features.enableAfterIpGet) {
        // Run once for A and once for B, so that the address and port fields follow the ticks just
        // read.
        ipOutputEnable(true);
        ipOutputEnable(false);
    }
}

void TfmIpMux2Out::btnSetClick()
{
    // ipmuxTypedValue throws ConversionError for a bad port. Running everything inside the guard
    // means a refusal leaves this block before anything is sent.
    GuardConversion(
        [this] {
            // Every field is checked before the first datagram goes out.
            RequireFilled({ipmuxKept(this, kIpMuxIpOutputsKept)}, BoundUnit(), btnSet,
                          QStringLiteral("Channel Data"));
            const TD79Item &portA = *D79FindItem(0x000F);
            const TD79Item &portB = *D79FindItem(0x0012);
            // Both ports are converted before the first write. A bad port for B therefore also
            // holds back the settings of A, and the unit is not left half changed by a typing
            // error.
            const std::int64_t a = ipmuxTypedValue(portA, edtAPort->text());
            const std::int64_t b = ipmuxTypedValue(portB, edtBPort->text());
            const TIpMuxTarget to = target();
            // A box left as the read showed it (only 1 shows on) sends the byte read.
            const auto on = [this](const QCheckBox *box, std::size_t k) {
                // With 2 read, the box shows off: left off it sends 2, ticked it sends 1. With 1
                // read, unticking it sends 0.
                return QByteArray(1, char(TwoStateValue(box->isChecked(), m_ipOutOnRead[k] == 1, m_ipOutOnRead[k])));
            };
            const QByteArray onA = on(chbEnableAIpOut, 0);
            const QByteArray onB = on(chbEnableBIpOut, 1);
            D79SetItem(to, m_profile, *D79FindItem(0x000D), onA);
            D79SetItem(to, m_profile, *D79FindItem(0x0010), onB);
            D79SetItem(to, m_profile, *D79FindItem(0x000E), ipmuxAddressText(pnlIpA));
            D79SetItem(to, m_profile, *D79FindItem(0x0011), ipmuxAddressText(pnlIpB));
            D79SetItem(to, m_profile, portA, ipmuxValueBytes(portA, a));
            D79SetItem(to, m_profile, portB, ipmuxValueBytes(portB, b));
            // Called once after the six writes, so a type that takes a snapshot here takes one of
            // the finished change and not one for each item.
            DeviceChanged();
        },
        this);
}

// ---- Output parameters -------------------------------------------------------------------------------

void TfmIpMux2Out::tbsRemoteParametersShow()
{
    // Each read below is an exchange of its own, and a radio item that gets no answer puts up a
    // fault message, so an offline unit is not asked at all.
    if (!IsDeviceOnline())
        return;
    // Output A's four items come first, then B's, in the order of the page. The ECM item 0x0016
    // and the PID remapping are not part of this read.
    for (std::uint16_t item : {0x01, 0x03, 0x0B, 0x09, 0x02, 0x04, 0x0C, 0x0A})
        itemGet(item);
    // itemGet returns by itself when a group was not built, but eitGet would send its request and
    // then use a record that exists only with this feature. The test has to stay for its sake.
    if (m_features.originalNetworkId) {
        itemGet(0x13);
        itemGet(0x14);
        eitGet();
    }
}

// Reads one item and shows it in whichever control carries it. A read that fails changes neither
// the control, the remembered value nor the record; for a radio item it is also told to the
// operator.
void TfmIpMux2Out::itemGet(std::uint16_t id)
{
    const TD79Item *item = D79FindItem(id);
    QWidget *control = item ? findChild<QWidget *>(QLatin1String(item->row.control)) : nullptr;
    if (!control)
        return;
    const std::optional<QByteArray> value = D79GetItem(target(), m_profile, *item);
    if (item->style == D79ItemStyle::Flag) {
        if (!value) {
            // The controls keep what they showed: a later Set must not write back a guess.
            ShowServerGetFault(this);
            return;
        }
        // Any value but 0 shows as on, and the byte itself is kept next. With 5 read, Enable is
        // shown: a Set with Enable still chosen sends 5, and one after choosing Disable sends 0.
        const bool on = quint8(value->at(0)) != 0;
        m_itemsRead[id] = quint8(value->at(0));
        if (on) {
            static_cast<QRadioButton *>(control)->setChecked(true);
        } else if (QRadioButton *off = disableRadio(id)) {
            // Off is shown by checking the Disable radio. The radios exclude each other, so this
            // also unchecks Enable, which could not be unchecked directly while it is the one
            // checked.
            off->setChecked(true);
        }
    } else {
        if (!value)
            return;
        const std::int64_t number = ipmuxValueOf(*item, *value);
        // Used again by itemSet for check boxes. For a line edit itemSet sends the text in the
        // field, not this number.
        m_itemsRead[id] = number;
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(number != 0);
        else if (auto *edit = qobject_cast<QLineEdit *>(control))
            edit->setText(FieldText(item->row, number));
    }
    // Reached only when a value came and was shown, so from here on Set accepts the item for this
    // unit.
    if (TKeptItem *kept = ipmuxKept(this, id))
        kept->Filled(BoundUnit());
    NoteDeviceRead();
}

void TfmIpMux2Out::itemSet(std::uint16_t id)
{
    // The panel may have no control for the id, because its group is built only with the original
    // network ID feature. The method then returns without sending anything.
    const TD79Item *item = D79FindItem(id);
    QWidget *control = item ? findChild<QWidget *>(QLatin1String(item->row.control)) : nullptr;
    if (!control)
        return;
    // A value goes out only once it was read from the bound unit, or typed or chosen for it.
    auto *radio = qobject_cast<QRadioButton *>(control);
    auto *edit = qobject_cast<QLineEdit *>(control);
    GuardConversion(
        [&] {
            // itemSet knows only the id, so the button that RequireFilled needs is looked up in
            // the list made along with the page.
            QPushButton *set = nullptr;
            for (const auto &[setItem, button] : m_itemSets)
                if (setItem == id)
                    set = button;
            // Stands before the conversion, so a field emptied by rebinding is refused as not yet
            // read instead of being reported as a bad number.
            RequireFilled({ipmuxKept(this, id)}, BoundUnit(), set, QStringLiteral("Output Parameters"));
            // A switch left as the read showed it (any value but 0 shows on) sends the value read.
            const auto found = m_itemsRead.find(id);
            // No entry means the item was not read since the unit was bound and the operator chose
            // the switch himself. Taking 0 as the value read makes on send 1 and off send 0.
            const std::int64_t read = found == m_itemsRead.end() ? 0 : found->second;
            std::int64_t value = 0;
            if (radio)
                value = TwoStateValue(radio->isChecked(), read != 0, read);
            else if (auto *box = qobject_cast<QCheckBox *>(control))
                value = TwoStateValue(box->isChecked(), read != 0, read);
            else if (edit)
                value = ipmuxTypedValue(*item, edit->text());
            // The value is converted back through the same field description as the read, so one
            // call serves radios, check boxes and edits alike.
            const bool answered = D79SetItem(target(), m_profile, *item, ipmuxValueBytes(*item, value));
            // As in itemGet, a missing answer is told here only for the radio items.
            if (item->style == D79ItemStyle::Flag && !answered)
                ShowServerSetFault(this);
            DeviceChanged();
        },
        this);
}

void TfmIpMux2Out::eitGet()
{
    // The answer holds one byte for each input channel.
    const std::optional<QByteArray> value = D79GetItem(target(), m_profile, *D79FindItem(0x0015));
    // The loop below reads the bytes at 0 to 11, so a shorter answer is dropped whole and the
    // boxes, the remembered bytes and the record stay as they were.
    if (!value || value->size() < kIpMuxChannels)
        return;
    for (int k = 0; k < kIpMuxChannels; ++k)
        if (chkCh[size_t(k)])
            chkCh[size_t(k)]->setChecked(value->at(k) != 0);
    // The raw bytes are kept as well as the ticks, because a box shows only zero or not zero and
    // eitSet has to send an untouched byte back as it was.
    m_eitRead = *value;
    ipmuxKept(this, 0x0015)->Filled(BoundUnit());
    NoteDeviceRead();
}

void TfmIpMux2Out::eitSet()
{
    // The guard covers only the check of the record. When that refuses, the method ends before any
    // bytes are put together.
    if (!GuardConversion(
            [this] {
                RequireFilled({ipmuxKept(this, 0x0015)}, BoundUnit(), btnMulGet, QStringLiteral("Output Parameters"));
            },
            this))
        return;
    // The bytes as read; a channel box the operator moved puts its 1 or 0 over its byte.
    QByteArray value = m_eitRead.left(kIpMuxChannels);
    // The record is filled only by eitGet, with twelve bytes or more, so this normally adds
    // nothing. It guarantees the loop and the write their full twelve bytes whatever m_eitRead
    // holds.
    value.resize(kIpMuxChannels, '\0');
    // With a byte of 5 read the box shows ticked: left alone it sends 5, unticked it sends 0. A
    // byte of 0 whose box is ticked sends 1.
    for (int k = 0; k < kIpMuxChannels; ++k)
        if (chkCh[size_t(k)])
            value[k] = char(TwoStateValue(chkCh[size_t(k)]->isChecked(), value[k] != 0, quint8(value[k])));
    D79SetItem(target(), m_profile, *D79FindItem(0x0015), value);
    DeviceChanged();
}

void TfmIpMux2Out::pidMappingGet()
{
    const std::optional<std::uint8_t> value = D79GetPidRemap(target(), m_profile);
    if (!value)
        return;
    // Qt does not let the checked button of an exclusive group be unchecked by setChecked(false).
    // Exclusion is lifted for the moment so that a value which is neither 0 nor 1 can leave both
    // radios blank.
    rbPidMap->setAutoExclusive(false);
    rbPidNotMap->setAutoExclusive(false);
    // 1 shows Yes, 0 shows No, and a value such as 2 shows neither and does not fill the record
    // below.
    rbPidMap->setChecked(*value == 1);
    rbPidNotMap->setChecked(*value == 0);
    // Exclusion has to come back, or the operator could have Yes and No checked together.
    rbPidMap->setAutoExclusive(true);
    rbPidNotMap->setAutoExclusive(true);
    if (*value <= 1)
        ipmuxKept(this, kIpMuxPidRemapKept)->Filled(BoundUnit());
    NoteDeviceRead();
}

void TfmIpMux2Out::pidMappingSet()
{
    if (!GuardConversion(
            [this] {
                RequireFilled({ipmuxKept(this, kIpMuxPidRemapKept)}, BoundUnit(), btnPidMappingGet,
                              QStringLiteral("Output Parameters"));
            },
            this))
        return;
    // The record may still be filled from an earlier read or click while a later Get, answered
    // with a value above 1, has cleared both radios. Without this test the write would then go out
    // as No.
    if (!rbPidMap->isChecked() && !rbPidNotMap->isChecked()) {
        ipmuxWarn(this, ReadOrEnterFirstMessage(QStringLiteral("PID remapping"), QStringLiteral("choose one")));
        return;
    }
    // One of the two radios is checked by now, so Yes not being checked means No.
    D79SetPidRemap(target(), m_profile, rbPidMap->isChecked());
    DeviceChanged();
}

// ---- PID pass-through ------------------------------------------------------------------------------

void TfmIpMux2Out::showPassRows()
{
    // The widget is rebuilt from m_passRows after each change, in the same order, which keeps row
    // numbers and list indexes equal. The selection is lost with the old items.
    lvTransparentTransmit->clear();
    for (const TPassThroughRow &row : m_passRows) {
        auto *item = new QTreeWidgetItem(lvTransparentTransmit);
        // Channel 12 shows as 0x000C on a type with hexadecimal channels and as 12 on the other.
        item->setText(0, m_features.hexPassChannel
                             ? QStringLiteral("0x") + QStringLiteral("%1").arg(row.inputChannel, 4, 16, QLatin1Char('0')).toUpper()
                             : QString::number(row.inputChannel));
        item->setText(1, ipmuxOutputText(row.output));
        item->setText(2, QStringLiteral("0x") + QStringLiteral("%1").arg(row.inputPid, 4, 16, QLatin1Char('0')).toUpper());
        item->setText(3, QStringLiteral("0x") + QStringLiteral("%1").arg(row.outputPid, 4, 16, QLatin1Char('0')).toUpper());
    }
}

void TfmIpMux2Out::btnGetTransparentTransmitTableClick()
{
    // A table an input channel, each waiting for its answer: a job whose work holds only copies. The
    // tables are taken once the job is Done: a Cancel keeps the list as it was.
    struct Reads
    {
        TD79PassTables tables;
        // Zero when each channel's table was read. Otherwise it is the number of the input channel
        // that the message below names.
        int silent = 0;
    };
    const TDeviceJobResult<Reads> reads = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the PID pass-through tables"),
        [to = target(), profile = m_profile](TDeviceJobState &) {
            Reads got;
            got.silent = D79ReadPassTables(to, profile, got.tables);
            return got;
        });
    // There is no result to take when the job was not completed. This return comes before
    // m_passRows is touched.
    if (!reads)
        return;
    const TD79PassTables &tables = reads->tables;
    const int silent = reads->silent;
    if (silent != 0) {
        ipmuxPassMessage(this, QStringLiteral("Input channel %1 gave no usable pass-through table; "
                                              "the list was left as it was.")
                                   .arg(silent));
        return;
    }
    // The list is replaced as a whole, so rows added or changed in the panel and not yet sent are
    // gone after a Get.
    m_passRows.clear();
    // The tables are indexed by the channel number itself, from 1 up to passChannels, and not from
    // 0. btnSetTransparentTransmitTableClick files its rows the same way.
    for (int c = 1; c <= m_profile.passChannels; ++c)
        for (const TD79PassEntry &e : tables.channels[size_t(c)])
            m_passRows.append({std::uint8_t(c), e.output, e.inputPid, e.outputPid});
    // Filled only after all channels were taken, because the Set that this allows replaces the
    // tables of all of them.
    m_passKnown->Filled(BoundUnit());
    NoteDeviceRead();
    showPassRows();
}

// The checks a row must pass before Add or Modify stores it; a refusal shows its own message. The
// second argument is the index of the row being replaced, or -1 for a new one.
bool TfmIpMux2Out::acceptPassRow(const TPassThroughRow &row, int replacing)
{
    if (row.inputChannel < 1 || row.inputChannel > m_profile.passChannels) {
        ipmuxPassMessage(this, QStringLiteral("The input channel must lie between 1 and %1.").arg(m_profile.passChannels));
        return false;
    }
    // A PID in a transport stream has 13 bits, so 0x1FFF is the largest there is.
    if (row.inputPid > kD79MaxPid || row.outputPid > kD79MaxPid) {
        ipmuxPassMessage(this, QStringLiteral("A PID must lie between 0x0000 and 0x1FFF."));
        return false;
    }
    // The three values ipmuxOutputText can name. A row read from the unit with another output is
    // shown, but it cannot be stored again through Modify without choosing one of these.
    if (row.output < 1 || row.output > 3) {
        ipmuxPassMessage(this, QStringLiteral("The output must be A, B or A,B."));
        return false;
    }
    int sameChannel = 0;
    // The row being replaced is left out of the count. On a full channel one of its own rows can
    // therefore still be modified, while adding a row, or moving one over from another channel, is
    // refused.
    for (int i = 0; i < m_passRows.size(); ++i)
        if (i != replacing && m_passRows[i].inputChannel == row.inputChannel)
            ++sameChannel;
    if (sameChannel >= kD79MaxPassEntries) {
        ipmuxPassMessage(this, QStringLiteral("Input channel %1 already passes %2 PIDs, the most it takes.")
                                   .arg(row.inputChannel)
                                   .arg(kD79MaxPassEntries));
        return false;
    }
    return true;
}

void TfmIpMux2Out::btnAddClick()
{
    // An unset function counts as a cancelled dialog, and the list stays as it was.
    const std::optional<TPassThroughRow> row = editPassRow ? editPassRow(nullptr) : std::nullopt;
    // No row has index -1, so all rows of the channel count towards its limit.
    if (!row || !acceptPassRow(*row, -1))
        return;
    // Only the panel's list changes here. Adding a row does not count as having read the tables,
    // so m_passKnown stays as it is and Set still depends on it.
    m_passRows.append(*row);
    showPassRows();
}

void TfmIpMux2Out::btnModify_TT_TableClick()
{
    // With no row selected the index is -1, and the test below ends the method.
    const int at = lvTransparentTransmit->indexOfTopLevelItem(lvTransparentTransmit->currentItem());
    if (at < 0 || at >= m_passRows.size())
        return;
    // The dialog gets a pointer into m_passRows, so the list must not change while the dialog is
    // open, or both the pointer and the index would be out of date.
    const std::optional<TPassThroughRow> row = editPassRow ? editPassRow(&m_passRows[at]) : std::nullopt;
    if (!row || !acceptPassRow(*row, at))
        return;
    m_passRows[at] = *row;
    showPassRows();
    // Rebuilding the rows dropped the selection. It is set again so that the operator stays on the
    // row just modified.
    lvTransparentTransmit->setCurrentItem(lvTransparentTransmit->topLevelItem(at));
}

void TfmIpMux2Out::btnDeleteClick()
{
    const int at = lvTransparentTransmit->indexOfTopLevelItem(lvTransparentTransmit->currentItem());
    if (at < 0 || at >= m_passRows.size())
        return;
    // Later rows move up by one here and in the rebuilt widget alike, so positions and indexes
    // still agree.
    m_passRows.removeAt(at);
    showPassRows();
}

void TfmIpMux2Out::btnClearClick()
{
    // Empties the list in the panel alone; nothing is sent to the unit here.
    m_passRows.clear();
    showPassRows();
}

void TfmIpMux2Out::btnSetTransparentTransmitTableClick()
{
    // The Set replaces every table of the unit: it goes out only once they were read from it.
    if (!GuardConversion(
            [this] {
                // Rows typed by hand are not enough. Sending them without having read the tables
                // would wipe entries the operator had not seen.
                RequireFilled({m_passKnown}, BoundUnit(), btnSetTransparentTransmitTable, QStringLiteral("PID Pass"));
            },
            this))
        return;
    // Starts with empty tables, so a channel with no rows in the list is written as empty, which
    // is how deleted entries leave the unit.
    TD79PassTables tables;
    // Within a channel the entries keep the order of the list. Rows from Get and from
    // acceptPassRow already have a channel in range; the test keeps the index inside the array in
    // any case.
    for (const TPassThroughRow &row : m_passRows)
        if (row.inputChannel >= 1 && row.inputChannel <= m_profile.passChannels)
            tables.channels[row.inputChannel].append({row.output, row.inputPid, row.outputPid});
    TellWritesInTurn(D79WritePassTables(target(), m_profile, tables), target().ip, target().port,
                     QStringLiteral("PID Pass"));
    DeviceChanged();
}

// ---- NIT ---------------------------------------------------------------------------------------------

void TfmIpMux2Out::fmNIT1btnSendClick()
{
    // When the frame gives no packets, nothing is sent and no change is noted.
    const QByteArray packets = fmNIT1->BuildNitPackets();
    if (packets.isEmpty())
        return;
    // The item id picks the destination: 0x0007 when the frame's rbToCh1 is checked and 0x0008
    // otherwise.
    D79SendNit(target(), m_profile, fmNIT1->rbToCh1->isChecked() ? 0x0007 : 0x0008, packets);
    DeviceChanged();
}

} // namespace orvik
