/*
 * Exercises the in-memory CAD host through its public calls: scans, object and layer indices,
 * saving and opening, geometry, the stack of open drawings, view events and picks. Most tests
 * start from one small drawing of five parcels and five points, and compare what a scan returns
 * with the indices noted when the objects were added. Two rules run through them: an index once
 * given stays with its object and is not given again, and objects read from the host are changed
 * in the drawing through ReplaceObject. Listeners and pick providers are passed as plain pointers
 * and are detached before they go out of scope.
 */
#include "cadhost/cad_host.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "grid_shapes.h"
#include "host/errors.h"
#include "test_support.h"

namespace kroki::cadhost {
namespace {

using host::HostCoord;
using host::HostEnumSet;
using host::HostError;
using host::HostObject;
using host::HostPolyline;
using host::HostWorldType;
using testing::GridSquare;

// GridSquare takes its offsets from this same origin, so shapes, points and windows can be
// compared by their small offsets. GridSquare(0, 10, 10) covers kX to kX + 10 and kY + 10 to kY +
// 20.
constexpr double kX = testing::kGridX;
constexpr double kY = testing::kGridY;

// A drawing with parcels on "PARSEL" in a row along Y and a point at each
// parcel's lower corner on "NOKTA".
class CadHostTest : public ::testing::Test {
 protected:
  // Parcel i covers kY + 10i to kY + 10(i + 1), so neighbours share an edge. Parcels and points
  // are added in turn and their indices alternate; tests go by the two index vectors and not by
  // assumed numbers.
  void SetUp() override {
    host_.NewDocument();
    parcels_ = host_.Layers().AddLayer("PARSEL", 3);
    points_ = host_.Layers().AddLayer("NOKTA", 1);
    for (int i = 0; i < 5; ++i) {
      parcel_index_.push_back(host_.AddObject(
          host_.MakePolylineObject("101/" + std::to_string(i + 1), 1, parcels_, 0, 0, GridSquare(0, 10 * i, 10))));
      point_index_.push_back(
          host_.AddObject(host_.MakePointObject(HostCoord(kX, kY + 10 * i), "101" + std::to_string(i), "", points_)));
    }
  }

  // No window, or an empty set, leaves that filter out. Indices come back in the order the scan
  // visits them, which the tests compare as rising index order.
  std::vector<int> Scan(const std::optional<HostWorldType>& window, const HostEnumSet& layers,
                        const HostEnumSet& types) {
    std::vector<int> found;
    host::HostScan scan = host_.BeginScan(window, layers, types);
    HostObject holder;
    while (scan.NextObject(holder)) found.push_back(scan.CurrentIndex());
    return found;
  }

