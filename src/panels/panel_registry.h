#pragma once

#include "panels/base/t_dev_infos.h"

#include <QtCore/QString>

#include <span>

namespace orvik {

// A hardware subtype that a registration names in the catalogue.
struct TSubtypeRegistration {
    quint16 subtype;
    const char *name;
};

// One device-panel registration: the device kind, its panel class, its display name (UTF-8) and
// whether the panel is made at start-up or on first selection.
struct TPanelRegistration {
    const char *registrar;
    int type;
    const char *panelClass;
    const char *displayName;
    bool lazy;
    std::span<const TSubtypeRegistration> subtypes;
    TPanelFactory factory;
};

// The registrations in their fixed order: the order of the start-up panels' tabs, and which record
// a type lookup finds first.
std::span<const TPanelRegistration> PanelRegistrations();

// How the main window makes one of the panels it builds in.
enum class TBuiltinPanelKind {
    OwnSheetCloseList, // own sheet, set up by hand, kept in the close list, not addable
    PanelTab,          // CreatePanelTab, entered under its key, addable under its key
    HeldOutside,       // own sheet, idle set-up, held by the main window outside the panel table
    BuiltinTab,        // CreateBuiltinPanelTab
};

struct TBuiltinPanel {
    const char *factoryName;
    int enabledBy;   // the type whose enabled state decides whether the panel is made
    int key;         // its panel-table key
    const char *panelClass;
    const char *caption;
    const char *sheetName;
    TBuiltinPanelKind kind;
    TPanelFactory factory;
};

// The panels built into the main window, in the order the main window makes them.
std::span<const TBuiltinPanel> BuiltinPanels();

// A device page of the main window itself, for the oldest device kinds.
struct TBuiltinPage {
    const char *pageName;
    const char *caption;
    std::span<const int> treeTypes;
};

std::span<const TBuiltinPage> BuiltinPages();

// Calls every registration in order, then loads the device-type catalogue (which names the subtypes
// the registrations declared).
void RegisterAllDevicePanels();

} // namespace orvik
