// HBTestMain: the main of every test executable: isolation, the Qt application, GoogleTest.
#include "HBFoundation/Platform/RunLoop/HBFoundationInitialize.h"
#include "HBFoundation/Platform/Testing/HBTestSupport.h"

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
  HB::Testing::prepareProcess();
  QGuiApplication app(argc, argv);
  HBFoundationInitialize();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
