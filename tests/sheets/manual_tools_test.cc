// The hand tools of the sheets on a small project: blocks of square
// parcels in rows, sheet outlines drawn over them, picks given as points
// (as the command line gives them) or as drawing indices.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "cadhost/coordinate_picks.h"
#include "cadhost/files.h"
#include "host/picks.h"
#include "outline_fixture.h"
#include "sheets/manual_tools.h"
#include "sheets/outlines.h"
#include "sheets/sheet_error.h"

namespace kroki::sheets {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

// One answer of a scripted pick: a point (a pick of the object under it,
// or a point), "end" (std::nullopt), or drawing indices picked directly.
using Pick = std::variant<std::optional<HostCoord>, std::vector<int>>;
// Typed as the optional, so that the variant holds an empty point and not an index list.
// {Centre(0, 0), kEnd} picks one object and closes the selection.
const Pick kEnd = std::optional<HostCoord>();

// The picks of one run: points as the command line gives them (the object
// under a point, "end" closing a pick of several), or, to pick what a click
// could not (an object on a locked layer), lists of drawing indices.
class TestPicks {
 public:
  // Sorts the script into its two forms. One index list is enough to make provider_ point at
  // indices_, and points in the same script are then not used, so a script should hold either
  // points or index lists.
  TestPicks(cadhost::CadHost& host, const std::vector<Pick>& picks) {
    std::vector<cadhost::CoordinatePick> points;
    for (const Pick& pick : picks) {
      if (const auto* indices = std::get_if<std::vector<int>>(&pick)) {
        indices_.Push(*indices);
      } else {
        points.push_back({std::get<std::optional<HostCoord>>(pick)});
      }
    }
    // Built here and not in the initialiser list because the points must be collected first. An
    // empty script gives a provider without points, which the cases below use as a pick cancelled
    // at once.
    points_.emplace(host, points);
    // The cast gives both branches the common base type; without it the conditional would have two
    // unrelated pointer types.
    provider_ = indices_.Pending() > 0 ? static_cast<host::PickProvider*>(&indices_) : &*points_;
  }
  host::PickProvider& Provider() { return *provider_; }

 private:
  host::ScriptedPickProvider indices_;
  std::optional<cadhost::CoordinatePicks> points_;
  // Points into this object's own members, so the object has to stay where it is and outlive the
  // run that uses it.
  host::PickProvider* provider_ = nullptr;
};

// Gives each test the same project. Row 0 holds parcels 101/1 to 101/4 in columns 0 to 3, row 2
// holds 102/1 and 102/2. Sheet A covers 101/1 and 101/2, sheet B covers 101/3 and 101/4, sheet C
// covers 102/1. Parcel 102/2 lies in no sheet, which one of the failure cases relies on.
class ManualToolsTest : public OutlineFixture {
 protected:
  // The order matters: the base class creates the document, its layers and the database, the
  // blocks must be drawn before OpenAndRead reads them, and the sheet table is rebuilt last,
  // through the workspace that OpenAndRead opens.
  void SetUp() override {
    OutlineFixture::SetUp();
    DrawBlock("101", 0, {"1", "2", "3", "4"});
    DrawBlock("102", 2, {"1", "2"});
    sheet_a_ = SheetOutline("101/1", "101_1", Square(0, 0, 1, 2));
    sheet_b_ = SheetOutline("101/3", "101_2", Square(0, 2, 1, 2));
    sheet_c_ = SheetOutline("102/1", "102_1", Square(2, 0));
    OpenAndRead();
    RebuildSheetTable(*workspace_);
  }

  // Runs the tool with these picks; the exception's text, if it threw.
  std::optional<std::string> Run(const std::function<bool(app::Workspace&)>& tool, std::vector<Pick> picks,
                                 bool* changed = nullptr) {
    // Lives on this stack frame while the host keeps a plain pointer to it, so the pointer is
    // reset before the return, after a caught exception too.
    TestPicks provider(host_, picks);
    host_.SetPickProvider(&provider.Provider());
    std::optional<std::string> error;
    try {
      const bool result = tool(*workspace_);
      // Written only when the tool returns. After a throw the caller's variable keeps its old
      // value, so tests start it at the value they do not expect.
      if (changed) *changed = result;
    } catch (const std::exception& e) {
      error = e.what();
    }
    host_.SetPickProvider(nullptr);
    return error;
  }

