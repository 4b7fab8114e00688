#include "toolbox/widgets/file_choice.h"

#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCompleter>
#include <QtWidgets/QFileDialog>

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
    if (const FileChoiceAnswerer &answerer = installedChoiceAnswerer())
        return answerer(request);
    QFileDialog dialog(request.parent, request.caption, request.directory, request.filter);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.defaultSuffix.isEmpty())
        dialog.setDefaultSuffix(request.defaultSuffix);
    const int answer = dialog.exec();
    CloseLeftPopups(dialog);
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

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
    FileChoiceAnswerer previous = std::move(installedChoiceAnswerer());
    installedChoiceAnswerer() = std::move(answerer);
    return previous;
}

} // namespace orvik
