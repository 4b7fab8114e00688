/*
 * Tests the PMT and CAT section editors together with the descriptor dialog they rely on. A
 * section is loaded into the editor's own model, show() turns it into tree rows, and the buttons
 * act on the selected row. The PMT tests check the model, or the bytes written from it, after each
 * change, while the CAT test checks that changes made in the tree reach the section on OK and not
 * on reject. The dialog steps are planted with WhenModal before the button that opens the dialog
 * is pressed.
 */
#include "editors/programs/frm_ca_section_form.h"
#include "editors/programs/frm_edit_desc.h"
#include "editors/programs/frm_pmt_sec.h"

#include "modal_helper.h"
#include "programs_fixture.h"
#include "toolbox/widgets/message_box.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

using namespace orvik;
using namespace orvik::test;
using namespace orvik::test::programs;

namespace {

// A PMT of program 1 with CA descriptors of tags 9, 5 and 9 and one video stream.
QByteArray pmtSection()
{
    const QByteArray descriptors = Bytes({0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00,   // CA 0x0B00, PID 0x100
                                          0x05, 0x04, 'H', 'D', 'M', 'V',        // registration
                                          0x09, 0x05, 0x0C, 0x00, 0xE2, 0x00, 0x77}); // CA 0x0C00, PID 0x200
    const QByteArray es = Bytes({0x02, 0xE1, 0x01, 0xF0, 0x00});
    QByteArray section = Bytes({0x02, 0xB0, 0x00, 0x00, 0x01, 0xC1, 0x00, 0x00, 0xE1, 0x01, 0xF0, 0x00});
    section[10] = char(0xF0 | (descriptors.size() >> 8));
    section[11] = char(descriptors.size());
    section += descriptors + es;
    // section_length counts what follows its own field: the three leading bytes are taken off and
    // the four CRC bytes still to be appended are added. Here 36 - 3 + 4 = 37, shown as 0x25.
    const int length = int(section.size()) - 3 + 4;
    section[1] = char(0xB0 | (length >> 8));
    section[2] = char(length);
    section += Bytes({0, 0, 0, 0}); // the CRC is not checked by the reader
    return section;
}

QStringList rootTexts(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        out << tree->topLevelItem(i)->text(0);
    return out;
}

class SectionEditorsTest : public ::testing::Test
{
protected:
    SectionEditorsTest() { SetLanguage(kLanguageEnglish); }
};

TEST_F(SectionEditorsTest, PmtEditorShowsCaDescriptorsAndEditKeepsEveryDescriptorInPlace)
{
    TfrmPmtSec editor;
    ASSERT_TRUE(editor.Pmt.Read(pmtSection()));
    editor.show();
    EXPECT_EQ(rootTexts(editor.tvCat),
              (QStringList{QStringLiteral("table_id:0x2"), QStringLiteral("section_length:0x25"),
                           QStringLiteral("program_number:0x1"), QStringLiteral("PCR_PID:0x101"),
                           QStringLiteral("program_info_length:0x13"), QStringLiteral("descriptor:"),
                           QStringLiteral("descriptor:")}));
    // Five header rows come first, then rows for CA descriptors alone. The registration descriptor
    // with tag 5 has no row, so row 6 is the third descriptor of the section.
    QTreeWidgetItem *second = editor.tvCat->topLevelItem(6);
    ASSERT_EQ(second->childCount(), 5);
    EXPECT_EQ(second->child(3)->text(0), QStringLiteral("CA_PID:0x200"));
    EXPECT_EQ(second->child(4)->text(0), QStringLiteral("Private Data Byte:77"));

    // Editing and deleting apply to a descriptor's top row; header rows and the child rows of a
    // descriptor leave the buttons disabled.
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(0));
    EXPECT_FALSE(editor.btnEditDesc->isEnabled());
    editor.tvCat->setCurrentItem(second->child(0));
    EXPECT_FALSE(editor.btnDel->isEnabled());
    editor.tvCat->setCurrentItem(second);
    ASSERT_TRUE(editor.btnEditDesc->isEnabled());

    WhenModal<TfrmEditDesc>([](TfrmEditDesc *d) {
        EXPECT_EQ(d->edtCA_PID->text(), QStringLiteral("200"));
        EXPECT_EQ(d->edtDescriptor_length->text(), QStringLiteral("5"));
        TypeInto(d->edtCA_PID, QStringLiteral("1ab"));
        // Three hex digits take two bytes, the last one filled up with a zero: 12 30. The length
        // becomes 4 + 2 = 6 while typing, before OK.
        TypeInto(d->edtPrivateDataByte, QStringLiteral("123"));
        EXPECT_EQ(d->edtDescriptor_length->text(), QStringLiteral("6"));
        Press(d->btnOk);
    });
    Press(editor.btnEditDesc);
    EXPECT_EQ(second->child(3)->text(0), QStringLiteral("CA_PID:0x1AB"));
    EXPECT_EQ(second->child(4)->text(0), QStringLiteral("Private Data Byte:1230"));

