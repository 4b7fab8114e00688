#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtWidgets/QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace orvik {

// One row of the "Modify CA" list: hexadecimal texts as the caller wrote them.
struct CaListRow {
    QString emmPid;
    QString caSystemId;

    bool operator==(const CaListRow &) const = default;
};

// "Modify CA": edits the EMM PID and CA system id of the rows it is given; it adds and removes no
// rows and does not check the texts.
class TfrmMoodifyCA : public QDialog {
    Q_OBJECT

public:
    explicit TfrmMoodifyCA(QWidget *parent = nullptr);

    void setRows(const QList<CaListRow> &rows);
    QList<CaListRow> rows() const;

    // Shows the rows modally; the edited rows after OK, nothing after Cancel.
    static std::optional<QList<CaListRow>> Execute(QWidget *parent, const QList<CaListRow> &rows);

    QTreeWidget *lvCa = nullptr;
    QLineEdit *edtEmmPid = nullptr;
    QLineEdit *edtCaSystemId = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void lvCaClick();
    void edtEmmPidExit();
    void edtCaSystemIdExit();
};

} // namespace orvik
