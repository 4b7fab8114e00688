#pragma once

#include "shell/core/device_name_file.h"

#include <QtWidgets/QDialog>

#include <functional>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace orvik {

// "Gen Dev Name File": the device-name grid ("Dev Id", "Display", "Old Name", "New Name") and the
// software name, written to and read back from a device-name file.
class TfrmDevNameManage : public QDialog {
    Q_OBJECT

public:
    // Asks for a file: (save?, proposed path) -> chosen path, empty when the operator cancelled.
    using FileChooser = std::function<QString(bool save, const QString &proposed)>;

    explicit TfrmDevNameManage(QWidget *parent = nullptr);

    // Fills the grid: a header row and one row per entry; the software name.
    void Fill(const TDevNameFileContent &content);
    TDevNameFileContent Content() const;

    // The file dialogs; tests install their own chooser.
    void SetFileChooser(FileChooser chooser) { m_chooser = std::move(chooser); }
    // The folder the file dialogs propose, like the log file's: the current folder unless set.
    void SetDataFolder(const QString &folder) { m_dataFolder = folder; }
    // The data folder with the program's name and the extension ".ini".
    QString ProposedPath() const;

    void Button1Click();          // save
    void LoadDevNameFileClick();  // load

    QTableWidget *sgDevNameManage = nullptr;
    QLineEdit *edtSoftwareName = nullptr;
    QPushButton *Button1 = nullptr;
    QPushButton *LoadDevNameFile = nullptr;
    QPushButton *Button2 = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    FileChooser m_chooser;
    QString m_dataFolder;
};

} // namespace orvik
