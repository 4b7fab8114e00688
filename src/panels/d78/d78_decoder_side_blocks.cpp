// The decoder panel's side blocks: audio/video, output interface, SI layers, table periods,
// network ids, descrambling and output, the ISDB-T output page and BISS.

#include "panels/d78/d78_decoder_panel.h"

#include "toolbox/transport/field_row.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/transport/hex_text.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/radio_group.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QPalette>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <span>

namespace orvik {

using namespace panels;

namespace {

// Milliseconds passed as the wait for an answer. The two write steps that are sent as answered, SI
// layers and ISDB-T output, use the longest one.
constexpr int kD78SideReadMs = 500;
constexpr int kD78SideLongMs = 1000;
constexpr int kD78SideEchoMs = 3000;
// Digits are hex characters, two to a byte: 16 digits fill 8 bytes and 14 digits fill 7, so the
// two words take bytes 0 to 7 and 8 to 14 of the BISS block.
constexpr int kD78KeyDigits = 16;
constexpr int kD78SessionDigits = 14;
constexpr int kD78BurnedKeyOffset = 17;
constexpr int kD78WordModeOffset = 16;
// ISDB-T divides its channel into 13 segments, so the counts of the three layers have to add up to
// this, as 1 + 4 + 8 does.
constexpr int kD78SegmentTotal = 13;

// These names must equal the control names in kD78IsdbOutLayout: isdbCombo finds the boxes by
// them, and CheckSegmentTotal matches them against the layout rows to find a count's offset.
const char *const kD78SegmentCombos[] = {"cbSegNumberA_out1", "cbSegNumberB_out1", "cbSegNumberC_out1"};
const char *const kD78InterleaveCombos[] = {"cbInterLenA_out1", "cbInterLenB_out1", "cbInterLenC_out1"};

// Lays a layout's rows out in a new grid under `page`, pre-making radio groups for its rg rows.
std::unique_ptr<TBlockBinder> D78SideBinder(QWidget *page, QBoxLayout *box, const TBlockLayout &layout)
{
    for (const TFieldRow &row : layout.rows) {
        if (QLatin1StringView(row.control).startsWith(QLatin1String("rg")))
            MakeNamed<RadioGroup>(page, row.control)->setTitle(QString::fromUtf8(row.caption));
    }
    auto *grid = new QGridLayout;
    box->addLayout(grid);
    auto binder = std::make_unique<TBlockBinder>(page, layout);
    // Only places the controls. Bind is left to initSidePages, so a binder fresh from here is not
    // ready for Show or Collect.
    binder->LayOut(grid);
    return binder;
}

// Changes the Base colour alone. The Window colour stays untouched, so a later call with good set
// can always take the red away again.
void D78Paint(QWidget *w, bool good)
{
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, good ? w->palette().color(QPalette::Window) : QColor(Qt::red));
    w->setPalette(palette);
}

// A secret edit: what is typed shows as "*".
QLineEdit *D78SecretEdit(QWidget *parent, const char *name, int digits)
{
    auto *edit = MakeNamed<QLineEdit>(parent, name);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    edit->setMaxLength(digits + 8); // longer text is refused with a message, not cut while typed
    return edit;
}

} // namespace

