/*
 * Extends a QAM card panel with a four-QAM output page, an EIT times page and a tuner page with
 * one tab per channel. For the tuner and output pages a Get keeps the whole block and records the
 * unit it came from; a Set demands that record, changes a copy of the block and sends it. The EIT
 * page leaves its exchange to a TBlockBinding. RefreshActiveTab polls signal, lock and output
 * status off the GUI thread and leaves the kept blocks alone. The tuner frames exist only after
 * SetupPage, so code that may run earlier checks for them.
 */
#include "panels/d4a/d4a_card_page.h"

#include "editors/core/frames_out4qam.h"
#include "editors/frames/d88_tuner_frames.h"
#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/frames/four_output_qam_frame.h"
#include "editors/frames/tuner_input_frames.h"
#include "panels/core/d4a_blocks.h"
#include "panels/core/qam_tuner_blocks.h"
#include "panels/qam/qam_card_profiles.h"
#include "panels/qam/qam_output_page.h"
#include "toolbox/settings/outside_libraries.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/block_exchange.h"
#include "toolbox/transport/device_identity.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/block_binder.h"
#include "toolbox/widgets/block_binding.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/poll_off_gui_thread.h"
#include "toolbox/widgets/yes_no_shape.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <optional>

namespace orvik {

namespace {

// Second byte of the 0x47 commands sent here, and also the key that selects the card profile in
// the constructor.
constexpr std::uint8_t kD4AType = 0x4A;
// Shared by the output page's Get and its status poll, as both go through d4aReadOut4Qam.
constexpr int kD4AOut4QamTimeoutMs = 1000;
constexpr int kD4ATunerTimeoutMs = 500;
// Two groups in one reply: input locks from byte 0 and TS locks from byte 16. kLockLamps must
// therefore not exceed 16.
constexpr int kD4ALockBytes = 32;

// One tick's tuner reads: the block for the signal bytes (only a reply longer than the block counts)
// and the lock bytes (only a reply longer than them).
struct TD4ATunerTick
{
    // Used for strength and quality alone; it does not replace m_tunerKept.
    std::optional<QByteArray> block;
    std::optional<QByteArray> locks;
};

// 'G' 0x4A command; the bytes after the 3-byte head when the reply is longer than `count` bytes.
std::optional<QByteArray> d4aQueryAfterHead(const QString &ip, int port, std::uint8_t command, int count)
{
    // The buffer must stay larger than any count passed in, or no reply could ever be longer than
    // count.
    QByteArray reply(1224, '\0');
    const int got = QueryCmd3(ip, port, 0x47, kD4AType, command,
                              MutableBytes(reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())));
    // The reply must be strictly longer: with a count of 32, a result of 32 is refused and 33 is
    // accepted. A negative result ends here too.
    if (got <= count)
        return std::nullopt;
    return reply.left(count);
}

QPushButton *d4aButton(QWidget *parent, const char *name, const QString &text)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    return button;
}

// Builds the three-byte head for the block reads and writes: d4aHeader(0x53) gives the bytes 47 4A
// 53.
QByteArray d4aHeader(std::uint8_t command)
{
    return QByteArray{"\x47", 1} + char(kD4AType) + char(command);
}

// The four-QAM block read: only an echoed reply that carries the whole block counts.
std::optional<QByteArray> d4aReadOut4Qam(const QString &ip, int port)
{
    return ReadWholeBlock(ip, port, d4aHeader(0x53), int(frames::kD4AStatusBlockSize), kD4AOut4QamTimeoutMs);
}

} // namespace

