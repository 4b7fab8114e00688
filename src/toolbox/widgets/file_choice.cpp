/*
 * Asks for one file name, either from an installed answerer or from a modal dialog. ChooseFile
 * tries the answerer first; otherwise it sets the dialog up for opening or saving, runs it, closes
 * leftover popups and returns the first selected file. The answerer is shared by the whole process
 * and stays until another is installed.
 */
#include "toolbox/widgets/file_choice.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtCore/QFileInfo>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLineEdit>

namespace orvik {

namespace {

FileChoiceAnswerer &installedChoiceAnswerer()
{
    static FileChoiceAnswerer answerer;
    return answerer;
}

} // namespace

QString ChooseFile(const FileChoiceRequest &request)
{
    // An empty std::function tests false, which leads on to the real dialog.
    if (const FileChoiceAnswerer &answerer = installedChoiceAnswerer())
        return answerer(request);
    // A save passes no suffix here, so accept leaves its name alone; setDefaultSuffix below
    // completes it instead.
    TSuffixOpenDialog dialog(request.parent, request.caption, request.save ? QString() : request.defaultSuffix,
                             request.directory, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (request.save && !request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    const int answer = dialog.exec();
    CloseLeftPopups(dialog);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

TSuffixOpenDialog::TSuffixOpenDialog(QWidget *parent, const QString &caption, const QString &suffix,
                                     const QString &directory, const QString &filter)
    : QFileDialog(parent, caption, directory, filter), m_suffix(suffix)
{
}

// The longer name is written into the name edit because the base accept reads the selection from
// there again. With suffix bin, "scan" becomes "scan.bin" only if no "scan" exists and "scan.bin"
// is a file; a name that already holds a dot is kept.
void TSuffixOpenDialog::accept()
{
    const QStringList chosen = selectedFiles();
    auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!m_suffix.isEmpty() && chosen.size() == 1 && name) {
        const QFileInfo typed(chosen.constFirst());
        const QString withSuffix = chosen.constFirst() + QLatin1Char('.') + m_suffix;
        if (!typed.exists() && !typed.fileName().contains(QLatin1Char('.')) && QFileInfo(withSuffix).isFile())
            name->setText(withSuffix);
    }
    QFileDialog::accept();
}

// The count of 8 bounds the loop should a popup stay active after close.
void CloseLeftPopups(QDialog &dialog)
{
    for (QCompleter *completer : dialog.findChildren<QCompleter *>())
        if (QAbstractItemView *list = completer->popup(); list && list->isVisible())
            list->hide();
    // The dialog was modal: no popup shown now was opened before it.
    for (int k = 0; k < 8 && QApplication::activePopupWidget(); ++k)
        QApplication::activePopupWidget()->close();
}

FileChoiceAnswerer InstallFileChoiceAnswerer(FileChoiceAnswerer answerer)
{
    // The old answerer must be moved out before the assignment overwrites it.
    FileChoiceAnswerer previous = std::move(installedChoiceAnswerer());
    installedChoiceAnswerer() = std::move(answerer);
    return previous;
}

} // namespace orvik
