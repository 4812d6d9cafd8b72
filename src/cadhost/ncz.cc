#include "cadhost/ncz.h"

#include <sqlite3.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/atomic_file.h"
#include "host/drawing_units.h"
#include "host/errors.h"
#include "host/numbers.h"

namespace kroki::cadhost {

using host::FileError;
using host::HostComplexPoly;
using host::HostCoord;
using host::HostObject;
using host::HostPolyline;

namespace {

// "KROK" as the SQLite application id of our drawings.
constexpr int kApplicationId = 0x4B524F4B;

constexpr const char* kSchema = R"sql(
CREATE TABLE layers (
  idx INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, colour INTEGER NOT NULL,
  is_on INTEGER NOT NULL, locked INTEGER NOT NULL, properties TEXT NOT NULL);
CREATE TABLE objects (
  idx INTEGER PRIMARY KEY, type INTEGER NOT NULL, layer INTEGER NOT NULL,
  name TEXT, tag TEXT, giskey TEXT, colour INTEGER, line_type INTEGER, line_width REAL, line_scale REAL,
  registered_area REAL, x1 REAL, y1 REAL, z1 REAL, x2 REAL, y2 REAL, z2 REAL, point_code TEXT,
  text TEXT, height REAL, angle REAL, justification TEXT, text_attribute INTEGER, text_flag INTEGER,
  radius REAL, symbol_no INTEGER, symbol_flag INTEGER, symbol_size REAL, geometry BLOB);
CREATE TABLE drawing (key TEXT PRIMARY KEY, value);
)sql";

constexpr const char* kInsertObject =
    "INSERT INTO objects VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

struct DbCloser {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct StatementFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// The engine's text for its last error. A write the disk refused is
// "disk I/O error" to SQLite (or "database or disk is full"); the user is
// told that the disk is full, as Database::ErrorText of the project
// database does.
std::string EngineError(sqlite3* db) {
  const std::string message = sqlite3_errmsg(db);
  const int code = sqlite3_extended_errcode(db) & 0xff;
  const int system = sqlite3_system_errno(db);
  const bool full = code == SQLITE_FULL || message == sqlite3_errstr(SQLITE_FULL);
  const bool io = code == SQLITE_IOERR || message == sqlite3_errstr(SQLITE_IOERR);
  if ((full || io) && (system == ENOSPC || system == EFBIG)) return host::SystemErrorText(system);
  if (full) return host::SystemErrorText(ENOSPC);
  return message;
}

[[noreturn]] void Fail(const std::string& path, const std::string& what, sqlite3* db) {
  std::string message = path + ": " + what;
  if (db) message += " (" + EngineError(db) + ")";
  throw FileError(message);
}

void Exec(sqlite3* db, const std::string& path, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) throw FileError(path + ": " + EngineError(db));
}

Statement Prepare(sqlite3* db, const std::string& path, const char* sql) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) Fail(path, "cannot read the drawing", db);
  return Statement(statement);
}

int PragmaInt(sqlite3* db, const std::string& path, const char* sql) {
  Statement statement = Prepare(db, path, sql);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) Fail(path, "cannot read the drawing", db);
  return sqlite3_column_int(statement.get(), 0);
}

