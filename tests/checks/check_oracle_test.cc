// "kroki check" on a generated project against an independent computation
// with shapely from the drawing's DXF export.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "cadhost/cad_host.h"
#include "db/database.h"
#include "host/host_app.h"
#include "test_support.h"

namespace kroki::checks {
namespace {

using host::HostCoord;
using host::HostObject;
using host::HostPolyline;
using kroki::testing::RunKroki;
using kroki::testing::ShellQuote;

// Draws extra parcels into a generated drawing, runs the kroki commands on it and lets a Python
// script judge the findings. DrawOverlappingParcels adds the parcels through an embedded host; the
// test then runs check, whose findings it reads from the project database, and convert, which
// writes the DXF. The rows of both check lists go to a tab-separated file, and the script gets
// that file and the DXF. The added parcels must be saved before check and convert read the
// drawing.
HostPolyline BoxAround(const HostCoord& centre, double half_x, double half_y) {
  return HostPolyline(
      {HostCoord(centre.X() - half_x, centre.Y() - half_y), HostCoord(centre.X() - half_x, centre.Y() + half_y),
       HostCoord(centre.X() + half_x, centre.Y() + half_y), HostCoord(centre.X() + half_x, centre.Y() - half_y)},
      true);
}

// The generator draws parcels that only share edges; these are drawn over
// them: a parcel shifted off its place, a strip across several parcels, a
// parcel with a hole over others and one lying in that hole, a parcel of
// two parts, and one whose ring is closed by repeating its first vertex.
void DrawOverlappingParcels(const std::string& drawing) {
  cadhost::CadHost host;
  host.OpenDrawing(drawing);
  const int parcel_layer = host.Layers().IndexOf("PARSEL");
  ASSERT_GE(parcel_layer, 0);
  std::vector<HostObject> parcels;
  {
    // The inner block ends the scan before AddObject changes the drawing.
    host::HostScan scan = host.BeginScan(std::nullopt, {parcel_layer}, {host::kTypePolyline});
    HostObject parcel;
    while (scan.NextObject(parcel)) {
      // Only parcels of one ring without holes serve as patterns, since the shapes below are built
      // from Polyline() alone.
      if (parcel.ComplexPolygon().OuterRings().size() == 1 && parcel.ComplexPolygon().Holes().empty()) {
        parcels.push_back(parcel);
      }
    }
  }
  // The shapes below index parcels up to 8.
  ASSERT_GE(parcels.size(), 10u);
  const auto add = [&](const std::string& name, std::vector<HostPolyline> outer, std::vector<HostPolyline> holes) {
    HostObject area = host.MakePolylineObject(name, 1, parcel_layer, 0, 0.0, outer.front());
    area.SetComplexPolygon(host::HostComplexPoly(std::move(outer), std::move(holes)));
    host.AddObject(area);
  };
  HostPolyline shifted = parcels[0].Polyline();
  for (HostCoord& p : shifted.MutableVertices()) p = HostCoord(p.X() + 0.7, p.Y() + 1.3);
  add("101/901", {shifted}, {});
  add("101/902", {BoxAround(parcels[4].Polyline().Centroid(), 1.0, 25.0)}, {});
  const HostCoord centre = parcels[8].Polyline().Centroid();
  // The 24 by 24 m box has a 4 by 4 m hole, and 101/904 is a 2 by 2 m box about the same centre,
  // so 1 m stays free on each side.
  add("101/903", {BoxAround(centre, 12.0, 12.0)}, {BoxAround(centre, 2.0, 2.0)});
  add("101/904", {BoxAround(centre, 1.0, 1.0)}, {});
  add("101/905",
      {BoxAround(parcels[2].Polyline().Centroid(), 3.0, 3.0), BoxAround(parcels[6].Polyline().Centroid(), 3.0, 3.0)},
      {});
  HostPolyline repeated = BoxAround(parcels[5].Polyline().Centroid(), 2.0, 3.0);
  // BoxAround has already flagged the ring closed, so this gives five vertices with the last equal
  // to the first.
  repeated.AddVertex(repeated.Vertex(0));
  add("101/906", {repeated}, {});
  host.SaveDrawingAs(drawing);
}

TEST(KrokiCheckOracle, OverlapsCornersWithoutPointsAndDoubledVerticesAgreeWithShapely) {
  kroki::testing::TempDir dir;
  const std::string drawing = dir.File("proje.ncz");
  const std::string db = dir.File("proje.kdb");
  ASSERT_EQ(RunKroki("sample --blocks 4 --seed 3 --db " + ShellQuote(db) + " " + ShellQuote(drawing)).exit_code, 0);
  DrawOverlappingParcels(drawing);
  const auto check = RunKroki("check " + ShellQuote(drawing) + " --db " + ShellQuote(db));
  ASSERT_EQ(check.exit_code, 0) << check.output;
  const std::string dxf = dir.File("proje.dxf");
  ASSERT_EQ(RunKroki("convert " + ShellQuote(drawing) + " " + ShellQuote(dxf)).exit_code, 0);

  const std::string ours = dir.File("ours.tsv");
  int overlaps = 0;
  int missing = 0;
  int doubled = 0;
  {
    db::Database database(db, "");
    // The stream is closed at the end of this block, so the file is complete when the script reads
    // it.
    std::ofstream out(ours);
    db::Statement overlap = database.Prepare("SELECT PARSEL1, PARSEL2, CAKISMA FROM AKontrolList");
    while (overlap.Step()) {
      // A stream writes a double with six significant digits by default, so 1234.567 goes out as
      // 1234.57.
      out << "overlap\t" << overlap.Text(0) << '\t' << overlap.Text(1) << '\t' << overlap.Double(2) << '\n';
      ++overlaps;
    }
    db::Statement problems = database.Prepare("SELECT HATATIP, PARSEL1, NoktaNo FROM NKontrolList");
    while (problems.Step()) {
      // Any other HATATIP is counted as a doubled vertex.
      const bool no_point = problems.Text(0) == "Parsel Köşesinde Nokta Yok";
      out << (no_point ? "nopoint" : "doubled") << '\t' << problems.Text(1) << '\t' << problems.Text(2) << '\n';
      ++(no_point ? missing : doubled);
    }
  }
  // The project shows every kind of finding.
  EXPECT_GE(overlaps, 3);
  // An empty list would leave that kind of finding untested.
  EXPECT_GT(missing, 0);
  EXPECT_GT(doubled, 0);
  const auto oracle = kroki::testing::Run(kroki::testing::Python() + " " +
                                          ShellQuote(kroki::testing::SourcePath("tests/checks/check_oracle.py")) + " " +
                                          ShellQuote(dxf) + " " + ShellQuote(ours) + " PARSEL ADA NOKTA");
  EXPECT_EQ(oracle.exit_code, 0) << oracle.output;
}

}  // namespace
}  // namespace kroki::checks
