/*
 * Shows the input and output program lists of a device as two trees and sends the user's
 * selections to it. fill reads a list in a job that can be cancelled and replaces a tree only when
 * the list came whole. It then marks the matching kept item as filled, which sendSelection
 * requires before it sends a program's position. Parsing ends with a click on btnRefreshInput and
 * a selection with a click on btnRefreshOut, so the trees are read from the device again and not
 * edited in place.
 */
#include "panels/sat/biss_program_page.h"

#include "panels/core/d76_program_list.h"
#include "toolbox/tables/conversion_error.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/widgets/conversion_guard.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/named_widget.h"
#include "toolbox/widgets/read_requests.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include <vector>

namespace orvik {

using namespace panels;

namespace {

// Size of the reply buffer for each exchange on this page; the buffer is zeroed first, so the
// returned count has to tell how much of it is reply.
constexpr int kBissPageReplySize = 1024;
constexpr int kBissPageSelectTimeoutMs = 1000;

QTreeWidget *bissPageTree(QWidget *parent, const char *name)
{
    auto *tree = MakeNamed<QTreeWidget>(parent, name);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return tree;
}

// The nodes in display order, child lines counted.
void bissPageWalk(QTreeWidgetItem *item, std::vector<QTreeWidgetItem *> &out)
{
    out.push_back(item);
    for (int i = 0; i < item->childCount(); ++i)
        bissPageWalk(item->child(i), out);
}

// Flattens the tree so that a row can be remembered as one number. If the first program has three
// detail lines, it is node 0, its lines are 1 to 3 and the second program is node 4.
std::vector<QTreeWidgetItem *> bissPageNodes(QTreeWidget *tree)
{
    std::vector<QTreeWidgetItem *> nodes;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        bissPageWalk(tree->topLevelItem(i), nodes);
    return nodes;
}

} // namespace

// Builds the controls and connects them, but leaves buttons and labels without captions until
// InitUI. The time-out starts at 60 seconds.
TBissProgramPage::TBissProgramPage(QWidget *parent, TAddressGetters address)
    : QWidget(parent), m_address(std::move(address))
{
    edtTimeout = MakeNamed<QLineEdit>(this, "edtTimeout");
    edtTimeout->setText(QStringLiteral("60"));
    btnParseIn = MakeNamed<QPushButton>(this, "btnParseIn");
    btnRefreshInput = MakeNamed<QPushButton>(this, "btnRefreshInput");
    btnRefreshOut = MakeNamed<QPushButton>(this, "btnRefreshOut");
    btnTo = MakeNamed<QPushButton>(this, "btnTo");
    btnUnSelect = MakeNamed<QPushButton>(this, "btnUnSelect");
    tvInputProgram = bissPageTree(this, "tvInputProgram");
    tvOut1Program = bissPageTree(this, "tvOut1Program");

    auto *top = new QHBoxLayout;
    top->addWidget(MakeNamed<QLabel>(this, "Label3"));
    top->addWidget(edtTimeout);
    top->addWidget(MakeNamed<QLabel>(this, "Label4"));
    top->addWidget(btnParseIn);
    top->addStretch();

    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(btnTo);
    middle->addWidget(btnUnSelect);
    middle->addStretch();

    auto *trees = new QGridLayout;
    trees->addWidget(btnRefreshInput, 0, 0);
    trees->addWidget(btnRefreshOut, 0, 2);
    trees->addWidget(tvInputProgram, 1, 0);
    trees->addLayout(middle, 1, 1);
    trees->addWidget(tvOut1Program, 1, 2);

    auto *page = new QVBoxLayout(this);
    page->addLayout(top);
    page->addLayout(trees);

    // Each tree has its own kept item, so reading one list says nothing about whether the other is
    // filled.
    m_inputList = new TKeptItem(this, QStringLiteral("input program list"), [this] { tvInputProgram->clear(); });
    m_outputList = new TKeptItem(this, QStringLiteral("output program list"), [this] { tvOut1Program->clear(); });
    // Parse In has the unit parse its input (a command without data); the arrows write a selection.
    DeclareControl(btnParseIn, DeviceButtonRole::Writes);
    DeclareControl(btnTo, DeviceButtonRole::Writes);
    DeclareControl(btnUnSelect, DeviceButtonRole::Writes);
    DeclareControl(btnRefreshInput, DeviceButtonRole::Reads);
    DeclareControl(btnRefreshOut, DeviceButtonRole::Reads);
    // One part of one program of either list: 'G' 0x76 <list> <index> <part>.
    DeclareReadRequests(this, {{QByteArray("\x47\x76\x31", 3), 5}, {QByteArray("\x47\x76\x32", 3), 5}});

    connect(btnParseIn, &QPushButton::clicked, this, [this] { parseInput(); });
    connect(btnRefreshInput, &QPushButton::clicked, this, [this] { refreshInput(); });
    connect(btnRefreshOut, &QPushButton::clicked, this, [this] { refreshOutput(); });
    connect(btnTo, &QPushButton::clicked, this, [this] { sendSelection(tvInputProgram, true); });
    connect(btnUnSelect, &QPushButton::clicked, this, [this] { sendSelection(tvOut1Program, false); });
}

void TBissProgramPage::InitUI()
{
    // The labels are not kept as members and are found by object name; the result is used without
    // a test, so these names must match the ones given in the constructor.
    findChild<QLabel *>(QStringLiteral("Label3"))->setText(QStringLiteral("Timeout"));
    findChild<QLabel *>(QStringLiteral("Label4"))->setText(QStringLiteral("sec"));
    btnParseIn->setText(QStringLiteral("Parse In"));
    btnRefreshInput->setText(Text(TextId::RefreshInput));
    btnRefreshOut->setText(Text(TextId::RefreshOutput));
    btnTo->setText(QStringLiteral("->"));
    btnUnSelect->setText(QStringLiteral("<-"));
}

// Throws ConversionError when the text is not an integer, so callers wrap it in GuardConversion.
// Values outside 1 to 600 seconds become one minute: 600 gives 600000 ms, while 0, -5 and 601 all
// give 60000. The product is formed in 64 bits, so a large number of seconds cannot overflow
// before the range check.
int TBissProgramPage::timeoutMs() const
{
    bool ok = false;
    const int seconds = edtTimeout->text().trimmed().toInt(&ok);
    if (!ok)
        throw ConversionError::notInteger(edtTimeout->text());
    const qint64 ms = qint64(seconds) * 1000;
    return ms <= 0 || ms > 600000 ? 60000 : int(ms);
}

void TBissProgramPage::parseInput()
{
    int timeout = 0;
    if (!GuardConversion([&] { timeout = timeoutMs(); }, this))
        return;
    // The parse may wait up to the typed time-out: a job on copies of the address and the time-out.
    // A Cancel (told by the runner) reads nothing after it.
    const TDeviceJobResult<bool> answered = RunDeviceJob<bool>(
        this, QStringLiteral("Parsing the input"), [ip = m_address.ip(), port = m_address.port(), timeout](TDeviceJobState &) {
            const QByteArray request("\x47\x76\x30", 3);
            QByteArray reply(kBissPageReplySize, '\0');
            const int got = SendRequestEx(ip, port, {reinterpret_cast<const std::uint8_t *>(request.constData()), 3},
                                          {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())},
                                          timeout);
            // The reply must repeat the three request bytes; anything shorter or different counts
            // as no answer.
            return got >= 3 && reply.startsWith(request);
        });
    // An empty result means that the job did not finish, which is different from a finished job
    // that holds false.
    if (!answered)
        return;
    if (!*answered && report)
        report(QStringLiteral("Parse In: the device did not answer"));
    // The input list is read again even when the parse got no answer; only a bad time-out or an
    // unfinished job stops before this.
    btnRefreshInput->click();
}

