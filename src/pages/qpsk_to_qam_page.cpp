/*
 * Shows and edits a QPSK-to-QAM adapter's parameters and the programs chosen for its output. A
 * device job, or a direct Read call, brings the data, which passes through takePrograms,
 * takeParams and takeSelection in that order, because the ticks need the nodes already in the
 * tree. Parameters and selection are each stamped with the node they were read from, and Confirm
 * sends only when both stamps match the selected node. The edits, their shown texts and their
 * ranges share one index, the edit's number less 83. The flag m_filling separates tree changes
 * made by the code from the operator's clicks.
 */
#include "pages/qpsk_to_qam_page.h"

#include "pages/page_host.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/row_position.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik::pages {

namespace {

namespace QamPageF = QpskToQamField;

// One numeric edit of the form. The pattern in keys limits the characters alone, not the form of
// the number: "1.2.3" passes "[0-9.]*", so the value itself is left to the range check and the
// conversion.
struct QamEditRow {
    const char *name;
    const char *caption;
    int maxLength;
    const char *keys;
    const char *unit;
};
// The order is fixed: row i describes the edit numbered 83 + i, so row 2 is Edit85. The same i
// selects the range in kQpskToQamRanges and the text in m_shownTexts, so a row moved here alone
// would be checked against another edit's range.
constexpr std::array<QamEditRow, 5> kQamEditRows{{
    {"Edit83", "Tuner Freq     ", 4, "[0-9]*", "MHz"},
    {"Edit84", "Tuner Symbol_Rate    ", 5, "[0-9]*", "Msym/s"},
    {"Edit85", "Output Freq    ", 6, "[0-9.]*", "MHz"},
    {"Edit86", "Symbol_Rate    ", 5, "[0-9.]*", "Msym/s"},
    {"Edit87", "RF ATT    ", 4, "[0-9.]*", "dB"},
}};

// Keeps the low 16 bits and pads to four digits: 0x1FF gives "01FF". The callers put the "0x" in
// front themselves, outside the upper-casing, so its x stays small.
QString qamHex4(unsigned value)
{
    return QStringLiteral("%1").arg(value & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

TQpskToQamPage::TQpskToQamPage(TPageHost &host, QWidget *parent)
    : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("tabQpskToQam"));
    // Another node's selection forgets what the page read: its parameters, programs and selection.
    m_paramsFrom = new TKeptItem(this, QStringLiteral("parameters"), [this] {
        m_params = QpskToQamParams{};
        // resetControls reaches into widgets that are built further down, so a forget that comes
        // while ComboBox13 is still null only empties the parameters.
        if (ComboBox13)
            resetControls();
    });
    m_selectionFrom = new TKeptItem(this, QStringLiteral("program selection"), [this] {
        m_selection.fill(0);
        m_programCount = 0;
        m_listStatus = 0;
    });
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    auto *form = new QFormLayout;
    ComboBox13 = new QComboBox(this);
    ComboBox13->setObjectName(QStringLiteral("ComboBox13"));
    // The position of an item is the mode value exchanged with the device: 64QAM is row 2 and is
    // read and sent as 2. Items may be added at the end but not reordered. The same holds for the
    // input mode list, where ASI is 0 and Tuner is 1.
    ComboBox13->addItems({QStringLiteral("16QAM"), QStringLiteral("32QAM"), QStringLiteral("64QAM"),
                          QStringLiteral("128QAM"), QStringLiteral("256QAM")});
    ComboBox14 = new QComboBox(this);
    ComboBox14->setObjectName(QStringLiteral("ComboBox14"));
    ComboBox14->addItems({QStringLiteral("ASI Mode"), QStringLiteral("Tuner Mode")});
    form->addRow(QStringLiteral("QAM Mode    "), ComboBox13);
    form->addRow(QStringLiteral("Input Mode    "), ComboBox14);
    for (std::size_t i = 0; i < kQamEditRows.size(); ++i) {
        const QamEditRow &row = kQamEditRows[i];
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(row.name));
        edit->setMaxLength(row.maxLength);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QLatin1String(row.keys)), edit));
        Edits[i] = edit;
        auto *line = new QHBoxLayout;
        line->addWidget(edit);
        line->addWidget(new QLabel(QLatin1String(row.unit), this));
        form->addRow(QLatin1String(row.caption), line);
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { editExit(int(i)); });
    }
    auto *reverse = new QGroupBox(QStringLiteral("Freq Reverse    "), this);
    auto *reverseLayout = new QHBoxLayout(reverse);
    // The two buttons exclude each other because they share the group box as parent. takeParams
    // relies on this: it only checks one of them and never unchecks the other.
    RadioButton65 = new QRadioButton(QStringLiteral("Yes"), reverse);
    RadioButton65->setObjectName(QStringLiteral("RadioButton65"));
    RadioButton66 = new QRadioButton(QStringLiteral("No"), reverse);
    RadioButton66->setObjectName(QStringLiteral("RadioButton66"));
    reverseLayout->addWidget(RadioButton65);
    reverseLayout->addWidget(RadioButton66);
    form->addRow(reverse);
    left->addLayout(form);
    auto *buttons = new QHBoxLayout;
    BitBtn36 = new QPushButton(QStringLiteral("Refresh"), this);
    BitBtn36->setObjectName(QStringLiteral("BitBtn36"));
    BitBtn38 = new QPushButton(QStringLiteral("Parse Prg"), this);
    BitBtn38->setObjectName(QStringLiteral("BitBtn38"));
    BitBtn40 = new QPushButton(QStringLiteral("Confirm"), this);
    BitBtn40->setObjectName(QStringLiteral("BitBtn40"));
    for (QPushButton *button : {BitBtn36, BitBtn38, BitBtn40})
        buttons->addWidget(button);
    DeclareControl(BitBtn36, DeviceButtonRole::Reads);
    DeclareControl(BitBtn38, DeviceButtonRole::Reads);
    DeclareControl(BitBtn40, DeviceButtonRole::Writes);
    left->addLayout(buttons);
    left->addStretch(1);
    layout->addLayout(left);
    connect(BitBtn36, &QPushButton::clicked, this, &TQpskToQamPage::BitBtn36Click);
    connect(BitBtn38, &QPushButton::clicked, this, &TQpskToQamPage::BitBtn38Click);
    connect(BitBtn40, &QPushButton::clicked, this, &TQpskToQamPage::BitBtn40Click);

    TreeView5 = new QTreeWidget(this);
    TreeView5->setObjectName(QStringLiteral("TreeView5"));
    TreeView5->setHeaderHidden(true);
    // The one top-level item. Programs hang below it in list order, and a program's child index is
    // also its index in m_selection, so nothing else may be inserted among them.
    m_root = new QTreeWidgetItem(TreeView5, {QStringLiteral("Program Infomation")});
    layout->addWidget(TreeView5, 1);
    connect(TreeView5, &QTreeWidget::itemChanged, this, &TQpskToQamPage::itemChanged);
    RadioButton65->setChecked(true);
}

