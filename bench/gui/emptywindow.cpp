// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of the GUI start: an empty Qt window of the given size in the program's style, or
// one that shows a single line of text (the first text drawn is what starts fontconfig,
// FreeType and HarfBuzz, which every window with a caption pays).
//   emptywindow WIDTH HEIGHT [TEXT]

#include <QApplication>
#include <QLabel>
#include <QStyleFactory>
#include <QWidget>
#include <cstdlib>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QWidget w;
    w.setWindowTitle("Leer");
    w.resize(argc > 2 ? std::atoi(argv[1]) : 875, argc > 2 ? std::atoi(argv[2]) : 618);
    if (argc > 3) (new QLabel(QString::fromLocal8Bit(argv[3]), &w))->move(8, 8);
    w.show();
    return QApplication::exec();
}
