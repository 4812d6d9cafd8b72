/*
 * Builds the note lines of a sketch from database queries and a scan of the active drawing, then
 * writes them as texts where the template's placeholders stand. ComposeSketchNotes hands the work
 * to a NoteComposer, whose sections append to shared lists, so the order in which they run is the
 * order of the printed lines. AddSketchNotes pairs each placeholder text with its list, and
 * WriteNoteLines lays a list out in rows, with WrapNoteLine cutting long lines into pieces first.
 */
#include "sketch/sketch_notes.h"

#include <exception>
#include <map>
#include <optional>
#include <utility>

#include "db/names.h"
#include "host/host_app.h"
#include "host/utf8.h"
#include "sketch/sketch_names.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

constexpr const char* kNotesFailed = "Kroki Notları İşleminde Hata oluştu..";
constexpr const char* kCadastreSentence =
    " nolu parseller 3402 S.K.22.Mad.2. fıkra (a) bendi uygulaması dışındaki parsellerdir.";
constexpr const char* kUnregisteredSentence = " tescilsiz yapılar harflendirilerek ölçü krokisinde gösterilmiştir.";
// Counted in characters, while the row width taken from NotLen is a drawing length; both limits
// apply.
constexpr std::size_t kWrapWidth = 50;
constexpr double kNoteHeight = 1.5;
constexpr double kNoteRowPitch = 3.0;
constexpr double kPieceGap = 1.0;

// Drops every double quote, wherever it stands, so that a name from the sheet parcel list equals
// the PARSEL values it is compared with.
std::string Unquoted(const std::string& name) {
  std::string plain;
  for (char c : name) {
    if (c != '"') plain += c;
  }
  return plain;
}

// "?3, ?4, ..." for count values bound from first on.
std::string Placeholders(int first, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) text += ", ";
    text += "?" + std::to_string(first + static_cast<int>(i));
  }
  // An empty list becomes NULL, and "IN (NULL)" matches no row, so a sheet without parcels gives
  // empty results from a valid statement.
  return text.empty() ? "NULL" : text;
}

// Good for one Compose call, which moves the notes out. It keeps references to the roles and the
// block name, so the caller's objects must outlive it.
class NoteComposer {
 public:
  NoteComposer(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
               const std::vector<std::string>& sheet_parcels)
      : workspace_(workspace), database_(workspace.Database()), roles_(roles), block_(block) {
    for (const std::string& name : sheet_parcels) parcels_.push_back(Unquoted(name));
  }

  SketchNotes Compose() {
    notes_.cadastre = CadastreNote();
    const db::Profile& profile = workspace_.Profile();
    // Has to come before Unregistered and Ruined: it assigns the survey list as a whole from the
    // building list, which would overwrite or duplicate lines added earlier.
    if (profile.Flag(setting::kTecavuzAyri)) Encroachments(profile.Text(setting::kTecavuzNot));
    Unregistered(profile.Text(setting::kTescilsizNot));
    Ruined(profile.Text(setting::kYikikNot));
    return std::move(notes_);
  }

 private:
  // The parcels on the layers marked as outside the cadastral law's
  // application; empty when there are none.
  std::string CadastreNote() {
    HostApp& host = workspace_.Host();
    db::Statement rows =
        database_.Prepare(std::string("SELECT ") + db::layerinfo::kLayerName + " FROM " + db::table::kLayerInfo +
                          " WHERE " + db::QuoteIdentifier(db::layerinfo::kKadastroLayer) + " <> 0");
    host::HostEnumSet layers;
    while (rows.Step()) {
      const int index = host.Layers().IndexOf(rows.Text(0));
      // Skips layers the drawing does not have, and layer index 0 too.
      if (index > 0) layers.Add(index);
    }
    // Returning here matters: an empty layer set puts no layer limit on a scan, as in
    // AddSketchNotes, and every polyline would be named.
    if (layers.Empty()) return {};
    std::string names;
    host::HostScan scan = host.BeginScan(std::nullopt, layers, {host::kTypePolyline});
    while (scan.Next()) {
      if (!names.empty()) names += ",";
      names += scan.Current().Name();
    }
    return names.empty() ? std::string() : names + kCadastreSentence;
  }

