#include "toolbox/widgets/file_choice.h"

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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

FileChoiceAnswerer InstallFileChoiceAnswerer(FileChoiceAnswerer answerer)
{
    FileChoiceAnswerer previous = std::move(installedChoiceAnswerer());
    installedChoiceAnswerer() = std::move(answerer);
    return previous;
}

} // namespace orvik
