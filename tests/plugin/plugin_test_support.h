// What the tool library's tests share: one QApplication for the test
// program (the host's, in which the tool window lives), a generated sample
// project, and a watcher that answers modal boxes so that none blocks a
// test.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "test_support.h"

namespace kroki::testing {

// The application object lives for the whole test program, as the host's
// does; it is made before the first test and left to the program's end.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    static int argc = 1;
    static char name[] = "plugin_tests";
    static char* argv[] = {name, nullptr};
    // The tool window runs where our users run it: under a Turkish locale
    // (a decimal comma, a dotless i), which the application object takes
    // from the environment, as the programs the tests start do.
    setenv("LC_ALL", "tr_TR.UTF-8", 1);
    if (QApplication::instance() == nullptr) new QApplication(argc, argv);
  }
};
inline ::testing::Environment* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A sample project of three blocks (generated once per program) copied into
// a folder of the test's own: proje.ncz and proje.kdb side by side.
class SampleProject {
 public:
  SampleProject() {
    static const std::filesystem::path generated = [] {
      static TempDir once;
      const CommandResult made = RunKroki("sample --blocks 3 --seed 5 --db " + ShellQuote(once.File("proje.kdb")) +
                                          " " + ShellQuote(once.File("proje.ncz")));
      if (made.exit_code != 0) throw std::runtime_error("kroki sample failed: " + made.output);
      return once.Path();
    }();
    for (const char* file : {"proje.ncz", "proje.kdb"}) {
      std::filesystem::copy_file(generated / file, dir_.Path() / file);
    }
  }
  std::string Drawing() const { return dir_.File("proje.ncz"); }
  std::string Database() const { return dir_.File("proje.kdb"); }
  const TempDir& Dir() const { return dir_; }

 private:
  TempDir dir_;
};

// Answers every modal message box that opens while it lives (OK, or No
// for a question unless told to answer Yes) and records its text, so that
// a box the library shows never blocks a test.
class ModalBoxWatcher {
 public:
  explicit ModalBoxWatcher(QMessageBox::StandardButton question_answer = QMessageBox::No) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this, question_answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      texts_.push_back(box->text().toStdString());
      QAbstractButton* answer = box->button(question_answer);
      if (answer == nullptr) answer = box->button(QMessageBox::Ok);
      if (answer != nullptr) {
        answer->click();
      } else {
        box->reject();
      }
    });
    timer_.start();
  }
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  QTimer timer_;
  std::vector<std::string> texts_;
};

}  // namespace kroki::testing
