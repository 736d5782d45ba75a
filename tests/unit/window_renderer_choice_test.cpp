// Which renderer draws the window: the software one where no GPU can draw,
// the accelerated one where a GPU can or the user named a driver.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window/renderer_choice.hpp"

namespace {

using window::RendererKind;

// Both flags are tried in all four combinations: either one alone is enough for the accelerated
// renderer.
TEST(WindowRendererChoice, SoftwareOnlyWithoutAGpuAndWithoutANamedDriver) {
  EXPECT_EQ(window::first_renderer(false, false), RendererKind::kSoftware);
  EXPECT_EQ(window::first_renderer(false, true), RendererKind::kAccelerated);
  EXPECT_EQ(window::first_renderer(true, false), RendererKind::kAccelerated);
  EXPECT_EQ(window::first_renderer(true, true), RendererKind::kAccelerated);
}

TEST(WindowRendererChoice, SoftwareRasterisersAreKnownByTheirRendererString) {
  struct Case {
    const char* gl_renderer;
    bool software;
  };
  // Upper-case LLVMPIPE must match too, so case does not count. The AMD string names LLVM yet is
  // hardware, so a match on "LLVM" alone would be wrong.
  const Case cases[] = {
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"LLVMPIPE", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(window::renders_in_software(c.gl_renderer), c.software) << c.gl_renderer;
  }
}

// Each test gets its own empty directory in place of the system's device directory. The control
// device's path lies in it too, so the machine's real GPU cannot change a result.
class GpuDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/glim-dri-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  // The temporary stream closes at the end of the statement, so the empty file exists before
  // present() looks.
  void node(const std::string& name) { std::ofstream(dir + "/" + name) << ""; }
  bool present() { return window::gpu_device_present(dir.c_str(), (dir + "/nvidiactl").c_str()); }
  std::string dir;
};

// Each node is removed before the next is made, so every true result rests on one node; by-path
// stays throughout and never counts.
TEST_F(GpuDevice, ARenderOrCardNodeOrTheNvidiaControlDeviceIsAGpu) {
  EXPECT_FALSE(present());  // empty
  node("by-path");
  EXPECT_FALSE(present());
  node("renderD128");
  EXPECT_TRUE(present());
  ::unlink((dir + "/renderD128").c_str());
  node("card0");
  EXPECT_TRUE(present());
  ::unlink((dir + "/card0").c_str());
  node("nvidiactl");
  EXPECT_TRUE(present());
}

TEST_F(GpuDevice, ANodeThatCannotBeOpenedIsNone) {
  // Permission bits do not stop root, so mode 0 would still let the node open.
  if (::geteuid() == 0) GTEST_SKIP() << "root opens every node";
  node("renderD128");
  ::chmod((dir + "/renderD128").c_str(), 0);
  EXPECT_FALSE(present());
}

// With both paths missing the answer is a plain false, not an error.
TEST(WindowRendererChoice, NoDriDirectoryIsNoGpu) {
  EXPECT_FALSE(window::gpu_device_present("/nonexistent/dri", "/nonexistent/nvidiactl"));
}

}  // namespace
