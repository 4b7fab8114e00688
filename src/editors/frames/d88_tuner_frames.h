#pragma once

#include "editors/frames/tfm_asi.h"
#include "editors/frames/tfm_dvbc.h"
#include "editors/frames/tfm_dvbs.h"
#include "editors/frames/tfm_dvbt.h"
#include "editors/frames/tuner_frame_base.h"
#include "toolbox/psi/tuner_input_params.h"
#include "toolbox/tables/text_value.h"

#include <QtWidgets/QFrame>

#include <cstdint>

class QLabel;
class QListWidget;
class QPushButton;

// Tuner input frames of the four-input QAM modulator (0x88) and of the 0x4D card page. One frame
// per input kind (DVB-C, DVB-S/S2, DVB-T, ASI); the 0x88 set adds a program check list and a PSI
// parse button below each frame. The frames are views: the owner fills their lists, loads them
// from a TTunerInputParams record and reads them back.

namespace orvik {

// ---- 0x4D set ------------------------------------------------------------------------------------

class TfmD4DDvbc : public TfmDvbc
{
    Q_OBJECT

public:
    explicit TfmD4DDvbc(QWidget *parent = nullptr);
    // Frequency, constellation and symbol-rate captions only (the owner fills the list and sets
    // the gauge captions).
    void InitTexts();
};

// The satellite frequency leads the first row, then the symbol rate and the LNB voltage; the 22 kHz
// list and the LNB frequency follow.
class TfmD4DDvbs : public TTunerFrameBase
{
    Q_OBJECT

public:
    explicit TfmD4DDvbs(QWidget *parent = nullptr);
    void InitTexts();

    QLineEdit *edtdvbsSatFreq = nullptr;
    QLineEdit *edtdvbsSymbolRate = nullptr;
    QComboBox *cbdvbsVolLNB = nullptr;
    QComboBox *cbdvbs22KHz = nullptr;
    QLineEdit *edtdvbsLNBFreq = nullptr;
    QLabel *lbldvbsSatFreq = nullptr;
    QLabel *lbldvbsSymbolRate = nullptr;
    QLabel *lbldvbsVolLNB = nullptr;
    QLabel *lbldvbs22KHz = nullptr;
    QLabel *lbldvbsLNBFreq = nullptr;

protected:
    // The DVB-S captions without the symbol rate's.
    void initCommonTexts();
};

// The transmission-mode row is hidden; its list is still loaded and read.
class TfmD4DDvbt : public TfmDvbt
{
    Q_OBJECT

public:
    explicit TfmD4DDvbt(QWidget *parent = nullptr);
};

class TfmD4DAsi : public TfmAsi
{
    Q_OBJECT

public:
    explicit TfmD4DAsi(QWidget *parent = nullptr);
    void InitTexts() {}

    QLabel *Label1 = nullptr; // "ASI", large and centred
};

// ---- 0x88 set ------------------------------------------------------------------------------------

// The program check list and the PSI parse button of an 0x88 input frame.
struct TD88ProgramSelect
{
    QLabel *lblPrgSel = nullptr;
    QListWidget *chkbPrgSel = nullptr;
    QPushButton *btnPsiParser = nullptr;
};

class TfmD88Dvbc : public TfmD4DDvbc, public TD88ProgramSelect
{
    Q_OBJECT

public:
    explicit TfmD88Dvbc(QWidget *parent = nullptr);
    // Also the gauge captions, "Prgram Select" and "PSI Parser".
    void InitTexts();
};

class TfmD88Dvbs : public TfmD4DDvbs, public TD88ProgramSelect
{
    Q_OBJECT

public:
    explicit TfmD88Dvbs(QWidget *parent = nullptr);
    void InitTexts() { initCommonTexts(); }
};

class TfmD88Dvbt : public TfmD4DDvbt, public TD88ProgramSelect
{
    Q_OBJECT

public:
    explicit TfmD88Dvbt(QWidget *parent = nullptr);
};

class TfmD88Asi : public QFrame, public TD88ProgramSelect
{
    Q_OBJECT

public:
    explicit TfmD88Asi(QWidget *parent = nullptr);
    void InitTexts() {}
};

// ---- The four frames of one 0x88 input -----------------------------------------------------------

enum class D88InputFrame { None, Asi, Dvbc, Dvbs, Dvbt };

// Input kinds of the 0x88 block: 0 ASI, 1 IP, 2 DVB-C, 3 DVB-S, 4 DVB-S2, 5 DVB-T; IP and unknown
// kinds show no frame.
D88InputFrame D88FrameForKind(std::uint8_t kind);

struct TD88InputFrames
{
    TfmD88Dvbc *dvbc = nullptr;
    TfmD88Dvbs *dvbs = nullptr;
    TfmD88Dvbt *dvbt = nullptr;
    TfmD88Asi *asi = nullptr;

