/*
 * Edits one transport stream entry of an ISDB-T NIT in a modal dialog. Execute shows the entry in
 * the controls and runs the dialog; OK leads to done, which tries the conversion with readBack on
 * a scratch entry and keeps the dialog open on an error. Only after that trial passes does Execute
 * call readBack again, this time on the caller's entry. The service and frequency lists hold plain
 * text that is converted in readBack, so that method is the one place where the input is checked.
 */
#include "editors/nit/tfrm_d89_nit_add.h"

#include "editors/core/nit_isdb_entry.h"
#include "editors/core/nit_text.h"
#include "toolbox/transport/field_row.h"
#include "toolbox/widgets/list_fillers.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSignalBlocker>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QGroupBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

QTreeWidget *oneColumnList(QWidget *parent, const QString &title)
{
    auto *list = new QTreeWidget(parent);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({title});
    return list;
}

} // namespace

TfrmD89NitAdd::TfrmD89NitAdd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmD89NitAdd"));
    setWindowTitle(QStringLiteral("NIT"));
    auto *outer = new QVBoxLayout(this);

    auto *ts = new QGroupBox(QStringLiteral("TS Information Description"), this);
    auto *g1 = new QGridLayout(ts);
    // Creates an edit, stores it in the member passed by reference and places label and edit in
    // columns 0 and 1 of the given row.
    const auto field = [](QGridLayout *g, QWidget *owner, int row, const QString &label, QLineEdit *&edit) {
        edit = new QLineEdit(owner);
        g->addWidget(new QLabel(label, owner), row, 0);
        g->addWidget(edit, row, 1);
    };
    field(g1, ts, 0, QStringLiteral("Transport Stream ID(0x)"), edtTransport_stream_id);
    field(g1, ts, 1, QStringLiteral("Original Network ID(0x)"), edtOriginal_network_id);
    field(g1, ts, 2, QStringLiteral("TS Name"), edtTSName);
    field(g1, ts, 3, QStringLiteral("Key ID"), edtKeyID);
    field(g1, ts, 4, QStringLiteral("Trans Type Info"), edtTransTypeInfo);
    lvXY = oneColumnList(ts, QStringLiteral("XX"));
    edtXy = new QLineEdit(QStringLiteral("0"), ts);
    btnXyAdd = new QPushButton(QStringLiteral("Add"), ts);
    btnXyDel = new QPushButton(QStringLiteral("Del"), ts);
    btnXyModify = new QPushButton(QStringLiteral("Modify"), ts);
    // The list spans rows 0 to 3 and columns 2 to 4 beside the fields; its edit and buttons take
    // rows 4 and 5 of the same columns.
    g1->addWidget(lvXY, 0, 2, 4, 3);
    g1->addWidget(edtXy, 4, 2);
    g1->addWidget(btnXyAdd, 5, 2);
    g1->addWidget(btnXyDel, 5, 3);
    g1->addWidget(btnXyModify, 5, 4);
    outer->addWidget(ts);

    auto *terr = new QGroupBox(QStringLiteral("Terrestrial Delivery System Description"), this);
    auto *g2 = new QGridLayout(terr);
    chkTerrDelSysDes_Use = new QCheckBox(QStringLiteral("Terr Del Sys Des Use"), terr);
    g2->addWidget(chkTerrDelSysDes_Use, 0, 0, 1, 2);
    cbGuard_interval = new QComboBox(terr);
    g2->addWidget(new QLabel(QStringLiteral("Guard Interval"), terr), 1, 0);
    g2->addWidget(cbGuard_interval, 1, 1);
    field(g2, terr, 2, QStringLiteral("Area Code(0x)"), edtAreaCode);
    cbTransmissionMode = new QComboBox(terr);
    g2->addWidget(new QLabel(QStringLiteral("Transmission Mode"), terr), 3, 0);
    g2->addWidget(cbTransmissionMode, 3, 1);
    lvFrequency = oneColumnList(terr, QStringLiteral("Frequency"));
    edtFrequency = new QLineEdit(QStringLiteral("0"), terr);
    btnFrequencyAdd = new QPushButton(QStringLiteral("Add"), terr);
    btnFrequencyDel = new QPushButton(QStringLiteral("Del"), terr);
    btnFrequencyModify = new QPushButton(QStringLiteral("Modify"), terr);
    g2->addWidget(lvFrequency, 0, 2, 4, 3);
    g2->addWidget(edtFrequency, 4, 2);
    g2->addWidget(new QLabel(QStringLiteral("Mhz"), terr), 4, 3);
    g2->addWidget(btnFrequencyAdd, 5, 2);
    g2->addWidget(btnFrequencyDel, 5, 3);
    g2->addWidget(btnFrequencyModify, 5, 4);
    outer->addWidget(terr);

    auto *buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    // Makes Return in an edit press OK; otherwise Qt would pick one of the other buttons, such as
    // an Add.
    OKBtn->setDefault(true);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    outer->addLayout(buttons);

    // The pattern also matches an empty text and sets no upper limit, so readBack still has to
    // parse these fields.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (QLineEdit *e : {edtKeyID, edtTransTypeInfo, edtXy})
        e->setValidator(new QRegularExpressionValidator(digits, e));
    // The numbers are the values the entry's fields hold, and the selection is made by them and
    // not by the row's position.
    FillCombo4(cbGuard_interval, 0, "1/32", 1, "1/16", 2, "1/8", 3, "1/4");
    FillCombo4(cbTransmissionMode, 0, "Mod1", 1, "Mod2", 2, "Mod3", 3, "Undefined");
    // The limits given to the two lists are the same ones readBack caps its loops at; change them
    // together.
    listButtons(lvXY, edtXy, btnXyAdd, btnXyDel, btnXyModify, TIsdbNitTsEntry::kMaxServices);
    listButtons(lvFrequency, edtFrequency, btnFrequencyAdd, btnFrequencyDel, btnFrequencyModify,
                TIsdbNitTsEntry::kMaxFrequencies);
    // done is overridden below, so OK passes through the check there before the dialog can close.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(1); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(2); });
}

