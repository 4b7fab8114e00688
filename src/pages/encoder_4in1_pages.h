#pragma once

#include "pages/core/encoder_blocks.h"
#include "toolbox/widgets/kept_item.h"
#include "toolbox/tables/lamp_colour.h"

#include <QtCore/QObject>

#include <array>

class QLineEdit;
class QWidget;

namespace orvik {
class TYesNoShape;
}

namespace orvik::pages {

class TChoiceRadios;
class TEncoder4In1Channel;
class TPageHost;

// The 4-in-1 encoder's five pages (tree type 9): "General Parameters" and one page per channel,
// all editing the one 413-byte parameter block that they share. Every control writes its field as
// it changes; Refresh reads the block from the selected node, Confirm takes the stream ids and
// program numbers from their edits and sends the block.
class TEncoder4In1Pages : public QObject {
    Q_OBJECT

public:
    // The pages are made as children of `owner` (the main window's page control adds them).
    TEncoder4In1Pages(TPageHost &host, QWidget *owner);

    QWidget *General = nullptr; // tabEncoder4in1_General
    std::array<TEncoder4In1Channel *, 4> Channels{};

    // The buttons under the device tree while a type-9 node is selected.
    void BitBtn1Click(); // Refresh
    void BitBtn2Click(); // Confirm: a stream id or program number that is not a 16-bit hexadecimal
                         // number is refused with a message and nothing is sent

    void Show4In1EncoderBlock();
    // The pages' defaults, shown until a read (Confirm still waits for one); Refresh when the
    // selected node is online.
    void Set4In1EncoderDefaults();
    bool SaveEncoder4In1File(const QString &path);
    bool LoadEncoder4In1File(const QString &path);

    // The alarm lamps of CH1..CH4 on the General page (channel 1..4).
    void PaintLamp(int channel, LampColour colour);
    void PaintAllLamps(LampColour colour);
    TYesNoShape *Lamp(int channel) const { return m_lamps[std::size_t(channel - 1)]; }

    const Encoder4In1ParamBlock &Block() const { return m_block; }

    QLineEdit *Edit21 = nullptr;                // system output rate, Mbit/s
    QLineEdit *edtTs_Id = nullptr;
    QLineEdit *edtOriginal_Network_Id = nullptr;

private:
    // Whether the block came from the selected node, a file or the factory values; else says why
    // nothing is written.
    bool requireFilled();
    void buildGeneral();
    void rateChanged();
    void rateFinished();

    TPageHost &m_host;
    Encoder4In1ParamBlock m_block;
    TKeptItem *m_filled = nullptr; // read from the selected node, loaded from a file or factory values
    TChoiceRadios *m_insertSdt = nullptr;
    std::array<TChoiceRadios *, 4> m_multiplexing{};
    std::array<TYesNoShape *, 4> m_lamps{};
};

} // namespace orvik::pages