  // A snapshot of the drawing, taken before and after a run. As objects are stored under their
  // drawing index, an added, deleted or altered object makes two snapshots unequal.
  std::map<int, HostObject> Drawing() {
    std::map<int, HostObject> objects;
    HostObject object;
    // No type filter and an empty layer set: the host reads that as every layer, so changes on
    // layers the tools should leave alone show up as well.
    host::HostScan scan = host_.BeginScan(std::nullopt, {}, {});
    while (scan.NextObject(object)) objects[scan.CurrentIndex()] = object;
    return objects;
  }
  std::vector<std::string> LockedLayers() {
    std::vector<std::string> locked;
    for (int i = 0; i < host_.Layers().LayerCount(); ++i) {
      // Exists comes first because an index below LayerCount need not belong to a layer.
      if (host_.Layers().Exists(i) && host_.Layers().LayerAt(i).IsLocked())
        locked.push_back(host_.Layers().LayerAt(i).Name());
    }
    return locked;
  }
  // key -> outline of "PARSELKUME".
  std::map<std::string, HostObject> Sheets() {
    // Two outlines with the same key fall into one entry, and the one with the higher drawing
    // index wins. The size is therefore the number of different keys, not of outlines.
    std::map<std::string, HostObject> sheets;
    for (const auto& [index, object] : ObjectsOn(kSheetLayer)) sheets[object.GisKey()] = object;
    return sheets;
  }
  // The keys of the sheets holding the centre of a parcel (by its grid
  // cell).
  std::vector<std::string> SheetsHolding(double row, double column) {
    // The keys come out in text order, since Sheets() is a sorted map. A parcel covered by
    // overlapping sheets gives several keys, one in no sheet gives an empty list.
    std::vector<std::string> keys;
    for (const auto& [key, sheet] : Sheets()) {
      if (sheet.ContainsPoint(Centre(row, column))) keys.push_back(key);
    }
    return keys;
  }
  // An unknown parcel and a NULL krkno both give std::nullopt, so a test that expects no value
  // cannot tell the two apart.
  std::optional<std::string> Krkno(const std::string& parcel) {
    db::Statement read = workspace_->Database().Prepare("SELECT krkno FROM ParselGeo WHERE ADI = ?1");
    read.BindAll(parcel);
    if (!read.Step() || read.IsNull(0)) return std::nullopt;
    return read.Text(0);
  }
  // A point on the middle of the western side of a grid cell: on the
  // outline of a sheet that begins there, inside no parcel's interior.
  static HostCoord OnWestSide(double row, double column) {
    // Half a cell along the row, no offset along the column. OnWestSide(0, 2) is (4500005,
    // 500020), the line between parcels 101/2 and 101/3; OnWestSide(0, 4) is the eastern edge of
    // the last parcel of the row.
    return HostCoord(kX + (row + 0.5) * kSide, kY + column * kSide);
  }

