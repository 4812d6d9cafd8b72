// The tool library loaded with dlopen and driven as the host application
// drives it: the host objects handed over, the window shown, kept and
// closed, the members called directly and through Invoke.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "automation/class_registry.h"
#include "automation/host_objects.h"
#include "automation/zorelin.h"
#include "cadhost/cad_host.h"
#include "hostobjects/host_factories.h"
#include "plugin/forwarding_host.h"
#include "plugin/plugin_test_support.h"
#include "plugin/tool_library.h"
#include "test_support.h"

namespace kroki::testing {
namespace {

using automation::HResult;
using automation::kOk;
using automation::kVariantFalse;
using automation::kVariantTrue;
using automation::VariantBool;

// The library hands out no pointer to its window, so the window is found among the application's
// top-level widgets by its object name. A closed window that still waits for its deletion is not
// visible and counts as none.
QWidget* ToolWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "Form1" && widget->isVisible()) return widget;
  }
  return nullptr;
}

// Lets the closed window go (it deletes itself once events run).
void Settle() {
  // processEvents alone leaves deferred deletions waiting here, so they are sent explicitly; the
  // null receiver means those of every object.
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each test gets a sample project, a host with its drawing open, the host's factories registered
// and one tool object. Tests call HandOver before ShowMyForm, because the object makes its host
// objects in those calls and not in SetUp.
class ZorelinTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A value left in the environment would lead the tool to another database than the sample's.
    unsetenv("KROKI_PROJECT_DB");
    host_.OpenDrawing(project_.Drawing());
    ASSERT_EQ(hostobjects::RegisterHostObjects(host_), kOk);
    object_ = ToolLibrary::Get().NewObject();
  }

  // Takes down in the reverse order of use: the window first, with its deletion run to the end,
  // then the host objects it worked with, then the tool object, and last the factories. A test may
  // leave its window open and rely on this.
  void TearDown() override {
    if (QWidget* window = ToolWindow()) window->close();
    Settle();
    object_->SetNetcad(kVariantFalse);
    object_->SetLayer(kVariantFalse);
    object_->setSelect(kVariantFalse);
    object_->Release();
    hostobjects::RevokeHostObjects();
  }

  // SetNetcad makes the application object, SetLayer the layer manager, the math object and the
  // selection status, and setSelect the selection set. ASSERT leaves just this helper when it
  // fails; the calling test goes on with the failure recorded.
  void HandOver() {
    ASSERT_EQ(object_->SetNetcad(kVariantTrue), kOk);
    ASSERT_EQ(object_->SetLayer(kVariantTrue), kOk);
    ASSERT_EQ(object_->setSelect(kVariantTrue), kOk);
  }

  bool Formavail() {
    // 123 is neither of the two boolean values, so a formavail that returns kOk without writing
    // its answer is caught two lines down.
    VariantBool value = 123;
    EXPECT_EQ(object_->formavail(&value), kOk);
    EXPECT_TRUE(value == kVariantTrue || value == kVariantFalse) << value;
    return value != 0;
  }

  // Settles after closing, so the window is deleted, and what its closing releases is released,
  // before the caller looks.
  void CloseWindow() {
    QWidget* window = ToolWindow();
    ASSERT_NE(window, nullptr);
    window->close();
    Settle();
  }

  // Members are destroyed from the last to the first, so the host goes before the project whose
  // drawing it has open.
  SampleProject project_;
  cadhost::CadHost host_;
  // Counts of the host objects alive, for the tests that register the
  // counting factories; they outlive everything the test hands over.
  LiveHostObjects live_;
  // Holds the one reference that TearDown releases; a test that calls AddRef must call Release
  // itself.
  automation::IZorelinObj* object_ = nullptr;
};