    // Makes the four frames in `tab` (DVB-C visible, the others hidden), sets their captions and
    // fills their lists.
    static TD88InputFrames Make(QWidget *tab);

    // Hides all four, then shows the frame of the kind.
    void ShowKind(std::uint8_t kind) const;
    // Loads the DVB-C, DVB-S and DVB-T frames from the record, whatever the kind.
    void Load(const TTunerInputParams &params) const;
    // Reads the frame of the kind into the record; fields it does not carry keep their values, as
    // does a list showing no row (the record holds the value read), and ASI, IP and unknown kinds
    // leave the record as it is. Raises ConversionError (naming the edit)
    // for a text that is not a number or does not fit 32 bits; the record is then unchanged.
    void Read(std::uint8_t kind, TTunerInputParams &params) const;
    // Strength and quality gauges of the three tuner frames.
    void ShowSignal(std::uint8_t strength, std::uint8_t quality) const;
    // The program check lists of all four frames.
    QListWidget *programList(int index) const;
};

// ---- The four frames of one 0x4D input -----------------------------------------------------------

// Input kinds of the 0x4D block: 0 ASI; 2 DVB-C; 3, 4, 7 DVB-S/S2; 5 DVB-T; 6 ISDB-T (the DVB-T
// frame captioned "ISDB-T" without its transmission mode); other kinds show no frame.
struct TD4DInputFrames
{
    TfmD4DDvbc *dvbc = nullptr;
    TfmD4DDvbs *dvbs = nullptr;
    TfmD4DDvbt *dvbt = nullptr;
    TfmD4DAsi *asi = nullptr;

    // Makes the four frames in `tab` (DVB-C visible, the others hidden), sets their captions and
    // fills their lists.
    static TD4DInputFrames Make(QWidget *tab);
    void ShowKind(std::uint8_t kind) const;
    // Loads the DVB-C, DVB-S and DVB-T frames from the record, whatever the kind.
    void Load(const TTunerInputParams &params) const;
    // Reads the frame of the kind into the record (the ISDB-T frame's hidden transmission mode
    // included; a list showing no row keeps the record's value read); ASI and unknown kinds leave it. Raises ConversionError naming the edit; the record
    // is then unchanged.
    void Read(std::uint8_t kind, TTunerInputParams &params) const;
    void ShowSignal(std::uint8_t strength, std::uint8_t quality) const;
};

// The lists of the tuner frames, as value tables.
inline constexpr TTextValue kTunerDvbcConstellations[] = {
    {"16 QAM", 0}, {"32 QAM", 1}, {"64 QAM", 2}, {"128 QAM", 3}, {"256 QAM", 4}};
inline constexpr TTextValue kTunerLnbVoltages[] = {{"Vertical(13V)", 0}, {"Horizontal(18V)", 1}};
inline constexpr TTextValue kTuner22KHz[] = {{"OFF", 0}, {"ON", 1}};
inline constexpr TTextValue kTunerDvbtBandwidths[] = {{"6M", 0}, {"7M", 1}, {"8M", 2}};
inline constexpr TTextValue kTunerDvbtTransModes[] = {{"2K", 0}, {"8K", 1}};

// Fill a frame's lists from the tables (first row selected, signals quiet).
void FillTunerLists(TfmDvbc *frame);
void FillTunerLists(TfmD4DDvbs *frame);
void FillTunerLists(TfmDvbt *frame);

} // namespace orvik