  // Binds the sheet's parcel names from parameter first on (again after
  // every reset, which clears the bindings).
  void BindParcels(db::Statement& statement, int first) {
    for (std::size_t i = 0; i < parcels_.size(); ++i) statement.Bind(first + static_cast<int>(i), parcels_[i]);
  }
  // Binds the parcel names only. The SQL must number its list from the same first_parcel, and any
  // parameter below that is left for the caller to bind.
  db::Statement Prepare(const std::string& sql, int first_parcel) {
    db::Statement statement = database_.Prepare(sql);
    BindParcels(statement, first_parcel);
    return statement;
  }

  void Encroachments(const std::string& note) {
    // A building's name in the encroachment table is its parcel's name, a slash and its letter:
    // building A of parcel 105/12 is found as "105/12/A".
    const std::string joins = std::string(" FROM ") + db::table::kParselGeo + " g JOIN " + db::table::kYapi +
                              " y ON y.PARSEL = g.ADI JOIN " + db::table::kBinaTecavuz +
                              " b ON b.BINAADI = y.PARSEL || '/' || y.ADI";
    // One row for each block and parcel, however many buildings encroach. The casts sort the
    // numbers by value, so parcel 2 comes before 10, which text order would reverse.
    db::Statement parcels =
        Prepare("SELECT g.ADA, g.PARSEL" + joins + " WHERE y.PARSEL IN (" + Placeholders(1, parcels_.size()) +
                    ") GROUP BY g.ADA, g.PARSEL "
                    "ORDER BY CAST(g.ADA AS INTEGER), CAST(g.PARSEL AS INTEGER)",
                1);
    // The details query uses ?1 and ?2 for the block and parcel number, so the parcel names start
    // at ?3.
    const int first = 3;
    db::Statement details = Prepare("SELECT y.ADI, b.OVRALANADI, b.OVRALANTBK, b.OVERM" + joins +
                                        " WHERE g.ADA = ?1 AND g.PARSEL = ?2 AND y.PARSEL IN (" +
                                        Placeholders(first, parcels_.size()) + ") ORDER BY y.ADI",
                                    first);
    int n = 0;
    while (parcels.Step()) {
      const std::string ada = parcels.Text(0);
      const std::string parsel = parcels.Text(1);
      std::string line = std::to_string(++n) + "-) " + ada + " ada " + parsel + " nolu parselde bulunan ";
      details.Reset();
      BindParcels(details, first);
      details.Bind(1, ada).Bind(2, parsel);
      while (details.Step()) {
        line += details.Text(0) + " harfi ile gösterilen yapı " + details.Text(1);
        // The word for "to the parcel" is added only when the overlapped area lies on the parcel
        // layer.
        if (details.Text(2) == roles_.RoleParcelLayer) line += " parsele ";
        line += " " + details.Text(3) + " m2; ";
      }
      notes_.buildings.push_back(line + " " + note);
    }
    // Survey starts as a copy of the encroachment lines; from here the two lists grow separately.
    // The separators are added even when no parcel was found, so neither list is empty after this
    // call.
    notes_.survey = notes_.buildings;
    notes_.survey.push_back("\n");
    notes_.buildings.push_back("\n");
    notes_.buildings.push_back("\n");
  }

  // The sheet's parcels holding buildings on layer, by block and parcel
  // number, each with its building letters: " (A) , (C) ".
  std::vector<std::pair<std::string, std::string>> ParcelsWithBuildingsOn(const std::string& layer) {
    std::vector<std::pair<std::string, std::string>> found;
    // A role without a layer name has no buildings to report.
    if (layer.empty()) return found;
    db::Statement parcels = Prepare(std::string("SELECT g.PARSEL, g.ADI FROM ") + db::table::kParselGeo + " g JOIN " +
                                        db::table::kYapi + " y ON y.PARSEL = g.ADI WHERE y.TABAKA = ?1 AND " +
                                        "y.PARSEL IN (" + Placeholders(2, parcels_.size()) +
                                        ") GROUP BY g.ADA, g.PARSEL "
                                        "ORDER BY CAST(g.ADA AS INTEGER), CAST(g.PARSEL AS INTEGER)",
                                    2);
    parcels.Bind(1, layer);
    db::Statement letters = database_.Prepare(std::string("SELECT ADI FROM ") + db::table::kYapi +
                                              " WHERE PARSEL = ?1 AND TABAKA = ?2 ORDER BY ADI");
    while (parcels.Step()) {
      std::string text;
      int count = 0;
      letters.Reset();
      // The buildings are looked up by the parcel's full name (ADI), while the result carries only
      // its number (PARSEL) for the printed line.
      letters.Bind(1, parcels.Text(1)).Bind(2, layer);
      while (letters.Step()) {
        text += (count++ == 0 ? " (" : ", (") + letters.Text(0) + ") ";
      }
      found.emplace_back(parcels.Text(0), text);
      // Pushed together with the entry in found, so that index i means the same parcel in both.
      letter_counts_.push_back(count);
    }
    return found;
  }