  CadHost host_;
  int parcels_ = 0;
  int points_ = 0;
  std::vector<int> parcel_index_;
  std::vector<int> point_index_;
};

TEST_F(CadHostTest, ScanFiltersByWindowLayersAndTypes) {
  // The window covers 12 to 13 in Y, within the second parcel's 10 to 20. It starts 1 to the right
  // of the points' X, so no point is found with it.
  const HostWorldType window(HostCoord(kX + 1, kY + 12), HostCoord(kX + 2, kY + 13));  // inside parcel 2
  EXPECT_EQ(Scan(window, {}, {}), (std::vector<int>{parcel_index_[1]}));
  EXPECT_EQ(Scan(std::nullopt, {points_}, {}), point_index_);
  // Type 1 selects the points; the polylines of the parcels are type 7 in the tests below.
  EXPECT_EQ(Scan(std::nullopt, {}, {1}), point_index_);
  EXPECT_EQ(Scan(std::nullopt, {parcels_}, {1}), std::vector<int>{});
  // A missing layer's −1 matches nothing, alone or with others.
  EXPECT_EQ(Scan(std::nullopt, {-1}, {}), std::vector<int>{});
  EXPECT_EQ(Scan(std::nullopt, {-1, points_}, {}), point_index_);
  // Touching counts: the window's edge on a parcel's edge.
  const HostWorldType edge(HostCoord(kX + 1, kY + 20), HostCoord(kX + 2, kY + 20));
  // The window has no height and lies at kY + 20, the upper edge of the second parcel and the
  // lower edge of the third, so both are found.
  EXPECT_EQ(Scan(edge, {parcels_}, {}), (std::vector<int>{parcel_index_[1], parcel_index_[2]}));
}

TEST_F(CadHostTest, WindowedScansSeeWhatWasAddedMovedAndDeletedSinceTheLastOne) {
  // The window over the first two parcels builds the spatial index; what
  // changes after is taken into it at the next windowed scan, a few
  // objects one by one, as many as it holds by building it anew.
  const HostWorldType window(HostCoord(kX + 1, kY + 1), HostCoord(kX + 2, kY + 12));
  EXPECT_EQ(Scan(window, {}, {}), (std::vector<int>{parcel_index_[0], parcel_index_[1]}));
  for (const int added : {1, 40}) {
    SCOPED_TRACE(added);
    std::vector<int> circles;
    for (int i = 0; i < added; ++i) {
      // The circle spans 1 to 2 in X and 4.5 to 5.5 in Y from the origin, so it falls in the
      // window until it is moved.
      circles.push_back(host_.AddObject(host_.MakeCircleObject(HostCoord(kX + 1.5, kY + 5), 0.5, points_, 0, 0.0)));
    }
    // The first circle moved before it was ever found, the last deleted.
    HostObject moved = host_.ReadObject(circles.front());
    moved.SetPoint1(HostCoord(kX + 100, kY + 100));
    host_.ReplaceObject(circles.front(), moved);
    // With a single circle the first is also the last, and the moved one has to survive for the
    // second window.
    if (added > 1) host_.DeleteObject(circles.back());
    std::vector<int> expected{parcel_index_[0], parcel_index_[1]};
    // What remains in the window: none of the circles when one was added, and numbers 1 to 38 when
    // 40 were, as 0 was moved away and 39 deleted.
    for (int i = 1; i + 1 < added; ++i) expected.push_back(circles[static_cast<std::size_t>(i)]);
    EXPECT_EQ(Scan(window, {}, {}), expected);
    EXPECT_EQ(Scan(HostWorldType(HostCoord(kX + 99, kY + 99), HostCoord(kX + 101, kY + 101)), {}, {}),
              std::vector<int>{circles.front()});
    // Takes out the circles that are left, so the second round starts again from the two parcels.
    host_.DeleteObject(circles.front());
    for (int i = 1; i + 1 < added; ++i) host_.DeleteObject(circles[static_cast<std::size_t>(i)]);
  }
}

TEST_F(CadHostTest, NestedScansSeeDeletionsAndReplacementsButNotAdditions) {
  std::vector<std::string> outer_names;
  std::vector<int> inner_counts;
  {
    host::HostScan outer = host_.BeginScan(std::nullopt, {parcels_}, {});
    HostObject parcel;
    while (outer.NextObject(parcel)) {
      outer_names.push_back(parcel.Name());
      const int index = outer.CurrentIndex();
      // The changes are made while the scan is on the first parcel, so that all the objects
      // concerned still lie ahead of it.
      if (index == parcel_index_[0]) {
        host_.DeleteObject(parcel_index_[2]);  // not visited any more
        HostObject renamed = host_.ReadObject(parcel_index_[3]);
        renamed.SetName("renamed");
        host_.ReplaceObject(parcel_index_[3], renamed);  // visited as replaced
        host_.AddObject(host_.MakePolylineObject("new", 1, parcels_, 0, 0, GridSquare(100, 0, 5)));  // not visited
      }
      // An inner scan over the points, around this parcel.
      host::HostScan inner = host_.BeginScan(parcel.Extent(), {points_}, {1});
      HostObject point;
      int n = 0;
      while (inner.NextObject(point)) ++n;
      inner_counts.push_back(n);
      EXPECT_EQ(outer.CurrentIndex(), index);  // the inner scan leaves the outer one alone
    }
  }
  // The third parcel was deleted before its turn, the fourth shows its new name, and the added one
  // is missing because it came after the scan began.
  EXPECT_EQ(outer_names, (std::vector<std::string>{"101/1", "101/2", "renamed", "101/5"}));
  // Each parcel's box touches the points at both of its lower corners but the last.
  EXPECT_EQ(inner_counts, (std::vector<int>{2, 2, 2, 1}));
  // Five parcels, less the deleted one, plus the new one.
  EXPECT_EQ(Scan(std::nullopt, {parcels_}, {}).size(), 5u);  // the new one is there now
}

TEST_F(CadHostTest, CopyFreeScansSeeTheSameObjects) {
  std::vector<std::string> copied;
  std::vector<std::string> looked_at;
  {
    host::HostScan scan = host_.BeginScan(std::nullopt, {parcels_}, {});
    HostObject holder;
    while (scan.NextObject(holder)) copied.push_back(holder.Name());
  }
  host::HostScan scan = host_.BeginScan(std::nullopt, {parcels_}, {});
  // Next and Current walk the drawing without filling a holder. Current is valid after a Next that
  // returned true, and throws once the scan has ended.
  while (scan.Next()) {
    looked_at.push_back(scan.Current().Name());
    EXPECT_EQ(scan.Current(), host_.ReadObject(scan.CurrentIndex()));
  }
  EXPECT_EQ(looked_at, copied);
  EXPECT_THROW(scan.Current(), HostError);  // past the end
}

TEST_F(CadHostTest, LayerScansFollowObjectsMovedBetweenLayers) {
  HostObject moved = host_.ReadObject(point_index_[2]);
  moved.SetLayer(parcels_);
  // The layer set on the copy counts for scans only once the object is replaced, which must move
  // it from one layer's list to the other's.
  host_.ReplaceObject(point_index_[2], moved);
  EXPECT_EQ(Scan(std::nullopt, {points_}, {}),
            (std::vector<int>{point_index_[0], point_index_[1], point_index_[3], point_index_[4]}));
  EXPECT_EQ(Scan(std::nullopt, {parcels_}, {1}), (std::vector<int>{point_index_[2]}));
  moved.SetLayer(points_);
  host_.ReplaceObject(point_index_[2], moved);  // and back: listed once
  // The point must be back in its old place by index. A stale entry left under the parcels' layer
  // would show up here as a duplicate.
  EXPECT_EQ(Scan(std::nullopt, {points_, parcels_}, {1}), point_index_);
  host_.DeleteObject(point_index_[0]);
  EXPECT_EQ(Scan(std::nullopt, {points_}, {}).size(), 4u);
}

TEST_F(CadHostTest, DrawingIndicesAreNeverReused) {
  const int deleted = point_index_.back();
  // The point added last has the highest index, the one that would be given again if new indices
  // were counted from the objects still there.
  host_.DeleteObject(deleted);
  const int added = host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "x", "", points_));
  EXPECT_GT(added, deleted);
  try {
    host_.ReadObject(deleted);
    FAIL() << "reading a deleted index must throw";
  } catch (const HostError& e) {
    EXPECT_NE(std::string(e.what()).find(std::to_string(deleted)), std::string::npos);
  }
  EXPECT_THROW(host_.DeleteObject(deleted), HostError);
  // The replacement itself is a valid object, so the exception can come only from the deleted
  // target.
  EXPECT_THROW(host_.ReplaceObject(deleted, host_.ReadObject(added)), HostError);
  EXPECT_THROW(host_.HighlightObject(deleted, 4), HostError);
  EXPECT_THROW(host_.ReadObject(0), HostError);
}