// Forgets only the count and the stamp of the selection. The rows in the tree and the edits stay
// until RefreshQpskToQamTab empties them.
void TQpskToQamPage::ResetProgramState()
{
    m_programCount = 0;
    m_listStatus = 0;
    m_selectionFrom->Clear();
}

void TQpskToQamPage::resetControls()
{
    m_paramsFrom->Clear();
    for (QLineEdit *e : Edits)
        e->clear();
    // Emptied together with the edits, so that an empty edit still equals its shown text and does
    // not count as typed.
    m_shownTexts.fill(QString());
    RadioButton65->setChecked(true);
    ShowNoRow(ComboBox13);
    ShowNoRow(ComboBox14);
    clearPrograms();
}

void TQpskToQamPage::clearPrograms()
{
    // A selection belongs to the list it was read with.
    m_selectionFrom->Clear();
    m_filling = true;
    // takeChildren hands the nodes over without deleting them, so they are deleted here; the root
    // itself stays. The program count is not touched, and takeSelection therefore also stops at
    // the number of children.
    qDeleteAll(m_root->takeChildren());
    m_filling = false;
}

TShownUnit TQpskToQamPage::ShownUnit() const
{
    return TShownUnit{m_host.SelectedIp(), m_host.SelectedPort(), 0};
}

