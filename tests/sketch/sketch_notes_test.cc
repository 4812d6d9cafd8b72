/*
 * Checks how the notes of a sketch are worded, placed and wrapped. The tests put parcel and
 * building rows into a project database, then either compare the lists that ComposeSketchNotes
 * returns or let AddSketchNotes write them into the drawing and read the text objects back. The
 * fixture supplies the note wordings through profile settings, so the expected strings mix
 * sentences built by the code with those settings. WrapNoteLine is tested apart from this, on
 * plain strings without a workspace.
 */
#include "sketch/sketch_notes.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "db/database.h"
#include "db/roles.h"
#include "sketch_fixture.h"

namespace kroki::sketch {
namespace {

using host::HostObject;
using testing::At;

constexpr const char* kRuinedLayer = "YIKIK";
constexpr const char* kUnregisteredNote = "tescilsiz notu";
constexpr const char* kEncroachmentNote = "tecavüz notu";

class SketchNotesTest : public testing::SketchTest {
 protected:
  // The base set-up comes first because the layer table and database path used here belong to the
  // base fixture. The role row is written before any test opens the workspace, and gives the
  // ruined layer the role that the ruined-building test relies on.
  void SetUp() override {
    SketchTest::SetUp();
    layer_[kRuinedLayer] = host_.Layers().AddLayer(kRuinedLayer, 4);
    db::Database database(db_path_, "");
    db::EditRoleRow(database, 1, kRuinedLayer, {{"YAPI_YIKIK_ALAN", true}}, 0.0);
  }

