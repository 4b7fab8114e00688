#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/pid_lists.h"
#include "toolbox/widgets/kept_item.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLineEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TfmTransparentTransmit;
class TfrmTransparentTransmitTpl;
class TKeptItem;

using TD68Report = std::function<void(const QString &)>;

// The multiplexing page of the DTMB modulator: the input's programs (parsed on the device), the
// programs selected into the output, their descriptions, the output's ids, PID remapping and port
// mode. Requests go to the panel's address; nothing is read until a button asks. A channel whose
// list did not come whole keeps the programs it showed.
class TD68MulPage : public QWidget
{
    Q_OBJECT

public:
    TD68MulPage(TAddressGetters address, TD68Report report, QWidget *parent = nullptr);

    void InitTexts();

    // The program editor (tests answer it): edits the program, true on OK.
    std::function<bool(TPrgInfo &program)> programEditor;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QLineEdit *edtTimeout = nullptr;
    QLineEdit *edtTransport_stream_id = nullptr;
    QLineEdit *edtOriginal_network_id = nullptr;
    QRadioButton *rbPidMap = nullptr;
    QRadioButton *rbPidNotMap = nullptr;
    QRadioButton *rbPortModePass = nullptr;
    QRadioButton *rbPortModeMux = nullptr;
    QPushButton *btnMulGet = nullptr;
    QPushButton *btnMulSet = nullptr;
    QPushButton *btnTessaly = nullptr;

    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void btnMulGetClick();
    void btnMulSetClick();

private:
    void buildTrees();
    // One program list as its parts came: the parts' bytes, the bytes the device gave before a short
    // part, and the part the read stopped at (-1: none), silent or foreign.
    struct ListParts
    {
        QByteArray data;
        int received = 0;
        int stoppedAt = -1;
        bool stoppedSilent = false;
    };
    // The program lists of `channels` (part command 0x01 input, 0x05 output), part after part and each
    // waiting for its answer, as one job whose work holds only the address; with `parseMs` > 0 the
    // device is first asked to parse the first channel's input, waiting that long. Nothing unless the
    // job ended Done.
    std::optional<std::vector<ListParts>> readListsJob(int partCommand, const std::vector<int> &channels,
                                                       int parseMs = 0);
    // The list one read gave; nullopt (reported) when a part was missing or foreign.
    std::optional<TPrgInfoList> takeList(const ListParts &parts, int channel);
    // Lists a channel anew from a read (no programs when the read failed).
    void relistInput(QTreeWidgetItem *channelNode, int channel, const std::optional<TPrgInfoList> &list);
    void relistOutput(QTreeWidgetItem *channelNode, int channel, const std::optional<TPrgInfoList> &list);
    bool send(const QByteArray &datagram, int timeoutMs, const QString &what);

    TAddressGetters m_address;
    TD68Report m_report;
    // The multiplex settings and the port mode were read from the bound device: Set waits for both.
    TKeptItem *m_settingsRead = nullptr;
    TKeptItem *m_modeRead = nullptr;
    // The settings block and the port mode word as read: Set sends them with only the operator's
    // changes put over them.
    QByteArray m_settings;
    quint32 m_portMode = 0;
};

// The PID pass-through page: every Add, Modify, Delete and Clear is sent at once, one entry per
// request.
class TD68PassPage : public QWidget
{
    Q_OBJECT

public:
    TD68PassPage(TAddressGetters address, TD68Report report, QWidget *parent = nullptr);

    void InitTexts();
    // The frame's item editor: only the two PIDs can be changed.
    bool EditPassItem(TTransparentTransmitItem &item);

    // The entry dialog (tests answer it): edits the item, true on OK.
    std::function<bool(TTransparentTransmitItem &item)> passEntryDialog;

    TfmTransparentTransmit *fmTransparentTransmit1 = nullptr;

    void btnGetClick();
    void btnAddClick();
    void btnModifyClick();
    void btnDelClick();
    void btnClearClick();

private:
    void sendEntry(int command, const TTransparentTransmitItem &item, const QString &what);

    TAddressGetters m_address;
    TD68Report m_report;
    TfrmTransparentTransmitTpl *m_dialog = nullptr;
    // The table shown was read from the bound device: Add, Modify and Delete change it only then.
    TKeptItem *m_tableRead = nullptr;
    // Raises ConversionError (told by the caller's GuardConversion) unless the table was read.
    void requireTableRead() const;
};

} // namespace orvik
