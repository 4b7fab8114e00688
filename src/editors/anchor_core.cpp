namespace orvik { int editorsCoreAnchor() { return 0; } }
