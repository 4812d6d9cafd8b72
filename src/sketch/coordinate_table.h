// The coordinate table of a sketch (the names and registered coordinates
// of the sheet's points, under the template's "$NO", "$KX" and "$KY"
// columns) and the survey table (only the points at the ends of survey
// lines, whose name labels move to their own layer).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/workspace.h"
#include "db/roles.h"
#include "sketch/title_block.h"

namespace kroki::sketch {

// The layer of the table (the template's) and of the survey points'
// name labels.
inline constexpr const char* kCoordinateTableTag = "KoorL";
inline constexpr const char* kSurveyNameLayer = "ROLEVE_NADI";

struct CoordinateTableOptions {
  // The row the table starts at under the anchors: a second table goes on
  // below the first instead of printing over it.
  int first_row = 0;
  // The lowest X a row may stand at; rows that would go lower continue in
  // a further set of columns beside the first. None: one set of columns.
  std::optional<double> lowest_x;
  // The factor the template stands at (above 1 when it was moved and grown
  // onto the sheet): the text height and the row pitch grow with it.
  double scale = 1.0;
};

// Writes the rows of koor under the anchors: every distinct row ordered by
// point number and name when names is empty; otherwise, for each name in
// sorted order, its row when koor has exactly one. Rows run down at 1.7 ×
// KoorYaziBoy, texts KoorYaziBoy high on the template's KOOR layer with
// the tag "KoorL". Returns the row after the last written. Without the
// anchors or the KOOR layer nothing is written and a line is logged.
int AddCoordinateTable(app::Workspace& workspace, const TitleBlockAnchors& anchors, std::vector<std::string> names,
                       const CoordinateTableOptions& options = {});

// Marks the survey points of block (point-number points, roles resolved
// against the sketch, at an end of a line on a layer flagged RoleveKoor):
// their name labels on VLMNADI_YAZI move to ROLEVE_NADI, and the table of
// those points is written. Returns the row after the last written. An
// error shows its box "Ada Röleve hazırlanırken hata oluştu.." and writes
// no table.
int AddSurveyPointNames(app::Workspace& workspace, const db::RoleVariables& roles, const std::string& block,
                        const TitleBlockAnchors& anchors, const CoordinateTableOptions& options = {});

}  // namespace kroki::sketch
