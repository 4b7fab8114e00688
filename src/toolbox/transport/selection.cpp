/*
 * Answers questions about the selected node by asking the installed provider, or with a fixed
 * default when there is none.
 */
#include "toolbox/transport/selection.h"

#include <atomic>

namespace orvik {

namespace {
// Atomic for the pointer only; it does not keep the provider alive.
std::atomic<SelectionProvider *> g_provider{nullptr};
}

void InstallSelectionProvider(SelectionProvider *provider)
{
    g_provider.store(provider);
}

SelectionProvider *InstalledSelectionProvider()
{
    return g_provider.load();
}

QString SelectedIp()
{
    // Loaded once, so the null test and the call use the same pointer.
    const SelectionProvider *p = g_provider.load();
    return p ? p->selectedIp() : QString();
}

int SelectedPort()
{
    const SelectionProvider *p = g_provider.load();
    return p ? p->selectedPort() : -1;
}

int SelectedType()
{
    const SelectionProvider *p = g_provider.load();
    return p ? p->selectedType() : 0;
}

int SelectedSubtype()
{
    const SelectionProvider *p = g_provider.load();
    return p ? p->selectedSubtype() : 0;
}

int SelectedTypeKey()
{
    const SelectionProvider *p = g_provider.load();
    return p ? p->selectedTypeKey() : -1;
}

} // namespace orvik