  int sheet_a_ = 0, sheet_b_ = 0, sheet_c_ = 0;
};

// --- Failure paths: nothing changes, every layer is released ----------------------

class ManualToolFailures;

// One row of the table run by ChangeNothingAndReleaseEveryLayer. With error set the tool must
// throw; with nullptr it must return false without throwing. A message can be asked for in either
// case.
struct FailureCase {
  // Becomes part of the test's name, so it must be unique in the table and consist of letters,
  // digits and underscores.
  const char* name;
  std::function<bool(app::Workspace&)> tool;
  // The picks, built once the fixture has drawn (indices known).
  std::function<std::vector<Pick>(ManualToolFailures&)> picks;
  const char* error;    // part of the error's text; nullptr: no error, just nothing changed
  const char* message;  // part of an information box shown; nullptr: none
};

// GoogleTest finds this overload by the parameter's type and prints the case's name in its output;
// otherwise it would fall back to dumping the bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The pick builders in the table are lambdas outside the class and cannot reach protected members.
// The using declarations and the small accessors make public just what they need.
class ManualToolFailures : public ManualToolsTest, public ::testing::WithParamInterface<FailureCase> {
 public:
  using ManualToolsTest::Centre;
  using ManualToolsTest::host_;
  using ManualToolsTest::OnWestSide;
  using ManualToolsTest::sheet_b_;
  int SheetA() const { return sheet_a_; }
  double X0() const { return kX; }
  double Y0() const { return kY; }
  using ManualToolsTest::Square;
  // Gives the drawing index of a parcel by its full name, such as "101/3", or -1 if the layer
  // "PARSEL" has no such object.
  int Parcel(const std::string& name) {
    for (const auto& [index, object] : ObjectsOn("PARSEL")) {
      if (object.Name() == name) return index;
    }
    return -1;
  }
};

// Far from every object of the fixture.
const HostCoord kNowhere(4499500.0, 499500.0);

TEST_P(ManualToolFailures, ChangeNothingAndReleaseEveryLayer) {
  const FailureCase& c = GetParam();
  // Must run before the snapshot: the builder of MergeSheetsThatDoNotTouch moves sheet B, and
  // taken the other way round that move would count as a change made by the tool.
  std::vector<Pick> picks = c.picks(*this);
  const std::map<int, HostObject> before = Drawing();
  // Starts as true so that the check for false below proves that the tool really returned false.
  bool changed = true;
  const std::optional<std::string> error = Run(c.tool, picks, &changed);
  if (c.error) {
    ASSERT_TRUE(error) << "expected an error with: " << c.error;
    // The error is searched for a part of its text, whereas the information box further down is
    // compared whole.
    EXPECT_NE(error->find(c.error), std::string::npos) << *error;
  } else {
    EXPECT_FALSE(error) << *error;
    EXPECT_FALSE(changed);
  }
  if (c.message) {
    ASSERT_FALSE(ui_.Informations().empty());
    EXPECT_EQ(ui_.Informations().back(), c.message);
  }
  EXPECT_TRUE(Drawing() == before) << "the drawing changed";
  // front() is evaluated only when the expectation fails, and then the list has at least one
  // entry.
  EXPECT_TRUE(LockedLayers().empty()) << LockedLayers().front();
  // The fixture joins no parcels, so krkno of 101/3 starts without a value. A merge that reached
  // the database would fill it, as the test of three merged sheets shows for the same parcel.
  EXPECT_FALSE(Krkno("101/3")) << "ParselGeo changed";
}

// Turns a braced list into the vector each lambda has to return; a plain braced list has no type
// that a lambda could deduce. Points({}) is a script that ends before the first answer.
std::vector<Pick> Points(std::initializer_list<Pick> picks) { return picks; }

// Grouped by tool, each group going through the steps at which that tool can stop: a cancelled
// pick, a pick of nothing, and picks that cannot be used together.
std::vector<FailureCase> FailureCases() {
  return {
      // "Bölme Birleştır"
      FailureCase{"MergeCancelled", btnUnionClick, [](ManualToolFailures&) { return Points({}); }, nullptr, nullptr},
      FailureCase{"MergePickOfNothing", btnUnionClick,
                  [](ManualToolFailures&) {
                    return Points({kNowhere, kEnd});
                  },
                  "no object there", nullptr},
      FailureCase{"MergeOneSheet", btnUnionClick,
                  [](ManualToolFailures& t) {
                    // A single sheet leaves nothing to merge. That counts as doing nothing, not as
                    // an error.
                    return Points({t.Centre(0, 0), kEnd});
                  },
                  nullptr, nullptr},
      FailureCase{"MergeWithAParcelOnALockedLayer", btnUnionClick,
                  [](ManualToolFailures& t) {
                    // Given by index because a click could not pick the parcel while its layer is
                    // locked. The sheet picked with it must not be changed either.
                    return Points({std::vector<int>{t.SheetA(), t.Parcel("101/3")}});
                  },
                  nullptr, nullptr},
      FailureCase{"MergeSheetsOfTwoBlocks", btnUnionClick,
                  [](ManualToolFailures& t) {
                    return Points({t.Centre(0, 0), t.Centre(2, 0), kEnd});
                  },
                  "farklı adalarda", nullptr},
      FailureCase{"MergeSheetsThatDoNotTouch", btnUnionClick,
                  [](ManualToolFailures& t) {
                    // A second sheet of 101 drawn apart from the first.
                    HostObject apart = t.host_.ReadObject(t.sheet_b_);
                    // Sheet B goes from columns 2 and 3 of row 0 to one cell at row 5, column 5.
                    // It stays a sheet of block 101, so the check for two blocks passes and the
                    // one for separate parts has to stop the merge.
                    apart.SetPolyline(t.Square(5, 5));
                    t.host_.ReplaceObject(t.sheet_b_, apart);
                    return Points({t.Centre(0, 0), t.Centre(5, 5), kEnd});
                  },
                  "ayrı parçadan", nullptr},
      // "Manuel Böl"
      FailureCase{"CutCancelled", btnManuelBolClick, [](ManualToolFailures&) { return Points({}); }, nullptr, nullptr},
      FailureCase{"CutOfOneArea", btnManuelBolClick,
                  [](ManualToolFailures& t) {
                    return Points({t.Centre(0, 0), kEnd});
                  },
                  "Hata:", nullptr},
      FailureCase{"CutOfAreasWithNothingInCommon", btnManuelBolClick,
                  [](ManualToolFailures& t) {
                    // Parcels 101/1 and 101/4 cover columns 0 and 3, with 20 m between them, so
                    // their common part is empty.
                    return Points({t.Centre(0, 0), t.Centre(0, 3), kEnd});
                  },
                  "Hata:", nullptr},
      FailureCase{"CutPickOfNothing", btnManuelBolClick,
                  [](ManualToolFailures&) {
                    return Points({kNowhere, kEnd});
                  },
                  "Hata:", nullptr},
      // "Parsellerden Bölme Oluştur"
      FailureCase{"FromParcelsCancelled", cxButton11Click, [](ManualToolFailures&) { return Points({}); }, nullptr,
                  nullptr},
      FailureCase{"FromParcelsPickOfNothing", cxButton11Click,
                  [](ManualToolFailures&) {
                    return Points({kNowhere, kEnd});
                  },
                  "no object there", nullptr},
      FailureCase{"FromParcelsOfTwoBlocks", cxButton11Click,
                  [](ManualToolFailures& t) {
                    return Points({t.Centre(0, 0), t.Centre(2, 1), kEnd});
                  },
                  "farklı adalarda", nullptr},
      FailureCase{"FromParcelsASheetOnALockedLayer", cxButton11Click,
                  [](ManualToolFailures& t) { return Points({std::vector<int>{t.SheetA()}}); }, nullptr, nullptr},
      // "Parsel Bölme Değiştir"
      FailureCase{"MoveCancelledAtTheParcel", cxButton12Click, [](ManualToolFailures&) { return Points({}); }, nullptr,
                  nullptr},
      FailureCase{"MoveCancelledAtTheSheet", cxButton12Click,
                  [](ManualToolFailures& t) {
                    // The parcel pick is complete, closed by kEnd; the script then runs out at the
                    // question for the target sheet.
                    return Points({t.Centre(0, 2), kEnd});
                  },
                  nullptr, nullptr},
      FailureCase{"MoveToASheetOfAnotherBlock", cxButton12Click,
                  [](ManualToolFailures& t) {
                    // Parcel 101/3 is offered to sheet 102_1. The parcel and the sheet are each a
                    // valid pick, but their blocks differ.
                    return Points({t.Centre(0, 2), kEnd, t.Centre(2, 0), kEnd});
                  },
                  "adasında", nullptr},
      FailureCase{"MoveAParcelInNoSheet", cxButton12Click,
                  [](ManualToolFailures& t) {
                    // Parcel 102/2 and sheet 102_1 share a block, so the block check passes, but
                    // no sheet holds the parcel from which it could be taken. The user gets an
                    // information box instead of an exception.
                    return Points({t.Centre(2, 1), kEnd, t.Centre(2, 0), kEnd});
                  },
                  nullptr, manual_text::kNoOldSheet},
      FailureCase{"MovePickOfNothing", cxButton12Click, [](ManualToolFailures&) { return Points({kNowhere}); },
                  "no object there", nullptr},
      // "Bölme Ayır"
      FailureCase{"SplitCancelledAtTheSheet", cxButton6Click, [](ManualToolFailures&) { return Points({}); }, nullptr,
                  nullptr},
      FailureCase{"SplitCancelledAtThePoint", cxButton6Click,
                  [](ManualToolFailures& t) {
                    // One of the two cut points is given and the second is missing.
                    return Points({t.Centre(0, 0), kEnd, t.OnWestSide(0, 0)});
                  },
                  nullptr, nullptr},
      FailureCase{"SplitAtAPointThatIsNoVertex", cxButton6Click,
                  [](ManualToolFailures& t) {
                    // The first point is a corner of sheet A. The second, (4500005, 500010), is
                    // the middle of the sheet, about 11 m from its nearest corner, too far to be
                    // taken for a vertex.
                    return Points({t.Centre(0, 0), kEnd, HostCoord(t.X0(), t.Y0()), t.OnWestSide(0, 1)});
                  },
                  "köşesi değil", nullptr},
      FailureCase{"SplitAlongASide", cxButton6Click,
                  [](ManualToolFailures& t) {
                    // Both points are corners of sheet A, but they are the two ends of its 20 m
                    // side at X0. The line between them runs along the outline and cuts off no
                    // area.
                    return Points({t.Centre(0, 0), kEnd, HostCoord(t.X0(), t.Y0()), HostCoord(t.X0(), t.Y0() + 20.0)});
                  },
                  nullptr, manual_text::kSplitTooSmall},
      // "Adaları Al" answered No
      FailureCase{"TakeAnsweredNo", btnAdaKumeClick, [](ManualToolFailures&) { return Points({}); }, nullptr, nullptr}};
}

INSTANTIATE_TEST_SUITE_P(Tools, ManualToolFailures, ::testing::ValuesIn(FailureCases()),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                           return std::string(info.param.name);
                         });

