// Anchor of the toolbox widget library; its folders add the controls and dialogs.
namespace orvik {
int toolboxWidgetsAnchor() { return 0; }
} // namespace orvik
