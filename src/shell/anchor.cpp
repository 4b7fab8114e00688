namespace orvik { int shellAnchor() { return 0; } }
