#pragma once

#include "editors/core/nit_file.h"
#include "editors/core/nit_section.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace orvik {

class NitEntryList;
class TfrmNitEditing;

// What the NIT frame and the cable NIT frame share: the network parameters, the private network
// descriptor, the transport-stream lists with their entry dialog, the NIT file, and building the
// section and its packets. The two frames differ in their lists, the version number and the file
// form.
class NitFrameBase : public QWidget {
    Q_OBJECT
public:
    explicit NitFrameBase(QWidget *parent = nullptr);

    // The content as the controls hold it.
    NitContent content() const;

    // Builds the section (CRC included) or shows why it cannot and returns nothing. May append
    // a "0" to the descriptor content edit (a digit count must be even).
    QByteArray BuildNitSection();
    // The section as TS packets on PID 0x10, the continuity counter from 0; empty on error.
    QByteArray BuildNitPackets();

    // NIT file of the frame's form; errors are shown and leave the file or the frame as they were.
    bool saveToFile(const QString &path);
    bool loadFromFile(const QString &path);

    // How the file buttons ask for a name (tests put their own here); empty = cancelled.
    std::function<QString()> chooseSaveFile;
    std::function<QString()> chooseOpenFile;

    // Puts back what the operator chose for a NIT as a new frame holds it: the entry lists emptied,
    // the private descriptor off, and what a frame adds of its own (the outputs the NIT goes to, the
    // logical channel block). The texts are the owner's to forget.
    virtual void ForgetChoices();

    // Replaces what the send button does (owners wrap the packets in their own datagram).
    void setSendHandler(std::function<void()> handler);
    // Checked before every send of the send button: false stops it (the guard has said why).
    void setSendGuard(std::function<bool()> guard);

    QGroupBox *gbNitParameters;
    QLabel *lblNetworkId;
    QLineEdit *edtNetworkId;
    QLabel *lblNetworkName;
    QLineEdit *edtNetworkName;
    QCheckBox *chkDesc;
    QLabel *lblDescriptorTag;
    QLineEdit *edtDescriptor_tag;
    QLabel *lblDescriptorInfo;
    QLineEdit *edtDescriptor_Content;
    QCheckBox *cbReplaceNitTable;
    QGroupBox *GroupBox141;
    NitEntryList *lvCable;
    QToolButton *btnQam_Add;
    QToolButton *btnModify;
    QToolButton *btnDel;
    QToolButton *btnClear;
    QToolButton *btnRead;
    QToolButton *btnSave;
    QToolButton *btnSend;

public slots:
    void btnQam_AddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();
    void btnSaveClick();
    void btnReadClick();
    void chkDescClick();
    void cbReplaceNitTableClick();

protected:
    // Version handling: the number the next section carries, and what to do once it was built.
    virtual std::optional<int> nextVersion() = 0;
    virtual void versionUsed(int version) = 0;
    // Descriptors appended after the private descriptor; an error text stops the build.
    virtual QByteArray extraDescriptors(QString *error);
    virtual NitFileForm fileForm() const = 0;
    // The list Modify, Delete and Clear act on (null = none).
    virtual NitEntryList *targetList() const = 0;
    // Controls that "Replace NIT" enables besides the common ones.
    virtual QList<QWidget *> replaceControls() const { return {}; }
    // The satellite rows of the content, and rows a loaded file adds beyond the cable rows.
    virtual QList<NitEntryRow> satelliteRows() const { return {}; }
    virtual void appendLoaded(const NitContent &content);

    void showError(const QString &text);
    bool editEntry(NitEntryList *list, QTreeWidgetItem *item);
    // Writes the entry dialog's texts into a row of the cable or satellite list; a choice showing
    // no row gives `held`, the value of the row the dialog was opened with (0xFF for a new row).
    void StoreCableRow(QTreeWidgetItem *row, quint8 held = 0xFF);
    void StoreSatelliteRow(QTreeWidgetItem *row, quint8 held = 0xFF);
    NitEntryRow dialogRow(bool satellite, quint8 held) const;
    QToolButton *addButton(QToolButton *&button);
    void setCommonTexts();

    QGridLayout *m_params;
    QHBoxLayout *m_buttons;
    QVBoxLayout *m_lists;
    TfrmNitEditing *m_entryDialog = nullptr;
    std::function<void()> m_sendHandler;
    std::function<bool()> m_sendGuard;
};

} // namespace orvik