TfmD4AParam::TfmD4AParam(QWidget *parent) : TQamCardPage(parent, QamCardPanelProfile(kD4AType).card)
{
    setObjectName(QStringLiteral("fmD4AParam"));
    tabOut2 = new QWidget(PageControl1);
    tabOut2->setObjectName(QStringLiteral("tabOut2"));
    // Goes directly behind tabCh and so shifts the index of the tabs after it. Tabs are therefore
    // found through their widget and not through a fixed number.
    PageControl1->insertTab(PageControl1->indexOf(tabCh) + 1, tabOut2, QStringLiteral("OUT"));
    auto *layout = new QVBoxLayout(tabOut2);
    fmOut4Qam1 = new TfmOut4Qam(tabOut2);
    fmOut4Qam1->setObjectName(QStringLiteral("fmOut4Qam1"));
    layout->addWidget(fmOut4Qam1, 1);
    auto *buttons = new QHBoxLayout;
    btnOut4QamGet = d4aButton(tabOut2, "btnOut4QamGet", QStringLiteral("Get"));
    btnOut4QamSet = d4aButton(tabOut2, "btnOut4QamSet", QStringLiteral("Set"));
    btnPsi2Edit = d4aButton(tabOut2, "btnPsi2Edit", QStringLiteral("PSI/SI Editor"));
    buttons->addStretch();
    buttons->addWidget(btnOut4QamGet);
    buttons->addWidget(btnOut4QamSet);
    buttons->addWidget(btnPsi2Edit);
    layout->addLayout(buttons);
    connect(btnOut4QamGet, &QPushButton::clicked, this, &TfmD4AParam::btnOut4QamGetClick);
    connect(btnOut4QamSet, &QPushButton::clicked, this, &TfmD4AParam::btnOut4QamSetClick);
    // Forwards to the base page's button, so both buttons share one handler and a disabled
    // original also silences this one.
    connect(btnPsi2Edit, &QPushButton::clicked, this, [this] { btnPsiEdit->click(); });
    buildEitTab();
    buildTunerTab();
    // Connected once the new pages stand, because d4aTabShown compares against them and clicks
    // their buttons.
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfmD4AParam::d4aTabShown);
    // The tuner and four-QAM blocks and the roll-off belong to the unit they were read from.
    new TKeptState(this, [this] { forgetBlocks(); });
    m_tunerRead = new TKeptItem(this, QStringLiteral("tuner block"));
    m_out4QamRead = new TKeptItem(this, QStringLiteral("output block"));
    // The roll-off has a record of its own because it comes from a separate query, which can
    // succeed or fail independently of the block.
    m_rollOffRead = new TKeptItem(this, QStringLiteral("roll-off factor"), [this] { m_rollOff = 0; });
    // The EIT pair is missing from these declarations because buildEitTab hands it to the binding
    // through OwnButtons.
    DeclareControl(btnOut4QamGet, DeviceButtonRole::Reads);
    DeclareControl(btnOut4QamSet, DeviceButtonRole::Writes);
    DeclareControl(btnGetTuner, DeviceButtonRole::Reads);
    DeclareControl(btnSetTuner, DeviceButtonRole::Writes);
}

// A getter that is not set yet gives an empty address or port -1 instead of being called, so this
// also works before the page has its address.
TUnitPart TfmD4AParam::boundUnit() const
{
    return {address().ip ? address().ip() : QString(), address().port ? address().port() : -1, {}};
}

void TfmD4AParam::forgetBlocks()
{
    m_tunerKept.clear();
    m_out4QamKept.clear();
    // Can run before SetupPage; showTuners then finds no frames and shows nothing.
    showTuners(QByteArray(panels::kTunerBlock8.size, '\0'));
    const QByteArray zeros(frames::kD4AStatusBlockSize, '\0');
    // The roll-off now selected is passed back in, so the list keeps its row while the other
    // fields go to zero. m_rollOff itself is reset by its own kept item.
    if (const std::optional<frames::TOut4QamParams> params = frames::TOut4QamParams::decode(QByteArrayView(zeros)))
        fmOut4Qam1->SetParams(*params, std::uint8_t(SelectedObject(fmOut4Qam1->cbsrrc, frames::kNoByteChoice)));
}

// For each channel the same block supplies both the tuner kind, which decides the input frame to
// show, and the values to put in it.
void TfmD4AParam::showTuners(const QByteArray &block)
{
    for (int ch = 0; ch < kTunerChannels; ++ch) {
        const TunerFrames &set = tuners[std::size_t(ch)];
        if (!set.dvbc)
            continue; // made with the page's set-up
        ShowTunerInputFrame(panels::TunerKindOf(block, panels::kTunerBlock8, ch), set.dvbt, set.dvbc, set.dvbs,
                            set.asi, panels::TunerInputOf(block, ch));
    }
}