  void Unregistered(const std::string& note) {
    // Counts left from an earlier call would shift the indexes used below.
    letter_counts_.clear();
    const auto parcels = ParcelsWithBuildingsOn(roles_.RoleUnregBuildingLayer);
    std::string numbers;
    for (std::size_t i = 0; i < parcels.size(); ++i) {
      const auto& [parsel, letters] = parcels[i];
      numbers += (i == 0 ? "" : ",") + parsel;
      const std::string line = std::to_string(i + 1) + "-) " + parsel + " nolu parselde bulunan " + letters +
                               (letter_counts_[i] > 1 ? " harfleri" : " harfi");
      notes_.boundary_lines.push_back(line);
      notes_.buildings.push_back(line);
      notes_.survey.push_back(line);
    }
    // For block 105 with parcel 12 alone, the boundary sentence begins "105 ada 12 nolu parseldeki
    // tescilsiz yapılar". Without parcels the text built here is dropped.
    numbers += parcels.size() < 2 ? " nolu parseldeki" : " nolu parsellerdeki ";
    if (!parcels.empty()) {
      notes_.boundary.push_back(block_ + " ada " + numbers + kUnregisteredSentence);
      for (auto* list : {&notes_.buildings, &notes_.survey, &notes_.boundary_lines}) list->push_back(" " + note);
    }
  }

  // Numbering starts again at 1 for this section. The note is joined to the last parcel's line,
  // unlike in Unregistered, where it is a line of its own.
  void Ruined(const std::string& note) {
    letter_counts_.clear();
    const auto parcels = ParcelsWithBuildingsOn(roles_.RoleRuinBuildingLayer);
    for (std::size_t i = 0; i < parcels.size(); ++i) {
      std::string line =
          std::to_string(i + 1) + "-) " + parcels[i].first + " nolu parselde bulunan " + parcels[i].second;
      if (i + 1 == parcels.size()) line += " " + note;
      notes_.buildings.push_back(line);
      notes_.ruined.push_back(line);
    }
  }

  app::Workspace& workspace_;
  db::Database& database_;
  const db::RoleVariables& roles_;
  const std::string& block_;
  std::vector<std::string> parcels_;
  // Number of building letters of each parcel from the latest ParcelsWithBuildingsOn call; cleared
  // by the callers beforehand.
  std::vector<int> letter_counts_;
  SketchNotes notes_;
};

// Writes lines from the anchor of placeholder: pieces side by side, a new
// row 3 below when a row reaches width or a new line begins.
void WriteNoteLines(HostApp& host, const HostObject& placeholder, const std::vector<std::string>& lines, double width,
                    double scale) {
  const HostCoord anchor = placeholder.Point1();
  HostCoord pen = anchor;
  double used = 0.0;
  const auto new_row = [&] {
    used = 0.0;
    // X is the vertical axis here: a lower X is further down the sheet, and Y runs along the row.
    pen = HostCoord(pen.X() - kNoteRowPitch * scale, anchor.Y());
  };
  for (const std::string& line : lines) {
    // When the previous line's last piece reached the width, a new row has already begun and used
    // is 0; a second step would leave a blank row.
    if (used > 0.0) new_row();
    for (const std::string& piece : WrapNoteLine(line, kWrapWidth)) {
      const HostObject text = host.MakeTextObject(pen, piece, 0, 1, kNoteHeight * scale, 0.0,
                                                  placeholder.Justification(), placeholder.LayerIndex());
      host.AddObject(text);
      // The length is asked of the host once the text exists, so the row is checked after the
      // piece is written, for the benefit of the next one.
      const double w = host.TextLength(text);
      if (w + used >= width) {
        new_row();
      } else {
        pen = HostCoord(pen.X(), pen.Y() + w + kPieceGap * scale);
        used += w;
      }
    }
  }
}

}  // namespace

