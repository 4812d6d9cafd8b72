// The tool window linked directly and opened on a sample project, its
// boxes and dialogs answered by the test.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <QString>

#include "cadhost/cad_host.h"
#include "plugin/dialog_sink.h"
#include "plugin/plugin_test_support.h"
#include "plugin/tform1.h"
#include "plugin/ui_text.h"

namespace kroki::testing {

using plugin::TForm1;
using plugin::U;

// Boxes and dialogs answered from lists; every text recorded. File and
// folder dialogs take the next of `paths` (none left: cancelled); windows
// a command opens are shown without a modal loop and kept.
class RecordingDialogs final : public plugin::DialogSink {
 public:
  void Information(QWidget*, const QString& text) override { informations.push_back(text.toStdString()); }
  void Error(QWidget*, const QString& text) override { errors.push_back(text.toStdString()); }
  bool Confirm(QWidget*, const QString& text) override {
    confirmations.push_back(text.toStdString());
    return confirm_answer;
  }
  std::optional<QString> OpenFile(QWidget*, const QString&, const QString& filter) override {
    filters.push_back(filter.toStdString());
    return NextPath();
  }
  std::optional<QString> SaveFile(QWidget*, const QString&, const QString& filter,
                                  const QString& suggested = QString()) override {
    filters.push_back(filter.toStdString());
    suggestions.push_back(suggested.toStdString());
    return NextPath();
  }
  std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return NextPath(); }
  void ShowWindow(QWidget*, QDialog* dialog) override {
    dialog->show();
    windows.emplace_back(dialog);
  }

  std::vector<std::string> informations;
  std::vector<std::string> errors;
  std::vector<std::string> confirmations;
  std::vector<std::string> filters;
  std::vector<std::string> suggestions;  // the file names save dialogs offered
  std::deque<std::string> paths;
  std::vector<QPointer<QDialog>> windows;
  bool confirm_answer = false;

 private:
  std::optional<QString> NextPath() {
    if (paths.empty()) return std::nullopt;
    const QString path = QString::fromStdString(paths.front());
    paths.pop_front();
    return path;
  }
};

class TForm1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.OpenDrawing(project_.Drawing());
    Open();
  }

  void TearDown() override {
    if (window_) window_->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    delete window_.data();
  }

  void Open(plugin::CommandHooks hooks = plugin::DefaultCommandHooks()) {
    window_ = new TForm1(host_, project_.Database(), dialogs_, nullptr, std::move(hooks));
    ASSERT_TRUE(window_->ShowAndOpen()) << (dialogs_.errors.empty() ? "" : dialogs_.errors.front());
  }

  template <typename Widget>
  Widget* Find(const char* name) {
    auto* widget = window_->findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }

  QString Log() { return Find<QPlainTextEdit>("Kontrol")->toPlainText(); }

  SampleProject project_;
  cadhost::CadHost host_;
  RecordingDialogs dialogs_;
  QPointer<TForm1> window_;
};

}  // namespace kroki::testing