TEST_F(CadHostTest, IndicesSurviveSaveAndOpen) {
  testing::TempDir dir;
  // Leaves a gap among the indices, which must still be a gap after opening. Renumbering on save
  // would shift the objects behind it.
  host_.DeleteObject(point_index_[1]);
  const int last = host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "x", "", points_));
  const std::string path = dir.File("indices.ncz");
  host_.SaveDrawingAs(path);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  host_.OpenDrawing(path, 1, -1);
  EXPECT_EQ(host_.ReadObject(last).Name(), "x");
  EXPECT_EQ(host_.ReadObject(parcel_index_[4]).Name(), "101/5");
  EXPECT_THROW(host_.ReadObject(point_index_[1]), HostError);
  // The next index continues after the highest ever given, not the highest kept.
  host_.DeleteObject(last);
  host_.SaveDrawingAs(path);
  host_.OpenDrawing(path);
  // The object with the highest index is gone from the file, so the new index can exceed it only
  // if the count itself was saved with the drawing.
  EXPECT_GT(host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "y", "", points_)), last);
  // System value 34 is the folder of the active drawing with a slash at its end; for an untitled
  // drawing it is empty.
  EXPECT_EQ(host_.GetSystemValue(34), std::filesystem::path(path).parent_path().string() + "/");
}