// --- Main paths ---------------------------------------------------------------------

TEST_F(ManualToolsTest, TakeMakesEveryBlockOneSheetWhateverSheetsExisted) {
  // Queues the Yes for the tool's question. The failure case TakeAnsweredNo queues nothing and
  // expects an unchanged drawing.
  ui_.AnswerConfirmations({true});
  bool changed = false;
  ASSERT_FALSE(Run(btnAdaKumeClick, {}, &changed));
  EXPECT_TRUE(changed);
  const auto sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets.at("101_1").Name(), "101");
  // Four parcels of 100 square metres. The absolute value keeps the check independent of the
  // direction in which the ring runs.
  EXPECT_NEAR(std::fabs(sheets.at("101_1").Area()), 400.0, 1e-6);
  EXPECT_EQ(sheets.at("102_1").Name(), "102");
  // The fixture adds this layer with colour 10, so the 1 shows that the layer got its own
  // properties.
  EXPECT_EQ(host_.Layers().LayerAt(host_.Layers().IndexOf(kSheetLayer)).Colour(), 1);
}

TEST_F(ManualToolsTest, MergeOfThreeSheetsKeepsTheFirstsNameGivesItsParcelsAndRenumbers) {
  // Three sheets of 101: A = 1, B = 2, C = 3-4.
  HostObject a = host_.ReadObject(sheet_a_);
  // Sheet A shrinks to parcel 101/1, which frees 101/2 for a sheet of its own. That sheet gets key
  // 101_3, so the keys are not in parcel order before the merge.
  a.SetPolyline(Square(0, 0));
  host_.ReplaceObject(sheet_a_, a);
  SheetOutline("101/2", "101_3", Square(0, 1));
  // Makes 101/4 a member of 101/3. When 101/3 in turn goes to 101/1, the krkno of 101/4 must
  // change as well, or it would name a head that has no sheet any more.
  JoinSheet("101/3", {"101/4"});
  RebuildSheetTable(*workspace_);
  bool changed = false;
  ASSERT_FALSE(Run(btnUnionClick, {Centre(0, 0), Centre(0, 1), Centre(0, 2), kEnd}, &changed));
  EXPECT_TRUE(changed);
  const auto sheets = Sheets();
  ASSERT_EQ(sheets.size(), 2u) << "101 merged into one, 102 kept";
  // Renumbered: the merged sheet is the block's first, named after its
  // smallest parcel.
  EXPECT_EQ(sheets.at("101_1").Name(), "101/1");
  EXPECT_NEAR(std::fabs(sheets.at("101_1").Area()), 400.0, 1e-6);
  EXPECT_EQ(SheetsHolding(0, 3), std::vector<std::string>{"101_1"});
  EXPECT_EQ(Krkno("101/2"), "101/1");
  EXPECT_EQ(Krkno("101/3"), "101/1");
  EXPECT_EQ(Krkno("101/4"), "101/1") << "the member of a merged sheet's head follows it";
  EXPECT_EQ(workspace_->CurrentBlock(), "101");
  EXPECT_NE(std::find(ui_.LogLines().begin(), ui_.LogLines().end(), std::string("3") + manual_text::kMerged),
            ui_.LogLines().end());
  EXPECT_TRUE(LockedLayers().empty());
}