TEST_F(ZorelinTest, FormavailIsTrueFromShowToClose) {
  EXPECT_FALSE(Formavail());
  HandOver();
  // The hand-over alone opens nothing.
  EXPECT_FALSE(Formavail());
  // Watching starts before the call, since a modal box opened inside ShowMyForm would hold the
  // test up until somebody answered it.
  ModalBoxWatcher boxes;
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  EXPECT_TRUE(Formavail());
  QWidget* window = ToolWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->windowTitle(), QString::fromUtf8("TUVAN----Velmar Kroki Programı"));
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  // The host keeps the window going.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(object_->ProcessMessages(), kOk);
  EXPECT_TRUE(Formavail());
  CloseWindow();
  EXPECT_FALSE(Formavail());
  EXPECT_EQ(ToolWindow(), nullptr);
}

// Closing the window lets the host objects go, so one hand-over serves one shown window: the next
// show fails with a status and opens nothing until HandOver has run again.
TEST_F(ZorelinTest, SecondShowNeedsTheHostObjectsAgain) {
  HandOver();
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  CloseWindow();
  EXPECT_TRUE(automation::Failed(object_->ShowMyForm()));
  EXPECT_FALSE(Formavail());
  EXPECT_EQ(ToolWindow(), nullptr);
  HandOver();
  EXPECT_EQ(object_->ShowMyForm(), kOk);
  EXPECT_TRUE(Formavail());
}

TEST_F(ZorelinTest, ClosingReleasesTheHostObjectsButNotTheSelectionStatus) {
  LiveHostObjects& live = live_;
  // Takes the place of the factories from SetUp. It must come before HandOver, as only objects
  // made after it are counted.
  RegisterCountingHostObjects(host_, live);
  HandOver();
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  EXPECT_EQ(live.app, 1);
  EXPECT_EQ(live.layers, 1);
  EXPECT_EQ(live.math, 1);
  EXPECT_EQ(live.status, 1);
  EXPECT_EQ(live.selection, 1);
  CloseWindow();
  EXPECT_EQ(live.app, 0);
  EXPECT_EQ(live.layers, 0);
  EXPECT_EQ(live.math, 0);
  // SetLayer made this one together with the layer manager and the math object, yet it outlives
  // the window: of the five counts, four fall to 0 and this one stays at 1 until SetLayer is
  // called with false.
  EXPECT_EQ(live.status, 1);
  EXPECT_EQ(live.selection, 0);
  // SetLayer with false releases the selection status too.
  EXPECT_EQ(object_->SetLayer(kVariantFalse), kOk);
  EXPECT_EQ(live.status, 0);
}

// A host object whose creator the host has not registered.
struct MissingFactoryCase {
  const char* name;
  // The class whose factory is revoked, and below it the member that makes an object of that
  // class. SetLayer makes three objects, so it stands in three cases.
  automation::Guid clsid;
  HResult (automation::IZorelinObj::*member)(VariantBool);
  // True where ShowMyForm must fail without the object, false where the window opens all the same.
  bool window_needs_it;
};

// GoogleTest finds this by its name and parameter type, and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const MissingFactoryCase& c, std::ostream* out) { *out << c.name; }

class MissingFactoryTest : public ZorelinTest, public ::testing::WithParamInterface<MissingFactoryCase> {};

// Hands everything over once, revokes a single factory and calls the member again. This shows that
// a failed second call doesn't keep the object from the first one.
TEST_P(MissingFactoryTest, MemberFailsAndTheObjectStaysEmpty) {
  const MissingFactoryCase& c = GetParam();
  LiveHostObjects& live = live_;
  RegisterCountingHostObjects(host_, live);
  HandOver();
  const int before = live.app + live.layers + live.math + live.status + live.selection;
  // One of each kind. The sum below relies on it: with Math revoked, SetLayer leaves the
  // application, layer manager, selection status and selection set at 1 and math at 0, which makes
  // 4. A kept old object would give 5, and a member that gave up its other objects too would give
  // less than 4.
  ASSERT_EQ(before, 5);
  KrokiRevokeClassObject(c.clsid);
  EXPECT_EQ((object_->*c.member)(kVariantTrue), automation::kClassNotRegistered);
  // The object the member was to make is empty (the one handed over
  // before is released).
  EXPECT_EQ(live.app + live.layers + live.math + live.status + live.selection, 4);
  ModalBoxWatcher boxes;
  if (c.window_needs_it) {
    EXPECT_TRUE(automation::Failed(object_->ShowMyForm()));
    EXPECT_FALSE(Formavail());
  } else {
    EXPECT_EQ(object_->ShowMyForm(), kOk);
    EXPECT_TRUE(Formavail());
  }
}

