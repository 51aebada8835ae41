#include <QApplication>

#include <gtest/gtest.h>

#include "QtBackend.h"

// Every test of the Qt window needs the application object (widgets, fonts
// and painting) and the Qt backend in use.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication Application(argc, argv);
    TQtBackend Backend;
    const TBackendInUse UsingQt(Backend);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
