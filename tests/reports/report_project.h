// A project database for the report and list tests, with rows put into
// the tables that the checks fill.
#pragma once

#include <memory>
#include <string>

#include "db/database.h"
#include "db/schema.h"
#include "test_support.h"

namespace kroki::reports {

class ReportProject {
 public:
  ReportProject() : path_(dir_.File("proje.kdb")) {
    db::CreateProjectDatabase(path_, "");
    database_ = std::make_unique<db::Database>(path_, "");
    database_->Exec(
        "UPDATE FIRMA SET MAHALLE = 'Çamlıca', SORUMLU_MUH = 'Ayşe Işık', KADASTRO_KONTROL = 'Çağrı Öztürk'");
  }

  // A boundary point of block, as the points check records it.
  void AddPoint(const std::string& block, const std::string& parcel, const std::string& name, double x, double y,
                int tip = 1) {
    database_
        ->Prepare(
            "INSERT INTO PARSEL_NOKTA (ADA, PARSEL, NoktaAdi, x, y, Tip, TABAKA, CEPHE) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, 'NOKTA', 0)")
        .BindAll(block, parcel, name, x, y, tip)
        .Run();
  }

  // count points of block named block + "001", "002", ...
  void AddPoints(const std::string& block, int count) {
    for (int i = 1; i <= count; ++i) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%03d", block.c_str(), i);
      AddPoint(block, "1", name, 4512000.0 + i * 1.5, 478000.0 + i * 2.25);
    }
  }

  db::Database& Database() { return *database_; }
  const std::string& Path() const { return path_; }
  const testing::TempDir& Dir() const { return dir_; }
  std::string File(const std::string& name) const { return dir_.File(name); }

 private:
  testing::TempDir dir_;
  std::string path_;
  std::unique_ptr<db::Database> database_;
};

// The text of a PDF as pdftotext reads it (reading order, no layout).
inline std::string PdfText(const std::string& path) {
  const testing::CommandResult text = testing::Run("pdftotext " + testing::ShellQuote(path) + " -");
  return text.exit_code == 0 ? text.output : "pdftotext failed: " + text.output;
}

// The words of a text, one space between them.
inline std::string Words(const std::string& text) {
  std::string words;
  bool space = false;
  for (char c : text) {
    if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r') {
      space = !words.empty();
      continue;
    }
    if (space) words += ' ';
    space = false;
    words += c;
  }
  return words;
}

}  // namespace kroki::reports