// The work gets the address and its options as copies and touches no member of the page; whatever
// it read travels back in the Reads, and the callers alone change the controls.
std::optional<TQpskToQamPage::Reads> TQpskToQamPage::readJob(std::uint8_t command, int timeoutMs, bool parse,
                                                             bool stopWithoutList)
{
    return RunDeviceJob<Reads>(
        this, parse ? QStringLiteral("Parsing the programs") : QStringLiteral("Reading the programs"),
        [ip = m_host.SelectedIp(), port = m_host.SelectedPort(), command, timeoutMs, parse,
         stopWithoutList](TDeviceJobState &job) {
            Reads reads;
            // A parse has two steps, the list (0) and the selection (1). A plain read has three,
            // with the parameters as step 1 and the selection as step 2, which is why the
            // selection's step is written as steps - 1.
            const int steps = parse ? 2 : 3;
            job.Step(0, steps);
            reads.list = ReadQpskToQamList(ip, port, command, timeoutMs);
            if ((stopWithoutList && reads.list.status < 0) || (parse && reads.list.empty) || job.Cancelled())
                return reads;
            if (!parse) {
                job.Step(1, steps);
                reads.paramsAsked = true;
                reads.params = ReadQpskToQamParamBlock(ip, port);
                // Without a parameter block takeParams resets the whole page, so a selection read
                // after it would have nothing to be shown on.
                if (!reads.params || job.Cancelled())
                    return reads;
            }
            job.Step(steps - 1, steps);
            reads.selectionAsked = true;
            reads.selection = ReadQpskToQamSelectionBytes(ip, port);
            return reads;
        });
}

// The page is emptied before the online check, so an offline node leaves an empty page and causes
// no exchange.
void TQpskToQamPage::RefreshQpskToQamTab()
{
    resetControls();
    if (!m_host.SelectedOnline())
        return;
    // From the first refresh of an online node on, listPrograms gives the programs check boxes;
    // nothing in the class turns this off again.
    m_checkBoxes = true;
    // The list, the parameters and the selection: one job; a Cancel keeps the page as it was.
    const std::optional<Reads> reads = readJob(kQpskToQamReadPrograms, kQpskToQamListTimeoutMs, false, true);
    if (!reads || !takePrograms(reads->list))
        return;
    // A parameter read without a reply has reset the page; the refresh ends there.
    if (!takeParams(reads->params))
        return;
    takeSelection(reads->selection, m_host.SelectedIp(), m_host.SelectedPort());
    m_host.ShowDeviceVersion();
}

// Unlike the refresh on a new node, this does not empty the page first and goes on when the list
// gets no reply: the tree is then empty, but parameters that were read are still shown.
void TQpskToQamPage::BitBtn36Click()
{
    const std::optional<Reads> reads = readJob(kQpskToQamReadPrograms, kQpskToQamListTimeoutMs, false, false);
    if (!reads)
        return;
    takePrograms(reads->list);
    if (!takeParams(reads->params))
        return;
    takeSelection(reads->selection, m_host.SelectedIp(), m_host.SelectedPort());
}

bool TQpskToQamPage::ReadQpskToQamPrograms()
{
    return takePrograms(
        ReadQpskToQamList(m_host.SelectedIp(), m_host.SelectedPort(), kQpskToQamReadPrograms, kQpskToQamListTimeoutMs));
}

