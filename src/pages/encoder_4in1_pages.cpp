/*
 * Runs the shared part of the 4-in-1 encoder pages: it builds the general page and four channel
 * pages over one parameter block, and moves that block between the controls, the selected node and
 * a file. Radio buttons and the rate edit store into the block as they change, while the stream
 * ids and program numbers stay as text until a write collects them. A read or a file load replaces
 * the whole block, marks it as filled and then shows it. Writing and saving first ask whether the
 * block is filled for the selected node, so the mark has to be set before either can go ahead.
 */
#include "pages/encoder_4in1_pages.h"

#include "pages/encoder_4in1_channel.h"
#include "pages/page_controls.h"
#include "pages/page_host.h"
#include "toolbox/tables/decimal_text.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

namespace orvik::pages {

namespace {

// The "Yes"/"No" buttons of each channel's multiplexing, CH1..CH4.
const std::array<std::vector<const char *>, 4> kEnc4MultiplexingNames{{{"RadioButton35", "RadioButton36"},
                                                                       {"RadioButton33", "RadioButton34"},
                                                                       {"RadioButton37", "RadioButton38"},
                                                                       {"RadioButton39", "RadioButton40"}}};
// Window titles in the order of Channels, used as written, including the two trailing spaces of
// the third.
constexpr std::array<const char *, 4> kEnc4ChannelCaptions{"CH1", "CH2", "CH3  ", "CH4"};

} // namespace

// Builds the general page first, then the channel pages, and makes m_filled last because its
// callback shows the block on all of them. Afterwards the controls show their start values while
// the block is zero; requireFilled keeps that zero block from being written or saved.
TEncoder4In1Pages::TEncoder4In1Pages(TPageHost &host, QWidget *owner)
    : QObject(owner), m_host(host)
{
    setObjectName(QStringLiteral("Encoder4In1Pages"));
    buildGeneral();
    for (std::size_t i = 0; i < 4; ++i) {
        // The channel page keeps a reference to m_block, not a copy. The block must therefore stay
        // at its place: resets, reads and file loads assign into it, and the pages see the new
        // content without being told.
        Channels[i] = new TEncoder4In1Channel(kChannel4In1Profiles[i], m_block, owner);
        Channels[i]->setWindowTitle(QLatin1String(kEnc4ChannelCaptions[i]));
    }
    // The block starts all zero, whatever the controls wrote while the pages were made.
    m_block = Encoder4In1ParamBlock{};
    // The block belongs to the node it was read from: another node's selection forgets it.
    m_filled = new TKeptItem(General, QStringLiteral("encoder settings"), [this] {
        m_block = Encoder4In1ParamBlock{};
        Show4In1EncoderBlock();
    });
}

// Makes the controls of the general page and connects them before giving them their start values,
// so these values already run through the handlers and reach the block; the constructor zeroes it
// afterwards.
void TEncoder4In1Pages::buildGeneral()
{
    General = new QWidget(qobject_cast<QWidget *>(parent()));
    General->setObjectName(QStringLiteral("tabEncoder4in1_General"));
    General->setWindowTitle(QStringLiteral("General Parameters"));
    auto *grid = new QGridLayout(General);
    m_insertSdt = new TChoiceRadios(General, QStringLiteral("Insert SDT"), "grpInsertSdt", kEncoderYesNo,
                                    {"RadioButton29", "RadioButton30"},
                                    [this](int value) { m_block.set(Encoder4In1Field::InsertSdt, value); });
    grid->addWidget(m_insertSdt->Box(), 0, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        // The row is this channel's own place for the multiplexing field. The handler captures it
        // by value because it runs long after the loop variable is gone.
        const TFieldRow row = kChannel4In1Profiles[i].At(Encoder4In1Record::Multiplexing);
        m_multiplexing[i] = new TChoiceRadios(General, QStringLiteral("CH%1 Multiplexing").arg(i + 1), nullptr,
                                              kEncoderYesNo, kEnc4MultiplexingNames[i],
                                              [this, row](int value) { m_block.set(row, value); });
        // Places the boxes two by two below Insert SDT: i = 0 and 1 go to row 1, i = 2 and 3 to
        // row 2, with the column given by i % 2. The form then starts at row 3.
        grid->addWidget(m_multiplexing[i]->Box(), 1 + int(i) / 2, int(i) % 2);
    }
    auto *form = new QFormLayout;
    Edit21 = new QLineEdit(General);
    Edit21->setObjectName(QStringLiteral("Edit21"));
    edtTs_Id = new QLineEdit(General);
    edtTs_Id->setObjectName(QStringLiteral("edtTs_Id"));
    edtOriginal_Network_Id = new QLineEdit(General);
    edtOriginal_Network_Id->setObjectName(QStringLiteral("edtOriginal_Network_Id"));
    form->addRow(QStringLiteral("System Output Rate (Mbps)"), Edit21);
    form->addRow(QStringLiteral("TS ID:0x"), edtTs_Id);
    form->addRow(QStringLiteral("Original Network ID:0x"), edtOriginal_Network_Id);
    auto *lamps = new QWidget(General);
    auto *lampLayout = new QHBoxLayout(lamps);
    for (std::size_t i = 0; i < 4; ++i) {
        m_lamps[i] = new TYesNoShape(lamps);
        // The lamps of CH1 to CH4 are named Shape3 to Shape6, so the object name is two above the
        // channel number.
        m_lamps[i]->setObjectName(QStringLiteral("Shape%1").arg(i + 3));
        lampLayout->addWidget(new QLabel(QStringLiteral("CH%1").arg(i + 1), lamps));
        lampLayout->addWidget(m_lamps[i]);
    }
    form->addRow(QStringLiteral("Alarm"), lamps);
    grid->addLayout(form, 3, 0, 1, 2);
    connect(Edit21, &QLineEdit::textChanged, this, &TEncoder4In1Pages::rateChanged);
    connect(Edit21, &QLineEdit::editingFinished, this, &TEncoder4In1Pages::rateFinished);

    // The form's start: Insert SDT and every multiplexing "Yes", 27 Mbit/s, ids 0, programs 1..4.
    m_insertSdt->Select(1);
    for (TChoiceRadios *radios : m_multiplexing)
        radios->Select(1);
    Edit21->setText(QStringLiteral("27"));
    edtTs_Id->setText(QStringLiteral("0"));
    edtOriginal_Network_Id->setText(QStringLiteral("0"));
}

// Stores the typed rate as a whole part and a fraction, both or neither, so the block keeps the
// last rate that converted.
void TEncoder4In1Pages::rateChanged()
{
    if (Edit21->text().isEmpty()) {
        // Setting "0" emits textChanged and enters this method again, and that inner call stores
        // the rate. The outer call returns so that it isn't stored twice.
        Edit21->setText(QStringLiteral("0"));
        return;
    }
    // While the rate is typed, a text that does not convert (yet) stores nothing; leaving the edit
    // tells why.
    try {
        if (const auto split = SplitSystemRate(Edit21->text())) {
            m_block.set(Encoder4In1Field::RateWhole, split->whole);
            m_block.set(Encoder4In1Field::RateFraction, split->fraction);
        }
    } catch (const ConversionError &) {
    }
}

// Converts the text once more only to report an error, as rateChanged swallows it; the result is
// dropped. The edit then goes back to the rate the block holds, so text and block agree once the
// edit is left.
void TEncoder4In1Pages::rateFinished()
{
    GuardConversion([this] { SplitSystemRate(Edit21->text()); }, General);
    const QString stored = SystemRateText(m_block);
    if (Edit21->text() != stored)
        Edit21->setText(stored);
}

// A failed read returns before anything is touched, so the block, its mark and the controls stay
// as they were. After a good read the mark ties the block to the address and port it came from.
void TEncoder4In1Pages::BitBtn1Click()
{
    const auto block = ReadEncoder4In1Block(m_host.SelectedIp(), m_host.SelectedPort());
    if (!block)
        return;
    m_block = *block;
    m_filled->Filled({m_host.SelectedIp(), m_host.SelectedPort(), {}});
    Show4In1EncoderBlock();
}

// Turns the exception of RequireFilled into a message and a plain false, so that callers can
// simply return.
bool TEncoder4In1Pages::requireFilled()
{
    try {
        RequireFilled({m_filled}, {m_host.SelectedIp(), m_host.SelectedPort(), {}}, General,
                      QStringLiteral("4 IN 1 Encoder"));
        return true;
    } catch (const ConversionError &error) {
        ShowMessageBox(General, error.message(), QString(), QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
}

void TEncoder4In1Pages::BitBtn2Click()
{
    if (!requireFilled())
        return;
    GuardConversion(
        [this] {
            // Every id is checked before anything is stored or sent.
            std::vector<std::pair<TFieldRow, std::int64_t>> ids;
            // Conversion and storing are two passes. If the fourth program number doesn't convert,
            // the exception leaves the lambda before the storing loop, so the TS ID converted
            // earlier isn't stored either.
            ids.emplace_back(Encoder4In1Field::TsId, FieldValueFromText(Encoder4In1Field::TsId, edtTs_Id->text()));
            ids.emplace_back(Encoder4In1Field::NetworkId, FieldValueFromText(Encoder4In1Field::NetworkId,
                                                                             edtOriginal_Network_Id->text()));
            for (const TEncoder4In1Channel *channel : Channels) {
                const TFieldRow row = channel->Profile().ProgramNumber();
                ids.emplace_back(row, FieldValueFromText(row, channel->ProgramNumberEdit->text()));
            }
            for (const auto &[row, value] : ids)
                m_block.set(row, value);
            // Byte 0 serves both as the write command and as the file kind. Saving or loading a
            // file leaves the kind there, so the command is set anew for each write.
            m_block.bytes[0] = kEncoder4In1WriteCommand;
            m_block.bytes[Encoder4In1Field::kZeroedInWrite] = 0;
            SendEncoderDatagram(m_host.SelectedIp(), m_host.SelectedPort(), Encoder4In1WriteDatagram(m_block));
        },
        General);
}

// Shows the block in the controls and stores the reduced form of the yes/no fields, so a field
// holding another code doesn't survive being shown.
void TEncoder4In1Pages::Show4In1EncoderBlock()
{
    // Works from a copy, because the handlers of the controls write into m_block while this method
    // is still reading.
    const Encoder4In1ParamBlock read = m_block;
    // The two yes/no fields are reduced differently: a stored 2 becomes "Yes" here, but "No" for
    // multiplexing below, where just 1 counts as "Yes".
    const int insertSdt = read.get(Encoder4In1Field::InsertSdt) != 0 ? 1 : 0;
    m_insertSdt->Select(insertSdt);
    m_block.set(Encoder4In1Field::InsertSdt, insertSdt);
    // QLineEdit emits no textChanged when the new text equals the old one, so rateChanged is
    // handed over as well.
    SetTextAndRun(Edit21, SystemRateText(read), [this] { rateChanged(); });
    // The ids are shown in upper-case hexadecimal without a prefix, as the "0x" stands in the
    // label: 4660 appears as 1234.
    auto hex = [](std::int64_t value) { return QString::number(value, 16).toUpper(); };
    edtTs_Id->setText(hex(read.get(Encoder4In1Field::TsId)));
    edtOriginal_Network_Id->setText(hex(read.get(Encoder4In1Field::NetworkId)));
    for (std::size_t i = 0; i < 4; ++i) {
        Channels[i]->ProgramNumberEdit->setText(hex(read.get(kChannel4In1Profiles[i].ProgramNumber())));
        const TFieldRow row = kChannel4In1Profiles[i].At(Encoder4In1Record::Multiplexing);
        const int multiplexing = read.get(row) == 1 ? 1 : 0;
        m_multiplexing[i]->Select(multiplexing);
        m_block.set(row, multiplexing);
    }
    for (TEncoder4In1Channel *channel : Channels)
        channel->ShowChannel();
}

// Puts the factory values into the controls and the block without marking the block as filled.
void TEncoder4In1Pages::Set4In1EncoderDefaults()
{
    // The factory values are what the page shows before a read; they are not this node's settings,
    // so Confirm and Local Save wait for a Refresh of the node (or a file the operator loads).
    m_insertSdt->Select(1);
    m_block.set(Encoder4In1Field::InsertSdt, 1);
    SetTextAndRun(Edit21, QStringLiteral("27"), [this] { rateChanged(); });
    m_block.set(Encoder4In1Field::RateWhole, 27);
    m_block.set(Encoder4In1Field::RateFraction, 0);
    m_block.set(Encoder4In1Field::NetworkId, 0);
    m_block.set(Encoder4In1Field::TsId, 0);
    for (std::size_t i = 0; i < 4; ++i) {
        const TFieldRow row = kChannel4In1Profiles[i].At(Encoder4In1Record::Multiplexing);
        m_multiplexing[i]->Select(1);
        m_block.set(row, 1);
        // Program numbers follow the channel: CH1 gets 1 and CH4 gets 4.
        m_block.set(kChannel4In1Profiles[i].ProgramNumber(), std::int64_t(i + 1));
        Channels[i]->SetDefaults();
    }
    // With an online node the values read from it replace the defaults at once. If the node is
    // offline or the read fails, the defaults stay on the page.
    if (m_host.SelectedOnline())
        BitBtn1Click();
}

bool TEncoder4In1Pages::SaveEncoder4In1File(const QString &path)
{
    if (!requireFilled())
        return false;
    // Marks the block as a file of this kind; the next write puts its command back into this byte.
    m_block.bytes[0] = kEncoder4In1FileKind;
    if (SaveEncoderBlockFile(path, m_block.bytes, kEncoder4In1FileKind))
        return true;
    ShowMessageBox(General, kEncoderSaveFailed, QString(), QMessageBox::Ok, QMessageBox::Information);
    return false;
}

// Replaces the block by the file's content and goes straight on to send it. A refused file leaves
// the block alone. True means that the file was loaded, not that the node took it.
bool TEncoder4In1Pages::LoadEncoder4In1File(const QString &path)
{
    const EncoderFileResult file = LoadEncoderBlockFile(path, kEncoder4In1BlockSize, kEncoder4In1FileKind);
    if (!file.ok) {
        ShowMessageBox(General, file.message, QString(), QMessageBox::Ok, QMessageBox::Information);
        return false;
    }
    std::copy_n(reinterpret_cast<const std::uint8_t *>(file.bytes.constData()), kEncoder4In1BlockSize,
                m_block.bytes.begin());
    // The order matters: without the mark BitBtn2Click would refuse, and it reads the ids from the
    // edits, which hold the file's ids only after Show4In1EncoderBlock.
    m_filled->FilledFromFile();
    Show4In1EncoderBlock();
    BitBtn2Click();
    return true;
}

// Channels count from 1, so channel 1 paints m_lamps[0]; a number outside 1..4 is ignored.
void TEncoder4In1Pages::PaintLamp(int channel, LampColour colour)
{
    if (channel >= 1 && channel <= 4)
        m_lamps[std::size_t(channel - 1)]->setLamp(colour);
}

void TEncoder4In1Pages::PaintAllLamps(LampColour colour)
{
    for (TYesNoShape *lamp : m_lamps)
        lamp->setLamp(colour);
}

} // namespace orvik::pages
