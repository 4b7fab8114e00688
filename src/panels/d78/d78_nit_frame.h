#pragma once

#include "editors/nit/isdb_nit_frame.h"
#include "toolbox/transport/address_getters.h"

#include <QtWidgets/QWidget>

#include <functional>

namespace orvik {

// The decoder's ISDB-T NIT: whether it is sent, its version, network id and name, and up to 20
// transport-stream entries edited with the NIT entry dialog. Get and Set move the whole block in
// pieces; nothing is read when the page shows. Requests go where the owner's getters say.
class TfmD78Nit : public TIsdbNitFrame
{
public:
    using Report = std::function<void(const QString &)>;

    explicit TfmD78Nit(QWidget *parent = nullptr);

    void setAddress(TAddressGetters getters) { m_address = std::move(getters); }
    void setSelector(int selector) { m_selector = selector; }
    void setReport(Report report) { m_report = std::move(report); }
    void InitTexts() {}

    void btnNit1GetClick() override;
    void btnNit1SetClick() override;

private:
    QString ip() const;
    int port() const;
    void report(const QString &message) const;

    TAddressGetters m_address;
    int m_selector = 0;
    Report m_report;
};

} // namespace orvik
