// The sketch commands of the kroki program as a user runs them.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace kroki::cli {
namespace {

using testing::RunKroki;
using testing::ShellQuote;
using testing::TempDir;

TEST(KrokiTemplateCli, WritesTheDefaultTemplateThatADxfReaderOpens) {
  TempDir dir;
  const std::string dxf = dir.File("kroki_sablon.dxf");
  const auto made = RunKroki("template new " + ShellQuote(dxf));
  ASSERT_EQ(made.exit_code, 0) << made.output;
  // An independent reader finds the placeholders and the legend frame.
  const auto check = testing::Run(testing::Python() + " -c " +
                                  ShellQuote("import ezdxf,sys\n"
                                             "d=ezdxf.readfile(sys.argv[1])\n"
                                             "t=[e.dxf.text for e in d.modelspace().query('TEXT')]\n"
                                             "assert all(p in t for p in ['$ILCE','$PFT','$KRKNO','$NO']), t\n"
                                             "assert len(d.modelspace().query('*[layer==\"LEJANT\"]'))>=1\n"
                                             "print('ok')") +
                                  " " + ShellQuote(dxf));
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

TEST(KrokiTemplateCli, RefusesAnOutputThatIsNotADrawing) {
  TempDir dir;
  const auto made = RunKroki("template new " + ShellQuote(dir.File("sablon.txt")));
  EXPECT_EQ(made.exit_code, 2) << made.output;
}

}  // namespace
}  // namespace kroki::cli
