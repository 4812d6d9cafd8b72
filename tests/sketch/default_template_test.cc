/*
 * Draws the built-in template and checks it from three sides: the texts found after saving and
 * reopening, the geometry against the declared layout, and the defaults of a new project against
 * that same layout. DefaultLayout is the shared reference of the last two, so a change to the
 * sheet has to agree with both the drawing code and the profile defaults. The two helpers scan the
 * active drawing, so a document must be open in the host before they are called.
 */
#include "sketch/default_template.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cadhost/cad_host.h"
#include "db/database.h"
#include "db/profile.h"
#include "db/schema.h"
#include "host/object.h"
#include "sketch/template_layers.h"
#include "test_support.h"

namespace kroki::sketch {
namespace {

using host::HostObject;

// Every text of the active drawing by its whole text, with its layer name.
std::multimap<std::string, std::string> TextsByLayer(cadhost::CadHost& host) {
  // A multimap keeps repeated texts as separate entries, so a placeholder drawn twice gives a
  // count of 2 and fails the test; a map would hide it.
  std::multimap<std::string, std::string> texts;
  host::HostScan scan = host.BeginScan(std::nullopt, {}, {host::kTypeText});
  while (scan.Next()) {
    texts.emplace(scan.Current().TextValue(), host.Layers().LayerAt(scan.Current().LayerIndex()).Name());
  }
  return texts;
}

int CountOn(cadhost::CadHost& host, const char* layer) {
  const int index = host.Layers().IndexOf(layer);
  // A layer that does not exist counts as empty, and its negative index never reaches the scan
  // filter.
  if (index < 0) return 0;
  int count = 0;
  host::HostScan scan = host.BeginScan(std::nullopt, {index}, {});
  while (scan.Next()) ++count;
  return count;
}

TEST(DefaultTemplate, HoldsEveryPlaceholderOnceAsAWholeText) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("sablon.ncz");
  {
    // The drawing host lives only in this block, so the checks below can rely on nothing but what
    // the saved file holds.
    cadhost::CadHost host;
    host.NewDocument();
    DrawDefaultTemplate(host);
    host.SaveDrawingAs(path);
  }
  // What the sketch run sees: the template as it is opened from its file.
  cadhost::CadHost host;
  host.OpenTemplate(path);
  const auto texts = TextsByLayer(host);
  // Pins the size of the list as well, since the loop below would not notice a placeholder dropped
  // from it.
  ASSERT_EQ(TitleBlockPlaceholders().size(), 23u);
  for (const std::string& placeholder : TitleBlockPlaceholders()) {
    EXPECT_EQ(texts.count(placeholder), 1u) << placeholder;
  }
  for (const char* column : {"$NO", "$KX", "$KY"}) {
    EXPECT_EQ(texts.find(column)->second, template_layer::kCoordinateTable) << column;
  }
  EXPECT_GE(CountOn(host, template_layer::kLegend), 1);
  EXPECT_GE(CountOn(host, template_layer::kNorthArrow), 3);
}

TEST(DefaultTemplate, EverythingLiesOnTheA3SheetAndTheCentreIsTheDrawingAreas) {
  cadhost::CadHost host;
  host.NewDocument();
  DrawDefaultTemplate(host);
  const DefaultTemplateLayout& layout = DefaultLayout();
  EXPECT_NEAR(layout.paper.Height(), 297.0, 1e-9);
  EXPECT_NEAR(layout.paper.Width(), 420.0, 1e-9);
  const host::HostWorldType extent = host.DrawingExtent();
  // The extent encloses everything drawn, so testing its two opposite corners covers every object
  // on the sheet.
  EXPECT_TRUE(layout.paper.ContainsPoint(extent.LowerCorner()));
  EXPECT_TRUE(layout.paper.ContainsPoint(extent.UpperCorner()));
  // The legend frame lies in the title block, which leaves the drawing
  // area free.
  EXPECT_TRUE(layout.title_block.ContainsPoint(layout.legend_frame.LowerCorner()));
  EXPECT_TRUE(layout.title_block.ContainsPoint(layout.legend_frame.UpperCorner()));
  // The title block starts on the Y axis exactly where the drawing area ends, so the two neither
  // overlap nor leave a gap.
  EXPECT_NEAR(layout.drawing_area.UpperCorner().Y(), layout.title_block.LowerCorner().Y(), 1e-9);
  EXPECT_NEAR(layout.drawing_centre.X(), layout.drawing_area.Centre().X(), 1e-9);
  EXPECT_NEAR(layout.drawing_centre.Y(), layout.drawing_area.Centre().Y(), 1e-9);
}

TEST(DefaultTemplate, TheDefaultProfileFitsIt) {
  kroki::testing::TempDir dir;
  const std::string path = dir.File("proje.kdb");
  db::CreateProjectDatabase(path, "");
  db::Database database(path, "");
  // The profile is the first one of a freshly created project, with nothing set by the test, so
  // these are the values a new project starts with.
  const db::Profile profile = db::Profile::Load(database, db::FirstProfileId(database));
  const DefaultTemplateLayout& layout = DefaultLayout();
  // The sheet corners and the centre are held in both the profile defaults and the layout; moving
  // the sheet in one place alone fails here.
  EXPECT_NEAR(profile.Double(db::firma::kSablonSolAltX), layout.paper.LowerCorner().X(), 1e-6);
  EXPECT_NEAR(profile.Double(db::firma::kSablonSolAltY), layout.paper.LowerCorner().Y(), 1e-6);
  EXPECT_NEAR(profile.Double(db::firma::kSablonSagUstX), layout.paper.UpperCorner().X(), 1e-6);
  EXPECT_NEAR(profile.Double(db::firma::kSablonSagUstY), layout.paper.UpperCorner().Y(), 1e-6);
  EXPECT_NEAR(profile.Double(db::firma::kMerkezX), layout.drawing_centre.X(), 1e-6);
  EXPECT_NEAR(profile.Double(db::firma::kMerkezY), layout.drawing_centre.Y(), 1e-6);
}

}  // namespace
}  // namespace kroki::sketch
