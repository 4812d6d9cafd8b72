// The window's Turkish for the core's English messages: each message the
// catalogue knows, as the code really writes it, comes out Turkish, with
// its paths and reasons in their places; what it does not know stays as
// it is.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "cadhost/cad_host.h"
#include "db/database.h"
#include "db/project_lock.h"
#include "plugin/plugin_test_support.h"
#include "sketch/default_template.h"
#include "test_support.h"
#include "texts/turkish.h"

namespace kroki::testing {
namespace {

// The message of what fails.
std::string MessageOf(const std::function<void()>& failing) {
  try {
    // Catches what derives from std::exception, the base that carries what(); anything else thrown
    // passes through and ends the test.
    failing();
  } catch (const std::exception& e) {
    return e.what();
  }
  // Reached when failing() returns normally. The placeholder then goes through the same checks as
  // a real message, so a case whose call no longer fails is named in the test output.
  return "(nothing failed)";
}

// The English is a function and not a string because the text holds paths in the case's own
// directory. The Turkish is a fragment for the same reason: what comes before the file name
// changes with each run.
struct MessageCase {
  std::string name;
  std::function<std::string(const TempDir&)> english;  // made by the code itself
  std::string turkish;                                 // what must be in the Turkish
};

TEST(TurkishMessages, TheCoresMessagesComeOutTurkish) {
  const std::vector<MessageCase> cases = {
      {"project held by a division",
       [](const TempDir& dir) {
         const std::string database = dir.File("proje.kdb");
         // held must live until the lambda returns, or the second lock would be granted and why
         // would have no reason in it. The expected Turkish names the division, so the message
         // carries the holder's word "divided", not the "checked" of the one asking.
         db::ProjectLock held = db::ProjectLock::Exclusive(database, "divided", nullptr);
         std::string why;
         db::ProjectLock::TryExclusive(database, "checked", &why);
         return why;
       },
       " projesi başka bir işlemde kullanılıyor (bölme sürüyor; 0 sn beklendi); hiçbir şey değişmedi"},
      {"drawing changed on disk",
       [](const TempDir& dir) {
         const std::string drawing = dir.File("cizim.ncz");
         cadhost::CadHost first;
         first.NewDocument();
         first.SaveDrawingAs(drawing);
         // Reading the file back gives first a state to compare with; second then saves an extra
         // layer over it, so first's next save meets a file that is no longer the one it read.
         first.OpenDrawing(drawing);
         cadhost::CadHost second;
         second.OpenDrawing(drawing);
         second.Layers().AddLayer("BASKA", 1);
         second.SaveDrawingAs(drawing);
         first.Layers().AddLayer("BIRI", 1);
         return MessageOf([&] { first.SaveDrawingAs(drawing); });
       },
       "cizim.ncz: çizim okunduktan sonra diskte başka bir program ya da işlem tarafından değiştirildi"},
      {"template written on the first run",
       [](const TempDir& dir) {
         cadhost::CadHost host;
         host.NewDocument();
         // The directory is new, so the template is missing and gets written; its message is the
         // first in the returned list.
         return sketch::MakeMissingSketchFiles(host, dir.File("templates/kroki_sablon.ncz"), "").front();
       },
       "kroki_sablon.ncz: kroki şablonu yoktu; varsayılan şablon oraya yazıldı"},
      {"not a project database",
       [](const TempDir& dir) {
         // The temporary stream is closed at the end of this statement, so the text is on disk
         // before Database opens the file.
         std::ofstream(dir.File("bozuk.kdb")) << "bu bir veritabanı değil, yalnızca yazı; SQLite onu okuyamaz.....";
         return MessageOf([&] { db::Database database(dir.File("bozuk.kdb"), ""); });
       },
       "bozuk.kdb: proje veritabanı değil ya da veritabanı parolası yanlış veya verilmemiş"},
      {"no such drawing",
       [](const TempDir& dir) {
         cadhost::CadHost host;
         return MessageOf([&] { host.OpenDrawing(dir.File("yok.ncz")); });
       },
       "yok.ncz: böyle bir çizim dosyası yok"},
  };
  for (const MessageCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new directory for each case, so a proje.kdb or cizim.ncz of one case can't change the
    // message of another.
    const TempDir dir;
    const std::string english = c.english(dir);
    const std::string turkish = texts::Turkish(english).toStdString();
    // Checked apart from the fragment below, so a message that passes through untranslated is seen
    // as such.
    EXPECT_NE(turkish, english);
    EXPECT_NE(turkish.find(c.turkish), std::string::npos) << english << "\n" << turkish;
  }
}

TEST(TurkishMessages, WhatTheCatalogueDoesNotKnowStaysAsItIs) {
  // Three ways of being unknown: a text that is Turkish already, an English one with no entry, and
  // the empty string.
  for (const std::string& text : {std::string("Ada Bölümleme Tamamlandı.9 ADET BÖLME"),
                                  std::string("an English message no one translated"), std::string()}) {
    EXPECT_EQ(texts::Turkish(text).toStdString(), text);
  }
}

// The catalogue is Qt's translator of the application: tr() and
// QCoreApplication::translate find its words.
TEST(TurkishMessages, TheCatalogueIsTheApplicationsTranslator) {
  // Called for its effect, before the lookups below that depend on the translator.
  texts::Catalogue();
  EXPECT_EQ(QCoreApplication::translate("activity", "drawn into sketches"), QString::fromUtf8("kroki oluşturma"));
  // Qt gives the source text back when no translator has an entry for it.
  EXPECT_EQ(QCoreApplication::translate("activity", "no such word"), "no such word");
}

}  // namespace
}  // namespace kroki::testing
