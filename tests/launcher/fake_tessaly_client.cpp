/*
 * Opens the recording library under the path the build gives it, looks up its three read-back
 * functions by name, and turns its records into a Qt list.
 */
#include "launcher/fake_tessaly_client.h"

#include <dlfcn.h>

namespace orvik::test {

FakeTessalyClient::FakeTessalyClient()
{
    m_handle = ::dlopen(ORVIK_FAKE_TESSALY, RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr)
        return;
    m_count = reinterpret_cast<int (*)()>(::dlsym(m_handle, "FakeTessalyCallCount"));
    m_callAt = reinterpret_cast<int (*)(int, std::uint32_t *, int *)>(::dlsym(m_handle, "FakeTessalyCallAt"));
    m_reset = reinterpret_cast<void (*)()>(::dlsym(m_handle, "FakeTessalyReset"));
    // The library may already be loaded in this process with earlier calls in its record, so the
    // client starts from an empty one.
    reset();
}

FakeTessalyClient::~FakeTessalyClient()
{
    if (m_handle != nullptr)
        ::dlclose(m_handle);
}

QString FakeTessalyClient::path()
{
    return QString::fromUtf8(ORVIK_FAKE_TESSALY);
}

bool FakeTessalyClient::isOpen() const
{
    return m_count != nullptr && m_callAt != nullptr && m_reset != nullptr;
}

void FakeTessalyClient::reset()
{
    if (m_reset != nullptr)
        m_reset();
}

QList<TessalyCall> FakeTessalyClient::calls() const
{
    QList<TessalyCall> result;
    if (!isOpen())
        return result;
    // The library counts calls past its 64 slots too, but returns 0 for their indexes, so the list
    // stops at 64 entries.
    const int count = m_count();
    for (int i = 0; i < count; ++i) {
        TessalyCall call;
        if (m_callAt(i, &call.ipNetworkOrder, &call.kind) != 0)
            result.append(call);
    }
    return result;
}

} // namespace orvik::test
