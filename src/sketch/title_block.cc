/*
 * Goes through the text objects of the active drawing and swaps each one that equals an entry of a
 * fixed table for its value. FillTitleBlock makes one TitleBlockFiller per call; its Fill finds
 * the entry, Replace changes the text in hand, and Fill then stores that text at the scan's
 * position. Values pass through ShowText or DateText first, and what those had to mend goes to
 * Report, which drops lines already in the caller's set. Three entries yield no value but a
 * position, which the caller gets back even when the filling broke off early.
 */
#include "sketch/title_block.h"

#include <exception>
#include <map>
#include <utility>
#include <vector>

#include "host/host_app.h"
#include "sketch/title_texts.h"

namespace kroki::sketch {
namespace {

using host::HostApp;
using host::HostCoord;
using host::HostObject;

// What a placeholder is replaced by.
enum class Source {
  kColumn,      // a text column of FIRMA
  kDateColumn,  // a date column of FIRMA, as a date text
  kPafta,       // the pafta lines below the placeholder
  kBlock,       // the block number
  kSheetLabel,  // n/count
  kNoAnchor,    // the coordinate table's columns: emptied, anchor kept
  kKxAnchor,
  kKyAnchor,
};

// One row of the table. Only the two column sources read the column, so it must be set for them
// and is null for the others.
struct Placeholder {
  const char* text;
  Source source;
  const char* column;  // FIRMA column for kColumn and kDateColumn
};

// The order of the rows does not matter although "$IL" begins "$ILCE": FindPlaceholder compares
// whole texts, not beginnings.
constexpr Placeholder kPlaceholders[] = {
    {"$ILCE", Source::kColumn, "ILCE"},
    {"$MAHALLE", Source::kColumn, "MAHALLE"},
    {"$PFT", Source::kPafta, nullptr},
    {"$ADANO", Source::kBlock, nullptr},
    {"$TEKNISYEN", Source::kColumn, "KADASTRO_TKN"},
    {"$MUHTAR", Source::kColumn, "MUHTAR"},
    {"$BKISI1", Source::kColumn, "BKISI1"},
    {"$BKISI2", Source::kColumn, "BKISI2"},
    {"$BKISI3", Source::kColumn, "BKISI3"},
    {"$TSRKONTROL", Source::kColumn, "KADASTRO_KONTROL"},
    {"$TARIHHAZIR", Source::kDateColumn, "TARIH"},
    {"$KRKNO", Source::kSheetLabel, nullptr},
    {"$DUZMUHENDIS", Source::kColumn, "HAZIRLAYAN_MUH"},
    {"$KONTROLMUH", Source::kColumn, "KONTROLMUH"},
    {"$KONTROLFEN", Source::kColumn, "KONTROLFEN"},
    {"$TERSIMAT", Source::kColumn, "TERSIMAT_YAPAN"},
    {"$NO", Source::kNoAnchor, nullptr},
    {"$KX", Source::kKxAnchor, nullptr},
    {"$KY", Source::kKyAnchor, nullptr},
    {"$IL", Source::kColumn, "IL"},
    {"$TARIHIMZA", Source::kDateColumn, "TARIH_IMZA"},
    {"$TARIHKONTROL", Source::kDateColumn, "TARIH_KONTROL"},
    {"$TARIHSINIR", Source::kDateColumn, "SINIRTARIH"},
};

// The pafta lines: their text height and the step between them, towards
// the south, in template units.
constexpr double kPaftaHeight = 1.5;
constexpr double kPaftaStep = 3.0;
constexpr const char* kLogPrefix = "Antet ";

// The pointer leads into the constant table and stays valid; null marks a text that belongs to the
// drawing and must be left alone.
const Placeholder* FindPlaceholder(const std::string& text) {
  for (const Placeholder& p : kPlaceholders) {
    if (text == p.text) return &p;
  }
  return nullptr;
}

// The pafta as lines that can be shown, at most kMaxPaftaLines of them.
ShownText PaftaText(const std::string& pafta, std::vector<std::string>& lines) {
  // The limit 0 switches off the cut in ShowText, because the length is bounded by lines further
  // down.
  ShownText shown = ShowText(MapSheetList(pafta), 0);
  lines = WrapLines(shown.text, kPaftaLineCharacters);
  if (lines.size() > kMaxPaftaLines) {
    lines.resize(kMaxPaftaLines);
    // The mark must fit the line width too: a full line of 33 characters plus " …" makes 35, so
    // ShowText keeps 32 and adds its own "…", 33 again. A line of 20 becomes 22 and stays whole.
    const ShownText last = ShowText(lines.back() + " …", kPaftaLineCharacters);
    lines.back() = last.text;
    // Set by hand, since the mends of the second ShowText call are dropped and only this object
    // reaches the log.
    shown.mends.cut = true;
  }
  return shown;
}

// Serves a single fill: it keeps references to the arguments, so they must outlive it, and its
// cache of values is not carried to the next sketch.
class TitleBlockFiller {
 public:
  TitleBlockFiller(app::Workspace& workspace, const std::string& pafta, const std::string& block,
                   const std::string& sheet_label, const TitleBlockOptions& options)
      : workspace_(workspace),
        app_(workspace.Host()),
        pafta_(pafta),
        block_(block),
        sheet_label_(sheet_label),
        options_(options) {}