// The old list goes whatever came. False means that no reply arrived; a reply without programs is
// an answer too and returns true with a count of 0.
bool TQpskToQamPage::takePrograms(const QpskToQamListResult &list)
{
    clearPrograms();
    m_listStatus = list.status;
    if (list.status < 0)
        return false;
    if (list.empty) {
        m_programCount = 0;
        return true;
    }
    listPrograms(list.assembled);
    return true;
}

// Appends below the root without emptying it, so the caller clears the programs first. The count
// may exceed 32; only the first 32 programs (j from 0 to 31) can get a box.
void TQpskToQamPage::listPrograms(const QByteArray &assembled)
{
    const std::vector<QpskToQamProgram> programs = ParseQpskToQamPrograms(assembled);
    m_programCount = int(programs.size());
    m_filling = true;
    for (std::size_t j = 0; j < programs.size(); ++j) {
        const QpskToQamProgram &program = programs[j];
        auto *node = new QTreeWidgetItem(m_root, {QStringLiteral("Prg Name  ") + DecodeDeviceText(program.name)});
        // The selection holds 32 programs: the ones after them get no check box.
        if (m_checkBoxes && j < std::size_t(kQpskToQamSelectionSize))
            node->setCheckState(0, Qt::Unchecked);
        else
            node->setFlags(node->flags() & ~Qt::ItemIsUserCheckable);
        QStringList rows{QStringLiteral("Prg Number  ") + qamHex4(program.number),
                         QStringLiteral("PMT PID 0x") + qamHex4(program.pmtPid),
                         QStringLiteral("PCR PID 0x") + qamHex4(program.pcrPid)};
        // Stream types up to 2 are labelled video and higher ones audio: type 2 with PID 0x100
        // gives "VID PID 0x0100".
        for (const auto &[type, pid] : program.streams)
            rows << (type <= 2 ? QStringLiteral("VID PID 0x") : QStringLiteral("AUD PID 0x")) + qamHex4(pid);
        for (const QString &text : rows) {
            auto *row = new QTreeWidgetItem(node, {text});
            // A QTreeWidgetItem is user-checkable by default. takeSelection and itemChanged both
            // use this flag to tell a program with a box from the rest, so it is taken off here.
            row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
        }
        if (j == 0)
            m_root->setExpanded(true);
    }
    m_filling = false;
}

bool TQpskToQamPage::ReadQpskToQamParams()
{
    return takeParams(ReadQpskToQamParamBlock(m_host.SelectedIp(), m_host.SelectedPort()));
}

// Without a block the whole page is reset, programs and selection included. With one, the raw
// block is kept beside the texts, because Confirm builds its frame from the block and replaces
// only what was changed.
bool TQpskToQamPage::takeParams(const std::optional<QpskToQamParams> &params)
{
    if (!params) {
        resetControls();
        return false;
    }
    m_params = *params;
    m_paramsFrom->Filled({m_host.SelectedIp(), m_host.SelectedPort(), {}});
    // The block holds whole units and the second argument places the decimal point: 47400
    // hundredths stand for 474 MHz. Confirm converts back with the same number of places.
    edit(85)->setText(UnitsToDecimal(m_params.get(QamPageF::OutputFrequency), 2));
    edit(83)->setText(QString::number(m_params.get(QamPageF::TunerFrequency)));
    edit(86)->setText(UnitsToDecimal(m_params.get(QamPageF::QamSymbolRate), 3));
    edit(84)->setText(QString::number(m_params.get(QamPageF::TunerSymbolRate)));
    edit(87)->setText(UnitsToDecimal(m_params.get(QamPageF::Attenuation), 1));
    const int qam = int(m_params.get(QamPageF::QamMode));
    SelectRowOrTell(ComboBox13, qam);
    (m_params.get(QamPageF::FreqReverse) == 1 ? RadioButton65 : RadioButton66)->setChecked(true);
    const int input = int(m_params.get(QamPageF::InputMode));
    SelectRowOrTell(ComboBox14, input);
    // Taken back from the edits and not from the strings set, because QLineEdit cuts a text at its
    // maximum length. A tuner frequency of 12345 shows as "1234" in Edit83; left alone, it still
    // equals its shown text and goes back as 12345.
    for (std::size_t i = 0; i < Edits.size(); ++i)
        m_shownTexts[i] = Edits[i]->text();
    return true;
}

