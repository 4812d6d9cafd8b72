/*
 * Writes point names and coordinates from the koor table into the drawing as three columns of
 * texts under the template's anchors. The survey entry point first finds points at the ends of
 * survey lines, moves their labels to another layer and then hands the collected names to the
 * general table writer. That writer reads the rows, works out how many fit in one set of columns
 * and how wide a set is, and only then adds texts. The returned row number can serve as first_row
 * of a following table.
 */
#include "sketch/coordinate_table.h"

#include <algorithm>
#include <exception>
#include <set>
#include <tuple>

#include "db/names.h"
#include "host/host_app.h"
#include "sketch/koor_rows.h"
#include "sketch/point_names.h"
#include "sketch/sketch_layers.h"
#include "sketch/sketch_names.h"
#include "sketch/template_layers.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

constexpr const char* kSurveyFailed = "Ada Röleve hazırlanırken hata oluştu..";
constexpr const char* kNoAnchors = "Koordinat listesi yazılmadı: şablonda $NO, $KX ve $KY yazıları yok";
constexpr const char* kNoTableLayer = "Koordinat listesi yazılmadı: şablonda KOOR tabakası yok";
constexpr double kTableRowPitch = 1.7;
constexpr int kSurveyNameColour = 0;

struct TableRow {
  std::string name;
  double y = 0.0;
  double x = 0.0;
};

// A koor row as a table row; nothing (and a log line) for a row without
// coordinates.
std::optional<TableRow> RowOf(db::Statement& row, app::UiPort& ui) {
  // Columns count from 0 in the order noktano, ADI, y, x, so 2 and 3 are the coordinates; TableRow
  // keeps y before x to match.
  if (row.IsNull(2) || row.IsNull(3)) {
    ui.Log("Koordinat listesi: " + row.Text(1) + " noktasının koordinatı yok, yazılmadı");
    return std::nullopt;
  }
  return TableRow{row.Text(1), row.Double(2), row.Double(3)};
}

std::vector<TableRow> TableRows(db::Database& database, app::UiPort& ui, std::vector<std::string> names) {
  std::vector<TableRow> rows;
  // DISTINCT drops only rows equal in all four columns: one name with two different coordinates
  // still gives two rows.
  const std::string distinct = std::string("SELECT DISTINCT noktano, ADI, y, x FROM ") + db::table::kKoor;
  if (names.empty()) {
    db::Statement all = database.Prepare(distinct + " ORDER BY noktano, ADI");
    while (all.Step()) {
      if (std::optional<TableRow> row = RowOf(all, ui)) rows.push_back(*row);
    }
    return rows;
  }
  // Each name has its own query, so the order of the table comes from this sort. It compares text,
  // which puts "10" before "9".
  std::sort(names.begin(), names.end());
  db::Statement find = database.Prepare(distinct + " WHERE ADI = ?1");
  for (const std::string& name : names) {
    find.Reset();
    find.BindAll(name);
    // Rows without coordinates are kept here as empty entries so that they count as matches: a
    // name with one complete and one incomplete row has two and is left out.
    std::vector<std::optional<TableRow>> found;
    while (find.Step()) found.push_back(RowOf(find, ui));
    if (found.size() == 1 && found.front()) rows.push_back(*found.front());
  }
  return rows;
}

}  // namespace

int AddCoordinateTable(app::Workspace& workspace, const TitleBlockAnchors& anchors, std::vector<std::string> names,
                       const CoordinateTableOptions& options) {
  HostApp& host = workspace.Host();
  if (!anchors.no || !anchors.kx || !anchors.ky) {
    workspace.Ui().Log(kNoAnchors);
    return options.first_row;
  }
  const int layer = host.Layers().IndexOf(template_layer::kCoordinateTable);
  if (layer < 0) {
    workspace.Ui().Log(kNoTableLayer);
    return options.first_row;
  }
  const double h = workspace.Profile().Double(db::firma::kKoorYaziBoy) * options.scale;
  const std::vector<TableRow> rows = TableRows(workspace.Database(), workspace.Ui(), std::move(names));
  // Builds a text without adding it, so the same object settings serve both for measuring the
  // columns and for writing them.
  const auto make = [&](const HostCoord& at, const std::string& text) {
    HostObject object = host.MakeTextObject(at, text, 0, 1, h, 0.0, "L", layer);
    object.SetTag(kCoordinateTableTag);
    object.SetColour(0);
    return object;
  };

  // How many rows fit above the lowest X, and how wide a set of columns is
  // (its farthest anchor plus its widest text, and a gap of 2 h).
  const double pitch = kTableRowPitch * h;
  int rows_per_set = 0;
  if (options.lowest_x && pitch > 0.0) {
    // With $NO at X 500, a lowest X of 483.5 and a pitch of 3.4, 16.5 / 3.4 gives 4 whole steps
    // and so 5 rows, the last at 486.4. The minimum of 1 keeps a row in each set even when the
    // anchor already stands below the limit.
    rows_per_set = std::max(1, static_cast<int>((anchors.no->X() - *options.lowest_x) / pitch) + 1);
  }
  double set_width = 0.0;
  for (const TableRow& row : rows) {
    for (const auto& [anchor, text] : {std::pair{*anchors.no, row.name}, std::pair{*anchors.ky, KoorText(row.y)},
                                       std::pair{*anchors.kx, KoorText(row.x)}}) {
      // Widths are measured from the $NO anchor: a column 17 to its right with a text 14 long and
      // h = 2 needs 17 + 14 + 4 = 35, and the widest need of all rows wins.
      set_width = std::max(set_width, anchor.Y() - anchors.no->Y() + host.TextLength(make(anchor, text)) + 2.0 * h);
    }
  }

  int k = options.first_row;
  for (const TableRow& row : rows) {
    // k goes on from first_row, so a continued table lands in the right set: with 5 rows per set,
    // row 7 is in set 1, two pitches down. Without a limit everything stays in set 0.
    const int set = rows_per_set > 0 ? k / rows_per_set : 0;
    const int in_set = rows_per_set > 0 ? k % rows_per_set : k;
    const auto at = [&](const HostCoord& anchor) {
      return HostCoord(anchor.X() - in_set * pitch, anchor.Y() + set * set_width);
    };
    host.AddObject(make(at(*anchors.no), row.name));
    host.AddObject(make(at(*anchors.ky), KoorText(row.y)));
    host.AddObject(make(at(*anchors.kx), KoorText(row.x)));
    ++k;
  }
  return k;
}

