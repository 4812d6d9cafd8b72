// The window's commands: each button's handler runs its operation on the
// session to completion, one at a time.
#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>

#include "app/settings.h"
#include "app/undo_record.h"
#include "cadhost/render/render.h"
#include "cadhost/render/render_queue.h"
#include "db/names.h"
#include "db/project_lock.h"
#include "db/queries.h"
#include "host/host_app.h"
#include "host/tool_contract.h"
#include "plugin/profile_model.h"
#include "plugin/project_path.h"
#include "plugin/role_model.h"
#include "plugin/tform1.h"
#include "plugin/ui_text.h"
#include "plugin/window_ui_port.h"
#include "reading/read_drawing.h"
#include "sheets/division.h"
#include "sketch/default_template.h"
#include "sketch/merge_sketches.h"
#include "sketch/sketch_run.h"
#include "texts/turkish.h"

namespace kroki::plugin {
namespace {

constexpr const char* kNoBlockTicked = "Hiç ada seçilmedi";

// A whole number written as text, without blanks or signs other than '-'.
std::optional<long long> WholeNumber(const std::string& text) {
  long long value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || text.empty()) return std::nullopt;
  return value;
}

}  // namespace

void TForm1::SetCommandsEnabled(bool enabled) {
  for (QAbstractButton* button : commands_) button->setEnabled(enabled);
  for (QAction* action : list_menu_->actions()) action->setEnabled(enabled);
}

void TForm1::RunCommand(const QString& caption, const std::function<void()>& body, const char* activity,
                        bool sets_ticks) {
  // Commands are not reentrant: a click that arrives while one runs (the
  // window keeps handling events) is dropped.
  if (running_ || !workspace_->IsOpen()) return;
  // A command line run on the same project holds it: this command waits
  // for nothing (the window must stay usable) and does not run.
  std::optional<db::ProjectLock> lock;
  if (activity) {
    std::string why;
    lock = db::ProjectLock::TryExclusive(workspace_->Database().Path(), activity, &why);
    if (!lock) {
      ui_->Log("\"" + caption.toStdString() + "\" çalıştırılmadı: " + texts::Turkish(why).toStdString());
      return;
    }
  }
  if (activity && !BringProjectDrawing(caption)) return;
  running_ = true;
  QCoreApplication::instance()->setProperty(host::kCommandRunningProperty, true);
  SetCommandsEnabled(false);
  progress_label_->setText(caption);
  ui_->ClearStop();
  stop_->setEnabled(true);
  stop_->setVisible(activity != nullptr);
  const std::vector<std::string> ticked = workspace_->adalistbox().Checked();
  try {
    if (activity) {
      RunKeepingProject(caption, body);
    } else {
      body();
    }
  } catch (const std::exception& e) {
    // The window's default error display: the operation ends, the window
    // stays usable.
    ShowError(e.what());
  } catch (...) {
    ShowError(caption.toStdString());
  }
  ui_->SetLogListener(nullptr);
  if (ui_->StopRequested())
    ui_->Log("\"" + caption.toStdString() + "\" durduruldu; o ana kadar yapılanlar kaydedildi.");
  ui_->ClearStop();
  EndProgress();
  running_ = false;
  QCoreApplication::instance()->setProperty(host::kCommandRunningProperty, false);
  SetCommandsEnabled(true);
  if (!sets_ticks) {
    // A read refills the block list: the ticks stay what the user made them.
    app::BlockChecklist& list = workspace_->adalistbox();
    list.CheckAll(false);
    list.Check(ticked);
  }
  RefreshBlockList();
  RefreshLists();
}

bool TForm1::AnyBlockTicked() {
  if (!workspace_->adalistbox().Checked().empty()) return true;
  ui_->Log(kNoBlockTicked);
  ui_->Information(kNoBlockTicked);
  return false;
}

bool TForm1::BringProjectDrawing(const QString& caption) {
  if (project_drawing_.empty()) {
    try {
      project_drawing_ = host_.ActiveDrawingPath();
    } catch (const std::exception&) {
      // Nothing is open: said below.
    }
  }
  if (!project_drawing_.empty() && host_.ActivateDrawing(project_drawing_)) return true;
  const std::string why = project_drawing_.empty() ? std::string("açık bir proje çizimi yok")
                                                   : "proje çizimi açık değil (" + project_drawing_ + ")";
  // The box, and the log through it.
  ShowError("\"" + caption.toStdString() + "\" çalıştırılmadı: " + why);
  return false;
}