// Creates the widgets and the seven binders, and has to run once before initSidePages, which uses
// all of them without a null test. The audio/video, ISDB-T and BISS tabs get their layout here,
// while the parameters tab already has one that is extended.
void TfmD78::buildSidePages()
{
    // Audio/video page.
    auto *av = new QVBoxLayout(tabAv);
    m_avBinder = D78SideBinder(tabAv, av, kD78AvLayout);
    av->addStretch();

    // Parameters page: output interface, descrambling and output, network ids.
    auto *params = qobject_cast<QVBoxLayout *>(tabParams->layout());
    auto *side = new QVBoxLayout;
    auto *interfaces = new QHBoxLayout;
    rbASI = new QRadioButton(QStringLiteral("ASI"), tabParams);
    rbASI->setObjectName(QStringLiteral("rbASI"));
    rbSDI = new QRadioButton(QStringLiteral("SDI"), tabParams);
    rbSDI->setObjectName(QStringLiteral("rbSDI"));
    // A starting look only: collectSideBlocks leaves the interface out until it has been read from
    // the bound device, so this default is not sent by itself.
    rbASI->setChecked(true);
    interfaces->addWidget(rbASI);
    interfaces->addWidget(rbSDI);
    side->addLayout(interfaces);
    m_outputBinder = D78SideBinder(tabParams, side, kD78OutputLayout);
    m_networkIdBinder = D78SideBinder(tabParams, side, kD78NetworkIdLayout);
    // The page's layout may be a vertical box or a grid. In a grid the blocks go into the first
    // row after the existing ones, across three columns.
    if (params)
        params->addLayout(side);
    else if (auto *grid = qobject_cast<QGridLayout *>(tabParams->layout()))
        grid->addLayout(side, grid->rowCount(), 0, 1, 3);

    // ISDB-T output page: the block's controls (the twelve layer combos among them), the segment
    // total, the SI layers and table periods, and the table editor.
    auto *isdb = new QVBoxLayout(tabParamOut1);
    m_isdbBinder = D78SideBinder(tabParamOut1, isdb, kD78IsdbOutLayout);
    auto *total = new QHBoxLayout;
    // Made outside the binder because the total is no field of the block. CheckSegmentTotal
    // computes it, and Collect does not see it.
    editSegNumberTotal_out1 = MakeNamed<QLineEdit>(tabParamOut1, "editSegNumberTotal_out1");
    editSegNumberTotal_out1->setReadOnly(true);
    total->addWidget(new QLabel(QStringLiteral("Segment Total"), tabParamOut1));
    total->addWidget(editSegNumberTotal_out1);
    isdb->addLayout(total);
    m_siBinder = D78SideBinder(tabParamOut1, isdb, kD78SiLayerLayout);
    auto *periodsLabel = new QLabel(QStringLiteral("Table Send Speed(Unit 200ms)"), tabParamOut1);
    isdb->addWidget(periodsLabel);
    m_periodBinder = D78SideBinder(tabParamOut1, isdb, kD78TablePeriodLayout);
    btnTessaly = MakeNamed<QPushButton>(tabParamOut1, "btnTessaly");
    btnTessaly->setText(QStringLiteral("PSI/SI Editor"));
    isdb->addWidget(btnTessaly);
    isdb->addStretch();

    // BISS page.
    auto *biss = new QVBoxLayout(tabBiss);
    auto *words = new QGridLayout;
    // The two words are made by hand instead of by the BISS binder, so Get and Set copy their
    // bytes from and into the block themselves.
    edtucDescramblerKey = D78SecretEdit(tabBiss, "edtucDescramblerKey", kD78KeyDigits);
    edtucSK = D78SecretEdit(tabBiss, "edtucSK", kD78SessionDigits);
    words->addWidget(new QLabel(QStringLiteral("Descrambler Key(0x)"), tabBiss), 0, 0);
    words->addWidget(edtucDescramblerKey, 0, 1);
    lblucSK = new QLabel(QStringLiteral("SK(0x)"), tabBiss);
    lblucSK->setObjectName(QStringLiteral("lblucSK"));
    words->addWidget(lblucSK, 1, 0);
    words->addWidget(edtucSK, 1, 1);
    biss->addLayout(words);
    m_bissBinder = D78SideBinder(tabBiss, biss, kD78BissLayout);
    auto *bissButtons = new QHBoxLayout;
    btnBissGet = MakeNamed<QPushButton>(tabBiss, "btnBissGet");
    btnBissGet->setText(QStringLiteral("Get"));
    btnBissSet = MakeNamed<QPushButton>(tabBiss, "btnBissSet");
    btnBissSet->setText(QStringLiteral("Set"));
    DeclareControl(btnBissGet, DeviceButtonRole::Reads);
    DeclareControl(btnBissSet, DeviceButtonRole::Writes);
    bissButtons->addWidget(btnBissGet);
    bissButtons->addWidget(btnBissSet);
    bissButtons->addStretch();
    biss->addLayout(bissButtons);
    biss->addStretch();

    connect(btnBissGet, &QPushButton::clicked, this, &TfmD78::btnBissGetClick);
    connect(btnBissSet, &QPushButton::clicked, this, &TfmD78::btnBissSetClick);
    connect(btnTessaly, &QPushButton::clicked, this, [this] { ShowIsdbTableEditor(GetDeviceIp(), 1); });
}

// Returns null when the layout has no such control or it is not a combo box, which is why the
// callers test the result.
QComboBox *TfmD78::isdbCombo(const char *name) const
{
    return qobject_cast<QComboBox *>(m_isdbBinder->control(QString::fromLatin1(name)));
}

