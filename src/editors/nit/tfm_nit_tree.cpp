/*
 * Shows a NIT as a tree that can be edited, read from a unit and sent back. CreateTreeView has to
 * run first; until then the buttons and menu actions do nothing. Selecting a node loads the value
 * edit, Post writes it back into the node, and the context menu adds or deletes nodes. Get
 * collects one byte stream in parts and Parse asks for sections by number, but both build a
 * separate root and put it into the tree only once everything parsed. Set packs the tree into
 * packets and sends them in numbered parts.
 */
#include "editors/nit/tfm_nit_tree.h"

#include "editors/nit/tnit_tree_view.h"
#include "toolbox/texts/language.h"
#include "toolbox/transport/selection.h"
#include "toolbox/transport/device_link.h"
#include "toolbox/transport/writes_in_turn.h"
#include "toolbox/widgets/device_job.h"
#include "toolbox/widgets/message_box.h"

#include <QtGui/QKeyEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <array>
#include <vector>

namespace orvik {

// Points to the tree created last, and is null again once the frame owning that tree is gone.
TNitTreeView *g_NitTreeView = nullptr;

namespace {

// Applies the value edit on Enter released.
class EnterFilter : public QObject {
public:
    // The frame is both parent and target, so the filter cannot outlive the frame it calls.
    EnterFilter(TfmNitTree *frame) : QObject(frame), m_frame(frame) {}
    // The event is passed on after Post ran, so the edit still gets its key release.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter)
                m_frame->btnPostClick();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TfmNitTree *m_frame;
};

// A view without a copy: the byte array must stay alive and unchanged while the span is in use.
std::span<const std::uint8_t> bytes(const QByteArray &b)
{
    return {reinterpret_cast<const std::uint8_t *>(b.constData()), static_cast<size_t>(b.size())};
}

} // namespace

// Builds everything except the tree itself. The value controls start disabled, as no node is
// selected yet; TreeChanged enables them.
TfmNitTree::TfmNitTree(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("fmNitTree1"));
    auto *outer = new QVBoxLayout(this);
    Panel6 = new QWidget(this);
    // The panel gets its layout here because CreateTreeView later adds the tree through
    // Panel6->layout().
    new QVBoxLayout(Panel6);
    outer->addWidget(Panel6, 1);
    auto *grid = new QGridLayout;
    lblDescriptor_tag = new QLabel(QStringLiteral("descriptor_tag:0x"), this);
    edtDescriptor_tag = new QLineEdit(this);
    lblValue = new QLabel(QStringLiteral("Value"), this);
    edtValue = new QLineEdit(this);
    btnPost = new QPushButton(QStringLiteral("Post"), this);
    btnGet = new QPushButton(QStringLiteral("Get"), this);
    btnSet = new QPushButton(QStringLiteral("Set"), this);
    btnParse = new QPushButton(QStringLiteral("Parse"), this);
    grid->addWidget(lblDescriptor_tag, 0, 0);
    grid->addWidget(edtDescriptor_tag, 0, 1);
    grid->addWidget(lblValue, 1, 0);
    grid->addWidget(edtValue, 1, 1);
    grid->addWidget(btnPost, 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnGet);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnParse);
    outer->addLayout(grid);
    outer->addLayout(buttons);
    for (QWidget *w : std::initializer_list<QWidget *>{lblDescriptor_tag, edtDescriptor_tag, lblValue, edtValue, btnPost})
        w->setEnabled(false);

    pmNit = new QMenu(this);
    pmiAddDesc = pmNit->addMenu(QStringLiteral("Add Desc"));
    pmiNetwork_name_descriptor = pmiAddDesc->addAction(QStringLiteral("Network Name Descriptor"));
    pmiSatellite_delivery_system_descriptor = pmiAddDesc->addAction(QStringLiteral("Satellite Delivery System Descriptor"));
    pmiCable_delivery_system_descriptor = pmiAddDesc->addAction(QStringLiteral("Cable Delivery System Descriptor"));
    pmiOtherDescriptor = pmiAddDesc->addAction(QStringLiteral("Other Descriptor"));
    pmiAddTransport_stream = pmNit->addAction(QStringLiteral("Add Transport_stream"));
    pmiDel = pmNit->addAction(QStringLiteral("Del"));

    connect(btnGet, &QPushButton::clicked, this, &TfmNitTree::btnGetClick);
    connect(btnSet, &QPushButton::clicked, this, &TfmNitTree::btnSetClick);
    connect(btnParse, &QPushButton::clicked, this, &TfmNitTree::btnParseClick);
    connect(btnPost, &QPushButton::clicked, this, &TfmNitTree::btnPostClick);
    // The number is the descriptor tag that addDescriptor switches on; 0 has no case of its own
    // there and ends in the default, the other descriptor.
    connect(pmiNetwork_name_descriptor, &QAction::triggered, this, [this] { addDescriptor(0x40); });
    connect(pmiSatellite_delivery_system_descriptor, &QAction::triggered, this, [this] { addDescriptor(0x43); });
    connect(pmiCable_delivery_system_descriptor, &QAction::triggered, this, [this] { addDescriptor(0x44); });
    connect(pmiOtherDescriptor, &QAction::triggered, this, [this] { addDescriptor(0); });
    connect(pmiAddTransport_stream, &QAction::triggered, this, &TfmNitTree::addTransportStream);
    connect(pmiDel, &QAction::triggered, this, &TfmNitTree::deleteSelected);
    edtValue->installEventFilter(new EnterFilter(this));
    btnGet->setText(Text(TextId::Get));
    btnSet->setText(Text(TextId::Set));
    btnParse->setText(Text(TextId::Parse));
    lblValue->setText(Text(TextId::Value));
}

