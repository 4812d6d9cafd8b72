/*
 * Collects the data of three reports as trees of DataNode, with all values already formatted as
 * text. Each root holds the profile's values as the single record of "qrSabit" and the blocks as
 * records of "qrAda", with the points or parcels of a block nested below its record. The three
 * public functions differ in what they nest and in how they treat a block without data. Sums and
 * differences are computed from the unrounded numbers and formatted last.
 */
#include "reports/report_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>
#include <tuple>
#include <utility>

#include "db/names.h"
#include "db/profile.h"
#include "host/numbers.h"

namespace kroki::reports {
namespace {

using db::QuoteIdentifier;
namespace table = db::table;

std::string Fixed(double x, int decimals) {
  // Only 2 and 3 decimals are supported, as any value other than 3 uses the scale for 2. An exact
  // half goes to the even digit: 0.125 becomes 12.5, then 12, then 0.12, while 0.375 becomes 0.38.
  const double scale = decimals == 3 ? 1000.0 : 100.0;
  // nearbyint rounds in the current mode, which is to nearest, halves to even.
  double rounded = std::nearbyint(x * scale) / scale;
  if (rounded == 0) rounded = 0;  // no "-0.00"
  return host::FormatFixed(rounded, decimals);
}

std::string ValueText(const db::Value& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* i = std::get_if<std::int64_t>(&value)) return std::to_string(*i);
  if (const auto* d = std::get_if<double>(&value)) {
    char buffer[32];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // always with a point as the decimal sign. That fits well within 32 characters.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, *d);
    return error == std::errc() ? std::string(buffer, end) : std::string();
  }
  return "";
}

std::vector<DataNode> Sabit(db::Database& database, std::int64_t profile_id) {
  const db::Profile profile = db::Profile::Load(database, profile_id);
  DataNode row;
  for (const std::string& column : profile.Columns()) {
    // Binary values have no text form and stay out of the record.
    if (profile.IsBinary(column)) continue;
    row.fields[column] = ValueText(profile.Get(column));
  }
  return {row};
}

DataNode Root(db::Database& database, std::int64_t profile_id) {
  DataNode root;
  root.lists["qrSabit"] = Sabit(database, profile_id);
  return root;
}

// Parcels ordered by their number as a number, then as text.
constexpr const char* kParcelOrder = " ORDER BY CAST(PARSEL AS INTEGER), PARSEL";
// Points in the order of their numbers: names that are whole numbers first
// by their value (leading zeros do not count: 0102013 is 102013, after
// 102001), then every other name by its text.
constexpr const char* kWholeNumberName = "(NoktaAdi <> '' AND NoktaAdi NOT GLOB '*[^0-9]*')";
// DESC puts the whole numbers first, because the test yields 1 for them and 0 for the others. The
// CASE has no ELSE, so other names all get NULL there and fall through to the last key. That key
// also orders names of equal value, such as 007 and 7.
const std::string kPointOrder = std::string(" ORDER BY ") + kWholeNumberName + " DESC, CASE WHEN " + kWholeNumberName +
                                " THEN CAST(NoktaAdi AS INTEGER) END, NoktaAdi";

struct Corner {
  std::string name;
  double x = 0;
  double y = 0;
};

// Compares the position only, with a tolerance of 0.001 on each axis. Two points with different
// names at one place count as the same corner.
bool SameCorner(const Corner& a, const Corner& b) { return std::abs(a.x - b.x) < 1e-3 && std::abs(a.y - b.y) < 1e-3; }

// Builds the sides of a parcel from its points with Tip 1, taken in ID order as the way round the
// outline. The total length comes back through perimeter.
std::vector<DataNode> Sides(db::Database& database, const std::string& block, const std::string& parcel,
                            double& perimeter) {
  db::Statement statement = database.Prepare("SELECT NoktaAdi, x, y FROM " + QuoteIdentifier(table::kParselNokta) +
                                             " WHERE ADA = ?1 AND PARSEL = ?2 AND Tip = 1 ORDER BY ID");
  statement.BindAll(block, parcel);
  std::vector<Corner> corners;
  while (statement.Step()) {
    Corner corner{statement.Text(0), statement.Double(1), statement.Double(2)};
    // Each point is compared with the last one kept. Of several at one place the first gives the
    // name, and no side of zero length arises.
    if (!corners.empty() && SameCorner(corners.back(), corner)) continue;
    corners.push_back(std::move(corner));
  }
  // An outline may repeat its first corner at the end. The copy is dropped because the loop below
  // closes the ring itself, and the size test keeps a lone corner from being removed as its own
  // copy.
  if (corners.size() > 1 && SameCorner(corners.front(), corners.back())) corners.pop_back();
  std::vector<DataNode> sides;
  // Set before the early return, so the caller gets 0 for a parcel without sides.
  perimeter = 0;
  if (corners.size() < 2) return sides;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const Corner& a = corners[i];
    // The modulo joins the last corner to the first: with 4 corners, i = 3 gives 4 % 4 = 0.
    // Corners (0,0), (3,0) and (3,4) give sides of 3, 4 and 5 and a perimeter of 12.
    const Corner& b = corners[(i + 1) % corners.size()];
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    // Adds the exact length, so the printed perimeter can differ in the last digit from the sum of
    // the printed sides.
    perimeter += length;
    DataNode side;
    side.fields = {{"NOKTA1", a.name}, {"NOKTA2", b.name}, {"CEPHE", Format2(length)}};
    sides.push_back(std::move(side));
  }
  return sides;
}

}  // namespace