// Binds the controls, gives the kept blocks their size and connects the handlers that depend on
// other fields. The connections use Qt::UniqueConnection, so a repeated call does not make a
// handler run twice per change.
void TfmD78::initSidePages()
{
    m_avBinder->Bind();
    m_outputBinder->Bind();
    m_networkIdBinder->Bind();
    m_isdbBinder->Bind();
    m_siBinder->Bind();
    m_periodBinder->Bind();
    m_bissBinder->Bind();
    // Full-size zero blocks let ApplyTransMode write at its offset and showSideBlocks show the
    // block even when no read has succeeded yet.
    m_isdbOut = QByteArray(kD78IsdbOutSize, '\0');
    m_av = QByteArray(kD78AvSize, '\0');
    if (QComboBox *mode = isdbCombo("cbchTransMode_out1")) {
        connect(mode, &QComboBox::currentIndexChanged, this, &TfmD78::ApplyTransMode, Qt::UniqueConnection);
        // The item already selected sends no change signal, so its mode is stored and the
        // interleave texts are filled here by hand.
        m_isdbOut[kD78IsdbTransModeOffset] = char(mode->currentData().toInt());
        FillInterleaveLists(mode->currentData().toInt());
    }
    for (const char *name : kD78SegmentCombos) {
        if (QComboBox *box = isdbCombo(name))
            connect(box, &QComboBox::currentIndexChanged, this, &TfmD78::CheckSegmentTotal, Qt::UniqueConnection);
    }
    CheckSegmentTotal();
    if (auto *mode = qobject_cast<QComboBox *>(m_bissBinder->control(u"cbucWordMode")))
        connect(mode, &QComboBox::currentIndexChanged, this, &TfmD78::cbucWordModeChange, Qt::UniqueConnection);
    // clicked comes from the user's press only, not from setChecked, so code that fills the box
    // must call cbucWordModeChange itself, as btnBissGetClick does.
    if (auto *burned = qobject_cast<QCheckBox *>(m_bissBinder->control(u"chkucUseBurnedKey")))
        connect(burned, &QCheckBox::clicked, this, &TfmD78::cbucWordModeChange, Qt::UniqueConnection);
    cbucWordModeChange();
}

std::optional<QByteArray> TfmD78::readIsdbOut(const QString &ip, int port)
{
    return D78Query(ip, port, D78Request(kD78ReadIsdbOut), 3, kD78IsdbOutSize, kD78SideLongMs, QStringLiteral("ISDB output"));
}

// Works only on its arguments and stores into reads without touching a widget; showAvAndInterface
// takes the results over afterwards. When next returns false the second read is skipped and its
// optional stays empty.
void TfmD78::readAvAndInterface(const QString &ip, int port, GetReads &reads, const std::function<bool()> &next)
{
    reads.av = D78Query(ip, port, D78Request(kD78ReadAv), 3, kD78AvSize, kD78SideReadMs, QStringLiteral("audio and video"));
    if (next())
        reads.outputInterface =
            D78Query(ip, port, D78Request(kD78ReadInterface), 3, 1, kD78SideReadMs, QStringLiteral("output interface"));
}

void TfmD78::showAvAndInterface(const GetReads &reads)
{
    // Only stores the block. The fields are filled by showSideBlocks, which shows m_av, so that
    // call has to follow this one.
    if (reads.av) {
        m_av = *reads.av;
        m_avRead->Filled(BoundUnit());
    }
    if (reads.outputInterface) {
        // The raw byte is kept beside the two buttons because any non-zero value shows as ASI. A 5
        // selects ASI, and collectSideBlocks needs the 5 to send it back unchanged.
        m_interface = std::uint8_t((*reads.outputInterface)[0]);
        const bool asi = m_interface != 0;
        // Both buttons are set because Qt ignores unchecking the checked button of an exclusive
        // pair. For SDI it is the second call that moves the mark.
        rbASI->setChecked(asi);
        rbSDI->setChecked(!asi);
        m_interfaceRead->Filled(BoundUnit());
    }
}