// The last argument turns each case's name into the end of the test's name, as in
// HostObjects/MissingFactoryTest.MemberFailsAndTheObjectStaysEmpty/Math. GoogleTest wants these
// names unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    HostObjects, MissingFactoryTest,
    ::testing::Values(
        MissingFactoryCase{"Application", automation::kClsidNcsObj, &automation::IZorelinObj::SetNetcad, true},
        MissingFactoryCase{"LayerManager", automation::kClsidLayerManager, &automation::IZorelinObj::SetLayer, true},
        MissingFactoryCase{"Math", automation::kClsidMath, &automation::IZorelinObj::SetLayer, true},
        MissingFactoryCase{"SelectStatus", automation::kClsidSelectStatus, &automation::IZorelinObj::SetLayer, false},
        MissingFactoryCase{"SelectionSet", automation::kClsidSelectionSet, &automation::IZorelinObj::setSelect, false}),
    [](const ::testing::TestParamInfo<MissingFactoryCase>& info) { return std::string(info.param.name); });

TEST_F(ZorelinTest, InvokeCallsTheMembersByDispId) {
  // Starts at 9 so that the 0 expected below must have been written by the call.
  std::uint32_t type_infos = 9;
  EXPECT_EQ(object_->GetTypeInfoCount(&type_infos), kOk);
  EXPECT_EQ(type_infos, 0u);

  // The ids are written as numbers and not as the kDisp constants, because callers may have them
  // built in: a changed constant then fails here instead of passing unnoticed.
  const std::vector<std::pair<const char*, automation::DispId>> names = {{"SetNetcad", 2},  {"ShowMyForm", 4},
                                                                         {"formavail", 5},  {"ProcessMessages", 6},
                                                                         {"SetLayer", 201}, {"setSelect", 202}};
  for (const auto& [name, expected] : names) {
    automation::DispId id = 0;
    const char* asked[] = {name};
    EXPECT_EQ(object_->GetIDsOfNames(automation::kIidUnknown, asked, 1, 0x409, &id), kOk) << name;
    EXPECT_EQ(id, expected) << name;
  }
  automation::DispId unknown = 0;
  const char* nothing[] = {"Kroki"};
  EXPECT_EQ(object_->GetIDsOfNames(automation::kIidUnknown, nothing, 1, 0x409, &unknown), automation::kUnknownName);

  // Packs one boolean the way an automation caller does. The argument lives on this lambda's
  // stack, which is enough because Invoke is done with it on return.
  const auto call_with_bool = [&](automation::DispId member, VariantBool value) {
    automation::Variant arg;
    arg.vt = automation::kVtBool;
    arg.bool_value = value;
    automation::DispParams params;
    params.args = &arg;
    params.arg_count = 1;
    return object_->Invoke(member, automation::kIidUnknown, 0x409, automation::kDispatchMethod, &params, nullptr,
                           nullptr, nullptr);
  };
  // Any value other than 0 is true.
  EXPECT_EQ(call_with_bool(automation::kDispSetNetcad, 1), kOk);
  EXPECT_EQ(call_with_bool(automation::kDispSetLayer, kVariantTrue), kOk);
  EXPECT_EQ(call_with_bool(automation::kDispSetSelect, kVariantTrue), kOk);

  // No arguments: right for ShowMyForm and ProcessMessages, and used again below as the wrong
  // count for SetNetcad.
  automation::DispParams none;
  ModalBoxWatcher boxes;
  EXPECT_EQ(object_->Invoke(automation::kDispShowMyForm, automation::kIidUnknown, 0x409, automation::kDispatchMethod,
                            &none, nullptr, nullptr, nullptr),
            kOk);
  VariantBool available = 0;
  automation::Variant out;
  // formavail answers through its argument, not through Invoke's result, which is passed as null.
  // The variant therefore carries a pointer to available, and the 0 there must turn into
  // kVariantTrue.
  out.vt = automation::kVtBool | automation::kVtByRef;
  out.bool_ref = &available;
  automation::DispParams out_params;
  out_params.args = &out;
  out_params.arg_count = 1;
  EXPECT_EQ(object_->Invoke(automation::kDispFormavail, automation::kIidUnknown, 0x409, automation::kDispatchMethod,
                            &out_params, nullptr, nullptr, nullptr),
            kOk);
  EXPECT_EQ(available, kVariantTrue);
  EXPECT_EQ(object_->Invoke(automation::kDispProcessMessages, automation::kIidUnknown, 0x409,
                            automation::kDispatchMethod, &none, nullptr, nullptr, nullptr),
            kOk);

  // Wrong calls fail with a status.
  EXPECT_EQ(object_->Invoke(77, automation::kIidUnknown, 0x409, automation::kDispatchMethod, &none, nullptr, nullptr,
                            nullptr),
            automation::kMemberNotFound);
  EXPECT_EQ(object_->Invoke(automation::kDispSetNetcad, automation::kIidUnknown, 0x409, automation::kDispatchMethod,
                            &none, nullptr, nullptr, nullptr),
            automation::kBadParamCount);
  automation::Variant text_arg;  // vt 0: not a boolean
  automation::DispParams wrong;
  wrong.args = &text_arg;
  wrong.arg_count = 1;
  // Starts at 9, so the 0 checked at the end was written by the call: it is the index of the
  // argument with the wrong type, here the only one.
  std::uint32_t arg_error = 9;
  EXPECT_EQ(object_->Invoke(automation::kDispSetLayer, automation::kIidUnknown, 0x409, automation::kDispatchMethod,
                            &wrong, nullptr, nullptr, &arg_error),
            automation::kTypeMismatch);
  EXPECT_EQ(arg_error, 0u);
}

