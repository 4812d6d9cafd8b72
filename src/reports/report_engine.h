// The three reports ("Koordine Özet", "Alan Özet", "Cepheli Alan"): their
// templates found in a template folder, filled from the project database,
// laid out, and written one file per block (the cephe report: one file).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"
#include "reports/document.h"
#include "reports/layout.h"

namespace kroki::reports {

enum class ReportKind { kKoordineOzet, kAlanOzet, kCepheliAlan };

// The template file of a report in a template folder: "koordineozet.xml",
// "adaalanozet.xml", "cephelialan.xml".
std::string TemplateFileName(ReportKind kind);
// The start of the written files' names: "KOORDINE_OZET_", "ALAN_OZET_",
// and "CEPHELI_ALAN" (whose one file carries no block).
std::string FilePrefix(ReportKind kind);

// The template folder: given when not empty, else the environment's
// KROKI_REPORT_TEMPLATES when set; either must exist (a folder the user
// named is never swapped for another: ReportError "the report template
// folder F does not exist"). Otherwise the first existing one of:
// PROGRAM_DIR/templates/reports, PROGRAM_DIR/../share/kroki/templates/reports,
// and built_in (the source tree's folder, for a program run where it was
// built). Throws ReportError naming the folders looked at when none is.
std::string FindTemplateFolder(const std::string& given, const std::string& program_dir, const std::string& built_in);

// The report's template filled for one block (for the cephe report, for
// the blocks in order; blocks of other reports hold exactly one), as a
// document a preview shows. Throws ReportError naming the template file
// when it is missing or wrong.
Document BuildReport(db::Database& database, std::int64_t profile_id, ReportKind kind,
                     const std::vector<std::string>& blocks, const std::string& template_folder);

// The same from a template's text instead of its file (a template being
// edited); name stands for the file in error messages.
Document BuildReportFromText(db::Database& database, std::int64_t profile_id, ReportKind kind,
                             const std::vector<std::string>& blocks, const std::string& name, const std::string& text);

// Every block the project database knows (the blocks read from the
// drawing, those with parcels and those with recorded points), in the
// order of the block list. Block names are text: "0105" is not "105".
std::vector<std::string> ProjectBlocks(db::Database& database);

// The blocks to report on: wanted, each of which must be a block of the
// project (ProjectBlocks), or every block of the project when wanted is
// empty. Throws ReportError "no blocks: ..." when the project has none,
// and "block 101 is not in the project" (one message naming every such
// block) when it lacks a wanted one.
std::vector<std::string> ReportBlocks(db::Database& database, const std::vector<std::string>& wanted);

enum class ReportFormat { kPdf, kRtf };

// The format to write when the user asked for PDF, RTF or both: PDF
// whenever it is asked; nothing when neither is.
std::optional<ReportFormat> ChooseFormat(bool pdf, bool rtf);

// Writes a laid-out document as a PDF file (the Qt layer's
// pdf::WritePdf; a test may pass its own).
using PdfWriter = std::function<void(const std::string& path, const PagedDocument& document)>;

// What WriteReports did: the files written, in order, and one message per
// block whose file was not written because the block cannot name a file.
struct WrittenReports {
  std::vector<std::string> files;
  std::vector<std::string> refused_blocks;
};

// Writes the report into folder: the coordinate and the area summary one
// file per block, in the order given, named prefix + block + ".PDF" or
// ".RTF" (a block without data gets a summary without rows); the cephe
// report one file "CEPHELI_ALAN.PDF" or ".RTF" with a page group per block.
// A block that cannot be part of a file name (empty, "." or "..", holding
// a "/", a "\" or a NUL, or making the name longer than the folder allows)
// costs its own file alone: it is listed in refused_blocks and the other
// blocks are written. The template is checked before any file is written.
// Throws ReportError or host::FileError.
WrittenReports WriteReports(db::Database& database, std::int64_t profile_id, ReportKind kind,
                            const std::vector<std::string>& blocks, const std::string& template_folder,
                            const std::string& folder, ReportFormat format, const PdfWriter& write_pdf);

}  // namespace kroki::reports
