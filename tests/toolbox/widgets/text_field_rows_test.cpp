/*
 * Checks how rows tying line edits to byte ranges move text out of a block and back. One form and
 * one block layout go through showing, collecting a changed text, refusing one that is too long,
 * and accepting one that fills its field exactly.
 */
#include "toolbox/tables/conversion_error.h"
#include "toolbox/widgets/text_field_rows.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

namespace orvik {
namespace {

// Each row gives object name, offset, length and label: edtName covers bytes 2 to 6, edtCode bytes
// 7 to 9 of the 11.
constexpr TTextFieldRow kTextFieldTestRows[] = {{"edtName", 2, 5, "Name"}, {"edtCode", 7, 3, nullptr}};

struct TextFieldForm {
    QWidget root;
    QLineEdit *name = new QLineEdit(&root);
    QLineEdit *code = new QLineEdit(&root);
    TextFieldForm()
    {
        name->setObjectName(QStringLiteral("edtName"));
        code->setObjectName(QStringLiteral("edtCode"));
    }
};

TEST(TextFieldRows, ShowCollectAndRefuse)
{
    TextFieldForm form;
    // The literal is split so that \x02 does not swallow "AB" as hex digits; the explicit 11 keeps
    // the embedded zero.
    const QByteArray block("\x01\x02" "AB\0xy" "eng" "\x09", 11);
    ShowTextFields(&form.root, kTextFieldTestRows, block);
    EXPECT_EQ(form.name->text(), QStringLiteral("AB"));
    EXPECT_EQ(form.code->text(), QStringLiteral("eng"));

    // Unchanged texts go back byte for byte; a changed one is zero-padded.
    QByteArray collected = block;
    form.code->setText(QStringLiteral("de"));
    CollectTextFields(&form.root, kTextFieldTestRows, collected);
    EXPECT_EQ(collected, QByteArray("\x01\x02" "AB\0xy" "de\0" "\x09", 11));

    // Longer than its field: refused, naming the field, with the block unchanged.
    form.code->setText(QStringLiteral("fr"));
    // Six characters for five bytes. The valid edit to the code field would reveal a partly
    // written block.
    form.name->setText(QStringLiteral("ABCDEF"));
    QByteArray refused = block;
    try {
        CollectTextFields(&form.root, kTextFieldTestRows, refused);
        ADD_FAILURE() << "not refused";
    } catch (const ConversionError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Name:"))) << e.message().toStdString();
    }
    EXPECT_EQ(refused, block);
    form.name->setText(QStringLiteral("ABCDE")); // exactly the field: no terminator
    CollectTextFields(&form.root, kTextFieldTestRows, refused);
    EXPECT_EQ(refused.mid(2, 5), QByteArray("ABCDE"));
}

} // namespace
} // namespace orvik
