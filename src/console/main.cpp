#include "shell/app/start_up.h"

#include <QtWidgets/QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    return orvik::WinMain();
}
