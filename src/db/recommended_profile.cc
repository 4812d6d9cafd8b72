#include "db/recommended_profile.h"

#include <string>
#include <utility>

#include "db/roles.h"

namespace kroki::db {

void ApplyRecommendedSettings(Database& database, std::int64_t profile) {
  // Sheets of up to 60 objects group a few parcels (8 to 21 drawing objects
  // each), where the general default of 15 leaves most parcels alone.
  database.Prepare("UPDATE FIRMA SET MaxObje = ?1 WHERE ID = ?2").BindAll(kRecommendedMaxObje, profile).Run();
  // The parcels' boundary lines (where the point names and the frontages
  // are written), the current sheet hatched in the legend map, the
  // encroachment notes and the coordinate table.
  for (const char* column : {"ParselHat", "LejantSol", "TECAVUZAYRI", "KoordinatListe"}) {
    database.Prepare("UPDATE FIRMA SET " + QuoteIdentifier(column) + " = 1 WHERE ID = ?1").BindAll(profile).Run();
  }
}

void ApplyRecommendedRole(Database& database, std::int64_t profile, const std::string& layer,
                          const RecommendedRole& role) {
  std::vector<std::pair<std::string, bool>> flags;
  for (const char* flag : role.flags) flags.emplace_back(flag, true);
  EditRoleRow(database, profile, layer, flags, role.height);
}

}  // namespace kroki::db
