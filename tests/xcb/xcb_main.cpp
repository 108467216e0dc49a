// The entry point of the xcb tests: the program's own X server first, then
// the tests, whose QApplication (qt_test_application.h) connects to it.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

#include "xvfb_server.h"

namespace kelmo::test {
namespace {
XvfbServer* server = nullptr;
}
XvfbServer& Xvfb() {
  return *server;
}
}  // namespace kelmo::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  auto xvfb = std::make_unique<kelmo::test::XvfbServer>();
  if (!xvfb->Running()) {
    std::fprintf(stderr, "The X server did not start: %s\n", xvfb->Error().c_str());
    return 1;
  }
  kelmo::test::server = xvfb.get();
  const int result = RUN_ALL_TESTS();
  kelmo::test::server = nullptr;
  return result;
}
