#include "reports/report_engine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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
  if (!fs::is_regular_file(path, error)) throw ReportError("the report template " + path + " is missing");
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in.good() && !in.eof()) throw ReportError("the report template " + path + " cannot be read");
  return text.str();
}

DataNode DataOf(db::Database& database, std::int64_t profile_id, ReportKind kind,
                const std::vector<std::string>& blocks) {
  if (kind == ReportKind::kCepheliAlan) return CepheliAlanData(database, profile_id, blocks);
  if (blocks.size() != 1) throw ReportError("a summary report is made for one block at a time");
  if (kind == ReportKind::kKoordineOzet) return KoordineOzetData(database, profile_id, blocks.front());
  return AlanOzetData(database, profile_id, blocks.front());
}

Document Build(db::Database& database, std::int64_t profile_id, ReportKind kind, const std::vector<std::string>& blocks,
               const std::string& path, const std::string& text) {
  const std::string markup = FillTemplate(path, text, DataOf(database, profile_id, kind, blocks));
  try {
    return ParseDocument(markup);
  } catch (const ReportError& e) {
    throw ReportError(path + ": " + e.what());
  }
}

void Write(const std::string& path, const PagedDocument& paged, ReportFormat format, const PdfWriter& write_pdf) {
  if (format == ReportFormat::kPdf) {
    write_pdf(path, paged);
  } else {
    WriteRtf(path, paged);
  }
}

}  // namespace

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
  if (!given.empty()) {
    if (!fs::is_directory(given, error)) throw ReportError("the report template folder " + given + " does not exist");
    return given;
  }
  std::vector<std::string> candidates;
  if (const char* variable = std::getenv("KROKI_REPORT_TEMPLATES"); variable != nullptr && *variable != '\0') {
    candidates.emplace_back(variable);
  }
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
    if (!block.empty() && std::find(blocks.begin(), blocks.end(), block) == blocks.end()) {
      blocks.push_back(std::move(block));
    }
  }
  std::stable_sort(blocks.begin(), blocks.end(), db::BlockNameLess);
  return blocks;
}

std::optional<ReportFormat> ChooseFormat(bool pdf, bool rtf) {
  if (pdf) return ReportFormat::kPdf;
  if (rtf) return ReportFormat::kRtf;
  return std::nullopt;
}

std::vector<std::string> WriteReports(db::Database& database, std::int64_t profile_id, ReportKind kind,
                                      const std::vector<std::string>& blocks, const std::string& template_folder,
                                      const std::string& folder, ReportFormat format, const PdfWriter& write_pdf) {
  const std::string path = (fs::path(template_folder) / TemplateFileName(kind)).string();
  const std::string text = ReadTemplate(path);
  const std::string extension = format == ReportFormat::kPdf ? ".PDF" : ".RTF";
  std::vector<std::string> written;
  if (kind == ReportKind::kCepheliAlan) {
    const std::string out = (fs::path(folder) / (FilePrefix(kind) + extension)).string();
    Write(out, Paginate(Build(database, profile_id, kind, blocks, path, text)), format, write_pdf);
    written.push_back(out);
    return written;
  }
  for (const std::string& block : blocks) {
    // The block names a file in the folder and nothing else.
    if (block.empty() || block == "." || block == ".." || block.find_first_of("/\\") != std::string::npos) {
      throw ReportError("\"" + block + "\" is not a block number that can name a report file");
    }
    const std::string out = (fs::path(folder) / (FilePrefix(kind) + block + extension)).string();
    Write(out, Paginate(Build(database, profile_id, kind, {block}, path, text)), format, write_pdf);
    written.push_back(out);
  }
  return written;
}

}  // namespace kroki::reports
