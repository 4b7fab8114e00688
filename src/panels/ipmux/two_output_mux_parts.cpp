/*
 * Builds the widgets of a two-output multiplexer page and wires up the tracking of which program
 * tree was picked last. The builders create named widgets under the caller's parent and hand them
 * back as results or through reference parameters. The layouts for the button row and the monitor
 * displays are returned for the caller to place, while the trees go straight into the page passed
 * in. The tracker created with the trees is what the lookup of the picked output tree reads later,
 * so both depend on the same order of trees.
 */
#include "panels/ipmux/two_output_mux_parts.h"

#include "toolbox/widgets/kept_state.h"
#include "toolbox/widgets/last_picked.h"
#include "toolbox/widgets/named_widget.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>

namespace orvik {

namespace {

QTreeWidget *muxPartsTree(QWidget *parent, const char *name)
{
    auto *tree = Named(new QTreeWidget(parent), name);
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    return tree;
}

} // namespace

QPushButton *MakeMuxButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = Named(new QPushButton(QString::fromLatin1(caption), parent), name);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter could then press
    // it.
    button->setAutoDefault(false);
    return button;
}

QHBoxLayout *MakeMuxTreeButtonRow(QWidget *parent, std::initializer_list<QPushButton *> buttons, QLabel *&timeOutLabel,
                                  QLineEdit *&timeOutEdit)
{
    auto *row = new QHBoxLayout;
    for (QPushButton *b : buttons) {
        b->setFocusPolicy(Qt::NoFocus);
        row->addWidget(b);
    }
    timeOutLabel = Named(new QLabel(parent), "lblTimeOut");
    timeOutEdit = Named(new QLineEdit(parent), "edtMuxTimeout");
    timeOutEdit->setMaximumWidth(60);
    row->addStretch();
    row->addWidget(timeOutLabel);
    row->addWidget(timeOutEdit);
    return row;
}

void AddMuxProgramTrees(QWidget *parent, QBoxLayout *page, QTreeWidget *&input, QTreeWidget *&outA,
                        QTreeWidget *&outB, TLastPicked *&picked)
{
    auto *trees = new QHBoxLayout;
    input = muxPartsTree(parent, "tvInputProgram");
    outA = muxPartsTree(parent, "tvOut1Program");
    outB = muxPartsTree(parent, "tvOut2Program");
    // Stretch 2 against 1 gives the input tree about two thirds of the width: of 900 pixels,
    // roughly 600 to 300.
    trees->addWidget(input, 2);
    auto *outputs = new QVBoxLayout;
    outputs->addWidget(outA);
    outputs->addWidget(outB);
    trees->addLayout(outputs, 1);
    page->addLayout(trees, 1);
    // The position in this list is the index MuxPickedOutputTree tests: input 0, output A 1,
    // output B 2. Moving the input from the front would make it pass for an output.
    picked = new TLastPicked(parent, {input, outA, outB});
    // The parameter is a reference to the caller's pointer, so the lambda captures a local copy
    // and does not depend on that variable later.
    TLastPicked *forgets = picked;
    new TKeptState(picked, [forgets] { forgets->Forget(); });
}

// Only an index above 0 counts, so a null tracker, the input tree at 0 and a negative index all
// give nullptr.
QTreeWidget *MuxPickedOutputTree(const TLastPicked *picked)
{
    // Watched in the order input, output A, output B.
    return picked && picked->index() > 0 ? picked->as<QTreeWidget>() : nullptr;
}

QGridLayout *MakeMuxMonitorDisplays(QWidget *parent, std::array<QLineEdit *, 3> &outA,
                                    std::array<QLineEdit *, 3> &outB)
{
    auto *displays = new QGridLayout;
    const char *namesA[] = {"edtCurPrgCount1", "edtCurStream1", "edtMaxStream1"};
    const char *namesB[] = {"edtCurPrgCount2", "edtCurStream2", "edtMaxStream2"};
    // The index is both the array slot and the grid row, so the two name lists must keep the same
    // order: i = 1 puts edtCurStream1 and edtCurStream2 side by side in row 1.
    for (int i = 0; i < 3; ++i) {
        outA[size_t(i)] = Named(new QLineEdit(parent), namesA[i]);
        outB[size_t(i)] = Named(new QLineEdit(parent), namesB[i]);
        outA[size_t(i)]->setReadOnly(true);
        outB[size_t(i)]->setReadOnly(true);
        displays->addWidget(outA[size_t(i)], i, 0);
        displays->addWidget(outB[size_t(i)], i, 1);
    }
    return displays;
}

} // namespace orvik