void TfmD4AParam::buildEitTab()
{
    TabEitTime = new QWidget(PageControl1);
    TabEitTime->setObjectName(QStringLiteral("TabEitTime"));
    PageControl1->addTab(TabEitTime, QStringLiteral("Eit Time"));
    auto *outer = new QVBoxLayout(TabEitTime);
    auto *grid = new QGridLayout;
    outer->addLayout(grid);
    TAddressGetters getters{[this] { return address().ip ? address().ip() : QString(); },
                            [this] { return address().port ? address().port() : -1; }};
    // Card 1 only stands in until SetupPage sets the requests for the real card. The getters are
    // called at each use, so the binding follows a later change of address.
    m_eit = new TBlockBinding(TabEitTime, panels::kD4AEitTimesLayout, panels::D4AEitTimesRequests(1), getters);
    // LayOut and Bind come before the loop, which reaches the controls by their row in the layout.
    m_eit->binder().LayOut(grid);
    m_eit->binder().Bind();
    for (int row = 0; row < 3; ++row) {
        // Shows 60 seconds until a read brings the unit's own times. The cast gives null for a
        // control that is no line edit, and that row is then left alone.
        if (auto *edit = qobject_cast<QLineEdit *>(m_eit->binder().control(row)))
            edit->setText(QStringLiteral("60"));
        auto *unit = new QLabel(QStringLiteral("Second"), TabEitTime);
        unit->setObjectName(QStringLiteral("lblEitSecond%1").arg(row + 1));
        grid->addWidget(unit, row, 2);
    }
    auto *buttons = new QHBoxLayout;
    btnEitTimeGet = d4aButton(TabEitTime, "btnEitTimeGet", QStringLiteral("Get"));
    btnEitTimeSet = d4aButton(TabEitTime, "btnEitTimeSet", QStringLiteral("Set"));
    buttons->addWidget(btnEitTimeGet);
    buttons->addWidget(btnEitTimeSet);
    buttons->addStretch();
    outer->addLayout(buttons);
    outer->addStretch();
    // From here the binding handles both clicks, which is why no connect is made for them.
    m_eit->OwnButtons(btnEitTimeGet, btnEitTimeSet);
}

void TfmD4AParam::buildTunerTab()
{
    tabTuner = new QWidget(PageControl1);
    tabTuner->setObjectName(QStringLiteral("tabTuner"));
    PageControl1->addTab(tabTuner, QStringLiteral("Tuner"));
    auto *row = new QHBoxLayout(tabTuner);
    pgcTuner = new QTabWidget(tabTuner);
    pgcTuner->setObjectName(QStringLiteral("pgcTuner"));
    // The tabs are counted from 1 in names and captions but from 0 as widgets: Channel 1 is
    // widget(0) and element 0 of tuners. They stay empty until makeTunerFrames fills them.
    for (int ch = 1; ch <= kTunerChannels; ++ch) {
        auto *tab = new QWidget(pgcTuner);
        tab->setObjectName(QStringLiteral("tabChannel%1").arg(ch));
        pgcTuner->addTab(tab, QStringLiteral("Channel %1").arg(ch));
    }
    row->addWidget(pgcTuner, 1);
    auto *side = new QVBoxLayout;
    auto *Panel1 = new QWidget(tabTuner);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *buttons = new QHBoxLayout(Panel1);
    btnGetTuner = d4aButton(Panel1, "btnGetTuner", QStringLiteral("Get"));
    btnSetTuner = d4aButton(Panel1, "btnSetTuner", QStringLiteral("Set"));
    buttons->addWidget(btnGetTuner);
    buttons->addWidget(btnSetTuner);
    side->addWidget(Panel1);
    // Panel2: the lock lamps, one row per channel: input lock, TS lock.
    auto *Panel2 = new QWidget(tabTuner);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto *lamps = new QGridLayout(Panel2);
    // One letter per line makes the heading stand upright, so the lamp column can stay narrow.
    auto *Label4 = new QLabel(QStringLiteral("I\nN\nP\nU\nT"), Panel2);
    Label4->setObjectName(QStringLiteral("Label4"));
    auto *Label5 = new QLabel(QStringLiteral("T\nS"), Panel2);
    Label5->setObjectName(QStringLiteral("Label5"));
    lamps->addWidget(Label4, 0, 0, Qt::AlignBottom);
    lamps->addWidget(Label5, 0, 1, Qt::AlignBottom);
    // Row 0 holds the two headings, so lamp k sits in row k + 1: k = 0 is shaInput_lock1 in row 1.
    for (int k = 0; k < kLockLamps; ++k) {
        shaInput_lock[std::size_t(k)] = new TYesNoShape(Panel2);
        shaInput_lock[std::size_t(k)]->setObjectName(QStringLiteral("shaInput_lock%1").arg(k + 1));
        shaTs_lock[std::size_t(k)] = new TYesNoShape(Panel2);
        shaTs_lock[std::size_t(k)]->setObjectName(QStringLiteral("shaTs_lock%1").arg(k + 1));
        for (TYesNoShape *lamp : {shaInput_lock[std::size_t(k)], shaTs_lock[std::size_t(k)]})
            lamp->setFixedSize(16, 16);
        lamps->addWidget(shaInput_lock[std::size_t(k)], k + 1, 0);
        lamps->addWidget(shaTs_lock[std::size_t(k)], k + 1, 1);
    }
    side->addWidget(Panel2);
    side->addStretch();
    row->addLayout(side);
    connect(btnGetTuner, &QPushButton::clicked, this, &TfmD4AParam::btnGetTunerClick);
    connect(btnSetTuner, &QPushButton::clicked, this, &TfmD4AParam::btnSetTunerClick);
}