TEST_F(ZorelinTest, OpeningFailureShowsTheMessageAndClosesTheWindow) {
  // No yok.kdb was made in the project's directory, so opening the project fails. The variable
  // must be set before ShowMyForm, which reads the project, and is taken away right after it.
  setenv("KROKI_PROJECT_DB", project_.Dir().File("yok.kdb").c_str(), 1);
  HandOver();
  ModalBoxWatcher boxes;
  // The call succeeds although the project can't be opened: this failure reaches the user as a
  // message box, not the host as a status.
  EXPECT_EQ(object_->ShowMyForm(), kOk);
  unsetenv("KROKI_PROJECT_DB");
  ASSERT_EQ(boxes.Texts().size(), 1u);
  // rfind with position 0 can match only at the start, so 0 means that the text begins with this
  // sentence.
  EXPECT_EQ(boxes.Texts()[0].rfind("Tuvan Yüklenirken hata oluştu..", 0), 0u) << boxes.Texts()[0];
  EXPECT_NE(boxes.Texts()[0].find("yok.kdb"), std::string::npos) << boxes.Texts()[0];
  Settle();
  EXPECT_FALSE(Formavail());
  EXPECT_EQ(ToolWindow(), nullptr);
}

// A drawing with no project database beside it: the tool offers to set
// one up there (declined: no window, nothing written; accepted: the project
// with its guessed roles, template and sketch folder, and the window on it).
TEST_F(ZorelinTest, ADrawingWithoutAProjectIsOfferedOne) {
  const std::string drawing = project_.Dir().File("yeni/cizim.ncz");
  // A directory of its own, so that the copied drawing has no project database beside it as the
  // sample's drawing does.
  std::filesystem::create_directory(project_.Dir().File("yeni"));
  std::filesystem::copy_file(project_.Drawing(), drawing);
  host_.OpenDrawing(drawing);
  const std::string database = project_.Dir().File("yeni/proje.kdb");
  // Keeps settings in the user's own configuration directory from deciding the result.
  ScopedEnvironment no_config("XDG_CONFIG_HOME", project_.Dir().File("yeni"));
  HandOver();
  {
    // The watcher's default answer declines the offer. Its block ends before the next watcher
    // starts, so each one holds the boxes of its own call.
    ModalBoxWatcher declines;
    EXPECT_EQ(object_->ShowMyForm(), kOk);
    ASSERT_EQ(declines.Texts().size(), 1u);
    EXPECT_NE(declines.Texts()[0].find("kurulsun mu?"), std::string::npos) << declines.Texts()[0];
  }
  Settle();
  EXPECT_FALSE(Formavail());
  EXPECT_FALSE(std::filesystem::exists(database));
  {
    ModalBoxWatcher accepts(QMessageBox::Yes);
    // No new HandOver before this call: a declined offer, unlike a closed window, leaves the host
    // objects with the tool.
    EXPECT_EQ(object_->ShowMyForm(), kOk);
    // The offer comes first and the report of the new project second, so the report is at index 1.
    ASSERT_EQ(accepts.Texts().size(), 2u);
    EXPECT_NE(accepts.Texts()[1].find("Yeni proje kuruldu: " + database), std::string::npos) << accepts.Texts()[1];
  }
  EXPECT_TRUE(Formavail());
  EXPECT_TRUE(std::filesystem::is_regular_file(database));
  EXPECT_TRUE(std::filesystem::is_regular_file(project_.Dir().File("yeni/templates/kroki_sablon.ncz")));
  EXPECT_TRUE(std::filesystem::is_directory(project_.Dir().File("yeni/kroki")));
  // The guessed roles are the project's: the parcel layer has its role.
  const CommandResult roles = RunKroki("roles list " + ShellQuote(database));
  // The line break and the tab hold the name to a whole first column: a layer called PARSELNO
  // would not match.
  EXPECT_NE(roles.output.find("\nPARSEL\t"), std::string::npos) << roles.output;
}