// Geometry blob: int32 outer count, int32 hole count, then per ring an
// int32 flags (1 = closed) and an int32 vertex count followed by x, y, z
// doubles; all little-endian as the machines we run on.
void PutInt(std::vector<unsigned char>& out, std::int32_t v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutDouble(std::vector<unsigned char>& out, double v) {
  const auto* p = reinterpret_cast<const unsigned char*>(&v);
  out.insert(out.end(), p, p + sizeof v);
}

void PutRing(std::vector<unsigned char>& out, const HostPolyline& ring) {
  PutInt(out, ring.IsClosed() ? 1 : 0);
  PutInt(out, ring.VertexCount());
  for (const HostCoord& v : ring.Vertices()) {
    PutDouble(out, v.X());
    PutDouble(out, v.Y());
    PutDouble(out, v.Z());
  }
}

std::vector<unsigned char> EncodeGeometry(const HostComplexPoly& geometry) {
  std::vector<unsigned char> out;
  PutInt(out, static_cast<std::int32_t>(geometry.OuterRings().size()));
  PutInt(out, static_cast<std::int32_t>(geometry.Holes().size()));
  for (const HostPolyline& ring : geometry.OuterRings()) PutRing(out, ring);
  for (const HostPolyline& ring : geometry.Holes()) PutRing(out, ring);
  return out;
}

class BlobReader {
 public:
  BlobReader(const unsigned char* data, std::size_t size) : data_(data), size_(size) {}
  bool Int(std::int32_t& v) { return Take(&v, sizeof v); }
  bool Double(double& v) { return Take(&v, sizeof v); }
  bool AtEnd() const { return pos_ == size_; }
  std::size_t Remaining() const { return size_ - pos_; }

 private:
  bool Take(void* v, std::size_t n) {
    if (size_ - pos_ < n) return false;
    std::memcpy(v, data_ + pos_, n);
    pos_ += n;
    return true;
  }
  const unsigned char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

bool ReadRing(BlobReader& reader, HostPolyline& ring) {
  std::int32_t flags = 0;
  std::int32_t count = 0;
  // Each vertex takes 24 bytes: a count beyond what is left is damage.
  if (!reader.Int(flags) || !reader.Int(count) || count < 0) return false;
  if (static_cast<std::size_t>(count) > reader.Remaining() / 24) return false;
  std::vector<HostCoord> vertices;
  vertices.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (!reader.Double(x) || !reader.Double(y) || !reader.Double(z)) return false;
    vertices.emplace_back(x, y, z);
  }
  ring = HostPolyline(std::move(vertices), (flags & 1) != 0);
  return true;
}

bool DecodeGeometry(const void* blob, int bytes, HostComplexPoly& geometry) {
  if (bytes <= 0) return true;
  BlobReader reader(static_cast<const unsigned char*>(blob), static_cast<std::size_t>(bytes));
  std::int32_t outer = 0;
  std::int32_t holes = 0;
  if (!reader.Int(outer) || !reader.Int(holes) || outer < 0 || holes < 0) return false;
  // Each ring takes at least 8 bytes (flags and vertex count).
  if (static_cast<std::size_t>(outer) + static_cast<std::size_t>(holes) > reader.Remaining() / 8) return false;
  std::vector<HostPolyline> outer_rings(static_cast<std::size_t>(outer));
  std::vector<HostPolyline> hole_rings(static_cast<std::size_t>(holes));
  for (HostPolyline& ring : outer_rings) {
    if (!ReadRing(reader, ring)) return false;
  }
  for (HostPolyline& ring : hole_rings) {
    if (!ReadRing(reader, ring)) return false;
  }
  if (!reader.AtEnd()) return false;
  geometry = HostComplexPoly(std::move(outer_rings), std::move(hole_rings));
  return true;
}

std::string ColumnText(sqlite3_stmt* s, int column) {
  const unsigned char* text = sqlite3_column_text(s, column);
  return text ? reinterpret_cast<const char*>(text) : "";
}

void BindText(sqlite3_stmt* s, int column, const std::string& text) {
  if (text.empty()) {
    sqlite3_bind_null(s, column);
  } else {
    sqlite3_bind_text(s, column, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  }
}

void BindDouble(sqlite3_stmt* s, int column, double value) {
  if (value == 0.0) {
    sqlite3_bind_null(s, column);  // most attributes are 0: keep the file small
  } else {
    sqlite3_bind_double(s, column, value);
  }
}

void BindInt(sqlite3_stmt* s, int column, int value) {
  if (value == 0) {
    sqlite3_bind_null(s, column);
  } else {
    sqlite3_bind_int(s, column, value);
  }
}

bool LooksLikeSqlite(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

std::int64_t PragmaInt64(sqlite3* db, const std::string& path, const char* sql) {
  Statement statement = Prepare(db, path, sql);
  if (sqlite3_step(statement.get()) != SQLITE_ROW) Fail(path, "cannot read the drawing", db);
  return sqlite3_column_int64(statement.get(), 0);
}

// The columns each table must have, in order (objects are read by
// position).
const std::vector<std::string> kLayerColumns = {"idx", "name", "colour", "is_on", "locked", "properties"};
const std::vector<std::string> kObjectColumns = {"idx",
                                                 "type",
                                                 "layer",
                                                 "name",
                                                 "tag",
                                                 "giskey",
                                                 "colour",
                                                 "line_type",
                                                 "line_width",
                                                 "line_scale",
                                                 "registered_area",
                                                 "x1",
                                                 "y1",
                                                 "z1",
                                                 "x2",
                                                 "y2",
                                                 "z2",
                                                 "point_code",
                                                 "text",
                                                 "height",
                                                 "angle",
                                                 "justification",
                                                 "text_attribute",
                                                 "text_flag",
                                                 "radius",
                                                 "symbol_no",
                                                 "symbol_flag",
                                                 "symbol_size",
                                                 "geometry"};
const std::vector<std::string> kDrawingColumns = {"key", "value"};

// Drawing indices may run this far past the objects a file holds (indices
// of objects deleted before a save): a fixed allowance and a share per
// object. The store costs about 64 bytes per index.
constexpr std::int64_t kMaxIndexGap = std::int64_t{1} << 22;
constexpr std::int64_t kIndexGapPerObject = 8;

// Throws unless name is a plain table of the file with exactly these
// columns: a view (which may recurse without end), a virtual table or a
// table of other columns is a damaged drawing.
void CheckTable(sqlite3* db, const std::string& path, const char* name, const std::vector<std::string>& columns) {
  Statement kind = Prepare(db, path, "SELECT type, sql FROM sqlite_master WHERE name = ?");
  sqlite3_bind_text(kind.get(), 1, name, -1, SQLITE_STATIC);
  if (sqlite3_step(kind.get()) != SQLITE_ROW) {
    throw FileError(path + ": damaged drawing: the table \"" + std::string(name) + "\" is missing");
  }
  const std::string sql = host::AsciiUpper(ColumnText(kind.get(), 1));
  if (ColumnText(kind.get(), 0) != "table" || sql.rfind("CREATE TABLE", 0) != 0) {
    throw FileError(path + ": damaged drawing: \"" + std::string(name) + "\" is not a plain table");
  }
  Statement info = Prepare(db, path, (std::string("PRAGMA table_info(") + name + ")").c_str());
  std::vector<std::string> found;
  while (sqlite3_step(info.get()) == SQLITE_ROW) found.push_back(ColumnText(info.get(), 1));
  if (found != columns) {
    throw FileError(path + ": damaged drawing: the table \"" + std::string(name) + "\" has " +
                    std::to_string(found.size()) + " columns, not the " + std::to_string(columns.size()) + " expected");
  }
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t value = 0;
  for (int k = 0; k < bytes; ++k) value = (value << 8) | p[k];
  return value;
}

// Throws when the file is not as long as its header says: a copy cut
// short loses pages that SQLite would otherwise read as missing rows.
void CheckFileSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char header[100] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (in.gcount() != sizeof header || error) throw FileError(path + ": the drawing file is cut short");
  std::uint32_t page_size = BigEndian(header + 16, 2);
  if (page_size == 1) page_size = 65536;
  if (page_size < 512 || page_size > 65536 || (page_size & (page_size - 1)) != 0) {
    throw FileError(path + ": the drawing file is damaged (bad page size " + std::to_string(page_size) + ")");
  }
  if (size % page_size != 0) {
    throw FileError(path + ": the drawing file is cut short (" + std::to_string(size) +
                    " bytes are not a whole number of " + std::to_string(page_size) + "-byte pages)");
  }
  // The page count in the header is valid when its change counter matches.
  const std::uint32_t pages = BigEndian(header + 28, 4);
  if (pages != 0 && BigEndian(header + 24, 4) == BigEndian(header + 92, 4) &&
      std::uintmax_t{pages} * page_size != size) {
    throw FileError(path + ": the drawing file is cut short or damaged (its header counts " + std::to_string(pages) +
                    " pages, the file holds " + std::to_string(size / page_size) + ")");
  }
}

bool IsFinite(const HostComplexPoly& geometry) {
  for (const auto* rings : {&geometry.OuterRings(), &geometry.Holes()}) {
    for (const HostPolyline& ring : *rings) {
      for (const HostCoord& v : ring.Vertices()) {
        if (!std::isfinite(v.X()) || !std::isfinite(v.Y()) || !std::isfinite(v.Z())) return false;
      }
    }
  }
  return true;
}

// Binds the object's columns to the INSERT INTO objects statement s; blob
// holds the geometry's bytes until the statement has run.
void BindObject(sqlite3_stmt* s, int index, const HostObject& o, std::vector<unsigned char>& blob) {
  sqlite3_bind_int(s, 1, index);
  sqlite3_bind_int(s, 2, o.TypeCode());
  sqlite3_bind_int(s, 3, o.LayerIndex());
  BindText(s, 4, o.Name());
  BindText(s, 5, o.Tag());
  BindText(s, 6, o.GisKey());
  BindInt(s, 7, o.Colour());
  BindInt(s, 8, o.LineType());
  BindDouble(s, 9, o.LineWidth());
  BindDouble(s, 10, o.LineScale());
  BindDouble(s, 11, o.RegisteredArea());
  sqlite3_bind_double(s, 12, o.Point1().X());
  sqlite3_bind_double(s, 13, o.Point1().Y());
  BindDouble(s, 14, o.Point1().Z());
  BindDouble(s, 15, o.Point2().X());
  BindDouble(s, 16, o.Point2().Y());
  BindDouble(s, 17, o.Point2().Z());
  BindText(s, 18, o.PointCode());
  BindText(s, 19, o.TextValue());
  BindDouble(s, 20, o.TextHeight());
  BindDouble(s, 21, o.TextAngle());
  sqlite3_bind_text(s, 22, o.Justification().data(), static_cast<int>(o.Justification().size()), SQLITE_STATIC);
  BindInt(s, 23, o.TextAttribute());
  BindInt(s, 24, o.TextFlag());
  BindDouble(s, 25, o.Radius());
  BindInt(s, 26, o.SymbolNo());
  BindInt(s, 27, o.SymbolFlag());
  BindDouble(s, 28, o.SymbolSize());
  if (o.ComplexPolygon().OuterRings().empty() && o.ComplexPolygon().Holes().empty()) {
    sqlite3_bind_null(s, 29);
  } else {
    blob = EncodeGeometry(o.ComplexPolygon());
    sqlite3_bind_blob(s, 29, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
  }
}

// Writes the layers from first_slot on and the objects from first_index on.
void InsertLayersAndObjects(sqlite3* db, const Document& document, const std::string& path, int first_slot,
                            int first_index) {
  Statement layer = Prepare(db, path, "INSERT INTO layers VALUES (?,?,?,?,?,?)");
  for (int index : document.LayerIndices()) {
    if (index < first_slot) continue;
    const Layer& l = document.LayerAt(index);
    sqlite3_bind_int(layer.get(), 1, index);
    sqlite3_bind_text(layer.get(), 2, l.name.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_int(layer.get(), 3, l.colour);
    sqlite3_bind_int(layer.get(), 4, l.on ? 1 : 0);
    sqlite3_bind_int(layer.get(), 5, l.locked ? 1 : 0);
    sqlite3_bind_text(layer.get(), 6, l.properties_xml.c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(layer.get()) != SQLITE_DONE) Fail(path, "cannot write layer \"" + l.name + "\"", db);
    sqlite3_reset(layer.get());
  }

  Statement object = Prepare(db, path, kInsertObject);
  sqlite3_stmt* s = object.get();
  std::vector<unsigned char> blob;
  // One object; false when the statement failed.
  const auto write = [&](int index, const HostObject& o) {
    BindObject(s, index, o, blob);
    const bool written = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
    return written;
  };
  std::optional<int> failed;
  if (first_index <= 1) {
    // Every object: one pass in drawing order, without a list of indices.
    document.ForEach([&](int index, const HostObject& o) {
      if (!failed && !write(index, o)) failed = index;
    });
  } else {
    for (int index = first_index; !failed && index < document.NextIndex(); ++index) {
      if (document.Exists(index) && !write(index, document.Get(index))) failed = index;
    }
  }
  if (failed) Fail(path, "cannot write object " + std::to_string(*failed), db);
}

// Writes the drawing record (next index, current layer, layer slots,
// units), replacing what it held.
void WriteDrawingRecord(sqlite3* db, const Document& document, const std::string& path) {
  Statement meta = Prepare(db, path, "INSERT OR REPLACE INTO drawing VALUES (?, ?)");
  const auto put_meta = [&](const char* key, int value) {
    sqlite3_bind_text(meta.get(), 1, key, -1, SQLITE_STATIC);
    sqlite3_bind_int(meta.get(), 2, value);
    if (sqlite3_step(meta.get()) != SQLITE_DONE) Fail(path, "cannot write the drawing record", db);
    sqlite3_reset(meta.get());
  };
  put_meta("next_index", document.NextIndex());
  put_meta("current_layer", document.CurrentLayer());
  put_meta("layer_slots", document.LayerSlots());
  // As DXF's $INSUNITS codes them. A file without this row (written before
  // drawings had units) reads as metres.
  put_meta("units", host::InsUnitsCode(document.Units()));
}

// An appending save that was cut off (a crash, a power cut) leaves its
// rollback journal beside the file; a read-only connection cannot roll it
// back and would refuse the file, so a writing one does that first. When
// that fails the read below reports the file as it finds it.
void RollBackUnfinishedAppend(const std::string& path) {
  std::error_code error;
  if (!std::filesystem::exists(path + "-journal", error)) return;
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Db db(raw);
  if (opened != SQLITE_OK) return;
  sqlite3_exec(db.get(), "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
}

// Writes the drawing into file, a new empty file; errors name path, the
// file the user saves to.
void WriteNczFile(const Document& document, const std::string& file, const std::string& path) {
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Db db(raw);
  if (opened != SQLITE_OK) Fail(path, "cannot create the drawing file", db.get());
  // The file is written whole into a temporary name and renamed when it
  // is complete, so no journal is needed.
  Exec(db.get(), path, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=8192;");
  Exec(db.get(), path, ("PRAGMA application_id=" + std::to_string(kApplicationId) + ";").c_str());
  Exec(db.get(), path, ("PRAGMA user_version=" + std::to_string(kNczVersion) + ";").c_str());
  Exec(db.get(), path, "BEGIN");
  Exec(db.get(), path, kSchema);
  InsertLayersAndObjects(db.get(), document, path, 0, 1);
  WriteDrawingRecord(db.get(), document, path);
  Exec(db.get(), path, "COMMIT");
}

}  // namespace

void WriteNcz(const Document& document, const std::string& path) {
  // A journal left by a cut-off appending save belongs to the file as it
  // is now: rolled back into it first, it cannot be taken for a journal of
  // the new file once that has replaced it.
  RollBackUnfinishedAppend(path);
  host::AtomicFile file(path);
  WriteNczFile(document, file.TempPath(), path);
  file.Commit();
}

void AppendToNcz(const Document& document, const std::string& path) {
  if (!document.OnlyAddedSinceSave()) {
    throw FileError(path + ": the drawing was changed in place since its last save; it must be written whole");
  }
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr);
  Db db(raw);
  if (opened != SQLITE_OK) Fail(path, "cannot open the drawing file to add to it", db.get());
  if (PragmaInt(db.get(), path, "PRAGMA application_id") != kApplicationId) {
    throw FileError(path + ": not a kroki drawing (.ncz): the file belongs to another program");
  }
  // SQLite's rollback journal makes the addition all or nothing: the
  // journal (beside the file while the transaction runs) is on the disk
  // before the file is touched, and a failure or a crash rolls the file
  // back to the last save.
  Exec(db.get(), path, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL;");
  Exec(db.get(), path, "BEGIN IMMEDIATE");
  InsertLayersAndObjects(db.get(), document, path, document.SavedLayerSlots(), document.SavedNextIndex());
  WriteDrawingRecord(db.get(), document, path);
  Exec(db.get(), path, "COMMIT");
}

std::unique_ptr<Document> ReadNcz(const std::string& path) {
  if (!LooksLikeSqlite(path)) throw FileError(path + ": not a kroki drawing (.ncz): the file is not an SQLite file");
  CheckFileSize(path);
  RollBackUnfinishedAppend(path);
  sqlite3* raw = nullptr;
  const int opened = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);
  Db db(raw);
  if (opened != SQLITE_OK) Fail(path, "cannot open the drawing", db.get());
  // The file comes from outside: SQLite checks the cells of every page it
  // reads instead of trusting their sizes.
  Exec(db.get(), path, "PRAGMA cell_size_check=ON");
  if (PragmaInt(db.get(), path, "PRAGMA application_id") != kApplicationId) {
    throw FileError(path + ": not a kroki drawing (.ncz): the file belongs to another program");
  }
  const int version = PragmaInt(db.get(), path, "PRAGMA user_version");
  if (version > kNczVersion) {
    throw FileError(path + ": the drawing was written by a newer version of kroki (file version " +
                    std::to_string(version) + ", this program reads up to " + std::to_string(kNczVersion) + ")");
  }
  if (version < 1) throw FileError(path + ": the drawing has no valid file version");
  {
    Statement check = Prepare(db.get(), path, "PRAGMA quick_check(1)");
    if (sqlite3_step(check.get()) != SQLITE_ROW) Fail(path, "the drawing file is damaged", db.get());
    const std::string verdict = ColumnText(check.get(), 0);
    if (verdict != "ok") throw FileError(path + ": the drawing file is damaged (" + verdict + ")");
  }
  CheckTable(db.get(), path, "layers", kLayerColumns);
  CheckTable(db.get(), path, "objects", kObjectColumns);
  CheckTable(db.get(), path, "drawing", kDrawingColumns);

  // Drawing indices of objects deleted before a save stay unused, so they
  // may run past the rows; the store costs a slot per index, so how far
  // is bounded by the rows the file holds.
  const std::int64_t rows = PragmaInt64(db.get(), path, "SELECT count(*) FROM objects");
  const std::int64_t max_index =
      std::min<std::int64_t>(std::numeric_limits<int>::max() - 1, kMaxIndexGap + kIndexGapPerObject * rows);

  auto document = std::make_unique<Document>();
  Exec(db.get(), path, "BEGIN");
  Statement layers =
      Prepare(db.get(), path, "SELECT idx, name, colour, is_on, locked, properties FROM layers ORDER BY idx");
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(layers.get())) == SQLITE_ROW) {
    Layer layer;
    const std::int64_t index = sqlite3_column_int64(layers.get(), 0);
    layer.name = ColumnText(layers.get(), 1);
    layer.colour = sqlite3_column_int(layers.get(), 2);
    layer.on = sqlite3_column_int(layers.get(), 3) != 0;
    layer.locked = sqlite3_column_int(layers.get(), 4) != 0;
    layer.properties_xml = ColumnText(layers.get(), 5);
    if (index < 0 || index >= kMaxLayerSlots) {
      throw FileError(path + ": damaged layer table: layer index " + std::to_string(index) + " is out of range");
    }
    try {
      document->PutLayer(static_cast<int>(index), std::move(layer));
    } catch (const host::HostError& e) {
      throw FileError(path + ": damaged layer table: " + e.what());
    }
  }
  if (step != SQLITE_DONE) Fail(path, "damaged layer table", db.get());

  document->Reserve(static_cast<std::size_t>(rows));
  Statement objects = Prepare(db.get(), path, "SELECT * FROM objects ORDER BY idx");
  sqlite3_stmt* s = objects.get();
  while ((step = sqlite3_step(s)) == SQLITE_ROW) {
    const std::int64_t index = sqlite3_column_int64(s, 0);
    if (index < 1 || index > max_index) {
      throw FileError(path + ": damaged object table: drawing index " + std::to_string(index) + " is out of range (" +
                      std::to_string(rows) + " objects allow indices up to " + std::to_string(max_index) + ")");
    }
    const std::int64_t type = sqlite3_column_int64(s, 1);
    const std::int64_t layer = sqlite3_column_int64(s, 2);
    if (type < 0 || type > std::numeric_limits<int>::max() || layer < 0 || layer >= kMaxLayerSlots) {
      throw FileError(path + ": damaged object " + std::to_string(index) + ": type or layer out of range");
    }
    HostObject o;
    o.SetTypeCode(static_cast<int>(type));
    o.SetLayer(static_cast<int>(layer));
    o.SetName(ColumnText(s, 3));
    o.SetTag(ColumnText(s, 4));
    o.SetGisKey(ColumnText(s, 5));
    o.SetColour(sqlite3_column_int(s, 6));
    o.SetLineType(sqlite3_column_int(s, 7));
    o.SetPointCode(ColumnText(s, 17));
    o.SetText(ColumnText(s, 18));
    o.SetJustification(ColumnText(s, 21));
    o.SetTextAttribute(sqlite3_column_int(s, 22));
    o.SetTextFlag(sqlite3_column_int(s, 23));
    o.SetSymbolNo(sqlite3_column_int(s, 25));
    o.SetSymbolFlag(sqlite3_column_int(s, 26));
    // Every number of the object must be finite: SQLite stores infinities,
    // and a blob may hold anything.
    bool finite = true;
    const auto number = [&](int column) {
      const double value = sqlite3_column_double(s, column);
      finite = finite && std::isfinite(value);
      return value;
    };
    o.SetLineWidth(number(8));
    o.SetLineScale(number(9));
    o.SetRegisteredArea(number(10));
    o.SetPoint1(HostCoord(number(11), number(12), number(13)));
    o.SetPoint2(HostCoord(number(14), number(15), number(16)));
    o.SetTextHeight(number(19));
    o.SetTextAngle(number(20));
    o.SetRadius(number(24));
    o.SetSymbolSize(number(27));
    HostComplexPoly geometry;
    if (!DecodeGeometry(sqlite3_column_blob(s, 28), sqlite3_column_bytes(s, 28), geometry)) {
      throw FileError(path + ": damaged geometry of object " + std::to_string(index));
    }
    if (!finite || !IsFinite(geometry)) {
      document->AddReadProblem(path + ": object " + std::to_string(index) +
                               " has a coordinate or measure that is not a finite number; it was not read");
      continue;
    }
    o.SetComplexPolygon(std::move(geometry));
    try {
      document->PutObject(static_cast<int>(index), std::move(o));
    } catch (const host::HostError& e) {
      throw FileError(path + ": damaged object " + std::to_string(index) + ": " + e.what());
    }
  }
  if (step != SQLITE_DONE) Fail(path, "damaged object table", db.get());

  Statement meta = Prepare(db.get(), path, "SELECT key, value FROM drawing");
  while ((step = sqlite3_step(meta.get())) == SQLITE_ROW) {
    const std::string key = ColumnText(meta.get(), 0);
    const std::int64_t value = sqlite3_column_int64(meta.get(), 1);
    if (key == "next_index") {
      if (value < 1 || value > max_index + 1) {
        throw FileError(path + ": damaged drawing record: next index " + std::to_string(value) + " is out of range (" +
                        std::to_string(rows) + " objects allow up to " + std::to_string(max_index + 1) + ")");
      }
      document->ReserveIndicesBelow(static_cast<int>(value));
    }
    if (key == "current_layer" && value >= 0 && value < kMaxLayerSlots &&
        document->LayerExists(static_cast<int>(value))) {
      document->SetCurrentLayer(static_cast<int>(value));
    }
    if (key == "layer_slots") {
      if (value < 0 || value > kMaxLayerSlots) {
        throw FileError(path + ": damaged drawing record: " + std::to_string(value) + " layer slots (at most " +
                        std::to_string(kMaxLayerSlots) + ")");
      }
      document->ReserveLayerSlots(static_cast<int>(value));
    }
    if (key == "units") {
      const std::optional<host::DrawingUnits> units = host::DrawingUnitsOfCode(value);
      if (!units) {
        throw FileError(path + ": damaged drawing record: unknown drawing units " + ColumnText(meta.get(), 1) +
                        " (expected 4, millimetres, or 6, metres)");
      }
      document->SetUnits(*units);
    }
  }
  if (step != SQLITE_DONE) Fail(path, "damaged drawing record", db.get());
  Exec(db.get(), path, "COMMIT");
  return document;
}

}  // namespace kroki::cadhost
