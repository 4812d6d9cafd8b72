/*
 * Takes a report kind and a list of blocks to a laid-out document or to files on disk.
 * ReadTemplate loads the template text, DataOf queries the database, FillTemplate merges the two
 * into markup and ParseDocument turns that into a Document. BuildReport and BuildReportFromText
 * stop there, while WriteReports goes on to paginate and to write PDF or RTF. WriteReports tests
 * only whether a block can name a file; whether the project knows the block is settled by
 * ReportBlocks, a separate call. The functions share no state beyond the arguments passed to them.
 */
#include "reports/report_engine.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "db/names.h"
#include "db/roles.h"
#include "reports/report_data.h"
#include "reports/report_error.h"
#include "reports/rtf_writer.h"
#include "reports/template_fill.h"

namespace kroki::reports {
namespace {

namespace fs = std::filesystem;

std::string ReadTemplate(const std::string& path) {
  std::error_code error;
  // With the error_code overload, a path that cannot be examined counts as missing and gives a
  // ReportError, not a filesystem exception.
  if (!fs::is_regular_file(path, error)) throw ReportError("the report template " + path + " is missing");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A failed open leaves in with failbit but no eofbit. An empty file passes: inserting nothing
  // marks text as failed, not in, and the result is an empty string.
  if (!in.good() && !in.eof()) throw ReportError("the report template " + path + " cannot be read");
  return text.str();
}

DataNode DataOf(db::Database& database, std::int64_t profile_id, ReportKind kind,
                const std::vector<std::string>& blocks) {
  if (kind == ReportKind::kCepheliAlan) return CepheliAlanData(database, profile_id, blocks);
  // This check also protects front() below, which is undefined on an empty list. The cephe report
  // has returned by now, so it takes any number of blocks.
  if (blocks.size() != 1) throw ReportError("a summary report is made for one block at a time");
  if (kind == ReportKind::kKoordineOzet) return KoordineOzetData(database, profile_id, blocks.front());
  return AlanOzetData(database, profile_id, blocks.front());
}

Document Build(db::Database& database, std::int64_t profile_id, ReportKind kind, const std::vector<std::string>& blocks,
               const std::string& path, const std::string& text) {
  // Kept outside the try because FillTemplate puts the template's name in its own messages;
  // inside, the name would appear twice. ParseDocument is not given the name, so its errors get it
  // here.
  const std::string markup = FillTemplate(path, text, DataOf(database, profile_id, kind, blocks));
  try {
    return ParseDocument(markup);
  } catch (const ReportError& e) {
    throw ReportError(path + ": " + e.what());
  }
}

// A block as a message shows it: in quotes, control bytes as \xNN, and a
// long name cut short with its length, so that one line says which block.
std::string ShownBlock(const std::string& block) {
  constexpr std::size_t kShown = 24;
  std::size_t end = block.size();
  // The margin of 8 keeps a name slightly over the limit whole: 32 bytes are shown in full, 33 are
  // cut to 24 or a little less.
  if (block.size() > kShown + 8) {
    // If bytes 23 and 24 are the two halves of "ş", byte 24 is a continuation byte, so end steps
    // back to 23 and the whole letter is left out.
    end = kShown;
    // Not inside a UTF-8 sequence.
    while (end > 0 && (static_cast<unsigned char>(block[end]) & 0xC0) == 0x80) --end;
  }
  std::string shown = "\"";
  for (std::size_t i = 0; i < end; ++i) {
    // Must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative, pass the
    // test below 0x20 and index kHex out of range.
    const auto c = static_cast<unsigned char>(block[i]);
    if (c < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // One hex digit per half byte: a line feed, 0x0A, is shown as \x0A.
      shown += std::string("\\x") + kHex[c >> 4] + kHex[c & 0xF];
    } else {
      shown += static_cast<char>(c);
    }
  }
  shown += end < block.size() ? "…\" (" + std::to_string(block.size()) + " bytes)" : "\"";
  return shown;
}

// The longest file name the folder takes.
std::size_t NameMax(const std::string& folder) {
  // pathconf gives -1 both on an error, such as a missing folder, and when there is no limit; 255
  // is used for either.
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

// Why the block cannot be part of the name file_name in folder; nothing
// when it can. The block names a file in the folder and nothing else.
std::optional<std::string> FileNameProblem(const std::string& block, const std::string& file_name,
                                           const std::string& folder) {
  std::string why;
  if (block.empty()) {
    why = "it is empty";
  } else if (block == "." || block == "..") {
    why = "it names a folder";
  } else if (block.find('\0') != std::string::npos) {
    // System calls end a path at the first NUL, so the name would lose the rest, extension
    // included.
    why = "it holds a NUL character";
  } else if (block.find_first_of("/\\") != std::string::npos) {
    why = "it holds a folder separator";
  } else if (file_name.size() > NameMax(folder)) {
    // Sizes are in bytes, not letters. With a limit of 255, "KOORDINE_OZET_" (14) and ".PDF" (4)
    // leave 237 for the block, and "ş" takes two of them.
    why = "its file name would be " + std::to_string(file_name.size()) + " bytes long, more than the " +
          std::to_string(NameMax(folder)) + " a file name may have";
  } else {
    return std::nullopt;
  }
  return "block " + ShownBlock(block) + " cannot name a report file: " + why;
}

// write_pdf is called for PDF alone, so an empty function will do for RTF; for PDF it would throw
// std::bad_function_call.
void Write(const std::string& path, const PagedDocument& paged, ReportFormat format, const PdfWriter& write_pdf) {
  if (format == ReportFormat::kPdf) {
    write_pdf(path, paged);
  } else {
    WriteRtf(path, paged);
  }
}

}  // namespace

// A kind added to the enum needs a case here and in FilePrefix; without one it falls through to
// the cephe report's names.
std::string TemplateFileName(ReportKind kind) {
  switch (kind) {
    case ReportKind::kKoordineOzet:
      return "koordineozet.xml";
    case ReportKind::kAlanOzet:
      return "adaalanozet.xml";
    case ReportKind::kCepheliAlan:
      break;
  }
  return "cephelialan.xml";
}

std::string FilePrefix(ReportKind kind) {
  switch (kind) {
    case ReportKind::kKoordineOzet:
      return "KOORDINE_OZET_";
    case ReportKind::kAlanOzet:
      return "ALAN_OZET_";
    case ReportKind::kCepheliAlan:
      break;
  }
  return "CEPHELI_ALAN";
}

std::string FindTemplateFolder(const std::string& given, const std::string& program_dir, const std::string& built_in) {
  std::error_code error;
  // A folder the user named, on the command line or in the environment,
  // is the one meant: when it is missing, falling back to the bundled
  // templates would print reports the user did not ask for.
  std::string named = given;
  if (named.empty()) {
    // A variable that is set but empty leaves named empty, so the search goes on as if it were
    // unset.
    if (const char* variable = std::getenv("KROKI_REPORT_TEMPLATES"); variable != nullptr) named = variable;
  }
  if (!named.empty()) {
    if (!fs::is_directory(named, error)) throw ReportError("the report template folder " + named + " does not exist");
    return named;
  }
  // The order is the priority: folders beside the program come before built_in, and the first that
  // exists is returned.
  std::vector<std::string> candidates;
  if (!program_dir.empty()) {
    candidates.push_back((fs::path(program_dir) / "templates" / "reports").string());
    candidates.push_back((fs::path(program_dir) / ".." / "share" / "kroki" / "templates" / "reports").string());
  }
  if (!built_in.empty()) candidates.push_back(built_in);
  std::string looked;
  for (const std::string& candidate : candidates) {
    if (fs::is_directory(candidate, error)) return candidate;
    looked += (looked.empty() ? "" : ", ") + candidate;
  }
  throw ReportError("no report template folder found (looked at " + looked + "); give one with --templates");
}

Document BuildReport(db::Database& database, std::int64_t profile_id, ReportKind kind,
                     const std::vector<std::string>& blocks, const std::string& template_folder) {
  const std::string path = (fs::path(template_folder) / TemplateFileName(kind)).string();
  // The file is read again on each call, so a preview picks up a template changed since the last
  // one.
  return Build(database, profile_id, kind, blocks, path, ReadTemplate(path));
}

Document BuildReportFromText(db::Database& database, std::int64_t profile_id, ReportKind kind,
                             const std::vector<std::string>& blocks, const std::string& name, const std::string& text) {
  return Build(database, profile_id, kind, blocks, name, text);
}

std::vector<std::string> ProjectBlocks(db::Database& database) {
  using db::QuoteIdentifier;
  db::Statement statement = database.Prepare("SELECT adi FROM " + QuoteIdentifier(db::table::kAda) +
                                             " UNION SELECT ADA FROM " + QuoteIdentifier(db::table::kParselGeo) +
                                             " UNION SELECT ADA FROM " + QuoteIdentifier(db::table::kParselNokta));
  std::vector<std::string> blocks;
  while (statement.Step()) {
    if (statement.IsNull(0)) continue;
    std::string block = statement.Text(0);
    // UNION already drops rows the database holds equal; this search compares the text read from
    // them, so names that read alike are listed once.
    if (!block.empty() && std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
      blocks.push_back(std::move(block));
    }
  }
  // Stable, so names that BlockNameLess ranks equal keep the order in which the query gave them.
  std::stable_sort(blocks.begin(), blocks.end(), db::BlockNameLess);
  return blocks;
}

std::vector<std::string> ReportBlocks(db::Database& database, const std::vector<std::string>& wanted) {
  std::vector<std::string> known = ProjectBlocks(database);
  if (wanted.empty()) {
    if (known.empty()) {
      throw ReportError("no blocks: the project database holds no block to report on (read the drawing first)");
    }
    return known;
  }
  // All unknown names are gathered, once each, before throwing. With only 101 known, a request for
  // 9, 101, 9 gives the singular message about block 9.
  std::vector<std::string> unknown;
  for (const std::string& block : wanted) {
    if (std::find(known.begin(), known.end(), block) == known.end() &&
        std::find(unknown.begin(), unknown.end(), block) == unknown.end()) {
      unknown.push_back(block);
    }
  }
  if (unknown.size() == 1) throw ReportError("block " + unknown.front() + " is not in the project");
  if (!unknown.empty()) {
    std::string list;
    for (const std::string& block : unknown) list += (list.empty() ? "" : ", ") + block;
    throw ReportError("blocks " + list + " are not in the project");
  }
  // Returned as given, in the caller's order and with repeats; WriteReports would write a repeated
  // block's file twice and list it twice.
  return wanted;
}

std::optional<ReportFormat> ChooseFormat(bool pdf, bool rtf) {
  if (pdf) return ReportFormat::kPdf;
  if (rtf) return ReportFormat::kRtf;
  return std::nullopt;
}

WrittenReports WriteReports(db::Database& database, std::int64_t profile_id, ReportKind kind,
                            const std::vector<std::string>& blocks, const std::string& template_folder,
                            const std::string& folder, ReportFormat format, const PdfWriter& write_pdf) {
  const std::string path = (fs::path(template_folder) / TemplateFileName(kind)).string();
  // Read once, ahead of the loop, so all files of a run come from the same template text even if
  // the file changes meanwhile.
  const std::string text = ReadTemplate(path);
  const std::string extension = format == ReportFormat::kPdf ? ".PDF" : ".RTF";
  WrittenReports written;
  if (kind == ReportKind::kCepheliAlan) {
    const std::string out = (fs::path(folder) / (FilePrefix(kind) + extension)).string();
    Write(out, Paginate(Build(database, profile_id, kind, blocks, path, text)), format, write_pdf);
    written.files.push_back(out);
    return written;
  }
  // A refused name skips one block, but an exception from Build or Write ends the run; files
  // written for earlier blocks stay on disk.
  for (const std::string& block : blocks) {
    const std::string file_name = FilePrefix(kind) + block + extension;
    if (std::optional<std::string> problem = FileNameProblem(block, file_name, folder)) {
      written.refused_blocks.push_back(std::move(*problem));
      continue;
    }
    const std::string out = (fs::path(folder) / file_name).string();
    // Each block goes in a list of its own, since DataOf accepts exactly one for the summaries.
    Write(out, Paginate(Build(database, profile_id, kind, {block}, path, text)), format, write_pdf);
    written.files.push_back(out);
  }
  return written;
}

}  // namespace kroki::reports