// Fills reads one block after another and asks next between them. Once next returns false the
// remaining optionals stay empty, and showSideBlocks then leaves those blocks alone.
void TfmD78::readSideBlocks(const QString &ip, int port, GetReads &reads, const std::function<bool()> &next)
{
    // The requests that carry this extra byte pass 4 to D78Query where the plain ones pass 3, in
    // step with a request of two lead bytes, the command and this byte.
    const QByteArray one(1, '\x01');
    reads.siLayers = D78Query(ip, port, D78Request(kD78ReadSiLayers, one), 4, kD78SiLayerSize, kD78SideLongMs, QStringLiteral("SI layers"));
    if (!next())
        return;
    reads.output = D78Query(ip, port, D78Request(kD78ReadOutput), 3, kD78OutputSize, kD78SideReadMs, QStringLiteral("output"));
    if (!next())
        return;
    reads.periods =
        D78Query(ip, port, D78Request(kD78ReadPeriods, one), 4, kD78TablePeriodSize, kD78SideReadMs, QStringLiteral("table periods"));
    if (!next())
        return;
    reads.networkIds =
        D78Query(ip, port, D78Request(kD78ReadNetworkIds), 3, kD78NetworkIdSize, kD78SideReadMs, QStringLiteral("network IDs"));
}

void TfmD78::showSideBlocks(const GetReads &reads)
{
    // Shows the kept block, not one from reads, so a newly read ISDB-T block must be in m_isdbOut
    // before this call. Otherwise the earlier content is shown again.
    m_isdbBinder->Show(m_isdbOut);
    // Called directly because Show may leave an index as it was, and then no change signal runs
    // the handlers. The cast keeps a mode byte of 0xFF at 255 instead of -1.
    FillInterleaveLists(std::uint8_t(m_isdbOut[kD78IsdbTransModeOffset]));
    CheckSegmentTotal();
    // An empty optional skips all three steps, so the kept block, the fields and the read mark
    // stay together as they were. The same holds for the three blocks below.
    if (const auto &si = reads.siLayers) {
        m_siLayers = *si;
        m_siBinder->Show(*si);
        m_siRead->Filled(BoundUnit());
    }
    if (const auto &output = reads.output) {
        m_output = *output;
        m_outputBinder->Show(*output);
        m_outputRead->Filled(BoundUnit());
    }
    if (const auto &periods = reads.periods) {
        m_periods = *periods;
        m_periodBinder->Show(*periods);
        m_periodsRead->Filled(BoundUnit());
    }
    if (const auto &ids = reads.networkIds) {
        m_networkIds = *ids;
        m_networkIdBinder->Show(*ids);
        m_networkIdsRead->Filled(BoundUnit());
    }
    m_avBinder->Show(m_av);
}

// Gathers only the blocks whose read is marked as filled for the bound device. The others stay
// unset, and the append methods make no step for them, so values never read from this device do
// not go out.
TfmD78::SideBlocks TfmD78::collectSideBlocks() const
{
    SideBlocks blocks;
    // Each block starts as its layout says (zeros) and is checked against the block read: a value
    // past its limits that nobody edited goes back as read.
    const auto collect = [](const TBlockBinder &binder, const QByteArray &read) {
        return binder.Collect(SetStartBlock(binder.layout(), read), read);
    };
    // Unlike the blocks that go through collect, this one starts from the kept block itself, so
    // bytes without a control keep their value, as does the mode byte stored by ApplyTransMode.
    if (IsFilledForBound(m_isdbOutRead))
        blocks.isdbOut = m_isdbBinder->Collect(m_isdbOut, m_isdbOut);
    if (IsFilledForBound(m_siRead))
        blocks.siLayers = collect(*m_siBinder, m_siLayers);
    if (IsFilledForBound(m_outputRead))
        blocks.output = collect(*m_outputBinder, m_output);
    if (IsFilledForBound(m_periodsRead))
        blocks.periods = collect(*m_periodBinder, m_periods);
    if (IsFilledForBound(m_networkIdsRead))
        blocks.networkIds = collect(*m_networkIdBinder, m_networkIds);
    // Starts from the kept block too, so audio/video bytes without a control go back as they were
    // read.
    if (IsFilledForBound(m_avRead))
        blocks.av = m_avBinder->Collect(m_av, m_av);
    if (IsFilledForBound(m_interfaceRead))
        blocks.outputInterface = int(TwoStateValue(!rbSDI->isChecked(), m_interface != 0, m_interface)); // 5 stays 5
    return blocks;
}

TWriteStep TfmD78::sideStep(int command, const QByteArray &bytes, int timeoutMs, const QString &name, bool answered,
                            std::function<void()> went) const
{
    // The address and the finished request are copied into the step when it is built, so later
    // changes to the fields or the bound device do not alter what it sends.
    return {name,
            [ip = ip(), port = port(), request = D78Request(command, bytes), timeoutMs, answered] {
                // An answered step uses the call that waits for the device's reply; the other kind
                // goes through D78SendUnanswered.
                return answered ? D78Send(ip, port, request, timeoutMs) : D78SendUnanswered(ip, port, request, timeoutMs);
            },
            std::move(went)};
}