// Fills tab ch with the input frames of channel ch, the same index that addresses the channel in
// the tuner block. Needs the tabs made by buildTunerTab.
void TfmD4AParam::makeTunerFrames()
{
    pgcTuner->setCurrentIndex(0);
    for (int ch = 0; ch < kTunerChannels; ++ch)
        tuners[std::size_t(ch)] = TTunerInputFrames::Make(pgcTuner->widget(ch));
}

// Reads directly in the click, with a timeout of 500 ms, while the output page's Get runs as a
// job.
void TfmD4AParam::btnGetTunerClick()
{
    if (!address().isSet())
        return;
    // Only an echoed reply with the whole block replaces the stored block; otherwise the frames
    // keep what they show.
    const std::optional<QByteArray> block =
        ReadWholeBlock(address().ip(), address().port(), d4aHeader(0x25), panels::kTunerBlock8.size, kD4ATunerTimeoutMs);
    if (!block)
        return;
    // The block is stored and its unit recorded before it is shown, so a Set finds both in place.
    m_tunerKept = *block;
    m_tunerRead->Filled(boundUnit());
    NoteDeviceRead(this);
    showTuners(*block);
}

void TfmD4AParam::btnSetTunerClick()
{
    if (!address().isSet())
        return;
    // Works on a copy: if a later channel fails to convert, the channels already written into it
    // are dropped and m_tunerKept is unchanged.
    QByteArray block = m_tunerKept;
    // The block read from this unit, every channel converted, before anything is sent.
    const bool read = GuardConversion(
        [&] {
            // Has to come before the loop, which reads the block at each channel's place; before
            // the first Get the copy is empty.
            RequireFilled({m_tunerRead}, boundUnit(), btnSetTuner, QStringLiteral("Tuner"));
            for (int ch = 0; ch < kTunerChannels; ++ch) {
                const TunerFrames &set = tuners[std::size_t(ch)];
                // Starts from the values in the block, so a setting that the channel's input frame
                // does not fill in keeps what was read.
                TTunerInputParams params = panels::TunerInputOf(block, ch);
                // The tuner kind comes from the block and not from the screen, so the frame read
                // here is the one showTuners chose for that kind.
                ReadTunerInputFrame(panels::TunerKindOf(block, panels::kTunerBlock8, ch), set.dvbt, set.dvbc,
                                    set.dvbs, set.asi, params);
                panels::PutTunerInput(block, ch, params);
            }
        },
        this);
    if (!read)
        return;
    // The block is the unit's only once it echoed it.
    if (SendCmd3(address().ip(), address().port(), 0x47, kD4AType, 0x26,
                 ConstBytes(reinterpret_cast<const std::uint8_t *>(block.constData()), std::size_t(block.size())))
        >= 0)
        m_tunerKept = block;
}

