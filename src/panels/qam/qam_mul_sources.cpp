// The input rows of the 0x86 multiplex page: each row is bound on the device to one of 14 source
// channels, chosen in a box that floats over the row's caption.

#include "panels/qam/qam_mul_page.h"

#include "editors/programs/program_tree.h"
#include "toolbox/dialogs/channel_tree_helpers.h"
#include "toolbox/texts/device_text.h"
#include "toolbox/texts/language.h"
#include "toolbox/texts/text_id.h"
#include "toolbox/transport/exchange.h"
#include "toolbox/transport/exchange_report.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/last_picked.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTreeWidget>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvik {

namespace {

constexpr int kQamMulSourceTimeoutMs = 3000;
constexpr int kQamMulSourceParseTimeoutMs = 10000;
constexpr int kQamMulNoSource = 15;   // what "no source" is sent as
constexpr int kQamMulLastSource = 14; // CH14; anything above means no source

int qamMulSourceAbsoluteIndex(QTreeWidget *tree, QTreeWidgetItem *wanted)
{
    int position = 0;
    int found = -1;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        for (int i = 0; i < node->childCount() && found < 0; ++i) {
            if (node->child(i) == wanted)
                found = position;
            ++position;
            walk(node->child(i));
        }
    };
    if (wanted)
        walk(tree->invisibleRootItem());
    return found;
}

QTreeWidgetItem *qamMulSourceNodeAt(QTreeWidget *tree, int index)
{
    int position = 0;
    QTreeWidgetItem *found = nullptr;
    std::function<void(QTreeWidgetItem *)> walk = [&](QTreeWidgetItem *node) {
        for (int i = 0; i < node->childCount() && !found; ++i) {
            if (position++ == index)
                found = node->child(i);
            else
                walk(node->child(i));
        }
    };
    walk(tree->invisibleRootItem());
    return found;
}

QString qamMulSourceCaption(const TMuxPrgRecord &record)
{
    return QString::asprintf(TextUtf8(TextId::ProgramFmt), int(record.programNumber),
                             DecodeDeviceText(record.programNameText()).toUtf8().constData());
}

} // namespace

void TfmQamMul::buildSourceBoxes()
{
    for (int row = 0; row < int(cbChSel.size()); ++row) {
        auto *box = new QComboBox(TreeView1);
        box->setObjectName(QStringLiteral("cbChSel0%1").arg(row + 1));
        box->resize(73, 21);
        AddStringObject(box, QStringLiteral("NO"), 0);
        for (int ch = 1; ch <= kQamMulLastSource; ++ch)
            AddStringObject(box, QStringLiteral("CH%1").arg(ch, 2, 10, QLatin1Char('0')), ch);
        box->setCurrentIndex(0);
        // A choice of the operator: the click's work, then the row reload. Setting the box from
        // code runs neither.
        connect(box, &QComboBox::activated, this, [this, row] {
            cbChSelClick(row);
            cbChSelChange(row);
        });
        cbChSel[size_t(row)] = box;
    }
    Button1 = new QPushButton(QStringLiteral("Bind Source CH"), tabMul);
    Button1->setObjectName(QStringLiteral("Button1"));
    btnRefreashInput->parentWidget()->layout()->addWidget(Button1);
    connect(Button1, &QPushButton::clicked, this, &TfmQamMul::Button1Click);
    // "Parse" works on the source box the operator picked in last (none once the tree was picked
    // after it), wherever the click puts the focus; it leaves the focus where it is.
    m_pickedSource = new TLastPicked(this, {cbChSel[0], cbChSel[1], cbChSel[2], TreeView1});
    new TKeptState(m_pickedSource, [this] { m_pickedSource->Forget(); });
    btnParse->setFocusPolicy(Qt::NoFocus);
    connect(TreeView1->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfmQamMul::TreeView1CustomDraw);
    connect(TreeView1, &QTreeWidget::itemExpanded, this, &TfmQamMul::TreeView1CustomDraw);
    connect(TreeView1, &QTreeWidget::itemCollapsed, this, &TfmQamMul::TreeView1CustomDraw);
}

void TfmQamMul::TreeView1CustomDraw()
{
    QWidget *viewport = TreeView1->viewport();
    for (int row = 0; row < int(cbChSel.size()); ++row) {
        QComboBox *box = cbChSel[size_t(row)];
        QTreeWidgetItem *node = TreeView1->topLevelItem(row);
        if (!box || !node)
            continue;
        const QRect rect = TreeView1->visualItemRect(node);
        const bool inView = !rect.isNull() && rect.top() >= 0 && rect.top() + box->height() < viewport->height();
        box->setVisible(inView);
        box->move(viewport->geometry().topLeft() + rect.topLeft());
    }
}

