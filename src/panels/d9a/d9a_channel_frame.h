#pragma once

#include "toolbox/transport/block_layout.h"
#include "toolbox/widgets/block_binder.h"

#include <QtCore/QByteArray>
#include <QtWidgets/QFrame>

#include <memory>

class QCheckBox;
class QTabWidget;

namespace orvik {

class TExtrScrollBar;

// One encoder channel of the SD encoder-multiplexers (0x9A has four, 0x9B one): the declared rows
// of its channel record laid out on the frame, the four level bars (0..255), the audio gain bar
// (-20..12, 0x9A only) and the hidden "Auto" box that the panel's Get sets. The frame talks to no
// device: its panel hands it the record to show and collects it back.
class TD99Params : public QFrame
{
    Q_OBJECT

public:
    TD99Params(const TBlockLayout &layout, QWidget *parent = nullptr);
    ~TD99Params() override;

    const TBlockLayout &layout() const { return m_binder->layout(); }

    // Shows a record of the layout's size (bars clamped to their ranges, lists without handlers).
    void ShowRecord(const QByteArray &record);
    // Collects into a copy of `record` (the bytes last read) and returns it; the bytes no control
    // shows stay as read. A text that does not convert, a value past its field or a PID above
    // 0x1FFF raises ConversionError naming the field; nothing is returned then.
    QByteArray CollectRecord(const QByteArray &record) const;

    TBlockBinder &binder() { return *m_binder; }

    QTabWidget *PageControl2 = nullptr;
    TExtrScrollBar *scbVideoBrightness = nullptr;
    TExtrScrollBar *scbVideoContrast = nullptr;
    TExtrScrollBar *scbVideoSaturation = nullptr;
    TExtrScrollBar *scbVideoHue = nullptr;
    TExtrScrollBar *scbAudio_gain = nullptr; // only when the layout has the row
    QCheckBox *chkAuto = nullptr;            // hidden

private:
    std::unique_ptr<TBlockBinder> m_binder;
};

} // namespace orvik