// Another frame may have published its tree since, so the global is cleared only while it still
// points to this one. The tree itself is deleted with Panel6.
TfmNitTree::~TfmNitTree()
{
    if (g_NitTreeView == m_tree)
        g_NitTreeView = nullptr;
}

// A second call changes nothing, so the signals are connected once and the tree keeps its content.
void TfmNitTree::CreateTreeView()
{
    if (m_tree)
        return;
    m_tree = new TNitTreeView(Panel6);
    Panel6->layout()->addWidget(m_tree);
    g_NitTreeView = m_tree;
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) { TreeChanged(current); });
    // No menu without a current item. The actions are updated just before the popup, so they fit
    // the node selected at that moment.
    connect(m_tree, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_tree->currentItem())
            return;
        updateMenu();
        pmNit->popup(m_tree->viewport()->mapToGlobal(at));
    });
}

void TfmNitTree::message(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Information);
}

// Starts by switching the tag edit off, so it stays off unless the node turns out to be a raw
// descriptor. Without a node, or with one that cannot be edited, the value controls are disabled
// and keep their old text.
void TfmNitTree::TreeChanged(QTreeWidgetItem *current)
{
    lblDescriptor_tag->setEnabled(false);
    edtDescriptor_tag->setEnabled(false);
    const NitTreeNode *node = m_tree->nodeOf(current);
    const bool editable = node && NitTree::isEditable(*node);
    if (editable) {
        edtValue->setText(NitTree::editText(*node));
        if (node->isRawDescriptor()) {
            // The first byte of a raw descriptor is its tag; the node's own tag serves only while
            // there are no bytes. The cast to unsigned char keeps a byte such as 0x83 from turning
            // negative, so it shows as "83".
            const int tag = node->bytes.isEmpty() ? node->tag : static_cast<unsigned char>(node->bytes.at(0));
            edtDescriptor_tag->setText(QString::number(tag, 16).toUpper());
            lblDescriptor_tag->setEnabled(true);
            edtDescriptor_tag->setEnabled(true);
        }
    }
    edtValue->setEnabled(editable);
    lblValue->setEnabled(editable);
    btnPost->setEnabled(editable);
}

