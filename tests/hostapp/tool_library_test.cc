#include "hostapp/tool_library.h"

#include "hostapp/main_window.h"

#include "automation/class_registry.h"
#include "automation/host_objects.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "test_support.h"
#include "view_fixture.h"

namespace kroki::hostapp {
namespace {

struct Message {
  std::string caption;
  std::string text;
};

// The fake tool library, held open by the test too, so that its record of
// calls outlives the loader's unloading.
class FakeTool {
 public:
  explicit FakeTool(const char* path) : handle_(dlopen(path, RTLD_NOW | RTLD_LOCAL)) {
    if (!handle_) throw std::runtime_error(dlerror());
    take_ = reinterpret_cast<const char* (*)()>(dlsym(handle_, "FakeToolTakeCalls"));
    close_ = reinterpret_cast<void (*)()>(dlsym(handle_, "FakeToolCloseWindow"));
    close_();
    take_();
  }
  ~FakeTool() { dlclose(handle_); }
  std::string TakeCalls() { return take_(); }
  void CloseWindow() { close_(); }

 private:
  void* handle_;
  const char* (*take_)() = nullptr;
  void (*close_)() = nullptr;
};

TEST(ToolLibrary, DrivesTheLifecycleInOrder) {
  cadhost::CadHost host;
  host.NewDocument();
  FakeTool fake(FAKE_ZORELIN_OK);
  std::vector<Message> messages;
  {
    ToolLibrary tool(host, FAKE_ZORELIN_OK, [&](const std::string& caption, const std::string& text) {
      messages.push_back({caption, text});
    });
    ASSERT_TRUE(tool.Open());
    EXPECT_EQ(fake.TakeCalls(), "formavail SetNetcad(true) SetLayer(true) setSelect(true) ShowMyForm");
    // The window is open: asking again does nothing more.
    ASSERT_TRUE(tool.Open());
    EXPECT_EQ(fake.TakeCalls(), "formavail");
    // The user closed the window, which let the host objects go; the next
    // use hands them over again.
    fake.CloseWindow();
    ASSERT_TRUE(tool.Open());
    EXPECT_EQ(fake.TakeCalls(), "formavail SetNetcad(true) SetLayer(true) setSelect(true) ShowMyForm");
    tool.Shutdown();
    EXPECT_EQ(fake.TakeCalls(), "SetNetcad(false) SetLayer(false) setSelect(false) Release");
    EXPECT_FALSE(tool.Loaded());
  }
  EXPECT_TRUE(messages.empty());
  // Once shut down, the host's objects are no longer offered.
  void* object = nullptr;
  EXPECT_EQ(KrokiCreateInstance(automation::kClsidNcsObj, nullptr, automation::kIidNcsObj, &object),
            automation::kClassNotRegistered);
}

// "Dosya > Yeni Proje...": the chosen drawing is opened and the tool is
// shown on it (which sets up the project a drawing without one lacks).
TEST(ToolLibrary, ANewProjectOpensTheDrawingAndTheToolOnIt) {
  testing::Application();
  kroki::testing::TempDir dir;
  cadhost::CadHost maker;
  testing::DrawSmallDrawing(maker);
  const std::string drawing = dir.File("cizim.ncz");
  maker.SaveDrawingAs(drawing);
  FakeTool fake(FAKE_ZORELIN_OK);
  cadhost::CadHost host;
  {
    MainWindow window(host, FAKE_ZORELIN_OK);
    std::vector<std::string> messages;
    window.SetMessageSink([&](const QString&, const QString& text) { messages.push_back(text.toStdString()); });
    ASSERT_TRUE(window.NewProjectFor(QString::fromStdString(drawing)));
    EXPECT_EQ(host.ActiveDrawingPath(), std::filesystem::absolute(drawing).string());
    EXPECT_EQ(fake.TakeCalls(), "formavail SetNetcad(true) SetLayer(true) setSelect(true) ShowMyForm");
    EXPECT_FALSE(window.NewProjectFor(QString::fromStdString(dir.File("yok.ncz"))));
    EXPECT_EQ(fake.TakeCalls(), "");
    EXPECT_EQ(messages.size(), 1u);
    window.ShutdownTool();
  }
  fake.TakeCalls();
}

// A library that cannot serve, and what the message says.
struct FailureCase {
  std::string name;
  std::string path;  // "TEXT" for a text file made by the test
  std::vector<std::string> message_parts;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ToolLibraryFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(ToolLibraryFailure, ShowsTheFileAndTheReasonAndKeepsTheDrawing) {
  const FailureCase& c = GetParam();
  kroki::testing::TempDir dir;
  std::string path = c.path;
  if (path == "TEXT") {
    path = dir.File("zorelinK.so");
    std::ofstream(path) << "not a library\n";
  }
  cadhost::CadHost host;
  testing::DrawSmallDrawing(host);
  const std::size_t objects = host.Active().ObjectCount();
  std::vector<Message> messages;
  ToolLibrary tool(host, path, [&](const std::string& caption, const std::string& text) {
    messages.push_back({caption, text});
  });
  EXPECT_FALSE(tool.Open());
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_NE(messages[0].text.find(path), std::string::npos) << messages[0].text;
  for (const std::string& part : c.message_parts) {
    EXPECT_NE(messages[0].text.find(part), std::string::npos) << "no \"" << part << "\" in: " << messages[0].text;
  }
  EXPECT_EQ(host.DocumentCount(), 1);
  EXPECT_EQ(host.Active().ObjectCount(), objects);
  // Trying again fails the same way, without harm.
  EXPECT_FALSE(tool.Open());
  EXPECT_EQ(messages.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Libraries, ToolLibraryFailure,
    ::testing::Values(FailureCase{"MissingFile", "/nonexistent/zorelinK.so", {"No such file"}},
                      FailureCase{"NotALibrary", "TEXT", {"zorelinK.so"}},
                      FailureCase{"WithoutTheEntryPoint", FAKE_ZORELIN_NOENTRY, {"DllGetClassObject"}},
                      FailureCase{"AMemberFails", FAKE_ZORELIN_FAILING, {"SetNetcad", "0x80040154"}}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

TEST(ToolLibrary, StatusTextIsHex) {
  EXPECT_EQ(StatusText(automation::kFail), "0x80004005");
  EXPECT_EQ(StatusText(automation::kOk), "0x00000000");
}

}  // namespace
}  // namespace kroki::hostapp