// Reads the list that command names and rebuilds the tree from it. With onlySelected, programs
// without the selected mark are left out of the tree but keep their place in the numbering.
void TBissProgramPage::fill(QTreeWidget *tree, TKeptItem *kept, int command, bool onlySelected)
{
    int timeout = 0;
    if (!GuardConversion([&] { timeout = timeoutMs(); }, this))
        return;
    const QString ip = m_address.ip();
    const int port = m_address.port();
    // Program after program, three parts each, each waiting for its answer: a job whose work holds
    // only the address; the list is taken once it is Done (a Cancel asks nothing more and keeps the
    // tree as it was).
    struct Read
    {
        std::vector<ModulatorProgramRecord> list;
        bool whole = false;
        bool answered = false;
    };
    const std::optional<Read> job = RunDeviceJob<Read>(
        this, QStringLiteral("Reading the program list"), [ip, port, timeout, command](TDeviceJobState &state) {
            Read read;
            int asked = 0;
            // ReadModulatorProgramList calls this for each request it makes. An empty return tells
            // it that there is no reply, either because the job was cancelled or because nothing
            // arrived.
            const auto exchange = [&](const QByteArray &request) -> std::optional<QByteArray> {
                if (state.Cancelled())
                    return std::nullopt;
                // Three requests make one progress step: requests 0 to 2 report program 0,
                // requests 3 to 5 report program 1.
                state.Step(asked++ / 3, kD76MaxPrograms);
                QByteArray reply(kBissPageReplySize, '\0');
                const int got = SendRequestEx(
                    ip, port, {reinterpret_cast<const std::uint8_t *>(request.constData()), std::size_t(request.size())},
                    {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())}, timeout);
                if (got <= 0)
                    return std::nullopt;
                // The buffer is cut to the bytes received, so the list reader does not take the
                // zero filling for data.
                reply.truncate(got);
                // Stays true once any reply has repeated its request, so it tells a device that
                // spoke but gave no whole list from one that gave no matching reply.
                read.answered = read.answered || reply.startsWith(request);
                return reply;
            };
            read.list = ReadModulatorProgramList(command, exchange, &read.whole);
            return read;
        });
    if (!job)
        return;
    const std::vector<ModulatorProgramRecord> &list = job->list;
    const bool whole = job->whole;
    const bool answered = job->answered;
    // A list cut short (a request unanswered or refused, more programs than a list holds) changes
    // nothing the tree shows, and the list counts as not read: a selection by its positions is
    // refused until a read brings it whole.
    if (!whole || !answered) {
        // The kept item is cleared only if the device gave at least one matching reply; otherwise
        // it is not touched here.
        if (answered)
            kept->Clear();
        if (report)
            report(QStringLiteral("Biss Program Select: the device did not give its whole program list; the list is unchanged"));
        return;
    }
    tree->clear();
    // The address is the copy taken before the job, so the list is tied to the unit it was read
    // from even if the address has changed since.
    kept->Filled({ip, port, {}});
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (onlySelected && !list[i].selected)
            continue;
        auto *node = new QTreeWidgetItem(tree, {ModulatorProgramTitle(list[i])});
        // The node carries its position in the full list, not its row in the tree. If only
        // programs 0, 2 and 5 are selected, the output tree has three rows that carry 0, 2 and 5,
        // and the device needs those numbers.
        node->setData(0, Qt::UserRole, int(i));
        for (const QString &line : ModulatorProgramDetails(list[i]))
            new QTreeWidgetItem(node, {line});
    }
}

