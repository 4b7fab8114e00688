#pragma once

#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orvik {

class TKeptItem;

// The QAM modulator's PID filter page. The device reports its filter as one flag byte per PID
// ('G' 0x5B 0x05, flags from byte 3) and takes a new one the same way (0x06, 8195 bytes).
// Select PID lists all 8192 PIDs with the device's marks (PID 8191 always marked), Get PID lists
// only the filtered PIDs (at most 300), a click on a row toggles its mark, Clear PID unmarks every
// row and PID Filter sends the marked rows (at most 200) as the new filter, only to the unit the list
// was read from.
class TD5BPidFilterPage : public QWidget
{
    Q_OBJECT

public:
    TD5BPidFilterPage(QWidget *parent, TAddressGetters address);

    void InitUI();

    static constexpr int kPidCount = 8192;
    static constexpr int kFlagMapSize = 3 + kPidCount;
    static constexpr int kMaxListed = 300;
    static constexpr int kMaxMarked = 200;

    // The PID of a row and whether it is marked.
    static int RowPid(const QTreeWidgetItem *row);
    static bool RowMarked(const QTreeWidgetItem *row);
    // "0x05", "0xFF", "0x1000".
    static QString PidHexText(int pid);

    QTreeWidget *ListView6 = nullptr;
    QPushButton *BitBtn44 = nullptr; // Select PID
    QPushButton *BitBtn20 = nullptr; // Clear PID
    QPushButton *BitBtn42 = nullptr; // Get PID
    QPushButton *BitBtn43 = nullptr; // PID Filter

private:
    // The unit's PID flags read as a job: nothing when the job was not Done (told by its runner),
    // else whether a reply came; `flags` holds only as many as it carried.
    std::optional<bool> readFlags(std::vector<bool> &flags);
    void selectPid();
    void getPid();
    void clearPid();
    void sendFilter();
    void toggle(QTreeWidgetItem *row);
    void setMark(QTreeWidgetItem *row, bool marked);
    void listLoaded();
    void message(const QString &text);

    TAddressGetters m_address;
    TKeptItem *m_list = nullptr; // where the list came from: a whole read of the bound unit
    bool m_truncated = false;    // the list holds only part of the device's filter
};

} // namespace orvik
