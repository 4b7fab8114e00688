#pragma once

class QTreeWidget;

namespace orvik {

struct TCaList;

// Shows a CA list in a two-column list view: one row per entry, the EMM PID as the caption and the
// CA system id beside it, each as four upper-case hexadecimal digits. The view is emptied first;
// at most the list's 64 entries are shown however large its count byte. Returns the count byte.
int ShowCaList(const TCaList &caList, QTreeWidget *listView);

} // namespace orvik