// Calls the getters without testing them, so the caller must have checked address().isSet() first,
// as RefreshActiveTab does.
void TfmD4AParam::refreshTuners()
{
    const QString ip = address().ip();
    const int port = address().port();
    PollOffGuiThread<TD4ATunerTick>(
        this, m_tunerBusy,
        [ip, port] {
            // Both queries run one after the other on the worker, with copies of the address. Each
            // can fail alone, so the lamps may change in a tick that brings no signal values, and
            // the other way round.
            TD4ATunerTick tick;
            tick.block = d4aQueryAfterHead(ip, port, 0x25, panels::kTunerBlock8.size);
            tick.locks = d4aQueryAfterHead(ip, port, 0x27, kD4ALockBytes);
            return tick;
        },
        [this](const TD4ATunerTick &tick) {
            // Only the signal displays are updated from this block; settings the operator is still
            // editing are not overwritten by the poll.
            if (tick.block)
                for (int ch = 0; ch < kTunerChannels; ++ch) {
                    const std::uint8_t strength = panels::TunerStrengthOf(*tick.block, panels::kTunerBlock8, ch);
                    const std::uint8_t quality = panels::TunerQualityOf(*tick.block, panels::kTunerBlock8, ch);
                    const TunerFrames &set = tuners[std::size_t(ch)];
                    if (!set.dvbc)
                        continue;
                    // All three get the values whichever of them the channel is showing, so no
                    // test of the tuner kind is needed.
                    set.dvbt->ShowSignal(strength, quality);
                    set.dvbc->ShowSignal(strength, quality);
                    set.dvbs->ShowSignal(strength, quality);
                }
            if (tick.locks)
                for (int k = 0; k < kLockLamps; ++k) {
                    // Any non-zero byte means locked. Lamp row k uses bytes k and 16 + k, so k = 2
                    // reads bytes 2 and 18. Without a reply the lamps keep their colours.
                    shaInput_lock[std::size_t(k)]->setLamp(tick.locks->at(k) != 0 ? LampColour::Green : LampColour::Red);
                    shaTs_lock[std::size_t(k)]->setLamp(tick.locks->at(16 + k) != 0 ? LampColour::Green
                                                                                     : LampColour::Red);
                }
        });
}

// The base set-up runs first. The output frame gets its address getters before InitUI, and the EIT
// requests are replaced by those for this card's number.
void TfmD4AParam::SetupPage()
{
    TQamCardPage::SetupPage();
    fmOut4Qam1->SetAddressGetters(address());
    fmOut4Qam1->InitUI();
    makeTunerFrames();
    m_eit->setRequests(panels::D4AEitTimesRequests(card()));
    setCaptions();
}

void TfmD4AParam::setCaptions()
{
    // Looks the tab up at each call, so the captions stay right wherever a tab was inserted.
    auto caption = [this](QWidget *tab, const QString &text) {
        PageControl1->setTabText(PageControl1->indexOf(tab), text);
    };
    caption(tabIp, Text(TextId::In).trimmed());
    caption(tabMul, Text(TextId::Multiplexing).trimmed() + QStringLiteral(" / ") + Text(TextId::Scrambler).trimmed());
    caption(tabCh, Text(TextId::Out).trimmed());
    caption(tabOut2, Text(TextId::Out).trimmed());
    caption(tabMonitor, Text(TextId::Monitor).trimmed());
    caption(tabParams, Text(TextId::System).trimmed());
    caption(TabEitTime, QStringLiteral("Eit Time"));
    caption(tabTuner, Text(TextId::Tuner).trimmed());
    for (QPushButton *b : {btnGetXX, btnGet, btnOut4QamGet, btnEitTimeGet, btnGetTuner})
        b->setText(Text(TextId::Get).trimmed());
    for (QPushButton *b : {btnSetXX, btnSet, btnOut4QamSet, btnEitTimeSet, btnSetTuner})
        b->setText(Text(TextId::Set).trimmed());
    btnPsiEdit->setText(Text(TextId::PsiSiEditor).trimmed());
    btnPsi2Edit->setText(Text(TextId::PsiSiEditor).trimmed());
    // The base page's group boxes and labels are found by object name; one that is not there is
    // skipped.
    if (auto *group = tabParams->findChild<QGroupBox *>(QStringLiteral("GroupBox1")))
        group->setTitle(Text(TextId::IpOutput).trimmed());
    if (auto *group = tabParams->findChild<QGroupBox *>(QStringLiteral("GroupBox2")))
        group->setTitle(Text(TextId::ServiceAddress).trimmed());
    if (auto *label = tabParams->findChild<QLabel *>(QStringLiteral("lblIpXX")))
        label->setText(Text(TextId::Gateway).trimmed());
    if (auto *label = tabParams->findChild<QLabel *>(QStringLiteral("lblMask")))
        label->setText(Text(TextId::Mask).trimmed());
}