TEST_F(ManualToolsTest, CutMakesASheetOfTheCommonPartOfEachPairUntilCancelled) {
  // First pair: parcel 101/3 (picked inside it) and sheet 101_2 (picked on
  // its western side); second: parcel 101/4 and the same sheet (on its
  // eastern side: the western one is the first new sheet's now).
  bool changed = false;
  // Each pair is closed by its own kEnd. After the second the script runs out, which cancels the
  // third pair and ends the tool; the two sheets already made stay, and the result is still true.
  ASSERT_EQ(
      Run(btnManuelBolClick, {Centre(0, 2), OnWestSide(0, 2), kEnd, Centre(0, 3), OnWestSide(0, 4), kEnd}, &changed),
      std::nullopt);
  EXPECT_TRUE(changed);
  const auto sheets = Sheets();
  // Both keys begin with 101/3, the name of the picked sheet, although the second piece is cut
  // from parcel 101/4. The number after the underscore counts the pieces.
  ASSERT_EQ(sheets.count("101/3_1"), 1u);
  ASSERT_EQ(sheets.count("101/3_2"), 1u);
  EXPECT_EQ(sheets.at("101/3_1").Name(), "101/3/1");
  EXPECT_NEAR(std::fabs(sheets.at("101/3_1").Area()), 100.0, 1e-6);
  EXPECT_TRUE(sheets.at("101/3_1").ContainsPoint(Centre(0, 2)));
  EXPECT_TRUE(sheets.at("101/3_2").ContainsPoint(Centre(0, 3)));
  EXPECT_EQ(sheets.at("101/3_1").LineWidth(), 0.0);
}

