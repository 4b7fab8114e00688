/*
 * Edits a device-name file as a four-column grid plus a software name. Fill and Content convert
 * between the widgets and TDevNameFileContent, and DeviceNameFile does the reading and writing.
 * Grid row 0 is the header, so entry n sits in row n + 1, and both conversions rely on that.
 * Loading and saving get their path from m_chooser, where an empty path means the user cancelled.
 */
#include "shell/dialogs/t_frm_dev_name_manage.h"

#include "toolbox/widgets/file_choice.h"
#include "toolbox/widgets/message_box.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QVBoxLayout>

namespace orvik {

namespace {

// The header texts, the cells of an entry and the column widths are each written out for this many
// columns, so they have to change together.
constexpr int kColumns = 4;

QString chooseWithDialog(QWidget *parent, bool save, const QString &proposed)
{
    const QString filter = QStringLiteral("ini (*.ini)");
    return ChooseFile({parent, save, QString(), proposed, filter, {}});
}

// A cell that was never given an item has a null item in Qt, which is read here as empty text.
QString cellText(const QTableWidget *grid, int row, int column)
{
    const QTableWidgetItem *item = grid->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

TfrmDevNameManage::TfrmDevNameManage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmDevNameManage"));
    setWindowTitle(QStringLiteral("Gen Dev Name File"));
    sgDevNameManage = new QTableWidget(1, kColumns, this);
    sgDevNameManage->setObjectName(QStringLiteral("sgDevNameManage"));
    sgDevNameManage->horizontalHeader()->hide();
    sgDevNameManage->verticalHeader()->hide();
    edtSoftwareName = new QLineEdit(this);
    edtSoftwareName->setObjectName(QStringLiteral("edtSoftwareName"));
    Button1 = new QPushButton(QStringLiteral("Save Dev Name File"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    LoadDevNameFile = new QPushButton(QStringLiteral("Load Dev Name File"), this);
    LoadDevNameFile->setObjectName(QStringLiteral("LoadDevNameFile"));
    Button2 = new QPushButton(QStringLiteral("Quit"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    for (QPushButton *button : {Button1, LoadDevNameFile, Button2})
        button->setAutoDefault(false);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(sgDevNameManage);
    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("Software Name"), this));
    name->addWidget(edtSoftwareName);
    layout->addLayout(name);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(Button1);
    buttons->addWidget(LoadDevNameFile);
    buttons->addStretch();
    buttons->addWidget(Button2);
    layout->addLayout(buttons);
    resize(640, 480);

    // The handlers call the chooser through this member and not the file dialog directly, so it
    // can be replaced without touching them.
    m_chooser = [this](bool save, const QString &proposed) { return chooseWithDialog(this, save, proposed); };
    connect(Button1, &QPushButton::clicked, this, &TfrmDevNameManage::Button1Click);
    connect(LoadDevNameFile, &QPushButton::clicked, this, &TfrmDevNameManage::LoadDevNameFileClick);
    // Quit closes the dialog without saving or asking about edits in the grid.
    connect(Button2, &QPushButton::clicked, this, &QDialog::accept);
    // An empty fill gives the new grid its header row.
    Fill({});
}

void TfrmDevNameManage::Fill(const TDevNameFileContent &content)
{
    // This also deletes the items of row 0, because the header is made of ordinary cells; that is
    // why it is built again on each fill.
    sgDevNameManage->clearContents();
    // Three entries give four rows. Setting the count also drops rows left over from a longer
    // file.
    sgDevNameManage->setRowCount(1 + int(content.rows.size()));
    const QStringList header{QStringLiteral("Dev Id"), QStringLiteral("Display"), QStringLiteral("Old Name"),
                             QStringLiteral("New Name")};
    for (int column = 0; column < kColumns; ++column) {
        auto *item = new QTableWidgetItem(header[column]);
        // Without the editable and selectable flags the header texts cannot be changed or selected
        // by the user.
        item->setFlags(Qt::ItemIsEnabled); // the fixed header row
        sgDevNameManage->setItem(0, column, item);
    }
    for (int row = 0; row < content.rows.size(); ++row) {
        const TDevNameRow &entry = content.rows[row];
        const QStringList cells{entry.devId, entry.display, entry.oldName, entry.newName};
        // The table takes ownership of the items handed to setItem, so they are not deleted here.
        for (int column = 0; column < kColumns; ++column)
            sgDevNameManage->setItem(row + 1, column, new QTableWidgetItem(cells[column]));
    }
    edtSoftwareName->setText(content.softwareName);
}

TDevNameFileContent TfrmDevNameManage::Content() const
{
    TDevNameFileContent content;
    content.softwareName = edtSoftwareName->text();
    // Starts at 1 to leave out the header. Texts are passed on as they stand in the cells; ids are
    // sorted out when the file is saved.
    for (int row = 1; row < sgDevNameManage->rowCount(); ++row) {
        content.rows.append(TDevNameRow{cellText(sgDevNameManage, row, 0), cellText(sgDevNameManage, row, 1),
                                        cellText(sgDevNameManage, row, 2), cellText(sgDevNameManage, row, 3)});
    }
    return content;
}

// Proposes the program's own name with the ini extension, in the data folder or, if none is set,
// in the current directory. Only the last suffix is replaced: tool.v2.exe gives tool.v2.ini.
QString TfrmDevNameManage::ProposedPath() const
{
    const QFileInfo program(QCoreApplication::applicationFilePath());
    const QString folder = m_dataFolder.isEmpty() ? QDir::currentPath() : m_dataFolder;
    return QDir(folder).filePath(program.completeBaseName() + QStringLiteral(".ini"));
}

void TfrmDevNameManage::Button1Click()
{
    const QString path = m_chooser(true, ProposedPath());
    if (path.isEmpty())
        return;
    QStringList skipped;
    QString error;
    if (!DeviceNameFile::save(path, Content(), &skipped, &error)) {
        ShowMessageBox(this, QStringLiteral("The device-name file %1 cannot be written: %2").arg(path, error),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Reached only after a successful save: rows with unusable ids are left out, the rest is in
    // the file, and the user is told which ids are missing from it.
    if (!skipped.isEmpty()) {
        ShowMessageBox(this,
                       QStringLiteral("These Dev Ids name no device type (00 to FE) and were not written: %1")
                           .arg(skipped.join(QStringLiteral(", "))),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
    }
}

void TfrmDevNameManage::LoadDevNameFileClick()
{
    const QString path = m_chooser(false, ProposedPath());
    if (path.isEmpty())
        return;
    // The file is read into a local object, so a failed load leaves the grid and its edits as they
    // were.
    TDevNameFileContent content;
    QString error;
    if (!DeviceNameFile::load(path, content, &error)) {
        ShowMessageBox(this, QStringLiteral("The device-name file %1 cannot be read: %2").arg(path, error),
                       windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    Fill(content);
}

void TfrmDevNameManage::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    const int width = this->width();
    // Multiplying before dividing matters in whole numbers, since 5 / 100 alone would be 0. A
    // width of 640 gives columns of 32, 32, 256 and 256, together 576, and leaves a tenth of the
    // dialog's width unused.
    const int widths[kColumns] = {width * 5 / 100, width * 5 / 100, width * 40 / 100, width * 40 / 100};
    for (int column = 0; column < kColumns; ++column)
        sgDevNameManage->setColumnWidth(column, widths[column]);
}

} // namespace orvik
