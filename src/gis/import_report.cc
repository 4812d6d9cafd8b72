/*
 * Turns a finished ImportReport into indented plain text, one fact or listed item per line.
 * Describe only reads the report's fields, in a fixed order, and uses FlagsText for the settings
 * of each layer. Counts of the listed groups come from the lists' sizes, so a number and the lines
 * under it agree.
 */
#include <algorithm>
#include <sstream>

#include "gis/importer.h"
#include "gis/national_grid.h"

namespace kroki::gis {
namespace {

// Flags are joined by single spaces, with the height last: flags A and B with height 2.5 give "A B
// YaziBoyu=2.5".
std::string FlagsText(const RoleSettings& settings) {
  std::string text;
  for (const std::string& flag : settings.flags) text += (text.empty() ? "" : " ") + flag;
  if (settings.height) {
    std::ostringstream height;
    height << *settings.height;
    text += " YaziBoyu=" + height.str();
  }
  return text;
}

}  // namespace

std::string ImportReport::Describe() const {
  std::ostringstream out;
  out << "Imported " << objects << " objects";
  if (epsg != 0) out << " into EPSG:" << epsg << " (TM" << CentralMeridian(epsg) << ")";
  out << "\n";
  for (const auto& [role, count] : per_role) out << "  " << role << ": " << count << "\n";
  out << "Named from attributes: " << named_from_attributes << "\n";
  out << "Named from texts (and the areas they lie in): " << named_from_texts << "\n";
  out << "Not named: " << not_named.size() << "\n";
  for (const ListedFeature& item : not_named) out << "  " << item.id << ": " << item.reason << "\n";
  // Left out at zero, whereas the naming, repair and skip counts are printed even then.
  if (blocks_dissolved > 0) out << "Block outlines dissolved from their parcels: " << blocks_dissolved << "\n";
  out << "Repaired with make-valid: " << repaired.size() << "\n";
  for (const std::string& id : repaired) out << "  " << id << "\n";
  out << "Skipped: " << skipped.size() << "\n";
  for (const ListedFeature& item : skipped) out << "  " << item.id << ": " << item.reason << "\n";
  out << "Layer roles:\n";
  for (const auto& [layer, settings] : layer_roles) {
    const bool guessed = std::find(guessed_layers.begin(), guessed_layers.end(), layer) != guessed_layers.end();
    out << "  " << layer << " = " << FlagsText(settings) << (guessed ? "  (guessed from the name)" : "") << "\n";
  }
  for (const std::string& note : notes) out << "Note: " << note << "\n";
  return out.str();
}

}  // namespace kroki::gis
