/*
 * Gathers what the operator typed into a NIT content value and turns it into a section, TS packets
 * or a file, and fills the controls back from a file. BuildNitPackets rests on BuildNitSection,
 * which asks the derived frame for extra descriptors and a version number and reports the number
 * back once the section is built. Entry rows live in the list widgets and are changed through one
 * shared dialog that editEntry prepares for cable or satellite. Two check boxes decide what is
 * usable: one for the private descriptor, one for the lists and their buttons.
 */
#include "editors/nit/nit_frame_base.h"

#include "toolbox/texts/language.h"
#include "editors/core/nit_text.h"
#include "editors/nit/nit_entry_list.h"
#include "editors/nit/tfrm_nit_editing.h"
#include "toolbox/psi/ts_packetizer.h"
#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"
#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/list_fillers.h"

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QToolButton>

namespace orvik {

// Leaves the labels and buttons without text; a derived frame has to call setCommonTexts itself.
// The three layouts are kept as members, so a derived frame can put its own controls beside these.
NitFrameBase::NitFrameBase(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    gbNitParameters = new QGroupBox(this);
    m_params = new QGridLayout(gbNitParameters);
    // Each call fills two grid columns, the label in the given one and the edit in the next, so
    // columns 0 and 2 give two pairs in one row.
    const auto field = [&](int row, int column, QLabel *&label, QLineEdit *&edit, const QString &text) {
        label = new QLabel(gbNitParameters);
        edit = new QLineEdit(text, gbNitParameters);
        m_params->addWidget(label, row, column);
        m_params->addWidget(edit, row, column + 1);
    };
    field(0, 0, lblNetworkId, edtNetworkId, QStringLiteral("1"));
    field(0, 2, lblNetworkName, edtNetworkName, QStringLiteral("DTV"));
    edtNetworkName->setMaxLength(255);
    chkDesc = new QCheckBox(gbNitParameters);
    m_params->addWidget(chkDesc, 1, 0, 1, 2);
    field(2, 0, lblDescriptorTag, edtDescriptor_tag, QString());
    field(2, 2, lblDescriptorInfo, edtDescriptor_Content, QString());
    // Both texts are hexadecimal: two digits make the one tag byte, and 128 digits make at most 64
    // content bytes.
    edtDescriptor_tag->setMaxLength(2);
    edtDescriptor_Content->setMaxLength(128);
    edtDescriptor_tag->setEnabled(false);
    edtDescriptor_Content->setEnabled(false);
    outer->addWidget(gbNitParameters);

    cbReplaceNitTable = new QCheckBox(this);
    outer->addWidget(cbReplaceNitTable);
    GroupBox141 = new QGroupBox(this);
    m_lists = new QVBoxLayout(GroupBox141);
    lvCable = new NitEntryList(NitEntryList::Kind::Cable, GroupBox141);
    lvCable->setObjectName(QStringLiteral("lvCable"));
    m_lists->addWidget(lvCable);
    m_buttons = new QHBoxLayout;
    m_lists->addLayout(m_buttons);
    addButton(btnQam_Add);
    addButton(btnModify);
    addButton(btnDel);
    addButton(btnClear);
    addButton(btnRead);
    addButton(btnSave);
    addButton(btnSend);
    outer->addWidget(GroupBox141);
    // The start state matches the unchecked "Replace NIT" box. The list is disabled in its own
    // right, so enabling the group alone would not bring it back; cbReplaceNitTableClick sets
    // both.
    lvCable->setEnabled(false);
    GroupBox141->setEnabled(false);

    connect(btnQam_Add, &QToolButton::clicked, this, &NitFrameBase::btnQam_AddClick);
    connect(btnModify, &QToolButton::clicked, this, &NitFrameBase::btnModifyClick);
    connect(btnDel, &QToolButton::clicked, this, &NitFrameBase::btnDelClick);
    connect(btnClear, &QToolButton::clicked, this, &NitFrameBase::btnClearClick);
    connect(btnSave, &QToolButton::clicked, this, &NitFrameBase::btnSaveClick);
    connect(btnRead, &QToolButton::clicked, this, &NitFrameBase::btnReadClick);
    // Guard and handler are looked up at the click, so owners may set or replace them at any time
    // after construction. Without a guard the send goes ahead; without a handler the click does
    // nothing.
    connect(btnSend, &QToolButton::clicked, this, [this] {
        if (m_sendGuard && !m_sendGuard())
            return;
        if (m_sendHandler)
            m_sendHandler();
    });
    // The clicked signal comes from the operator only, not from setChecked, so code that sets the
    // box must call chkDescClick itself.
    connect(chkDesc, &QCheckBox::clicked, this, &NitFrameBase::chkDescClick);
    // Set hands the NIT to the send handler, which writes it to the unit; Modify edits a row, Read
    // and Save load and save a NIT file: they send nothing.
    DeclareControl(btnSend, DeviceButtonRole::Writes);
    for (QToolButton *local : {btnModify, btnRead, btnSave})
        DeclareControl(local, DeviceButtonRole::None);
    connect(cbReplaceNitTable, &QCheckBox::clicked, this, &NitFrameBase::cbReplaceNitTableClick);

    // Default choosers, where the flag true asks for a name to save to and false for a file to
    // open. They are public members, so an owner can put others in their place.
    chooseSaveFile = [this] {
        return ChooseFile({this, true, QString::fromUtf8("保存文件"), QString(), QString::fromUtf8("数据文件 (*.bin)"), {}});
    };
    chooseOpenFile = [this] {
        return ChooseFile({this, false, QString::fromUtf8("打开文件"), QString(), QString::fromUtf8("数据文件 (*.bin)"), {}});
    };
    m_entryDialog = new TfrmNitEditing(this);
}

// Creates the button through the reference, so the member is valid only after this call and
// signals must be connected later. GroupBox141 and m_buttons must already exist. The button stays
// disabled until "Replace NIT" is checked.
QToolButton *NitFrameBase::addButton(QToolButton *&button)
{
    button = new QToolButton(GroupBox141);
    button->setFocusPolicy(Qt::NoFocus); // the lists keep the keyboard focus
    button->setEnabled(false);
    m_buttons->addWidget(button);
    return button;
}

void NitFrameBase::setCommonTexts()
{
    btnClear->setText(Text(TextId::Clear));
    btnDel->setText(Text(TextId::Delete));
    btnModify->setText(Text(TextId::Modify));
    btnQam_Add->setText(Text(TextId::Add));
    btnRead->setText(Text(TextId::Read));
    btnSave->setText(Text(TextId::Save));
    btnSend->setText(Text(TextId::Set));
    cbReplaceNitTable->setText(Text(TextId::ReplaceNit));
    gbNitParameters->setTitle(Text(TextId::NitParameters));
    lblDescriptorInfo->setText(Text(TextId::DescriptorDataHex));
    lblDescriptorTag->setText(Text(TextId::DescriptorTagHex));
    lblNetworkId->setText(Text(TextId::NetworkId));
    lblNetworkName->setText(Text(TextId::NetworkName));
}

void NitFrameBase::setSendHandler(std::function<void()> handler)
{
    m_sendHandler = std::move(handler);
}

void NitFrameBase::setSendGuard(std::function<bool()> guard)
{
    m_sendGuard = std::move(guard);
}

// By default nothing is added and the error text is left untouched, which lets the build go on.
QByteArray NitFrameBase::extraDescriptors(QString *)
{
    return {};
}

// Copies the private descriptor texts whether or not their box is checked. BuildNitSection drops
// them for sending, while saveToFile writes the content as it stands here.
NitContent NitFrameBase::content() const
{
    NitContent c;
    c.networkId = edtNetworkId->text();
    c.networkName = edtNetworkName->text();
    c.privateTag = edtDescriptor_tag->text();
    c.privateContent = edtDescriptor_Content->text();
    c.cable = lvCable->rows();
    c.satellite = satelliteRows();
    return c;
}

void NitFrameBase::showError(const QString &text)
{
    ShowMessageBox(this, text, QStringLiteral("NIT"), QMessageBox::Ok, QMessageBox::Warning);
}

// The order matters: the version is asked for only after the extra descriptors were accepted, and
// versionUsed runs only after a successful build, so a failed build does not use up a number.
QByteArray NitFrameBase::BuildNitSection()
{
    NitContent c = content();
    // The private descriptor goes out only while "Private Description" is checked; its texts stay.
    if (!chkDesc->isChecked()) {
        c.privateTag.clear();
        c.privateContent.clear();
    }
    QString error;
    c.lcnDescriptor = extraDescriptors(&error);
    if (!error.isEmpty()) {
        showError(error);
        return {};
    }
    // No version stops the build without a message from here.
    const std::optional<int> version = nextVersion();
    if (!version)
        return {};
    const NitBuildResult r = orvik::BuildNitSection(c, *version);
    // Shows the operator the content as it was really used, for example "ABC" completed to "ABC0".
    // An empty result is not written back, which keeps the typed text when the descriptor is
    // switched off. This happens before the error check, so the completed text stays even if the
    // build fails.
    if (r.privateContent != edtDescriptor_Content->text() && !r.privateContent.isEmpty())
        edtDescriptor_Content->setText(r.privateContent);
    if (!r.ok()) {
        showError(r.error);
        return {};
    }
    versionUsed(*version);
    return r.section;
}

// An empty section means the build stopped, so no packets are made from it.
QByteArray NitFrameBase::BuildNitPackets()
{
    const QByteArray section = BuildNitSection();
    if (section.isEmpty())
        return {};
    QByteArray packets;
    PacketizeSection(packets, section, kNitPid, 0);
    return packets;
}

bool NitFrameBase::saveToFile(const QString &path)
{
    const NitFileResult r = NitFile::save(path, content(), fileForm());
    if (!r.ok())
        showError(r.error);
    return r.ok();
}

// The load result is checked before any control is touched. Cable rows are added after those
// already in the list; nothing is cleared here.
bool NitFrameBase::loadFromFile(const QString &path)
{
    const NitFileLoad r = NitFile::load(path, fileForm());
    if (!r.ok()) {
        showError(r.error);
        return false;
    }
    edtNetworkId->setText(r.content.networkId);
    edtNetworkName->setText(r.content.networkName);
    edtDescriptor_tag->setText(r.content.privateTag);
    edtDescriptor_Content->setText(r.content.privateContent);
    // A file that carries a private descriptor means it to be sent: the box follows the file.
    const auto tag = nit_text::ParseHex(r.content.privateTag);
    // Only the low byte counts, and tag 0 means no descriptor: "4A" checks the box, while "00" or
    // text that does not parse unchecks it.
    chkDesc->setChecked(tag && (*tag & 0xFF) != 0);
    // setChecked does not raise clicked, so the two edits are brought in step by hand.
    chkDescClick();
    for (const NitEntryRow &row : r.content.cable)
        lvCable->appendRow(row);
    appendLoaded(r.content);
    return true;
}

void NitFrameBase::appendLoaded(const NitContent &)
{
}

void NitFrameBase::btnSaveClick()
{
    const QString path = chooseSaveFile ? chooseSaveFile() : QString();
    if (!path.isEmpty())
        saveToFile(path);
}

void NitFrameBase::btnReadClick()
{
    const QString path = chooseOpenFile ? chooseOpenFile() : QString();
    if (!path.isEmpty())
        loadFromFile(path);
}

// Adds a row when item is null, otherwise changes that row. Returns false, with the list
// untouched, when the dialog was not accepted.
bool NitFrameBase::editEntry(NitEntryList *list, QTreeWidgetItem *item)
{
    TfrmNitEditing *d = m_entryDialog;
    const bool satellite = list->kind() == NitEntryList::Kind::Satellite;
    if (satellite)
        d->PrepareSatellite();
    else
        d->PrepareCable();
    d->InitTexts();
    QComboBox *choice = satellite ? d->cbPolarization : d->cbModu;
    // Stands for "no earlier value" and is passed on when a new row is stored.
    quint8 held = 0xFF;
    if (item) {
        const NitEntryRow row = list->row(item);
        // The list shows the ids with a leading "0x" and the dialog without it: "0x0012" is edited
        // as "0012", and dialogRow puts the prefix back.
        d->edtTs_Id->setText(row.tsId.mid(2));
        d->edtOriginal_Network_Id->setText(row.originalNetworkId.mid(2));
        d->edtFreq->setText(row.frequency);
        d->edtSymbol_rate->setText(row.symbolRate);
        // The row's value: no row shows for one the list does not name, and it goes back as it was.
        SelectByObject(choice, row.choice);
        held = row.choice;
    }
    if (d->exec() != 1)
        return false;
    // The row is made only now, so a cancelled dialog leaves no empty one. Giving it the list as
    // parent inserts it, and StoreSatelliteRow finds the list through that link.
    if (!item)
        item = new QTreeWidgetItem(list);
    if (satellite)
        StoreSatelliteRow(item, held);
    else
        StoreCableRow(item, held);
    return true;
}

NitEntryRow NitFrameBase::dialogRow(bool satellite, quint8 held) const
{
    const TfrmNitEditing *d = m_entryDialog;
    const QComboBox *choice = satellite ? d->cbPolarization : d->cbModu;
    NitEntryRow row;
    row.tsId = QStringLiteral("0x") + d->edtTs_Id->text();
    row.originalNetworkId = QStringLiteral("0x") + d->edtOriginal_Network_Id->text();
    row.frequency = d->edtFreq->text();
    row.symbolRate = d->edtSymbol_rate->text();
    row.choice = static_cast<quint8>(SelectedObject(choice, held));
    return row;
}

void NitFrameBase::StoreCableRow(QTreeWidgetItem *row, quint8 held)
{
    lvCable->setRow(row, dialogRow(false, held));
}

// A frame may have several satellite lists, so the row's own tree is the one written to. A row
// that is in no NitEntryList is ignored.
void NitFrameBase::StoreSatelliteRow(QTreeWidgetItem *row, quint8 held)
{
    if (auto *list = qobject_cast<NitEntryList *>(row->treeWidget()))
        list->setRow(row, dialogRow(true, held));
}

void NitFrameBase::btnQam_AddClick()
{
    editEntry(lvCable, nullptr);
}

void NitFrameBase::btnModifyClick()
{
    m_entryDialog->InitTexts();
    NitEntryList *list = targetList();
    QTreeWidgetItem *item = list ? list->firstSelected() : nullptr;
    if (item)
        editEntry(list, item);
}

void NitFrameBase::btnDelClick()
{
    NitEntryList *list = targetList();
    // Deleting a tree item also takes it out of its list. One click removes one row, the first
    // selected.
    if (QTreeWidgetItem *item = list ? list->firstSelected() : nullptr)
        delete item;
}

void NitFrameBase::btnClearClick()
{
    if (NitEntryList *list = targetList())
        list->clear();
}

// Searches the child widgets, so lists added by a derived frame are emptied too, not just lvCable.
void NitFrameBase::ForgetChoices()
{
    for (NitEntryList *list : findChildren<NitEntryList *>())
        list->clear();
    chkDesc->setChecked(false);
    chkDescClick();
}

// Only the enabled state changes; the texts stay and are there again when the box is checked.
void NitFrameBase::chkDescClick()
{
    edtDescriptor_tag->setEnabled(chkDesc->isChecked());
    edtDescriptor_Content->setEnabled(chkDesc->isChecked());
}

// The check box lies outside the group it switches, so it can still be used to turn the group on
// again. Each child is set by itself because it was disabled by itself.
void NitFrameBase::cbReplaceNitTableClick()
{
    const bool on = cbReplaceNitTable->isChecked();
    QList<QWidget *> controls = {lvCable, GroupBox141, btnRead, btnSave, btnQam_Add,
                                 btnModify, btnDel, btnClear, btnSend};
    controls += replaceControls();
    for (QWidget *w : controls)
        w->setEnabled(on);
}

} // namespace orvik