// Connects one list's Add, Del and Modify to its edit. The text is taken over without conversion,
// so a bad row is reported when OK is pressed and not when it is added.
void TfrmD89NitAdd::listButtons(QTreeWidget *list, QLineEdit *edit, QPushButton *add, QPushButton *del,
                                QPushButton *modify, int maxRows)
{
    // The pointers are captured by value, because the parameters no longer exist when a button is
    // clicked.
    connect(add, &QPushButton::clicked, this, [=, this] {
        if (list->topLevelItemCount() >= maxRows) {
            ShowMessageBox(this, QStringLiteral("The list holds at most %1 rows.").arg(maxRows), windowTitle(),
                           QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
        (new QTreeWidgetItem(list))->setText(0, edit->text());
    });
    connect(del, &QPushButton::clicked, this, [list] {
        // The current item may not be selected, and only a highlighted row should go. Deleting the
        // item also removes it from the tree.
        QTreeWidgetItem *item = list->currentItem();
        if (item && item->isSelected())
            delete item;
    });
    connect(modify, &QPushButton::clicked, this, [list, edit] {
        QTreeWidgetItem *item = list->currentItem();
        if (item && item->isSelected())
            item->setText(0, edit->text());
    });
}

bool TfrmD89NitAdd::Execute(TIsdbNitTsEntry &entry)
{
    // Both ids and the area code are shown as hex without a prefix and parsed as hex in readBack:
    // 32736 shows as 7FE0.
    edtTransport_stream_id->setText(QString::number(entry.transport_stream_id, 16).toUpper());
    edtOriginal_network_id->setText(QString::number(entry.original_network_id, 16).toUpper());
    edtTSName->setText(entry.name());
    edtKeyID->setText(QString::number(entry.remote_control_key_id));
    edtTransTypeInfo->setText(QString::number(entry.transmission_type_info));
    chkTerrDelSysDes_Use->setChecked(entry.terrestrial_delivery_in_use != 0);
    SelectByObject(cbGuard_interval, entry.guard_interval);
    SelectByObject(cbTransmissionMode, entry.transmission_mode);
    edtAreaCode->setText(QString::number(entry.area_code, 16).toUpper());
    // Both lists are emptied before filling, as the dialog can be run again for another entry.
    // edtXy and edtFrequency are not reset and keep their last text.
    lvXY->clear();
    for (int i = 0; i < entry.usedServices(); ++i)
        (new QTreeWidgetItem(lvXY))->setText(0, QString::number(entry.service_ids[static_cast<size_t>(i)]));
    lvFrequency->clear();
    for (int i = 0; i < entry.usedFrequencies(); ++i)
        (new QTreeWidgetItem(lvFrequency))->setText(0, IsdbFrequencyText(entry.frequencies[static_cast<size_t>(i)]));
    if (exec() != 1)
        return false;
    // Reached only after done has accepted the same controls on its scratch entry; this pass puts
    // them into the caller's entry.
    readBack(entry);
    return true;
}

// Works on a copy of the entry and assigns it back as the last step, so an early return with an
// error text leaves the entry untouched. The first field that fails, in the order of the checks,
// is the one reported.
QString TfrmD89NitAdd::readBack(TIsdbNitTsEntry &entry) const
{
    TIsdbNitTsEntry e = entry;
    const auto notValid = [](const QString &text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); };
    const auto ts = nit_text::ParseHex(edtTransport_stream_id->text());
    if (!ts)
        return notValid(edtTransport_stream_id->text());
    const auto onid = nit_text::ParseHex(edtOriginal_network_id->text());
    if (!onid)
        return notValid(edtOriginal_network_id->text());
    const auto key = nit_text::ParseInt(edtKeyID->text());
    if (!key)
        return notValid(edtKeyID->text());
    const auto type = nit_text::ParseInt(edtTransTypeInfo->text());
    if (!type)
        return notValid(edtTransTypeInfo->text());
    const auto area = nit_text::ParseHex(edtAreaCode->text());
    if (!area)
        return notValid(edtAreaCode->text());
    // A number wider than its field keeps its low bits: hex 12345 is stored as 2345.
    e.transport_stream_id = static_cast<quint16>(*ts);
    e.original_network_id = static_cast<quint16>(*onid);
    // A name not edited keeps its bytes as read (whatever follows its end).
    if (edtTSName->text() != entry.name())
        if (const QString error = e.setName(edtTSName->text()); !error.isEmpty())
            return error;
    e.remote_control_key_id = static_cast<quint8>(*key);
    e.transmission_type_info = static_cast<quint8>(*type);
    // The box left as the entry showed it keeps the byte read (5 stays 5).
    e.terrestrial_delivery_in_use = static_cast<quint8>(TwoStateValue(
        chkTerrDelSysDes_Use->isChecked(), entry.terrestrial_delivery_in_use != 0, entry.terrestrial_delivery_in_use));
    e.guard_interval = static_cast<quint8>(SelectedObject(cbGuard_interval, entry.guard_interval));
    e.area_code = static_cast<quint16>(*area);
    e.transmission_mode = static_cast<quint8>(SelectedObject(cbTransmissionMode, entry.transmission_mode));
    // Slots past the new count keep their old contents, because e began as a copy: going from 5
    // services to 3 sets the count to 3 and leaves slots 3 and 4 as they were.
    const int services = std::min(lvXY->topLevelItemCount(), static_cast<int>(TIsdbNitTsEntry::kMaxServices));
    e.service_count = static_cast<quint8>(services);
    for (int i = 0; i < services; ++i) {
        const QString text = lvXY->topLevelItem(i)->text(0);
        const auto id = nit_text::ParseInt(text);
        if (!id)
            return notValid(text);
        // Cut to 16 bits like the ids above: 70000 becomes 4464.
        e.service_ids[static_cast<size_t>(i)] = static_cast<quint16>(*id);
    }
    const int frequencies = std::min(lvFrequency->topLevelItemCount(), static_cast<int>(TIsdbNitTsEntry::kMaxFrequencies));
    e.frequency_count = static_cast<quint8>(frequencies);
    for (int i = 0; i < frequencies; ++i) {
        const QString text = lvFrequency->topLevelItem(i)->text(0);
        // The row text is in MHz, as IsdbFrequencyText wrote it or the operator typed it. A
        // failure here also discards all that was already put into e.
        const auto hz = IsdbFrequencyFromText(text);
        if (!hz)
            return QStringLiteral("'%1' is not a frequency in MHz the entry can hold").arg(text);
        e.frequencies[static_cast<size_t>(i)] = *hz;
    }
    entry = e;
    return {};
}

// Only result 1 is checked; Cancel and closing the window go straight on. Returning without
// QDialog::done keeps the dialog open with everything typed still in place.
void TfrmD89NitAdd::done(int result)
{
    if (result == 1) {
        // A throwaway target: only the error text matters here, and the caller's entry is not yet
        // involved.
        TIsdbNitTsEntry scratch;
        const QString error = readBack(scratch);
        if (!error.isEmpty()) {
            ShowMessageBox(this, error, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
            return;
        }
    }
    QDialog::done(result);
}

} // namespace orvik