void TfmD4AParam::d4aTabShown(int index)
{
    QWidget *tab = PageControl1->widget(index);
    // Brought to the front by the variant: the activation asked for the block already.
    if (tab == tabOut2 && layoutFront() && m_out4QamAsked && m_out4QamAsked == ShownUnitOf(this))
        return;
    // Uses click() so that a disabled button starts no read. The tuner page is not read here;
    // showing it leaves its block as it was.
    if (tab == tabOut2 && online())
        btnOut4QamGet->click();
    else if (tab == TabEitTime && online())
        btnEitTimeGet->click();
}

void TfmD4AParam::btnOut4QamGetClick()
{
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    // Noted when the question is asked and not when it is answered, so d4aTabShown can tell that
    // this unit was already asked even if the read fails.
    m_out4QamAsked = ShownUnitOf(this);
    // The block, then the roll-off byte whether the block came or not: a job on copies of the
    // address, whose reads are taken only once it is Done for this unit.
    struct Reads
    {
        std::optional<QByteArray> block;
        std::optional<std::uint8_t> rollOff;
    };
    const TDeviceJobResult<Reads> job =
        RunDeviceJob<Reads>(this, QStringLiteral("Reading the output parameters"), [ip, port](TDeviceJobState &state) {
            Reads got;
            state.Step(0, 2);
            got.block = d4aReadOut4Qam(ip, port);
            // Cancel takes effect between the two reads: the roll-off is then not asked for and
            // stays empty.
            if (state.Cancelled())
                return got;
            state.Step(1, 2);
            std::uint8_t value = 0;
            // Stored only when the query succeeds, so a roll-off of 0 read from the unit differs
            // from none read at all.
            if (QueryCmd3Byte(ip, port, 0x47, kD4AType, 0x80, value))
                got.rollOff = value;
            return got;
        });
    // A job without a result changes nothing: the kept values, their records and the controls all
    // stay.
    if (!job)
        return;
    const std::optional<QByteArray> &block = job->block;
    std::uint8_t rollOff = job->rollOff.value_or(0);
    const bool rollOffCame = job->rollOff.has_value();
    // Comes before the test of the block, so a roll-off that arrived is kept even when the block
    // did not. A Set needs both records.
    if (rollOffCame) {
        m_rollOff = rollOff;
        m_rollOffRead->Filled({ip, port, {}});
    }
    if (!block)
        return;
    m_out4QamKept = *block;
    m_out4QamRead->Filled({ip, port, {}});
    NoteDeviceRead(this);
    const std::optional<frames::TOut4QamParams> params = frames::TOut4QamParams::decode(QByteArrayView(*block));
    if (!params)
        return;
    // The selected row supplies the value; if the list shows no row, m_rollOff is used instead.
    if (!rollOffCame) // keep the roll-off shown
        rollOff = std::uint8_t(SelectedObject(fmOut4Qam1->cbsrrc, m_rollOff));
    fmOut4Qam1->SetParams(*params, rollOff);
}

