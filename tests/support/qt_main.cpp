// main() for tests that need a Qt application object: a QCoreApplication for
// event loops and queued calls between threads, or a QApplication for widgets.
#include <gtest/gtest.h>

#ifdef TESSAVO_TEST_QCORE
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