std::string Format3(double x) { return Fixed(x, 3); }
std::string Format2(double x) { return Fixed(x, 2); }

// Lists the points of one block in number order, without repeats. A block that has no points
// leaves "qrAda" empty.
DataNode KoordineOzetData(db::Database& database, std::int64_t profile_id, const std::string& block) {
  DataNode root = Root(database, profile_id);
  root.fields["ada"] = block;
  std::vector<DataNode>& ada = root.lists["qrAda"];
  db::Statement points = database.Prepare("SELECT ADA, NoktaAdi, x, y FROM " + QuoteIdentifier(table::kParselNokta) +
                                          " WHERE ADA = ?1" + kPointOrder);
  points.BindAll(block);
  DataNode record;
  // Refers into record, which may therefore be moved into the tree only after the loop.
  std::vector<DataNode>& koor = record.lists["qrkoor"];
  std::set<std::tuple<std::string, std::string, std::string>> seen;
  bool any = false;
  while (points.Step()) {
    if (!any) record.fields["ADA"] = points.Text(0);
    any = true;
    const std::string name = points.Text(1);
    // A missing coordinate is printed as nothing, so it cannot be mistaken for a real 0.000.
    const std::string x = points.IsNull(2) ? "" : Format3(points.Double(2));
    const std::string y = points.IsNull(3) ? "" : Format3(points.Double(3));
    // Repeats are judged by the printed text. Two points of one name at x 10.0001 and 10.0004 both
    // print 10.000, so with the same y only the first is listed. A name with other coordinates
    // stays in as a further row.
    if (!seen.insert({name, x, y}).second) continue;
    DataNode point;
    point.fields = {{"ADA", record.fields["ADA"]}, {"NoktaAdi", name}, {"x", x}, {"y", y}};
    koor.push_back(std::move(point));
  }
  if (any) ada.push_back(std::move(record));
  return root;
}

