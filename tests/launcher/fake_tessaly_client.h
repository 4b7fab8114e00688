#pragma once

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

namespace orvik::test {

struct TessalyCall
{
    std::uint32_t ipNetworkOrder = 0;
    int kind = 0;
};

// Reads back what the test build of libTessaly.so recorded. Holds the library open itself, so
// the record survives the launcher's own load and unload.
class FakeTessalyClient
{
public:
    FakeTessalyClient();
    ~FakeTessalyClient();
    FakeTessalyClient(const FakeTessalyClient &) = delete;
    FakeTessalyClient &operator=(const FakeTessalyClient &) = delete;

    static QString path();

    bool isOpen() const;
    void reset();
    QList<TessalyCall> calls() const;

private:
    void *m_handle = nullptr;
    int (*m_count)() = nullptr;
    int (*m_callAt)(int, std::uint32_t *, int *) = nullptr;
    void (*m_reset)() = nullptr;
};

} // namespace orvik::test