// The address is fetched once, so that the stamp names the node the bytes came from.
bool TQpskToQamPage::ReadQpskToQamSelection()
{
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    return takeSelection(ReadQpskToQamSelectionBytes(ip, port), ip, port);
}

bool TQpskToQamPage::takeSelection(const std::optional<std::array<std::uint8_t, kQpskToQamSelectionSize>> &selection,
                                   const QString &ip, int port)
{
    if (!selection) {
        m_selectionFrom->Clear();
        return false;
    }
    m_selection = *selection;
    m_selectionFrom->Filled({ip, port, {}});
    m_filling = true;
    // Only the value 1 shows as checked. Any other byte shows unchecked but stays in m_selection
    // as read, and goes back unchanged unless the operator toggles that box.
    for (int i = 0; i < m_programCount && i < kQpskToQamSelectionSize && i < m_root->childCount(); ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        if (node->flags() & Qt::ItemIsUserCheckable)
            node->setCheckState(0, m_selection[std::size_t(i)] == 1 ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    return true;
}

void TQpskToQamPage::itemChanged(QTreeWidgetItem *item)
{
    // The signal comes for every change of an item, also those made while the tree is being
    // filled; without the flag a fill would overwrite the selection bytes with 0 and 1.
    if (m_filling || item->parent() != m_root || !(item->flags() & Qt::ItemIsUserCheckable))
        return;
    const int index = m_root->indexOfChild(item);
    if (index >= 0 && index < kQpskToQamSelectionSize)
        m_selection[std::size_t(index)] = item->checkState(0) == Qt::Checked ? 1 : 0;
}

void TQpskToQamPage::BitBtn38Click()
{
    // The parse (up to 10 s a datagram) and the selection: one job; a Cancel keeps the page as it was.
    BitBtn38->setEnabled(false);
    const std::optional<Reads> reads = readJob(kQpskToQamParse, kQpskToQamParseTimeoutMs, true, true);
    BitBtn38->setEnabled(true);
    if (!reads)
        return;
    // Reached only after a finished job, so a Cancel keeps the old list. Clearing also drops the
    // selection's stamp, so after a parse without a reply or without programs Confirm is refused
    // until a selection is read again.
    clearPrograms();
    const QpskToQamListResult &list = reads->list;
    if (list.status < 0)
        return;
    if (list.empty) {
        ShowMessageBox(this, QStringLiteral("Program is Null"), QString(), QMessageBox::Ok, QMessageBox::Information);
        return;
    }
    listPrograms(list.assembled);
    takeSelection(reads->selection, m_host.SelectedIp(), m_host.SelectedPort());
}

// Only tells and brings the focus back; the text stays as typed, and Confirm checks it again.
void TQpskToQamPage::editExit(int index)
{
    QLineEdit *e = Edits[std::size_t(index)];
    GuardConversion(
        [&] {
            if (const auto message = CheckQpskToQamRange(kQpskToQamRanges[std::size_t(index)], e->text())) {
                ShowMessageBox(this, *message, QString(), QMessageBox::Ok, QMessageBox::Information);
                e->setFocus();
            }
        },
        this);
}

void TQpskToQamPage::BitBtn40Click()
{
    // The parameters and the selection go back only as read from this node.
    const bool read = GuardConversion(
        [this] {
            RequireFilled({m_paramsFrom, m_selectionFrom}, {m_host.SelectedIp(), m_host.SelectedPort(), {}}, BitBtn40,
                          QStringLiteral("QPSK To QAM Adapter"));
        },
        this);
    if (!read)
        return;
    for (QLineEdit *e : Edits) {
        if (e->text().isEmpty()) {
            ShowMessageBox(this, QStringLiteral("Please Input Value"), QString(), QMessageBox::Ok,
                           QMessageBox::Information);
            return;
        }
    }
    // Bytes 13 and 18 as last received; so is every value the operator did not change: an edit still
    // showing the text read (in its range or not), a list showing no item for a mode past its items,
    // the reverse pair left as the read showed it.
    QpskToQamParams params = m_params;
    // The changes go into a copy, so a refused value leaves m_params as the device sent it and
    // nothing is sent.
    const bool checked = GuardConversion(
        [this, &params] {
            // Every value is converted and checked before anything is sent.
            const auto typed = [this](int number) { return edit(number)->text() != m_shownTexts[std::size_t(number - 83)]; };
            for (std::size_t i = 0; i < Edits.size(); ++i) {
                if (!typed(int(83 + i)))
                    continue;
                if (const auto message = CheckQpskToQamRange(kQpskToQamRanges[i], Edits[i]->text()))
                    throw ConversionError(*message);
            }
            // Each edit has its own number of decimal places, matching takeParams: "474.5" with 2
            // places becomes 47450. Finer digits are refused for the frequencies and the tuner
            // rate but rounded for the QAM symbol rate and the attenuation, where "1.26" dB
            // becomes 13 tenths.
            if (typed(85))
                params.set(QamPageF::OutputFrequency, DecimalToUnits(edit(85)->text(), 2, FinerDigits::Reject));
            if (typed(83))
                params.set(QamPageF::TunerFrequency, DecimalToUnits(edit(83)->text(), 0, FinerDigits::Reject));
            if (typed(86))
                params.set(QamPageF::QamSymbolRate, DecimalToUnits(edit(86)->text(), 3, FinerDigits::Round));
            if (typed(84))
                params.set(QamPageF::TunerSymbolRate, DecimalToUnits(edit(84)->text(), 0, FinerDigits::Reject));
            if (typed(87))
                params.set(QamPageF::Attenuation, DecimalToUnits(edit(87)->text(), 1, FinerDigits::Round));
            if (ComboBox13->currentIndex() >= 0)
                params.set(QamPageF::QamMode, ComboBox13->currentIndex());
            // The pair shows "No" for every value but 1. The value read goes in as well, so a 2
            // shown as "No" and left there goes back as 2 and not as 0.
            const auto reverse = m_params.get(QamPageF::FreqReverse);
            params.set(QamPageF::FreqReverse, TwoStateValue(RadioButton65->isChecked(), reverse == 1, reverse));
            if (ComboBox14->currentIndex() >= 0)
                params.set(QamPageF::InputMode, ComboBox14->currentIndex());
            // The block read serves as the frame to send: its first three bytes are overwritten
            // with the lead bytes and the write command, the rest already lies in place.
            params.bytes[0] = 0x47;
            params.bytes[1] = 0x42;
            params.bytes[2] = kQpskToQamWriteParams;
        },
        this);
    if (!checked)
        return;
    // The unit answers neither: each counts as written once it left, and the selection goes only
    // once the parameters left. The parameters are kept as the unit's only once they went.
    const QString ip = m_host.SelectedIp();
    const int port = m_host.SelectedPort();
    WriteInTurnAndTell({{QStringLiteral("parameters"), [ip, port, params] { return SendQpskToQamParams(ip, port, params); },
                         [this, params] { m_params = params; }},
                        {QStringLiteral("program selection"),
                         [ip, port, selection = m_selection] { return SendQpskToQamSelection(ip, port, selection); }}},
                       ip, port, QStringLiteral("QPSK To QAM Adapter"));
    BitBtn40->setEnabled(false);
    // The button stays off until the read-back is over, so no second Confirm falls into the wait.
    // With the page as the timer's context, a page destroyed meanwhile gets no call.
    QTimer::singleShot(kConfirmReadBackMs, this, [this] {
        ReadQpskToQamSelection();
        BitBtn40->setEnabled(true);
    });
}


} // namespace orvik::pages