// A save over the file a drawing was read from refuses when someone else
// has written that file since: their work would be lost. A file with the
// same bytes (copied or touched) is no change, and a drawing saved by this
// host may be saved again.
struct ChangedOnDiskCase {
  const char* name;
  bool other_bytes;  // another writer saved other content
  bool refused;
};

void PrintTo(const ChangedOnDiskCase& c, std::ostream* out) { *out << c.name; }

class CadHostChangedOnDisk : public CadHostTest, public ::testing::WithParamInterface<ChangedOnDiskCase> {};

TEST_P(CadHostChangedOnDisk, SaveOverTheDrawingFile) {
  const ChangedOnDiskCase& c = GetParam();
  testing::TempDir dir;
  const std::string path = dir.File("proje.ncz");
  host_.SaveDrawingAs(path);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  // Closing and opening again makes this a drawing read from its file, which is the state the
  // check for other writers applies to.
  host_.OpenDrawing(path);
  {
    // Another process works on the same file meanwhile.
    CadHost other;
    other.OpenDrawing(path);
    // Without this point the other host saves what it read, so the file is written again with
    // equal content.
    if (c.other_bytes) other.AddObject(other.MakePointObject(HostCoord(kX, kY), "theirs", "", points_));
    other.SaveDrawingAs(path);
  }
  const int mine = host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "mine", "", points_));
  if (c.refused) {
    EXPECT_THROW(host_.SaveDrawingAs(path), host::FileError);
  } else {
    host_.SaveDrawingAs(path);
    host_.SaveDrawingAs(path);  // its own save is no change by another
  }
  CadHost reader;
  reader.OpenDrawing(path);
  bool has_theirs = false;
  bool has_mine = false;
  // The index of the new object is the highest in this host, and the other host counted on from
  // the same saved drawing, so the loop reaches both names. Deleted or absent indices throw and
  // are passed over.
  for (int index = 1; index <= mine; ++index) {
    try {
      const std::string name = reader.ReadObject(index).Name();
      has_theirs = has_theirs || name == "theirs";
      has_mine = has_mine || name == "mine";
    } catch (const HostError&) {
      // a deleted index
    }
  }
  // A refused save leaves the other writer's point and not this host's; an accepted one is found
  // in the file.
  EXPECT_EQ(has_mine, !c.refused);
  EXPECT_EQ(has_theirs, c.other_bytes);
}