TEST_F(ManualToolsTest, SheetFromParcelsIsRenumberedAndTheOldSheetsKeepTheirParcels) {
  bool changed = false;
  ASSERT_FALSE(Run(cxButton11Click, {Centre(0, 1), Centre(0, 2), kEnd}, &changed));
  EXPECT_TRUE(changed);
  // Groups by smallest parcel: 1 (old A: 1-2), 2 (new: 2-3), 3 (old B).
  const auto sheets = Sheets();
  ASSERT_EQ(sheets.count("101_999"), 0u) << "renumbered at once";
  // Column 1 is parcel 101/2: it belongs to sheet A and to the new sheet over 101/2 and 101/3, so
  // the two outlines overlap there.
  std::vector<std::string> holding_2 = SheetsHolding(0, 1);
  EXPECT_EQ(holding_2.size(), 2u) << "the parcel stays in its old sheet as well";
  EXPECT_NE(std::find(ui_.LogLines().begin(), ui_.LogLines().end(), std::string("2") + manual_text::kParcelsJoined),
            ui_.LogLines().end());
  EXPECT_TRUE(LockedLayers().empty());
}

TEST_F(ManualToolsTest, MoveGivesTheParcelsToTheTargetAndTakesThemFromTheirSheet) {
  bool changed = false;
  ASSERT_FALSE(Run(cxButton12Click, {Centre(0, 2), kEnd, Centre(0, 0), kEnd}, &changed));
  EXPECT_TRUE(changed);
  const auto sheets = Sheets();
  // Sheet A grows from 200 to 300 square metres by parcel 101/3 and sheet B shrinks from 200 to
  // 100. B keeps the name 101/3 although that parcel has just left it.
  EXPECT_NEAR(std::fabs(sheets.at("101_1").Area()), 300.0, 1e-6);
  EXPECT_NEAR(std::fabs(sheets.at("101_2").Area()), 100.0, 1e-6);
  EXPECT_EQ(sheets.at("101_2").Name(), "101/3") << "no renumbering";
  for (int column = 0; column < 4; ++column) {
    EXPECT_EQ(SheetsHolding(0, column).size(), 1u) << "parcel in column " << column;
  }
  EXPECT_EQ(SheetsHolding(0, 2), std::vector<std::string>{"101_1"});
  EXPECT_TRUE(LockedLayers().empty());

  // Moving the last parcel of a sheet leaves no empty outline behind.
  ASSERT_FALSE(Run(cxButton12Click, {Centre(0, 3), kEnd, Centre(0, 0), kEnd}, &changed));
  EXPECT_TRUE(changed);
  EXPECT_EQ(Sheets().count("101_2"), 0u);
  EXPECT_NEAR(std::fabs(Sheets().at("101_1").Area()), 400.0, 1e-6);
}