// The source a box shows: its item's, or for a box showing no row the source read for it.
int TfmQamMul::boxValue(int row) const
{
    return int(SelectedObject(cbChSel[size_t(row)], m_bindingRead[size_t(row)]));
}

int TfmQamMul::InputRowOf(const QTreeWidgetItem *node) const
{
    const QTreeWidgetItem *parent = node ? node->parent() : nullptr;
    const int row = parent ? TreeView1->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(parent)) : -1;
    return row >= 0 && row < 3 ? row + 1 : 0;
}

std::optional<std::array<int, 3>> TfmQamMul::QuerySourceBinding()
{
    const std::uint8_t request[] = {0x47, m_profile.exchange.type, panels::kMuxBindingGet, std::uint8_t(m_card),
                                    std::uint8_t(m_outCh)};
    std::array<std::uint8_t, 3> reply{};
    if (!QueryPayloadEcho(ip(), port(), request, reply, kQamMulSourceTimeoutMs))
        return std::nullopt;
    return std::array<int, 3>{reply[0], reply[1], reply[2]};
}

void TfmQamMul::BindSources(const std::array<int, 3> &sources)
{
    const std::uint8_t request[] = {0x47,
                                    m_profile.exchange.type,
                                    panels::kMuxBindingSet,
                                    std::uint8_t(m_card),
                                    std::uint8_t(m_outCh),
                                    std::uint8_t(sources[0]),
                                    std::uint8_t(sources[1]),
                                    std::uint8_t(sources[2])};
    std::uint8_t reply = 0;
    QueryPayloadEcho(ip(), port(), request, MutableBytes(&reply, 1), kQamMulSourceTimeoutMs);
}

bool TfmQamMul::ParseSource(int source)
{
    return panels::MuxParseInput(m_profile.exchange, ip(), port(), m_card, source, kQamMulSourceParseTimeoutMs);
}

// Reloads the programs of one row from the source its box shows.
void TfmQamMul::cbChSelChange(int row)
{
    reloadSourceRows({row});
}

bool TfmQamMul::reloadSourceRows(const std::vector<int> &rows)
{
    // The source each row's box shows; a source above the last channel (read, shown as no row) is
    // no source: its row is emptied without a read.
    std::vector<std::pair<int, int>> sources; // row, source
    for (const int row : rows)
        if (TreeView1->topLevelItem(row))
            sources.emplace_back(row, boxValue(row));
    // Row after row, the count and then each program's record and selection, every read waiting for
    // its answer: a job with a step a row, whose work holds only copies. The rows are reloaded on
    // this thread once the job is Done (a Cancel, told by the runner, keeps what they show).
    using Reads = std::vector<std::vector<TSourceProgram>>;
    const TDeviceJobResult<Reads> job = RunDeviceJob<Reads>(
        this, QStringLiteral("Reading the source programs"),
        [x = m_profile.exchange, ip = ip(), port = port(), card = m_card, outCh = m_outCh, sources](TDeviceJobState &state) {
            Reads got;
            for (std::size_t k = 0; k < sources.size() && !state.Cancelled(); ++k) {
                state.Step(int(k), int(sources.size()));
                const auto [row, source] = sources[k];
                std::vector<TSourceProgram> programs;
                if (source > 0 && source <= kQamMulLastSource) {
                    const int count = panels::MuxGetInPrgCount(x, ip, port, card, source);
                    // The input row the device knows the row's programs by.
                    const int inputRow = row >= 0 && row < 3 ? row + 1 : 0;
                    for (int i = 0; i < count; ++i) {
                        TSourceProgram program;
                        panels::MuxGetInPrgRecord(x, ip, port, card, source, i, program.record);
                        const std::uint8_t request[] = {0x47, x.type, panels::kMuxPrgSelected, std::uint8_t(card),
                                                        std::uint8_t(outCh), std::uint8_t(inputRow), std::uint8_t(i + 1)};
                        std::uint8_t selected = 0;
                        if (QueryPayloadEcho(ip, port, request, MutableBytes(&selected, 1), kQamMulSourceTimeoutMs))
                            program.selected = selected;
                        programs.push_back(program);
                    }
                }
                got.push_back(std::move(programs));
            }
            return got;
        });
    if (!job)
        return false;
    for (std::size_t k = 0; k < job->size() && k < sources.size(); ++k)
        takeSourceRow(sources[k].first, (*job)[k]);
    return true;
}

