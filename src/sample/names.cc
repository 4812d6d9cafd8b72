/*
 * Builds the texts that label the drawing from fixed word lists and number formats, and keeps
 * nothing between calls. Owner and land use texts take their choices from the caller's SplitMix64,
 * so each call moves that stream on and the order of calls shapes what is drawn after it. Street,
 * sheet and point names depend on their arguments alone and can be asked for in any order.
 */
#include "sample/names.h"

#include <array>
#include <cstdio>
#include <string_view>

namespace kroki::sample {
namespace {

// Position matters: AvenueName reads entry k directly, so reordering renames avenues, and a longer
// list moves the point where numbered names begin.
constexpr std::array<std::string_view, 16> kAvenues = {
    "Atatürk Caddesi",  "Cumhuriyet Caddesi",     "İstiklal Caddesi",         "Gazi Caddesi",
    "İnönü Caddesi",    "Fevzi Çakmak Caddesi",   "Kazım Karabekir Caddesi",  "Millet Caddesi",
    "Hürriyet Caddesi", "Şehit Öğretmen Caddesi", "Ankara Caddesi",           "İzmir Caddesi",
    "Barış Caddesi",    "Zafer Caddesi",          "Kıbrıs Şehitleri Caddesi", "Çarşı Caddesi",
};

constexpr std::array<std::string_view, 24> kStreets = {
    "Cumhuriyet Sokak", "Lale Sokak",   "Gül Sokak",     "Menekşe Sokak", "Çınar Sokak", "Şehitler Sokak",
    "Güneş Sokak",      "Yıldız Sokak", "Papatya Sokak", "Sümbül Sokak",  "Söğüt Sokak", "Ihlamur Sokak",
    "Karanfil Sokak",   "Nergis Sokak", "Çiçek Sokak",   "Okul Sokak",    "Cami Sokak",  "Değirmen Sokak",
    "Bağ Sokak",        "Pınar Sokak",  "Yeşil Sokak",   "Erik Sokak",    "Dut Sokak",   "Işık Sokak",
};

constexpr std::array<std::string_view, 28> kFirstNames = {
    "Ahmet",  "Mehmet", "Mustafa", "Ali",   "Hüseyin", "Hasan",   "İbrahim", "İsmail", "Ömer", "Yusuf",
    "Şükrü",  "Çağrı",  "Oğuz",    "Ayşe",  "Fatma",   "Emine",   "Hatice",  "Zeynep", "Elif", "Şerife",
    "Gülşen", "Özlem",  "Sevgi",   "Büşra", "Döndü",   "Ümmühan", "Nurşen",  "İlknur",
};

constexpr std::array<std::string_view, 24> kSurnames = {
    "Yılmaz", "Kaya",    "Demir",  "Şahin",  "Çelik", "Yıldız", "Yıldırım", "Öztürk",
    "Aydın",  "Özdemir", "Arslan", "Doğan",  "Kılıç", "Aslan",  "Çetin",    "Kara",
    "Koç",    "Kurt",    "Özkan",  "Şimşek", "Polat", "Ünal",   "Güneş",    "Erdoğan",
};

constexpr std::array<std::string_view, 6> kBuiltUses = {
    "Kargir Ev", "Betonarme Ev", "Kargir Ev ve Bahçesi", "Betonarme Bina", "Dükkan", "Avlulu Kargir Ev",
};
constexpr std::array<std::string_view, 4> kUnregisteredUses = {"Arsa", "Bahçe", "Ahşap Ev", "Depo"};
constexpr std::array<std::string_view, 4> kOpenUses = {"Arsa", "Tarla", "Bahçe", "Bağ"};

// Takes one draw whatever the length of the list. Int includes both ends, hence N - 1; N must be
// at least 1, or Int would take a remainder by zero.
template <std::size_t N>
std::string_view Pick(const std::array<std::string_view, N>& items, SplitMix64& random) {
  return items[static_cast<std::size_t>(random.Int(0, static_cast<int>(N) - 1))];
}

// Rounds towards minus infinity, where C++ division rounds towards zero: -3 / 2 gives -1 with a
// remainder, and the differing signs bring it to -2. b must not be zero.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0..b-1, also for negative a: -3 and 2 give 1, where % gives
// -1.
std::int64_t FloorMod(std::int64_t a, std::int64_t b) { return a - FloorDiv(a, b) * b; }

// Number of a quarter, 0..3 from the north-west, read row by row.
int Quarter(std::int64_t row, std::int64_t column) {
  // Rows count northwards, so an odd row is the northern half and gives 0 or 1, an even one 2 or
  // 3.
  return static_cast<int>((1 - FloorMod(row, 2)) * 2 + FloorMod(column, 2));
}

}  // namespace

std::string AvenueName(int k) {
  if (k < static_cast<int>(kAvenues.size())) return std::string(kAvenues[static_cast<std::size_t>(k)]);
  // The first numbered avenue is k = 16, "1016. Cadde".
  return std::to_string(1000 + k) + ". Cadde";
}

std::string StreetName(int k) {
  if (k < static_cast<int>(kStreets.size())) return std::string(kStreets[static_cast<std::size_t>(k)]);
  return std::to_string(1200 + k) + ". Sokak";
}

std::string OwnerText(SplitMix64& random) {
  if (random.Chance(0.03)) return "Hazine";
  // Drawn before the first name and kept, because a second owner may reuse it; swapping the picks
  // changes the owners a seed gives.
  std::string surname(Pick(kSurnames, random));
  std::string owner = std::string(Pick(kFirstNames, random)) + " " + surname;
  if (random.Chance(0.2)) {
    std::string second_surname = random.Chance(0.7) ? surname : std::string(Pick(kSurnames, random));
    owner += ":" + std::string(Pick(kFirstNames, random)) + " " + second_surname;
  }
  return owner;
}

// Each branch takes one draw, so the draws that follow do not shift with what stands on the
// parcel.
std::string LandUse(bool has_building, bool registered_building, SplitMix64& random) {
  if (has_building && registered_building) return std::string(Pick(kBuiltUses, random));
  if (has_building) return std::string(Pick(kUnregisteredUses, random));
  return std::string(Pick(kOpenUses, random));
}

// Each level divides the cell indices by its size in cells, then numbers the result within its
// parent. Row 9000, column 1000 gives quarter 3, then C, sheet 21, C and finally R26:
// "R26-C-21-C-3".
std::string SheetName(std::int64_t row, std::int64_t column) {
  // Cells: 500 m (1/1000), 1 km (1/2000), 2 km (1/5000, 5 x 5 in a
  // 10 km sheet), 10 km (1/25000 quarter), 20 km (1/50000).
  int thousand = Quarter(row, column) + 1;
  char two_thousand = static_cast<char>('A' + Quarter(FloorDiv(row, 2), FloorDiv(column, 2)));
  std::int64_t row_2km = FloorDiv(row, 4);
  std::int64_t column_2km = FloorDiv(column, 4);
  // Numbering starts in the north-west, so the row is flipped: northern row 4 gives 1-5, southern
  // row 0 gives 21-25.
  int five_thousand = static_cast<int>((4 - FloorMod(row_2km, 5)) * 5 + FloorMod(column_2km, 5) + 1);
  char twenty_five = static_cast<char>('A' + Quarter(FloorDiv(row, 20), FloorDiv(column, 20)));
  // Letters repeat after 26 rows and numbers after 50 columns of 20 km, so names are unique only
  // within 520 km by 1000 km.
  char fifty_letter = static_cast<char>('A' + FloorMod(FloorDiv(row, 40), 26));
  int fifty_number = static_cast<int>(FloorMod(FloorDiv(column, 40), 50) + 1);
  char text[48];
  std::snprintf(text, sizeof text, "%c%d-%c-%02d-%c-%d", fifty_letter, fifty_number, twenty_five, five_thousand,
                two_thousand, thousand);
  return text;
}

std::string BlockPointName(int block_number, int sequence, bool leading_zero) {
  char text[32];
  // Three digits are a minimum: 7 becomes "007", while 1000 keeps all four.
  std::snprintf(text, sizeof text, "%s%d%03d", leading_zero ? "0" : "", block_number, sequence);
  return text;
}

std::string OsPointName(int number) { return "OS" + std::to_string(number); }

std::string PolygonPointName(int number) { return "P." + std::to_string(number); }

}  // namespace kroki::sample