// Sends nothing itself: it only queues steps, one for each block that is not empty, in the order
// they are to be written ahead of the parameters.
void TfmD78::appendSideStepsBeforeParams(TWriteSteps &steps, const SideBlocks &blocks)
{
    // The SI layer and table period writes carry the same leading 0x01 as their reads.
    const QByteArray one(1, '\x01');
    if (!blocks.siLayers.isEmpty())
        steps.push_back(sideStep(kD78WriteSiLayers, one + blocks.siLayers, kD78SideEchoMs, QStringLiteral("SI layers"), true));
    if (!blocks.output.isEmpty())
        steps.push_back(sideStep(kD78WriteOutput, blocks.output, kD78SideReadMs,
                                 QStringLiteral("descrambling and output settings"), false));
    if (!blocks.periods.isEmpty())
        steps.push_back(sideStep(kD78WritePeriods, one + blocks.periods, kD78SideReadMs, QStringLiteral("table periods"), false));
    if (!blocks.networkIds.isEmpty())
        steps.push_back(sideStep(kD78WriteNetworkIds, blocks.networkIds, kD78SideReadMs, QStringLiteral("network ids"), false));
    // The kept block is replaced in the step's own handler, not while queuing. Until that runs,
    // m_isdbOut still holds the earlier block that the next Collect is checked against.
    if (!blocks.isdbOut.isEmpty())
        steps.push_back(sideStep(kD78WriteIsdbOut, blocks.isdbOut, kD78SideEchoMs, QStringLiteral("ISDB-T output parameters"),
                                 true, [this, block = blocks.isdbOut] { m_isdbOut = block; }));
}

void TfmD78::appendSideStepsAfterParams(TWriteSteps &steps, const SideBlocks &blocks)
{
    if (!blocks.av.isEmpty())
        steps.push_back(sideStep(kD78WriteAv, blocks.av, kD78SideReadMs, QStringLiteral("audio and video settings"), false,
                                 [this, block = blocks.av] { m_av = block; }));
    // 0 is a real value here, the one for SDI, so only a negative number means that there is
    // nothing to send.
    if (blocks.outputInterface >= 0)
        steps.push_back(sideStep(kD78WriteInterface, QByteArray(1, char(blocks.outputInterface)), kD78SideReadMs,
                                 QStringLiteral("output interface"), false));
}

// Runs on each change of the mode box and writes the choice straight into m_isdbOut, so the kept
// block can differ from what was read before anything is sent. With no item selected the byte
// becomes 0xFF.
void TfmD78::ApplyTransMode()
{
    QComboBox *mode = isdbCombo("cbchTransMode_out1");
    const int value = mode && mode->currentIndex() >= 0 ? mode->currentData().toInt() : 0xFF;
    m_isdbOut[kD78IsdbTransModeOffset] = char(value);
    FillInterleaveLists(value);
}

// Relabels the existing items instead of refilling the boxes, so the selection, the item data and
// the number of items survive a mode change. A mode without texts leaves the old labels.
void TfmD78::FillInterleaveLists(int mode)
{
    const std::vector<QString> texts = D78InterleaveTexts(mode);
    if (texts.empty())
        return;
    for (const char *name : kD78InterleaveCombos) {
        QComboBox *box = isdbCombo(name);
        if (!box)
            continue;
        // Changing the text of the selected item can make the box signal a text change, so its
        // signals are held back while the labels are rewritten.
        const QSignalBlocker quiet(box);
        for (int i = 0; i < box->count() && i < int(texts.size()); ++i)
            box->setItemText(i, texts[size_t(i)]);
    }
}

// Adds the three layer counts and colours the total and the boxes. Counts of 1, 4 and 8 give 13
// and the normal colour, while 1, 4 and 7 give 12 and turn all of them red.
void TfmD78::CheckSegmentTotal()
{
    // A count no item carries shows no item and counts as read.
    const auto readCount = [this](const char *name) {
        // The byte's place is looked up in the layout by control name. A name without a row, or an
        // offset past the block's end, counts as 0.
        for (const TFieldRow &row : m_isdbBinder->layout().rows)
            if (qstrcmp(row.control, name) == 0 && row.offset < m_isdbOut.size())
                return int(std::uint8_t(m_isdbOut[row.offset]));
        return 0;
    };
    int sum = 0;
    for (const char *name : kD78SegmentCombos) {
        QComboBox *box = isdbCombo(name);
        // With no item selected the kept byte is added instead: a stored 20 that the list lacks
        // still adds 20, so the total does not hide it.
        if (box && box->currentIndex() < 0)
            sum += readCount(name);
        else if (box && !box->currentText().isEmpty())
            sum += box->currentText().toInt();
    }
    editSegNumberTotal_out1->setText(QString::number(sum));
    const bool good = sum == kD78SegmentTotal;
    D78Paint(editSegNumberTotal_out1, good);
    // All three boxes take the same colour, since a wrong sum does not tell which layer is off.
    for (const char *name : kD78SegmentCombos) {
        if (QComboBox *box = isdbCombo(name))
            D78Paint(box, good);
    }
}