void TfmQamMul::takeSourceRow(int row, const std::vector<TSourceProgram> &programs)
{
    QTreeWidgetItem *rowNode = TreeView1->topLevelItem(row);
    if (!rowNode)
        return;
    const int source = boxValue(row);
    const int remembered = std::max(0, qamMulSourceAbsoluteIndex(TreeView1, TreeView1->currentItem()));
    qDeleteAll(rowNode->takeChildren());
    for (int i = 0; i < int(programs.size()); ++i) {
        auto data = std::make_unique<TMuxPrgNode>();
        data->channel = source;
        data->index = i;
        data->record = programs[std::size_t(i)].record;
        ProgramTreeNode *node = AddMuxOutProgramNode(rowNode, std::move(data));
        if (const std::optional<std::uint8_t> selected = programs[std::size_t(i)].selected)
            node->setText(0, qamMulSourceCaption(node->muxNode()->record)
                                 + (*selected != 0 ? QStringLiteral(" ->") : QString()));
    }
    rowNode->setExpanded(true);
    if (QTreeWidgetItem *again = qamMulSourceNodeAt(TreeView1, remembered))
        TreeView1->setCurrentItem(again);
    TreeView1CustomDraw();
}

// A choice in a box binds the row only when the device has no source for it; "no source" is sent
// as 15. A source without programs is parsed first. The other rows go back as the unit gave them
// just now: without that read nothing is bound, and the operator is told.
void TfmQamMul::cbChSelClick(int row)
{
    const auto sources = QuerySourceBinding();
    if (!sources)
        ReportExchangeFailure({ip(), port(), QString::fromLatin1(m_profile.muxTabCaption),
                               QStringLiteral("IN%1 source").arg(row + 1), ExchangeFailureKind::NoReply,
                               QStringLiteral("the source binding of the output channel was not read: the row was not bound")});
    if (sources) {
        std::array<int, 3> bind = *sources;
        if (bind[size_t(row)] > kQamMulLastSource) {
            const int value = boxValue(row);
            bind[size_t(row)] = value == 0 ? kQamMulNoSource : value;
            BindSources(bind);
        }
    }
    const int source = boxValue(row);
    if (source != 0 && panels::MuxGetInPrgCount(m_profile.exchange, ip(), port(), m_card, source) == 0)
        ParseSource(source);
}

// The boxes show the device's binding once it was read for this output channel; before that they
// say nothing of it, and nothing is written.
bool TfmQamMul::Button1Click()
{
    if (!readForOutCh(m_bindingFrom, Button1))
        return false;
    std::array<int, 3> bind{};
    for (int row = 0; row < 3; ++row)
        bind[size_t(row)] = boxValue(row) == 0 ? kQamMulNoSource : boxValue(row);
    BindSources(bind);
    return true;
}

void TfmQamMul::selectByRow()
{
    QTreeWidgetItem *node = TreeView1->currentItem();
    while (node && NodeLevel(node) > 1)
        node = node->parent();
    ProgramTreeNode *program = ProgramTreeNode::from(node);
    const TMuxPrgNode *data = program ? program->muxNode() : nullptr;
    if (!data)
        return;
    if (!Button1Click()) // the binding the boxes show is written first
        return;
    panels::MuxSelectProgram(m_profile.exchange, ip(), port(), m_card, InputRowOf(program), data->index, m_outCh);
    program->setText(0, qamMulSourceCaption(data->record) + QStringLiteral(" ->"));
    btnRefreshOut->click();
    QTreeWidgetItem *parent = program->parent();
    const int position = parent->indexOfChild(program);
    TreeView1->setCurrentItem(parent->child(position + 1 < parent->childCount() ? position + 1 : 0));
}

void TfmQamMul::parsePickedSource()
{
    const int row = m_pickedSource ? m_pickedSource->index() : -1;
    if (row >= 0 && row < int(cbChSel.size()))
        ParseSource(boxValue(row));
}

// The device's binding into the boxes (a failed read leaves them); no row is reloaded. A source no
// item carries shows no row and goes back as read.
void TfmQamMul::showBinding()
{
    const auto sources = QuerySourceBinding();
    if (!sources)
        return;
    m_bindingRead = *sources;
    for (int row = 0; row < 3; ++row)
        SelectByObject(cbChSel[size_t(row)], (*sources)[size_t(row)]);
    m_bindingFrom->Filled(outChUnit());
}

} // namespace orvik
