// Widget-side test support; the gui test main sets the offscreen platform before QApplication exists.
namespace orvik::test {
int guiTestSupportAnchor() { return 0; }
} // namespace orvik::test