// width must be at least 1: with 0 no character would be consumed and the loop would not end.
std::vector<std::string> WrapNoteLine(const std::string& line, std::size_t width) {
  // Characters, not bytes: the notes are Turkish.
  std::vector<std::string> characters;
  for (std::size_t i = 0; i < line.size();) {
    const std::size_t start = i;
    host::NextUtf8(line, i);
    characters.push_back(line.substr(start, i - start));
  }
  std::vector<std::string> pieces;
  std::size_t begin = 0;
  while (begin < characters.size()) {
    std::size_t end = std::min(begin + width, characters.size());
    if (end < characters.size()) {
      // Looks backwards for a break and keeps the hyphen or blank with the left piece. With width
      // 4, "ab cd-ef" gives "ab", "cd-" and "ef"; the blank after "ab" is then trimmed. If nothing
      // is found, end stays at the full width and the word is cut.
      for (std::size_t k = end; k > begin; --k) {
        const std::string& c = characters[k - 1];
        if (c == " " || c == "\t" || c == "-") {
          end = k;
          break;
        }
      }
    }
    std::string piece;
    for (std::size_t k = begin; k < end; ++k) piece += characters[k];
    if (end < characters.size()) {
      while (!piece.empty() && (piece.back() == ' ' || piece.back() == '\t')) piece.pop_back();
    }
    pieces.push_back(piece);
    begin = end;
    while (begin < characters.size() && (characters[begin] == " " || characters[begin] == "\t")) ++begin;
  }
  // An empty line still yields one empty piece, so the result has at least one element.
  if (pieces.empty()) pieces.emplace_back(line);
  return pieces;
}

SketchNotes ComposeSketchNotes(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                               const std::vector<std::string>& sheet_parcels) {
  return NoteComposer(workspace, roles, block, sheet_parcels).Compose();
}

void AddSketchNotes(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                    const std::vector<std::string>& sheet_parcels, double template_scale) {
  try {
    const db::Profile& profile = workspace.Profile();
    if (!profile.Flag(setting::kNotlar)) return;
    const SketchNotes notes = ComposeSketchNotes(workspace, roles, block, sheet_parcels);
    // An empty sentence becomes an empty list, not a list of one empty line, so its placeholder
    // goes without any text being written.
    const std::vector<std::string> cadastre =
        notes.cadastre.empty() ? std::vector<std::string>{} : std::vector<std::string>{notes.cadastre};
    // Points into notes and cadastre, which must stay alive and unchanged until the last
    // placeholder is written. A text has to equal a key completely, so "$NOTSINIR2" is not taken
    // for "$NOTSINIR".
    const std::map<std::string, const std::vector<std::string>*> lists = {
        {note_placeholder::kBuildings, &notes.buildings},
        {note_placeholder::kBoundary, &notes.boundary},
        {note_placeholder::kBoundaryLines, &notes.boundary_lines},
        {note_placeholder::kSurvey, &notes.survey},
        {note_placeholder::kCadastre, &cadastre},
        {note_placeholder::kRuined, &notes.ruined}};
    const double width = profile.Double(setting::kNotLen);
    HostApp& host = workspace.Host();
    std::vector<std::pair<int, HostObject>> placeholders;
    {
      // The placeholders are gathered first and the scan closed by its block, so that no text is
      // added or deleted while it runs. The loop below relies on the gathered indexes still naming
      // the same objects after such changes.
      host::HostScan scan = host.BeginScan(std::nullopt, {}, {host::kTypeText});
      HostObject text;
      while (scan.NextObject(text)) {
        if (lists.contains(text.TextValue())) placeholders.emplace_back(scan.CurrentIndex(), text);
      }
    }
    for (const auto& [index, placeholder] : placeholders) {
      WriteNoteLines(host, placeholder, *lists.at(placeholder.TextValue()), width * template_scale, template_scale);
      // Deleted only after its lines are written: if writing throws, this placeholder and those
      // after it remain in the sketch.
      host.DeleteObject(index);
    }
  } catch (const std::exception& e) {
    workspace.Ui().Log(std::string(kNotesFailed) + e.what());
  }
}

}  // namespace kroki::sketch