TEST_F(ZorelinTest, CanUnloadOnlyWhenNoObjectAndNoWindowIsAlive) {
  // The object from SetUp is alive, which is enough to refuse even before any window is shown.
  EXPECT_EQ(ToolLibrary::Get().CanUnloadNow(), automation::kFalse);
  HandOver();
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  object_->AddRef();
  // Release returns the count that is left: 1 is the fixture's own reference, so showing the
  // window has added none to the object.
  EXPECT_EQ(object_->Release(), 1u);
  EXPECT_EQ(ToolLibrary::Get().CanUnloadNow(), automation::kFalse);
  CloseWindow();
  EXPECT_EQ(ToolLibrary::Get().CanUnloadNow(), automation::kFalse);  // the object still lives
}

// The surveyor's first steps on the sample: read the drawing, tick two
// blocks, divide them.
TEST_F(ZorelinTest, ScriptedSessionReadsAndDividesTwoTickedBlocks) {
  HandOver();
  ModalBoxWatcher boxes;
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  QWidget* window = ToolWindow();
  ASSERT_NE(window, nullptr);
  auto* log = window->findChild<QPlainTextEdit*>("Kontrol");
  auto* blocks = window->findChild<QListWidget*>("adalistbox");
  ASSERT_NE(log, nullptr);
  ASSERT_NE(blocks, nullptr);
  // The log starts with its own name as the first line; the commands write below it, which the
  // startsWith check further down relies on.
  EXPECT_EQ(log->toPlainText(), "Kontrol");
  ASSERT_EQ(blocks->count(), 3);

  // click() runs the command before it returns, so the log can be read on the next line without
  // waiting.
  window->findChild<QPushButton*>("btnGrafikOku")->click();
  EXPECT_NE(log->toPlainText().indexOf(QString::fromUtf8("Proje bilgileri okunuyor...")), -1);
  EXPECT_NE(log->toPlainText().indexOf(QString::fromUtf8("Geometriler Yazıldı")), -1);

  // Checked again because reading the drawing may fill the list anew, and the items at 0 to 2 are
  // used without a null check.
  ASSERT_EQ(blocks->count(), 3);
  // The names are kept as text, since they are looked for later both in the log and in the sheet
  // list.
  const QString first = blocks->item(0)->text();
  const QString second = blocks->item(1)->text();
  const QString third = blocks->item(2)->text();
  blocks->item(0)->setCheckState(Qt::Checked);
  blocks->item(1)->setCheckState(Qt::Checked);
  window->findChild<QPushButton*>("btnAdabol")->click();

  const QString text = log->toPlainText();
  for (const QString& block : {first, second}) {
    EXPECT_NE(text.indexOf(block + QString::fromUtf8(" Nolu Ada İşleme Başlandı..")), -1) << block.toStdString();
  }
  // The third block was not ticked, so the command must not have started on it.
  EXPECT_EQ(text.indexOf(third + QString::fromUtf8(" Nolu Ada İşleme Başlandı..")), -1);
  EXPECT_NE(text.indexOf(QString::fromUtf8("BÖLÜMLEME BİTTİ..")), -1);
  EXPECT_TRUE(log->toPlainText().startsWith("Kontrol\n"));
  // The ticks stay after the command.
  EXPECT_EQ(blocks->item(0)->checkState(), Qt::Checked);
  EXPECT_EQ(blocks->item(2)->checkState(), Qt::Unchecked);

  // The sheet list shows the sheets of the two blocks, counted in its footer.
  auto* sheets = window->findChild<QTableView*>("cxGridKume");
  ASSERT_NE(sheets, nullptr);
  QAbstractItemModel* model = sheets->model();
  // Two divided blocks need at least one sheet each, so fewer than two rows is wrong whatever the
  // sample's size.
  ASSERT_GT(model->rowCount(), 1);
  std::set<QString> sheet_blocks;
  // Column 2 holds the block of each sheet. The set folds the many sheets of a block into one
  // entry, so equality means that both blocks have sheets and no other block does.
  for (int row = 0; row < model->rowCount(); ++row) sheet_blocks.insert(model->index(row, 2).data().toString());
  EXPECT_EQ(sheet_blocks, (std::set<QString>{first, second}));
  auto* footer = window->findChild<QLabel*>("cxGridKumeFooter");
  ASSERT_NE(footer, nullptr);
  // The footer follows the row count: 7 rows would read "7 kayıt".
  EXPECT_EQ(footer->text(), QString("%1 kayıt").arg(model->rowCount()));
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
}

