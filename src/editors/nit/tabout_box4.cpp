/*
 * Builds a fixed form for one entry and signals acceptance through the enabled state of its OK
 * button, since both buttons just close the dialog. The fields keep their texts after closing, so
 * a caller can read them then.
 */
#include "editors/nit/tabout_box4.h"

#include "editors/nit/nit_key_filter.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

TAboutBox4::TAboutBox4(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox4"));
    setWindowTitle(QStringLiteral("NIT Operate"));
    auto *grid = new QGridLayout(this);
    // Creates the edit through the reference and limits its typing: digits only for the two ids,
    // digits and a point for frequency and symbol rate.
    const auto field = [&](int row, const QString &label, QLineEdit *&edit, const QString &text, bool point) {
        edit = new QLineEdit(text, this);
        NitKeyFilter::install(edit, point);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
    };
    field(0, QStringLiteral("TS_Stream_ID    "), Edit1, QString(), false);
    field(1, QStringLiteral("Org_Net_ID   "), Edit2, QString(), false);
    field(2, QStringLiteral("RF Frequency    "), Edit3, QStringLiteral("100"), true);
    grid->addWidget(new QLabel(QStringLiteral("MHz"), this), 2, 2);
    field(3, QStringLiteral("Symbol_Rate    "), Edit4, QStringLiteral("6.875"), true);
    grid->addWidget(new QLabel(QStringLiteral("MBound"), this), 3, 2);
    ComboBox1 = new QComboBox(this);
    for (const char *m : {"QPSK", "16QAM", "32QAM", "64QAM", "128QAM", "256QAM"})
        ComboBox1->addItem(QString::fromLatin1(m));
    // Counting from QPSK at 0, index 3 is "64QAM".
    ComboBox1->setCurrentIndex(3);
    grid->addWidget(new QLabel(QStringLiteral("Parameters    "), this), 4, 0);
    grid->addWidget(ComboBox1, 4, 1);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    grid->addWidget(BitBtn1, 5, 1);
    grid->addWidget(BitBtn2, 5, 2);
    connect(BitBtn1, &QPushButton::clicked, this, &TAboutBox4::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAboutBox4::BitBtn2Click);
}

// close() ends the dialog as rejected, just as Cancel does, so the result of exec() cannot tell
// the two apart.
void TAboutBox4::BitBtn1Click()
{
    close();
    // Under exec() this still runs before the caller goes on, because the event loop returns only
    // after this slot has finished.
    BitBtn1->setEnabled(false); // tells the user that the operator accepted
}

void TAboutBox4::BitBtn2Click()
{
    close();
}

} // namespace orvik
