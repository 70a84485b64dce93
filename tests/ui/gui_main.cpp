// SPDX-License-Identifier: GPL-3.0-or-later
// Runs GoogleTest inside a QApplication, as the windows need one.

#include <gtest/gtest.h>

#include <QApplication>

#include "ui/startup.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The windows run as the program runs them: its style, icon and German Qt texts.
    if (!ui::setUpApplication(app)) return 1;
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