// The tool window stays with the host's main window; SetNetcad with false
// gives the owner role back to the window that had it before.
TEST_F(ZorelinTest, OwnerOfTheToolWindowIsTheHostsMainWindowUntilSetNetcadFalse) {
  // Both windows live on this function's stack and in turn become the parent of the tool window,
  // so the tool window has to be closed before the function ends.
  QWidget first_host_window;
  QWidget second_host_window;
  first_host_window.show();
  second_host_window.show();
  // Each host gives its own main window as a native handle, which is how the tool learns its
  // owner; calling winId() makes Qt create that handle.
  ForwardingHost first(host_, static_cast<std::intptr_t>(first_host_window.winId()));
  ForwardingHost second(host_, static_cast<std::intptr_t>(second_host_window.winId()));
  ASSERT_EQ(hostobjects::RegisterHostObjects(first), kOk);
  HandOver();
  ModalBoxWatcher boxes;
  ASSERT_EQ(object_->ShowMyForm(), kOk);
  QWidget* window = ToolWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->parentWidget(), &first_host_window);
  // It has a parent and is still a window of its own: owned by the host's window, not drawn inside
  // it.
  EXPECT_TRUE(window->isWindow());
  // Above its owner as a tool window, not above everything: the owner's
  // message boxes come over it.
  EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // A second hand-over from another main window, then taken back: the
  // first one owns the window again.
  ASSERT_EQ(hostobjects::RegisterHostObjects(second), kOk);
  ASSERT_EQ(object_->SetNetcad(kVariantTrue), kOk);
  EXPECT_EQ(window->parentWidget(), &second_host_window);
  ASSERT_EQ(object_->SetNetcad(kVariantFalse), kOk);
  // The tool must remember the owner from before the second hand-over; false undoes that one step
  // and doesn't leave the window without an owner.
  EXPECT_EQ(window->parentWidget(), &first_host_window);
  // Qt hides a widget when its parent is set, so a change of owner has to show the window again
  // and put it back in its place; this line and the next check both.
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->frameGeometry().topLeft(), QPoint(30, 100));
  CloseWindow();
  // The registered factories work with second, a local of this test. They are replaced by ones on
  // host_ before it goes out of scope, and TearDown then finds the registration it expects.
  hostobjects::RevokeHostObjects();
  ASSERT_EQ(hostobjects::RegisterHostObjects(host_), kOk);
}