TEST_F(ManualToolsTest, SplitCutsASheetBetweenTwoVerticesAndNumbersThePieceAfterTheHighest) {
  // Sheet 101_1 over columns 0-1 with vertices in the middle of its long
  // sides, so that it can be cut between them.
  HostObject a = host_.ReadObject(sheet_a_);
  // The sheet is 10 m by 20 m. The vertices at y1 halve its long sides, so a cut from (x0, y1) to
  // (x1, y1) gives two pieces of 100 square metres.
  const double x0 = kX, x1 = kX + kSide, y0 = kY, y1 = kY + kSide, y2 = kY + 2 * kSide;
  a.SetPolyline(HostPolyline({HostCoord(x0, y0), HostCoord(x0, y1), HostCoord(x0, y2), HostCoord(x1, y2),
                              HostCoord(x1, y1), HostCoord(x1, y0)},
                             true));
  host_.ReplaceObject(sheet_a_, a);
  bool changed = false;
  // The picked points lie a little off the vertices, as clicks do.
  ASSERT_FALSE(Run(cxButton6Click, {Centre(0, 0), kEnd, HostCoord(x0 + 0.1, y1 - 0.05), HostCoord(x1 - 0.05, y1 + 0.1)},
                   &changed));
  EXPECT_TRUE(changed);
  const auto sheets = Sheets();
  ASSERT_EQ(sheets.count("101_3"), 1u) << "the block's highest was 2";
  // Sheet B has the name 101/3 too, with key 101_2; the lookup by key is what tells the two apart.
  EXPECT_EQ(sheets.at("101_3").Name(), "101/3");
  EXPECT_EQ(sheets.at("101_1").Name(), "101/1");
  EXPECT_NEAR(std::fabs(sheets.at("101_3").Area()) + std::fabs(sheets.at("101_1").Area()), 200.0, 1e-6);
  EXPECT_NEAR(std::fabs(sheets.at("101_3").Area()), 100.0, 1e-6);
  EXPECT_EQ(SheetsHolding(0, 0).size(), 1u);
  EXPECT_EQ(SheetsHolding(0, 1).size(), 1u);
  EXPECT_NE(std::find(ui_.LogLines().begin(), ui_.LogLines().end(), std::string(manual_text::kSplitPieceCount) + "4"),
            ui_.LogLines().end());
  EXPECT_GE(host_.Layers().IndexOf(kCutLineLayer), 0);
  EXPECT_TRUE(ObjectsOn(kCutLineLayer).empty()) << "the cut line is not drawn";
  EXPECT_TRUE(LockedLayers().empty());
}

