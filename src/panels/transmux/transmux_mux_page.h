#pragma once

#include "toolbox/psi/prg_info.h"
#include "toolbox/transport/address_getters.h"
#include "toolbox/transport/writes_in_turn.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptChannels;
class TYesNoShape;
struct TJobWrites;

// What sets the transmux units apart on their Mux page: the type byte of their requests and their
// channels (names of the input and output channel nodes, one per channel). The on/off table holds
// one 128-byte row per channel.
struct TTransmuxProfile {
    std::uint8_t type = 0;
    QStringList inputChannels;
    QStringList outputChannels;
    // The captions of the four input lock lamps (spAsi1, spAsi2, spQpsk, spAsi3).
    QStringList lampLabels;
    int channels() const { return int(inputChannels.size()); }
    int onOffSize() const { return channels() * kOnOffRow; }
    static constexpr int kOnOffRow = 128;
};

// The "Mux " page of the transmux units: the input and output program trees with their CA lists,
// program selection through the device's on/off table, the program description and output CA list
// edits, and the list-read time-out shared by every transmux panel. It keeps the device's program
// lists and the on/off table as last read; requests go to the owner's bound address. Binding the
// panel to another unit forgets the lists and the CA lists shown; an output channel's program and
// CA list are edited only once "Refresh Output" has read that channel from the unit bound.
class TTransmuxMuxPage : public QWidget
{
    Q_OBJECT

public:
    TTransmuxMuxPage(TTransmuxProfile profile, TAddressGetters address, QWidget *parent = nullptr);
    ~TTransmuxMuxPage() override;

    void InitUI();
    // Both trees back to their root and empty channel nodes.
    void RebuildTrees();

    const TTransmuxProfile &profile() const { return m_profile; }
    const TPrgInfoList &inputPrograms(int channel) const;
    const TPrgInfoList &outputPrograms(int channel) const;
    const TCaList &inputCaList(int channel) const;
    const TCaList &outputCaList(int channel) const;
    const std::vector<std::uint8_t> &onOffTable() const { return m_onOff; }

    // ---- Exchanges (channels 1..count; others send nothing) -----------------------------------------
    // Reads one channel's input or output program list into the model; without a whole list the
    // channel's lists stay as they were.
    bool ReadInputPrograms(int channel);
    bool ReadOutputPrograms(int channel);
    // Puts a list into the model (a loaded settings file); channels outside the unit are ignored.
    void setOutputPrograms(int channel, const TPrgInfoList &list);
    // The on/off table: the copy changes only with a reply of the table's exact size.
    bool ReadOnOffTable();
    bool WriteOnOffTable(const std::vector<std::uint8_t> &table);
    // The table's write as a step of a write in turn (a job's): its send holds only copies, and the
    // table is kept as the unit's once it went. A table of another size than the unit's is not sent.
    TWriteStep OnOffTableStep(const QString &name, const std::vector<std::uint8_t> &table);
    // Reads the whole table, changes the one program's byte and writes the table back. Nothing is
    // written when the read fails or the channel or index lies outside the table.
    bool SetPrgOnOff(int channel, int index, bool on);
    // Reads and lists every channel's output programs (what "Refresh Output" does); the channels
    // whose list did not arrive whole, which keep what they showed. Nothing when the job did not end
    // Done (its runner told it): every list stays as it was.
    std::optional<std::vector<int>> RefreshOutputLists();
    // Reads and lists every input channel's programs, channel after channel, as one job (what
    // "Refresh Input" does for the channel selected); a channel whose list did not arrive whole keeps
    // what it showed, and one warning names them. False when the job did not end Done: nothing of it
    // is taken. `writes`, when given, says what a Cancel leaves on the unit (a request that wrote before).
    bool RefreshInputLists(const TJobWrites *writes = nullptr);
    // Makes the device rebuild the channel's output (the reply is dropped).
    void RefreshDeviceOutput(int channel, int timeoutMs = 100000);
    // The same for every channel in turn, each waiting up to `timeoutMs`, as a job that writes: a
    // Cancel sends no further rebuild. False when the job did not end Done.
    bool RebuildDeviceOutputs(int timeoutMs, const TJobWrites &writes);
    // The wait for the rebuild of Select and Cancel (tests shorten it).
    void setRebuildTimeoutMs(int ms) { m_rebuildTimeoutMs = ms; }

    // The input lock lamps: lamp k lime when bit k - 1 of the flags is set, else red.
    void ShowLockFlags(std::uint8_t flags);

    // ---- Handlers ------------------------------------------------------------------------------------
    void btnRefreshInputClick();
    void btnRefreshOutClick();
    void btnSelectPrgClick();
    void btnUnSelectClick();
    void btnModifPrgClick();
    void btnModifCAClick();
    void edtTransMux_TimeoutChange();

    // The program node of `tree` under the channel whose data is the program index, or nullptr.
    static QTreeWidgetItem *PrgNode(QTreeWidget *tree, int channel, int index);

    // Edits a program's description (tests answer it); true on OK.
    std::function<bool(TPrgInfo &program)> editProgram;

    QTreeWidget *tvInputProgram = nullptr;
    QTreeWidget *tvOut1Program = nullptr;
    QTreeWidget *lvInCa = nullptr;
    QTreeWidget *lvOutCa = nullptr;
    QPushButton *btnRefreshInput = nullptr;
    QPushButton *btnRefreshOut = nullptr;
    QPushButton *btnSelectPrg = nullptr;
    QPushButton *btnUnSelect = nullptr;
    QPushButton *btnModifPrg = nullptr;
    QPushButton *btnModifCA = nullptr;
    QLabel *lblInputRefreshTimeOut = nullptr;
    QLineEdit *edtTransMux_Timeout = nullptr;
    std::array<TYesNoShape *, 4> lockLamps{}; // spAsi1, spAsi2, spQpsk, spAsi3

private:
    struct Channel {
        TPrgInfoList input;
        TCaList inputCa;
        TPrgInfoList output;
        TCaList outputCa;
    };
    bool validChannel(int channel) const { return channel >= 1 && channel <= m_profile.channels(); }
    QString ip() const;
    int port() const;
    void listOutput(int channel);
    // Select (on) or Cancel of one program on the device, as a job: the table's read, its write and
    // the rebuild of the channel's output. False (told, unless cancelled) when nothing was written.
    bool selectOnDevice(int channel, int index, bool on);
    // Raises ConversionError (nothing sent) unless the output channel was read from the bound unit.
    void requireOutputRead(int channel, const QWidget *control) const;

    TTransmuxProfile m_profile;
    TAddressGetters m_address;
    std::vector<Channel> m_channels;
    std::vector<std::uint8_t> m_onOff;
    std::unique_ptr<TKeptChannels> m_outputReads; // the output channels read from the bound unit
    int m_rebuildTimeoutMs = 100000;
};

} // namespace orvik