// Compares the area of a block with the sum of its parcels and lists those parcels. A block that
// has a record but no parcels is still reported, with an empty parcel list.
DataNode AlanOzetData(db::Database& database, std::int64_t profile_id, const std::string& block) {
  DataNode root = Root(database, profile_id);
  root.fields["ada"] = block;
  std::vector<DataNode>& ada = root.lists["qrAda"];
  // The subqueries gather the parcel sum and the counts in one row. Point names are counted once
  // each, so a corner shared by several parcels does not add up. LIMIT 1 keeps a single record if
  // the block name occurs twice.
  db::Statement blocks = database.Prepare(
      "SELECT a.adi, a.alan, (SELECT sum(p.ALAN) FROM " + QuoteIdentifier(table::kParselGeo) +
      " AS p WHERE p.ADA = a.adi), (SELECT count(*) FROM " + QuoteIdentifier(table::kParselGeo) +
      " AS p WHERE p.ADA = a.adi), (SELECT count(DISTINCT NoktaAdi) FROM " + QuoteIdentifier(table::kParselNokta) +
      " AS n WHERE n.ADA = a.adi) FROM " + QuoteIdentifier(table::kAda) + " AS a WHERE a.adi = ?1 LIMIT 1");
  blocks.BindAll(block);
  // For an unknown block the report still gets its fixed values and the block name, with no record
  // in "qrAda".
  if (!blocks.Step()) return root;
  DataNode record;
  // FARK is taken from the unrounded areas: 1000.004 and 999.996 both print as 1000.00, yet their
  // difference prints as 0.01. It is negative when the parcels add up to more than the block.
  const double area = blocks.Double(1);
  const double parcels = blocks.Double(2);
  record.fields = {{"ADA", blocks.Text(0)},
                   {"AdaAlan", Format2(area)},
                   {"TopParselAlan", Format2(parcels)},
                   {"FARK", Format2(area - parcels)},
                   {"ParselSay", std::to_string(blocks.Int(3))},
                   {"NoktaSay", std::to_string(blocks.Int(4))}};
  // Parcel numbers are stored as text, so the order casts them first: 9 comes before 10, and 12/A
  // follows 12 because both cast to 12 and the text decides.
  db::Statement parcel_rows = database.Prepare("SELECT PARSEL, ALAN, NITELIK, MALIK, EPARSELNO FROM " +
                                               QuoteIdentifier(table::kParselGeo) + " WHERE ADA = ?1" + kParcelOrder);
  parcel_rows.BindAll(block);
  std::vector<DataNode>& parsel = record.lists["qrParsel"];
  while (parcel_rows.Step()) {
    DataNode row;
    row.fields = {{"PARSEL", parcel_rows.Text(0)},
                  {"ALAN", Format2(parcel_rows.Double(1))},
                  {"NITELIK", parcel_rows.Text(2)},
                  {"MALIK", parcel_rows.Text(3)},
                  {"EPARSELNO", parcel_rows.Text(4)}};
    parsel.push_back(std::move(row));
  }
  ada.push_back(std::move(record));
  return root;
}

// Lists the parcels of several blocks with their sides, keeping the order in which the blocks are
// given.
DataNode CepheliAlanData(db::Database& database, std::int64_t profile_id, const std::vector<std::string>& blocks) {
  DataNode root = Root(database, profile_id);
  std::vector<DataNode>& ada = root.lists["qrAda"];
  // Prepared once and bound again for each block.
  db::Statement parcel_rows = database.Prepare("SELECT PARSEL, ALAN, NITELIK, MALIK FROM " +
                                               QuoteIdentifier(table::kParselGeo) + " WHERE ADA = ?1" + kParcelOrder);
  for (const std::string& block : blocks) {
    parcel_rows.BindAll(block);
    DataNode record;
    std::vector<DataNode>& parsel = record.lists["qrParsel"];
    while (parcel_rows.Step()) {
      DataNode row;
      const std::string number = parcel_rows.Text(0);
      double perimeter = 0;
      // Must run before the fields are filled, because it also sets the perimeter used for CEVRE.
      row.lists["qrCephe"] = Sides(database, block, number, perimeter);
      row.fields = {{"PARSEL", number},
                    {"ALAN", Format2(parcel_rows.Double(1))},
                    {"NITELIK", parcel_rows.Text(2)},
                    {"MALIK", parcel_rows.Text(3)},
                    {"CEVRE", Format2(perimeter)}};
      parsel.push_back(std::move(row));
    }
    // Unlike in AlanOzetData, a block without parcels gets no record at all.
    if (parsel.empty()) continue;
    // The count is known only after the loop and has to be read before record, which owns the
    // list, is moved away.
    record.fields = {{"ADA", block}, {"ParselSay", std::to_string(parsel.size())}};
    ada.push_back(std::move(record));
  }
  return root;
}

}  // namespace kroki::reports
