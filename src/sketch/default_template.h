// The sketch template that ships with kroki: an A3 landscape sheet in
// template units of millimetres on paper, with a drawing frame, a title
// block whose value texts are the placeholders the sketch run fills, a
// legend frame, a north arrow and the header of the coordinate table.
#pragma once

#include <string>
#include <vector>

#include "host/coord.h"
#include "host/world_type.h"

namespace kroki::host {
class HostApp;
}

namespace kroki::sketch {

// The placeholders of the title block, each the whole text of one template
// text. "$NO", "$KX" and "$KY" mark the columns of the coordinate table.
const std::vector<std::string>& TitleBlockPlaceholders();

// Where things lie on the default template, in template units (X up the
// sheet, Y to the right, as every drawing of the host).
struct DefaultTemplateLayout {
  host::HostWorldType paper;         // the A3 sheet, 297 high and 420 wide
  host::HostWorldType frame;         // the drawing frame inside the margins
  host::HostWorldType drawing_area;  // the free area the sheet is drawn into
  host::HostWorldType title_block;   // the column of the title block
  host::HostWorldType legend_frame;  // the frame of the small map, on LEJANT
  host::HostCoord drawing_centre;    // the centre of drawing_area
};

// The layout of the default template. The paper's lower-left corner is at
// X 958.036, Y 1000, the values the default profile carries.
const DefaultTemplateLayout& DefaultLayout();

// Draws the default template into the active drawing of host (layers are
// created when missing) and marks the drawing as being in millimetres.
// The drawing is expected to be empty.
void DrawDefaultTemplate(host::HostApp& host);

// What a project's first sketch run needs and may lack: the template file
// at template_path (the default template, drawn into a new drawing of
// host, saved there, its folder made, and closed again) and the folder of
// output_prefix. Returns a line for each thing made. Throws when one
// cannot be made (a folder that cannot be written); what was made stays.
std::vector<std::string> MakeMissingSketchFiles(host::HostApp& host, const std::string& template_path,
                                                const std::string& output_prefix);

}  // namespace kroki::sketch
