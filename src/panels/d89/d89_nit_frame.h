#pragma once

#include "editors/nit/isdb_nit_frame.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace orvik {

// One ISDB-T NIT of the ISDB-T remultiplexer (selector 0 or 1): NIT in use, version, network id and
// name, and the list of transport streams, each row keeping its entry. Get shows the device's
// block only when all of it arrived; Set checks every field before the first piece goes out and
// refuses a value past its field with a message.
class TfmD89Nit : public TIsdbNitFrame
{
public:
    explicit TfmD89Nit(QWidget *parent = nullptr);

    void InitUI();

    int selector = 0;
    std::function<QString()> OnGetIp;
    std::function<int()> OnGetPort;

    void btnNit1GetClick() override;
    void btnNit1SetClick() override;
};

} // namespace orvik