// Reached from the button and from Enter in the value edit, so it checks the node again instead of
// relying on the button being disabled. The tag text is passed along for other nodes too. On an
// error the tree is not redrawn.
void TfmNitTree::btnPostClick()
{
    NitTreeNode *node = m_tree ? m_tree->selectedNode() : nullptr;
    if (!node || !NitTree::isEditable(*node))
        return;
    const QString error = NitTree::applyText(*node, edtValue->text(), edtDescriptor_tag->text());
    if (!error.isEmpty()) {
        ShowMessageBox(this, error, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    m_tree->redraw();
}

// Without a selected node the root tag is used, which allows none of the actions. Descriptors go
// only into a descriptor loop, transport streams only into their loop, and only these two kinds
// can be deleted.
void TfmNitTree::updateMenu()
{
    const NitTreeNode *node = m_tree ? m_tree->selectedNode() : nullptr;
    const int tag = node ? node->tag : nit_tag::Root;
    pmiAddDesc->setEnabled(tag == nit_tag::DescriptorLoop);
    for (QAction *a : pmiAddDesc->actions())
        a->setEnabled(tag == nit_tag::DescriptorLoop);
    pmiAddTransport_stream->setEnabled(tag == nit_tag::TransportStreamLoop);
    pmiDel->setEnabled(node && (tag == nit_tag::TransportStream || node->isDescriptor()));
}

// Tests the node kind again, independent of the menu state. The new descriptor goes to the end of
// the loop.
void TfmNitTree::addDescriptor(int which)
{
    NitTreeNode *node = m_tree ? m_tree->selectedNode() : nullptr;
    if (!node || node->tag != nit_tag::DescriptorLoop)
        return;
    switch (which) {
    case 0x40: node->children.push_back(NitTree::makeNameDescriptor()); break;
    case 0x43: node->children.push_back(NitTree::makeSatelliteDescriptor()); break;
    case 0x44: node->children.push_back(NitTree::makeCableDescriptor()); break;
    default: node->children.push_back(NitTree::makeOtherDescriptor()); break;
    }
    m_tree->redraw();
}

void TfmNitTree::addTransportStream()
{
    NitTreeNode *node = m_tree ? m_tree->selectedNode() : nullptr;
    if (!node || node->tag != nit_tag::TransportStreamLoop)
        return;
    node->children.push_back(NitTree::makeTransportStream());
    m_tree->redraw();
}

// Accepts the same nodes for which updateMenu enables Del, so a loop or a section cannot be
// removed here.
void TfmNitTree::deleteSelected()
{
    if (!m_tree)
        return;
    const NitTreeNode *node = m_tree->selectedNode();
    if (!node || !(node->tag == nit_tag::TransportStream || node->isDescriptor()))
        return;
    // The path holds child indexes from the root down. For 0, 2, 1 the last step is taken off, the
    // walk goes to child 2 of child 0, and child 1 of that node is erased.
    QList<int> path = m_tree->pathOf(m_tree->currentItem());
    const int index = path.takeLast();
    NitTreeNode *parent = &m_tree->root();
    for (int i : path)
        parent = &parent->children[static_cast<size_t>(i)];
    parent->children.erase(parent->children.begin() + index);
    // Drops the current item first, as its node no longer exists. This also runs TreeChanged with
    // no item, which turns the value controls off.
    m_tree->setCurrentItem(nullptr);
    m_tree->redraw();
    // With its last index removed, the path now names the parent, which becomes the selection.
    m_tree->selectPath(path);
}

void TfmNitTree::btnGetClick()
{
    if (!m_tree)
        return;
    // The parts come one datagram each: a job with the progress form, which a Cancel ends before the
    // next request and which leaves the tree as it was.
    struct Collected {
        QByteArray bytes;
        bool ok = true;
    };
    const std::optional<Collected> got = RunDeviceJob<Collected>(
        this, QStringLiteral("Reading the NIT"), [ip = m_deviceIp, port = SelectedPort()](TDeviceJobState &job) {
            Collected out;
            TDeviceLink link(ip, port);
            static const QByteArray request("\x47\x44\x09", 3);
            // Room for the 6-byte header and up to 1000 bytes of data.
            std::vector<std::uint8_t> reply(1006);
            // The number of parts is not known beforehand: count starts at 1 and is taken from
            // each reply. If the first reply says 3, the loop goes on until three parts were read.
            for (int part = 1, count = 1; out.ok && !job.Cancelled(); ++part) {
                job.Step(part - 1, count);
                // Each part echoes the request and carries more than its 6-byte header.
                const TLinkReply got = link.Exchange(bytes(request), reply, TReplyRule{bytes(request), 7});
                const int n = got.length;
                // The size limit is tested before appending, so the collected bytes never exceed
                // kMaxCollected. Only n - 6 bytes count, as the header is not kept.
                if (!got || out.bytes.size() + n - 6 > kMaxCollected) {
                    out.ok = false;
                    break;
                }
                out.bytes.append(reinterpret_cast<const char *>(reply.data()) + 6, n - 6);
                // A count of 0 or 1 in the first reply ends the loop after that part.
                count = reply[5];
                if (part >= count)
                    break;
            }
            return out;
        });
    if (!got)
        return;
    if (!got->ok) {
        message(QStringLiteral("Get Nit Fail"));
        return;
    }
    const QByteArray &collected = got->bytes;
    QString error;
    const QList<QByteArray> sections = NitTree::reassemble(collected, &error);
    // No sections and no error means the bytes held nothing complete; without a text of its own
    // this would pass as success and empty the tree.
    if (sections.isEmpty() && error.isEmpty())
        error = QStringLiteral("the device sent no whole NIT section");
    // Sections are gathered in a local root, so the first invalid one ends the work with the shown
    // tree untouched.
    NitTreeNode root;
    for (const QByteArray &s : sections) {
        const NitTreeParse p = NitTree::parseSection(s);
        if (!p.ok()) {
            error = p.error;
            break;
        }
        root.children.push_back(p.section);
    }
    if (!error.isEmpty()) {
        message(QStringLiteral("Get Nit Fail") + QStringLiteral(": ") + error);
        return;
    }
    m_tree->setRoot(root);
}

void TfmNitTree::btnParseClick()
{
    if (!m_tree)
        return;
    // Up to ten sections, each with its own wait of 4 s: a job with the progress form. The sections
    // are parsed into a tree of their own, which replaces the shown one only when at least one
    // section came and every section read is valid: a failed or cancelled read keeps what Set sends.
    const std::optional<std::vector<QByteArray>> sections = RunDeviceReadsUntilSilent(
        this, QStringLiteral("Parsing the NIT"), kLastSection + 1,
        [ip = m_deviceIp, port = SelectedPort()](int section) -> std::optional<QByteArray> {
            std::vector<std::uint8_t> reply(1024);
            // The last byte asks for one section by number, counted from 0.
            const std::uint8_t request[4] = {0x47, 0x44, 0x07, static_cast<std::uint8_t>(section)};
            // The reply is the section itself, from its table_id: it does not echo the request.
            const TLinkReply got = ExchangeOnce(ip, port, request, reply, 4000, TReplyRule{{}, 6});
            if (!got)
                return std::nullopt;
            // Takes only the bytes received, not the whole 1024-byte buffer, so the parser does
            // not see the unused rest.
            return QByteArray(reinterpret_cast<const char *>(reply.data()), got.length);
        });
    if (!sections)
        return;
    NitTreeNode root;
    // The number in the message counts from 0, the same way as in the request.
    for (std::size_t i = 0; i < sections->size(); ++i) {
        const NitTreeParse p = NitTree::parseSection((*sections)[i]);
        if (!p.ok()) {
            message(QStringLiteral("Section %1 from the device is not a valid NIT section: %2; the tree is "
                                   "unchanged.")
                        .arg(i)
                        .arg(p.error));
            return;
        }
        root.children.push_back(p.section);
    }
    if (root.children.empty()) {
        message(QStringLiteral("The device sent no NIT section; the tree is unchanged."));
        return;
    }
    m_tree->setRoot(root);
}

// Nothing is sent unless the whole tree could be built into packets.
void TfmNitTree::btnSetClick()
{
    if (!m_tree)
        return;
    const NitTreeBuild packets = m_tree->BuildPackets();
    if (!packets.ok()) {
        ShowMessageBox(this, packets.error, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    const int length = static_cast<int>(packets.bytes.size());
    // Rounds up: a length of kPartBytes gives 1 part, one byte more gives 2. An empty result still
    // counts as one part, so a datagram with just the header goes out.
    const int count = length == 0 ? 1 : (length + kPartBytes - 1) / kPartBytes;
    // The parts go back to back on one link; the unit answers none of them, so a part counts as
    // written once it left, and the write stops at the first that cannot leave.
    const int port = SelectedPort();
    TDeviceLink link(m_deviceIp, port);
    TWriteSteps steps;
    for (int part = 0; part < count; ++part) {
        // The length is given because the header ends in a zero byte, which would otherwise be
        // taken as the end of the string. With part and count after it the header is 6 bytes long.
        QByteArray datagram("\x47\x44\x08\x00", 4);
        // Parts are numbered from 0 in the datagram but from 1 in the text for the operator: the
        // first of three is sent as 0 and 3 and shown as "part 1 of 3".
        datagram.append(static_cast<char>(part));
        datagram.append(static_cast<char>(count));
        // mid stops at the end of the data, so the last part may be shorter.
        datagram += packets.bytes.mid(part * kPartBytes, kPartBytes);
        // The step keeps its own copy of the datagram, which is rebuilt in each round, but only a
        // reference to the link, so the link must outlive the steps.
        steps.push_back({QStringLiteral("part %1 of %2").arg(part + 1).arg(count),
                         [&link, datagram] { return link.Send(datagram); }});
    }
    WriteInTurnAndTell(steps, m_deviceIp, port, QStringLiteral("NIT"));
}

} // namespace orvik