void TfmD4AParam::btnOut4QamSetClick()
{
    if (!address().isSet())
        return;
    // The block and the roll-off read from this unit, every field converted, before the first
    // datagram; a bad number sends nothing.
    if (!GuardConversion(
            [&] {
                RequireFilled({m_out4QamRead, m_rollOffRead}, boundUnit(), btnOut4QamSet, QStringLiteral("OUT"));
            },
            this))
        return;
    // Decoding the kept block gives GetParams a starting point, so values it does not take from
    // the controls stay as read.
    std::optional<frames::TOut4QamParams> params = frames::TOut4QamParams::decode(QByteArrayView(m_out4QamKept));
    // A roll-off list showing no row gives back the roll-off read.
    std::uint8_t rollOff = m_rollOff;
    // Both the decode and the conversion must succeed; until here only local copies have changed.
    if (!params || !GuardConversion([&] { fmOut4Qam1->GetParams(*params, rollOff); }, this))
        return;
    QByteArray block = m_out4QamKept;
    const QByteArray head = params->encode();
    // Replaces just as many bytes as encode() returns, so the block keeps its length and the bytes
    // behind them go back as they were read.
    block.replace(0, head.size(), head);
    const QString ip = address().ip();
    const int port = address().port();
    const QByteArray header = d4aHeader(0x54);
    // The roll-off, then the block once the roll-off was echoed, each waiting for its echo: a job with
    // the progress form and Cancel. The block is kept as the unit's once it went, and only a write that
    // went whole is read back.
    const bool whole = RunWritesInTurnJobAndTell(
        this, QStringLiteral("Writing the output parameters"),
        {ip, port, QString(), QStringLiteral("part of the output parameters")},
        {{QStringLiteral("roll-off"), [ip, port, rollOff] { return SendCmd3Byte(ip, port, 0x47, kD4AType, 0x81, rollOff) >= 0; }},
         {QStringLiteral("output parameters"),
          [ip, port, header, block] { return WriteWholeBlock(ip, port, header, block, 3000); },
          [this, block] { m_out4QamKept = block; }}},
        QStringLiteral("OUT"));
    // The full Get shows what the unit now reports. It also brings m_rollOff up to date, which the
    // write steps above leave alone.
    if (whole)
        btnOut4QamGet->click();
}

void TfmD4AParam::RefreshActiveTab()
{
    TQamCardPage::RefreshActiveTab();
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    // Asked again on each refresh until the frame has a variant stored, so a failed first read is
    // made up for later.
    if (!fmOut4Qam1->storedVariant())
        readOut4QamVariant();
    // The output status is polled only while its page is in front and visible.
    if (PageControl1->currentWidget() == tabOut2 && PageControl1->isTabVisible(PageControl1->indexOf(tabOut2)))
        PollOffGuiThread<std::optional<QByteArray>>(
            this, m_out4QamBusy, [ip, port] { return d4aReadOut4Qam(ip, port); },
            [this](const std::optional<QByteArray> &block) {
                // The polled block is not put into m_out4QamKept, so a Set still builds on the
                // block from the last Get.
                if (block)
                    fmOut4Qam1->ShowOutputStatus(QByteArrayView(*block));
            });
    // Tuner signals and lock lamps, whatever tab is shown.
    refreshTuners();
}

void TfmD4AParam::ResetOutputVariants(bool online)
{
    TQamCardPage::ResetOutputVariants(online);
    // The old variant is dropped before a new one is asked for. If the unit is offline the frame
    // stays without one, and RefreshActiveTab asks once it runs with an address set.
    fmOut4Qam1->ForgetVariant();
    if (online)
        readOut4QamVariant();
}

void TfmD4AParam::readOut4QamVariant()
{
    if (!address().isSet())
        return;
    const QString ip = address().ip();
    const int port = address().port();
    // Only a whole status record changes the frame's lists.
    PollOffGuiThread<std::optional<std::uint16_t>>(
        this, m_variantBusy,
        [ip, port]() -> std::optional<std::uint16_t> {
            TDevStatusReply record;
            int bytes = 0;
            // A query that succeeds but brings fewer than kSize bytes counts as no answer, because
            // the variant word might then not have been filled in.
            if (!QueryDeviceStatus(ip, port, record, &bytes) || bytes < TDevStatusReply::kSize)
                return std::nullopt;
            return record.hardwareVariant;
        },
        [this](const std::optional<std::uint16_t> &word) {
            // Without a word the lists stay as they are.
            if (word)
                fmOut4Qam1->ApplyVariantWord(*word);
        });
}

} // namespace orvik
