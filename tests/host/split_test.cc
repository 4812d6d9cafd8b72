// Split: the items of names such as block/parcel/building.
#include "host/split.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kroki::host {
namespace {

// One call of Split with the items it must give, in order; `what` appears only in the failure
// message.
struct SplitCase {
  const char* what;
  char delimiter;
  std::string text;
  std::vector<std::string> items;
};

// A blank next to a delimiter merges with it, so "a / b" has two items, while two delimiters
// enclose an empty one. At the end "a/b/" adds an empty item but "a/b/ " does not, because the
// blank follows the delimiter. The control character case is written as two literals since \x01
// would otherwise take the digits 12 into its escape.
const SplitCase kSplitCases[] = {
    {"block and parcel", '/', "105/12", {"105", "12"}},
    {"building name", '/', "105/12/A", {"105", "12", "A"}},
    {"blank separates like the delimiter", '/', "12/5/A BLOK", {"12", "5", "A", "BLOK"}},
    {"trailing delimiter adds one empty item", '/', "a/b/", {"a", "b", ""}},
    {"delimiter then blank at the end adds nothing", '/', "a/b/ ", {"a", "b"}},
    {"blanks around the delimiter", '/', "a / b", {"a", "b"}},
    {"two delimiters give an empty item", '/', "a//b", {"a", "", "b"}},
    {"leading delimiter gives an empty first item", '/', "/a", {"", "a"}},
    {"only a delimiter", '/', "/", {"", ""}},
    {"quoted item keeps blanks and slashes", '/', "\"A BLOK/2\"/5", {"A BLOK/2", "5"}},
    {"doubled quotes stand for one", '/', "\"say \"\"hi\"\"\"/x", {"say \"hi\"", "x"}},
    {"empty quoted item", '/', "\"\"/x", {"", "x"}},
    {"unclosed quote runs to the end", '/', "\"a/b", {"a/b"}},
    {"text after a closing quote is the next item", '/', "\"ab\"cd", {"ab", "cd"}},
    {"leading control characters are skipped",
     '/',
     "\t\r\n \x01"
     "12/5",
     {"12", "5"}},
    {"tabs and line ends separate", '/', "12\t5\n6", {"12", "5", "6"}},
    {"empty text gives nothing", '/', "", {}},
    {"blank text gives nothing", '/', "  \t ", {}},
    {"other delimiter", '_', "105_3", {"105", "3"}},
    {"Turkish letters stay in one item", '/', "ÇİĞ/ŞÖ Ü", {"ÇİĞ", "ŞÖ", "Ü"}},
};

TEST(Split, ItemsFollowTheQuotingAndBlankRules) {
  for (const SplitCase& c : kSplitCases) {
    std::vector<std::string> list;
    Split(c.delimiter, c.text, list);
    // A failed case does not end the loop, so one run reports every case that is wrong.
    EXPECT_EQ(list, c.items) << c.what << ": [" << c.text << "]";
  }
}

TEST(Split, ClearsTheListFirst) {
  std::vector<std::string> list = {"old", "items"};
  Split('/', "1/2", list);
  EXPECT_EQ(list, (std::vector<std::string>{"1", "2"}));
  // Empty text has to clear the list too; returning early before the clear would leave "1" and "2"
  // behind.
  Split('/', "", list);
  EXPECT_TRUE(list.empty());
}

}  // namespace
}  // namespace kroki::host
