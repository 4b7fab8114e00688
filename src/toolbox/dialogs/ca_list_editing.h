#pragma once

#include "toolbox/psi/prg_info.h"

#include <QtCore/QString>

class QTreeWidget;
class QWidget;

namespace orvik {

// Lets the operator change the CA list a panel shows in `listView` (column 0 the EMM PID, column 1
// the CA system id, hexadecimal texts) in the "Modify CA" dialog and sends it. Does nothing for
// channel 0 or on Cancel. On OK every row is converted first (a text that is not hexadecimal
// raises ConversionError before anything changes); then the list is sent with SendCaList. Only when
// the device answered do `caList` and the list view take the edited rows; otherwise the common
// set-fault message is shown and both stay as they were. Returns the SendCaList result, or 0 when
// nothing was sent.
int EditCaList(quint8 b0, quint8 b1, quint8 b2, const QString &ip, int port, quint8 channel,
               QTreeWidget *listView, TCaList &caList, QWidget *parent = nullptr);

} // namespace orvik
