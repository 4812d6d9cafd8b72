/*
 * Registers the report and export-list subcommands and runs them against a project database opened
 * read-only. CLI11 fills an options struct while parsing, and the subcommand's callback then hands
 * that struct to RunReport or RunExportList. Both settle the output format, folder or list name
 * before they open the database, leave the writing to the reports library and print the path of
 * each file written. A wrong argument ends in CLI::ValidationError, while refused blocks end in
 * ReportedFailure after the other files have been listed.
 */
#include "cli/report_commands.h"

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/reported_failure.h"
#include "cli/session.h"
#include "db/profile.h"
#include "reports/lists.h"
#include "reports/pdf/pdf_writer.h"
#include "reports/report_engine.h"

namespace kroki::cli {
namespace {

// pdf and rtf are output folders, not file names; an empty one means that format was not asked
// for.
struct ReportOptions {
  DbOptions db;
  std::string kind;
  std::vector<std::string> blocks;
  bool all = false;
  std::string pdf;
  std::string rtf;
  std::string templates;
};

struct ExportOptions {
  DbOptions db;
  std::string list;
  std::string out;
};

// CLI11 keeps references to these fields, so options must live until the command line has been
// parsed.
void AddDatabase(CLI::App* command, DbOptions& options) {
  command->add_option("--db", options.database, "Project database file")->required();
  command->add_option("--password-file", options.password_file,
                      "File whose first line is the database password (default: KROKI_DB_PASSWORD or the "
                      "db_password line of the configuration file)");
  // Keeping the option lets DbOptions::Profile() tell a given "--profile 0" from no --profile at
  // all, since it asks the count and not the value.
  options.profile_option =
      command->add_option("--profile", options.profile, "Settings profile ID (default: the current one)");
}

// Both the check on KIND and the lookup in RunReport use this one map, so a kind added here is
// accepted and found together.
const std::map<std::string, reports::ReportKind>& ReportKinds() {
  static const std::map<std::string, reports::ReportKind> kinds = {
      {"koordinat", reports::ReportKind::kKoordineOzet},
      {"alan", reports::ReportKind::kAlanOzet},
      {"cephe", reports::ReportKind::kCepheliAlan},
  };
  return kinds;
}

// The folder the program file is in ("" when it cannot be told).
std::string ProgramFolder() {
  // /proc/self/exe is Linux's link to the running program. The error_code overload turns a failed
  // read into an empty folder instead of an exception.
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

void RunReport(const ReportOptions& options) {
  // at() finds its key, because the IsMember check on KIND let only names from the same map
  // through.
  const reports::ReportKind kind = ReportKinds().at(options.kind);
  const std::optional<reports::ReportFormat> format = reports::ChooseFormat(!options.pdf.empty(), !options.rtf.empty());
  if (!format) throw CLI::ValidationError("report", "give --pdf DIR or --rtf DIR");
  if (!options.pdf.empty() && !options.rtf.empty()) {
    std::cout << "PDF and RTF both asked: only the PDF files are written\n";
  }
  // The folder follows the chosen format, so with both options given the --rtf folder is neither
  // checked nor used.
  const std::string folder = *format == reports::ReportFormat::kPdf ? options.pdf : options.rtf;
  std::error_code error;
  // The folder is not created here. A path that cannot be examined sets error and counts as
  // missing, so it gets the same message.
  if (!std::filesystem::is_directory(folder, error)) {
    throw CLI::ValidationError("report", "the output folder " + folder + " does not exist");
  }
  const std::string templates =
      reports::FindTemplateFolder(options.templates, ProgramFolder(), KROKI_REPORT_TEMPLATES_DIR);
  std::unique_ptr<db::Database> database = OpenProjectForReading(options.db);
  // An explicit --profile wins over the profile recorded as current in the database; ChooseProfile
  // then settles the ID that the reports use.
  std::optional<std::int64_t> profile = options.db.Profile();
  if (!profile) profile = db::RecordedCurrentProfile(*database);
  const std::int64_t profile_id = db::ChooseProfile(*database, profile);
  // --all takes every block of the project; --blocks only blocks it has.
  const std::vector<std::string> blocks =
      reports::ReportBlocks(*database, options.all ? std::vector<std::string>() : options.blocks);
  const reports::WrittenReports written =
      reports::WriteReports(*database, profile_id, kind, blocks, templates, folder, *format, reports::pdf::WritePdf);
  for (const std::string& path : written.files) std::cout << "Wrote " << path << "\n";
  // A run can succeed in part: the files written stay and are listed, yet one refused block is
  // enough to make the command fail.
  if (written.refused_blocks.empty()) return;
  // Standard output is buffered, so it is flushed to keep the "Wrote" lines ahead of the errors
  // when both go to one terminal.
  std::cout.flush();
  for (const std::string& refused : written.refused_blocks) std::cerr << "kroki: " << refused << "\n";
  throw ReportedFailure();
}

// The list name is resolved first, so a misspelt one is answered with the known names before any
// password or database is needed.
void RunExportList(const ExportOptions& options) {
  const std::optional<reports::ListId> id = reports::FindList(options.list);
  if (!id) {
    std::string known;
    for (const reports::ListName& list : reports::ListNames())
      known += std::string(known.empty() ? "" : ", ") + list.name;
    throw CLI::ValidationError("LIST", "\"" + options.list + "\" is not a list (one of " + known + ")");
  }
  std::unique_ptr<db::Database> database = OpenProjectForReading(options.db);
  // The returned path is printed instead of OUT, as the two differ when ".xls" was appended.
  const std::string written = reports::ExportList(*database, *id, options.out);
  std::cout << "Wrote " << written << "\n";
}

}  // namespace

void AddReportCommands(CLI::App& program) {
  // The callback's copy of this pointer keeps the struct alive after this function returns, when
  // CLI11 writes the parsed values into it.
  auto report_options = std::make_shared<ReportOptions>();
  CLI::App* report = program.add_subcommand(
      "report", "Write the coordinate summary, the area summary (one file per block) or the frontage report");
  std::vector<std::string> kinds;
  for (const auto& [name, kind] : ReportKinds()) kinds.push_back(name);
  report->add_option("KIND", report_options->kind, "koordinat, alan or cephe")->required()->check(CLI::IsMember(kinds));
  AddDatabase(report, report_options->db);
  auto* blocks =
      report->add_option("--blocks", report_options->blocks, "Block numbers, comma-separated")->delimiter(',');
  auto* all = report->add_flag("--all", report_options->all, "Every block of the project database");
  blocks->excludes(all);
  report->add_option("--pdf", report_options->pdf, "Write PDF files into this folder");
  report->add_option("--rtf", report_options->rtf, "Write RTF files into this folder (only when --pdf is not given)");
  report->add_option("--templates", report_options->templates,
                     "Folder of the report templates (default: KROKI_REPORT_TEMPLATES, or the templates "
                     "installed with the program)");
  report->callback([report_options] {
    // excludes() bars giving both options; this bars giving neither. RunReport passes an empty
    // list for --all, so without this check leaving out both would ask for every block.
    if (!report_options->all && report_options->blocks.empty()) {
      throw CLI::ValidationError("report", "give --blocks or --all");
    }
    RunReport(*report_options);
  });

  auto export_options = std::make_shared<ExportOptions>();
  CLI::App* export_list =
      program.add_subcommand("export-list", "Write a list of the checks page to an Excel 97-2003 workbook (.xls)");
  std::string lists;
  for (const reports::ListName& list : reports::ListNames())
    lists += std::string(lists.empty() ? "" : ", ") + list.name;
  export_list->add_option("LIST", export_options->list, "The list: " + lists)->required();
  AddDatabase(export_list, export_options->db);
  export_list->add_option("OUT", export_options->out, "Workbook (\".xls\" is appended when missing)")->required();
  export_list->callback([export_options] { RunExportList(*export_options); });
}

}  // namespace kroki::cli