void TForm1::RunKeepingProject(const QString& caption, const std::function<void()>& body) {
  app::UndoRecord undo(project_drawing_);
  undo.Record(caption.toStdString(), workspace_->Database(), app::DatabasePassword().Reveal());
  db::Transaction until_saved(workspace_->Database());
  const std::int64_t changes_before = workspace_->Database().TotalChanges();
  try {
    body();
    // Whatever the command opened on top of it (the sketches) it has
    // closed; the project drawing is saved if the command changed it.
    if (!host_.ActivateDrawing(project_drawing_)) {
      throw std::runtime_error("proje çizimi komut sırasında kapandı (" + project_drawing_ + ")");
    }
    if (host_.ActiveDrawingModified()) {
      host_.SaveDrawingAs(project_drawing_);
    } else if (workspace_->Database().TotalChanges() == changes_before) {
      // Nothing to take back (a tool cancelled, an export): no undo step.
      undo.DropLast();
    }
  } catch (...) {
    // The database goes back with the transaction; the drawing is read
    // again from its file, which still holds what it held before.
    try {
      if (host_.ActivateDrawing(project_drawing_) && host_.ActiveDrawingModified()) {
        host_.RunCommand("CLOSE ACTIVEPROJECT");
        host_.OpenDrawing(project_drawing_);
        ui_->Log("Proje çizimi dosyasındaki haliyle yeniden açıldı; komutun değişiklikleri geri alındı: " +
                 project_drawing_);
      }
    } catch (const std::exception& e) {
      ui_->Log("Proje çizimi yeniden açılamadı (" + project_drawing_ + "): " + texts::Turkish(e.what()).toStdString());
    }
    try {
      undo.DropLast();  // the command changed nothing
    } catch (const std::exception&) {
      // Undoing that step would change nothing either.
    }
    throw;
  }
  until_saved.Commit();
}

void TForm1::RunHook(const QString& caption, const CommandHooks::Command& hook, const char* activity) {
  RunCommand(
      caption,
      [&] {
        if (!hook) {
          ui_->Log("\"" + caption.toStdString() + "\" bu sürümde yok.");
          return;
        }
        hook(*workspace_);
      },
      hook ? activity : nullptr);
}

// --- Kroki İşlemleri ------------------------------------------------------------------

void TForm1::OnGrafikOku() {
  RunCommand(
      U("Grafik oku"),
      [&] {
        StartProgress(U("Grafik oku"), 0);
        reading::ReadDrawing(*workspace_);
      },
      "read into its database");
}

void TForm1::OnAdaBol() {
  if (!AnyBlockTicked()) return;
  RunCommand(
      U("Ada Böl"),
      [&] {
        const int blocks = static_cast<int>(workspace_->adalistbox().Checked().size());
        StartProgress(U("Ada Böl"), blocks);
        ui_->SetLogListener([this](const std::string& line) {
          // "103 Nolu Ada İşleme Başlandı..02:09:23": the time follows.
          const std::size_t started = line.find(sheets::division_text::kBlockStarted);
          if (started != std::string::npos && started > 0) {
            StepProgress(U("Ada %1").arg(QString::fromStdString(line.substr(0, started))));
          }
        });
        sheets::btnAdabolClick(*workspace_);
      },
      "divided");
}

