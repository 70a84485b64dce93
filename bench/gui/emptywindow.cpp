// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the GUI start: an empty Qt window of the given size in the program's style.
//   emptywindow WIDTH HEIGHT

#include <QApplication>
#include <QStyleFactory>
#include <QWidget>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QWidget w;
    w.setWindowTitle("Leer");
    w.resize(argc > 2 ? std::atoi(argv[1]) : 875, argc > 2 ? std::atoi(argv[2]) : 618);
    w.show();
    return QApplication::exec();
}