  const TitleBlockAnchors& Anchors() const { return anchors_; }

  void Fill() {
    host::HostScan scan = app_.BeginScan(std::nullopt, {}, host::HostEnumSet{host::kTypeText});
    HostObject text;
    while (scan.NextObject(text)) {
      const Placeholder* placeholder = FindPlaceholder(text.TextValue());
      if (placeholder == nullptr) continue;
      // Replace must run before ReplaceObject, which puts the changed text back at the index the
      // scan stands on.
      Replace(*placeholder, text);
      app_.ReplaceObject(scan.CurrentIndex(), text);
    }
  }

 private:
  void Replace(const Placeholder& placeholder, HostObject& text) {
    switch (placeholder.source) {
      case Source::kColumn:
      case Source::kDateColumn:
        text.SetText(Value(placeholder));
        break;
      case Source::kBlock:
        text.SetText(Shown(placeholder, block_));
        break;
      case Source::kSheetLabel:
        text.SetText(Shown(placeholder, sheet_label_));
        break;
      case Source::kPafta:
        text.SetText("");
        WritePaftaLines(placeholder, text);
        break;
      case Source::kNoAnchor:
        // The anchor is taken while the text still has its content. Should the template hold the
        // same placeholder twice, the one scanned last wins.
        anchors_.no = app_.TextAnchor(text);
        text.SetText("");
        break;
      case Source::kKxAnchor:
        anchors_.kx = app_.TextAnchor(text);
        text.SetText("");
        break;
      case Source::kKyAnchor:
        anchors_.ky = app_.TextAnchor(text);
        text.SetText("");
        break;
    }
  }

  // A settings value, read and mended once per fill.
  const std::string& Value(const Placeholder& placeholder) {
    // Keyed by the placeholder, so one that occurs several times in the template is read and
    // reported once.
    auto found = values_.find(placeholder.text);
    if (found != values_.end()) return found->second;
    const std::string raw = workspace_.Profile().Text(placeholder.column);
    const ShownText shown = placeholder.source == Source::kDateColumn ? DateText(raw) : ShowText(raw);
    Report(std::string(kLogPrefix) + placeholder.text + " (" + placeholder.column + ")", shown);
    // The returned reference stays good while further values are added, as a std::map does not
    // move its elements.
    return values_.emplace(placeholder.text, shown.text).first->second;
  }

  // For values that change from sheet to sheet: the log line names block and label, so the same
  // mend on two sheets gives two lines. The lines of Value name only placeholder and column and
  // therefore collapse into one per run.
  std::string Shown(const Placeholder& placeholder, const std::string& raw) {
    const ShownText shown = ShowText(raw);
    Report(std::string(kLogPrefix) + placeholder.text + " (" + block_ + " " + sheet_label_ + ")", shown);
    return shown.text;
  }

  void WritePaftaLines(const Placeholder& placeholder, const HostObject& text) {
    std::vector<std::string> lines;
    const ShownText shown = PaftaText(pafta_, lines);
    Report(std::string(kLogPrefix) + placeholder.text + " (pafta, " + block_ + " " + sheet_label_ + ")", shown);
    // The first line stands on the placeholder's own anchor; justification and layer are also
    // taken from it.
    HostCoord at = app_.TextAnchor(text);
    for (const std::string& line : lines) {
      app_.AddObject(app_.MakeTextObject(at, line, 0, 1, kPaftaHeight * options_.template_scale, 0.0,
                                         text.Justification(), text.LayerIndex()));
      // South is towards smaller X here. With template_scale 2 and an anchor at X 100 the lines
      // stand at 100, 94 and 88.
      at.SetX(at.X() - kPaftaStep * options_.template_scale);
    }
  }

  void Report(const std::string& what, const ShownText& shown) {
    const std::string line = MendLogLine(what, shown);
    if (line.empty()) return;
    // insert() tells whether the line is new, so checking and remembering are one step. Without a
    // set every line is logged.
    if (options_.logged != nullptr && !options_.logged->insert(line).second) return;
    workspace_.Ui().Log(line);
  }

  app::Workspace& workspace_;
  HostApp& app_;
  const std::string& pafta_;
  const std::string& block_;
  const std::string& sheet_label_;
  const TitleBlockOptions& options_;
  std::map<std::string, std::string> values_;
  TitleBlockAnchors anchors_;
};

}  // namespace

TitleBlockAnchors FillTitleBlock(app::Workspace& workspace, const std::string& pafta, const std::string& block,
                                 const std::string& sheet_label, const TitleBlockOptions& options) {
  // Made outside the try block so that the anchors found before an exception can still be
  // returned; those not reached stay empty.
  TitleBlockFiller filler(workspace, pafta, block, sheet_label, options);
  try {
    filler.Fill();
  } catch (const std::exception&) {
    // The title block is left as far as it was filled, without a message:
    // a template the placeholders cannot be written into still gives its
    // sketch.
  }
  return filler.Anchors();
}

}  // namespace kroki::sketch