void TfmD78::btnBissGetClick()
{
    // Without a reply the fields, the kept block and the read mark stay as they were, so an
    // earlier successful Get still counts.
    const auto block = D78Query(ip(), port(), D78Request(kD78ReadBiss), 3, kD78BissSize, kD78SideReadMs, QStringLiteral("BISS"));
    if (!block)
        return;
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(block->constData());
    // Takes bytes 0 to 7 as 16 hex digits; the next line takes bytes 8 to 14 as 14 digits.
    // Anything typed and not yet sent is overwritten.
    edtucDescramblerKey->setText(BytesToHex(std::span(bytes, kD78KeyDigits / 2)));
    edtucSK->setText(BytesToHex(std::span(bytes + kD78KeyDigits / 2, kD78SessionDigits / 2)));
    m_biss = *block;
    m_bissBinder->Show(*block);
    m_bissRead->Filled(BoundUnit());
    NoteDeviceRead();
    // Show may tick the burned-key box or keep the mode's index without running the handler, so
    // the enabled states are brought in line here.
    cbucWordModeChange();
}

// The block starts from zeros (the unused bytes go as 0), its word mode and burned-key switch checked
// against the block read: it waits for a Get of the bound device.
void TfmD78::btnBissSetClick()
{
    if (!GuardConversion([this] { RequireFilled({m_bissRead}, BoundUnit(), btnBissSet, QStringLiteral("Biss")); }, this))
        return;
    // Both words are parsed before anything is built or sent, whatever the word mode, so the SK
    // text has to parse even while its field is disabled.
    const D78BissWord key = ParseD78BissWord(edtucDescramblerKey->text(), kD78KeyDigits, QStringLiteral("Descrambler Key"));
    const D78BissWord session = ParseD78BissWord(edtucSK->text(), kD78SessionDigits, QStringLiteral("SK"));
    for (const D78BissWord *word : {&key, &session}) {
        if (!word->error.isEmpty()) {
            ShowMessageBox(this, word->error, QStringLiteral("BISS"), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    }
    // Collect comes first because it builds the whole block from its start values. The words are
    // then laid over bytes 0 to 7 and 8 to 14, each replacing as many bytes as it brings, so the
    // length stays the same.
    QByteArray block = m_bissBinder->Collect(SetStartBlock(m_bissBinder->layout(), m_biss), m_biss);
    block.replace(0, key.bytes.size(), key.bytes);
    block.replace(kD78KeyDigits / 2, session.bytes.size(), session.bytes);
    if (!D78Send(ip(), port(), D78Request(kD78WriteBiss, block), kD78SideReadMs))
        report(QStringLiteral("Set: the device did not answer the BISS settings"));
    // Reads back even after an unanswered Set, so a successful read shows what the device holds
    // now, not what was typed.
    btnBissGet->click();
}

// Changes only which fields can be edited. Their contents stay and are still used by Set. With no
// mode selected, or a value other than 1 or 2, the current state is left alone.
void TfmD78::cbucWordModeChange()
{
    auto *mode = qobject_cast<QComboBox *>(m_bissBinder->control(u"cbucWordMode"));
    auto *burned = qobject_cast<QCheckBox *>(m_bissBinder->control(u"chkucUseBurnedKey"));
    if (!mode || !burned || mode->currentIndex() < 0)
        return;
    const int value = mode->currentData().toInt();
    if (value == 1) {
        burned->setEnabled(false);
        lblucSK->setEnabled(false);
        edtucSK->setEnabled(false);
    } else if (value == 2) {
        burned->setEnabled(true);
        // In mode 2 the SK field is open only while the burned key is not in use, so this has to
        // run again on every click of that box.
        lblucSK->setEnabled(!burned->isChecked());
        edtucSK->setEnabled(!burned->isChecked());
    }
}

} // namespace orvik
