#pragma once

#include "editors/core/programs_spare_prg.h"
#include "editors/programs/pass_list_frame.h"

namespace orvik {

class TfmSparePrgItem;
class TKeptItem;

// The backup program list: one row per backup pair, edited with TfmSparePrgItem, converted to and
// from the device block.
class TfmSparePrg : public PassListFrame
{
    Q_OBJECT

public:
    static constexpr int kReplySize = 16384;
    static constexpr int kTimeoutMs = 1000;

    // `itemDialog` is the shared entry dialog; without one the frame makes its own.
    explicit TfmSparePrg(QWidget *parent = nullptr, TfmSparePrgItem *itemDialog = nullptr);

    void InitTexts();
    // Clears the list and adds one row per block row.
    void ShowTable(const TSparePrgBlock &block);
    // The list as the device block (1028 bytes when encoded).
    TSparePrgBlock BuildTable() const;

    // Binds Get and Set to the teletext multiplexer's requests ('G' 'C' 0x19 0x00 / 0x01 + block),
    // sent to the node selected in the device tree. A Get shows only a reply that echoes the
    // request and holds every row it announces.
    void bindTeletextMuxExchange();

    TfmSparePrgItem *ItemDialog() const { return m_dialog; }

signals:
    void refreshed(bool ok);
    void written(bool ok);

protected:
    void btnAddClick() override;
    void btnModifyClick() override;

private:
    void addRow(const TSparePrgItem &item);
    void refresh();
    void write();

    TfmSparePrgItem *m_dialog;
    // Where the rows a Set writes came from: the last whole read of the selected unit.
    TKeptItem *m_table = nullptr;
};

} // namespace orvik