void TForm1::OnKrokiOlustur() {
  if (!AnyBlockTicked()) return;
  RunCommand(
      U("Kroki Oluştur"),
      [&] {
        const std::string database = workspace_->Database().Path();
        sketch::SketchRunOptions run;
        // The blocks on every core, as on the command line.
        run.jobs = 0;
        run.project_drawing = workspace_->Host().ActiveDrawingPath();
        run.template_path = BesideDatabase(workspace_->Profile().KrokiSablon(), database);
        run.output_prefix = BesideDatabase(workspace_->Profile().KayitYeri(), database);
        // A new project's first run makes its template and sketch folder.
        for (const std::string& line :
             sketch::MakeMissingSketchFiles(workspace_->Host(), *run.template_path, *run.output_prefix)) {
          ui_->Log(texts::Turkish(line).toStdString());
        }
        // The sheets of the ticked blocks in the range, as the sheet list
        // holds them now (the run rebuilds it from the outlines first).
        int sheets = 0;
        const app::WindowState& window = workspace_->Window();
        const std::vector<std::string> ticked = workspace_->adalistbox().Checked();
        for (const db::KumeRow& row : db::ReadKume(workspace_->Database())) {
          if (std::find(ticked.begin(), ticked.end(), row.ada) == ticked.end() || !row.sira) continue;
          if (*row.sira >= window.MinKrk && *row.sira <= window.MaxKrk) ++sheets;
        }
        StartProgress(U("Kroki Oluştur"), sheets);
        QString block;
        run.progress = [&](const sketch::BlockProgress& progress) {
          block = QString::fromStdString(progress.block);
          progress_label_->setText(U("Ada %1: %2/%3 bölme").arg(block).arg(progress.done).arg(progress.total));
        };
        // The PDFs are rendered on the other cores while the next sketch is
        // built, as on the command line.
        cadhost::render::RenderOptions paper;
        paper.window = sketch::SketchPaper(workspace_->Profile());
        if (paper.window) paper.page_width_mm = paper.window->Width();
        // The book is drawn while the run goes on, a page as soon as the
        // sketch's place in it is settled; with the PDFs it is put together
        // from them. Made before the renders that hand it their PDFs.
        const std::string book_file = sketch::SketchBookFile(*run.output_prefix);
        std::optional<cadhost::render::PdfBook> book;
        if (window.sketch_book) {
          book.emplace(book_file, paper, window.sketch_pdf);
          run.written = [&book](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
            book->Add(file, std::dynamic_pointer_cast<const cadhost::Document>(sketch));
          };
        }
        std::optional<cadhost::render::RenderQueue> pdfs;
        if (window.sketch_pdf) {
          pdfs.emplace(paper);
          if (book) {
            pdfs->KeepRendered(
                [&book](const std::string& file, std::string pdf) { book->Supply(file, std::move(pdf)); });
          }
        }
        run.saved = [&](const std::string& file, const std::shared_ptr<const host::HostDrawing>& sketch) {
          if (pdfs) {
            pdfs->Add(file, std::filesystem::path(file).replace_extension(".pdf").string(),
                      std::dynamic_pointer_cast<const cadhost::Document>(sketch));
          }
          StepProgress(U("Bölme %1").arg(QString::fromStdString(std::filesystem::path(file).stem().string())));
          ui_->ProcessEvents();
        };
        const sketch::SketchRunResult result = sketch::btnKrokiClick(*workspace_, run);
        if (pdfs) {
          progress_label_->setText(U("PDF'ler yazılıyor..."));
          ui_->ProcessEvents();
          const std::vector<std::string> failures = pdfs->Finish();
          for (const std::string& failure : failures) ui_->Error(failure);
          ui_->Log(std::to_string(result.files.size() - failures.size()) + " kroki PDF'i yazıldı.");
        }
        if (book) {
          progress_label_->setText(U("Kitap PDF yazılıyor..."));
          ui_->ProcessEvents();
          const int pages = book->Finish();
          if (pages > 0) ui_->Log(book_file + " yazıldı (" + std::to_string(pages) + " sayfa).");
        }
      },
      "drawn into sketches");
}

void TForm1::OnAdalariAl() { RunHook(U("Adaları Al"), hooks_.blocks_as_sheets, "changed"); }
void TForm1::OnBolmeBirlestir() { RunHook(U("Bölme Birleştır"), hooks_.merge_sheets, "changed"); }
void TForm1::OnManuelBol() { RunHook(U("Manuel Böl"), hooks_.manual_division, "changed"); }
void TForm1::OnParsellerdenBolme() { RunHook(U("Parsellerden Bölme Oluştur"), hooks_.sheet_from_parcels, "changed"); }
void TForm1::OnParselBolmeDegistir() { RunHook(U("Parsel Bölme Değiştir"), hooks_.move_parcels, "changed"); }
void TForm1::OnBolmeAyir() { RunHook(U("Bölme Ayır"), hooks_.split_sheet, "changed"); }
void TForm1::OnBolmeKaydet() { RunHook(U("Kaydet"), hooks_.export_sheets, "read to export its sheets"); }
// A folio is drawn into the drawing the view shows (a sketch opened to
// finish it), not into the project: it holds no project lock, and the
// drawing is saved as the user saves it (the title shows it changed).
void TForm1::OnFolyoAc() { RunHook(U("Folyo Aç"), hooks_.folio, nullptr); }
void TForm1::OnTekDosya() {
  RunCommand(
      U("Tek Dosya Oluştur"),
      [&] {
        const std::string prefix = BesideDatabase(workspace_->Profile().KayitYeri(), workspace_->Database().Path());
        const sketch::MergeResult merged = sketch::btnTekDosyaClick(*workspace_, prefix);
        if (!merged.file.empty()) {
          ui_->Log(merged.file + ": " + std::to_string(merged.sketches) + " kroki, " + std::to_string(merged.blocks) +
                   " ada");
        }
        RefreshSketchList();
      },
      "merging its sketches into one drawing");
}

// --- Ada Listesi ------------------------------------------------------------------------

void TForm1::OnIsaretle() {
  RunCommand(
      U("İşaretle/Kaldır"),
      [&] {
        app::BlockChecklist& list = workspace_->adalistbox();
        for (int i = 0; i < list.Count(); ++i) list.SetChecked(i, !list.Items()[static_cast<std::size_t>(i)].checked);
      },
      nullptr, true);
}