    QByteArray written;
    ASSERT_TRUE(editor.Pmt.Write(written));
    // The private data grew by one byte, so the loop is now 6 + 6 + 8 = 20 bytes long, with the
    // hidden registration descriptor still in the middle. The PID is written as E1 AB: the three
    // bits above its 13 keep their old value.
    const QByteArray descriptors = written.mid(12, 20);
    EXPECT_EQ(descriptors.toHex(' '), Bytes({0x09, 0x04, 0x0B, 0x00, 0xE1, 0x00, 0x05, 0x04, 'H', 'D', 'M', 'V', 0x09,
                                             0x06, 0x0C, 0x00, 0xE1, 0xAB, 0x12, 0x30})
                                          .toHex(' '));
    EXPECT_EQ(written.mid(32, 5), Bytes({0x02, 0xE1, 0x01, 0xF0, 0x00}));
}

TEST_F(SectionEditorsTest, PmtEditorAddsAndDeletesDescriptors)
{
    TfrmPmtSec editor;
    ASSERT_TRUE(editor.Pmt.Read(pmtSection()));
    editor.show();
    WhenModal<TfrmEditDesc>([](TfrmEditDesc *d) {
        EXPECT_EQ(d->edtDescriptor_tag->text(), QStringLiteral("9"));
        TypeInto(d->edtCA_system_ID, QStringLiteral("b00"));
        TypeInto(d->edtCA_PID, QStringLiteral("1FF"));
        TypeInto(d->edtPrivateDataByte, QStringLiteral("ABC"));
        Press(d->btnOk);
    });
    Press(editor.btnAddDes);
    ASSERT_EQ(editor.Pmt.descriptors.size(), 4);
    const TTSDescItem *added = editor.Pmt.descriptors.at(3);
    EXPECT_EQ(added->length, 6);
    // A new descriptor has zeros in the three bits above the PID, hence 01 FF. The odd digit count
    // in "ABC" is filled up to AB C0.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(added->data.data()), 6), Bytes({0x0B, 0x00, 0x01, 0xFF, 0xAB, 0xC0}));
    EXPECT_EQ(editor.tvCat->topLevelItemCount(), 8);

    // Row 5 is the first descriptor. Once it is deleted, the registration descriptor moves to the
    // front of the list, though it has no row itself.
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(5));
    Press(editor.btnDel);
    ASSERT_EQ(editor.Pmt.descriptors.size(), 3);
    EXPECT_EQ(editor.Pmt.descriptors.at(0)->tag, 5);
    EXPECT_EQ(editor.tvCat->topLevelItemCount(), 7);
}

TEST_F(SectionEditorsTest, DescriptorDialogRefusesAPidPastThirteenBitsAndChangesNothing)
{
    TfrmPmtSec editor;
    ASSERT_TRUE(editor.Pmt.Read(pmtSection()));
    const CPmt before = editor.Pmt;
    editor.show();
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(5));
    MessageBoxRecorder boxes;
    WhenModal<TfrmEditDesc>([&boxes](TfrmEditDesc *d) {
        // 0x2000 needs a fourteenth bit. After the refusal the dialog stays open, so the action
        // has to cancel it, or the modal loop would keep running.
        TypeInto(d->edtCA_PID, QStringLiteral("2000"));
        Press(d->btnOk);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(boxes.count(), 1);
        Press(d->btnCancel);
    });
    Press(editor.btnEditDesc);
    EXPECT_EQ(editor.Pmt, before);
}

TEST_F(SectionEditorsTest, CatEditorWritesTheTreeBackOnlyOnOk)
{
    TCA_section section;
    section.tableId = 1;
    section.sectionLength = 0x1B;
    section.lastSectionNumber = 0;
    for (int i = 0; i < 2; ++i) {
        TCA_desc desc;
        desc.caSystemId = quint16(0x0100 + i);
        desc.caPid = quint16(0x0200 + i);
        desc.privateLength = 1;
        desc.privateData[0] = quint8(0xA0 + i);
        section.descriptors.append(desc);
    }
    TfrmCA_SectionForm editor;
    editor.Section = section;
    editor.show();
    EXPECT_EQ(rootTexts(editor.tvCat).mid(0, 4),
              (QStringList{QStringLiteral("table_id:0x1"), QStringLiteral("section_length:0x1B"),
                           QStringLiteral("section_number:0x0"), QStringLiteral("last_section_number:0x0")}));
    // Two bytes of system ID, two of PID and one private byte make 5.
    EXPECT_EQ(editor.tvCat->topLevelItem(4)->child(1)->text(0), QStringLiteral("descriptor_length:0x5"));

    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(4));
    Press(editor.btnDel);
    // The row was deleted in the tree alone; rejecting leaves Section as it was.
    editor.reject();
    EXPECT_EQ(editor.Section, section);

    editor.show();
    // Showing the editor again rebuilds the tree from Section, so the deleted row is back: four
    // header rows and two descriptors.
    ASSERT_EQ(editor.tvCat->topLevelItemCount(), 6);
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(4));
    Press(editor.btnDel);
    editor.tvCat->setCurrentItem(editor.tvCat->topLevelItem(1));
    EXPECT_FALSE(editor.btnEditDesc->isEnabled());
    Press(editor.btnOk);
    ASSERT_EQ(editor.Section.descriptors.size(), 1);
    EXPECT_EQ(editor.Section.descriptors[0], section.descriptors[1]);
    // The given length is carried through unchanged, even though one descriptor is gone.
    EXPECT_EQ(editor.Section.sectionLength, 0x1B);
}

} // namespace