INSTANTIATE_TEST_SUITE_P(Saves, CadHostChangedOnDisk,
                         ::testing::Values(ChangedOnDiskCase{"AnotherWriterSavedOtherContent", true, true},
                                           ChangedOnDiskCase{"SavedWithTheSameContent", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CadHostTest, LayersKeepTheirIndicesAfterDeletion) {
  const int extra = host_.Layers().AddLayer("PARSELYDK", 3);
  // Adding a name that exists returns the layer already there, so callers need not look it up
  // first.
  EXPECT_EQ(host_.Layers().AddLayer("PARSELYDK", 5), extra);  // exists: same index
  host_.AddObject(host_.MakePolylineObject("101/1", 1, extra, 0, 0, GridSquare(0, 0, 10)));
  host_.Layers().DeleteLayer(extra, true);
  EXPECT_EQ(host_.Layers().IndexOf("PARSELYDK"), -1);
  EXPECT_FALSE(host_.Layers().Exists(extra));
  EXPECT_THROW(host_.Layers().LayerAt(extra), HostError);
  // Six polylines before, five after: the flag given to DeleteLayer deletes the layer's objects
  // too.
  EXPECT_EQ(Scan(std::nullopt, {}, {7}).size(), 5u);  // its objects went with it
  const int again = host_.Layers().AddLayer("PARSELYDK", 3);
  // Like object indices, a deleted layer's index is not given again, even for the same name. An
  // object still holding the old index cannot land on the new layer.
  EXPECT_GT(again, extra);
  EXPECT_EQ(host_.Layers().LayerAt(points_).Name(), "NOKTA");  // others unchanged
  // Layer 0 cannot be deleted. It takes the objects of layers that are deleted without their
  // contents.
  EXPECT_THROW(host_.Layers().DeleteLayer(0, true), HostError);
  EXPECT_EQ(host_.Layers().LayerAt(0).Name(), "0");
  // Making the object on a missing layer is accepted; the layer is checked when it is added to a
  // drawing.
  HostObject on_missing = host_.MakePointObject(HostCoord(), "p", "", extra);
  EXPECT_THROW(host_.AddObject(on_missing), HostError);
}

TEST_F(CadHostTest, DeletingALayerWithoutItsObjectsMovesThemToLayerZero) {
  host_.Layers().DeleteLayer(points_, false);
  EXPECT_FALSE(host_.Layers().Exists(points_));
  for (int index : point_index_) {
    const HostObject point = host_.ReadObject(index);  // same index, still there
    EXPECT_EQ(point.LayerIndex(), 0);
  }
  // All five points are found on layer 0 in their old order, so the layer lists were brought up to
  // date along with the objects.
  EXPECT_EQ(Scan(std::nullopt, {0}, {1}), point_index_);
  EXPECT_EQ(Scan(std::nullopt, {parcels_}, {7}), parcel_index_);
}

TEST_F(CadHostTest, LayerPropertiesAreAnXmlDocument) {
  host::HostLayer& layer = host_.Layers().LayerAt(parcels_);
  EXPECT_NE(layer.PropertiesXml().find("<LayerColor>3</LayerColor>"), std::string::npos);
  // The XML and the typed setters work on the same properties: the colour set here is read back by
  // Colour, and SetColour changes the XML while leaving LayerLineFix as it was.
  layer.SetPropertiesXml(
      "<LayerProperties><LayerColor>5</LayerColor><LayerLineConstW>1</LayerLineConstW>"
      "<LayerLineFix>1</LayerLineFix></LayerProperties>");
  EXPECT_EQ(layer.Colour(), 5);
  layer.SetColour(6);
  EXPECT_NE(layer.PropertiesXml().find("<LayerColor>6</LayerColor>"), std::string::npos);
  EXPECT_NE(layer.PropertiesXml().find("<LayerLineFix>1</LayerLineFix>"), std::string::npos);
  EXPECT_THROW(layer.SetPropertiesXml("<LayerProperties><oops>"), HostError);
  layer.SetLocked(true);
  // Looked up again instead of read through the reference, which shows that LayerAt returns the
  // layer itself and not a copy.
  EXPECT_TRUE(host_.Layers().LayerAt(parcels_).IsLocked());
}

TEST_F(CadHostTest, IntersectObjectsOfParcels) {
  const HostObject a = host_.ReadObject(parcel_index_[0]);
  struct Case {
    const char* what;
    HostPolyline other;
    int count;
    double length;  // of the longest piece, open
  };
  // The first parcel covers 0 to 10 both ways. The square at (5, 5) overlaps it from 5 to 10, an
  // outline of 20 that measures 15 when its closing side is left out. A single touching corner
  // counts as one piece of length 0, unlike the disjoint case with none.
  const Case cases[] = {
      {"sharing an edge", GridSquare(0, 10, 10), 1, 10.0},
      {"sharing part of an edge", GridSquare(5, 10, 10), 1, 5.0},
      {"overlapping", GridSquare(5, 5, 10), 1, 15.0},  // the 5x5 square's outline, open
      {"touching at a corner", GridSquare(10, 10, 10), 1, 0.0},
      {"disjoint", GridSquare(30, 30, 10), 0, 0.0},
  };
  for (const Case& c : cases) {
    const HostObject b = host_.MakePolylineObject("b", 1, parcels_, 0, 0, c.other);
    const host::Intersection common = host_.IntersectObjects(b, a);
    EXPECT_EQ(common.count, c.count) << c.what;
    EXPECT_NEAR(common.longest.Length(false), c.length, 1e-6) << c.what;
  }
  // A shared border along two edges comes out as one open line.
  HostPolyline l({HostCoord(kX - 10, kY - 10), HostCoord(kX - 10, kY + 10), HostCoord(kX, kY + 10), HostCoord(kX, kY),
                  HostCoord(kX + 10, kY), HostCoord(kX + 10, kY - 10)},
                 true);
  // The shape wraps the left and lower sides of the square, 10 each, meeting at its lower left
  // corner. The two must be joined into one line of 20 and not reported as two pieces.
  const HostObject around = host_.MakePolylineObject("l", 1, parcels_, 0, 0, l);
  const host::Intersection border =
      host_.IntersectObjects(around, host_.MakePolylineObject("s", 1, parcels_, 0, 0, GridSquare(0, 0, 10)));
  EXPECT_EQ(border.count, 1);
  EXPECT_FALSE(border.longest.IsClosed());
  EXPECT_NEAR(border.longest.Length(false), 20.0, 1e-6);
}

TEST_F(CadHostTest, TransformMapsPointsAndScalesTexts) {
  // 5000 stands for a factor of 5. The text lies (1, 2) from the origin, which becomes (5, 10)
  // and, added to (1000, 958), gives (1005, 968); its height goes from 2 to 10.
  host_.SetTransform(HostCoord(kX, kY), HostCoord(0, 0), 5000);  // 1:200 enlarged five times
  HostObject text = host_.MakeTextObject(HostCoord(kX + 1, kY + 2), "101", 0, 1, 2.0, 0.0, "M", parcels_);
  // Changes the object passed in. The text was not added to the drawing, so nothing in the
  // document moves.
  host_.TransformObject(HostCoord(1000, 958), text);
  EXPECT_TRUE(text.Point1().SameAs(HostCoord(1005, 968)));
  EXPECT_DOUBLE_EQ(text.TextHeight(), 10.0);
  EXPECT_THROW(host_.MakeTextObject(HostCoord(), "x", 0, 1, 1.0, 0.0, "Q", 0), HostError);
}

TEST_F(CadHostTest, DocumentsStackAndCommands) {
  testing::TempDir dir;
  const std::string first = dir.File("first.ncz");
  host_.SaveDrawingAs(first);
  // The copy becomes the active drawing, so the layer added next goes to it and is gone once the
  // copy is closed.
  host_.OpenTemplate(first, 1);  // an untitled copy on top
  EXPECT_EQ(host_.DocumentCount(), 2);
  EXPECT_EQ(host_.GetSystemValue(34), "");
  host_.Layers().AddLayer("ONLY_IN_COPY", 1);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(host_.DocumentCount(), 1);
  EXPECT_EQ(host_.Layers().IndexOf("ONLY_IN_COPY"), -1);
  host_.RunCommand("REGEN");
  // A command the host does not know throws; it is not ignored or passed on.
  EXPECT_THROW(host_.RunCommand("FORMAT C:"), HostError);
  EXPECT_THROW(host_.GetSystemValue(1), HostError);
  // The parcels reach from the origin to (10, 50). The extra 0.05 at the lower left comes from the
  // first point, whose extent goes a little beyond its position; the last point, at 40, does not
  // reach the upper edge.
  EXPECT_EQ(host_.DrawingExtent(), HostWorldType(HostCoord(kX - 0.05, kY - 0.05), HostCoord(kX + 10, kY + 50)));
}

// What a front end asks before closing: whether the active drawing holds
// changes its file lacks, after each thing that may happen to it.
TEST_F(CadHostTest, ADrawingIsModifiedUntilSavedToItsOwnFile) {
  testing::TempDir dir;
  const std::string file = dir.File("proje.ncz");
  EXPECT_TRUE(host_.ActiveDrawingModified()) << "made and drawn on, never saved";
  host_.SaveDrawingAs(file);
  EXPECT_FALSE(host_.ActiveDrawingModified()) << "saved";
  host_.AddObject(host_.MakePointObject(HostCoord(kX, kY), "N1", "", points_));
  EXPECT_TRUE(host_.ActiveDrawingModified()) << "an object added";
  // Saving to the DXF leaves the drawing tied to its own file, which still lacks the new point, so
  // the flag must stay set.
  host_.SaveDrawingAs(dir.File("disari.dxf"));
  EXPECT_TRUE(host_.ActiveDrawingModified()) << "exported to another file";
  host_.SaveDrawingAs(file);
  EXPECT_FALSE(host_.ActiveDrawingModified()) << "saved again (appended)";
  // A deletion cannot be appended, so the next save writes the file whole. The flag has to be
  // cleared on that path as well.
  host_.DeleteObject(parcel_index_[0]);
  host_.SaveDrawingAs(file);
  EXPECT_FALSE(host_.ActiveDrawingModified()) << "saved again (whole)";
  host_.OpenDrawing(file);
  EXPECT_FALSE(host_.ActiveDrawingModified()) << "opened";
  // A copy made from a template has no file of its own, yet it counts as unmodified until
  // something in it changes.
  host_.OpenTemplate(file);
  EXPECT_FALSE(host_.ActiveDrawingModified()) << "a template's copy";
  host_.Layers().AddLayer("YENI", 1);
  EXPECT_TRUE(host_.ActiveDrawingModified()) << "a layer added to the copy";
}

// Any open drawing can be made the active one; the others keep their
// order, so that closing it brings back the one active before.
TEST_F(CadHostTest, AnOpenDrawingIsMadeActiveByItsFile) {
  testing::TempDir dir;
  const std::string first = dir.File("first.ncz");
  const std::string second = dir.File("second.ncz");
  host_.SaveDrawingAs(first);
  host_.NewDocument();
  host_.SaveDrawingAs(second);
  host_.OpenTemplate(first);  // an untitled copy on top
  // From the bottom up: the first drawing, the second, and the untitled copy of the first.
  ASSERT_EQ(host_.DocumentCount(), 3);
  // Matches by file, so the untitled copy is not mistaken for the drawing it was made from. The
  // drawing moves to the top and the other two close up below it at positions 0 and 1.
  EXPECT_TRUE(host_.ActivateDrawing(first));
  EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(first).string());
  EXPECT_EQ(host_.DocumentAt(0).Path(), std::filesystem::absolute(second).string());
  EXPECT_EQ(host_.DocumentAt(1).Path(), "");
  // An unknown file returns false and leaves the active drawing as it was, while a position
  // outside 0 to 2 throws.
  EXPECT_FALSE(host_.ActivateDrawing(dir.File("none.ncz")));
  EXPECT_EQ(host_.ActiveDrawingPath(), std::filesystem::absolute(first).string());
  EXPECT_THROW(host_.ActivateDocument(3), HostError);
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  EXPECT_EQ(host_.ActiveDrawingPath(), "");
}

TEST_F(CadHostTest, AScanOfAClosedDrawingEnds) {
  testing::TempDir dir;
  host_.SaveDrawingAs(dir.File("a.ncz"));
  host::HostScan scan = host_.BeginScan(std::nullopt, {}, {});
  host_.OpenTemplate(dir.File("a.ncz"));
  HostObject holder;
  ASSERT_TRUE(scan.NextObject(holder));  // the scan stays on its own drawing
  // The first close removes the copy on top, the second the drawing being scanned.
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  host_.RunCommand("CLOSE ACTIVEPROJECT");
  // The scan outlives its drawing and must end quietly rather than touch freed objects. Starting a
  // new scan with no drawing open is an error.
  EXPECT_FALSE(scan.NextObject(holder));
  EXPECT_THROW(host_.BeginScan(std::nullopt, {}, {}), HostError);
}

// Records what the host tells a view.
class RecordingView : public host::ViewListener {
 public:
  void OnHighlight(int index, int mode) override {
    events.push_back("highlight " + std::to_string(index) + " " + std::to_string(mode));
  }
  void OnZoom(const HostWorldType&) override { events.push_back("zoom"); }
  void OnRegen() override { events.push_back("regen"); }
  void OnProgressBegin(const std::string& caption, int total) override {
    events.push_back("begin " + caption + " " + std::to_string(total));
  }
  void OnProgressStep(int done) override { events.push_back("step " + std::to_string(done)); }
  void OnProgressEnd() override { events.push_back("end"); }
  // One list for all kinds of event, so that a test can check their order against each other and
  // not just their number.
  std::vector<std::string> events;
};

TEST_F(CadHostTest, ViewEventsReachListenersAndAreHarmlessWithout) {
  host_.HighlightObject(parcel_index_[0], 4);  // nobody listens
  RecordingView view;
  host_.Subscribe(&view);
  host_.HighlightObject(parcel_index_[0], 4);
  host_.ZoomWindow(host_.ReadObject(parcel_index_[0]).Extent(), -1);
  host_.RunCommand("REGEN");
  host_.ProgressBegin("Okuma", 3);
  host_.ProgressStep(1);
  host_.ProgressEnd();
  // The Regen after this must leave no trace in the list, which shows that the listener is really
  // gone.
  host_.Unsubscribe(&view);
  host_.Regen();
  EXPECT_EQ(view.events, (std::vector<std::string>{"highlight " + std::to_string(parcel_index_[0]) + " 4", "zoom",
                                                   "regen", "begin Okuma 3", "step 1", "end"}));
}

TEST_F(CadHostTest, PicksAndSelections) {
  host::ScriptedPickProvider picks;
  host_.SetPickProvider(&picks);
  host_.Layers().LayerAt(points_).SetLocked(true);
  // The point does not come back: it lies on the locked layer and is not of the requested type 7.
  // Two of the three indices remain, in the order they were picked.
  picks.Push(std::vector<int>{parcel_index_[0], point_index_[0], parcel_index_[1]});
  host::HostCollection picked;
  ASSERT_TRUE(host_.PickObjects("Parsel seçin", {7}, picked));
  ASSERT_EQ(picked.Count(), 2);
  EXPECT_EQ(picked.ItemIndex(1), parcel_index_[1]);
  EXPECT_EQ(picked.Item(0).Name(), "101/1");
  // The provider's only answer has been used, and an empty queue stands for the user cancelling.
  // PickPoint tells the same with an empty optional.
  EXPECT_FALSE(host_.PickObjects("cancel", {}, picked));  // empty queue: cancel
  EXPECT_FALSE(host_.PickPoint("nokta").has_value());

  auto selection = host_.NewSelection();
  picks.Push(std::vector<int>{parcel_index_[2]});
  ASSERT_TRUE(selection->Pick("seç", {}));
  selection->AddByIndex(parcel_index_[3]);
  // Adding the same index again changes nothing, so the count stays at 2 with the one picked
  // before.
  selection->AddByIndex(parcel_index_[3]);
  EXPECT_EQ(selection->Count(), 2);
  EXPECT_EQ(selection->Item(1).Name(), "101/4");
  EXPECT_THROW(selection->AddByIndex(9999), HostError);
  // Deletes the objects from the drawing as well as emptying the selection, which leaves three of
  // the five parcels.
  selection->DeletePicked();
  EXPECT_EQ(selection->Count(), 0);
  EXPECT_EQ(Scan(std::nullopt, {parcels_}, {}).size(), 3u);
  // The provider is a local object, so the host has to let go of it before the test ends.
  host_.SetPickProvider(nullptr);
}

}  // namespace
}  // namespace kroki::cadhost
