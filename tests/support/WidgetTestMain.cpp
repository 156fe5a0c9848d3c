#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // the windows are drawn off screen when the tests run by hand or are listed, too
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
