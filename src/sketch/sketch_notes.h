// The legal notes of a sketch: parcels outside the cadastral law's
// application, encroaching buildings with their square metres, and the
// unregistered and ruined buildings by letter, written in place of the
// template's note placeholders.
#pragma once

#include <string>
#include <vector>

#include "app/workspace.h"
#include "db/roles.h"

namespace kroki::sketch {

// The note placeholders of the template.
namespace note_placeholder {
inline constexpr const char* kBuildings = "$KRKNOT";
inline constexpr const char* kBoundary = "$NOTSINIR";
inline constexpr const char* kBoundaryLines = "$NOTSINIR2";
inline constexpr const char* kSurvey = "$NOTOLCU";
inline constexpr const char* kCadastre = "$NOTKADASTRO";
inline constexpr const char* kRuined = "$NOTYIKIK";
}  // namespace note_placeholder

// The note lines of one sketch, one list per placeholder.
struct SketchNotes {
  std::string cadastre;                     // $NOTKADASTRO
  std::vector<std::string> buildings;       // $KRKNOT
  std::vector<std::string> survey;          // $NOTOLCU
  std::vector<std::string> boundary;        // $NOTSINIR
  std::vector<std::string> boundary_lines;  // $NOTSINIR2
  std::vector<std::string> ruined;          // $NOTYIKIK
};

// Composes the notes of the sheet whose parcels are sheet_parcels (names
// such as 105/12, with or without the double quotes of the sheet parcel
// list) from the project database and the active sketch. roles give the
// parcel, unregistered and ruined building layer names.
SketchNotes ComposeSketchNotes(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                               const std::vector<std::string>& sheet_parcels);

// Pieces of at most width characters, each broken after the last blank,
// tab or hyphen that fits (or at width when none does), blanks at the
// break left out.
std::vector<std::string> WrapNoteLine(const std::string& line, std::size_t width);

// When Notlar is set: composes the notes and writes each list in place of
// its placeholder text in the active sketch (rows of at most NotLen wide,
// 3 apart, 1.5 high), deleting the placeholder; an empty list leaves
// nothing. Without Notlar the placeholders stay. An error is logged and
// ends the notes; what was written stays. template_scale is the factor the
// template stands at (above 1 when it was moved and grown onto the sheet):
// the notes' sizes and NotLen grow with it.
void AddSketchNotes(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                    const std::vector<std::string>& sheet_parcels, double template_scale = 1.0);

}  // namespace kroki::sketch
