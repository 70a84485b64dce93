// Runs GoogleTest inside a QApplication, as the windows need one.

#include <gtest/gtest.h>

#include <QApplication>
#include <QStyleFactory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setApplicationName("Velkamorin");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
