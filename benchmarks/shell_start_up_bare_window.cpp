// The bare side of the start-up benchmark: an empty Qt main window of the console's size, linked
// against Qt Widgets alone, shown, closed at the first idle moment of its event loop. Run by
// shell_start_up_benchmark, not on its own.

#include "close_at_first_idle.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(orvik::bench::kWindowWidth, orvik::bench::kWindowHeight);
    window.show();
    orvik::bench::CloseAtFirstIdle(&window);
    return QApplication::exec();
}
