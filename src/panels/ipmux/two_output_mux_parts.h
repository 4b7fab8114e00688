#pragma once

#include <array>
#include <initializer_list>

class QBoxLayout;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace orvik {

class TLastPicked;

// Widget parts the two-output multiplexer panels share (the IP remultiplexers and the tuner
// multiplexer): their program routing page and the displays of their rate monitor.

// A push button with its caption and object name that never turns into the default button.
QPushButton *MakeMuxButton(QWidget *parent, const char *name, const char *caption);

// The button row above the program trees: the tree buttons (which leave the focus on the tree they
// act on), then on the right the list time-out label and edit (lblTimeOut, edtMuxTimeout).
QHBoxLayout *MakeMuxTreeButtonRow(QWidget *parent, std::initializer_list<QPushButton *> buttons, QLabel *&timeOutLabel,
                                  QLineEdit *&timeOutEdit);

// The program trees of the input and of outputs A and B (tvInputProgram, tvOut1Program,
// tvOut2Program) added to `page`: the input on the left, the outputs stacked on the right. `picked`
// follows the tree the operator picked in last; bound to another unit, none is.
void AddMuxProgramTrees(QWidget *parent, QBoxLayout *page, QTreeWidget *&input, QTreeWidget *&outA,
                        QTreeWidget *&outB, TLastPicked *&picked);

// The output tree the tree buttons act on: the output tree the operator picked in last; none when
// the input tree was picked after it, or no tree was.
QTreeWidget *MuxPickedOutputTree(const TLastPicked *picked);

// The read-only monitor displays of outputs A and B (program count, rate, largest rate) in two
// columns, named edtCurPrgCount1/edtCurStream1/edtMaxStream1 and ...2.
QGridLayout *MakeMuxMonitorDisplays(QWidget *parent, std::array<QLineEdit *, 3> &outA,
                                    std::array<QLineEdit *, 3> &outB);

} // namespace orvik
