// Stand-in for the outside table editor: records every call of its entry so a test can read them
// back through the other exported functions.
#include <cstdint>

namespace {

struct RecordedCall
{
    std::uint32_t ipNetworkOrder;
    int kind;
};

constexpr int kMaxCalls = 64;
RecordedCall g_calls[kMaxCalls];
int g_callCount = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) void ShowTessaly(std::uint32_t ipNetworkOrder, int kind)
{
    if (g_callCount < kMaxCalls)
        g_calls[g_callCount] = RecordedCall{ipNetworkOrder, kind};
    ++g_callCount;
}

__attribute__((visibility("default"))) int FakeTessalyCallCount()
{
    return g_callCount;
}

__attribute__((visibility("default"))) int FakeTessalyCallAt(int index, std::uint32_t *ipNetworkOrder, int *kind)
{
    if (index < 0 || index >= g_callCount || index >= kMaxCalls)
        return 0;
    *ipNetworkOrder = g_calls[index].ipNetworkOrder;
    *kind = g_calls[index].kind;
    return 1;
}

__attribute__((visibility("default"))) void FakeTessalyReset()
{
    g_callCount = 0;
}

} // extern "C"
