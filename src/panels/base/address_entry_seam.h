#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace orvik {

// Panels ask the operator for an IP address, a port and a multicast flag through the shell's
// address dialog without knowing the shell: the shell hands over how the dialog is run, tests hand
// over their own. The editor returns true after OK, with the values written back.
using IpAndPortEditor = std::function<bool(std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent)>;

void SetIpAndPortEditor(IpAndPortEditor editor);
// False (values untouched) when no editor is set or the operator cancelled.
bool EditIpAndPort(std::uint32_t &address, std::uint16_t &port, bool &multicast, QWidget *parent);

} // namespace orvik