TEST(ToolLibraryFile, ExportsOnlyTheFourEntryPoints) {
  // Lists the dynamic symbols the library itself defines, which are those a program loading it can
  // find.
  const CommandResult symbols = kroki::testing::Run("nm -D --defined-only " + ShellQuote(KROKI_ZORELINK));
  ASSERT_EQ(symbols.exit_code, 0) << symbols.output;
  std::set<std::string> functions;
  std::istringstream lines(symbols.output);
  std::string address, kind, name;
  // Reads three words at a time, so a line such as "0000000000001a20 T DllCanUnloadNow" gives the
  // kind T and the name.
  while (lines >> address >> kind >> name) {
    // T is a function in the code section, W a weak symbol and i an indirect function; data
    // symbols are passed over. An inline or template function that leaks out of the library as W
    // therefore fails the comparison below.
    if (kind == "T" || kind == "W" || kind == "i") functions.insert(name);
  }
  // Compared as whole sets, so a missing entry point fails as well as an extra one.
  EXPECT_EQ(functions, (std::set<std::string>{"DllCanUnloadNow", "DllGetClassObject", "DllRegisterServer",
                                              "DllUnregisterServer"}));
}

TEST(ToolLibraryFile, RegistrationWritesAndRemovesItsRecord) {
  TempDir data;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied at once, because the setenv below may invalidate the pointer from getenv. After that,
  // old only tells whether the variable was set at all.
  const std::string saved = old != nullptr ? old : "";
  // Sends the record into the temporary directory, so the test doesn't touch a registration in the
  // user's own data directory.
  setenv("XDG_DATA_HOME", data.Path().c_str(), 1);
  // Looked up by name in the loaded library, so the exported functions themselves are called.
  auto reg = reinterpret_cast<automation::DllRegisterServerFn>(ToolLibrary::Get().Symbol("DllRegisterServer"));
  auto unreg = reinterpret_cast<automation::DllUnregisterServerFn>(ToolLibrary::Get().Symbol("DllUnregisterServer"));
  EXPECT_EQ(reg(), kOk);
  const std::filesystem::path record = data.Path() / "kroki" / "zorelinK.reg";
  std::ifstream file(record);
  std::stringstream content;
  content << file.rdbuf();
  EXPECT_NE(content.str().find("clsid={F12FA4DD-3CE3-4D6B-B3B0-585E9D17C911}"), std::string::npos) << content.str();
  EXPECT_NE(content.str().find("libid={A7B5B167-EE5F-4FD5-87DA-427D02218C3E}"), std::string::npos);
  // The record holds the resolved path, without symbolic links or relative parts, so the test path
  // is resolved in the same way before comparing.
  EXPECT_NE(content.str().find("library=" + std::filesystem::canonical(KROKI_ZORELINK).string()), std::string::npos)
      << content.str();
  EXPECT_EQ(unreg(), kOk);
  EXPECT_FALSE(std::filesystem::exists(record));
  // A variable that was not set is removed again and not set to an empty string; later tests in
  // this process see the environment as it was.
  if (old != nullptr) {
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace kroki::testing
