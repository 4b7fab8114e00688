#pragma once

#include <QtCore/QString>
#include <QtWidgets/QFileDialog>

#include <functional>

class QDialog;
class QWidget;

namespace orvik {

// Every file dialog of the console goes through this one seam, as message boxes go through theirs:
// the console shows a real modal file dialog; a test or a benchmark installs an answerer that
// returns the file it chose (empty: the operator cancelled), so no window is built or waited on.
struct FileChoiceRequest
{
    QWidget *parent = nullptr;
    bool save = false;       // a save names a file that may not exist yet; an open needs one that does
    QString caption;
    QString directory;       // where the dialog starts (or the file it proposes)
    QString filter;          // e.g. "bin (*.bin)"
    QString defaultSuffix;   // a save adds it to a typed name without one; an open takes it where
                             // that file exists (TSuffixOpenDialog)
};

// An open dialog that takes a name typed without an extension as that name with `suffix` where that
// file exists, as a save of the same files adds it; any other name goes as typed.
class TSuffixOpenDialog : public QFileDialog
{
public:
    TSuffixOpenDialog(QWidget *parent, const QString &caption, const QString &suffix,
                      const QString &directory = QString(), const QString &filter = QString());

    void accept() override;

private:
    QString m_suffix;
};

using FileChoiceAnswerer = std::function<QString(const FileChoiceRequest &request)>;

// The chosen file, or empty when cancelled.
QString ChooseFile(const FileChoiceRequest &request);

// After a file dialog closed: closes the lists it left open (its name completer's list, shown again
// once the folder had been read), which would otherwise stay the application's active popup and
// take the next clicks.
void CloseLeftPopups(QDialog &dialog);

// Installs an answerer and returns the one it replaces; an empty answerer brings back real dialogs.
FileChoiceAnswerer InstallFileChoiceAnswerer(FileChoiceAnswerer answerer);

} // namespace orvik
