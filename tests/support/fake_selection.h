/*
 * Gives tests a fixed selection: the constructor installs the object as the selection provider,
 * and the destructor installs null, so no provider remains afterwards, not even one installed
 * earlier.
 */
#pragma once

#include "toolbox/transport/selection.h"

namespace orvik::test {

// A selected tree node for tests: installed while the object lives.
class FakeSelection : public SelectionProvider {
public:
    FakeSelection(QString ip, int port, int type = 0, int subtype = 0)
        : m_ip(std::move(ip)), m_port(port), m_type(type), m_subtype(subtype)
    {
        InstallSelectionProvider(this);
    }
    ~FakeSelection() override { InstallSelectionProvider(nullptr); }
    FakeSelection(const FakeSelection &) = delete;
    FakeSelection &operator=(const FakeSelection &) = delete;

    QString selectedIp() const override { return m_ip; }
    int selectedPort() const override { return m_port; }
    int selectedType() const override { return m_type; }
    int selectedSubtype() const override { return m_subtype; }
    // The key is the type alone: type 3 with subtype 2 gives 3.
    int selectedTypeKey() const override { return m_type; }

private:
    QString m_ip;
    int m_port;
    int m_type;
    int m_subtype;
};

} // namespace orvik::test
