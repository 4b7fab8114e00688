namespace orvik { int shellCoreAnchor() { return 0; } }
