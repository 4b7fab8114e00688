namespace orvik { int editorsAnchor() { return 0; } }
