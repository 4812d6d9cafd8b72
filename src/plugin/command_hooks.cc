#include "plugin/command_hooks.h"

#include <dlfcn.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QString>

#include "checks/run_checks.h"
#include "db/neighbour_names.h"
#include "gis/neighbour_names.h"
#include "host/host_app.h"
#include "plugin/report_view.h"
#include "plugin/ui_text.h"
#include "plugin/window_ui_port.h"
#include "reports/lists.h"
#include "reports/pdf/pdf_writer.h"
#include "reports/report_engine.h"
#include "reports/report_error.h"
#include "reports/xls_writer.h"
#include "sheets/manual_tools.h"
#include "sheets/outlines.h"
#include "sketch/folio.h"

namespace kroki::plugin {
namespace {

// "Kontrol": the checks with the window's "Nokta Kontrolleri" switch. The
// window reloads its lists once the command has ended; the host view is
// drawn again to show the marks of the corners without a point.
void RunChecks(app::Workspace& workspace) {
  checks::RunChecks(workspace, checks::ChecksOptions::FromWindow(workspace.Window()));
  workspace.Host().Redraw();
}

// The folder of the file this code was loaded from: the tool library
// beside the host program (or the program that links the window).
std::string ProgramFolder() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ProgramFolder), &info) != 0 && info.dli_fname != nullptr &&
      info.dli_fname[0] != '\0') {
    std::error_code error;
    const std::filesystem::path file = std::filesystem::absolute(info.dli_fname, error);
    if (!error) return file.parent_path().string();
  }
  return QCoreApplication::applicationDirPath().toStdString();
}

std::string TemplateFolder() { return reports::FindTemplateFolder("", ProgramFolder(), KROKI_REPORT_TEMPLATES_DIR); }

reports::ReportKind EngineKind(ReportKind kind) {
  switch (kind) {
    case ReportKind::kCoordinates:
      return reports::ReportKind::kKoordineOzet;
    case ReportKind::kAreas:
      return reports::ReportKind::kAlanOzet;
    case ReportKind::kFrontages:
      break;
  }
  return reports::ReportKind::kCepheliAlan;
}

QString Caption(ReportKind kind) {
  switch (kind) {
    case ReportKind::kCoordinates:
      return U("Koordine Özet");
    case ReportKind::kAreas:
      return U("Alan Özet");
    case ReportKind::kFrontages:
      break;
  }
  return U("Cepheli Alan");
}

// The blocks a preview or the editor shows: the ticked ones, or every
// block of the project when none is ticked.
std::vector<std::string> PreviewBlocks(app::Workspace& workspace) {
  std::vector<std::string> blocks = workspace.adalistbox().Checked();
  if (blocks.empty()) blocks = reports::ProjectBlocks(workspace.Database());
  if (blocks.empty()) throw reports::ReportError("Raporlanacak ada yok.");
  return blocks;
}

// The report of the blocks from a template's text: the summaries filled
// block by block, one page group each, the frontage report at once.
reports::Document FillReport(app::Workspace& workspace, reports::ReportKind kind,
                             const std::vector<std::string>& blocks, const std::string& name, const std::string& text) {
  if (kind == reports::ReportKind::kCepheliAlan) {
    return reports::BuildReportFromText(workspace.Database(), workspace.ProfileId(), kind, blocks, name, text);
  }
  reports::Document document;
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    reports::Document one =
        reports::BuildReportFromText(workspace.Database(), workspace.ProfileId(), kind, {blocks[i]}, name, text);
    if (i == 0) document.page = one.page;
    for (reports::Section& section : one.sections) document.sections.push_back(std::move(section));
  }
  return document;
}

WindowUiPort& WindowOf(app::Workspace& workspace) {
  auto* port = dynamic_cast<WindowUiPort*>(&workspace.Ui());
  if (port == nullptr) throw reports::ReportError("the report preview needs the tool window");
  return *port;
}

// The window that shows the report: the editor with "Raporu Düzenle", the
// preview otherwise.
void ShowReport(app::Workspace& workspace, ReportKind kind) {
  const reports::ReportKind engine = EngineKind(kind);
  const std::string path = (std::filesystem::path(TemplateFolder()) / reports::TemplateFileName(engine)).string();
  const std::vector<std::string> blocks = PreviewBlocks(workspace);
  WindowUiPort& window = WindowOf(workspace);
  if (workspace.Window().edit_report) {
    window.ShowWindow(new TemplateEditor(&window.Window(), Caption(kind), path,
                                         [&workspace, engine, blocks, path](const std::string& text) {
                                           return FillReport(workspace, engine, blocks, path, text);
                                         }));
    return;
  }
  // Read from the file as it is now, as the files would be written.
  reports::Document document;
  if (engine == reports::ReportKind::kCepheliAlan) {
    document = reports::BuildReport(workspace.Database(), workspace.ProfileId(), engine, blocks,
                                    std::filesystem::path(path).parent_path().string());
  } else {
    for (const std::string& block : blocks) {
      reports::Document one = reports::BuildReport(workspace.Database(), workspace.ProfileId(), engine, {block},
                                                   std::filesystem::path(path).parent_path().string());
      if (document.sections.empty()) document.page = one.page;
      for (reports::Section& section : one.sections) document.sections.push_back(std::move(section));
    }
  }
  window.ShowWindow(MakeReportPreview(&window.Window(), Caption(kind), reports::Paginate(document)));
}

