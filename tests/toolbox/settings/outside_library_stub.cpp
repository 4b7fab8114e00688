// Stand-in for the maker's outside libraries: records each call of its entries.

#include <cstdint>

extern "C" {

// The test declares this struct again and reads it through a pointer, so fields must change in
// both places together.
struct OutsideStubCall
{
    int calls;
    unsigned mode;
    std::uint32_t address;
    unsigned port;
    unsigned char type;
    unsigned char b;
    unsigned char c;
    int kind;
};

// Static storage starts at zero.
static OutsideStubCall g_call;

// Serves both table editors, which differ in the kind they pass; the fields it does not set keep
// their earlier values.
__attribute__((visibility("default"))) void ShowTessaly(std::uint32_t address, int kind)
{
    ++g_call.calls;
    g_call.address = address;
    g_call.kind = kind;
}

__attribute__((visibility("default"))) void Show_NonLinear_Linear_V1_Dlg(unsigned mode, std::uint32_t address,
                                                                          unsigned port, unsigned char type,
                                                                          unsigned char b, unsigned char c)
{
    ++g_call.calls;
    g_call.mode = mode;
    g_call.address = address;
    g_call.port = port;
    g_call.type = type;
    g_call.b = b;
    g_call.c = c;
}

// Hands out the live record, not a copy, so later calls show through the same pointer.
__attribute__((visibility("default"))) const OutsideStubCall *OutsideStubLastCall()
{
    return &g_call;
}
}