TEST_F(ManualToolsTest, ExportWritesTheOutlinesAsTheirOwnDrawingAndKeepsTheProject) {
  const std::string drawing = dir_.File("proje.ncz");
  // Saving, closing and opening again gives the project a path and an unmodified state. The export
  // is expected beside that path, and the last check needs the state to start clean.
  host_.SaveDrawingAs(drawing);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  host_.OpenDrawing(drawing);
  const std::map<int, HostObject> before = Drawing();
  const struct {
    const char* name;
    const char* block;
    const char* file;
  } cases[] = {{"Block", "101", "101_B3_.NCZ"}, {"BlockTextWithSeparators", "../x/y", "--x-y_B3_.NCZ"}};
  // Both rounds export the three sheets of both blocks. The current block shapes only the file's
  // name, where 3 is the number of sheets.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    workspace_->SetCurrentBlock(c.block);
    const std::string file = btnKaydetClick(*workspace_);
    EXPECT_EQ(std::filesystem::path(file).filename().string(), c.file);
    EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(drawing).parent_path());
    auto exported = cadhost::ReadDrawing(file);
    EXPECT_LT(exported->IndexOfLayer(kSheetLayer), 0);
    EXPECT_LT(exported->IndexOfLayer(kWorkLayer), 0);
    std::vector<std::string> names;
    for (int index : exported->AllIndices()) {
      const HostObject& object = exported->Get(index);
      // On layer 0 the outlines carry names made from their keys: sheet B, named 101/3 with key
      // 101_2, appears as 101-2.
      if (object.LayerIndex() == 0 && object.TypeCode() == host::kTypePolyline) names.push_back(object.Name());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"101-1", "101-2", "102-1"}));
  }
  EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(drawing).string());
  EXPECT_EQ(Drawing(), before) << "the project drawing keeps its sheets";
  EXPECT_FALSE(host_.ActiveDrawingModified());
}

TEST_F(ManualToolsTest, ToolsThatPickSheetsSayWhenThereAreNone) {
  // Takes the sheet layer out of the drawing, so that the tools find no layer to pick from, and
  // not merely an empty one.
  host_.Layers().DeleteLayer(host_.Layers().IndexOf(kSheetLayer), true);
  const std::map<int, HostObject> before = Drawing();
  for (const auto& [name, tool] : std::vector<std::pair<std::string, std::function<bool(app::Workspace&)>>>{
           {"merge", btnUnionClick}, {"move", cxButton12Click}, {"split", cxButton6Click}}) {
    SCOPED_TRACE(name);
    bool changed = true;
    EXPECT_FALSE(Run(tool, {Centre(0, 0), kEnd}, &changed));
    EXPECT_FALSE(changed);
    ASSERT_FALSE(ui_.Informations().empty());
    EXPECT_EQ(ui_.Informations().back(), manual_text::kNoSheets);
  }
  // The export has no picks to give up and reports the lack of sheets by throwing, not with an
  // information box.
  EXPECT_THROW(btnKaydetClick(*workspace_), SheetError);
  EXPECT_TRUE(Drawing() == before);
}

TEST(ExportFileNameTest, StaysInItsFolder) {
  // A slash, a backslash and a pair of dots each become one dash. "a/../../b" has three slashes
  // and two pairs, hence five dashes, and the result cannot leave the folder "/p/".
  const struct {
    const char* name;
    const char* block;
    const char* expected;
  } cases[] = {{"Number", "101", "/p/101_B4_.NCZ"},
               {"Empty", "", "/p/_B4_.NCZ"},
               {"Parent", "..", "/p/-_B4_.NCZ"},
               {"Slashes", "a/../../b", "/p/a-----b_B4_.NCZ"},
               {"Backslash", "a\\b", "/p/a-b_B4_.NCZ"}};
  for (const auto& c : cases) EXPECT_EQ(ExportFileName("/p/", c.block, 4), c.expected) << c.name;
}

}  // namespace
}  // namespace kroki::sheets