void TBissProgramPage::refreshInput()
{
    int position = 0;
    // The current row is remembered as a number because fill may clear the tree, which deletes its
    // items and would leave a kept pointer dangling. With no current item the position stays 0, so
    // the first node is selected afterwards.
    const std::vector<QTreeWidgetItem *> before = bissPageNodes(tvInputProgram);
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] == tvInputProgram->currentItem())
            position = int(i);
    fill(tvInputProgram, m_inputList, kD76InputList, false);
    const std::vector<QTreeWidgetItem *> after = bissPageNodes(tvInputProgram);
    // A position past the end of the new tree selects nothing.
    if (position < int(after.size()))
        tvInputProgram->setCurrentItem(after[std::size_t(position)]);
}

void TBissProgramPage::refreshOutput()
{
    fill(tvOut1Program, m_outputList, kD76OutputList, true);
}

// Sends one program's position with 1 to select it or 0 to unselect it. The tree that is passed
// decides which kept item must be filled, since a position means something only for a list that
// was read whole.
void TBissProgramPage::sendSelection(QTreeWidget *tree, bool select)
{
    const TKeptItem *kept = tree == tvInputProgram ? m_inputList : m_outputList;
    const QPushButton *button = select ? btnTo : btnUnSelect;
    if (!GuardConversion([&] { RequireFilled({kept}, boundUnit(), button, QStringLiteral("Biss Program Select")); }, this))
        return;
    QTreeWidgetItem *node = tree->currentItem();
    // Only program rows are sent. A detail line has a parent and carries no position; its missing
    // value would read as 0 and name the first program.
    if (node && !node->parent()) {
        QByteArray request(5, '\0');
        request[0] = 'G';
        request[1] = char(0x76);
        request[2] = char(0x34);
        request[3] = char(node->data(0, Qt::UserRole).toInt());
        request[4] = char(select ? 1 : 0);
        QByteArray reply(kBissPageReplySize, '\0');
        // This exchange runs directly on the calling thread, not in a job, so it uses the fixed
        // one-second limit and not the typed time-out.
        const int got = SendRequestEx(m_address.ip(), m_address.port(),
                                      {reinterpret_cast<const std::uint8_t *>(request.constData()), 5},
                                      {reinterpret_cast<std::uint8_t *>(reply.data()), std::size_t(reply.size())},
                                      kBissPageSelectTimeoutMs);
        // Only the first three bytes are compared, so a reply need not repeat the position and the
        // select flag.
        if ((got < 3 || !reply.startsWith(request.left(3))) && report)
            report(select ? QStringLiteral("Select: the device did not answer")
                          : QStringLiteral("Unselect: the device did not answer"));
    }
    // Runs after a failed exchange too, and when no program row was current, so the output tree is
    // asked for again in each of these cases.
    btnRefreshOut->click();
}

} // namespace orvik
