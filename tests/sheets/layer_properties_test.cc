#include "sheets/layer_properties.h"

#include <gtest/gtest.h>

#include <string>

#include "sheets/sheet_error.h"

namespace kroki::sheets {
namespace {

TEST(SetPropertyText, SetsTheFirstChildOfTheDocumentElement) {
  struct Case {
    std::string xml;
    std::string expected;
  };
  const Case cases[] = {
      // The host's default document.
      {"<P><LayerColor>10</LayerColor><LayerLineFix>0</LayerLineFix></P>",
       "<P><LayerColor>10</LayerColor><LayerLineFix>1</LayerLineFix></P>"},
      // Missing: appended to the document element.
      {"<P><LayerColor>10</LayerColor></P>", "<P><LayerColor>10</LayerColor><LayerLineFix>1</LayerLineFix></P>"},
      // Empty element, empty document element, declaration and comments.
      {"<P><LayerLineFix/></P>", "<P><LayerLineFix>1</LayerLineFix></P>"},
      {"<P/>", "<P><LayerLineFix>1</LayerLineFix></P>"},
      {"<?xml version=\"1.0\"?><!-- x --><P a=\"b>c\">\n <LayerLineFix>0</LayerLineFix>\n</P>",
       "<?xml version=\"1.0\"?><!-- x --><P a=\"b>c\">\n <LayerLineFix>1</LayerLineFix>\n</P>"},
      // Only a direct child counts, and only one with exactly that name.
      {"<P><G><LayerLineFix>0</LayerLineFix></G><LayerLineFixed>0</LayerLineFixed></P>",
       "<P><G><LayerLineFix>0</LayerLineFix></G><LayerLineFixed>0</LayerLineFixed><LayerLineFix>1</LayerLineFix></P>"},
      // The first of two; nested content is replaced as a whole.
      {"<P><LayerLineFix><v>0</v></LayerLineFix><LayerLineFix>2</LayerLineFix></P>",
       "<P><LayerLineFix>1</LayerLineFix><LayerLineFix>2</LayerLineFix></P>"},
  };
  for (const Case& c : cases) EXPECT_EQ(SetPropertyText(c.xml, "LayerLineFix", "1"), c.expected) << c.xml;
}

TEST(SetPropertyText, EscapesTheValue) {
  EXPECT_EQ(SetPropertyText("<P/>", "Ad", "a<b&c"), "<P><Ad>a&lt;b&amp;c</Ad></P>");
}

TEST(SetPropertyText, MalformedDocumentsThrow) {
  for (const char* xml : {"", "text only", "<P><LayerLineFix>0</LayerLineFix>", "<P", "<!-- open"}) {
    EXPECT_THROW(SetPropertyText(xml, "LayerLineFix", "1"), SheetError) << xml;
  }
}

}  // namespace
}  // namespace kroki::sheets
