/*
 * Lets the operator type one CA descriptor as text and hands it back as converted values. An
 * editor calls setTexts, runs the dialog and, after result 1, takes values(). btnOkClick is the
 * only place that stores values, and it does so just before closing; Cancel closes with 2 and
 * leaves them alone.
 */
#include "editors/programs/frm_edit_desc.h"

#include "toolbox/texts/language.h"
#include "toolbox/widgets/key_press_value16_limit.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

namespace orvik {

TfrmEditDesc::TfrmEditDesc(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(Text(TextId::EditDescriptor));
    auto *layout = new QGridLayout(this);
    int row = 0;
    // The row counter is captured by reference, so each call fills the next grid row and the
    // buttons land below the last field.
    const auto field = [this, layout, &row](const char *caption, const char *name) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this), row, 0);
        layout->addWidget(edit, row, 1);
        ++row;
        return edit;
    };
    edtDescriptor_tag = field("descriptor tag(0x)", "edtDescriptor_tag");
    edtDescriptor_length = field("descriptor length", "edtDescriptor_length");
    edtCA_system_ID = field("CA system ID(0x)", "edtCA_system_ID");
    edtCA_PID = field("CA PID(0x)", "edtCA_PID");
    edtPrivateDataByte = field("private data byte(0x)", "edtPrivateDataByte");
    // The length is derived from the private data, so it cannot be typed and needs no key filter.
    edtDescriptor_length->setEnabled(false);
    for (QLineEdit *edit : {edtDescriptor_tag, edtCA_system_ID, edtCA_PID, edtPrivateDataByte})
        TKeyPress_Value16_Limit::instance().Bind(edit);

    btnOk = new QPushButton(Text(TextId::Ok), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel = new QPushButton(Text(TextId::Cancel), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(btnOk, row, 0);
    layout->addWidget(btnCancel, row, 1);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEditDesc::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(2); });
    // textEdited fires for typing but not for setText, so the length passed to setTexts stays on
    // show until the operator changes the private data.
    connect(edtPrivateDataByte, &QLineEdit::textEdited, this, &TfrmEditDesc::edtPrivateDataByteKeyUp);
}

void TfrmEditDesc::setTexts(const CaDescriptorTexts &texts)
{
    edtDescriptor_tag->setText(texts.tag);
    edtDescriptor_length->setText(texts.length);
    edtCA_system_ID->setText(texts.caSystemId);
    edtCA_PID->setText(texts.caPid);
    edtPrivateDataByte->setText(texts.privateData);
}

CaDescriptorTexts TfrmEditDesc::texts() const
{
    // The struct is filled by position: tag, length, CA system ID, CA PID, private data. Keep this
    // order in step with its members.
    return {edtDescriptor_tag->text(), edtDescriptor_length->text(), edtCA_system_ID->text(), edtCA_PID->text(),
            edtPrivateDataByte->text()};
}

void TfrmEditDesc::edtPrivateDataByteKeyUp()
{
    edtDescriptor_length->setText(QString::number(TypedDescriptorLength(edtPrivateDataByte->text())));
}

void TfrmEditDesc::btnOkClick()
{
    // Two hex digits make one byte, so "ABC" becomes "ABC0". The edit itself is changed, so the
    // operator sees the added digit if a field is then refused.
    if (edtPrivateDataByte->text().size() % 2 != 0)
        edtPrivateDataByte->setText(edtPrivateDataByte->text() + QLatin1Char('0'));
    QString error;
    const auto read = ReadCaDescriptorTexts(texts(), error);
    if (!read) {
        ShowMessageBox(this, error, windowTitle(), QMessageBox::Ok, QMessageBox::Warning);
        return;
    }
    // Reached only when the texts were read, so a refused OK keeps the values of the last accepted
    // one.
    m_values = *read;
    done(1);
}

} // namespace orvik
