// Runs the window tests headless: the offscreen platform unless the caller
// chose another, and one QApplication for every test.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Tallovar");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