void TForm1::OnKaldir() {
  RunCommand(
      U("Kaldır"), [&] { workspace_->adalistbox().CheckAll(false); }, nullptr, true);
}

void TForm1::OnMeskun() {
  RunCommand(
      U("Meskun"),
      [&] {
        // Blocks with more than four buildings.
        db::Statement blocks = workspace_->Database().Prepare(std::string("SELECT ADA FROM ") + db::table::kYapi +
                                                              " GROUP BY ADA HAVING COUNT(Kimlik) > 4");
        while (blocks.Step()) {
          try {
            workspace_->adalistbox().Check(blocks.Text(0), true);
          } catch (const std::exception&) {
            // A value that cannot be read is passed over.
          }
        }
      },
      nullptr, true);
}

void TForm1::OnAdaSec() {
  RunCommand(
      U("Seç"),
      [&] {
        app::BlockChecklist& list = workspace_->adalistbox();
        list.CheckAll(false);
        const app::WindowState& window = workspace_->Window();
        const std::optional<long long> first = WholeNumber(window.cxIlkAda);
        const std::optional<long long> last = WholeNumber(window.cxSonAda);
        if (!first || !last) {
          throw std::runtime_error("\"" + window.cxIlkAda + "\" - \"" + window.cxSonAda +
                                   "\": ada numarası tam sayı değil");
        }
        // The range is read over the block numbers as whole numbers: one that
        // is not makes the command fail, as a conversion in the query would.
        std::vector<std::pair<long long, std::string>> chosen;
        db::Statement blocks =
            workspace_->Database().Prepare(std::string("SELECT adi FROM ") + db::table::kAda + " ORDER BY adi");
        while (blocks.Step()) {
          const std::string name = blocks.Text(0);
          const std::optional<long long> number = WholeNumber(name);
          if (!number) throw std::runtime_error("\"" + name + "\": ada numarası tam sayı değil");
          if (*number >= *first && *number <= *last) chosen.emplace_back(*number, name);
        }
        std::sort(chosen.begin(), chosen.end());
        for (const auto& [number, name] : chosen) list.Check(name, true);
      },
      nullptr, true);
}

// --- Tabaka Ayarları, Kroki Ayarları ---------------------------------------------------

void TForm1::OnSil() {
  RunCommand(U("Sil"), [&] {
    workspace_->DeleteAllRoles();
    role_model_->Load(workspace_.get());
  });
}

void TForm1::OnGuncelle() {
  RunCommand(U("Güncelle"), [&] {
    const db::LayerUpdateResult result = workspace_->UpdateLayers();
    for (const std::string& layer : result.added) ui_->Log(layer + " tabakası eklendi.");
    for (const std::string& layer : result.removed) ui_->Log(layer + " tabakası çizimde yok, silindi.");
    role_model_->Load(workspace_.get());
  });
}

void TForm1::OnKaydet() {
  RunCommand(U("Kaydet"), [&] {
    workspace_->SaveProfile();
    profile_model_->Load(workspace_.get());
  });
}

// --- Kontroller/Raporlar ------------------------------------------------------------------

void TForm1::OnKontrol() { RunHook(U("Kontrol"), hooks_.kontrol, "checked"); }

void TForm1::OnKoordineOzet() {
  RunHook(U("Koordine Özet"), hooks_.report ? CommandHooks::Command([this](app::Workspace& w) {
            hooks_.report(w, ReportKind::kCoordinates);
          })
                                            : CommandHooks::Command());
}

void TForm1::OnAlanOzet() {
  RunHook(U("Alan Özet"),
          hooks_.report ? CommandHooks::Command([this](app::Workspace& w) { hooks_.report(w, ReportKind::kAreas); })
                        : CommandHooks::Command());
}

void TForm1::OnCepheliAlan() {
  RunHook(U("Cepheli Alan"),
          hooks_.report ? CommandHooks::Command([this](app::Workspace& w) { hooks_.report(w, ReportKind::kFrontages); })
                        : CommandHooks::Command());
}

void TForm1::OnExcelGonder() {
  // Nothing to export until a list's menu has been opened.
  const app::ExportTarget target = workspace_->GetExportTarget();
  if (target == app::ExportTarget::kNone) return;
  RunHook(U("Excele Gönder"), hooks_.export_list ? CommandHooks::Command([this, target](app::Workspace& w) {
            hooks_.export_list(w, target);
          })
                                                 : CommandHooks::Command());
}

void TForm1::OnKomsuAdiExcel() { RunHook(U("Komşu Adı Excelden Al"), hooks_.import_neighbour_names, "changed"); }
void TForm1::OnKomsuAdiTemizle() { RunHook(U("Komşu Adlarını Temizle"), hooks_.clear_neighbour_names, "changed"); }

}  // namespace kroki::plugin