int AddSurveyPointNames(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                        const TitleBlockAnchors& anchors, const CoordinateTableOptions& options) {
  HostApp& host = workspace.Host();
  try {
    host::HostEnumSet survey_layers;
    db::Statement rows = workspace.Database().Prepare(std::string("SELECT ") + db::layerinfo::kLayerName + " FROM " +
                                                      db::table::kLayerInfo + " WHERE " +
                                                      db::QuoteIdentifier(db::layerinfo::kRoleveKoor) + " <> 0");
    while (rows.Step()) {
      const int index = host.Layers().IndexOf(rows.Text(0));
      // A flagged layer that this drawing lacks has no index and is passed over.
      if (index >= 0) survey_layers.Add(index);
    }
    int survey_name_layer = host.Layers().IndexOf(kSurveyNameLayer);
    if (survey_name_layer < 0) survey_name_layer = host.Layers().AddLayer(kSurveyNameLayer, kSurveyNameColour);
    const int point_name_layer = host.Layers().IndexOf(kPointNameTextLayer);

    // A point at the ends of several survey lines is listed once.
    std::set<std::string> names;
    // An empty layer set means no filter to a scan, as in ClutterCount, so without this test lines
    // or points of every layer would be taken.
    if (!survey_layers.Empty() && !roles.PointNoLayerSet.Empty()) {
      host::HostScan lines = host.BeginScan(std::nullopt, survey_layers, {host::kTypeLine});
      HostObject line;
      while (lines.NextObject(line)) {
        host::HostScan points = host.BeginScan(line.Extent(), roles.PointNoLayerSet, {host::kTypePoint});
        HostObject point;
        while (points.NextObject(point)) {
          std::string n = point.Name();
          if (!n.empty() && n.front() == '0') n = WholeNumberText(n, point.Name());
          if (n.compare(0, block.size(), block) != 0) continue;
          // The scan window is the line's whole extent, which also holds points beside the line or
          // along it; only those exactly at an end count.
          if (!point.Point1().SameAs(line.Point1()) && !point.Point1().SameAs(line.Point2())) continue;
          const std::size_t slash = n.find('/');
          // "101/7" gives the label "7"; a name without a slash loses the block prefix checked
          // above, and the rest goes through WholeNumberText.
          const std::string label =
              slash != std::string::npos ? n.substr(slash + 1) : WholeNumberText(n.substr(block.size()), n);
          if (point_name_layer >= 0) {
            // Matches are gathered first and replaced after the inner block has ended the text
            // scan, so the drawing does not change under a running scan.
            std::vector<std::pair<int, HostObject>> moved;
            {
              host::HostScan texts = host.BeginScan(std::nullopt, {point_name_layer}, {host::kTypeText});
              HostObject text;
              while (texts.NextObject(text)) {
                if (text.TextValue() != label) continue;
                text.SetLayer(survey_name_layer);
                moved.emplace_back(texts.CurrentIndex(), std::move(text));
              }
            }
            for (const auto& [index, text] : moved) host.ReplaceObject(index, text);
            // The point's own name is kept, not the rewritten n, because the table looks it up in
            // ADI. A point met again through a second line may find its label already moved, but
            // its name is in the set from the first time.
            if (!moved.empty()) names.insert(point.Name());
          }
        }
      }
    }
    return AddCoordinateTable(workspace, anchors, std::vector<std::string>(names.begin(), names.end()), options);
  } catch (const std::exception& e) {
    workspace.Ui().Error(std::string(kSurveyFailed) + e.what());
    // Handing back the starting row lets the caller go on as if this table had taken no rows.
    return options.first_row;
  }
}

}  // namespace kroki::sketch