// "Koordine Özet", "Alan Özet", "Cepheli Alan". With "PDF oluştur" (or
// else "Word (RTF) oluştur") the two summaries are written one file per
// ticked block, in list order, into a folder the user chooses; otherwise,
// and always for the frontage report, the report is shown.
void Report(app::Workspace& workspace, ReportKind kind) {
  const app::WindowState& window = workspace.Window();
  const std::optional<reports::ReportFormat> format = reports::ChooseFormat(window.write_pdf, window.write_rtf);
  if (kind == ReportKind::kFrontages || !format) {
    ShowReport(workspace, kind);
    return;
  }
  if (workspace.adalistbox().Checked().empty()) {
    workspace.Ui().Log("Hiç ada seçilmedi");
    workspace.Ui().Information("Hiç ada seçilmedi");
    return;
  }
  const std::optional<std::string> folder = workspace.Ui().ChooseFolder("Raporların kaydedileceği klasör");
  if (!folder) return;
  const reports::WrittenReports written = reports::WriteReports(
      workspace.Database(), workspace.ProfileId(), EngineKind(kind), workspace.adalistbox().Checked(), TemplateFolder(),
      *folder, *format, reports::pdf::WritePdf);
  for (const std::string& file : written.files) workspace.Ui().Log(file + " yazıldı.");
  for (const std::string& refused : written.refused_blocks) workspace.Ui().Log(refused);
}

std::optional<reports::ListId> ListOf(app::ExportTarget target) {
  switch (target) {
    case app::ExportTarget::kAreaCheck:
      return reports::ListId::kAlan;
    case app::ExportTarget::kOverlappingParcels:
      return reports::ListId::kCakisanParsel;
    case app::ExportTarget::kPointChecks:
      return reports::ListId::kNokta;
    case app::ExportTarget::kOverlappingObjects:
      return reports::ListId::kCakisanObje;
    case app::ExportTarget::kPointList:
      return reports::ListId::kKoordinat;
    case app::ExportTarget::kNeighbourNames:
      return reports::ListId::kKomsuAdi;
    case app::ExportTarget::kNone:
      break;
  }
  return std::nullopt;
}

// The file name offered for a list: its tab caption ("Alan Kontrolü.xls").
std::string SuggestedListFile(reports::ListId list) {
  for (const reports::ListName& name : reports::ListNames()) {
    if (name.id == list) return std::string(name.caption) + ".xls";
  }
  return "liste.xls";
}

// "Excele Gönder": the list whose menu was opened, to an .xls file.
void ExportList(app::Workspace& workspace, app::ExportTarget target) {
  const std::optional<reports::ListId> list = ListOf(target);
  if (!list) return;
  const std::optional<std::string> path =
      workspace.Ui().SaveFile("Excele Gönder", "Excel (*.xls)", SuggestedListFile(*list));
  if (!path) return;
  const std::string written = reports::ExportList(workspace.Database(), *list, reports::WithXlsExtension(*path));
  workspace.Ui().Log(written + " yazıldı.");
}

// "Komşu Adı Excelden Al": the workbook is read and checked whole first;
// the list is replaced only when all of it could be read, else it stays
// as it was and the error box says what was wrong.
void ImportNeighbourNames(app::Workspace& workspace) {
  const std::optional<std::string> path =
      workspace.Ui().OpenFile("Komşu Adı Excelden Al", "Excel (*.xls *.xlsx *.ods)");
  if (!path) return;
  try {
    gis::ImportNeighbourNames(workspace.Database(), *path);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string(gis::kImportFailed) + e.what());
  }
  workspace.Ui().Information(gis::kNamesLoaded);
}

// "Komşu Adlarını Temizle".
void ClearNeighbourNames(app::Workspace& workspace) { db::ClearNeighbourNames(workspace.Database()); }

// A hand tool of the sheets: the sheet list follows the outlines it
// changed, and the view shows them.
CommandHooks::Command SheetTool(bool (*tool)(app::Workspace&)) {
  return [tool](app::Workspace& workspace) {
    if (tool(workspace)) sheets::RebuildSheetTable(workspace);
    workspace.Host().Regen();
  };
}

}  // namespace

CommandHooks DefaultCommandHooks() {
  CommandHooks hooks;
  hooks.kontrol = RunChecks;
  hooks.report = Report;
  hooks.export_list = ExportList;
  hooks.import_neighbour_names = ImportNeighbourNames;
  hooks.clear_neighbour_names = ClearNeighbourNames;
  hooks.blocks_as_sheets = SheetTool(sheets::btnAdaKumeClick);
  hooks.merge_sheets = SheetTool(sheets::btnUnionClick);
  hooks.manual_division = SheetTool(sheets::btnManuelBolClick);
  hooks.sheet_from_parcels = SheetTool(sheets::cxButton11Click);
  hooks.move_parcels = SheetTool(sheets::cxButton12Click);
  hooks.split_sheet = SheetTool(sheets::cxButton6Click);
  hooks.export_sheets = [](app::Workspace& workspace) { sheets::btnKaydetClick(workspace); };
  hooks.folio = [](app::Workspace& workspace) {
    sketch::FolyoAc(workspace);
    workspace.Host().Regen();
  };
  return hooks;
}

}  // namespace kroki::plugin
