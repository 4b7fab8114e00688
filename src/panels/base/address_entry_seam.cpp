/*
 * Holds one process-wide callback in a function-local static, so it is constructed on first use
 * whatever the initialisation order; setting an empty one turns editing off again.
 */
#include "panels/base/address_entry_seam.h"

namespace orvik {

namespace {

IpAndPortEditor &ipAndPortEditor()
{
    static IpAndPortEditor editor;
    return editor;
}

} // namespace

void SetIpAndPortEditor(IpAndPortEditor editor)
{
    ipAndPortEditor() = std::move(editor);
}

bool EditIpAndPort(std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent)
{
    const IpAndPortEditor &editor = ipAndPortEditor();
    return editor ? editor(address, port, multicast, parent) : false;
}

} // namespace orvik