  // Opens the workspace on the first call and returns the same one afterwards. The three note
  // texts are written again on each call, so a test wanting another wording must set it after its
  // last call to Session, Parcel, Building or Compose.
  app::Workspace& Session() {
    app::Workspace& ws = ws_ ? *ws_ : Open();
    SetProfile("Tescilsiznot", std::string(kUnregisteredNote));
    SetProfile("Tecavuznot", std::string(kEncroachmentNote));
    SetProfile("Yikiknot", std::string("yıkık notu"));
    return ws;
  }
  void Parcel(const std::string& ada, const std::string& parsel) {
    Session()
        .Database()
        .Prepare("INSERT INTO ParselGeo (ADI, ADA, PARSEL, krkno) VALUES (?1, ?2, ?3, '1')")
        .BindAll(ada + "/" + parsel, ada, parsel)
        .Run();
  }
  // The parcel is the full "105/12" key that Parcel stores in ADI, not the bare parcel number.
  void Building(const std::string& parcel, const std::string& letter, const std::string& layer) {
    Session()
        .Database()
        .Prepare("INSERT INTO yapi (PARSEL, ADI, TABAKA) VALUES (?1, ?2, ?3)")
        .BindAll(parcel, letter, layer)
        .Run();
  }
  SketchNotes Compose(const std::vector<std::string>& parcels) {
    app::Workspace& ws = Session();
    return ComposeSketchNotes(ws, ws.Roles(), "105", parcels);
  }
};

TEST_F(SketchNotesTest, NamesTheUnregisteredBuildingsOfTwoParcels) {
  Parcel("105", "12");
  Parcel("105", "15");
  Building("105/12", "A", kUnregisteredLayer);
  Building("105/15", "B", kUnregisteredLayer);
  // The names are passed in double quotes here and bare in the other tests; both forms must find
  // the same parcels.
  const SketchNotes notes = Compose({"\"105/12\"", "\"105/15\""});
  EXPECT_EQ(notes.boundary, (std::vector<std::string>{"105 ada 12,15 nolu parsellerdeki  tescilsiz yapılar "
                                                      "harflendirilerek ölçü krokisinde gösterilmiştir."}));
  EXPECT_EQ(notes.boundary_lines, (std::vector<std::string>{"1-) 12 nolu parselde bulunan  (A)  harfi",
                                                            "2-) 15 nolu parselde bulunan  (B)  harfi",
                                                            std::string(" ") + kUnregisteredNote}));
  EXPECT_EQ(notes.buildings, notes.boundary_lines);
  EXPECT_TRUE(notes.ruined.empty());
}

TEST_F(SketchNotesTest, ListsTheLettersOfOneParcelWithTheirPlural) {
  Parcel("105", "12");
  Building("105/12", "C", kUnregisteredLayer);
  // C is inserted before A, yet the expected line reads (A) , (C), so the letters do not follow
  // insertion order. Two letters also turn "harfi" into "harfleri", while the single parcel keeps
  // "parseldeki".
  Building("105/12", "A", kUnregisteredLayer);
  const SketchNotes notes = Compose({"105/12"});
  ASSERT_EQ(notes.boundary_lines.size(), 2u);
  EXPECT_EQ(notes.boundary_lines[0], "1-) 12 nolu parselde bulunan  (A) , (C)  harfleri");
  EXPECT_EQ(notes.boundary, (std::vector<std::string>{"105 ada 12 nolu parseldeki tescilsiz yapılar "
                                                      "harflendirilerek ölçü krokisinde gösterilmiştir."}));
}

TEST_F(SketchNotesTest, WritesAnEncroachmentWithItsSquareMetres) {
  Parcel("105", "12");
  Building("105/12", "A", kRegisteredLayer);
  // BINAADI joins the parcel key and the building letter, so '105/12/A' refers to the building
  // added above.
  Session()
      .Database()
      .Prepare(
          "INSERT INTO binatecavuz (BINAADI, OVRALANADI, OVRALANTBK, OVERM) VALUES ('105/12/A', '105/13', ?1, 2.35)")
      .BindAll(std::string(kParcelLayer))
      .Run();
  SetProfile("TECAVUZAYRI", std::int64_t{1});
  const SketchNotes notes = Compose({"105/12"});
  const std::string line = std::string(
                               "1-) 105 ada 12 nolu parselde bulunan A harfi ile gösterilen yapı 105/13 "
                               "parsele  2.35 m2; ") +
                           " " + kEncroachmentNote;
  // The same line goes to both lists, but with two line feed entries after it here and one in the
  // survey list.
  EXPECT_EQ(notes.buildings, (std::vector<std::string>{line, "\n", "\n"}));
  EXPECT_EQ(notes.survey, (std::vector<std::string>{line, "\n"}));
}

TEST_F(SketchNotesTest, NamesTheRuinedBuildingsWithTheirNoteOnTheLastLine) {
  Parcel("105", "12");
  Parcel("105", "15");
  Building("105/12", "B", kRuinedLayer);
  Building("105/15", "D", kRuinedLayer);
  const SketchNotes notes = Compose({"105/12", "105/15"});
  // The ruined note is appended to the last building's line, whereas the unregistered note takes a
  // line of its own.
  EXPECT_EQ(notes.ruined, (std::vector<std::string>{"1-) 12 nolu parselde bulunan  (B) ",
                                                    "2-) 15 nolu parselde bulunan  (D)  yıkık notu"}));
}

TEST_F(SketchNotesTest, BuildingsOfParcelsOutsideTheSheetAreNotNoted) {
  Parcel("105", "12");
  Building("105/12", "A", kUnregisteredLayer);
  EXPECT_TRUE(Compose({"105/99"}).boundary.empty());
}

// The placeholders of the template: consumed when the notes are on (an
// empty list leaves nothing in its place), kept when they are off.
TEST_F(SketchNotesTest, WritesTheNotesInPlaceOfTheirPlaceholders) {
  Parcel("105", "12");
  Building("105/12", "A", kUnregisteredLayer);
  Text(kDetailLayer, "$NOTSINIR2", At(0, 0));
  Text(kDetailLayer, "$NOTYIKIK", At(-20, 0));
  app::Workspace& ws = Session();
  SetProfile("Notlar", std::int64_t{0});
  AddSketchNotes(ws, ws.Roles(), "105", {"105/12"});
  std::vector<std::string> texts;
  for (const HostObject& text : ObjectsOn(kDetailLayer, host::kTypeText)) texts.push_back(text.TextValue());
  EXPECT_EQ(texts, (std::vector<std::string>{"$NOTSINIR2", "$NOTYIKIK"}));

  // The second run can reuse the placeholders because the first, with notes off, left both in the
  // drawing.
  SetProfile("Notlar", std::int64_t{1});
  SetProfile("NotLen", 500.0);
  AddSketchNotes(ws, ws.Roles(), "105", {"105/12"});
  std::vector<HostObject> written = ObjectsOn(kDetailLayer, host::kTypeText);
  // Two texts mean both placeholders are gone: $NOTSINIR2 became two rows, and $NOTYIKIK vanished
  // without a row as no building is ruined.
  ASSERT_EQ(written.size(), 2u);
  // One row per line, 3 apart from the placeholder's anchor down.
  EXPECT_EQ(written[0].TextValue(), "1-) 12 nolu parselde bulunan  (A)  harfi");
  EXPECT_EQ(written[1].TextValue(), std::string(" ") + kUnregisteredNote);
  EXPECT_NEAR(written[0].Point1().X(), At(0, 0).X(), 1e-9);
  EXPECT_NEAR(written[1].Point1().X(), At(-3, 0).X(), 1e-9);
  EXPECT_NEAR(written[1].Point1().Y(), At(0, 0).Y(), 1e-9);
  EXPECT_DOUBLE_EQ(written[0].TextHeight(), 1.5);
}

struct NoteWrapCase {
  const char* label;
  std::string line;
  std::size_t width;
  std::vector<std::string> expected;
};
// Makes GoogleTest show the label in failure messages instead of a dump of the struct's bytes.
void PrintTo(const NoteWrapCase& c, std::ostream* out) { *out << c.label; }

class WrapNoteLineTest : public ::testing::TestWithParam<NoteWrapCase> {};

TEST_P(WrapNoteLineTest, BreaksAtABlankTabOrHyphenThatFits) {
  EXPECT_EQ(WrapNoteLine(GetParam().line, GetParam().width), GetParam().expected);
}

// With width 10, "aaaa bbbb cccc" breaks at the second blank, which is dropped, leaving 9
// characters. A hyphen stays on the line it ends. The Turkish word has 6 letters but 11 bytes in
// UTF-8, so counting bytes would split it at width 6.
INSTANTIATE_TEST_SUITE_P(
    Lines, WrapNoteLineTest,
    ::testing::Values(NoteWrapCase{"short_line_whole", "12 nolu parsel", 50, {"12 nolu parsel"}},
                      NoteWrapCase{"at_the_last_blank", "aaaa bbbb cccc", 10, {"aaaa bbbb", "cccc"}},
                      NoteWrapCase{"after_a_hyphen", "aaaa-bbbbbbbb", 8, {"aaaa-", "bbbbbbbb"}},
                      NoteWrapCase{"word_longer_than_the_width", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
                      NoteWrapCase{"turkish_letters_count_once", "ğüşiöç ğüşiöç", 6, {"ğüşiöç", "ğüşiöç"}},
                      NoteWrapCase{"line_feed_kept", "\n", 50, {"\n"}}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace kroki::sketch
